/*
 * Turns each attendance operation into one call on record_resource, giving it the shared client,
 * the "/asistencias" path and, for the two writes, a body put together key by key. No method
 * awaits or catches anything: the helper's task is returned as it is, so results and failures
 * reach the caller the way the helper delivers them.
 */
#include "services/asistencias_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {
const QString asistenciasPath = QStringLiteral("/asistencias");
}

AsistenciasService::AsistenciasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> AsistenciasService::listarAsistencias()
{
    return record_resource::list(m_client, asistenciasPath);
}

QCoro::Task<Json> AsistenciasService::obtenerAsistencia(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/asistencias"), id);
}

QCoro::Task<Json> AsistenciasService::crearAsistencia(std::optional<qint64> empleadoId, std::optional<QString> fecha,
    std::optional<QString> horaEntrada, std::optional<QString> horaSalida, std::optional<QString> estado)
{
    // Body starts as an empty object, so a call with no values at all still hands over {} rather
    // than null.
    Body body;
    body.ifGiven("empleado_id", empleadoId);
    body.ifGiven("fecha", fecha);
    body.ifGiven("hora_entrada", horaEntrada);
    body.ifGiven("hora_salida", horaSalida);
    body.ifGiven("estado", estado);
    return record_resource::create(m_client, asistenciasPath, body);
}

QCoro::Task<Json> AsistenciasService::actualizarAsistencia(qint64 id, std::optional<QString> fecha,
    std::optional<QString> horaEntrada, std::optional<QString> horaSalida, std::optional<QString> estado)
{
    Body body;
    // With only horaEntrada "08:00" given, the body is {"fecha": null, "hora_entrada": "08:00",
    // "estado": null}: a missing date or state is sent explicitly, a missing hour is not.
    body.always("fecha", fecha);
    body.ifGiven("hora_entrada", horaEntrada);
    body.ifGiven("hora_salida", horaSalida);
    body.always("estado", estado);
    return record_resource::update(m_client, asistenciasPath, id, body);
}

QCoro::Task<void> AsistenciasService::eliminarAsistencia(qint64 id)
{
    return record_resource::remove(m_client, asistenciasPath, id);
}
