/*
 * Manages employment contracts on one path, with writes going through a Body that decides per
 * field whether a missing value is left out or sent as null. That choice is the main difference
 * between creating and updating. Reading one contract makes its own request because the record may
 * come wrapped.
 */
#include "services/contratos_service.h"

#include "core/api_client.h"
#include "services/body_fields.h"
#include "services/record_resource.h"
#include "services/unwrapped_record.h"

using body_fields::Body;

namespace {
const QString contratosPath = QStringLiteral("/contratos");
}

ContratosService::ContratosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> ContratosService::listarContratos()
{
    return record_resource::list(m_client, contratosPath);
}

QCoro::Task<Json> ContratosService::obtenerContrato(qint64 id)
{
    // The raw body is needed here so that unwrappedRecordObject can look for the record under
    // "contrato" as well.
    const ApiResponse response = co_await m_client->get(contratosPath + QLatin1Char('/') + QString::number(id));
    co_return unwrappedRecordObject(response.body, "contrato");
}

QCoro::Task<Json> ContratosService::crearContrato(std::optional<qint64> empleadoId, std::optional<qint64> puestoId,
    std::optional<QString> fechaInicio, std::optional<QString> fechaFin, std::optional<double> salario,
    std::optional<QString> tipoContrato, std::optional<QString> jornada, std::optional<qint64> monedaId)
{
    // Missing values leave no key; with only empleadoId 4 and salario 1500 given, the body has
    // just those two keys.
    Body body;
    body.ifGiven("empleado_id", empleadoId);
    body.ifGiven("puesto_id", puestoId);
    body.ifGiven("fecha_inicio", fechaInicio);
    body.ifGiven("fecha_fin", fechaFin);
    body.ifGiven("salario", salario);
    body.ifGiven("tipo_contrato", tipoContrato);
    body.ifGiven("jornada", jornada);
    body.ifGiven("moneda_id", monedaId);
    return record_resource::create(m_client, contratosPath, body);
}

QCoro::Task<Json> ContratosService::actualizarContrato(qint64 id, std::optional<qint64> puestoId,
    std::optional<QString> fechaInicio, std::optional<QString> fechaFin, std::optional<double> salario,
    std::optional<QString> tipoContrato, std::optional<QString> jornada, std::optional<qint64> monedaId)
{
    // Dates, salary, type and working day are sent even when missing. Passing only salario 1500
    // also sends null for the other four, so callers must supply the values they want kept. The
    // position and currency are left out when missing, and the employee cannot be changed through
    // this call.
    Body body;
    body.ifGiven("puesto_id", puestoId);
    body.always("fecha_inicio", fechaInicio);
    body.always("fecha_fin", fechaFin);
    body.always("salario", salario);
    body.always("tipo_contrato", tipoContrato);
    body.always("jornada", jornada);
    body.ifGiven("moneda_id", monedaId);
    return record_resource::update(m_client, contratosPath, id, body);
}

QCoro::Task<void> ContratosService::eliminarContrato(qint64 id)
{
    return record_resource::remove(m_client, contratosPath, id);
}
