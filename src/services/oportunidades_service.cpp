/*
 * Maps each call to a backend request under "/oportunidades" and leaves the shaping of replies to
 * the shared record_resource helpers. The client is the only state, so the calls need no
 * particular order.
 */
#include "services/oportunidades_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {
const QString oportunidadesPath = QStringLiteral("/oportunidades");
}

OportunidadesService::OportunidadesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> OportunidadesService::listarOportunidades(int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    return record_resource::list(m_client, oportunidadesPath, query, splitPage);
}

QCoro::Task<Json> OportunidadesService::obtenerOportunidad(qint64 id)
{
    return record_resource::one(m_client, oportunidadesPath, id);
}

QCoro::Task<Loaded<Json>> OportunidadesService::obtenerOportunidadesForaneas()
{
    // The same address as in obtenerForaneas(); the two differ only in how the body is read,
    // through loadedList() here and loadedObject() there.
    const ApiResponse response = co_await m_client->get(oportunidadesPath + QStringLiteral("/foraneas"));
    co_return record_resource::loadedList(response.body);
}

QCoro::Task<Loaded<Json>> OportunidadesService::obtenerForaneas()
{
    const ApiResponse response = co_await m_client->get(oportunidadesPath + QStringLiteral("/foraneas"));
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Json> OportunidadesService::crearOportunidad(Json body)
{
    // The body is moved through to the helper unchecked and unchanged.
    return record_resource::create(m_client, oportunidadesPath, std::move(body));
}

QCoro::Task<Json> OportunidadesService::actualizarOportunidad(qint64 id, Json body)
{
    return record_resource::update(m_client, oportunidadesPath, id, std::move(body));
}
