/*
 * Handles the records under "/puestos" entirely through record_resource, returning its tasks
 * without awaiting them. What is decided here is which fields a body carries, and creating and
 * updating differ in that.
 */
#include "services/puestos_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {
const QString puestosPath = QStringLiteral("/puestos");
}

PuestosService::PuestosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> PuestosService::listarPuestos()
{
    return record_resource::list(m_client, puestosPath);
}

QCoro::Task<Json> PuestosService::obtenerPuesto(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/puestos"), id);
}

QCoro::Task<Json> PuestosService::crearPuesto(
    std::optional<QString> nombre, std::optional<QString> descripcion, qint64 departamentoId)
{
    // nombre may be missing from the request, but departamentoId is a plain qint64, so a new
    // record always names its department.
    Body body;
    body.ifGiven("nombre", nombre);
    body.ifGiven("descripcion", descripcion);
    body.always("departamento_id", departamentoId);
    return record_resource::create(m_client, puestosPath, body);
}

QCoro::Task<Json> PuestosService::actualizarPuesto(
    qint64 id, std::optional<QString> nombre, std::optional<QString> descripcion, std::optional<qint64> departamentoId)
{
    // The reverse of creation: "nombre" always goes out, as null when not given, while
    // "departamento_id" is left out unless given. A caller changing only the description therefore
    // has to pass the current name too.
    Body body;
    body.always("nombre", nombre);
    body.ifGiven("descripcion", descripcion);
    body.ifGiven("departamento_id", departamentoId);
    return record_resource::update(m_client, puestosPath, id, body);
}

QCoro::Task<void> PuestosService::eliminarPuesto(qint64 id)
{
    return record_resource::remove(m_client, puestosPath, id);
}
