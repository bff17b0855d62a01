/*
 * Covers the purchase screens: listing, reading, entering and voiding purchases, plus the lookups
 * and item searches of the form. The list, lookups and searches wrap their request in a fetch
 * lambda run by emptyOnFailure, so they yield an empty result instead of failing. Entry and void
 * return the whole ApiResponse. The free functions at the end turn typed form lines into the
 * multipart form that agregarCompra posts.
 */
#include "services/compras_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/form_id_text.h"
#include "services/item_search_query.h"
#include "services/record_resource.h"

namespace {

// Text that does not parse counts as zero, so "2.5" gives 2.5 and "abc" gives 0. A caller that
// must tell a typed zero from a bad entry has to check the text beforehand.
Json numberOrZero(const QString &typed)
{
    if (const std::optional<double> value = parseDoubleText(typed))
        return *value;
    return 0;
}

} // namespace

ComprasService::ComprasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ComprasService::obtenerCompras(
    const QString &busqueda, const QString &estado, const QString &orden, int page, const QString &sucursal)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("20"));
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("sucursal"), sucursal);
    addFilter(query, QStringLiteral("orden"), orden);
    addFilter(query, QStringLiteral("estado"), estado);
    // Named rather than written inside the co_await: GCC 12 destroys a
    // lambda temporary of a co_await expression twice, freeing its captures.
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/compras"), query);
        co_return rawBody(reply.body);
    };
    // The fallback is an object with an empty data list, not a bare list, so code reading data
    // from a normal page works on it unchanged.
    const Json nothing { { "data", Json::array() } };
    co_return co_await emptyOnFailure(fetch, nothing);
}

QCoro::Task<Json> ComprasService::obtenerCompra(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/compras"), id, rawBody);
}

QCoro::Task<ApiResponse> ComprasService::agregarCompra(const MultipartForm &form)
{
    // The caller must look at the status before treating the purchase as saved, since a refusal
    // arrives here as an ordinary return value.
    co_return co_await m_client->postFormLenient(QStringLiteral("/compras/store"), form);
}

QCoro::Task<ApiResponse> ComprasService::anularCompra(qint64 id, const QString &motivo)
{
    Json body = Json::object();
    // The body starts as an object so that a void without a reason still posts {}. A reason made
    // only of spaces is not empty and is sent as it stands.
    if (!motivo.isEmpty())
        body["notas"] = toStd(motivo);
    co_return co_await m_client->postLenient(QStringLiteral("/compras/anular/") + QString::number(id), body);
}

QCoro::Task<Json> ComprasService::obtenerProveedores()
{
    // The lambda is a named local for the reason given in obtenerCompras; keep it so when editing
    // this method or the ones below.
    const auto fetch = [client = m_client]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/compras/proveedores"));
        co_return asDynamicList(reply.body);
    };
    co_return co_await emptyOnFailure(fetch, Json::array());
}

QCoro::Task<Json> ComprasService::obtenerSucursales()
{
    const auto fetch = [client = m_client]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/productos/foraneas"));
        // The branches come from the product lookups reply, which holds them under one key, so
        // that key is taken out before the list conversion.
        co_return asDynamicList(valueAt(reply.body, "sucursales"));
    };
    co_return co_await emptyOnFailure(fetch, Json::array());
}

QCoro::Task<Json> ComprasService::buscarIngredientes(qint64 sucursalId, const QString &q)
{
    // The query is built in the capture, before the request suspends, so the lambda owns it and
    // does not depend on the reference q.
    const auto fetch = [client = m_client, query = itemSearchQuery(sucursalId, q)]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/compras/ingredientes"), query);
        co_return asDynamicList(reply.body);
    };
    co_return co_await emptyOnFailure(fetch, Json::array());
}

QCoro::Task<Json> ComprasService::buscarProductos(qint64 sucursalId, const QString &q)
{
    const auto fetch = [client = m_client, query = itemSearchQuery(sucursalId, q)]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/compras/productos"), query);
        co_return asDynamicList(reply.body);
    };
    co_return co_await emptyOnFailure(fetch, Json::array());
}

QString detallesCompraJson(const QList<LineaCompra> &lineas)
{
    Json list = Json::array();
    for (const LineaCompra &linea : lineas) {
        Json line = Json::object();
        // The type picks the key and the id is its value. A product line with id 5, quantity "2"
        // and price "3.5" gives producto_id 5, cantidad 2 and precio 3.5. A line with no id is
        // still sent, with only its quantity and price. No lines at all give an empty JSON list.
        if (linea.itemId)
            line[linea.tipo == LineaCompra::Tipo::Producto ? "producto_id" : "ingrediente_id"] = *linea.itemId;
        line["cantidad"] = numberOrZero(linea.cantidad);
        line["precio"] = numberOrZero(linea.precio);
        list.push_back(std::move(line));
    }
    return QString::fromUtf8(dumpJson(list));
}

MultipartForm formularioCompra(std::optional<qint64> proveedorId, std::optional<qint64> sucursalId,
    const QString &fecha, const QString &total, const QList<LineaCompra> &lineas,
    const std::optional<ComprobanteAdjunto> &comprobante)
{
    MultipartForm form;
    form.addField(QStringLiteral("proveedor_id"), formIdText(proveedorId));
    form.addField(QStringLiteral("sucursal_id"), formIdText(sucursalId));
    form.addField(QStringLiteral("fecha"), fecha);
    // The total is passed through and not summed from the lines, so the caller keeps the two in
    // agreement.
    form.addField(QStringLiteral("total"), total);
    form.addField(QStringLiteral("detalles"), detallesCompraJson(lineas));
    // Without a receipt the part is left out entirely rather than sent empty.
    if (comprobante)
        form.addFile(QStringLiteral("comprobante"), comprobante->nombre, comprobante->datos);
    return form;
}
