/*
 * Hands the deduction operations to the shared record_resource helpers; what is decided here is
 * the path and which fields a body carries. The methods are plain functions, not coroutines, and
 * return the helper's task straight to the caller.
 */
#include "services/deducciones_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {
const QString deduccionesPath = QStringLiteral("/deducciones");
}

DeduccionesService::DeduccionesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> DeduccionesService::listarDeducciones()
{
    return record_resource::list(m_client, deduccionesPath);
}

QCoro::Task<Json> DeduccionesService::obtenerDeduccion(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/deducciones"), id);
}

QCoro::Task<Json> DeduccionesService::crearDeduccion(std::optional<QString> nombre, std::optional<double> porcentaje,
    std::optional<double> montoFijo, std::optional<bool> activo)
{
    Body body;
    // With only a name and a percentage of 2.5 given, the body holds just "nombre" and
    // "porcentaje".
    body.ifGiven("nombre", nombre);
    body.ifGiven("porcentaje", porcentaje);
    body.ifGiven("monto_fijo", montoFijo);
    body.ifGiven("activo", activo);
    return record_resource::create(m_client, deduccionesPath, body);
}

QCoro::Task<Json> DeduccionesService::actualizarDeduccion(qint64 id, std::optional<QString> nombre,
    std::optional<double> porcentaje, std::optional<double> montoFijo, std::optional<bool> activo)
{
    Body body;
    // A caller that changes only the percentage must still pass the name and the active flag, or
    // both are sent as null.
    body.always("nombre", nombre);
    body.ifGiven("porcentaje", porcentaje);
    body.ifGiven("monto_fijo", montoFijo);
    body.always("activo", activo);
    return record_resource::update(m_client, deduccionesPath, id, body);
}

QCoro::Task<void> DeduccionesService::eliminarDeduccion(qint64 id)
{
    return record_resource::remove(m_client, deduccionesPath, id);
}
