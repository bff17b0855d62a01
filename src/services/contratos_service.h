// The backend's employment contracts ("/contratos"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class ContratosService {
public:
    explicit ContratosService(std::shared_ptr<ApiClient> client);

    // GET "/contratos": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarContratos();
    // GET "/contratos/<id>": the record unwrapped from "data", "contrato" or
    // "result" and one-element lists (at most 8 steps); FormatFailure
    // "Respuesta no es un objeto JSON" when what is reached is not an object.
    QCoro::Task<Json> obtenerContrato(qint64 id);
    // POST "/contratos/store" with "empleado_id" (left out when none), "puesto_id" (left out when none), "fecha_inicio"
    // (left out when none), "fecha_fin" (left out when none), "salario" (left out when none), "tipo_contrato" (left out
    // when none), "jornada" (left out when none), "moneda_id" (left out when none).
    QCoro::Task<Json> crearContrato(std::optional<qint64> empleadoId, std::optional<qint64> puestoId,
        std::optional<QString> fechaInicio, std::optional<QString> fechaFin, std::optional<double> salario,
        std::optional<QString> tipoContrato, std::optional<QString> jornada, std::optional<qint64> monedaId);
    // POST "/contratos/update/<id>" with "puesto_id" (only when given), "fecha_inicio" (always, null for none),
    // "fecha_fin" (always, null for none), "salario" (always, null for none), "tipo_contrato" (always, null for none),
    // "jornada" (always, null for none), "moneda_id" (only when given).
    QCoro::Task<Json> actualizarContrato(qint64 id, std::optional<qint64> puestoId, std::optional<QString> fechaInicio,
        std::optional<QString> fechaFin, std::optional<double> salario, std::optional<QString> tipoContrato,
        std::optional<QString> jornada, std::optional<qint64> monedaId);
    // DELETE "/contratos/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarContrato(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
