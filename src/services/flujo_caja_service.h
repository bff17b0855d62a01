// The client of the cash flows "/flujo-caja": one opening-to-closing period
// of a register, its opening, count, closing and correction. The amounts
// expected and counted are the backend's; nothing is computed here. The
// list never fails: a failure gives an empty page.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class FlujoCajaService {
public:
    explicit FlujoCajaService(std::shared_ptr<ApiClient> client);

    // "page", "per_page" (20 when not given), then "estado", "caja_id" and
    // "sucursal_id" each when given (an empty state is sent as it is). A
    // guarded page: any failure gives {"data": [], "meta": {}, "links": {}}.
    QCoro::Task<Json> obtenerFlujos(const std::optional<QString> &estado, int page,
        std::optional<qint64> sucursalId = std::nullopt, std::optional<int> perPage = std::nullopt,
        std::optional<qint64> cajaId = std::nullopt);
    // GET "/flujo-caja/actual?caja_id=": the register's open flow, an object with "id".
    QCoro::Task<Json> obtenerFlujoActual(qint64 cajaId);
    QCoro::Task<Json> obtenerFlujoConteo(qint64 id);
    QCoro::Task<Json> obtenerFlujo(qint64 id);
    // {"caja_id", "saldo_inicial"}.
    QCoro::Task<Json> abrir(const Json &body);
    // {"saldo_final"}.
    QCoro::Task<Json> cerrar(qint64 id, const Json &body);
    QCoro::Task<Json> editarFlujo(qint64 id, const Json &body);

private:
    std::shared_ptr<ApiClient> m_client;
};
