/*
 * Reads and writes expenses through the shared ApiClient, and builds the multipart forms those
 * writes send. A form function turns a DatosGasto into the form that agregarGasto or editarGasto
 * then posts. The list and the two lookups run inside emptyOnFailure with the value to give back
 * in its place, while the update returns the whole response.
 */
#include "services/gastos_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/form_id_text.h"
#include "services/proveedores_service.h"
#include "services/record_resource.h"

namespace {

// Shared by entry and update so that their fields stay alike. `withUsuario` is separate from
// `usuarioId` because an update without a user still sends an empty "usuario_id", while an entry
// has no such field at all.
MultipartForm gastoForm(const DatosGasto &datos, bool withUsuario, std::optional<qint64> usuarioId)
{
    MultipartForm form;
    // The date is taken as it stands, without changing time zone: 23:30 on 5 March 2024 gives
    // "2024-03-05" whatever its offset.
    form.addField(QStringLiteral("fecha"), datos.fecha.date().toString(Qt::ISODate));
    form.addField(QStringLiteral("descripcion"), datos.descripcion.trimmed());
    // The amount stays the typed text; it is neither parsed nor checked here.
    form.addField(QStringLiteral("monto"), datos.monto.trimmed());
    form.addField(QStringLiteral("proveedor_id"), formIdText(datos.proveedorId));
    form.addField(QStringLiteral("cliente_id"), formIdText(datos.clienteId));
    form.addField(QStringLiteral("sucursal_id"), formIdText(datos.sucursalId));
    if (withUsuario)
        form.addField(QStringLiteral("usuario_id"), formIdText(usuarioId));
    form.addField(QStringLiteral("metodo_pago"), datos.metodoPago.trimmed());
    if (datos.comprobante)
        form.addFile(QStringLiteral("comprobante"), datos.comprobante->nombre, datos.comprobante->datos);
    return form;
}

} // namespace

GastosService::GastosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> GastosService::obtenerGastos(const QString &busqueda, int page, const QString &sucursal)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("sucursal"), sucursal);
    // Named rather than written inside the co_await: GCC 12 destroys a
    // lambda temporary of a co_await expression twice, freeing its captures.
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/gastos"), query);
        co_return rawBody(reply.body);
    };
    // Has the shape of a reply without rows, so a caller reads "data" the same way after a
    // failure.
    const Json nothing { { "data", Json::array() } };
    co_return co_await emptyOnFailure(fetch, nothing);
}

QCoro::Task<Json> GastosService::obtenerGasto(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/gastos"), id, rawBody);
}

QCoro::Task<Json> GastosService::agregarGasto(const MultipartForm &form)
{
    return record_resource::create(m_client, QStringLiteral("/gastos"), form, rawBody);
}

// Gives ApiResponse rather than the body alone, so that the caller can tell a refusal from a
// success by its status.
QCoro::Task<ApiResponse> GastosService::editarGasto(qint64 id, const MultipartForm &form)
{
    co_return co_await m_client->postFormLenient(QStringLiteral("/gastos/update/") + QString::number(id), form);
}

QCoro::Task<Json> GastosService::obtenerSucursales()
{
    const auto fetch = [client = m_client]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/gastos/sucursales"));
        co_return asDynamicList(reply.body);
    };
    // `fetch` is a named local because its coroutine uses the captured client until the wait ends.
    co_return co_await emptyOnFailure(fetch, Json::array());
}

QCoro::Task<Json> GastosService::obtenerProveedores(const QString &categoria)
{
    Query query;
    // The last argument makes "all" count as no filter too, so "all" and an empty category send
    // the same request.
    addFilter(query, QStringLiteral("categoria"), categoria, true);
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/gastos/proveedores"), query);
        // Sorting inside `fetch` puts it under the same guard as the request.
        co_return ordenarPorNombre(reply.body);
    };
    co_return co_await emptyOnFailure(fetch, Json::array());
}

MultipartForm formularioCrearGasto(const DatosGasto &datos)
{
    return gastoForm(datos, false, std::nullopt);
}

MultipartForm formularioEditarGasto(const DatosGasto &datos, std::optional<qint64> usuarioId)
{
    return gastoForm(datos, true, usuarioId);
}
