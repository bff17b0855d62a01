/*
 * Brings brand replies of differing shapes into one page form and sends brand edits with a fixed
 * pair of keys. The list request hands brandPage to record_resource as its reply reader, so
 * screens can rely on "data" being an array and "meta" an object. Create and update share
 * marcaBody and so send the same keys.
 */
#include "services/marcas_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

const QString marcasPath = QStringLiteral("/marcas");

// "descripcion" is always present: no value gives null, while an empty text stays an empty string.
// Neither text is trimmed here.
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
    // Looked up before the shape of body is known, so valueAt is also called on lists and scalars;
    // the test below decides whether the result counts.
    const Json &data = valueAt(body, "data");
    if (body.is_object() && data.is_array()) {
        const Json &meta = valueAt(body, "meta");
        page["data"] = data;
        // A "meta" object is kept whole, even if it lacks some keys. Without one, {"data": [a, b]}
        // gets page 1 of 1 with a total of 2.
        page["meta"] = meta.is_object() ? meta : onePageMeta(data.size());
    } else if (body.is_array()) {
        page["data"] = body;
        page["meta"] = onePageMeta(body.size());
    } else {
        // Reached by an object whose "data" is not a list as well as by null or scalar bodies; all
        // of them read as an empty page.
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
    return record_resource::list(m_client, marcasPath, query, &MarcasService::brandPage);
}

QCoro::Task<Json> MarcasService::obtenerMarca(qint64 id)
{
    return record_resource::one(m_client, marcasPath, id);
}

QCoro::Task<Json> MarcasService::crearMarca(const QString &nombre, const std::optional<QString> &descripcion)
{
    return record_resource::create(m_client, marcasPath, marcaBody(nombre, descripcion));
}

QCoro::Task<Json> MarcasService::actualizarMarca(
    qint64 id, const QString &nombre, const std::optional<QString> &descripcion)
{
    return record_resource::update(m_client, marcasPath, id, marcaBody(nombre, descripcion));
}

QCoro::Task<void> MarcasService::eliminarMarca(qint64 id)
{
    return record_resource::remove(m_client, marcasPath, id);
}
