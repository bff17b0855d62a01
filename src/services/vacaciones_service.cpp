/*
 * Maps vacation requests onto the shared record_resource calls, adding only the path and, for
 * create and update, a body in which some absent values are sent as null and others are left out.
 */
#include "services/vacaciones_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {
const QString vacacionesPath = QStringLiteral("/vacaciones");
}

VacacionesService::VacacionesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> VacacionesService::listarVacaciones()
{
    return record_resource::list(m_client, vacacionesPath);
}

QCoro::Task<Json> VacacionesService::obtenerVacacion(qint64 id)
{
    // The path is spelled out here, so a change to vacacionesPath has to be made in this line too.
    return record_resource::one(m_client, QStringLiteral("/vacaciones"), id);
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
    return record_resource::create(m_client, vacacionesPath, body);
}

// An absent date or state does not mean "leave as it is": it is sent as null, so callers pass the
// current values along with the changed one. With only `estado` given, the body holds both dates
// as null and no "comentarios" key. The employee is not part of the body.
QCoro::Task<Json> VacacionesService::actualizarVacacion(qint64 id, std::optional<QString> fechaInicio,
    std::optional<QString> fechaFin, std::optional<QString> estado, std::optional<QString> comentarios)
{
    Body body;
    body.always("fecha_inicio", fechaInicio);
    body.always("fecha_fin", fechaFin);
    body.always("estado", estado);
    body.ifGiven("comentarios", comentarios);
    return record_resource::update(m_client, vacacionesPath, id, body);
}

QCoro::Task<void> VacacionesService::eliminarVacacion(qint64 id)
{
    return record_resource::remove(m_client, vacacionesPath, id);
}
