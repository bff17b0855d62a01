/*
 * Loads backend pictures at a shown size, sharing one cache, one memory of failures and one table
 * of running requests among all loaders. A load checks the host, then the cache, then recent
 * failures, and only then joins or starts a fetch. fetchInto files the outcome under the same key
 * and wakes everyone waiting. The shared state has no lock, so its users belong on one thread.
 */
#include "services/image_loader.h"

#include "core/assets.h"
#include "core/client_settings.h"
#include "services/backend_image_fetch.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>

#include <QCoro/QCoroSignal>

#include <memory>

namespace {

// One picture being fetched: everyone who asks for it meanwhile waits for
// this one request.
class PendingImage : public QObject {
    Q_OBJECT
public:
    // Tells a late asker not to wait for a signal that has already gone out.
    bool done = false;
    // Empty after `done` means the fetch or the decoding failed.
    std::optional<QImage> result;
signals:
    void finished();
};

struct LoaderState {
    // Declared before `cache`, whose starting budget is read from it.
    ImageLoader::Limits limits = ImageLoader::defaultLimits();
    // Costs are the decoded pictures' bytes.
    QCache<QString, QImage> cache { limits.cacheBytes };
    // When each failed key may be tried again; an expired entry goes at its next lookup.
    QHash<QString, QDeadlineTimer> failures;
    QHash<QString, std::shared_ptr<PendingImage>> inflight;
};

LoaderState &state()
{
    static LoaderState s;
    return s;
}

QString keyOf(const QUrl &url)
{
    // The "@" closes the address, so that forgetting ".../a.jp" does not also match
    // ".../a.jpg@64x48".
    return url.toString(QUrl::FullyEncoded) + QLatin1Char('@');
}

// One picture at one shown size.
QString keyOf(const QUrl &url, const QSize &shown)
{
    return keyOf(url) + QString::number(shown.width()) + QLatin1Char('x') + QString::number(shown.height());
}

bool recentlyFailed(LoaderState &s, const QString &key)
{
    const auto it = s.failures.constFind(key);
    if (it == s.failures.constEnd())
        return false;
    if (!it->hasExpired())
        return true;
    s.failures.erase(it);
    return false;
}

// Takes everything by value because it outlives the load that started it.
QCoro::Task<void> fetchInto(QString key, QUrl url, QSize shown, std::shared_ptr<PendingImage> pending, qint64 maxBytes)
{
    std::optional<QImage> result;
    try {
        const backend_image::Fetched fetched = co_await backend_image::fetch(url, maxBytes);
        if (fetched.result == backend_image::Fetched::Result::Ok) {
            QImage image = co_await backend_image::decode(fetched.bytes, shown);
            if (!image.isNull())
                result = std::move(image);
        }
    } catch (...) {
        // Nobody awaits this task, so an exception leaving it would skip the signal and strand the
        // waiters.
        result.reset();
    }
    LoaderState &s = state();
    // Forgotten (or the cache cleared) meanwhile: the answer goes to those
    // who waited, and is kept for nobody.
    if (s.inflight.value(key) == pending) {
        s.inflight.remove(key);
        // The cache owns its own copy and may drop it at once if it exceeds the budget; the
        // waiters still get `result`.
        if (result)
            s.cache.insert(key, new QImage(*result), qsizetype(result->sizeInBytes()));
        else
            s.failures.insert(key, QDeadlineTimer(s.limits.failureMemory));
    }
    // Result and flag are set before the signal, since emitting it can resume waiters at once.
    pending->result = std::move(result);
    pending->done = true;
    emit pending->finished();
}

} // namespace

ImageLoader::ImageLoader()
    : ImageLoader(ClientSettings::configured().baseUrl)
{
}

ImageLoader::ImageLoader(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
}

std::optional<QUrl> ImageLoader::storedFileUrl(const QString &baseUrl, const QString &name)
{
    return backend_image::storedFileUrl(baseUrl, name);
}

std::optional<QUrl> ImageLoader::imagenesUrl(const QString &baseUrl, const QString &name)
{
    return backend_image::imagenesUrl(baseUrl, name);
}

