/*
 * Exchanges currencies with the backend, normalising reply bodies before their shape is judged.
 * The paged list and the one-record calls share monedaObject and require an object, whereas the
 * unpaged list accepts several shapes. Create and update build their bodies separately because
 * they treat blank texts differently.
 */
#include "services/monedas_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {

// The cast throws for a body that is no object. After a create or update this happens once the
// server has answered, so a failure here does not prove that nothing was stored.
Json monedaObject(const Json &body)
{
    return asStringKeyedMap(normalisedBody(body));
}

} // namespace

MonedasService::MonedasService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> MonedasService::listarMonedas()
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/monedas"));
    co_return listOrDataList(normalisedBody(reply.body));
}

QCoro::Task<Json> MonedasService::obtenerMonedas(const QString &busqueda, int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("50"));
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    // A bare list makes this call fail, although listarMonedas accepts one.
    return record_resource::list(m_client, QStringLiteral("/monedas"), query, monedaObject);
}

QCoro::Task<Json> MonedasService::obtenerMoneda(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/monedas"), id, monedaObject);
}

QCoro::Task<Json> MonedasService::crearMoneda(const DatosMoneda &moneda)
{
    Json body = Json::object();
    body["nombre"] = toStd(moneda.nombre);
    if (const QString plural = moneda.nombrePlural.trimmed(); !plural.isEmpty())
        body["nombre_plural"] = toStd(plural);
    if (const QString simbolo = moneda.simbolo.trimmed(); !simbolo.isEmpty())
        body["simbolo"] = toStd(simbolo);
    body["codigo"] = toStd(moneda.codigo);
    // Already a Json value, so 20 stays an integer and 17.5 a real. Passing it through a double
    // would send 20.0.
    body["tasa_cambio"] = moneda.tasaCambio;
    body["es_predeterminada"] = moneda.esPredeterminada;
    return record_resource::create(m_client, QStringLiteral("/monedas"), body, monedaObject);
}

QCoro::Task<Json> MonedasService::actualizarMoneda(qint64 id, const DatosMoneda &moneda)
{
    Json body = Json::object();
    body["nombre"] = toStd(moneda.nombre);
    // Blank texts are sent here, unlike in crearMoneda: a cleared symbol goes as "" instead of
    // being left out, so the server can see that it was emptied.
    body["nombre_plural"] = toStd(moneda.nombrePlural);
    body["simbolo"] = toStd(moneda.simbolo);
    body["codigo"] = toStd(moneda.codigo);
    body["tasa_cambio"] = moneda.tasaCambio;
    body["es_predeterminada"] = moneda.esPredeterminada;
    return record_resource::update(m_client, QStringLiteral("/monedas"), id, body, monedaObject);
}

QCoro::Task<void> MonedasService::eliminarMoneda(qint64 id)
{
    return record_resource::remove(m_client, QStringLiteral("/monedas"), id);
}
