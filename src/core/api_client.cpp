// One long unit: the HTTP exchange itself (headers, time limits, redirects,
// body limits, the reading of a reply), whose parts share one request's
// state; what a reply means is read in reply_reading.
#include "core/api_client.h"

#include "core/auth_interceptor.h"
#include "core/reply_reading.h"
#include "core/request_log.h"
#include "core/trusted_root.h"

#include <QCryptographicHash>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

namespace {

// The body of a write, readable once. Qt's HTTP layer sends a request again
// when its connection closes before any byte of the reply (a kept-alive
// connection the server had closed, or a server that read the request and
// dropped): for a write that may already have been carried out, a second
// copy could store a sale twice. A body that cannot be rewound once read
// makes that second send fail (ContentReSendError) instead, so the caller
// learns that the outcome is unknown.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 size() const override { return m_data.size(); }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_pos >= m_data.size() && QIODevice::bytesAvailable() == 0; }
    // Rewinding is allowed only before anything was handed out; an empty
    // body is never read, so it never rewinds.
    bool reset() override { return !m_touched && !m_data.isEmpty(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        m_touched = true;
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
    bool m_touched = false;
};

// Enough for a moved resource; more is a loop.
constexpr int maxRedirects = 5;

// A request's body as it goes on the wire, with its content type (none for
// raw bytes and for no body at all).
struct Payload {
    QByteArray bytes;
    QByteArray contentType;
};

// Names go inside a quoted header parameter: a quote would close it and a
// line break would start a header of its own.
QByteArray quotedParameter(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "");
    bytes.replace('\n', "");
    return bytes;
}

Payload payloadOf(const ApiRequest &request)
{
    Payload out;
    if (const auto *json = std::get_if<Json>(&request.body)) {
        out.contentType = QByteArrayLiteral("application/json");
        out.bytes = dumpJson(*json);
    } else if (const auto *form = std::get_if<MultipartForm>(&request.body)) {
        const QByteArray boundary
            = "marva-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "-boundary";
        for (const auto &p : form->parts()) {
            out.bytes += "--" + boundary + "\r\n";
            QByteArray disposition = "form-data; name=\"" + quotedParameter(p.name) + '"';
            if (p.isFile()) {
                disposition += "; filename=\"" + quotedParameter(p.fileName) + '"';
                QByteArray type = p.contentType;
                if (unsafeHeaderValue(type))
                    type = QByteArrayLiteral("application/octet-stream");
                out.bytes += "Content-Type: " + type + "\r\n";
            }
            out.bytes += "Content-Disposition: " + disposition + "\r\n\r\n" + p.value + "\r\n";
        }
        out.bytes += "--" + boundary + "--\r\n";
        out.contentType = "multipart/form-data; boundary=" + boundary;
    } else if (const auto *bytes = std::get_if<QByteArray>(&request.body)) {
        out.bytes = *bytes;
    }
    return out;
}

QString secondsText(std::chrono::milliseconds ms)
{
    const double s = double(ms.count()) / 1000.0;
    if (ms.count() % 1000 == 0)
        return QString::number(ms.count() / 1000);
    return QString::number(s, 'f', 1);
}

// Follows one reply through its three phases. Qt has a single transfer
// time-out; the backend's rules tell connecting, sending and waiting for the
// answer apart, so each phase gets its own timer, restarted on progress, and
// the whole exchange has a deadline that no trickle of bytes can push back.
// It also reads the body as it arrives, so that a reply past the size limit
// (a gzip bomb counts by what it unpacks to) is stopped, not held whole.
class ReplyWatch : public QObject {
public:
    enum class Phase { Connecting, Sending, Receiving, Done };

