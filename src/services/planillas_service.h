// The backend's payrolls ("/planillas"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class PlanillasService {
public:
    explicit PlanillasService(std::shared_ptr<ApiClient> client);

    // GET "/planillas": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarPlanillas();
    // GET "/planillas/<id>": the record unwrapped from "data", "planilla" or
    // "result" and one-element lists (at most 8 steps); FormatFailure
    // "Respuesta no es un objeto JSON" when what is reached is not an object.
    QCoro::Task<Json> obtenerPlanilla(qint64 id);
    // POST "/planillas/store" with "fecha_inicio" (always, null for none), "fecha_fin" (always, null for none), "tipo"
    // (always, null for none), "estado" (always, null for none), "usuario_id" (always, null for none).
    QCoro::Task<Json> crearPlanilla(std::optional<QString> fechaInicio, std::optional<QString> fechaFin,
        std::optional<QString> tipo, std::optional<QString> estado, std::optional<qint64> usuarioId);
    // POST "/planillas/update/<id>" with "fecha_inicio" (always, null for none), "fecha_fin" (always, null for none),
    // "tipo" (always, null for none), "estado" (always, null for none).
    QCoro::Task<Json> actualizarPlanilla(qint64 id, std::optional<QString> fechaInicio, std::optional<QString> fechaFin,
        std::optional<QString> tipo, std::optional<QString> estado);
    // DELETE "/planillas/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarPlanilla(qint64 id);
    // POST "/planillas/generar-detalles/<id>" {"reemplazar": false}: the backend
    // computes the payroll's lines; the reply's "resumen" holds the counts.
    QCoro::Task<Json> generarDetallesPlanilla(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
