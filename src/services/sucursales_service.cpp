/*
 * Lists, reads, creates and edits branches through the shared ApiClient. The list call builds its
 * query itself and turns a failure into an empty page, while the single-record calls hand path, id
 * and body to record_resource and catch nothing themselves.
 */
#include "services/sucursales_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

SucursalesService::SucursalesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> SucursalesService::obtenerSucursales(SucursalesListOptions options)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(options.page));
    addQuery(query, QStringLiteral("per_page"), QString::number(options.perPage));
    addPlainSearch(query, QStringLiteral("busqueda"), options.busqueda);
    // The try covers the reading of the reply as well as the request. The empty catch falls
    // through to the empty page below, so the caller learns of a failure only from the not-loaded
    // mark.
    try {
        const ApiResponse response = co_await m_client->get(QStringLiteral("/sucursales"), query);
        if (response.body.is_object())
            co_return Loaded<Json>::of(guardedPage(response.body));
        co_return Loaded<Json>::missing(guardedPage(response.body));
    } catch (...) {
    }
    co_return Loaded<Json>::missing(emptyGuardedPage());
}

QCoro::Task<Json> SucursalesService::obtenerSucursal(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/sucursales"), id);
}

QCoro::Task<Json> SucursalesService::crearSucursal(std::optional<QString> nombre, std::optional<QString> direccion,
    std::optional<QString> telefono, std::optional<QString> email)
{
    // With nothing given, the body still holds "direccion" and "telefono", both null, while
    // "nombre" and "email" are absent.
    const Json body = Body()
                          .ifNotBlank("nombre", nombre)
                          .always("direccion", direccion)
                          .always("telefono", telefono)
                          .ifNotBlank("email", email)
                          .json();
    return record_resource::create(m_client, QStringLiteral("/sucursales"), body);
}

QCoro::Task<Json> SucursalesService::editarSucursal(qint64 id, std::optional<QString> nombre,
    std::optional<QString> direccion, std::optional<QString> telefono, std::optional<QString> email)
{
    // A blank field is not sent, so this call cannot tell the server that a text was cleared; an
    // empty "direccion" is sent by crearSucursal but left out here.
    const Json body = Body()
                          .ifNotBlank("nombre", nombre)
                          .ifNotBlank("direccion", direccion)
                          .ifNotBlank("telefono", telefono)
                          .ifNotBlank("email", email)
                          .json();
    return record_resource::update(m_client, QStringLiteral("/sucursales"), id, body);
}
