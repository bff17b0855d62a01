/*
 * Sends the list, read, create, update and delete requests for units of measure by handing the
 * shared client and one fixed path to the record_resource helpers. Creating and updating build
 * their body in one place, so both send the same two keys. No method here is a coroutine itself:
 * each returns the helper's task, and the caller awaits that one.
 */
#include "services/unidades_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/catalog_list_query.h"
#include "services/record_resource.h"

namespace {

const QString unidadesPath = QStringLiteral("/unidad");

Json unidadBody(const QString &nombre, const std::optional<QString> &simbolo)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
    // No symbol is sent as an explicit null, so the key is present either way.
    body["simbolo"] = simbolo ? Json(toStd(*simbolo)) : Json();
    return body;
}

} // namespace

UnidadesService::UnidadesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> UnidadesService::listarUnidades(
    int perPage, const std::optional<QString> &busqueda, std::optional<int> page)
{
    return record_resource::list(m_client, unidadesPath, catalogListQuery(perPage, busqueda, page), splitPage);
}

QCoro::Task<Json> UnidadesService::obtenerUnidad(qint64 id)
{
    return record_resource::one(m_client, unidadesPath, id);
}

QCoro::Task<Json> UnidadesService::crearUnidad(const QString &nombre, const std::optional<QString> &simbolo)
{
    return record_resource::create(m_client, unidadesPath, unidadBody(nombre, simbolo));
}

QCoro::Task<Json> UnidadesService::actualizarUnidad(
    qint64 id, const QString &nombre, const std::optional<QString> &simbolo)
{
    return record_resource::update(m_client, unidadesPath, id, unidadBody(nombre, simbolo));
}

QCoro::Task<void> UnidadesService::eliminarUnidad(qint64 id)
{
    return record_resource::remove(m_client, unidadesPath, id);
}
