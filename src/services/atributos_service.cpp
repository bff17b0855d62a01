/*
 * Lists, creates, renames and deletes product attributes through record_resource, and asks the
 * client directly for the choices of the attribute screen, since that address is not a plain
 * record one. Both writes share one body builder, so they send the same shape.
 */
#include "services/atributos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

const QString atributosPath = QStringLiteral("/atributos");

// The name goes out as typed: unlike the search text it is not trimmed, so " Color " keeps its
// spaces and an empty name is sent as "".
Json nombreBody(const QString &nombre)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
    return body;
}

} // namespace

AtributosService::AtributosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> AtributosService::listarAtributos(const QString &busqueda, int page)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), busqueda);
    addQuery(query, QStringLiteral("page"), QString::number(page));
    // The page size is fixed here, so page 3 asks for the attributes 51 to 75.
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("25"));
    return record_resource::list(m_client, atributosPath, query, splitPage);
}

QCoro::Task<Json> AtributosService::obtenerForaneas(std::optional<qint64> categoriaId)
{
    Query query;
    addFilter(query, QStringLiteral("categoria_id"), categoriaId);
    const ApiResponse reply = co_await m_client->get(atributosPath + QStringLiteral("/foraneas"), query);
    // Only the shape of the reply is forgiven; a failure raised by the get above passes through to
    // the caller.
    co_return objectOrEmpty(reply.body);
}

QCoro::Task<Json> AtributosService::crearAtributo(const QString &nombre)
{
    return record_resource::create(m_client, atributosPath, nombreBody(nombre));
}

QCoro::Task<Json> AtributosService::actualizarAtributo(qint64 id, const QString &nombre)
{
    return record_resource::update(m_client, atributosPath, id, nombreBody(nombre));
}

QCoro::Task<void> AtributosService::eliminarAtributo(qint64 id)
{
    return record_resource::remove(m_client, atributosPath, id);
}
