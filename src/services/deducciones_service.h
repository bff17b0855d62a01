// The backend's payroll deductions ("/deducciones"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class DeduccionesService {
public:
    explicit DeduccionesService(std::shared_ptr<ApiClient> client);

    // GET "/deducciones": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarDeducciones();
    // GET "/deducciones/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerDeduccion(qint64 id);
    // POST "/deducciones/store" with "nombre" (left out when none), "porcentaje" (left out when none), "monto_fijo"
    // (left out when none), "activo" (left out when none).
    QCoro::Task<Json> crearDeduccion(std::optional<QString> nombre, std::optional<double> porcentaje,
        std::optional<double> montoFijo, std::optional<bool> activo);
    // POST "/deducciones/update/<id>" with "nombre" (always, null for none), "porcentaje" (only when given),
    // "monto_fijo" (only when given), "activo" (always, null for none).
    QCoro::Task<Json> actualizarDeduccion(qint64 id, std::optional<QString> nombre, std::optional<double> porcentaje,
        std::optional<double> montoFijo, std::optional<bool> activo);
    // DELETE "/deducciones/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarDeduccion(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
