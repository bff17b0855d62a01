/*
 * Maps the balance operations onto record_resource under "/balances". What sets the calls apart is
 * the reader passed along: normalisedPage for the list, normalisedBody for replies holding one
 * document, and none for the delete, which returns nothing.
 */
#include "services/balances_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

BalancesService::BalancesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> BalancesService::obtenerBalances(int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    // Callers choose the page but not its size.
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("50"));
    return record_resource::list(m_client, QStringLiteral("/balances"), query, normalisedPage);
}

QCoro::Task<Json> BalancesService::obtenerBalance(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/balances"), id, normalisedBody);
}

QCoro::Task<Json> BalancesService::crearBalance(const Json &body)
{
    // The body goes on exactly as the caller built it; no key is checked, added or trimmed on the
    // way, here or in editarBalance.
    return record_resource::create(m_client, QStringLiteral("/balances"), body, normalisedBody);
}

QCoro::Task<Json> BalancesService::editarBalance(qint64 id, const Json &body)
{
    return record_resource::update(m_client, QStringLiteral("/balances"), id, body, normalisedBody);
}

QCoro::Task<void> BalancesService::eliminarBalance(qint64 id)
{
    return record_resource::remove(m_client, QStringLiteral("/balances"), id);
}
