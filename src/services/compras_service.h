// The client of the purchases "/compras": the list and one purchase, its
// entry and its void (lenient: a refusal comes back with its status), the
// supplier and branch lookups and the item searches of the purchase form.
// The lists and lookups never fail: any failure gives their empty result.
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "services/comprobante_adjunto.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class ComprasService {
public:
    explicit ComprasService(std::shared_ptr<ApiClient> client);

    // "page", "per_page" 20, then "busqueda", "sucursal", "orden", "estado"
    // each when not empty (not trimmed). {"data": []} on any failure.
    QCoro::Task<Json> obtenerCompras(
        const QString &busqueda, const QString &estado, const QString &orden, int page, const QString &sucursal);
    QCoro::Task<Json> obtenerCompra(qint64 id);
    // Lenient: any status below 500 comes back with its body.
    QCoro::Task<ApiResponse> agregarCompra(const MultipartForm &form);
    // {"notas": motivo} when the reason is not empty, else {}. Lenient.
    QCoro::Task<ApiResponse> anularCompra(qint64 id, const QString &motivo);
    // The supplier list; an empty list on any failure.
    QCoro::Task<Json> obtenerProveedores();
    // The "sucursales" of the product lookups; an empty list on any failure.
    QCoro::Task<Json> obtenerSucursales();
    // "sucursal_id" and "q" (always); an empty list on any failure.
    QCoro::Task<Json> buscarIngredientes(qint64 sucursalId, const QString &q);
    QCoro::Task<Json> buscarProductos(qint64 sucursalId, const QString &q);

private:
    std::shared_ptr<ApiClient> m_client;
};

// A line of the purchase form: a product or an ingredient (its id may be
// missing when nothing was picked), and the quantity and price as typed.
struct LineaCompra {
    enum class Tipo { Producto, Ingrediente };
    Tipo tipo = Tipo::Producto;
    std::optional<qint64> itemId;
    QString cantidad;
    QString precio;
};

// The lines as the one JSON-text field "detalles": "producto_id" or
// "ingrediente_id" (no id key when the line has none), then "cantidad" and
// "precio" as numbers, 0 for a text that is no number.
QString detallesCompraJson(const QList<LineaCompra> &lineas);
// "proveedor_id", "sucursal_id", "fecha" (yyyy-MM-dd), "total" as typed,
// "detalles", and the file part "comprobante" only when a receipt was chosen.
MultipartForm formularioCompra(std::optional<qint64> proveedorId, std::optional<qint64> sucursalId,
    const QString &fecha, const QString &total, const QList<LineaCompra> &lineas,
    const std::optional<ComprobanteAdjunto> &comprobante = std::nullopt);
