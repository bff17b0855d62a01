#include "services/puntos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

PuntosService::PuntosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> PuntosService::getConfiguracion()
{
    // Handed back, not awaited: GCC 12 destroys a capturing lambda passed by
    // value to a coroutine inside a co_await expression twice.
    auto client = m_client;
    return emptyOnFailure(
        [client]() -> QCoro::Task<Json> {
            const ApiResponse reply = co_await client->get(QStringLiteral("/puntos/configuracion"));
            co_return rawBody(reply.body);
        },
        Json::object());
}

QCoro::Task<Json> PuntosService::leerConfiguracion()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/puntos/configuracion"));
    co_return rawBody(reply.body);
}

QCoro::Task<Json> PuntosService::updateConfiguracion(qint64 id, const Json &data)
{
    return record_resource::update(m_client, QStringLiteral("/puntos"), id, data, rawBody);
}
