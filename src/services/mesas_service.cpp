/*
 * Forwards table reads and saves to record_resource, choosing a reply reader for each. The list is
 * reduced to an array, while a single table and both saves use rawBody. Every method returns the
 * helper's task directly and keeps nothing between calls.
 */
#include "services/mesas_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

MesasService::MesasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> MesasService::obtenerMesas(const QString &busqueda)
{
    Query query;
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    return record_resource::list(m_client, QStringLiteral("/mesas"), query, listOrDataList);
}

QCoro::Task<Json> MesasService::obtenerMesa(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/mesas"), id, rawBody);
}

QCoro::Task<Json> MesasService::agregarMesa(const MultipartForm &form)
{
    return record_resource::create(m_client, QStringLiteral("/mesas"), form, rawBody);
}

QCoro::Task<Json> MesasService::editarMesa(qint64 id, const MultipartForm &form)
{
    return record_resource::update(m_client, QStringLiteral("/mesas"), id, form, rawBody);
}
