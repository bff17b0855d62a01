// The client of the product resource "/productos": the paged list, the
// lookup tables of the product forms (with a fallback through "/marcas" for
// the brands), the point of sale's catalogue, the export list, stock
// movements, history, adjustments, production, transfers between branches
// and the pictures of the online catalogue.
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "models/history_entry.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class ProductosService {
public:
    explicit ProductosService(std::shared_ptr<ApiClient> client);

    // GET "/productos": "page", "sucursal" and "categoria" (even "all"),
    // "marca" unless empty or "all", "orden", "busqueda" (plain). A list body
    // becomes one page whose "current_page" is the page asked for; a body that
    // is neither object nor list fails with TypeFailure.
    QCoro::Task<Json> obtenerProductos(const QString &categoria, const QString &orden, int page,
        const QString &sucursal, const QString &busqueda = QString(), const QString &marca = QStringLiteral("all"));
    QCoro::Task<Json> obtenerProducto(qint64 id);
    // The product form as the product screens build it, posted unchanged.
    QCoro::Task<Json> agregarProducto(const MultipartForm &form);
    QCoro::Task<Json> editarProducto(qint64 id, const MultipartForm &form);
    QCoro::Task<void> eliminarProducto(qint64 id);
    // GET "/productos/foraneas" ("sucursal_id", "categoria_id" when given);
    // when its "marcas" is no list, GET "/marcas" with "per_page" 500 fills
    // them in. Never fails: an empty object when the first request fails.
    QCoro::Task<Json> obtenerTablasForaneas(
        std::optional<qint64> sucursalId = std::nullopt, std::optional<qint64> categoriaId = std::nullopt);
    // GET "/productos/productosPOS": the object with the "productos" list (read
    // it with Producto::fromPosReply); an empty object on any failure.
    QCoro::Task<Json> obtenerProductosPOS();
    // GET "/productos/export": "busqueda", "sucursal", "categoria" when not
    // empty, "marca" when not empty and not "all". The "productos" list of an
    // object body or a list body; an empty list otherwise.
    QCoro::Task<Json> obtenerProductosExport(
        const QString &busqueda, const QString &categoria, const QString &marca, const QString &sucursal);
    // PlainError "Respuesta invalida del servidor" for a reply that is no object.
    QCoro::Task<Json> obtenerMovimientosInventario(qint64 id);
    // GET "/productos/<id>/history"; PlainError "Respuesta invalida del
    // servidor" when the body is not a list, TypeFailure when an entry is no object.
    QCoro::Task<QList<HistoryEntry>> listarHistorial(const QString &id);
    // POST "/productos/<id>/ajustar-stock" {"sucursal_id", "tipo" ("entrada" or
    // "salida"), "cantidad" (a real), "motivo"}, "detalle" only when its trimmed
    // text is not empty (sent as typed), then each price only when given.
    // PlainError "Respuesta invalida del servidor" for a reply that is no object.
    QCoro::Task<Json> ajustarStockProducto(qint64 productoId, qint64 sucursalId, const QString &tipo, double cantidad,
        const QString &motivo, const QString &detalle, std::optional<double> precioCompra = std::nullopt,
        std::optional<double> precio = std::nullopt, std::optional<double> precioMayorista = std::nullopt);
    // POST "/productos/producir/<id>" {"sucursal_id", "cantidad" (a real)}.
    QCoro::Task<Json> producirProducto(qint64 productoId, qint64 sucursalId, double cantidad);
    // POST "/productos/transferir" {"producto_id", "sucursal_origen_id",
    // "sucursal_destino_id", "cantidad" (a real)}, then "fecha" "yyyy-MM-dd" when given.
    QCoro::Task<void> transferirStock(qint64 productoId, qint64 sucursalOrigenId, qint64 sucursalDestinoId,
        double cantidad, std::optional<QDate> fecha = std::nullopt);
    // POST "/catalogo/productos/<id>/imagenes" with the files under
    // "imagenes[]": the "data" list of an object reply; null when the reply
    // holds no list (it says nothing of the pictures).
    QCoro::Task<Json> subirImagenesCatalogo(const MultipartForm &form, qint64 productoId);
    QCoro::Task<void> eliminarImagenCatalogo(qint64 imagenId, qint64 productoId);

private:
    std::shared_ptr<ApiClient> m_client;
};
