/*
 * Hands the department operations to the shared record_resource helpers, adding only the path and
 * the choice of body fields. No method here is a coroutine: each returns the helper's task
 * directly.
 */
#include "services/departamentos_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {
const QString departamentosPath = QStringLiteral("/departamentos");
}

DepartamentosService::DepartamentosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> DepartamentosService::listarDepartamentos()
{
    return record_resource::list(m_client, departamentosPath);
}

QCoro::Task<Json> DepartamentosService::obtenerDepartamento(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/departamentos"), id);
}

QCoro::Task<Json> DepartamentosService::crearDepartamento(
    std::optional<QString> nombre, std::optional<QString> descripcion, std::optional<bool> activo)
{
    Body body;
    // With only a name given, the body holds just "nombre", and the other fields are absent rather
    // than null.
    body.ifGiven("nombre", nombre);
    body.ifGiven("descripcion", descripcion);
    body.ifGiven("activo", activo);
    return record_resource::create(m_client, departamentosPath, body);
}

QCoro::Task<Json> DepartamentosService::actualizarDepartamento(
    qint64 id, std::optional<QString> nombre, std::optional<QString> descripcion, std::optional<bool> activo)
{
    Body body;
    // The name and the active flag are sent even without a value, as null, so a caller that
    // changes only the description must pass both.
    body.always("nombre", nombre);
    // No value means the field is left out, so this call cannot send a null description.
    body.ifGiven("descripcion", descripcion);
    body.always("activo", activo);
    return record_resource::update(m_client, departamentosPath, id, body);
}

QCoro::Task<void> DepartamentosService::eliminarDepartamento(qint64 id)
{
    return record_resource::remove(m_client, departamentosPath, id);
}
