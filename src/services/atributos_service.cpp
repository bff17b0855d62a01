#include "services/atributos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

namespace {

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
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("25"));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/atributos"), query);
    co_return splitPage(reply.body);
}

QCoro::Task<Json> AtributosService::obtenerForaneas(std::optional<qint64> categoriaId)
{
    Query query;
    addFilter(query, QStringLiteral("categoria_id"), categoriaId);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/atributos/foraneas"), query);
    co_return objectOrEmpty(reply.body);
}

QCoro::Task<Json> AtributosService::crearAtributo(const QString &nombre)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/atributos/store"), nombreBody(nombre));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> AtributosService::actualizarAtributo(qint64 id, const QString &nombre)
{
    const ApiResponse reply
        = co_await m_client->post(QStringLiteral("/atributos/update/") + QString::number(id), nombreBody(nombre));
    co_return objectBody(reply.body);
}

QCoro::Task<void> AtributosService::eliminarAtributo(qint64 id)
{
    co_await m_client->del(QStringLiteral("/atributos/") + QString::number(id));
}
