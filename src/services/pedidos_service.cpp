/*
 * Builds the order requests from one base path and hands each to record_resource, returning that
 * helper's task directly. None of these functions is a coroutine itself, so there is no co_await
 * here to wrap in a try block. The only state is the shared client.
 */
#include "services/pedidos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {
const QString pedidosPath = QStringLiteral("/pedidos");
}

PedidosService::PedidosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> PedidosService::listarPedidos(QString q, int page)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), q);
    addQuery(query, QStringLiteral("page"), QString::number(page));
    return record_resource::list(m_client, pedidosPath, query, splitPage);
}

QCoro::Task<Json> PedidosService::obtenerPedido(qint64 id)
{
    return record_resource::one(m_client, pedidosPath, id);
}

QCoro::Task<Json> PedidosService::crearPedido(Json body)
{
    // body is a by-value parameter, so moving it on leaves the caller's own object alone.
    return record_resource::create(m_client, pedidosPath, std::move(body));
}

QCoro::Task<Json> PedidosService::actualizarPedido(qint64 id, Json body)
{
    return record_resource::update(m_client, pedidosPath, id, std::move(body));
}
