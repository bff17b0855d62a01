/*
 * Reads and writes the returns under "/devoluciones" through the shared HTTP client. The paged
 * list and the single record are delegated to record_resource, while the two lookup reads await a
 * plain get and narrow the reply to a list. The three writes post leniently, so a refused reply
 * comes back as a value; each hands it to checkStatus, which either gives the body or throws. The
 * service holds no state besides the client.
 */
#include "services/devoluciones_service.h"

#include "core/api_client.h"
#include "core/auth_interceptor.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

// The server's own words for a refused return, or the empty text.
QString serverWords(const Json &body)
{
    // A body that is no object, such as a bare list, has no named fields to read; the empty text
    // makes checkStatus use its fallback.
    if (!body.is_object())
        return QString();
    const QString error = jsonToText(valueAt(body, "error")).trimmed();
    if (!error.isEmpty())
        return error;
    const QString message = jsonToText(valueAt(body, "message")).trimmed();
    if (!message.isEmpty())
        return message;
    const Json &errors = valueAt(body, "errors");
    if (errors.is_object() && !errors.empty()) {
        // Only the first entry in the object's iteration order is used: {"total": ["Requerido",
        // "Otro"]} gives "Requerido". A plain text in place of the list is taken as it is.
        const Json &first = errors.begin().value();
        if (first.is_array()) {
            // An empty list holds no words; its printed form "[]" is no message.
            return first.empty() ? QString() : jsonToText(first.front()).trimmed();
        }
        return jsonToText(first).trimmed();
    }
    return QString();
}

} // namespace

DevolucionesService::DevolucionesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

Json DevolucionesService::checkStatus(
    const ApiResponse &reply, const QString &method, const QString &url, const QString &fallback)
{
    // A status of 0 or below is no HTTP status; it counts as 500, so the reply is refused and the
    // error carries 500 rather than 0.
    const int status = reply.status > 0 ? reply.status : 500;
    if (status >= 200 && status <= 299)
        return reply.body;
    QString message = serverWords(reply.body);
    if (message.isEmpty())
        message = fallback;
    throw HttpError(HttpErrorKind::BadResponse, method, url, message,
        HttpResponseData { status, reply.body, reply.raw, reply.headers });
}

QCoro::Task<Json> DevolucionesService::obtenerDevoluciones(
    const QString &busqueda, const QString &estado, const QString &orden, int page, const QString &sucursal)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("20"));
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("sucursal"), sucursal);
    addFilter(query, QStringLiteral("orden"), orden);
    addFilter(query, QStringLiteral("estado"), estado);
    return record_resource::list(m_client, QStringLiteral("/devoluciones"), query, rawBody);
}

QCoro::Task<Json> DevolucionesService::obtenerDevolucion(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/devoluciones"), id, rawBody);
}

QCoro::Task<Json> DevolucionesService::crearDevolucion(const Json &data)
{
    const QString path = QStringLiteral("/devoluciones/store");
    const ApiResponse reply = co_await m_client->postLenient(path, data);
    // After the wait only locals and static functions are used, so this method no longer reaches
    // through `this` or `data` once the reply is in. editarDevolucion and anularDevolucion follow
    // the same pattern.
    co_return checkStatus(reply, QStringLiteral("POST"), AuthInterceptor::prefixedPath(path),
        QStringLiteral("No se pudo crear la devolución"));
}

QCoro::Task<Json> DevolucionesService::editarDevolucion(qint64 id, const Json &data)
{
    const QString path = QStringLiteral("/devoluciones/update/") + QString::number(id);
    const ApiResponse reply = co_await m_client->postLenient(path, data);
    co_return checkStatus(reply, QStringLiteral("POST"), AuthInterceptor::prefixedPath(path),
        QStringLiteral("No se pudo editar la devolución"));
}

QCoro::Task<Json> DevolucionesService::anularDevolucion(qint64 id)
{
    const QString path = QStringLiteral("/devoluciones/anular/") + QString::number(id);
    const ApiResponse reply = co_await m_client->postLenient(path);
    co_return checkStatus(reply, QStringLiteral("POST"), AuthInterceptor::prefixedPath(path),
        QStringLiteral("No se pudo anular la devolución"));
}

QCoro::Task<Json> DevolucionesService::obtenerVentasCliente(
    qint64 clienteId, const QString &busqueda, qint64 sucursalId)
{
    Query query;
    // Both ids are added without a check, so a 0 is passed on like any other number.
    addQuery(query, QStringLiteral("sucursal_id"), QString::number(sucursalId));
    addQuery(query, QStringLiteral("cliente_id"), QString::number(clienteId));
    addTrimmedSearch(query, QStringLiteral("q"), busqueda);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/devoluciones/ventas"), query);
    co_return reply.body.is_array() ? reply.body : Json::array();
}

QCoro::Task<Json> DevolucionesService::obtenerSucursales()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/productos/foraneas"));
    const Json &list = valueAt(reply.body, "sucursales");
    // One branch is a temporary, so the conditional yields a Json of its own; the result does not
    // refer to `reply`, which ends with the coroutine.
    co_return list.is_array() ? list : Json::array();
}
