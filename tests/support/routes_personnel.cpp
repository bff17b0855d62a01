// The personnel endpoints of the fake backend beyond generic CRUD: the
// employees (routes_employees.cpp), the payroll lines the backend computes
// and the commission movements of one employee.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace fakekit;

void installEmployeeRoutes(FakeRouteTable &routes);

namespace {

// A nested record as the backend embeds it: the named keys of `resource`'s
// record whose id `record[idKey]` holds; null when there is none.
Json embedded(Store &store, const std::string &resource, const Json &id, std::initializer_list<const char *> keys)
{
    const std::optional<long long> wanted = idOf(id);
    Json *found = wanted ? store.find(resource, *wanted) : nullptr;
    if (!found)
        return nullptr;
    Json nested = Json::object();
    for (const char *key : keys)
        nested[key] = field(*found, key);
    return nested;
}

// A record of the personnel lists with the records it points to embedded.
Json withRelations(const std::string &resource, Json record, Store &store)
{
    if (resource == "contratos" || resource == "asistencias" || resource == "vacaciones")
        record["empleado"] = embedded(store, "empleados", field(record, "empleado_id"), { "id", "nombre", "apellido" });
    if (resource == "contratos") {
        record["puesto"] = embedded(store, "puestos", field(record, "puesto_id"), { "id", "nombre" });
        record["moneda"] = embedded(store, "monedas", field(record, "moneda_id"), { "id", "nombre", "codigo" });
    }
    if (resource == "puestos")
        record["departamento"] = embedded(store, "departamentos", field(record, "departamento_id"), { "id", "nombre" });
    if (resource == "departamentos") {
        Json puestos = Json::array();
        for (const Json &p : store.list("puestos")) {
            if (idOf(field(p, "departamento_id")) == idOf(field(record, "id")))
                puestos.push_back(Json { { "id", field(p, "id") }, { "nombre", field(p, "nombre") },
                    { "descripcion", field(p, "descripcion") } });
        }
        record["puestos"] = puestos;
    }
    if (resource == "planillas") {
        record["usuario"] = embedded(store, "users", field(record, "usuario_id"), { "id", "name" });
        if (record["detalles"].is_array()) {
            for (Json &linea : record["detalles"])
                linea["empleado"]
                    = embedded(store, "empleados", field(linea, "empleado_id"), { "id", "nombre", "apellido" });
        }
    }
    return record;
}

std::string cents(long long value)
{
    char text[48];
    std::snprintf(
        text, sizeof text, "%s%lld.%02lld", value < 0 ? "-" : "", std::llabs(value) / 100, std::llabs(value) % 100);
    return text;
}

// The base salary of an employee for a payroll: the salary of the latest
// contract, else the employee's own.
long long baseCents(const Json &empleado, Store &store)
{
    double salario = num(field(empleado, "salario_base"));
    long long latest = -1;
    for (const Json &contrato : store.list("contratos")) {
        const auto id = idOf(field(contrato, "id")).value_or(0);
        if (idOf(field(contrato, "empleado_id")) == idOf(field(empleado, "id")) && id > latest) {
            latest = id;
            salario = num(field(contrato, "salario"));
        }
    }
    return std::llround(salario * 100);
}

void installPayrollRecordRoutes(FakeRouteTable &routes)
{
    static const std::string kinds = "departamentos|puestos|contratos|asistencias|vacaciones|deducciones|"
                                     "beneficios|planillas";
    // The personnel lists come whole (no pages), each record with what it points to.
    routes.add("GET", "api/(" + kinds + ")", [](const Request &, const std::smatch &match, Store &store) {
        const std::string resource = match[1];
        Json data = Json::array();
        for (const Json &record : store.list(resource))
            data.push_back(withRelations(resource, record, store));
        return std::optional(ok(Json { { "data", data } }));
    });
    routes.add("GET", "api/(" + kinds + R"()/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            const std::string resource = match[1];
            const Json *record = store.find(resource, matchId(match, 2));
            if (!record)
                return notFound();
            // The record itself, as the backend answers one of these.
            return ok(withRelations(resource, *record, store));
        });

    // One line per active employee for the payroll's period; a second run
    // updates them. Income is the base salary and the active benefits, less
    // the active deductions (their percentage of the base and fixed amount),
    // in cents rounded half away from zero.
    routes.add("POST", R"(api/planillas/generar-detalles/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *planilla = store.find("planillas", matchId(match));
            if (!planilla)
                return notFound();
            long long beneficios = 0;
            for (const Json &b : store.list("beneficios")) {
                if (truthy(field(b, "activo")))
                    beneficios += std::llround(num(field(b, "monto")) * 100);
            }
            Json &detalles = (*planilla)["detalles"];
            const bool existing = detalles.is_array() && !detalles.empty();
            detalles = Json::array();
            for (const Json &empleado : store.list("empleados")) {
                if (text(field(empleado, "estado")) != "Activo")
                    continue;
                const long long base = baseCents(empleado, store);
                long long deducciones = 0;
                for (const Json &d : store.list("deducciones")) {
                    if (truthy(field(d, "activo")))
                        deducciones += std::llround(double(base) * num(field(d, "porcentaje")) / 100.0)
                            + std::llround(num(field(d, "monto_fijo")) * 100);
                }
                const long long ingresos = base + beneficios;
                detalles.push_back(Json { { "empleado_id", field(empleado, "id") }, { "salario_base", cents(base) },
                    { "comisiones", "0.00" }, { "propinas", "0.00" }, { "total_ingresos", cents(ingresos) },
                    { "total_deducciones", cents(deducciones) }, { "salario_neto", cents(ingresos - deducciones) } });
            }
            const long long total = static_cast<long long>(detalles.size());
            return FakeBackend::json(200,
                Json { { "message", "Detalles generados" },
                    { "resumen",
                        Json { { "detalles_creados", existing ? 0 : total },
                            { "detalles_actualizados", existing ? total : 0 }, { "total", total } } } });
        });
}

} // namespace

void installPersonnelRoutes(FakeRouteTable &routes)
{
    installEmployeeRoutes(routes);

    installPayrollRecordRoutes(routes);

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
