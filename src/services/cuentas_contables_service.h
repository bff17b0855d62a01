// The client of the chart of accounts. Its requests go to
// "/cuentas-contables" until the backend answers only under
// "/cuentas_contables" (see UnderscorePathFallback); replies pass through
// normalizeJson and failures reach the caller unchanged.
#pragma once

#include "data/json.h"
#include "services/underscore_path_fallback.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class CuentasContablesService {
public:
    explicit CuentasContablesService(std::shared_ptr<ApiClient> client);

    const QString &basePath() const { return m_requests.basePath(); }

    // "page", "per_page", "busqueda" trimmed (left out when blank or not given); a normalised page.
    QCoro::Task<Json> obtenerCuentas(int page, int perPage, const std::optional<QString> &busqueda = std::nullopt);
    QCoro::Task<Json> obtenerCuenta(qint64 id);
    QCoro::Task<Json> crearCuenta(const Json &body);
    QCoro::Task<Json> editarCuenta(qint64 id, const Json &body);
    QCoro::Task<void> eliminarCuenta(qint64 id);

private:
    UnderscorePathFallback m_requests;
};
