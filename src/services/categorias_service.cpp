#include "services/categorias_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

namespace {

Json categoriaBody(const QString &nombre, const std::optional<QString> &descripcion, bool publicadoCatalogo,
    const std::optional<QString> &catalogoSlug)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
    body["descripcion"] = descripcion ? Json(toStd(*descripcion)) : Json();
    body["publicado_catalogo"] = publicadoCatalogo;
    body["catalogo_slug"] = catalogoSlug ? Json(toStd(*catalogoSlug)) : Json();
    return body;
}

} // namespace

CategoriasService::CategoriasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> CategoriasService::listarCategorias(
    int perPage, const std::optional<QString> &busqueda, std::optional<int> page)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), busqueda);
    if (page)
        addQuery(query, QStringLiteral("page"), QString::number(*page));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/categorias"), query);
    co_return splitPage(reply.body);
}

QCoro::Task<Json> CategoriasService::obtenerCategoria(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/categorias/") + QString::number(id));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> CategoriasService::crearCategoria(const QString &nombre, const std::optional<QString> &descripcion,
    bool publicadoCatalogo, const std::optional<QString> &catalogoSlug)
{
    const ApiResponse reply = co_await m_client->post(
        QStringLiteral("/categorias/store"), categoriaBody(nombre, descripcion, publicadoCatalogo, catalogoSlug));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> CategoriasService::actualizarCategoria(qint64 id, const QString &nombre,
    const std::optional<QString> &descripcion, bool publicadoCatalogo, const std::optional<QString> &catalogoSlug)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/categorias/update/") + QString::number(id),
        categoriaBody(nombre, descripcion, publicadoCatalogo, catalogoSlug));
    co_return objectBody(reply.body);
}

QCoro::Task<void> CategoriasService::eliminarCategoria(qint64 id)
{
    co_await m_client->del(QStringLiteral("/categorias/") + QString::number(id));
}
