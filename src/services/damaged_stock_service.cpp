/*
 * Builds the paths and queries of the damaged-stock endpoints and gives back three kinds of
 * result. Record reads pass the body through rawBody, the lookups are reduced to a list, and the
 * writes hand over the whole ApiResponse so that the caller can judge the status. Only the report
 * checks the shape of its body here and raises an error of its own.
 */
#include "services/damaged_stock_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/item_search_query.h"

namespace {

// Shared by the read and the deletion of one record, which differ only in the HTTP method: id 12
// gives "/damaged-stock/12".
QString damagedPath(qint64 id)
{
    return QStringLiteral("/damaged-stock/") + QString::number(id);
}

} // namespace

DamagedStockService::DamagedStockService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

// Five of the six parameters are QString, so arguments passed in the wrong order still compile and
// filter by the wrong field.
QCoro::Task<Json> DamagedStockService::obtenerDamagedStock(const QString &busqueda, const QString &etapa,
    const QString &itemType, int page, const QString &resultado, const QString &sucursalId)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("20"));
    addFilter(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("sucursal_id"), sucursalId);
    addFilter(query, QStringLiteral("item_type"), itemType);
    addFilter(query, QStringLiteral("etapa"), etapa);
    addFilter(query, QStringLiteral("resultado"), resultado);
    // The sort order is a fixed text for the backend to interpret; nothing is sorted here.
    addQuery(query, QStringLiteral("orden"), QStringLiteral("Fecha creado Desc"));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/damaged-stock"), query);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> DamagedStockService::obtenerDamagedStockPorId(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(damagedPath(id));
    co_return rawBody(reply.body);
}

QCoro::Task<ApiResponse> DamagedStockService::ingresarACuarentena(const Json &registro)
{
    co_return co_await m_client->postLenient(QStringLiteral("/damaged-stock/ingresar"), registro);
}

QCoro::Task<ApiResponse> DamagedStockService::actualizarDamagedStock(qint64 id, const Json &cambios)
{
    co_return co_await m_client->postLenient(QStringLiteral("/damaged-stock/update/") + QString::number(id), cambios);
}

QCoro::Task<ApiResponse> DamagedStockService::resolverStock(qint64 id, const Json &resolucion)
{
    co_return co_await m_client->postLenient(
        QStringLiteral("/damaged-stock/resolver/") + QString::number(id), resolucion);
}

QCoro::Task<ApiResponse> DamagedStockService::eliminarDamagedStock(qint64 id)
{
    co_return co_await m_client->delLenient(damagedPath(id));
}

QCoro::Task<Json> DamagedStockService::buscarProductos(qint64 sucursalId, const QString &q)
{
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/damaged-stock/productos"), itemSearchQuery(sucursalId, q));
    // A body that is not a list becomes an empty one, so the caller cannot tell it from a search
    // without matches.
    co_return asDynamicList(reply.body);
}

QCoro::Task<Json> DamagedStockService::buscarIngredientes(qint64 sucursalId, const QString &q)
{
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/damaged-stock/ingredientes"), itemSearchQuery(sucursalId, q));
    co_return asDynamicList(reply.body);
}

QCoro::Task<Json> DamagedStockService::obtenerSucursales()
{
    // The branches come from a product endpoint, and only the "sucursales" member of its reply is
    // kept.
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/productos/foraneas"));
    co_return asDynamicList(valueAt(reply.body, "sucursales"));
}

QCoro::Task<Json> DamagedStockService::obtenerReporteProductosDanados(
    const QString &fechaDesde, const QString &fechaHasta, const QString &proveedorId)
{
    Query query;
    // The dates go through addQuery, so the skipping of empty values that addFilter does for the
    // supplier does not apply to them.
    addQuery(query, QStringLiteral("fecha_desde"), fechaDesde);
    addQuery(query, QStringLiteral("fecha_hasta"), fechaHasta);
    // The last argument makes "all" count as no filter. The list above calls addFilter without it
    // and so sends "all" as a value.
    addFilter(query, QStringLiteral("proveedor_id"), proveedorId, true);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/damaged-stock/reporte-productos"), query);
    // A list, a text or null raises the error, while an empty object passes and is returned as it
    // is.
    if (!reply.body.is_object())
        throw PlainError(QStringLiteral("Respuesta inválida del reporte de inventario dañado"));
    co_return reply.body;
}
