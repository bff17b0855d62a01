/*
 * Maps the operative inventory to requests and settles the shape of what comes back. Plain record
 * writes are left to record_resource, while the filtered list, the lookups and the per-item
 * actions call the client directly. ItemOperativo turns form texts into the JSON that crearItem
 * and actualizarItem accept, reading quantities through cantidadJson.
 */
#include "services/inventario_operativo_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

QString itemPath(qint64 id)
{
    return QStringLiteral("/inventario-operativo/") + QString::number(id);
}

// An unset id becomes JSON null, so its key is still sent. A set id goes as a number, even when it
// is 0.
Json idOrNull(std::optional<qint64> id)
{
    return id ? Json(*id) : Json();
}

} // namespace

InventarioOperativoService::InventarioOperativoService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> InventarioOperativoService::obtenerItems(
    const QString &busqueda, const QString &categoria, int page, bool soloAlertas, const QString &sucursal)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    // Only the exact text "all" drops a filter. An empty categoria or sucursal differs from "all"
    // and is still added to the query.
    if (categoria != QLatin1String("all"))
        addQuery(query, QStringLiteral("categoria"), categoria);
    if (sucursal != QLatin1String("all"))
        addQuery(query, QStringLiteral("sucursal"), sucursal);
    if (soloAlertas)
        addQuery(query, QStringLiteral("solo_alertas"), QStringLiteral("true"));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/inventario-operativo"), query);
    // An object is trusted to carry its own paging and is not checked for "data" or "meta".
    if (reply.body.is_object())
        co_return reply.body;
    // The requested page is echoed: a bare list received for page 3 gives "current_page" 3 with
    // "last_page" 1. Every inner brace is a pair starting with a string, which is what makes the
    // JSON library build objects here instead of arrays.
    co_return Json { { "data", asDynamicList(reply.body) },
        { "meta", { { "current_page", page }, { "last_page", 1 }, { "total", 0 } } } };
}

QCoro::Task<Json> InventarioOperativoService::obtenerForaneas()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/inventario-operativo/foraneas"));
    co_return objectOrEmpty(reply.body);
}

QCoro::Task<Json> InventarioOperativoService::crearItem(const Json &item)
{
    return record_resource::create(m_client, QStringLiteral("/inventario-operativo"), item, rawBody);
}

QCoro::Task<Json> InventarioOperativoService::actualizarItem(qint64 id, const Json &item)
{
    return record_resource::update(m_client, QStringLiteral("/inventario-operativo"), id, item, rawBody);
}

QCoro::Task<void> InventarioOperativoService::eliminarItem(qint64 id)
{
    return record_resource::remove(m_client, QStringLiteral("/inventario-operativo"), id);
}

QCoro::Task<Json> InventarioOperativoService::obtenerMovimientos(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(itemPath(id) + QStringLiteral("/movimientos"));
    co_return asDynamicList(reply.body);
}

QCoro::Task<Json> InventarioOperativoService::ajustarStock(
    const Json &cantidad, const QString &detalle, qint64 id, const QString &motivo, const QString &tipo)
{
    Json body = Json::object();
    body["tipo"] = toStd(tipo);
    body["cantidad"] = cantidad;
    body["motivo"] = toStd(motivo);
    if (const QString trimmed = detalle.trimmed(); !trimmed.isEmpty())
        body["detalle"] = toStd(trimmed);
    // Everything the request needs is in body or the path by now. The parameters taken by
    // reference must not be read after this co_await, because the caller may have released them by
    // the time the coroutine resumes.
    const ApiResponse reply = co_await m_client->post(itemPath(id) + QStringLiteral("/ajustar-stock"), body);
    co_return rawBody(reply.body);
}

Json ItemOperativo::cantidadJson(const QString &typed)
{
    QString text = typed.trimmed();
    // The integer reading comes first so that "12" is sent as 12 and not as 12.0. "2,5" fails
    // here, becomes "2.5" below and is sent as a real.
    if (const std::optional<qint64> whole = parseIntText(text))
        return *whole;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const std::optional<double> real = parseDoubleText(text))
        return *real;
    return 0;
}

Json ItemOperativo::toJson() const
{
    Json out = Json::object();
    out["nombre"] = toStd(nombre.trimmed());
    out["presentacion"] = toStd(presentacion.trimmed());
    out["cantidad_actual"] = cantidadJson(cantidadActual);
    out["consumo_diario_promedio"] = cantidadJson(consumoDiarioPromedio);
    out["stock_minimo"] = cantidadJson(stockMinimo);
    out["categoria_operativa_id"] = idOrNull(categoriaOperativaId);
    out["proveedor_id"] = idOrNull(proveedorId);
    out["sucursal_id"] = idOrNull(sucursalId);
    out["notas"] = toStd(notas.trimmed());
    out["activo"] = activo;
    // Independent of "categoria_operativa_id": when both a chosen category and a new name are
    // filled in, both keys are sent.
    if (const QString nueva = categoriaNombre.trimmed(); !nueva.isEmpty())
        out["categoria_nombre"] = toStd(nueva);
    return out;
}
