// The client of the damaged-stock quarantine "/damaged-stock": the records,
// their entry, change, resolution and deletion, the entry form's item search,
// the branch list and the damaged-products report. Its writes are lenient: a
// refusal (4xx) comes back with its status and body, for the caller to tell
// from a success (ApiResponse::isSuccess) before reading "message".
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class DamagedStockService {
public:
    explicit DamagedStockService(std::shared_ptr<ApiClient> client);

    // "page", "per_page" 20, then "busqueda", "sucursal_id", "item_type",
    // "etapa", "resultado" each when not empty ("all" is sent as it is), and
    // "orden" "Fecha creado Desc".
    QCoro::Task<Json> obtenerDamagedStock(const QString &busqueda, const QString &etapa, const QString &itemType,
        int page, const QString &resultado, const QString &sucursalId);
    QCoro::Task<Json> obtenerDamagedStockPorId(qint64 id);
    // Lenient writes: any status below 500 comes back with its body; 5xx, a
    // time-out or a connection failure fails with HttpError.
    QCoro::Task<ApiResponse> ingresarACuarentena(const Json &registro);
    QCoro::Task<ApiResponse> actualizarDamagedStock(qint64 id, const Json &cambios);
    QCoro::Task<ApiResponse> resolverStock(qint64 id, const Json &resolucion);
    QCoro::Task<ApiResponse> eliminarDamagedStock(qint64 id);
    // "sucursal_id" and "q" (always); the list body, else an empty list.
    QCoro::Task<Json> buscarProductos(qint64 sucursalId, const QString &q);
    QCoro::Task<Json> buscarIngredientes(qint64 sucursalId, const QString &q);
    // The "sucursales" list of the product lookups; an empty list when there is none.
    QCoro::Task<Json> obtenerSucursales();
    // "fecha_desde", "fecha_hasta", and "proveedor_id" unless empty or "all".
    // The report object; PlainError "Respuesta inválida del reporte de
    // inventario dañado" for any other body.
    QCoro::Task<Json> obtenerReporteProductosDanados(
        const QString &fechaDesde, const QString &fechaHasta, const QString &proveedorId);

private:
    std::shared_ptr<ApiClient> m_client;
};
