/*
 * Turns each call on an activity into one record_resource request under a shared path and returns
 * its task directly, without awaiting it here.
 */
#include "services/actividades_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {
const QString actividadesPath = QStringLiteral("/actividades");
}

ActividadesService::ActividadesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ActividadesService::listarActividades(QString q, int page)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), q);
    addQuery(query, QStringLiteral("page"), QString::number(page));
    // splitPage is handed over as the step that reshapes the reply, so callers get the split form
    // and not the raw body.
    return record_resource::list(m_client, actividadesPath, query, splitPage);
}

QCoro::Task<Json> ActividadesService::obtenerActividad(qint64 id)
{
    return record_resource::one(m_client, actividadesPath, id);
}

QCoro::Task<Json> ActividadesService::crearActividad(Json body)
{
    // The by-value body is moved onward, sparing a second copy.
    return record_resource::create(m_client, actividadesPath, std::move(body));
}

QCoro::Task<Json> ActividadesService::actualizarActividad(qint64 id, Json body)
{
    return record_resource::update(m_client, actividadesPath, id, std::move(body));
}
