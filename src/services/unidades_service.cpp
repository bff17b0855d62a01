#include "services/unidades_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

namespace {

Json unidadBody(const QString &nombre, const std::optional<QString> &simbolo)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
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
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), busqueda);
    if (page)
        addQuery(query, QStringLiteral("page"), QString::number(*page));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/unidad"), query);
    co_return splitPage(reply.body);
}

QCoro::Task<Json> UnidadesService::obtenerUnidad(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/unidad/") + QString::number(id));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> UnidadesService::crearUnidad(const QString &nombre, const std::optional<QString> &simbolo)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/unidad/store"), unidadBody(nombre, simbolo));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> UnidadesService::actualizarUnidad(
    qint64 id, const QString &nombre, const std::optional<QString> &simbolo)
{
    const ApiResponse reply
        = co_await m_client->post(QStringLiteral("/unidad/update/") + QString::number(id), unidadBody(nombre, simbolo));
    co_return objectBody(reply.body);
}

QCoro::Task<void> UnidadesService::eliminarUnidad(qint64 id)
{
    co_await m_client->del(QStringLiteral("/unidad/") + QString::number(id));
}
