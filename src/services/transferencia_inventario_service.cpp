/*
 * Moves stock between branches: lists and reads transfers, posts a bulk one, and looks up the
 * items and branches to fill it with. TransferenciaMasiva::toJson gives a body that
 * transferirMasivo can post unchanged. The lookups borrow purchase and product addresses and
 * return lists, while the transfer calls return the body raw or as an object.
 */
#include "services/transferencia_inventario_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/item_search_query.h"

TransferenciaInventarioService::TransferenciaInventarioService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> TransferenciaInventarioService::obtenerTransferencias(int page, const QString &busqueda)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("20"));
    addTrimmedSearch(query, QStringLiteral("q"), busqueda);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/transferencias-inventario"), query);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> TransferenciaInventarioService::obtenerTransferencia(const QString &lote)
{
    // The batch is text, not a number, so it is encoded to remain one path segment; a "?" in it
    // would otherwise start a query.
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/transferencias-inventario/") + encodePathSegment(lote));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> TransferenciaInventarioService::transferirMasivo(const Json &transferencia)
{
    const ApiResponse reply
        = co_await m_client->post(QStringLiteral("/transferencias-inventario/masiva"), transferencia);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> TransferenciaInventarioService::buscarIngredientes(qint64 sucursalId, const QString &q)
{
    // Shares its query builder with buscarProductos, so both searches take the branch and text in
    // the same form.
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/compras/ingredientes"), itemSearchQuery(sucursalId, q));
    co_return asDynamicList(reply.body);
}

QCoro::Task<Json> TransferenciaInventarioService::buscarProductos(qint64 sucursalId, const QString &q)
{
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/compras/productos"), itemSearchQuery(sucursalId, q));
    co_return asDynamicList(reply.body);
}

QCoro::Task<Json> TransferenciaInventarioService::obtenerSucursales()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/productos/foraneas"));
    // The reply holds several lookup tables; only its "sucursales" entry is passed on.
    co_return asDynamicList(valueAt(reply.body, "sucursales"));
}

Json TransferenciaMasiva::toJson() const
{
    // Starts as an explicit array: a default Json is null, and a transfer without lines would then
    // send null instead of [].
    Json lines = Json::array();
    for (const Detalle &d : detalles)
        lines.push_back(
            Json { { "tipo", toStd(d.tipo) }, { "referencia_id", d.referenciaId }, { "cantidad", d.cantidad } });
    // The time of day is dropped: "fecha" goes as yyyy-MM-dd, taken in the value's own time zone
    // without conversion. An invalid date gives an empty text.
    return Json { { "sucursal_origen_id", sucursalOrigenId }, { "sucursal_destino_id", sucursalDestinoId },
        { "fecha", toStd(fecha.date().toString(Qt::ISODate)) }, { "detalles", std::move(lines) } };
}
