/*
 * Turns a lenient write reply into a body or a thrown HttpError, and a caught failure into one
 * sentence for the user. strict() puts the status and body into the error it throws, and
 * friendlyError() reads them back to choose its words. There the most specific text wins: field
 * message, reply message, fixed text by status or connection kind, the failure's own words, then
 * the fallback.
 */
#include "screens/common/record_writes.h"

#include "data/api_error.h"
#include "data/app_error.h"
#include "data/field_errors.h"
#include "data/json_cast.h"

namespace record_writes {

QCoro::Task<Json> strict(QCoro::Task<ApiResponse> write, QString method, QString path)
{
    const ApiResponse reply = co_await std::move(write);
    if (reply.isSuccess())
        co_return reply.body;
    // Only a string "message" is used; a 500 without one reads "Http status error [500]".
    const Json &message = valueAt(reply.body, "message");
    const QString text
        = message.is_string() ? readString(message) : QStringLiteral("Http status error [%1]").arg(reply.status);
    throw HttpError(HttpErrorKind::BadResponse, method, path, text,
        HttpResponseData { reply.status, reply.body, reply.raw, reply.headers });
}

QString labelForField(const QString &key)
{
    static const QList<QPair<QString, QString>> labels {
        { QStringLiteral("proveedor_id"), QStringLiteral("Proveedor") },
        { QStringLiteral("sucursal_id"), QStringLiteral("Sucursal") },
        { QStringLiteral("fecha"), QStringLiteral("Fecha") },
        { QStringLiteral("total"), QStringLiteral("Total") },
        { QStringLiteral("detalles"), QStringLiteral("Detalles") },
        { QStringLiteral("comprobante"), QStringLiteral("Comprobante") },
    };
    // The match is exact: a nested key such as "detalles.0.cantidad" finds no label and is
    // returned whole.
    for (const auto &[field, label] : labels) {
        if (field == key)
            return label;
    }
    return key;
}

QString friendlyError(const std::exception_ptr &error, const QString &fallback)
{
    try {
        // Rethrowing is the way to sort an exception_ptr by type; a null one throws nothing and
        // ends at the fallback below.
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError &http) {
        const std::optional<int> status = http.status();
        // A failure without a status compares unequal to each code here and goes on to the
        // connection texts.
        if (status == 422 && http.response() && http.response()->body.is_object()) {
            const FieldErrors errors = fieldErrors(http.response()->body);
            // A first error on "detalles" with the message " Requerido " gives "Detalles:
            // Requerido". Later errors are not shown.
            if (!errors.isEmpty())
                return labelForField(errors.first().field) + QStringLiteral(": ") + errors.first().message.trimmed();
            const QString message = readString(valueAt(http.response()->body, "message")).trimmed();
            if (!message.isEmpty())
                return message;
        }
        if (status == 401)
            return QStringLiteral("No autorizado. Inicie sesión nuevamente.");
        if (status == 403)
            return QStringLiteral("No tiene permisos para realizar esta acción.");
        if (const std::optional<QString> trouble = connectionTroubleText(http.kind()))
            return *trouble;
        const QString own = http.message().trimmed();
        return own.isEmpty() ? fallback : own;
    } catch (const AppError &other) {
        const QString own = other.message();
        // Blankness is judged on the trimmed text, but the words are returned with their spaces,
        // unlike the HTTP message above.
        return own.trimmed().isEmpty() ? fallback : own;
    } catch (const std::exception &other) {
        const QString own = QString::fromUtf8(other.what());
        return own.trimmed().isEmpty() ? fallback : own;
    } catch (...) {
    }
    return fallback;
}

std::optional<QString> connectionTroubleText(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout:
    case HttpErrorKind::SendTimeout:
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("Tiempo de espera agotado. Verifique su conexión.");
    case HttpErrorKind::ConnectionError:
        return QStringLiteral("No se pudo conectar al servidor. Verifique su conexión.");
    default:
        return std::nullopt;
    }
}

} // namespace record_writes
