#include "services/document_logo_loader.h"

#include "core/api_client.h"
#include "core/api_request.h"
#include "core/client_settings.h"
#include "core/trusted_root.h"
#include "data/json_cast.h"

#include <QHash>

namespace {

// Logos already fetched in this run, by address.
QHash<QString, QImage> &cache()
{
    static QHash<QString, QImage> images;
    return images;
}

// "https://host[:port]" of an address; empty when it has no host.
QString originOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host().toLower());
    origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

DocumentLogoLoader::DocumentLogoLoader()
    : DocumentLogoLoader(ClientSettings::configured().baseUrl)
{
}

DocumentLogoLoader::DocumentLogoLoader(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
}

namespace {

// `prefix` + "/imagenes/" + the company's trimmed "logo" as one path segment.
std::optional<QUrl> logoUnder(const QString &prefix, const Json &empresa)
{
    if (!empresa.is_object() || prefix.isEmpty())
        return std::nullopt;
    const auto it = empresa.find("logo");
    if (it == empresa.end())
        return std::nullopt;
    const QString name = readText(*it).value_or(QString()).trimmed();
    // "." and ".." name no file; QUrl would turn even their encoded form
    // back into a step up the path.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    // One path segment: a "/", "?", "#" or ".." in the stored value cannot
    // turn the address into another path, query or host.
    return QUrl::fromEncoded(prefix.toUtf8() + "/imagenes/" + encodePathSegment(name).toUtf8(), QUrl::StrictMode);
}

} // namespace

std::optional<QUrl> DocumentLogoLoader::logoUrl(const QString &baseUrl, const Json &empresa)
{
    return logoUnder(originOf(QUrl(baseUrl.trimmed())), empresa);
}

std::optional<QUrl> DocumentLogoLoader::shellLogoUrl(const QString &baseUrl, const Json &empresa)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (originOf(QUrl(base)).isEmpty())
        return std::nullopt;
    return logoUnder(base, empresa);
}

bool DocumentLogoLoader::isBackendHost(const QString &baseUrl, const QUrl &url)
{
    const QUrl base(baseUrl.trimmed());
    if (!url.isValid() || !base.isValid() || url.host().isEmpty() || base.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Credentials in the address would be sent along; a logo needs none.
    if (!url.userInfo().isEmpty())
        return false;
    return scheme == base.scheme().toLower() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && effectivePort(url) == effectivePort(base);
}

QCoro::Task<std::optional<QImage>> DocumentLogoLoader::load(QString baseUrl, QUrl url)
{
    if (!isBackendHost(baseUrl, url))
        co_return std::nullopt;
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const auto found = cache().constFind(key); found != cache().constEnd()) {
        QImage image = *found;
        co_return image;
    }

    // Not the session's client: no token, no tenant, no default "Accept".
    // The configured time-outs and the shipped root still apply, and a
    // redirect is not followed (it could lead off the backend's host).
    ClientSettings settings = ClientSettings::configured();
    settings.baseUrl.clear();
    auto client = std::make_shared<ApiClient>(settings, false);
    applyBundledRootCa(*client);

    ApiRequest request;
    request.method = "GET";
    request.path = key;
    request.lenient = true;
    // A logo is small; anything past this is not one.
    request.maxReplyBytes = 10 * 1024 * 1024;
    QImage image;
    try {
        const ApiResponse response = co_await client->send(request);
        if (response.status == 200)
            image.loadFromData(response.raw);
    } catch (...) {
        // No logo, nothing to tell: the document is built without it.
        image = QImage();
    }
    if (image.isNull())
        co_return std::nullopt;
    cache().insert(key, image);
    co_return image;
}

QCoro::Task<std::optional<QImage>> DocumentLogoLoader::loadFor(QString baseUrl, Json empresa)
{
    const std::optional<QUrl> url = logoUrl(baseUrl, empresa);
    if (!url)
        co_return std::nullopt;
    std::optional<QImage> image = co_await load(baseUrl, *url);
    co_return image;
}

void DocumentLogoLoader::forget(const QUrl &url)
{
    cache().remove(url.toString(QUrl::FullyEncoded));
}

void DocumentLogoLoader::clearCache()
{
    cache().clear();
}
