#include "services/backend_image_fetch.h"

#include "core/api_client.h"
#include "core/client_settings.h"
#include "core/trusted_root.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <memory>

namespace backend_image {

namespace {

    int effectivePort(const QUrl &url)
    {
        const QString scheme = url.scheme().toLower();
        return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    }

} // namespace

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

bool isBackendHost(const QString &baseUrl, const QUrl &url)
{
    const QUrl base(baseUrl.trimmed());
    if (!url.isValid() || !base.isValid() || url.host().isEmpty() || base.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Credentials in the address would be sent along; a picture needs none.
    if (!url.userInfo().isEmpty())
        return false;
    return scheme == base.scheme().toLower() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && effectivePort(url) == effectivePort(base);
}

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

QImage decodeNow(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(maxDecodedMegabytes);
    return reader.read();
}

QCoro::Task<QImage> decode(QByteArray bytes)
{
    QFuture<QImage> future = QtConcurrent::run([bytes = std::move(bytes)] { return decodeNow(bytes); });
    co_return co_await future;
}

} // namespace backend_image
