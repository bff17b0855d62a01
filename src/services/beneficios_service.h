// The backend's payroll benefits ("/beneficios"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class BeneficiosService {
public:
    explicit BeneficiosService(std::shared_ptr<ApiClient> client);

    // GET "/beneficios": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarBeneficios();
    // GET "/beneficios/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerBeneficio(qint64 id);
    // POST "/beneficios/store" with "nombre" (left out when none), "monto" (left out when none), "activo" (left out
    // when none).
    QCoro::Task<Json> crearBeneficio(
        std::optional<QString> nombre, std::optional<double> monto, std::optional<bool> activo);
    // POST "/beneficios/update/<id>" with "nombre" (always, null for none), "monto" (only when given), "activo"
    // (always, null for none).
    QCoro::Task<Json> actualizarBeneficio(
        qint64 id, std::optional<QString> nombre, std::optional<double> monto, std::optional<bool> activo);
    // DELETE "/beneficios/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarBeneficio(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
