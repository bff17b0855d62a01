#include "services/document_logo_loader.h"

#include "core/api_request.h"
#include "core/client_settings.h"
#include "data/json_cast.h"
#include "services/backend_image_fetch.h"

#include <QHash>

namespace {

// Logos already fetched in this run, by address.
QHash<QString, QImage> &cache()
{
    static QHash<QString, QImage> images;
    return images;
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
    return logoUnder(backend_image::originOf(QUrl(baseUrl.trimmed())), empresa);
}

std::optional<QUrl> DocumentLogoLoader::shellLogoUrl(const QString &baseUrl, const Json &empresa)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (backend_image::originOf(QUrl(base)).isEmpty())
        return std::nullopt;
    return logoUnder(base, empresa);
}

bool DocumentLogoLoader::isBackendHost(const QString &baseUrl, const QUrl &url)
{
    return backend_image::isBackendHost(baseUrl, url);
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

    // No logo, nothing to tell: any failure builds the document without it.
    const backend_image::Fetched fetched = co_await backend_image::fetch(url);
    QImage image;
    if (fetched.result == backend_image::Fetched::Result::Ok)
        image = co_await backend_image::decode(fetched.bytes);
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
