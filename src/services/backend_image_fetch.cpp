#include "services/backend_image_fetch.h"

#include "core/api_client.h"
#include "core/client_settings.h"
#include "core/trusted_root.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>
#include <memory>

namespace backend_image {

QCoro::Task<Fetched> fetch(QUrl url, qint64 maxBytes)
{
    const std::optional<QSslConfiguration> ssl = co_await bundledRootContext();
    // Not the session's client: no token, no tenant, no default "Accept";
    // its network manager is the run's one for this trust, and it brings the
    // time-outs, the deadline and the checks on cut-off bodies.
    ClientSettings plain = ClientSettings::configured();
    plain.baseUrl.clear();
    const auto client = std::make_shared<ApiClient>(plain, false);
    if (ssl)
        client->setSslConfiguration(*ssl);

    ApiRequest request;
    request.method = "GET";
    request.path = url.toString(QUrl::FullyEncoded);
    // Lenient: a redirect is not followed (it could lead off the backend's
    // host) and a 404 is an answer, not a failure.
    request.lenient = true;
    request.maxReplyBytes = maxBytes;

    Fetched fetched;
    try {
        const ApiResponse response = co_await client->send(std::move(request));
        fetched.status = response.status;
        if (response.status == 200) {
            fetched.result = Fetched::Result::Ok;
            fetched.bytes = response.raw;
        } else {
            fetched.result = Fetched::Result::NotOk;
        }
    } catch (const HttpError &error) {
        fetched.status = error.status().value_or(0);
        fetched.result = error.kind() == HttpErrorKind::BadResponse && error.detail() == replyTooLargeDetail
            ? Fetched::Result::TooLarge
            : Fetched::Result::Failed;
    } catch (...) {
        fetched.result = Fetched::Result::Failed;
    }
    co_return fetched;
}

QSize coverSize(const QSize &size, const QSize &bound)
{
    const int side = std::max(bound.width(), bound.height());
    const int shorter = std::min(size.width(), size.height());
    if (side <= 0 || shorter <= side)
        return size;
    const double factor = double(side) / double(shorter);
    return QSize(
        std::max(1, int(std::lround(size.width() * factor))), std::max(1, int(std::lround(size.height() * factor))));
}

QImage decodeNow(const QByteArray &bytes, QSize bound)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(maxDecodedMegabytes);
    const QSize full = reader.size();
    const QSize target = full.isValid() ? coverSize(full, bound) : QSize();
    // A JPEG is decoded at the smaller size directly; the reader scales
    // other formats once read. The size is the stored one, before the
    // orientation tag turns it, which coverSize does not mind.
    if (target.isValid() && target != full)
        reader.setScaledSize(target);
    return reader.read();
}

namespace {

    // The pixels of the decodings under way, shared by every caller on the
    // main thread. Made once and never destroyed: a late decoding may end
    // after the application's objects are gone.
    class DecodeGate : public QObject {
        Q_OBJECT
    public:
        qint64 budget = qint64(maxDecodedMegabytes) * 1024 * 1024;
        qint64 inFlight = 0;
        qint64 peak = 0;
    signals:
        void freed();
    };

    DecodeGate *gate()
    {
        static DecodeGate *g = new DecodeGate;
        return g;
    }

    // The pixels a decoding of these bytes may hold at once, at full size;
    // 0 when the header cannot tell.
    qint64 fullCost(const QByteArray &bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
    }

} // namespace

QCoro::Task<QImage> decode(QByteArray bytes, QSize bound)
{
    QFuture<qint64> probe = QtConcurrent::run([bytes] { return fullCost(bytes); });
    const qint64 cost = co_await probe;
    DecodeGate *g = gate();
    while (g->inFlight > 0 && g->inFlight + cost > g->budget)
        co_await qCoro(g, &DecodeGate::freed);
    g->inFlight += cost;
    g->peak = std::max(g->peak, g->inFlight);
    QFuture<QImage> future = QtConcurrent::run([bytes = std::move(bytes), bound] { return decodeNow(bytes, bound); });
    QImage image = co_await future;
    g->inFlight -= cost;
    emit g->freed();
    co_return image;
}

qint64 decodeBudget()
{
    return gate()->budget;
}

void setDecodeBudget(qint64 bytes)
{
    gate()->budget = bytes;
}

qint64 decodePeak()
{
    return gate()->peak;
}

void resetDecodePeak()
{
    gate()->peak = gate()->inFlight;
}

} // namespace backend_image

#include "backend_image_fetch.moc"
