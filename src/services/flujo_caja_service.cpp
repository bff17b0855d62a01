/*
 * Turns each cash-flow operation into one request through the shared ApiClient and hands back the
 * reply's body. The list builds its query first and runs under guardedPageCall. Opening, closing,
 * the current flow and the count catch nothing here, so what the client raises reaches their
 * caller.
 */
#include "services/flujo_caja_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

FlujoCajaService::FlujoCajaService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

// The reference `estado` is copied into the query before the first wait, so it need not outlive
// the call.
QCoro::Task<Json> FlujoCajaService::obtenerFlujos(const std::optional<QString> &estado, int page,
    std::optional<qint64> sucursalId, std::optional<int> perPage, std::optional<qint64> cajaId)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage.value_or(20)));
    if (estado)
        addQuery(query, QStringLiteral("estado"), *estado);
    addFilter(query, QStringLiteral("caja_id"), cajaId);
    addFilter(query, QStringLiteral("sucursal_id"), sucursalId);
    // Named rather than written inside the co_await: GCC 12 destroys a
    // lambda temporary of a co_await expression twice, freeing its captures.
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/flujo-caja"), query);
        co_return reply.body;
    };
    // The lambda's coroutine reads `client` and `query` from the closure, so `fetch` must stay in
    // this frame until the call has ended.
    co_return co_await guardedPageCall(fetch);
}

QCoro::Task<Json> FlujoCajaService::obtenerFlujoActual(qint64 cajaId)
{
    Query query;
    addQuery(query, QStringLiteral("caja_id"), QString::number(cajaId));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/flujo-caja/actual"), query);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> FlujoCajaService::obtenerFlujoConteo(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/flujo-caja/conteo/") + QString::number(id));
    co_return rawBody(reply.body);
}

QCoro::Task<Json> FlujoCajaService::obtenerFlujo(qint64 id)
{
    // Not a coroutine: the helper's task is handed straight to the caller.
    return record_resource::one(m_client, QStringLiteral("/flujo-caja"), id, rawBody);
}

// The coroutine keeps only a reference to `body`, so the caller holds it alive until the task is
// done.
QCoro::Task<Json> FlujoCajaService::abrir(const Json &body)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/flujo-caja/abrir"), body);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> FlujoCajaService::cerrar(qint64 id, const Json &body)
{
    // The id goes in the path and the closing data in the body: flow 7 is posted to
    // "/flujo-caja/cerrar/7".
    const ApiResponse reply
        = co_await m_client->post(QStringLiteral("/flujo-caja/cerrar/") + QString::number(id), body);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> FlujoCajaService::editarFlujo(qint64 id, const Json &body)
{
    return record_resource::update(m_client, QStringLiteral("/flujo-caja"), id, body, rawBody);
}
