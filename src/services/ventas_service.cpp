/*
 * Sends the requests about sales and checks each reply as strictly as its caller needs. Most
 * methods build a path and a small body, then post them, many through the two write() helpers, and
 * hand the reply on as sent. Page, kitchen state, edit lock and combo replies must be objects, or
 * the task fails. The pickers' lists of sellers, tables and branches fall back to an empty value
 * instead. No lock token or other state is kept between calls, so the caller holds the token and
 * passes it each time.
 */
#include "services/ventas_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

// Adds no slashes of its own, so the prefix must end with one and a suffix must start with one:
// ("/ventas/", 12, "/anular") gives "/ventas/12/anular". A number needs no encoding; text ids must
// not be joined this way.
QString idPath(const char *prefix, qint64 id, const char *suffix = "")
{
    return QLatin1String(prefix) + QString::number(id) + QLatin1String(suffix);
}

// A blank token is treated like none, so the key is left out instead of sent empty: " ab " gives
// {"edit_lock_token": "ab"}, and "  " gives {}.
Json editLockBody(const std::optional<QString> &token)
{
    Json body = Json::object();
    if (token && !token->trimmed().isEmpty())
        body["edit_lock_token"] = toStd(token->trimmed());
    return body;
}

// The key is present for an empty note too.
Json notasBody(const QString &notas)
{
    Json body = Json::object();
    body["notas"] = toStd(notas);
    return body;
}

const QString historyFailure = QStringLiteral("Respuesta invalida del servidor");

} // namespace

VentasService::VentasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> VentasService::obtenerVentas(const QString &busqueda, int page, const VentasFiltros &filtros)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("sucursal"), filtros.sucursal);
    addFilter(query, QStringLiteral("vendedor"), filtros.vendedor);
    addFilter(query, QStringLiteral("estado"), filtros.estado);
    addFilter(query, QStringLiteral("fecha_desde"), filtros.fechaDesde);
    addFilter(query, QStringLiteral("fecha_hasta"), filtros.fechaHasta);
    addFilter(query, QStringLiteral("cliente_id"), filtros.clienteId);
    addFilter(query, QStringLiteral("tipo_saldo"), filtros.tipoSaldo);
    addFilter(query, QStringLiteral("tipo_registro"), filtros.tipoRegistro);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/ventas"), query);
    // Checked before the body, so that a 204 without content is reported by its status and not as
    // a body of the wrong type.
    status200Only(reply.status);
    co_return objectBody(reply.body);
}

QCoro::Task<Json> VentasService::obtenerVenta(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/ventas"), id, rawBody);
}

namespace {

// The parameters are taken by value on purpose. The methods that call this are no coroutines: they
// return the task at once, while their `data` only refers to the caller's object. The copies live
// in this coroutine until the reply arrives; with references, the request could read an object
// that is already gone.
QCoro::Task<Json> write(std::shared_ptr<ApiClient> client, QString path, Json body)
{
    const ApiResponse reply = co_await client->post(path, body);
    co_return rawBody(reply.body);
}

// Chosen by the argument's type for sales with attached files; by value for the same reason as the
// JSON overload.
QCoro::Task<Json> write(std::shared_ptr<ApiClient> client, QString path, MultipartForm body)
{
    const ApiResponse reply = co_await client->postForm(path, body);
    co_return rawBody(reply.body);
}

} // namespace

QCoro::Task<Json> VentasService::agregarVenta(const Json &data)
{
    return write(m_client, QStringLiteral("/ventas/store"), data);
}

QCoro::Task<Json> VentasService::agregarVenta(const MultipartForm &data)
{
    return write(m_client, QStringLiteral("/ventas/store"), data);
}

QCoro::Task<Json> VentasService::editarVenta(qint64 id, const Json &data)
{
    return write(m_client, idPath("/ventas/update/", id), data);
}

QCoro::Task<Json> VentasService::editarVenta(qint64 id, const MultipartForm &data)
{
    return write(m_client, idPath("/ventas/update/", id), data);
}

QCoro::Task<Json> VentasService::facturar(qint64 id, const Json &data)
{
    return write(m_client, idPath("/ventas/facturar/", id), data);
}

QCoro::Task<Json> VentasService::obtenerFactura(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(idPath("/ventas/factura/", id));
    co_return rawBody(reply.body);
}

QCoro::Task<Json> VentasService::anularVenta(qint64 id, const QString &notas)
{
    return write(m_client, idPath("/ventas/", id, "/anular"), notasBody(notas));
}

// A QCoro task runs at once up to its first suspension, so the text behind `notas` is copied into
// the body before the caller gets control back.
QCoro::Task<Json> VentasService::actualizarNotasVenta(qint64 id, const QString &notas)
{
    const ApiResponse reply = co_await m_client->post(idPath("/ventas/", id, "/notas"), notasBody(notas));
    co_return rawBody(reply.body);
}

QCoro::Task<Json> VentasService::abonar(qint64 id, const Json &data)
{
    return write(m_client, idPath("/ventas/", id, "/abonar"), data);
}

QCoro::Task<Json> VentasService::abonar(qint64 id, const MultipartForm &data)
{
    return write(m_client, idPath("/ventas/", id, "/abonar"), data);
}

