// The personnel endpoints of the fake backend beyond generic CRUD: the
// employees (routes_employees.cpp), the payroll lines the backend computes
// and the commission movements of one employee.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

using namespace fakekit;

void installEmployeeRoutes(FakeRouteTable &routes);

void installPersonnelRoutes(FakeRouteTable &routes)
{
    installEmployeeRoutes(routes);

    // One line per employee for the payroll's period; a second run updates them.
    routes.add("POST", R"(api/planillas/generar-detalles/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *planilla = store.find("planillas", matchId(match));
            if (!planilla)
                return notFound();
            Json &detalles = (*planilla)["detalles"];
            const bool existing = detalles.is_array() && !detalles.empty();
            detalles = Json::array();
            for (const Json &empleado : store.list("empleados")) {
                detalles.push_back(Json { { "empleado_id", field(empleado, "id") },
                    { "empleado", text(field(empleado, "nombre")) + " " + text(field(empleado, "apellido")) },
                    { "salario_base", 15000.0 }, { "deducciones", 0.0 }, { "beneficios", 0.0 }, { "total", 15000.0 } });
            }
            const long long total = static_cast<long long>(detalles.size());
            return FakeBackend::json(200,
                Json { { "message", "Detalles generados" },
                    { "resumen",
                        Json { { "detalles_creados", existing ? 0 : total },
                            { "detalles_actualizados", existing ? total : 0 }, { "total", total } } } });
        });

    routes.add("GET", R"(api/movimientos-comisiones)", [](const Request &request, const std::smatch &, Store &store) {
        const auto wanted = query(request, "empleado_id");
        Json data = Json::array();
        for (const Json &movimiento : store.list("movimientos-comisiones")) {
            if (!wanted || wanted->empty() || text(field(movimiento, "empleado_id")) == *wanted)
                data.push_back(movimiento);
        }
        return std::optional(FakeBackend::json(200, Json { { "data", data } }));
    });
}
