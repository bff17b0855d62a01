#include "services/mesas_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

MesasService::MesasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> MesasService::obtenerMesas(const QString &busqueda)
{
    Query query;
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/mesas"), query);
    co_return listOrDataList(reply.body);
}

QCoro::Task<Json> MesasService::obtenerMesa(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/mesas/") + QString::number(id));
    co_return rawBody(reply.body);
}

QCoro::Task<Json> MesasService::agregarMesa(const MultipartForm &form)
{
    const ApiResponse reply = co_await m_client->postForm(QStringLiteral("/mesas/store"), form);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> MesasService::editarMesa(qint64 id, const MultipartForm &form)
{
    const ApiResponse reply = co_await m_client->postForm(QStringLiteral("/mesas/update/") + QString::number(id), form);
    co_return rawBody(reply.body);
}
