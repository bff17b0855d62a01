/*
 * Gives the data layer's failures their texts. Each concrete type supplies printed(), what()
 * serves that same text as UTF-8 bytes, and printedText picks the right one of them for a caught
 * failure of unknown type.
 */
#include "data/app_error.h"

AppError::AppError(QString message)
    : m_message(std::move(message))
{
}

const char *AppError::what() const noexcept
{
    // The returned pointer must outlive this call, so the bytes are kept in the object, built on
    // the first call and valid as long as the exception lives.
    if (m_what.isEmpty())
        m_what = printed().toUtf8();
    return m_what.constData();
}

QString httpErrorKindName(HttpErrorKind kind)
{
    // There is no default label, so a compiler can warn when a new kind has no case here.
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout:
        return QStringLiteral("connection timeout");
    case HttpErrorKind::SendTimeout:
        return QStringLiteral("send timeout");
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("receive timeout");
    case HttpErrorKind::BadCertificate:
        return QStringLiteral("bad certificate");
    case HttpErrorKind::BadResponse:
        return QStringLiteral("bad response");
    case HttpErrorKind::Cancel:
        return QStringLiteral("request cancelled");
    case HttpErrorKind::ConnectionError:
        return QStringLiteral("connection error");
    case HttpErrorKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

HttpError::HttpError(HttpErrorKind kind, QString method, QString url, QString message,
    std::optional<HttpResponseData> response, QString detail)
    : AppError(std::move(message))
    , m_kind(kind)
    , m_method(std::move(method))
    , m_url(std::move(url))
    , m_response(std::move(response))
    , m_detail(std::move(detail))
{
}

std::optional<int> HttpError::status() const
{
    // Zero is the status a HttpResponseData starts with, so it counts as no status.
    if (m_response && m_response->status > 0)
        return m_response->status;
    return std::nullopt;
}

QString HttpError::printed() const
{
    return typeName() + QStringLiteral(" [") + httpErrorKindName(m_kind) + QStringLiteral("]: ") + m_message;
}

QString printedText(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, hence the early return.
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.printed();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Error desconocido");
}
