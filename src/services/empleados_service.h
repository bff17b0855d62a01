// The backend's employees ("/empleados"): the paged list with its filters,
// the lookup tables of the employee form, one employee, and the multipart
// creation and update (fields and an optional photo "foto").
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// The named options of the employee list.
struct EmpleadosListOptions {
    int page = 1;
    int perPage = 20;
    QString orden = QStringLiteral("Fecha creado Desc");
    QString busqueda; // sent as typed, left out only when empty
    QString sucursal_id = QStringLiteral("all");
    QString departamento_id = QStringLiteral("all");
};

class EmpleadosService {
public:
    explicit EmpleadosService(std::shared_ptr<ApiClient> client);

    // GET "/empleados" with "page", "orden", "per_page", then "busqueda",
    // "sucursal_id" and "departamento_id" when given (the filters not "all").
    // An object reply as it is; a bare list becomes one page whose "meta" has
    // the page asked for, last page 1, the page size and the row count, with
    // "links" all null; any other reply the same over an empty list.
    QCoro::Task<Json> obtenerEmpleados(EmpleadosListOptions options = {});
    // GET "/empleados/foraneas" ("empleado_id" only when given): the object
    // reply; an empty object (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> obtenerTablasForaneas(std::optional<qint64> empleadoId = std::nullopt);
    // GET "/empleados/<id>": the "data" object of an object reply, else the reply as it came.
    QCoro::Task<Json> obtenerEmpleado(qint64 id);
    // POST "/empleados/store" with the screen's form; the reply as it came.
    QCoro::Task<Json> agregarEmpleado(MultipartForm form);
    // POST "/empleados/update/<id>" with the screen's form; the reply as it came.
    QCoro::Task<Json> editarEmpleado(qint64 id, MultipartForm form);

private:
    std::shared_ptr<ApiClient> m_client;
};