    ReplyWatch(QNetworkReply *reply, const ClientSettings &settings, bool hasBody, qint64 maxBytes,
        std::shared_ptr<ReplySink> sink = nullptr)
        : m_reply(reply)
        , m_settings(settings)
        , m_hasBody(hasBody)
        , m_maxBytes(maxBytes)
        , m_sink(std::move(sink))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { expired(false); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { expired(true); });
        if (m_settings.overallTimeout.count() > 0)
            m_deadline.start(m_settings.overallTimeout);
        connect(reply, &QNetworkReply::encrypted, this, [this] { connected(); });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 done, qint64 total) {
            if (done <= 0)
                return;
            connected();
            if (m_phase != Phase::Sending)
                return;
            if (total > 0 && done >= total)
                sent();
            else
                arm(m_settings.sendTimeout);
        });
        // Qt announces the request as sent once its head is written; a body
        // is only sent when the upload progress reaches its end.
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            connected();
            if (!m_hasBody)
                sent();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            receivedSomething();
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && m_maxBytes > 0 && length.toLongLong() > m_maxBytes)
                tooLarge();
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64) { receivedSomething(); });
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            receivedSomething();
            take();
        });
        connect(reply, &QNetworkReply::finished, this, [this] {
            take();
            m_phase = Phase::Done;
            m_timer.stop();
            m_deadline.stop();
        });
        arm(m_settings.connectTimeout);
    }

    // A write without a body sent once: the network layer gives no sign of
    // its head leaving (no progress, no "sent"), so the end of connecting
    // cannot be seen. It is timed as waiting for its answer from the start,
    // by the receive limit, which bounds the connecting too: a write whose
    // answer is late is told as such after that limit, however the time was
    // spent.
    void setSilentHead()
    {
        m_phase = Phase::Receiving;
        arm(m_settings.receiveTimeout);
    }

    std::optional<HttpErrorKind> expiredKind() const { return m_expired; }
    bool deadlinePassed() const { return m_deadlinePassed; }
    bool exceededSize() const { return m_tooLarge; }
    const QByteArray &body() const { return m_body; }
    // The bytes handed to the sink; none when nothing was streamed.
    std::optional<qint64> streamed() const { return m_streaming ? std::optional<qint64>(m_streamed) : std::nullopt; }
    bool sinkRefused() const { return m_sinkRefused; }

private:
    void arm(std::chrono::milliseconds ms)
    {
        if (ms.count() > 0)
            m_timer.start(ms);
        else
            m_timer.stop();
    }

    void take()
    {
        if (!m_reply || m_tooLarge || m_sinkRefused || !m_reply->isOpen())
            return;
        if (m_sink && !m_streaming) {
            // Only a success streams: an error's body is read as usual.
            const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 200 && status <= 299) {
                m_streaming = true;
                m_body.clear();
                HeaderList headers;
                for (const auto &pair : m_reply->rawHeaderPairs())
                    headers.append(pair);
                m_sink->begin(headers);
            }
        }
        const QByteArray piece = m_reply->readAll();
        if (!m_streaming) {
            m_body += piece;
            if (m_maxBytes > 0 && m_body.size() > m_maxBytes)
                tooLarge();
            return;
        }
        if (piece.isEmpty())
            return;
        m_streamed += piece.size();
        if (m_maxBytes > 0 && m_streamed > m_maxBytes) {
            tooLarge();
        } else if (!m_sink->write(piece)) {
            m_sinkRefused = true;
            m_reply->abort();
        }
    }

    void tooLarge()
    {
        if (m_tooLarge || m_phase == Phase::Done)
            return;
        m_tooLarge = true;
        m_body.clear();
        m_body.squeeze();
        if (m_reply)
            m_reply->abort();
    }

    void connected()
    {
        if (m_phase != Phase::Connecting)
            return;
        m_phase = Phase::Sending;
        arm(m_settings.sendTimeout);
    }

    void sent()
    {
        connected();
        if (m_phase != Phase::Sending)
            return;
        m_phase = Phase::Receiving;
        arm(m_settings.receiveTimeout);
    }

    void receivedSomething()
    {
        if (m_phase == Phase::Connecting || m_phase == Phase::Sending)
            sent();
        if (m_phase == Phase::Receiving)
            arm(m_settings.receiveTimeout);
    }

    void expired(bool deadline)
    {
        switch (m_phase) {
        case Phase::Connecting:
            m_expired = HttpErrorKind::ConnectionTimeout;
            break;
        case Phase::Sending:
            m_expired = m_hasBody ? HttpErrorKind::SendTimeout : HttpErrorKind::ReceiveTimeout;
            break;
        case Phase::Receiving:
            m_expired = HttpErrorKind::ReceiveTimeout;
            break;
        case Phase::Done:
            return;
        }
        m_deadlinePassed = deadline;
        m_timer.stop();
        m_deadline.stop();
        if (m_reply)
            m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    ClientSettings m_settings;
    bool m_hasBody;
    qint64 m_maxBytes;
    Phase m_phase = Phase::Connecting;
    QTimer m_timer;
    QTimer m_deadline;
    std::optional<HttpErrorKind> m_expired;
    bool m_deadlinePassed = false;
    bool m_tooLarge = false;
    QByteArray m_body;
    std::shared_ptr<ReplySink> m_sink;
    bool m_streaming = false;
    bool m_sinkRefused = false;
    qint64 m_streamed = 0;
};

