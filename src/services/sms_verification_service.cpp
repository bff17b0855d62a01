/*
 * Builds the address of the web page that verifies a telephone number, and reduces URLs to
 * comparable origins. The settings come from the environment; startVerification checks the page
 * URL and appends the number and the web settings as its query. It sends nothing itself: the
 * caller gets the finished address in the result.
 */
#include "services/sms_verification_service.h"

#include <QHostAddress>
#include <QList>
#include <QPair>

namespace {

// Form encoding of one query value: everything but the unreserved
// characters percent-encoded, so "+" is "%2B" and a blank "%20".
QString formEncoded(const QString &value)
{
    // "+34 600" becomes "%2B34%20600". Encoding "+" matters because form decoding reads a bare one
    // as a blank. The encoded bytes are plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool trustedPage(const QUrl &url)
{
    // A user name or password in the URL rules it out, even over https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // A page on this computer (a development or test server) may be plain http.
    const QHostAddress host(url.host());
    // A host name such as "localhost" gives a null QHostAddress, so it needs its own comparison;
    // numeric loopback hosts pass the second test.
    return url.scheme() == QLatin1String("http")
        && (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()));
}

} // namespace

// An unset variable gives an empty text and raises no error here. Without a page URL,
// startVerification later returns a result with no address set.
SmsVerificationSettings SmsVerificationSettings::fromEnvironment()
{
    SmsVerificationSettings s;
    s.pageUrl = qEnvironmentVariable("MARVA_SMS_PAGE_URL").trimmed();
    s.apiKey = qEnvironmentVariable("MARVA_SMS_WEB_API_KEY");
    s.authDomain = qEnvironmentVariable("MARVA_SMS_WEB_AUTH_DOMAIN");
    s.projectId = qEnvironmentVariable("MARVA_SMS_WEB_PROJECT_ID");
    s.appId = qEnvironmentVariable("MARVA_SMS_WEB_APP_ID");
    return s;
}

SmsVerificationService::SmsVerificationService(SmsVerificationSettings settings)
    : m_settings(std::move(settings))
{
}

SmsVerificationStartResult SmsVerificationService::startVerification(const QString &phone) const
{
    SmsVerificationStartResult result;
    // Strict parsing makes a malformed address invalid where the tolerant mode would try to repair
    // it.
    QUrl url(m_settings.pageUrl.trimmed(), QUrl::StrictMode);
    if (m_settings.pageUrl.trimmed().isEmpty() || !trustedPage(url))
        return result;
    const QList<QPair<QString, QString>> params {
        { QStringLiteral("phone"), phone },
        { QStringLiteral("apiKey"), m_settings.apiKey },
        { QStringLiteral("authDomain"), m_settings.authDomain },
        { QStringLiteral("projectId"), m_settings.projectId },
        { QStringLiteral("appId"), m_settings.appId },
    };
    QStringList query;
    for (const auto &[key, value] : params)
        query << key + QLatin1Char('=') + formEncoded(value);
    // Replaces any query the configured page URL already had. The values are encoded beforehand,
    // so an "&" or "=" inside one cannot split the pairs.
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    result.bridgeUrl = url.toString(QUrl::FullyEncoded);
    return result;
}

// Path, query and user info are dropped. An invalid URL or one without a host gives an empty text,
// which stands for no origin.
QString SmsVerificationService::originOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    // The port always written, so "https://host" and "https://host:443" are one origin.
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(defaultPort));
}
