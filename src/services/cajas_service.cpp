#include "services/cajas_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

CajasService::CajasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> CajasService::obtenerCajas(int page, std::optional<qint64> sucursalId, std::optional<int> perPage,
    const QString &q, std::optional<qint64> cajaId)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage.value_or(20)));
    addPlainSearch(query, QStringLiteral("q"), q);
    addFilter(query, QStringLiteral("sucursal_id"), sucursalId);
    addFilter(query, QStringLiteral("caja_id"), cajaId);
    // Named rather than written inside the co_await: GCC 12 destroys a
    // lambda temporary of a co_await expression twice, freeing its captures.
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/cajas"), query);
        co_return reply.body;
    };
    co_return co_await guardedPageCall(fetch);
}

QCoro::Task<Json> CajasService::obtenerCaja(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/cajas/") + QString::number(id));
    co_return rawBody(reply.body);
}

QCoro::Task<Json> CajasService::crearCaja(const Json &body)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/cajas/store"), body);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> CajasService::editarCaja(qint64 id, const Json &body)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/cajas/update/") + QString::number(id), body);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> CajasService::obtenerSucursales()
{
    Query query;
    addQuery(query, QStringLiteral("page"), QStringLiteral("1"));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("100"));
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/sucursales"), query);
        co_return listOrDataList(reply.body);
    };
    co_return co_await emptyOnFailure(fetch, Json::array());
}
