#include "services/vacaciones_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using BodyFields::Body;

namespace {
const QString resourcePath = QStringLiteral("/vacaciones");
}

VacacionesService::VacacionesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> VacacionesService::listarVacaciones()
{
    return RecordResource::list(m_client, resourcePath);
}

QCoro::Task<Json> VacacionesService::obtenerVacacion(qint64 id)
{
    return RecordResource::one(m_client, QStringLiteral("/vacaciones"), id);
}

QCoro::Task<Json> VacacionesService::crearVacacion(qint64 empleadoId, std::optional<QString> fechaInicio,
    std::optional<QString> fechaFin, std::optional<QString> estado, std::optional<QString> comentarios)
{
    Body body;
    body.always("empleado_id", empleadoId);
    body.always("fecha_inicio", fechaInicio);
    body.always("fecha_fin", fechaFin);
    body.always("estado", estado);
    body.ifGiven("comentarios", comentarios);
    return RecordResource::create(m_client, resourcePath, body);
}

QCoro::Task<Json> VacacionesService::actualizarVacacion(qint64 id, std::optional<QString> fechaInicio,
    std::optional<QString> fechaFin, std::optional<QString> estado, std::optional<QString> comentarios)
{
    Body body;
    body.always("fecha_inicio", fechaInicio);
    body.always("fecha_fin", fechaFin);
    body.always("estado", estado);
    body.ifGiven("comentarios", comentarios);
    return RecordResource::update(m_client, resourcePath, id, body);
}

QCoro::Task<void> VacacionesService::eliminarVacacion(qint64 id)
{
    return RecordResource::remove(m_client, resourcePath, id);
}
