// The backend's departments ("/departamentos"): list, read, create, update, delete.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class DepartamentosService {
public:
    explicit DepartamentosService(std::shared_ptr<ApiClient> client);

    // GET "/departamentos": the list, or the "data" list of an object; an empty list
    // (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> listarDepartamentos();
    // GET "/departamentos/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerDepartamento(qint64 id);
    // POST "/departamentos/store" with "nombre" (left out when none), "descripcion" (left out when none), "activo"
    // (left out when none).
    QCoro::Task<Json> crearDepartamento(
        std::optional<QString> nombre, std::optional<QString> descripcion, std::optional<bool> activo);
    // POST "/departamentos/update/<id>" with "nombre" (always, null for none), "descripcion" (only when given),
    // "activo" (always, null for none).
    QCoro::Task<Json> actualizarDepartamento(
        qint64 id, std::optional<QString> nombre, std::optional<QString> descripcion, std::optional<bool> activo);
    // DELETE "/departamentos/<id>"; the reply's body is ignored.
    QCoro::Task<void> eliminarDepartamento(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
