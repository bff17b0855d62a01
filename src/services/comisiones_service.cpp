/*
 * Fetches commission movements, optionally for one employee, and reports through Loaded whether
 * the reply held a usable list.
 */
#include "services/comisiones_service.h"

#include "core/api_client.h"
#include "services/record_resource.h"

ComisionesService::ComisionesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> ComisionesService::listarComisiones(std::optional<qint64> empleado)
{
    Query query;
    // The key is added in both cases; employee 12 gives the text "12", no employee gives no value.
    addQuery(query, QStringLiteral("empleado_id"),
        empleado ? std::optional<QString>(QString::number(*empleado)) : std::nullopt);
    const ApiResponse response = co_await m_client->get(QStringLiteral("/movimientos-comisiones"), query);
    co_return record_resource::loadedList(response.body);
}
