// The client of the accounting periods. Its requests go to
// "/periodos-contables" until the backend answers only under
// "/periodos_contables" (see UnderscorePathFallback); replies pass through
// normalizeJson and failures reach the caller unchanged.
#pragma once

#include "data/json.h"
#include "services/underscore_path_fallback.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class PeriodosContablesService {
public:
    explicit PeriodosContablesService(std::shared_ptr<ApiClient> client);

    const QString &basePath() const { return m_requests.basePath(); }

    // "page", "per_page" 50; a normalised page.
    QCoro::Task<Json> obtenerPeriodos(int page);
    QCoro::Task<Json> obtenerPeriodo(qint64 id);
    QCoro::Task<Json> crearPeriodo(const Json &body);
    QCoro::Task<Json> editarPeriodo(qint64 id, const Json &body);
    QCoro::Task<void> eliminarPeriodo(qint64 id);

private:
    UnderscorePathFallback m_requests;
};
