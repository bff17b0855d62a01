/*
 * Fetches the dashboard summary with one GET and maps its JSON object to a DashboardResumen,
 * checking the status before the body.
 */
#include "services/dashboard_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

DashboardService::DashboardService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<DashboardResumen> DashboardService::obtenerResumen(QString fechaDesde, QString fechaHasta)
{
    Query query;
    addFilter(query, QStringLiteral("fecha_desde"), fechaDesde);
    addFilter(query, QStringLiteral("fecha_hasta"), fechaHasta);
    const ApiResponse response = co_await m_client->get(QStringLiteral("/dashboard/resumen"), query);
    // Even another success status, such as 204, ends here and never reaches fromMap.
    status200Only(response.status);
    co_return DashboardResumen::fromMap(objectBody(response.body));
}
