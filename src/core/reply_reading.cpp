#include "core/reply_reading.h"

#include <QUrl>

namespace {

bool isConnectionFailure(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: // a one-shot body whose connection closed
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

// Failures that come before a connection exists, so before the request.
bool neverConnected(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

QByteArray headerValue(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

// Whitespace and a UTF-8 byte-order mark carry no value.
bool blank(const QByteArray &raw)
{
    QByteArrayView rest(raw);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    for (char c : rest) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// A redirect the client did not follow: another origin, a chain past its
// length, or any redirect of a write (which is never sent twice). The
// redirect's status, when one came, travels with the failure.
HttpError redirectRefused(const ReplyFacts &facts, const QString &method, const QString &url)
{
    const QByteArray location = headerValue(facts.headers, "location");
    // Credentials written into the target stay out of the logs.
    const QString detail = location.isEmpty() ? facts.errorText
                                              : QStringLiteral("Redirect to ")
            + QUrl::fromEncoded(location, QUrl::TolerantMode).toString(QUrl::RemoveUserInfo);
    std::optional<HttpResponseData> data;
    if (facts.status > 0)
        data = HttpResponseData { facts.status, Json(), facts.body, facts.headers };
    const QString text = facts.error == QNetworkReply::TooManyRedirectsError
        ? QStringLiteral("El servidor desvió la solicitud demasiadas veces y no se siguió.")
        : QStringLiteral("El servidor desvió la solicitud a otra dirección y, por seguridad, no se siguió.");
    return HttpError(HttpErrorKind::BadResponse, method, url, text, std::move(data), detail);
}

} // namespace

QNetworkReply::NetworkError statusDerivedError(int status)
{
    // The same table Qt's HTTP backend applies to a status it does not follow.
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

bool unsafeHeaderValue(const QByteArray &value)
{
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // A tab is allowed inside a header value; every other control is not.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

ApiResponse readReply(const ReplyFacts &facts, const ReplyRules &rules, const QString &method, const QString &url)
{
    const QString detail = facts.sslErrors.isEmpty() ? facts.errorText : facts.sslErrors.join(QStringLiteral("; "));
    const bool transportFailed = facts.error != QNetworkReply::NoError
        && (facts.status <= 0 || facts.error != statusDerivedError(facts.status));

    // A strict call that ends on a redirect was refused it (a write's is
    // never followed), whatever came after the status line.
    if (facts.error == QNetworkReply::InsecureRedirectError || facts.error == QNetworkReply::TooManyRedirectsError
        || (!rules.lenient && facts.status >= 300 && facts.status <= 399))
        throw redirectRefused(facts, method, url);

    if (transportFailed || facts.status <= 0) {
        if (facts.error == QNetworkReply::OperationCanceledError)
            throw HttpError(
                HttpErrorKind::Cancel, method, url, QStringLiteral("Solicitud cancelada."), std::nullopt, detail);
        // The handshake comes before any byte of the request.
        if (facts.error == QNetworkReply::SslHandshakeFailedError || !facts.sslErrors.isEmpty())
            throw HttpError(HttpErrorKind::BadCertificate, method, url,
                QStringLiteral("Certificado del servidor rechazado: ") + detail, std::nullopt,
                QStringLiteral("HandshakeException: ") + detail)
                .markNeverSent();
        if (facts.error == QNetworkReply::NoError)
            throw HttpError(
                HttpErrorKind::BadResponse, method, url, QStringLiteral("Respuesta inválida del servidor."));
        if (isConnectionFailure(facts.error)) {
            // A status already in means the answer was cut off on its way.
            const QString text = facts.status > 0
                ? QStringLiteral("La respuesta del servidor llegó incompleta: ") + detail
                : QStringLiteral("SocketException: ") + detail;
            HttpError error(HttpErrorKind::ConnectionError, method, url, text, std::nullopt, detail);
            if (facts.status <= 0 && neverConnected(facts.error))
                error.markNeverSent();
            throw error;
        }
        if (facts.status > 0)
            throw HttpError(HttpErrorKind::BadResponse, method, url,
                QStringLiteral("La respuesta del servidor llegó dañada: ") + detail, std::nullopt, detail);
        throw HttpError(HttpErrorKind::Unknown, method, url, detail, std::nullopt, detail);
    }

    // Qt keeps the first error of a reply: one that failed by its status
    // (a 422) and was then cut off still reads as that status alone. What
    // arrived is checked against what the server announced.
    const QByteArray encoding = headerValue(facts.headers, "content-encoding").trimmed().toLower();
    const QByteArray declared = headerValue(facts.headers, "content-length").trimmed();
    bool lengthKnown = false;
    const qint64 length = declared.toLongLong(&lengthKnown);
    const bool mayHaveBody = method != QLatin1String("HEAD") && facts.status != 204 && facts.status != 304;
    const qint64 received = facts.streamedBytes.value_or(facts.body.size());
    if (lengthKnown && mayHaveBody && (encoding.isEmpty() || encoding == "identity") && length != received)
        throw HttpError(HttpErrorKind::ConnectionError, method, url,
            QStringLiteral("La respuesta del servidor llegó incompleta."), std::nullopt,
            QStringLiteral("%1 of %2 bytes").arg(received).arg(length));

    ApiResponse response;
    response.status = facts.status;
    response.raw = facts.body;
    response.headers = facts.headers;

    const bool success = response.isSuccess();
    const bool jsonDeclared = isJsonContentType(headerValue(facts.headers, "content-type"));
    if (!blank(facts.body)) {
        if (std::optional<Json> parsed = parseJson(facts.body)) {
            response.body = std::move(*parsed);
        } else if (success && (jsonDeclared || rules.expectsJson)) {
            // A success whose data cannot be read is no success: half a list
            // or a text in place of a record must not reach the caller.
            HttpResponseData data { facts.status, Json(std::string(facts.body.constData(), size_t(facts.body.size()))),
                facts.body, facts.headers };
            throw HttpError(HttpErrorKind::BadResponse, method, url,
                QStringLiteral("El servidor envió una respuesta que no se puede leer (HTTP %1).").arg(facts.status),
                std::move(data));
        } else {
            response.body = Json(std::string(facts.body.constData(), size_t(facts.body.size())));
        }
    }

    const bool accepted = rules.lenient ? facts.status < 500 : success;
    if (!accepted) {
        HttpResponseData data { facts.status, response.body, facts.body, response.headers };
        throw HttpError(HttpErrorKind::BadResponse, method, url,
            QStringLiteral("El servidor respondió con el estado HTTP %1.").arg(facts.status), std::move(data));
    }
    return response;
}
