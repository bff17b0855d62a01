// The client of the combos resource "/combos" and of the point of sale's
// combo list "/pos/combos". The combo keys are English ("name",
// "discount_type", "items" with "product_id"...), as the backend names them.
#pragma once

#include "data/json.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class CombosService {
public:
    explicit CombosService(std::shared_ptr<ApiClient> client);

    // A list body or its "data" list, else an empty list.
    QCoro::Task<Json> listarCombos();
    // TypeFailure for a reply that is not an object.
    QCoro::Task<Json> obtenerCombo(qint64 id);
    QCoro::Task<Json> crearCombo(const Json &data);
    QCoro::Task<Json> actualizarCombo(qint64 id, const Json &data);
    // The reply object, or an empty object for any other body.
    QCoro::Task<Json> eliminarCombo(qint64 id);
    // GET "/pos/combos": the combos the point of sale offers.
    QCoro::Task<Json> listarCombosPos();

private:
    std::shared_ptr<ApiClient> m_client;
};
