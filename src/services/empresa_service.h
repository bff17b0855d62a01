// The client of the backend's company resource "/empresa".
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// The answer to a company update. The update is lenient: a refusal (4xx)
// comes back with the backend's reasons instead of failing, so the caller
// must tell the two apart before it takes the body for the saved company.
struct EmpresaUpdate {
    int status = 0;
    Json body; // the reply as it came: the saved company, or "message"/"errors"

    bool accepted() const { return status >= 200 && status <= 299; }
    // The saved company as Empresa::recordFromReply finds it; none for a
    // refusal or for an accepted reply that holds no object.
    std::optional<Json> record() const;
};

class EmpresaService {
public:
    explicit EmpresaService(std::shared_ptr<ApiClient> client);

    // GET "/empresa": the decoded reply unchanged; Empresa::recordFromReply
    // finds the company in it. Fails with the client's HttpError.
    QCoro::Task<Json> obtenerEmpresa();
    // POST "/empresa/update" with the company screen's multipart form, unchanged.
    // A 4xx reply does not fail: it comes back as a refusal. A status of 500
    // or more, a time-out or a connection failure raises HttpError.
    QCoro::Task<EmpresaUpdate> actualizarEmpresa(MultipartForm form);

private:
    std::shared_ptr<ApiClient> m_client;
};