bool ImageLoader::isBackendHost(const QUrl &url) const
{
    return backend_image::isBackendHost(m_baseUrl, url);
}

QCoro::Task<std::optional<QImage>> ImageLoader::load(QUrl url) const
{
    // Everything from the loader is read before the first wait.
    if (!backend_image::isBackendHost(m_baseUrl, url))
        co_return std::nullopt;
    const QSize shown = m_shown;
    const QString key = keyOf(url, shown);
    LoaderState &s = state();
    if (const QImage *kept = s.cache.object(key)) {
        // Copied out because the cache may delete its picture at any later insertion.
        QImage image = *kept;
        co_return image;
    }
    if (recentlyFailed(s, key))
        co_return std::nullopt;
    std::shared_ptr<PendingImage> pending = s.inflight.value(key);
    if (!pending) {
        pending = std::make_shared<PendingImage>();
        // Entered before the fetch starts: fetchInto may finish without waiting, and must find its
        // entry to keep the result.
        s.inflight.insert(key, pending);
        // Runs on its own to its end; every asker, this one too, waits below.
        fetchInto(key, url, shown, pending, s.limits.maxBytes);
    }
    if (!pending->done)
        co_await qCoro(pending.get(), &PendingImage::finished);
    // Copied, not moved, because other waiters read the same PendingImage.
    std::optional<QImage> result = pending->result;
    co_return result;
}

// Answers from memory without starting a request; a picture still being fetched gives Nothing.
ImageLoader::Known ImageLoader::known(const QUrl &url, QImage *image) const
{
    if (!isBackendHost(url))
        return Known::Failed;
    LoaderState &s = state();
    const QString key = keyOf(url, m_shown);
    if (const QImage *kept = s.cache.object(key)) {
        if (image)
            *image = *kept;
        return Known::Ready;
    }
    return recentlyFailed(s, key) ? Known::Failed : Known::Nothing;
}

QString ImageLoader::placeholderPath()
{
    return assetPath(QStringLiteral("images/imagen-01.png"));
}

QImage ImageLoader::placeholder()
{
    static const QImage image = [] {
        QImage loaded(placeholderPath());
        if (loaded.isNull()) {
            // A plain grey 64 by 64 square stands in when the asset cannot be read, so the
            // placeholder is not null.
            loaded = QImage(64, 64, QImage::Format_RGB32);
            loaded.fill(QColor(0xE0, 0xE0, 0xE0));
        }
        return loaded;
    }();
    return image;
}

void ImageLoader::forget(const QUrl &url)
{
    // Every shown size of the picture.
    LoaderState &s = state();
    const QString prefix = keyOf(url);
    // keys() returns a separate list, so removing entries during the loop is sound.
    for (const QString &key : s.cache.keys()) {
        if (key.startsWith(prefix))
            s.cache.remove(key);
    }
    s.failures.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
    // The running fetch is not stopped, but a later load starts a new one instead of joining it.
    s.inflight.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
}

ImageLoader::Limits ImageLoader::defaultLimits()
{
    // The cache budget is 64 MiB, 67,108,864 bytes of decoded pixels, and a failure is remembered
    // for 30 seconds.
    return { backend_image::defaultMaxBytes, qint64(64) * 1024 * 1024, std::chrono::seconds(30) };
}

ImageLoader::Limits ImageLoader::limits()
{
    return state().limits;
}

// Also empties all shared state, so old failures do not keep their former deadlines; a running
// fetch keeps the byte limit it began with.
void ImageLoader::setLimits(const Limits &limits)
{
    LoaderState &s = state();
    s.limits = limits;
    s.cache.setMaxCost(qsizetype(limits.cacheBytes));
    clearCache();
}

void ImageLoader::clearCache()
{
    LoaderState &s = state();
    s.cache.clear();
    s.failures.clear();
    s.inflight.clear();
}

qint64 ImageLoader::cachedBytes()
{
    return qint64(state().cache.totalCost());
}

#include "image_loader.moc"
