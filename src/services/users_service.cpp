/*
 * Turns replies about user accounts into shapes the screens can rely on. Reading, creating and
 * updating one account go through the shared record_resource calls, while the lists are requested
 * and reshaped here. The role and employee lists come back as Loaded, which keeps a reply of the
 * wrong kind apart from a list that is really empty.
 */
#include "services/users_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

UsersService::UsersService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> UsersService::obtenerUsuarios(int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("15"));
    const ApiResponse response = co_await m_client->get(QStringLiteral("/users"), query);
    // The page size here must match the "per_page" text sent above, since a bare list gets its
    // paging fields from these options: four users for page 3 give current page 3, last page 1 and
    // total 4.
    co_return wrappedPage(response.body, WrappedPageOptions { .page = page, .perPage = 15, .addLinks = true });
}

QCoro::Task<Json> UsersService::obtenerUsuario(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/users"), id);
}

QCoro::Task<Json> UsersService::crearUsuario(Json body)
{
    return record_resource::create(m_client, QStringLiteral("/users"), body, objectOrWrapped);
}

QCoro::Task<Json> UsersService::actualizarUsuario(qint64 id, Json body)
{
    return record_resource::update(m_client, QStringLiteral("/users"), id, body, objectOrWrapped);
}

QCoro::Task<Loaded<Json>> UsersService::obtenerRoles()
{
    const ApiResponse response = co_await m_client->get(QStringLiteral("/users/roles"));
    // An empty list passes this check and counts as loaded; an object or null does not.
    if (!response.body.is_array())
        co_return Loaded<Json>::missing(Json::array());
    Json roles = Json::array();
    for (const Json &role : response.body) {
        if (role.is_object())
            roles.push_back(role);
    }
    co_return Loaded<Json>::of(std::move(roles));
}

QCoro::Task<Loaded<Json>> UsersService::obtenerEmpleados(std::optional<qint64> usuarioId)
{
    Query query;
    addFilter(query, QStringLiteral("usuario_id"), usuarioId);
    const ApiResponse response = co_await m_client->get(QStringLiteral("/users/empleados"), query);
    if (!response.body.is_array())
        co_return Loaded<Json>::missing(Json::array());
    Json empleados = Json::array();
    for (const Json &element : response.body) {
        if (!element.is_object())
            continue;
        // Built anew instead of copied, so other keys of the reply are dropped and absent ones
        // become null: {"id": 4, "cargo": 2} keeps "id" 4 and has null for the other four keys.
        Json empleado = Json::object();
        for (const char *key : { "id", "nombre", "apellido", "identidad", "usuario_id" })
            empleado[key] = valueAt(element, key);
        empleados.push_back(std::move(empleado));
    }
    co_return Loaded<Json>::of(std::move(empleados));
}
