#include "services/marcas_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

namespace {

Json marcaBody(const QString &nombre, const std::optional<QString> &descripcion)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
    body["descripcion"] = descripcion ? Json(toStd(*descripcion)) : Json();
    return body;
}

Json onePageMeta(std::size_t total)
{
    Json meta = Json::object();
    meta["current_page"] = 1;
    meta["last_page"] = 1;
    meta["total"] = total;
    return meta;
}

} // namespace

MarcasService::MarcasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

Json MarcasService::brandPage(const Json &body)
{
    Json page = Json::object();
    const Json &data = valueAt(body, "data");
    if (body.is_object() && data.is_array()) {
        const Json &meta = valueAt(body, "meta");
        page["data"] = data;
        page["meta"] = meta.is_object() ? meta : onePageMeta(data.size());
    } else if (body.is_array()) {
        page["data"] = body;
        page["meta"] = onePageMeta(body.size());
    } else {
        page["data"] = Json::array();
        page["meta"] = onePageMeta(0);
    }
    return page;
}

QCoro::Task<Json> MarcasService::listarMarcas(const QString &busqueda, int page)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("25"));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/marcas"), query);
    co_return brandPage(reply.body);
}

QCoro::Task<Json> MarcasService::obtenerMarca(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/marcas/") + QString::number(id));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> MarcasService::crearMarca(const QString &nombre, const std::optional<QString> &descripcion)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/marcas/store"), marcaBody(nombre, descripcion));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> MarcasService::actualizarMarca(
    qint64 id, const QString &nombre, const std::optional<QString> &descripcion)
{
    const ApiResponse reply = co_await m_client->post(
        QStringLiteral("/marcas/update/") + QString::number(id), marcaBody(nombre, descripcion));
    co_return objectBody(reply.body);
}

QCoro::Task<void> MarcasService::eliminarMarca(qint64 id)
{
    co_await m_client->del(QStringLiteral("/marcas/") + QString::number(id));
}
