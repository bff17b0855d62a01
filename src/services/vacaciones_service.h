// The backend's vacation requests ("/vacaciones"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class VacacionesService {
public:
    explicit VacacionesService(std::shared_ptr<ApiClient> client);

    // GET "/vacaciones": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarVacaciones();
    // GET "/vacaciones/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerVacacion(qint64 id);
    // POST "/vacaciones/store" with "empleado_id" (always, null for none), "fecha_inicio" (always, null for none),
    // "fecha_fin" (always, null for none), "estado" (always, null for none), "comentarios" (only when given).
    QCoro::Task<Json> crearVacacion(qint64 empleadoId, std::optional<QString> fechaInicio,
        std::optional<QString> fechaFin, std::optional<QString> estado, std::optional<QString> comentarios);
    // POST "/vacaciones/update/<id>" with "fecha_inicio" (always, null for none), "fecha_fin" (always, null for none),
    // "estado" (always, null for none), "comentarios" (only when given).
    QCoro::Task<Json> actualizarVacacion(qint64 id, std::optional<QString> fechaInicio, std::optional<QString> fechaFin,
        std::optional<QString> estado, std::optional<QString> comentarios);
    // DELETE "/vacaciones/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarVacacion(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
