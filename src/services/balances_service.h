// The client of the stored balance documents "/balances". Replies pass through
// normalizeJson; failures reach the caller unchanged.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class BalancesService {
public:
    explicit BalancesService(std::shared_ptr<ApiClient> client);

    // "page", "per_page" 50; a normalised page.
    QCoro::Task<Json> obtenerBalances(int page);
    QCoro::Task<Json> obtenerBalance(qint64 id);
    QCoro::Task<Json> crearBalance(const Json &body);
    QCoro::Task<Json> editarBalance(qint64 id, const Json &body);
    QCoro::Task<void> eliminarBalance(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
