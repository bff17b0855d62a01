/*
 * Sends the requests through m_requests, which receives the base path once, so the methods pass
 * only what follows it: nothing for the list, "/7" for one record, "/update/7" for a change. Each
 * method awaits the reply and, except for deletion, returns the body normalised, as a page for the
 * list and as a single body otherwise.
 */
#include "services/periodos_contables_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

PeriodosContablesService::PeriodosContablesService(std::shared_ptr<ApiClient> client)
    : m_requests(std::move(client), QStringLiteral("/periodos-contables"))
{
}

QCoro::Task<Json> PeriodosContablesService::obtenerPeriodos(int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("50"));
    const ApiResponse reply = co_await m_requests.get(QString(), query);
    co_return normalisedPage(reply.body);
}

QCoro::Task<Json> PeriodosContablesService::obtenerPeriodo(qint64 id)
{
    const ApiResponse reply = co_await m_requests.get(QStringLiteral("/") + QString::number(id));
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> PeriodosContablesService::crearPeriodo(const Json &body)
{
    // The coroutine holds body by reference, not as a copy, so the caller keeps the object alive
    // until the task is done.
    const ApiResponse reply = co_await m_requests.post(QStringLiteral("/store"), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> PeriodosContablesService::editarPeriodo(qint64 id, const Json &body)
{
    const ApiResponse reply = co_await m_requests.post(QStringLiteral("/update/") + QString::number(id), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<void> PeriodosContablesService::eliminarPeriodo(qint64 id)
{
    // The reply is dropped: finishing without an exception is the only sign of success.
    co_await m_requests.del(QStringLiteral("/") + QString::number(id));
}
