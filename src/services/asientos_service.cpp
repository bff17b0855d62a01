#include "services/asientos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

AsientosService::AsientosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> AsientosService::obtenerAsientos(const QString &busqueda, int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("50"));
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/asientos"), query);
    co_return normalisedPage(reply.body);
}

QCoro::Task<Json> AsientosService::obtenerAsiento(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/asientos/") + QString::number(id));
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> AsientosService::crearAsiento(const Json &body)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/asientos/store"), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<Json> AsientosService::editarAsiento(qint64 id, const Json &body)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/asientos/update/") + QString::number(id), body);
    co_return normalisedBody(reply.body);
}

QCoro::Task<void> AsientosService::eliminarAsiento(qint64 id)
{
    co_await m_client->del(QStringLiteral("/asientos/") + QString::number(id));
}
