/*
 * Maps the journal entry calls onto record_resource, giving it the path and the function that
 * normalises the reply, and returns its task without awaiting it here.
 */
#include "services/asientos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

AsientosService::AsientosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> AsientosService::obtenerAsientos(const QString &busqueda, int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    // The page size is fixed here, so callers choose only the page number.
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("50"));
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    return record_resource::list(m_client, QStringLiteral("/asientos"), query, normalisedPage);
}

QCoro::Task<Json> AsientosService::obtenerAsiento(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/asientos"), id, normalisedBody);
}

QCoro::Task<Json> AsientosService::crearAsiento(const Json &body)
{
    // The caller's body is const and not moved from, so it stays usable afterwards.
    return record_resource::create(m_client, QStringLiteral("/asientos"), body, normalisedBody);
}

QCoro::Task<Json> AsientosService::editarAsiento(qint64 id, const Json &body)
{
    return record_resource::update(m_client, QStringLiteral("/asientos"), id, body, normalisedBody);
}

QCoro::Task<void> AsientosService::eliminarAsiento(qint64 id)
{
    // No reply is handed back: the caller learns only that the task finished or failed.
    return record_resource::remove(m_client, QStringLiteral("/asientos"), id);
}
