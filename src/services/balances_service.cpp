#include "services/balances_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

BalancesService::BalancesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> BalancesService::obtenerBalances(int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("50"));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/balances"), query);
    co_return normalisedPage(reply.body);
}

QCoro::Task<Json> BalancesService::obtenerBalance(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/balances/") + QString::number(id));
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> BalancesService::crearBalance(const Json &body)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/balances/store"), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> BalancesService::editarBalance(qint64 id, const Json &body)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/balances/update/") + QString::number(id), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<void> BalancesService::eliminarBalance(qint64 id)
{
    co_await m_client->del(QStringLiteral("/balances/") + QString::number(id));
}
