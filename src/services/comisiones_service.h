// The backend's commission movements ("/movimientos-comisiones"), read only.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class ComisionesService {
public:
    explicit ComisionesService(std::shared_ptr<ApiClient> client);

    // GET "/movimientos-comisiones" with "empleado_id" always: the employee's
    // id, or the bare key when none is given (the backend reads it so). The
    // list or the "data" list of an object; an empty list (not loaded) otherwise.
    QCoro::Task<Loaded<Json>> listarComisiones(std::optional<qint64> empleado = std::nullopt);

private:
    std::shared_ptr<ApiClient> m_client;
};
