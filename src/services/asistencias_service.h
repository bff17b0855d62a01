// The backend's attendance records ("/asistencias"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class AsistenciasService {
public:
    explicit AsistenciasService(std::shared_ptr<ApiClient> client);

    // GET "/asistencias": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarAsistencias();
    // GET "/asistencias/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerAsistencia(qint64 id);
    // POST "/asistencias/store" with "empleado_id" (left out when none), "fecha" (left out when none), "hora_entrada"
    // (left out when none), "hora_salida" (left out when none), "estado" (left out when none).
    QCoro::Task<Json> crearAsistencia(std::optional<qint64> empleadoId, std::optional<QString> fecha,
        std::optional<QString> horaEntrada, std::optional<QString> horaSalida, std::optional<QString> estado);
    // POST "/asistencias/update/<id>" with "fecha" (always, null for none), "hora_entrada" (only when given),
    // "hora_salida" (only when given), "estado" (always, null for none).
    QCoro::Task<Json> actualizarAsistencia(qint64 id, std::optional<QString> fecha, std::optional<QString> horaEntrada,
        std::optional<QString> horaSalida, std::optional<QString> estado);
    // DELETE "/asistencias/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarAsistencia(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
