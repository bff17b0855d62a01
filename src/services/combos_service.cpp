#include "services/combos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

CombosService::CombosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> CombosService::listarCombos()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/combos"));
    co_return listOrDataList(reply.body);
}

QCoro::Task<Json> CombosService::obtenerCombo(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/combos/") + QString::number(id));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> CombosService::crearCombo(const Json &data)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/combos/store"), data);
    co_return objectBody(reply.body);
}

QCoro::Task<Json> CombosService::actualizarCombo(qint64 id, const Json &data)
{
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/combos/update/") + QString::number(id), data);
    co_return objectBody(reply.body);
}

QCoro::Task<Json> CombosService::eliminarCombo(qint64 id)
{
    const ApiResponse reply = co_await m_client->del(QStringLiteral("/combos/") + QString::number(id));
    co_return objectOrEmpty(reply.body);
}

QCoro::Task<Json> CombosService::listarCombosPos()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/pos/combos"));
    co_return listOrDataList(reply.body);
}
