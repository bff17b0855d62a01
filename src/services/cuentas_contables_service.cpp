/*
 * Turns each chart-of-accounts operation into one request through m_requests, with paths given
 * relative to its base path, and reshapes the reply before handing it on. The list goes through
 * normalisedPage, single records through normalisedBody, and a deletion returns nothing of its
 * reply.
 */
#include "services/cuentas_contables_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

CuentasContablesService::CuentasContablesService(std::shared_ptr<ApiClient> client)
    : m_requests(std::move(client), QStringLiteral("/cuentas-contables"))
{
}

QCoro::Task<Json> CuentasContablesService::obtenerCuentas(int page, int perPage, const std::optional<QString> &busqueda)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage));
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    // The empty path addresses the base path itself; the query alone chooses the page and the
    // search.
    const ApiResponse reply = co_await m_requests.get(QString(), query);
    co_return normalisedPage(reply.body);
}

QCoro::Task<Json> CuentasContablesService::obtenerCuenta(qint64 id)
{
    const ApiResponse reply = co_await m_requests.get(QStringLiteral("/") + QString::number(id));
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> CuentasContablesService::crearCuenta(const Json &body)
{
    const ApiResponse reply = co_await m_requests.post(QStringLiteral("/store"), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> CuentasContablesService::editarCuenta(qint64 id, const Json &body)
{
    // An edit is a POST to its own path, not a PUT: id 7 gives "/update/7" below the base path.
    const ApiResponse reply = co_await m_requests.post(QStringLiteral("/update/") + QString::number(id), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<void> CuentasContablesService::eliminarCuenta(qint64 id)
{
    co_await m_requests.del(QStringLiteral("/") + QString::number(id));
}
