/*
 * Maps five tax operations onto the shared record_resource calls, which get the held client, the
 * "/impuestos" path and, where needed, a query or a body. None of these methods is a coroutine:
 * the task made by record_resource is returned untouched, so a reply or failure reaches whoever
 * awaits it without passing through here.
 */
#include "services/impuestos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

const QString impuestosPath = QStringLiteral("/impuestos");

// Creating and updating share this body, so an update carries all three fields, even those the
// user left as they were.
Json impuestoBody(const QString &nombre, double porcentaje, bool activo)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
    body["porcentaje"] = porcentaje;
    body["activo"] = activo;
    return body;
}

} // namespace

ImpuestosService::ImpuestosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ImpuestosService::listarImpuestos(int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("25"));
    return record_resource::list(m_client, impuestosPath, query, splitPage);
}

QCoro::Task<Json> ImpuestosService::obtenerImpuesto(qint64 id)
{
    return record_resource::one(m_client, impuestosPath, id);
}

QCoro::Task<Json> ImpuestosService::crearImpuesto(const QString &nombre, double porcentaje, bool activo)
{
    return record_resource::create(m_client, impuestosPath, impuestoBody(nombre, porcentaje, activo));
}

QCoro::Task<Json> ImpuestosService::actualizarImpuesto(qint64 id, const QString &nombre, double porcentaje, bool activo)
{
    return record_resource::update(m_client, impuestosPath, id, impuestoBody(nombre, porcentaje, activo));
}

QCoro::Task<void> ImpuestosService::eliminarImpuesto(qint64 id)
{
    return record_resource::remove(m_client, impuestosPath, id);
}
