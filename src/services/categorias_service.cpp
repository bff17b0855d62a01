/*
 * Turns category calls into requests on one shared path, handing the HTTP work and the reply
 * checks to record_resource. Creating and updating build their JSON through the same helper, so
 * both send the same four keys. The methods return the helper's task directly and await nothing
 * themselves, so a failure reaches whoever awaits that task.
 */
#include "services/categorias_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/catalog_list_query.h"
#include "services/record_resource.h"

namespace {

const QString categoriasPath = QStringLiteral("/categorias");

Json categoriaBody(const QString &nombre, const std::optional<QString> &descripcion, bool publicadoCatalogo,
    const std::optional<QString> &catalogoSlug)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
    // A missing optional becomes JSON null and the key stays in the body, while a present but
    // empty text is sent as "". For example ("Bebidas", none, true, none) gives nombre "Bebidas",
    // descripcion null, publicado_catalogo true and catalogo_slug null.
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
    return record_resource::list(m_client, categoriasPath, catalogListQuery(perPage, busqueda, page), splitPage);
}

QCoro::Task<Json> CategoriasService::obtenerCategoria(qint64 id)
{
    return record_resource::one(m_client, categoriasPath, id);
}

QCoro::Task<Json> CategoriasService::crearCategoria(const QString &nombre, const std::optional<QString> &descripcion,
    bool publicadoCatalogo, const std::optional<QString> &catalogoSlug)
{
    return record_resource::create(
        m_client, categoriasPath, categoriaBody(nombre, descripcion, publicadoCatalogo, catalogoSlug));
}

QCoro::Task<Json> CategoriasService::actualizarCategoria(qint64 id, const QString &nombre,
    const std::optional<QString> &descripcion, bool publicadoCatalogo, const std::optional<QString> &catalogoSlug)
{
    // An update sends the full body, so a caller changing only the name must pass the current
    // description and slug too, or they go out as null.
    return record_resource::update(
        m_client, categoriasPath, id, categoriaBody(nombre, descripcion, publicadoCatalogo, catalogoSlug));
}

QCoro::Task<void> CategoriasService::eliminarCategoria(qint64 id)
{
    return record_resource::remove(m_client, categoriasPath, id);
}