QString timeoutMessage(HttpErrorKind kind, const ClientSettings &s)
{
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout:
        return QStringLiteral("La conexión con el servidor tardó más de %1 segundos.")
            .arg(secondsText(s.connectTimeout));
    case HttpErrorKind::SendTimeout:
        return QStringLiteral("El envío de datos al servidor tardó más de %1 segundos.")
            .arg(secondsText(s.sendTimeout));
    default:
        return QStringLiteral("La respuesta del servidor tardó más de %1 segundos.").arg(secondsText(s.receiveTimeout));
    }
}

QString megabytesText(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', bytes % (1024 * 1024) == 0 ? 0 : 1);
}

// The backend speaks bearer tokens; a cookie it sets would otherwise be kept
// by the shared manager and sent with every later request, the plain ones and
// those after a sign-out included.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// The run's network manager for one trust: made by the first client, shared
// by every client made while one is alive (the session and the shared client
// live for the whole run), released with the last one, so no manager outlives
// the event loop. Qt reuses an open connection for any later request to the
// same host whatever that request's own roots, so clients that trust other
// roots (a test's private chain, no shipped root) get a manager of their own.
std::shared_ptr<QNetworkAccessManager> sharedNetworkManager(const QByteArray &trust)
{
    static QHash<QByteArray, std::weak_ptr<QNetworkAccessManager>> managers;
    if (auto nam = managers.value(trust).lock())
        return nam;
    managers.removeIf([](const auto &entry) { return entry.value().expired(); });
    auto nam = std::make_shared<QNetworkAccessManager>();
    nam->setCookieJar(new NoCookieJar(nam.get()));
    // Time-outs are ours (PhaseWatch); Qt's own transfer time-out stays off.
    nam->setTransferTimeout(0);
    managers.insert(trust, nam);
    return nam;
}

// What tells one trust from another: the roots and how the peer is verified.
QByteArray trustKey(const std::optional<QSslConfiguration> &ssl)
{
    if (!ssl)
        return QByteArrayLiteral("system");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(int(ssl->peerVerifyMode())));
    for (const QSslCertificate &certificate : ssl->caCertificates())
        hash.addData(certificate.digest(QCryptographicHash::Sha256));
    return hash.result();
}

} // namespace

std::shared_ptr<ApiClient> ApiClient::create(AuthService *session)
{
    auto client = std::make_shared<ApiClient>(ClientSettings::configured(), true);
    client->addInterceptor(std::make_unique<AuthInterceptor>(session));
    client->addInterceptor(std::make_unique<RequestLog>());
    applyBundledRootCa(*client);
    return client;
}

std::shared_ptr<ApiClient> ApiClient::createPublic()
{
    auto client = std::make_shared<ApiClient>(ClientSettings::configured(), true);
    client->addInterceptor(std::make_unique<RequestLog>());
    applyBundledRootCa(*client);
    return client;
}

std::shared_ptr<ApiClient> ApiClient::createPublic(
    const ClientSettings &settings, const std::optional<QSslConfiguration> &ssl)
{
    auto client = std::make_shared<ApiClient>(settings, true);
    client->addInterceptor(std::make_unique<RequestLog>());
    if (ssl)
        client->setSslConfiguration(*ssl);
    else
        applyBundledRootCa(*client);
    return client;
}

std::shared_ptr<ApiClient> ApiClient::createPlain()
{
    ClientSettings plain = ClientSettings::configured();
    plain.baseUrl.clear();
    auto client = std::make_shared<ApiClient>(plain, false);
    applyBundledRootCa(*client);
    return client;
}

ApiClient::ApiClient(ClientSettings settings, bool configured)
    : m_settings(std::move(settings))
    , m_configured(configured)
    , m_nam(sharedNetworkManager(trustKey(m_ssl)))
{
}

void ApiClient::setSslConfiguration(const QSslConfiguration &config)
{
    m_ssl = config;
    m_nam = sharedNetworkManager(trustKey(m_ssl));
}

ApiClient::~ApiClient() = default;

