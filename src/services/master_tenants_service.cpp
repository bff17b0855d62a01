/*
 * Sends the console's tenant, plan and notification requests and passes every reply through
 * objectOrWrapped, so callers handle one shape. Lists and creation go through record_resource;
 * state changes and notifications use the client directly. Both lists ask for page 1 only, so the
 * page size is the sole means of asking for more rows.
 */
#include "services/master_tenants_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

MasterTenantsService::MasterTenantsService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> MasterTenantsService::obtenerTenants(
    int perPage, const std::optional<QString> &estado, const std::optional<QString> &busqueda)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QStringLiteral("1"));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage));
    addFilter(query, QStringLiteral("estado"), estado);
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    return record_resource::list(m_client, QStringLiteral("/master/tenants"), query, objectOrWrapped);
}

QCoro::Task<Json> MasterTenantsService::crearTenant(
    const QString &name, const QString &domain, qint64 planId, const QString &email, const QString &phone)
{
    Json body = Json::object();
    body["name"] = toStd(name);
    body["domain"] = toStd(domain);
    body["plan_id"] = planId;
    // Trimming in the test as well as in the value keeps a text of spaces from being sent as an
    // empty field. The name and domain above go untrimmed.
    if (!email.trimmed().isEmpty())
        body["email"] = toStd(email.trimmed());
    if (!phone.trimmed().isEmpty())
        body["phone"] = toStd(phone.trimmed());
    return record_resource::create(m_client, QStringLiteral("/master/tenants"), body, objectOrWrapped);
}

QCoro::Task<Json> MasterTenantsService::actualizarEstadoTenant(const QString &estado, const QString &tenantId)
{
    Json body = Json::object();
    body["estado"] = toStd(estado);
    // Encoding keeps the id within one path segment: a raw "a/b" would add a level to the path and
    // address something else. The id must be read before this co_await suspends, since the numeric
    // overload passes a temporary text.
    const ApiResponse reply = co_await m_client->post(
        QStringLiteral("/master/tenants/") + encodePathSegment(tenantId) + QStringLiteral("/estado"), body);
    co_return objectOrWrapped(reply.body);
}

QCoro::Task<Json> MasterTenantsService::actualizarEstadoTenant(const QString &estado, qint64 tenantId)
{
    // The QString argument selects the text overload, so this does not call itself. QCoro tasks
    // start running at once, which lets that overload use the temporary before it is destroyed at
    // the end of this statement.
    return actualizarEstadoTenant(estado, QString::number(tenantId));
}

QCoro::Task<Json> MasterTenantsService::obtenerPlanes()
{
    Query query;
    addQuery(query, QStringLiteral("page"), QStringLiteral("1"));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("100"));
    return record_resource::list(m_client, QStringLiteral("/master/planes"), query, objectOrWrapped);
}

QCoro::Task<Json> MasterTenantsService::obtenerConfiguracionNtfyMaster()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/master/notifications/ntfy/config"));
    co_return objectOrWrapped(reply.body);
}

QCoro::Task<Json> MasterTenantsService::enviarNotificacionNtfyATenantAdmin(const Json &data)
{
    // The payload goes as the caller built it; no key is checked or added here.
    const ApiResponse reply = co_await m_client->post(QStringLiteral("/master/notifications/ntfy/send"), data);
    co_return objectOrWrapped(reply.body);
}
