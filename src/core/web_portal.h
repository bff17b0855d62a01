// The address of the maker's web portal, in which a customer manages the
// company's account from a browser. It is a setting: the preference
// "web_portal_url", else the environment's MARVA_WEB_PORTAL_URL, else the
// address supplied with the build (empty unless the build names one).
#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class Preferences;
class UrlOpener;

namespace web_portal {
inline const QString preferenceKey = QStringLiteral("web_portal_url");
// The configured address; none when nothing is configured or it is not an https address.
std::optional<QUrl> address(const Preferences *prefs);
}

// Opens the portal address unchanged in the default browser: true when the
// platform accepted, false when it refused or no address is configured;
// raises when the platform fails.
QCoro::Task<bool> openVeltoOxaWebPortal(UrlOpener &opener, std::optional<QUrl> address);
