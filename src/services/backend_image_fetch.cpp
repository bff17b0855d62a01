#include "services/backend_image_fetch.h"

#include "core/api_client.h"
#include "core/client_settings.h"
#include "core/trusted_root.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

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
    const ClientSettings settings = ClientSettings::configured();
    const std::optional<QSslConfiguration> ssl = co_await bundledRootContext();
    // Not the session's client: no token, no tenant, no default "Accept";
    // its network manager is the run's one for this trust.
    ClientSettings plain = settings;
    plain.baseUrl.clear();
    const std::shared_ptr<ApiClient> client = ApiClient::createPublic(plain, ssl);

    QNetworkRequest request(url);
    if (ssl)
        request.setSslConfiguration(*ssl);
    // A redirect could lead off the backend's host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Restarted by every byte that arrives: a stalled transfer ends.
    request.setTransferTimeout(int(settings.receiveTimeout.count()));

    Fetched fetched;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        client->networkManager()->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    bool tooLarge = false;
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, maxBytes, &tooLarge](qint64 got, qint64 total) {
        if (!tooLarge && (got > maxBytes || total > maxBytes)) {
            tooLarge = true;
            raw->abort();
        }
    });
    co_await raw;

    fetched.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        fetched.result = Fetched::Result::TooLarge;
    } else if (raw->error() != QNetworkReply::NoError && fetched.status == 0) {
        fetched.result = Fetched::Result::Failed;
    } else if (fetched.status != 200) {
        fetched.result = Fetched::Result::NotOk;
    } else {
        fetched.bytes = raw->readAll();
        fetched.result = fetched.bytes.size() > maxBytes ? Fetched::Result::TooLarge : Fetched::Result::Ok;
        if (fetched.result != Fetched::Result::Ok)
            fetched.bytes.clear();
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
