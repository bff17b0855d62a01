/*
 * Turns payroll calls into requests under "/planillas". Listing, creating, updating and deleting
 * return the task of record_resource as it is, while reading one record and generating its lines
 * await the client here and pass the reply to a helper of their own. The methods share nothing but
 * the client.
 */
#include "services/planillas_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/body_fields.h"
#include "services/record_resource.h"
#include "services/unwrapped_record.h"

using body_fields::Body;

namespace {
const QString planillasPath = QStringLiteral("/planillas");
}

PlanillasService::PlanillasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> PlanillasService::listarPlanillas()
{
    return record_resource::list(m_client, planillasPath);
}

QCoro::Task<Json> PlanillasService::obtenerPlanilla(qint64 id)
{
    const ApiResponse response = co_await m_client->get(planillasPath + QLatin1Char('/') + QString::number(id));
    co_return unwrappedRecordObject(response.body, "planilla");
}

QCoro::Task<Json> PlanillasService::crearPlanilla(std::optional<QString> fechaInicio, std::optional<QString> fechaFin,
    std::optional<QString> tipo, std::optional<QString> estado, std::optional<qint64> usuarioId)
{
    // An empty optional does not shorten the body: without fechaFin the request still carries
    // "fecha_fin" with null.
    Body body;
    body.always("fecha_inicio", fechaInicio);
    body.always("fecha_fin", fechaFin);
    body.always("tipo", tipo);
    body.always("estado", estado);
    body.always("usuario_id", usuarioId);
    return record_resource::create(m_client, planillasPath, body);
}

QCoro::Task<Json> PlanillasService::actualizarPlanilla(qint64 id, std::optional<QString> fechaInicio,
    std::optional<QString> fechaFin, std::optional<QString> tipo, std::optional<QString> estado)
{
    // All four fields go out even when only one has changed, and there is no way here to leave one
    // out. The user set on creation is not among them, so this call cannot change it.
    Body body;
    body.always("fecha_inicio", fechaInicio);
    body.always("fecha_fin", fechaFin);
    body.always("tipo", tipo);
    body.always("estado", estado);
    return record_resource::update(m_client, planillasPath, id, body);
}

QCoro::Task<void> PlanillasService::eliminarPlanilla(qint64 id)
{
    return record_resource::remove(m_client, planillasPath, id);
}

QCoro::Task<Json> PlanillasService::generarDetallesPlanilla(qint64 id)
{
    Json body = Json::object();
    // Fixed here, so callers cannot choose another value.
    body["reemplazar"] = false;
    const ApiResponse response
        = co_await m_client->post(QStringLiteral("/planillas/generar-detalles/") + QString::number(id), body);
    co_return objectBody(response.body);
}
