#include "services/clientes_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

ClientesService::ClientesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ClientesService::obtenerClientes(
    const QString &busqueda, const QString &orden, int page, const QString &tipoCliente)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("orden"), orden);
    addFilter(query, QStringLiteral("tipo_cliente"), tipoCliente);
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    return emptyOnFailure(
        [client, query]() -> QCoro::Task<Json> {
            const ApiResponse reply = co_await client->get(QStringLiteral("/clientes"), query);
            co_return rawBody(reply.body);
        },
        Json::array());
}

QCoro::Task<Json> ClientesService::obtenerClientesPOS()
{
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    return emptyOnFailure(
        [client]() -> QCoro::Task<Json> {
            const ApiResponse reply = co_await client->get(QStringLiteral("/clientes/clientesPOS"));
            co_return objectBody(reply.body);
        },
        Json::object());
}

QCoro::Task<Json> ClientesService::obtenerCliente(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/clientes"), id, rawBody);
}

QCoro::Task<Json> ClientesService::agregarCliente(const MultipartForm &form)
{
    return record_resource::create(m_client, QStringLiteral("/clientes"), form, rawBody);
}

QCoro::Task<Json> ClientesService::editarCliente(qint64 id, const MultipartForm &form)
{
    return record_resource::update(m_client, QStringLiteral("/clientes"), id, form, rawBody);
}

QCoro::Task<QList<HistoryEntry>> ClientesService::listarHistorial(const QString &id)
{
    const ApiResponse reply
        = co_await m_client->get(QStringLiteral("/clientes/") + encodePathSegment(id) + QStringLiteral("/history"));
    co_return modelList<HistoryEntry>(
        reply.body, &HistoryEntry::fromJson, QStringLiteral("Respuesta inválida del servidor"));
}

QCoro::Task<Json> ClientesService::listOrNothing(const QString &path)
{
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    return emptyOnFailure(
        [client, path]() -> QCoro::Task<Json> {
            const ApiResponse reply = co_await client->get(path);
            co_return reply.body.is_array() ? reply.body : Json::array();
        },
        Json::array());
}

QCoro::Task<Json> ClientesService::paises()
{
    return listOrNothing(QStringLiteral("/geo/paises"));
}

QCoro::Task<Json> ClientesService::departamentos(qint64 paisId)
{
    return listOrNothing(QStringLiteral("/geo/") + QString::number(paisId) + QStringLiteral("/departamentos"));
}

QCoro::Task<Json> ClientesService::ciudades(qint64 departamentoId)
{
    return listOrNothing(QStringLiteral("/geo/") + QString::number(departamentoId) + QStringLiteral("/ciudades"));
}
