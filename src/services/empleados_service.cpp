/*
 * Sends the employee requests under "/empleados" and shapes their replies. The reads build their
 * query or path here and reduce the reply to a page, an object or a record, while the two form
 * posts are delegated to record_resource with rawBody as the reader of the reply. The service
 * holds no state besides the client.
 */
#include "services/empleados_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

EmpleadosService::EmpleadosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> EmpleadosService::obtenerEmpleados(EmpleadosListOptions options)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(options.page));
    addQuery(query, QStringLiteral("orden"), options.orden);
    addQuery(query, QStringLiteral("per_page"), QString::number(options.perPage));
    addPlainSearch(query, QStringLiteral("busqueda"), options.busqueda);
    // The trailing true leaves the filter out for "all", the default of both options, so a default
    // call sends neither.
    addFilter(query, QStringLiteral("sucursal_id"), options.sucursal_id, true);
    addFilter(query, QStringLiteral("departamento_id"), options.departamento_id, true);
    const ApiResponse response = co_await m_client->get(QStringLiteral("/empleados"), query);
    // A bare list says nothing of its page or size, so the values asked for are handed on to fill
    // "meta".
    co_return wrappedPage(
        response.body, WrappedPageOptions { .page = options.page, .perPage = options.perPage, .addLinks = true });
}

QCoro::Task<Loaded<Json>> EmpleadosService::obtenerTablasForaneas(std::optional<qint64> empleadoId)
{
    Query query;
    addFilter(query, QStringLiteral("empleado_id"), empleadoId);
    const ApiResponse response = co_await m_client->get(QStringLiteral("/empleados/foraneas"), query);
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Json> EmpleadosService::obtenerEmpleado(qint64 id)
{
    const ApiResponse response = co_await m_client->get(QStringLiteral("/empleados/") + QString::number(id));
    const Json &data = valueAt(response.body, "data");
    // {"data": {"id": 7}} gives {"id": 7}, while {"id": 7} or {"data": null} comes back whole.
    if (response.body.is_object() && data.is_object())
        co_return data;
    co_return rawBody(response.body);
}

QCoro::Task<Json> EmpleadosService::agregarEmpleado(MultipartForm form)
{
    return record_resource::create(m_client, QStringLiteral("/empleados"), form, rawBody);
}

QCoro::Task<Json> EmpleadosService::editarEmpleado(qint64 id, MultipartForm form)
{
    return record_resource::update(m_client, QStringLiteral("/empleados"), id, form, rawBody);
}
