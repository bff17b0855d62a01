/*
 * Turns product calls into requests and reads each reply by its own rule. Reading, creating,
 * updating and deleting one product go through record_resource; the other methods build a query or
 * body, await the client and reshape what comes back. They differ in strictness: some throw when
 * the body has the wrong form, some put an empty value in its place, and the lookup tables and the
 * point of sale's catalogue absorb failed requests too. The client is the only shared state, so no
 * call depends on an earlier one.
 */
#include "services/productos_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

// Thrown by the stock movements and the stock adjustment, and handed to modelList for the history.
const QString invalidReply = QStringLiteral("Respuesta invalida del servidor");

// The suffix brings its own slash: 7 with "/movimientos" gives "/productos/7/movimientos", and
// without a suffix the path ends at the id.
QString productPath(qint64 id, const char *suffix = "")
{
    return QStringLiteral("/productos/") + QString::number(id) + QLatin1String(suffix);
}

} // namespace

ProductosService::ProductosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ProductosService::obtenerProductos(const QString &categoria, const QString &orden, int page,
    const QString &sucursal, const QString &busqueda, const QString &marca)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("sucursal"), sucursal);
    addQuery(query, QStringLiteral("categoria"), categoria);
    addFilter(query, QStringLiteral("marca"), marca, true);
    addQuery(query, QStringLiteral("orden"), orden);
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/productos"), query);
    // A bare list says nothing of its position, so the requested page is handed over: asking for
    // page 3 gives a page numbered 3.
    WrappedPageOptions options;
    options.page = page;
    options.other = WrappedPageOptions::Other::Fail;
    co_return wrappedPage(reply.body, options);
}

QCoro::Task<Json> ProductosService::obtenerProducto(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/productos"), id, rawBody);
}

QCoro::Task<Json> ProductosService::agregarProducto(const MultipartForm &form)
{
    return record_resource::create(m_client, QStringLiteral("/productos"), form, rawBody);
}

QCoro::Task<Json> ProductosService::editarProducto(qint64 id, const MultipartForm &form)
{
    return record_resource::update(m_client, QStringLiteral("/productos"), id, form, rawBody);
}

QCoro::Task<void> ProductosService::eliminarProducto(qint64 id)
{
    return record_resource::remove(m_client, QStringLiteral("/productos"), id);
}

QCoro::Task<Json> ProductosService::obtenerTablasForaneas(
    std::optional<qint64> sucursalId, std::optional<qint64> categoriaId)
{
    Query query;
    addFilter(query, QStringLiteral("sucursal_id"), sucursalId);
    addFilter(query, QStringLiteral("categoria_id"), categoriaId);
    // The brands' request follows the first wait: the service may be gone by then.
    const std::shared_ptr<ApiClient> client = m_client;
    // Declared outside the try block because the last line may still have to return this body.
    Json first;
    try {
        const ApiResponse reply = co_await client->get(QStringLiteral("/productos/foraneas"), query);
        first = reply.body;
    } catch (...) {
        // A failure here ends the whole call: the brands are not requested on their own.
        co_return Json::object();
    }
    // A separate object, so that "marcas" can be set even when the reply was a list, while first
    // keeps the reply as it came.
    Json result = first.is_object() ? first : Json::object();
    // An empty list counts as an answer too and causes no second request.
    if (!valueAt(result, "marcas").is_array()) {
        try {
            Query marcasQuery;
            addQuery(marcasQuery, QStringLiteral("per_page"), QStringLiteral("500"));
            const ApiResponse marcas = co_await client->get(QStringLiteral("/marcas"), marcasQuery);
            // Brands are accepted as a "data" list or as a bare list. With any other body "marcas"
            // stays as the first reply had it, possibly absent.
            const Json &data = valueAt(marcas.body, "data");
            if (data.is_array())
                result["marcas"] = data;
            else if (marcas.body.is_array())
                result["marcas"] = marcas.body;
        } catch (...) {
            // The form then offers no brands; the other tables are still good.
        }
    }
    // result is empty only when the first reply was an empty object or no object at all and no
    // brands were found; the reply itself then goes back, so a list stays a list. If that list was
    // followed by a good brands reply, the caller gets an object with "marcas" alone.
    co_return result.empty() ? first : result;
}

QCoro::Task<Json> ProductosService::obtenerProductosPOS()
{
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    // The lambda captures its own copy of the client pointer and not this, so the request does not
    // need the service to stay alive.
    return emptyOnFailure(
        [client]() -> QCoro::Task<Json> {
            const ApiResponse reply = co_await client->get(QStringLiteral("/productos/productosPOS"));
            co_return objectBody(reply.body);
        },
        Json::object());
}

