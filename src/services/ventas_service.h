// The client of the sales resource "/ventas": sales and layaways, their
// invoice, annulment, notes, partial payments and history, the kitchen board,
// the edit lock of a sale being edited, the combo check of a cart and the
// point of sale's lists of sellers, tables and branches. One instance is
// shared by the sale screens; it holds nothing but its client.
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "models/history_entry.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// The optional filters of the sales list, named as the screens name them.
struct VentasFiltros {
    std::optional<qint64> clienteId;
    QString estado;
    QString fechaDesde; // as the caller formats it ("yyyy-MM-dd")
    QString fechaHasta;
    QString sucursal;
    QString tipoRegistro; // "Venta" or "Apartado"
    QString tipoSaldo = QStringLiteral("all"); // sent unless empty
    QString vendedor;
};

class VentasService {
public:
    explicit VentasService(std::shared_ptr<ApiClient> client);

    // The client the requests go through (a stored file is fetched with it).
    const std::shared_ptr<ApiClient> &client() const { return m_client; }

    // GET "/ventas": "page", "busqueda" (plain), then "sucursal", "vendedor",
    // "estado", "fecha_desde", "fecha_hasta", "cliente_id", "tipo_saldo",
    // "tipo_registro", each when not empty. The page object for
    // VentasResponse::fromJson; PlainError "Error HTTP <status>" for a 2xx
    // other than 200, TypeFailure for a body that is no object.
    QCoro::Task<Json> obtenerVentas(const QString &busqueda, int page, const VentasFiltros &filtros = {});
    QCoro::Task<Json> obtenerVenta(qint64 id);
    // POST "/ventas/store" with the point of sale's map, or its multipart form
    // when payment receipts are attached.
    QCoro::Task<Json> agregarVenta(const Json &data);
    QCoro::Task<Json> agregarVenta(const MultipartForm &data);
    QCoro::Task<Json> editarVenta(qint64 id, const Json &data);
    QCoro::Task<Json> editarVenta(qint64 id, const MultipartForm &data);
    QCoro::Task<Json> facturar(qint64 id, const Json &data);
    // GET "/ventas/factura/<id>": {"empresa", "venta"} as sent.
    QCoro::Task<Json> obtenerFactura(qint64 id);
    QCoro::Task<Json> anularVenta(qint64 id, const QString &notas);
    QCoro::Task<Json> actualizarNotasVenta(qint64 id, const QString &notas);
    // POST "/ventas/<id>/abonar" with {"pagos": [...]} or the form with receipts.
    QCoro::Task<Json> abonar(qint64 id, const Json &data);
    QCoro::Task<Json> abonar(qint64 id, const MultipartForm &data);
    QCoro::Task<Json> ajustarPagos(qint64 id, const Json &data);
    QCoro::Task<Json> eliminarVenta(qint64 id);
    // GET "/ventas/<id>/history"; PlainError "Respuesta invalida del servidor"
    // when the body is not a list, TypeFailure when an entry is no object.
    QCoro::Task<QList<HistoryEntry>> listarHistorial(const QString &id);
    // GET "/ventas/producto/<productoId>" with "page"; as obtenerVentas.
    QCoro::Task<Json> obtenerVentasPorProducto(int page, qint64 productoId);
    // GET "/ventas/vendedores" with "sucursal" always sent. Never fails: the
    // reply's "vendedores" list or a list reply, else an empty list.
    QCoro::Task<Json> obtenerVendedores(const QString &sucursal);
    // GET "/ventas/cocina": the open kitchen orders (a list or its "data" list).
    QCoro::Task<Json> obtenerOrdenesCocina();
    // POST "/ventas/<id>/estado-cocina" {"estado_cocina"}; TypeFailure for a non-object reply.
    QCoro::Task<Json> actualizarEstadoCocina(qint64 id, const QString &estado);

    // The edit lock. The body carries {"edit_lock_token": the token trimmed}
    // when a non-blank token is given and is an empty object otherwise. The
    // lock reply must be an object (TypeFailure otherwise); a heartbeat
    // answered 409 fails with the client's HttpError: the lock is lost.
    QCoro::Task<Json> acquireEditLock(qint64 id, const std::optional<QString> &token = std::nullopt);
    QCoro::Task<Json> heartbeatEditLock(qint64 id, const std::optional<QString> &token);
    // The reply is not read; a failure still reaches the caller, which may ignore it.
    QCoro::Task<void> releaseEditLock(qint64 id, const std::optional<QString> &token);

    // POST "/pos/check-combos" {"items": items}; TypeFailure for a non-object reply.
    QCoro::Task<Json> checkCombos(const Json &items);
    // GET "/mesas" for the table pickers. Never fails: an empty object on any
    // failure or a body that is no object.
    QCoro::Task<Json> obtenerMesas();
    // GET "/gastos/sucursales". Never fails: the list body, else an empty list.
    QCoro::Task<Json> obtenerSucursales();

    // POST "/auth/verify-password" {"password": text as given}: ends when the
    // backend accepts the password, raises the client's error when it refuses.
    QCoro::Task<void> verificarPassword(const QString &password);

private:
    std::shared_ptr<ApiClient> m_client;
};
