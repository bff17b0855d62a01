// The client of the journal entries "/asientos". Replies pass through
// normalizeJson; failures reach the caller unchanged.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class AsientosService {
public:
    explicit AsientosService(std::shared_ptr<ApiClient> client);

    // "page", "per_page" 50, "busqueda" trimmed (left out when blank); a normalised page.
    QCoro::Task<Json> obtenerAsientos(const QString &busqueda, int page);
    QCoro::Task<Json> obtenerAsiento(qint64 id);
    QCoro::Task<Json> crearAsiento(const Json &body);
    QCoro::Task<Json> editarAsiento(qint64 id, const Json &body);
    QCoro::Task<void> eliminarAsiento(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
