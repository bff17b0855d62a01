// The client of the backend's company resource "/empresa".
#pragma once

#include "data/json.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class EmpresaService {
public:
    explicit EmpresaService(std::shared_ptr<ApiClient> client);

    // GET "/empresa": the decoded reply unchanged; Empresa::recordFromReply
    // finds the company in it. Fails with the client's HttpError.
    QCoro::Task<Json> obtenerEmpresa();

private:
    std::shared_ptr<ApiClient> m_client;
};
