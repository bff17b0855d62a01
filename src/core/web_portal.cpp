#include "core/web_portal.h"

#include "core/preferences.h"
#include "core/url_opener.h"

#ifndef MARVA_WEB_PORTAL_URL
#define MARVA_WEB_PORTAL_URL ""
#endif

std::optional<QUrl> web_portal::address(const Preferences *prefs)
{
    QString text;
    if (prefs)
        text = prefs->getString(preferenceKey).value_or(QString()).trimmed();
    if (text.isEmpty())
        text = qEnvironmentVariable("MARVA_WEB_PORTAL_URL").trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(MARVA_WEB_PORTAL_URL).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    // Only the maker's https portal is ever handed to the desktop: a stored
    // value of another scheme could make the platform run a local handler.
    if (text.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<bool> openVeltoOxaWebPortal(UrlOpener &opener, std::optional<QUrl> address)
{
    if (!address)
        co_return false;
    co_return co_await opener.open(*address);
}