QCoro::Task<Json> VentasService::ajustarPagos(qint64 id, const Json &data)
{
    const ApiResponse reply = co_await m_client->post(idPath("/ventas/ajuste/", id), data);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> VentasService::eliminarVenta(qint64 id)
{
    return record_resource::remove(m_client, QStringLiteral("/ventas"), id, rawBody);
}

// The id is text here, so it is encoded before it joins the path: a "/" inside it would otherwise
// start a new path segment.
QCoro::Task<QList<HistoryEntry>> VentasService::listarHistorial(const QString &id)
{
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/ventas/") + encodePathSegment(id) + QStringLiteral("/history"));
    co_return modelList<HistoryEntry>(reply.body, &HistoryEntry::fromJson, historyFailure);
}

// Both parameters are whole numbers, so swapped arguments still compile: (2, 40) asks for page 2
// of product 40.
QCoro::Task<Json> VentasService::obtenerVentasPorProducto(int page, qint64 productoId)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    const ApiResponse reply = co_await m_client->get(idPath("/ventas/producto/", productoId), query);
    status200Only(reply.status);
    co_return objectBody(reply.body);
}

QCoro::Task<Json> VentasService::obtenerVendedores(const QString &sucursal)
{
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    // The lambda captures copies of the client and the branch, because the task outlives this call
    // and `sucursal` is only a reference to the caller's text.
    return emptyOnFailure(
        [client, sucursal]() -> QCoro::Task<Json> {
            Query query;
            // Added with addQuery, unlike the filters of the sales list, so an empty branch is
            // sent as well.
            addQuery(query, QStringLiteral("sucursal"), sucursal);
            const ApiResponse reply = co_await client->get(QStringLiteral("/ventas/vendedores"), query);
            if (reply.body.is_array())
                co_return reply.body;
            // Reached only when the reply is no bare list; {"vendedores": null} ends as an empty
            // list.
            const Json &list = valueAt(reply.body, "vendedores");
            co_return list.is_array() ? list : Json::array();
        },
        Json::array());
}

QCoro::Task<Json> VentasService::obtenerOrdenesCocina()
{
    return record_resource::list(m_client, QStringLiteral("/ventas/cocina"), {}, listOrDataList);
}

QCoro::Task<Json> VentasService::actualizarEstadoCocina(qint64 id, const QString &estado)
{
    Json body = Json::object();
    body["estado_cocina"] = toStd(estado);
    const ApiResponse reply = co_await m_client->post(idPath("/ventas/", id, "/estado-cocina"), body);
    co_return objectBody(reply.body);
}

// Without a token the request still carries a body, the empty object.
QCoro::Task<Json> VentasService::acquireEditLock(qint64 id, const std::optional<QString> &token)
{
    const ApiResponse reply
        = co_await m_client->post(idPath("/ventas/", id, "/edit-lock/acquire"), editLockBody(token));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> VentasService::heartbeatEditLock(qint64 id, const std::optional<QString> &token)
{
    const ApiResponse reply
        = co_await m_client->post(idPath("/ventas/", id, "/edit-lock/heartbeat"), editLockBody(token));
    co_return objectBody(reply.body);
}

// Completion means only that the request did not fail; nothing of the reply is passed on.
QCoro::Task<void> VentasService::releaseEditLock(qint64 id, const std::optional<QString> &token)
{
    co_await m_client->post(idPath("/ventas/", id, "/edit-lock/release"), editLockBody(token));
}

QCoro::Task<Json> VentasService::checkCombos(const Json &items)
{
    Json body = Json::object();
    body["items"] = items;
    // The one request here that goes through postIdempotent; the others that send a body use post
    // or postForm.
    const ApiResponse reply = co_await m_client->postIdempotent(QStringLiteral("/pos/check-combos"), body);
    co_return objectBody(reply.body);
}

QCoro::Task<Json> VentasService::obtenerMesas()
{
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    // The object check stands inside the lambda, so a body of the wrong type ends in the same
    // empty object as a failed request. Callers therefore cannot tell a failure from a reply
    // without tables.
    return emptyOnFailure(
        [client]() -> QCoro::Task<Json> {
            const ApiResponse reply = co_await client->get(QStringLiteral("/mesas"));
            co_return objectBody(reply.body);
        },
        Json::object());
}

QCoro::Task<Json> VentasService::obtenerSucursales()
{
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    // Two ways lead to the empty list: the lambda replaces a body that is no list, and the
    // fallback covers a failed request.
    return emptyOnFailure(
        [client]() -> QCoro::Task<Json> {
            const ApiResponse reply = co_await client->get(QStringLiteral("/gastos/sucursales"));
            co_return reply.body.is_array() ? reply.body : Json::array();
        },
        Json::array());
}

// There is no result to test: a normal end is the acceptance, so a caller that swallows the error
// would treat a refused password as accepted. The text is not trimmed, since spaces may belong to
// a password.
QCoro::Task<void> VentasService::verificarPassword(const QString &password)
{
    // The copy keeps the client alive until the reply, even if the service is destroyed meanwhile.
    const std::shared_ptr<ApiClient> client = m_client;
    const Json body { { "password", toStd(password) } };
    co_await client->post(QStringLiteral("/auth/verify-password"), body);
}