QCoro::Task<Json> ProductosService::obtenerProductosExport(
    const QString &busqueda, const QString &categoria, const QString &marca, const QString &sucursal)
{
    Query query;
    // Only "marca" is filtered with the extra true, which also drops "all". A sucursal or
    // categoria of "all" is sent as it stands, so callers pass an empty text to leave either out.
    addFilter(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("sucursal"), sucursal);
    addFilter(query, QStringLiteral("categoria"), categoria);
    addFilter(query, QStringLiteral("marca"), marca, true);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/productos/export"), query);
    // For an object, "productos" alone decides: a missing key or a value that is no list gives an
    // empty list, not an error.
    if (reply.body.is_object()) {
        const Json &list = valueAt(reply.body, "productos");
        co_return list.is_array() ? list : Json::array();
    }
    co_return reply.body.is_array() ? reply.body : Json::array();
}

QCoro::Task<Json> ProductosService::obtenerMovimientosInventario(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(productPath(id, "/movimientos"));
    // Only the outer form is checked; the keys inside reach the caller unverified.
    if (!reply.body.is_object())
        throw PlainError(invalidReply);
    co_return reply.body;
}

QCoro::Task<QList<HistoryEntry>> ProductosService::listarHistorial(const QString &id)
{
    // This id is text, unlike the numeric ones elsewhere, so it is encoded as one path segment; a
    // slash in it would otherwise split the path.
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/productos/") + encodePathSegment(id) + QStringLiteral("/history"));
    co_return modelList<HistoryEntry>(reply.body, &HistoryEntry::fromJson, invalidReply);
}

QCoro::Task<Json> ProductosService::ajustarStockProducto(qint64 productoId, qint64 sucursalId, const QString &tipo,
    double cantidad, const QString &motivo, const QString &detalle, std::optional<double> precioCompra,
    std::optional<double> precio, std::optional<double> precioMayorista)
{
    Json body = Json::object();
    body["sucursal_id"] = sucursalId;
    body["tipo"] = toStd(tipo);
    body["cantidad"] = cantidad;
    body["motivo"] = toStd(motivo);
    if (!detalle.trimmed().isEmpty())
        body["detalle"] = toStd(detalle);
    // Each price is tested for presence, not for its value: 0.0 is sent, while std::nullopt leaves
    // the key out. The three are independent of each other.
    if (precioCompra)
        body["precio_compra"] = *precioCompra;
    if (precio)
        body["precio"] = *precio;
    if (precioMayorista)
        body["precio_mayorista"] = *precioMayorista;
    const ApiResponse reply = co_await m_client->post(productPath(productoId, "/ajustar-stock"), body);
    if (!reply.body.is_object())
        throw PlainError(invalidReply);
    co_return reply.body;
}

QCoro::Task<Json> ProductosService::producirProducto(qint64 productoId, qint64 sucursalId, double cantidad)
{
    Json body = Json::object();
    body["sucursal_id"] = sucursalId;
    body["cantidad"] = cantidad;
    // The id comes after the action in this path, so productPath, which puts its suffix behind the
    // id, does not fit.
    const ApiResponse reply
        = co_await m_client->post(QStringLiteral("/productos/producir/") + QString::number(productoId), body);
    co_return rawBody(reply.body);
}

QCoro::Task<void> ProductosService::transferirStock(
    qint64 productoId, qint64 sucursalOrigenId, qint64 sucursalDestinoId, double cantidad, std::optional<QDate> fecha)
{
    Json body = Json::object();
    body["producto_id"] = productoId;
    body["sucursal_origen_id"] = sucursalOrigenId;
    body["sucursal_destino_id"] = sucursalDestinoId;
    body["cantidad"] = cantidad;
    // Without a date the key is absent rather than null. The format pads month and day to two
    // digits and carries no time.
    if (fecha)
        body["fecha"] = toStd(fecha->toString(QStringLiteral("yyyy-MM-dd")));
    // The reply is not read, so a refusal reaches the caller only as an exception from the client.
    co_await m_client->post(QStringLiteral("/productos/transferir"), body);
}

QCoro::Task<Json> ProductosService::subirImagenesCatalogo(const MultipartForm &form, qint64 productoId)
{
    const ApiResponse reply = co_await m_client->postForm(
        QStringLiteral("/catalogo/productos/") + QString::number(productoId) + QStringLiteral("/imagenes"), form);
    const Json &data = valueAt(reply.body, "data");
    // An empty "data" list is returned as an empty list, so callers can tell it from the null that
    // stands for no list.
    co_return reply.body.is_object() && data.is_array() ? data : Json();
}

QCoro::Task<void> ProductosService::eliminarImagenCatalogo(qint64 imagenId, qint64 productoId)
{
    // The path names the product first and the picture last, the reverse of the parameters:
    // imagenId 5 and productoId 7 give "/catalogo/productos/7/imagenes/5". Both are qint64, so
    // swapped arguments would still compile.
    co_await m_client->del(QStringLiteral("/catalogo/productos/") + QString::number(productoId)
        + QStringLiteral("/imagenes/") + QString::number(imagenId));
}
