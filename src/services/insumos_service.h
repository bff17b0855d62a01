// The client of the supplies resource "/insumos" and of the supplies handed
// out with a sale. Its writes are lenient: a refusal (4xx) is an answer, not
// a failure, so they return the whole reply and the caller tells a refusal
// from a success by its status (ApiResponse::isSuccess) before reading the
// body's "message" or "errors".
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class InsumosService {
public:
    explicit InsumosService(std::shared_ptr<ApiClient> client);

    // GET "/insumos": "page" and "per_page" always, "busqueda" (plain).
    QCoro::Task<Json> obtenerInsumos(const QString &busqueda, int page, int perPage);
    QCoro::Task<Json> obtenerInsumo(qint64 id);
    // Lenient writes: any status below 500 is returned with its body; a 5xx,
    // a time-out or a connection failure fails with HttpError.
    QCoro::Task<ApiResponse> crearInsumo(const Json &data);
    QCoro::Task<ApiResponse> actualizarInsumo(qint64 id, const Json &data);
    QCoro::Task<ApiResponse> eliminarInsumo(qint64 id);
    // POST "/insumos/registrar-uso" {"id_venta", "insumos": [{"id_insumo",
    // "cantidad", "nombre", "unidad_medida"}]}.
    QCoro::Task<ApiResponse> registrarUsoInsumos(qint64 ventaId, const Json &insumos);
    // GET "/insumos/historial/<ventaId>": the body with "insumos_entregados".
    QCoro::Task<Json> historialVenta(qint64 ventaId);
    // DELETE "/insumos/uso/<id>", the id being an entry's "id_insumo_venta".
    QCoro::Task<ApiResponse> eliminarUsoVenta(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
