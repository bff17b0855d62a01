// The client of the expenses "/gastos": the list and one expense, its entry
// and its update (lenient: a refusal comes back with its status), and the
// branch and supplier lookups of the expense forms. The list and lookups
// never fail: any failure gives their empty result.
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "services/comprobante_adjunto.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class GastosService {
public:
    explicit GastosService(std::shared_ptr<ApiClient> client);

    // "page", then "busqueda" and "sucursal" when not empty. {"data": []} on any failure.
    QCoro::Task<Json> obtenerGastos(const QString &busqueda, int page, const QString &sucursal);
    QCoro::Task<Json> obtenerGasto(qint64 id);
    // An ordinary call: any status outside 2xx fails with HttpError.
    QCoro::Task<Json> agregarGasto(const MultipartForm &form);
    // Lenient: any status below 500 comes back with its body.
    QCoro::Task<ApiResponse> editarGasto(qint64 id, const MultipartForm &form);
    // The branch list; an empty list on any failure.
    QCoro::Task<Json> obtenerSucursales();
    // "categoria" unless empty or "all"; the list sorted by name, an empty list on any failure.
    QCoro::Task<Json> obtenerProveedores(const QString &categoria);

private:
    std::shared_ptr<ApiClient> m_client;
};

// The expense form's fields.
struct DatosGasto {
    QDateTime fecha; // only its own date is sent, "yyyy-MM-dd"
    QString descripcion;
    QString monto;
    std::optional<qint64> proveedorId;
    std::optional<qint64> clienteId;
    std::optional<qint64> sucursalId;
    QString metodoPago;
    std::optional<ComprobanteAdjunto> comprobante; // a newly chosen file only
};
// "fecha", "descripcion" and "monto" trimmed, "proveedor_id", "cliente_id",
// "sucursal_id" (empty fields when none), "metodo_pago" trimmed, and the file
// part "comprobante" when a file was chosen.
MultipartForm formularioCrearGasto(const DatosGasto &datos);
// The same with "usuario_id" (the stored expense's, not the signed-in user's)
// between "sucursal_id" and "metodo_pago".
MultipartForm formularioEditarGasto(const DatosGasto &datos, std::optional<qint64> usuarioId);
