// The backend's job positions ("/puestos"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class PuestosService {
public:
    explicit PuestosService(std::shared_ptr<ApiClient> client);

    // GET "/puestos": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarPuestos();
    // GET "/puestos/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerPuesto(qint64 id);
    // POST "/puestos/store" with "nombre" (left out when none), "descripcion" (left out when none), "departamento_id"
    // (always, null for none).
    QCoro::Task<Json> crearPuesto(
        std::optional<QString> nombre, std::optional<QString> descripcion, qint64 departamentoId);
    // POST "/puestos/update/<id>" with "nombre" (always, null for none), "descripcion" (only when given),
    // "departamento_id" (only when given).
    QCoro::Task<Json> actualizarPuesto(qint64 id, std::optional<QString> nombre, std::optional<QString> descripcion,
        std::optional<qint64> departamentoId);
    // DELETE "/puestos/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarPuesto(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
