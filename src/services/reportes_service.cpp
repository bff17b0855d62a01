/*
 * Asks the backend for its computed reports and returns the reply object as it came. The four
 * reports that need just a date range share dateRange; the others build their own query or body.
 * Each reply passes through reportBody before it is returned, so a caller receives an object or an
 * exception.
 */
#include "services/reportes_service.h"

#include "core/api_client.h"
#include "data/app_error.h"
#include "data/json_cast.h"

namespace {

// Checks the outer type and nothing else: {} passes, while a list, a text or null throws.
Json reportBody(const Json &body)
{
    if (!body.is_object())
        throw PlainError(QStringLiteral("Respuesta inválida del reporte"));
    return body;
}

Query dates(const QString &fechaDesde, const QString &fechaHasta)
{
    Query query;
    addQuery(query, QStringLiteral("fecha_desde"), fechaDesde);
    addQuery(query, QStringLiteral("fecha_hasta"), fechaHasta);
    return query;
}

// "12" gives the number 12 and "abc" gives null. The caller stores either result, so an unreadable
// id stays in the body as null and is not left out.
Json idFromText(const QString &text)
{
    const auto id = parseIntText(text);
    return id ? Json(*id) : Json();
}

}

ReportesService::ReportesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

// Its parameters are copies on purpose. The report methods return this task without awaiting it,
// so their own parameters are gone while the request may still be running; references here would
// dangle.
QCoro::Task<Json> ReportesService::dateRange(QString path, QString fechaDesde, QString fechaHasta)
{
    const ApiResponse response = co_await m_client->get(path, dates(fechaDesde, fechaHasta));
    co_return reportBody(response.body);
}

QCoro::Task<Json> ReportesService::obtenerDetallesVentas(QString fechaDesde, QString fechaHasta)
{
    // Not a coroutine itself: it passes on the task of dateRange, which delivers the result or the
    // exception.
    return dateRange(QStringLiteral("/reportes/detalles-ventas"), fechaDesde, fechaHasta);
}

QCoro::Task<Json> ReportesService::obtenerVentasFacturas(QString fechaDesde, QString fechaHasta)
{
    return dateRange(QStringLiteral("/reportes/ventas-facturas"), fechaDesde, fechaHasta);
}

QCoro::Task<Json> ReportesService::obtenerComprasGastos(QString fechaDesde, QString fechaHasta)
{
    return dateRange(QStringLiteral("/reportes/compras-gastos"), fechaDesde, fechaHasta);
}

QCoro::Task<Json> ReportesService::obtenerGanancias(QString fechaDesde, QString fechaHasta)
{
    return dateRange(QStringLiteral("/reportes/ganancias"), fechaDesde, fechaHasta);
}

QCoro::Task<Json> ReportesService::obtenerClientesSaldoFavor(QString q)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), q);
    const ApiResponse response = co_await m_client->get(QStringLiteral("/reportes/clientes-saldo-favor"), query);
    co_return reportBody(response.body);
}

QCoro::Task<Json> ReportesService::obtenerBalanceIngredientesProductos(
    QString fechaDesde, QString fechaHasta, QString sucursalId)
{
    Query query = dates(fechaDesde, fechaHasta);
    // The default branch text "all" adds no filter, so a call with two dates sends the dates
    // alone.
    addFilter(query, QStringLiteral("sucursal_id"), sucursalId, true);
    const ApiResponse response
        = co_await m_client->get(QStringLiteral("/reportes/balance-ingredientes-productos"), query);
    co_return reportBody(response.body);
}

QCoro::Task<Json> ReportesService::obtenerVentasPorAtributos(QString fechaDesde, QString fechaHasta,
    std::optional<QString> categoriaId, std::optional<QString> marcaId, Json atributos)
{
    Json body = Json::object();
    body["fecha_desde"] = toStd(fechaDesde);
    body["fecha_hasta"] = toStd(fechaHasta);
    // No value and an empty text both leave the key out. A text of blanks is not empty, so it
    // still goes through idFromText.
    if (categoriaId && !categoriaId->isEmpty())
        body["categoria_id"] = idFromText(*categoriaId);
    if (marcaId && !marcaId->isEmpty())
        body["marca_id"] = idFromText(*marcaId);
    // Goes in as given, whatever its type; the key is there even when the value is null.
    body["atributos"] = std::move(atributos);
    const ApiResponse response = co_await m_client->postIdempotent(QStringLiteral("/reportes/ventas-atributos"), body);
    co_return reportBody(response.body);
}