void ApiClient::addInterceptor(std::unique_ptr<RequestInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

QString ApiClient::fullUrl(const ApiRequest &request) const
{
    QString url;
    const QString &path = request.path;
    if (path.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        url = path;
    else if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')) && !m_settings.baseUrl.endsWith(QLatin1Char('/')))
        // "api/ventas" glued to "https://host" would change the host itself.
        url = m_settings.baseUrl + QLatin1Char('/') + path;
    else
        url = m_settings.baseUrl + path;

    // Reduce every "//" after the scheme's ":/" to "/".
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    const qsizetype from = schemeEnd >= 0 ? schemeEnd + 3 : 0;
    QString head = url.left(from);
    QString rest = url.mid(from);
    while (rest.contains(QLatin1String("//")))
        rest.replace(QLatin1String("//"), QLatin1String("/"));
    url = head + rest;

    if (!request.query.isEmpty()) {
        QString q;
        for (const auto &p : request.query) {
            if (!q.isEmpty())
                q += QLatin1Char('&');
            q += QString::fromLatin1(QUrl::toPercentEncoding(p.key));
            if (p.value)
                q += QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*p.value));
        }
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + q;
    }
    return url;
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request)
{
    // A screen may drop its services while a request is in flight: the client
    // (and its network manager) stays alive until the reply is in.
    const auto keepAlive = weak_from_this().lock();
    if (m_configured && !request.hasHeader("Accept"))
        request.setHeader("Accept", "application/json");
    for (auto &interceptor : m_interceptors)
        co_await interceptor->onRequest(request);

    if (m_adoptBundledRoot) {
        m_adoptBundledRoot = false;
        if (auto context = co_await bundledRootContext(); context && !m_ssl)
            setSslConfiguration(*context);
    }

    const QString url = fullUrl(request);
    const QString method = QString::fromLatin1(request.method);
    for (auto &interceptor : m_interceptors)
        interceptor->onSend(request, url);
    auto fail = [&](HttpError error) -> HttpError {
        for (auto &interceptor : m_interceptors)
            interceptor->onError(request, url, error);
        return error;
    };

    const QUrl qurl = QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode);
    if (!qurl.isValid() || qurl.scheme().isEmpty() || qurl.host().isEmpty()) {
        throw fail(
            HttpError(HttpErrorKind::Unknown, method, url, QStringLiteral("Dirección del servidor no válida: ") + url,
                std::nullopt, QStringLiteral("No host specified in URI ") + url)
                .markNeverSent());
    }

    // A header is one line: a value that holds a line break (a token or a
    // tenant from outside) would add headers of its sender's choosing.
    for (const auto &h : request.headers) {
        if (h.first.isEmpty() || unsafeHeaderValue(h.first) || unsafeHeaderValue(h.second))
            throw fail(HttpError(HttpErrorKind::Unknown, method, url,
                QStringLiteral("La solicitud lleva un encabezado no válido (%1).")
                    .arg(QString::fromLatin1(h.first).left(40).simplified()))
                           .markNeverSent());
    }

    QNetworkRequest req(qurl);
    for (const auto &h : request.headers)
        req.setRawHeader(h.first, h.second);
    if (m_ssl)
        req.setSslConfiguration(*m_ssl);
    // A reading follows a chain of redirects on the backend's own origin
    // only, so the session's headers never reach another host; Qt refuses
    // any other target and any chain past the limit. A write is never sent
    // a second time, wherever the server points, and a lenient call gets the
    // redirect itself as its answer.
    const bool reading = request.method == "GET" || request.method == "HEAD";
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        reading && !request.lenient ? QNetworkRequest::SameOriginRedirectPolicy
                                    : QNetworkRequest::ManualRedirectPolicy);
    req.setMaximumRedirectsAllowed(maxRedirects);

    const Payload payload = payloadOf(request);
    // A form's type carries its boundary, so it is always ours.
    if (!payload.contentType.isEmpty()
        && (std::holds_alternative<MultipartForm>(request.body) || !request.hasHeader("Content-Type")))
        req.setHeader(QNetworkRequest::ContentTypeHeader, payload.contentType);
    const bool hasBody = !payload.bytes.isEmpty() || std::holds_alternative<MultipartForm>(request.body);
    QNetworkReply *reply = nullptr;
    OneShotBody *oneShot = nullptr;
    // A one-shot body is handed to the socket at once, so a stalled upload
    // shows as a late answer (a receive time-out), never as a success.
    if (!reading && !request.mayResend) {
        // The body goes once (see OneShotBody); an empty one still says so.
        req.setHeader(QNetworkRequest::ContentLengthHeader, payload.bytes.size());
        req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        oneShot = new OneShotBody(payload.bytes);
        reply = m_nam->sendCustomRequest(req, request.method, oneShot);
        oneShot->setParent(reply);
    } else if (!payload.bytes.isEmpty()) {
        reply = m_nam->sendCustomRequest(req, request.method, payload.bytes);
    } else {
        // A POST without a body still says so; otherwise servers wait for one.
        if (!reading)
            req.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply = m_nam->sendCustomRequest(req, request.method);
    }

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    QStringList sslErrors;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&sslErrors](const QList<QSslError> &errors) {
        for (const auto &e : errors)
            sslErrors << e.errorString();
    });
    const qint64 maxBytes = request.maxReplyBytes.value_or(m_settings.maxReplyBytes);
    ClientSettings limits = m_settings;
    limits.sendTimeout = request.sendTimeout.value_or(limits.sendTimeout);
    limits.receiveTimeout = request.receiveTimeout.value_or(limits.receiveTimeout);
    limits.overallTimeout = request.overallTimeout.value_or(limits.overallTimeout);
    ReplyWatch watch(reply, limits, hasBody, maxBytes, request.sink);
    if (oneShot && !hasBody)
        watch.setSilentHead();

    co_await reply;

    if (auto kind = watch.expiredKind()) {
        const QString text = watch.deadlinePassed()
            ? QStringLiteral("La solicitud al servidor no terminó en %1 segundos.")
                  .arg(secondsText(limits.overallTimeout))
            : timeoutMessage(*kind, limits);
        throw fail(HttpError(*kind, method, url, text));
    }
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    if (watch.sinkRefused())
        throw fail(HttpError(HttpErrorKind::Unknown, method, url,
            QStringLiteral("La descarga se detuvo: lo recibido no se pudo guardar.")));
    if (watch.exceededSize())
        throw fail(HttpError(HttpErrorKind::BadResponse, method, url,
            QStringLiteral("La respuesta del servidor supera el tamaño máximo de %1 MB.").arg(megabytesText(maxBytes)),
            std::nullopt, replyTooLargeDetail));

    ReplyFacts facts;
    facts.status = status;
    facts.error = reply->error();
    facts.errorText = reply->errorString();
    facts.sslErrors = sslErrors;
    for (const auto &pair : reply->rawHeaderPairs())
        facts.headers.append(pair);
    facts.body = watch.body();
    facts.streamedBytes = watch.streamed();
    ReplyRules rules;
    rules.lenient = request.lenient;
    const QByteArray accept = request.header("Accept").value_or(QByteArray()).trimmed().toLower();
    rules.expectsJson = accept.startsWith("application/json");

    ApiResponse response;
    try {
        response = readReply(facts, rules, method, url);
    } catch (const HttpError &e) {
        throw fail(e);
    }
    for (auto &interceptor : m_interceptors)
        interceptor->onResponse(request, url, response);
    co_return response;
}

