// The client of the loyalty-points settings "/puntos".
#pragma once

#include "data/json.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class PuntosService {
public:
    explicit PuntosService(std::shared_ptr<ApiClient> client);

    // GET "/puntos/configuracion": the body as sent (the settings object with
    // "id", "valor_punto", "factor_acumulacion", or a list holding it); an
    // empty object on any failure.
    QCoro::Task<Json> getConfiguracion();
    // The same request for the settings screen, which must tell a failed
    // request from a tenant without stored settings: the failure is raised.
    QCoro::Task<Json> leerConfiguracion();
    // POST "/puntos/update/<id>" with {"valor_punto", "factor_acumulacion"}.
    QCoro::Task<Json> updateConfiguracion(qint64 id, const Json &data);

private:
    std::shared_ptr<ApiClient> m_client;
};
