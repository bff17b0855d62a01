/*
 * Reads and changes customer subscriptions, their renewals and the plans behind them, under one
 * root path. Each call builds its query or body, awaits a single request and reduces the reply to
 * an object. Creation and update share a body builder for subscriptions and another for plans, so
 * a new form field is added there once. Nothing is caught here: whatever a request throws reaches
 * the code awaiting the task.
 */
#include "services/suscripciones_clientes_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {

const QString suscripcionesClientesPath = QStringLiteral("/suscripciones-clientes");

// The caller supplies the slashes around the id: prefix "/suscripciones-clientes/", id 7 and
// suffix "/renovar" give "/suscripciones-clientes/7/renovar".
QString withId(const QString &prefix, qint64 id, const QString &suffix = {})
{
    return prefix + QString::number(id) + suffix;
}

// The update flag decides what happens to fields without a value. With a blank proximoPago and no
// diaCobro, a creation body lacks both keys, while an update body carries "proximo_pago" as the
// blank text and "dia_cobro" as null.
Json subscriptionBody(const SuscripcionDatos &d, bool update)
{
    Body body;
    body.always("cliente_id", d.clienteId).always("plan_id", d.planId).always("fecha_inicio", d.fechaInicio);
    if (update)
        body.always("proximo_pago", d.proximoPago);
    else
        body.ifNotBlank("proximo_pago", d.proximoPago);
    if (update) // a cleared value goes as cleared, or the stored one would stay
        body.always("dia_cobro", d.diaCobro).always("monto_personalizado", d.montoPersonalizado);
    else
        body.ifGiven("dia_cobro", d.diaCobro).ifGiven("monto_personalizado", d.montoPersonalizado);
    body.always("aplicar_mora", d.aplicarMora).always("estado", d.estado);
    // Emptied notes must reach the server on update for the same reason as the cleared values
    // above; on creation there is nothing to clear.
    if (update)
        body.always("notas", d.notas);
    else
        body.ifNotBlank("notas", d.notas);
    return body.json();
}

// Used for update as well as creation, and a missing value goes as null instead of being skipped.
// A caller editing one field must therefore fill in the other six from the stored plan.
Json planBody(const PlanDatos &d)
{
    return Body()
        .always("nombre", d.nombre)
        .always("descripcion", d.descripcion)
        .always("precio_mensual", d.precioMensual)
        .always("intervalo_meses", d.intervaloMeses)
        .always("tasa_mora", d.tasaMora)
        .always("impuesto_id", d.impuestoId)
        .always("activo", d.activo)
        .json();
}

}

SuscripcionesClientesService::SuscripcionesClientesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> SuscripcionesClientesService::obtenerSuscripciones(
    int page, const QString &busqueda, const QString &estado, const QString &planId)
{
    // The text parameters are references, and a coroutine keeps only the reference, not the
    // string. They are read into the query before the first co_await, since the caller's strings
    // may be gone when the coroutine resumes; keep it that way.
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("20"));
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("estado"), estado, true);
    addFilter(query, QStringLiteral("plan_id"), planId, true);
    const ApiResponse response = co_await m_client->get(suscripcionesClientesPath, query);
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Loaded<Json>> SuscripcionesClientesService::obtenerPlanes(
    int page, const QString &busqueda, const QString &activo)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("20"));
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    // Like the other filter arguments this is text, not a flag, so that "all" can stand beside the
    // real values.
    addFilter(query, QStringLiteral("activo"), activo, true);
    const ApiResponse response = co_await m_client->get(suscripcionesClientesPath + QStringLiteral("/planes"), query);
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Loaded<Json>> SuscripcionesClientesService::obtenerForaneas()
{
    // No page or search is sent: the lookup tables are asked for in one request.
    const ApiResponse response = co_await m_client->get(suscripcionesClientesPath + QStringLiteral("/foraneas"));
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Loaded<Json>> SuscripcionesClientesService::obtenerRenovaciones(qint64 id)
{
    // The page is fixed, so a subscription with more than 20 renewals shows one page of them
    // through this call.
    Query query;
    addQuery(query, QStringLiteral("page"), QStringLiteral("1"));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("20"));
    const ApiResponse response = co_await m_client->get(
        withId(suscripcionesClientesPath + QLatin1Char('/'), id, QStringLiteral("/renovaciones")), query);
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::crearSuscripcion(SuscripcionDatos datos)
{
    // The body is a temporary inside the awaited expression and so lives until the reply has
    // arrived. The datos parameter is taken by value and stays in the coroutine's own frame.
    const ApiResponse response
        = co_await m_client->post(suscripcionesClientesPath + QStringLiteral("/store"), subscriptionBody(datos, false));
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::actualizarSuscripcion(qint64 id, SuscripcionDatos datos)
{
    // The id travels in the path only; the body does not repeat it.
    const ApiResponse response = co_await m_client->post(
        withId(suscripcionesClientesPath + QStringLiteral("/update/"), id), subscriptionBody(datos, true));
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::eliminarSuscripcion(qint64 id)
{
    const ApiResponse response = co_await m_client->del(withId(suscripcionesClientesPath + QLatin1Char('/'), id));
    // A reply of another shape also gives an empty object, so an empty result does not by itself
    // mean that the deletion failed.
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::renovarSuscripcion(
    qint64 id, const QString &fechaPago, bool registrarMora, const QString &observacion)
{
    // Built before the co_await because fechaPago and observacion are references. With both blank
    // the body is just "registrar_mora".
    const Json body = Body()
                          .ifNotBlank("fecha_pago", fechaPago)
                          .always("registrar_mora", registrarMora)
                          .ifNotBlank("observacion", observacion)
                          .json();
    const ApiResponse response = co_await m_client->post(
        withId(suscripcionesClientesPath + QLatin1Char('/'), id, QStringLiteral("/renovar")), body);
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::renovarFacturarSuscripcion(qint64 id, RenovacionFacturaDatos datos)
{
    // The first three keys follow the same rules as in renovarSuscripcion, so a change to one
    // belongs in the other too. An absent montoEntregado leaves its key out instead of sending
    // null.
    const Json body = Body()
                          .ifNotBlank("fecha_pago", datos.fechaPago)
                          .always("registrar_mora", datos.registrarMora)
                          .ifNotBlank("observacion", datos.observacion)
                          .always("tipo_documento", datos.tipoDocumento)
                          .always("metodo_pago", datos.metodoPago)
                          .ifGiven("monto_entregado", datos.montoEntregado)
                          .ifNotBlank("referencia", datos.referencia)
                          .json();
    const ApiResponse response = co_await m_client->post(
        withId(suscripcionesClientesPath + QLatin1Char('/'), id, QStringLiteral("/renovar-facturar")), body);
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::crearPlan(PlanDatos datos)
{
    // Plans live one level below the subscriptions, so "/planes" must stay in the path: without it
    // the request would go to the subscription's own "/store".
    const ApiResponse response
        = co_await m_client->post(suscripcionesClientesPath + QStringLiteral("/planes/store"), planBody(datos));
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::actualizarPlan(qint64 id, PlanDatos datos)
{
    const ApiResponse response = co_await m_client->post(
        withId(suscripcionesClientesPath + QStringLiteral("/planes/update/"), id), planBody(datos));
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Json> SuscripcionesClientesService::eliminarPlan(qint64 id)
{
    // Deletion has no verb in its path: plan 7 is "/planes/7", whereas its update goes to
    // "/planes/update/7".
    const ApiResponse response
        = co_await m_client->del(withId(suscripcionesClientesPath + QStringLiteral("/planes/"), id));
    co_return objectOrEmpty(response.body);
}
