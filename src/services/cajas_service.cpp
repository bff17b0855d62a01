/*
 * Serves the register screens with two kinds of call. Both lists wrap their request in a lambda
 * run by a guard, which turns a failure into an empty result; reading or writing a single register
 * goes through record_resource with rawBody and has no such guard here.
 */
#include "services/cajas_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

CajasService::CajasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> CajasService::obtenerCajas(int page, std::optional<qint64> sucursalId, std::optional<int> perPage,
    const QString &q, std::optional<qint64> cajaId)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    // Only an absent perPage becomes 20; a given 0 is sent as 0.
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage.value_or(20)));
    addPlainSearch(query, QStringLiteral("q"), q);
    addFilter(query, QStringLiteral("sucursal_id"), sucursalId);
    addFilter(query, QStringLiteral("caja_id"), cajaId);
    // Named rather than written inside the co_await: GCC 12 destroys a
    // lambda temporary of a co_await expression twice, freeing its captures.
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        // The await sits inside the lambda so that a failed request is raised within
        // guardedPageCall, which can then answer with the empty page. The client and the query are
        // captured by value, so the lambda does not depend on this object.
        const ApiResponse reply = co_await client->get(QStringLiteral("/cajas"), query);
        co_return reply.body;
    };
    co_return co_await guardedPageCall(fetch);
}

QCoro::Task<Json> CajasService::obtenerCaja(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/cajas"), id, rawBody);
}

QCoro::Task<Json> CajasService::crearCaja(const Json &body)
{
    return record_resource::create(m_client, QStringLiteral("/cajas"), body, rawBody);
}

QCoro::Task<Json> CajasService::editarCaja(qint64 id, const Json &body)
{
    return record_resource::update(m_client, QStringLiteral("/cajas"), id, body, rawBody);
}

QCoro::Task<Json> CajasService::obtenerSucursales()
{
    Query query;
    // Only this one page is requested, so with 130 branches at most 100 can be offered.
    addQuery(query, QStringLiteral("page"), QStringLiteral("1"));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("100"));
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/sucursales"), query);
        co_return listOrDataList(reply.body);
    };
    // The fallback is an empty array, the same type a good reply gives, so callers can loop over
    // either. They cannot tell a failure from having no branches.
    co_return co_await emptyOnFailure(fetch, Json::array());
}