ApiRequest ApiClient::request(QByteArray method, const QString &path, Body body, Query query, HeaderList headers)
{
    ApiRequest r;
    r.method = std::move(method);
    r.path = path;
    r.query = std::move(query);
    r.headers = std::move(headers);
    std::visit(
        [&r](auto &&value) {
            using T = std::decay_t<decltype(value)>;
            // A null Json is no body at all.
            if constexpr (std::is_same_v<T, Json>) {
                if (!value.is_null())
                    r.body = std::move(value);
            } else {
                r.body = std::move(value);
            }
        },
        std::move(body));
    return r;
}

QCoro::Task<ApiResponse> ApiClient::get(const QString &path, const Query &query, const HeaderList &headers)
{
    return send(request("GET", path, {}, query, headers));
}

QCoro::Task<ApiResponse> ApiClient::post(
    const QString &path, const Json &body, const Query &query, const HeaderList &headers)
{
    return send(request("POST", path, body, query, headers));
}

QCoro::Task<ApiResponse> ApiClient::postIdempotent(const QString &path, const Json &body)
{
    ApiRequest r = request("POST", path, body);
    r.mayResend = true;
    return send(std::move(r));
}

QCoro::Task<ApiResponse> ApiClient::postForm(const QString &path, const MultipartForm &form, const Query &query)
{
    return send(request("POST", path, form, query));
}

QCoro::Task<ApiResponse> ApiClient::del(const QString &path, const Query &query, const HeaderList &headers)
{
    return send(request("DELETE", path, {}, query, headers));
}

QCoro::Task<ApiResponse> ApiClient::postLenient(const QString &path, const Json &body)
{
    return send(lenient(request("POST", path, body)));
}

QCoro::Task<ApiResponse> ApiClient::postFormLenient(const QString &path, const MultipartForm &form)
{
    return send(lenient(request("POST", path, form)));
}

QCoro::Task<ApiResponse> ApiClient::delLenient(const QString &path)
{
    return send(lenient(request("DELETE", path)));
}
