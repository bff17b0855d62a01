/*
 * Turns each supplies operation into one request through the shared client and hands the reply on
 * with almost no reshaping. Reads go through rawBody, while writes return the whole ApiResponse,
 * so callers of the two kinds check results differently. No call leaves state behind for the next,
 * so they can be made in any order.
 */
#include "services/insumos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

InsumosService::InsumosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> InsumosService::obtenerInsumos(const QString &busqueda, int page, int perPage)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage));
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    // Not a coroutine: the task made by record_resource is returned as it is. Using co_await in
    // this method would also mean changing this return to co_return.
    return record_resource::list(m_client, QStringLiteral("/insumos"), query, rawBody);
}

QCoro::Task<Json> InsumosService::obtenerInsumo(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/insumos"), id, rawBody);
}

QCoro::Task<ApiResponse> InsumosService::crearInsumo(const Json &data)
{
    co_return co_await m_client->postLenient(QStringLiteral("/insumos/store"), data);
}

QCoro::Task<ApiResponse> InsumosService::actualizarInsumo(qint64 id, const Json &data)
{
    co_return co_await m_client->postLenient(QStringLiteral("/insumos/update/") + QString::number(id), data);
}

QCoro::Task<ApiResponse> InsumosService::eliminarInsumo(qint64 id)
{
    co_return co_await m_client->delLenient(QStringLiteral("/insumos/") + QString::number(id));
}

QCoro::Task<ApiResponse> InsumosService::registrarUsoInsumos(qint64 ventaId, const Json &insumos)
{
    Json body = Json::object();
    body["id_venta"] = ventaId;
    // The list is nested as given, with no check of its entries, so an empty one is posted too.
    body["insumos"] = insumos;
    co_return co_await m_client->postLenient(QStringLiteral("/insumos/registrar-uso"), body);
}

QCoro::Task<Json> InsumosService::historialVenta(qint64 ventaId)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/insumos/historial/") + QString::number(ventaId));
    co_return rawBody(reply.body);
}

QCoro::Task<ApiResponse> InsumosService::eliminarUsoVenta(qint64 id)
{
    // This id names one recorded use, not the sale that registrarUsoInsumos and historialVenta
    // take.
    co_return co_await m_client->delLenient(QStringLiteral("/insumos/uso/") + QString::number(id));
}
