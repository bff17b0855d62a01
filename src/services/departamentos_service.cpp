#include "services/departamentos_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using BodyFields::Body;

namespace {
const QString resourcePath = QStringLiteral("/departamentos");
}

DepartamentosService::DepartamentosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> DepartamentosService::listarDepartamentos()
{
    return RecordResource::list(m_client, resourcePath);
}

QCoro::Task<Json> DepartamentosService::obtenerDepartamento(qint64 id)
{
    return RecordResource::one(m_client, QStringLiteral("/departamentos"), id);
}

QCoro::Task<Json> DepartamentosService::crearDepartamento(
    std::optional<QString> nombre, std::optional<QString> descripcion, std::optional<bool> activo)
{
    Body body;
    body.ifGiven("nombre", nombre);
    body.ifGiven("descripcion", descripcion);
    body.ifGiven("activo", activo);
    return RecordResource::create(m_client, resourcePath, body);
}

QCoro::Task<Json> DepartamentosService::actualizarDepartamento(
    qint64 id, std::optional<QString> nombre, std::optional<QString> descripcion, std::optional<bool> activo)
{
    Body body;
    body.always("nombre", nombre);
    body.ifGiven("descripcion", descripcion);
    body.always("activo", activo);
    return RecordResource::update(m_client, resourcePath, id, body);
}

QCoro::Task<void> DepartamentosService::eliminarDepartamento(qint64 id)
{
    return RecordResource::remove(m_client, resourcePath, id);
}
