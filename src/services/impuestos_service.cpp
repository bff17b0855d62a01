#include "services/impuestos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

namespace {

Json impuestoBody(const QString &nombre, double porcentaje, bool activo)
{
    Json body = Json::object();
    body["nombre"] = toStd(nombre);
    body["porcentaje"] = porcentaje;
    body["activo"] = activo;
    return body;
}

} // namespace

ImpuestosService::ImpuestosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ImpuestosService::listarImpuestos(int page)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("25"));
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/impuestos"), query);
    co_return splitPage(reply.body);
}

QCoro::Task<Json> ImpuestosService::obtenerImpuesto(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/impuestos/") + QString::number(id));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> ImpuestosService::crearImpuesto(const QString &nombre, double porcentaje, bool activo)
{
    const ApiResponse reply
        = co_await m_client->post(QStringLiteral("/impuestos/store"), impuestoBody(nombre, porcentaje, activo));
    co_return objectBody(reply.body);
}

QCoro::Task<Json> ImpuestosService::actualizarImpuesto(qint64 id, const QString &nombre, double porcentaje, bool activo)
{
    const ApiResponse reply = co_await m_client->post(
        QStringLiteral("/impuestos/update/") + QString::number(id), impuestoBody(nombre, porcentaje, activo));
    co_return objectBody(reply.body);
}

QCoro::Task<void> ImpuestosService::eliminarImpuesto(qint64 id)
{
    co_await m_client->del(QStringLiteral("/impuestos/") + QString::number(id));
}
