// The photos that screens show from the backend (products, customers,
// employees...). Where a stored name points (storedFileUrl), fetching it only
// from the backend's own host with a plain GET, the picture capped in size and
// decoded on a worker thread at the size it is shown at, a memory cache
// bounded in bytes, and one
// request per address however many views ask for it at once. A failure
// gives no image (the views show the placeholder) and is remembered for a
// short while, so a view painted again does not ask again.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class ImageLoader {
public:
    // `baseUrl` is the backend's base address ("https://host"); by default
    // the configured client's.
    ImageLoader();
    explicit ImageLoader(QString baseUrl);

    const QString &baseUrl() const { return m_baseUrl; }

    // The largest box the pictures of this loader are shown in: each is
    // decoded no larger than it takes to cover it (backend_image::coverSize)
    // and kept at that size, so that a large photo fits in the cache.
    static constexpr QSize defaultShownSize { 1024, 1024 };
    void setShownSize(QSize size) { m_shown = size; }
    QSize shownSize() const { return m_shown; }

    // The address of a stored photo, logo or attachment name
    // (backend_image::storedFileUrl): none for a blank name (show the
    // placeholder); an absolute http(s) address as it is; a "storage/" path,
    // or one holding "imagenes/", under the host; any other name under the
    // host's "/imagenes/". Each part of the path is percent-encoded ("?" and
    // "#" cannot start a query), and a "." or ".." part gives none.
    static std::optional<QUrl> storedFileUrl(const QString &baseUrl, const QString &name);
    std::optional<QUrl> storedFileUrl(const QString &name) const { return storedFileUrl(m_baseUrl, name); }
    // The host, "/imagenes/" and the name, whatever the name looks like.
    static std::optional<QUrl> imagenesUrl(const QString &baseUrl, const QString &name);
    std::optional<QUrl> imagenesUrl(const QString &name) const { return imagenesUrl(m_baseUrl, name); }

    // Whether `url` is on the backend's own scheme, host and port (the only
    // place photos are asked of).
    bool isBackendHost(const QUrl &url) const;

    // The picture at `url`; none for another host, a status other than 200,
    // a body larger than the cap or that is no picture, or any failure of the
    // request. Never raises. The task keeps what it needs, so the loader may
    // be a temporary.
    QCoro::Task<std::optional<QImage>> load(QUrl url) const;

    // What is known without asking: the kept picture, a recent failure, or nothing yet.
    enum class Known { Nothing, Ready, Failed };
    Known known(const QUrl &url, QImage *image = nullptr) const;

    // "assets/images/imagen-01.png" as shipped; a grey picture when the file is missing.
    static QString placeholderPath();
    static QImage placeholder();

    // The picture at `url` may have changed: the next load asks again.
    static void forget(const QUrl &url);

    struct Limits {
        qint64 maxBytes; // of one picture's download
        qint64 cacheBytes; // of the decoded pictures kept
        std::chrono::milliseconds failureMemory; // how long a failure is not asked again
    };
    static Limits limits();
    // For tests: other limits (and an empty cache); default() restores the run's.
    static void setLimits(const Limits &limits);
    static Limits defaultLimits();
    static void clearCache();
    // Bytes of the decoded pictures kept now.
    static qint64 cachedBytes();

private:
    QString m_baseUrl;
    QSize m_shown = defaultShownSize;
};
