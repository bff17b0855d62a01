// The company logo printed on the sale documents. Its address is the
// backend's host, "/imagenes/" and the company's "logo"; it is fetched with a
// plain GET (none of the session's headers: no token, no tenant), only a 200
// whose body decodes as an image counts, and any failure simply leaves the
// logo out. Only the backend's own host is ever asked, and a logo fetched
// once is kept for the rest of the run.
#pragma once

#include "data/json.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class DocumentLogoLoader {
public:
    // `baseUrl` is the backend's base address ("https://host"); by default the
    // configured client's.
    DocumentLogoLoader();
    explicit DocumentLogoLoader(QString baseUrl);

    // The logo's address for a company map: none when the map has no "logo"
    // or its text is blank (or "." or ".."). The value (trimmed) is one percent-encoded path
    // segment, so a "/", "?", "#" or ".." in it cannot reach another address.
    static std::optional<QUrl> logoUrl(const QString &baseUrl, const Json &empresa);
    std::optional<QUrl> logoUrl(const Json &empresa) const { return logoUrl(m_baseUrl, empresa); }
    // The window shell's logo: the same name under the base address itself
    // (with any path it has) rather than under its host.
    static std::optional<QUrl> shellLogoUrl(const QString &baseUrl, const Json &empresa);

    // The image at `url`: none for another host (or scheme or port) than the
    // backend's, any status but 200, a body that is not an image, or any
    // failure of the request. Never raises. The task keeps a copy of what it
    // needs, so the loader itself may be a temporary.
    QCoro::Task<std::optional<QImage>> load(QUrl url) const { return load(m_baseUrl, std::move(url)); }
    // The company's logo; none when it has none.
    QCoro::Task<std::optional<QImage>> loadFor(Json empresa) const { return loadFor(m_baseUrl, std::move(empresa)); }

    // Whether `url` is on the backend's own scheme, host and port.
    bool isBackendHost(const QUrl &url) const { return isBackendHost(m_baseUrl, url); }

    // The logo at `url` may have changed (the company was saved): the next
    // load asks for it again.
    static void forget(const QUrl &url);
    // For tests: forget every logo kept so far.
    static void clearCache();

private:
    static QCoro::Task<std::optional<QImage>> load(QString baseUrl, QUrl url);
    static QCoro::Task<std::optional<QImage>> loadFor(QString baseUrl, Json empresa);
    static bool isBackendHost(const QString &baseUrl, const QUrl &url);

    QString m_baseUrl;
};
