// The fake backend's cash-flow endpoints: a register's open flow, opening,
// counting and closing. The expected amount is the opening amount plus the
// cash sales the demo records against the flow ("ventas_efectivo").
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

using namespace fakekit;

namespace {

using Store = FakeBackend::Store;

Json *openFlowOf(Store &store, const std::optional<long long> &cajaId)
{
    for (Json &flow : store.list("flujo-caja")) {
        if (idOf(field(flow, "caja_id")) == cajaId && text(field(flow, "estado")) == "Abierta")
            return &flow;
    }
    return nullptr;
}

} // namespace

void installCashRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/flujo-caja/actual)", [](const Request &request, const std::smatch &, Store &store) {
        const Json *flow = openFlowOf(store, idOf(Json(query(request, "caja_id").value_or(""))));
        return std::optional(ok(flow ? *flow : Json::object()));
    });
    routes.add("GET", R"(api/flujo-caja/conteo/(\d+))",
        [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            const Json *flow = store.find("flujo-caja", std::stoll(m[1]));
            if (!flow)
                return failure(404, "Flujo no encontrado.");
            const double inicial = num(field(*flow, "saldo_inicial"));
            const double ventas = num(field(*flow, "ventas_efectivo"));
            return ok(Json { { "flujo_id", (*flow)["id"] }, { "saldo_inicial", inicial },
                { "resumen", { { "ventas_efectivo", ventas } } }, { "total_esperado", round2(inicial + ventas) } });
        });
    routes.add("POST", R"(api/flujo-caja/abrir)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const Json body = store.fields(request).value_or(Json::object());
            const auto cajaId = idOf(field(body, "caja_id"));
            const Json *caja = cajaId ? store.find("cajas", *cajaId) : nullptr;
            if (!caja)
                return invalid("caja_id", "Seleccione una caja válida.");
            if (openFlowOf(store, cajaId))
                return failure(422, "La caja ya está abierta.");
            Json flow { { "caja_id", *cajaId }, { "sucursal_id", field(*caja, "sucursal_id") },
                { "saldo_inicial", num(field(body, "saldo_inicial")) }, { "saldo_final", nullptr },
                { "estado", "Abierta" }, { "ventas_efectivo", 0 }, { "fecha_apertura", Store::now() } };
            const Json &stored = store.insert("flujo-caja", std::move(flow));
            return ok(Json { { "message", "Caja abierta" }, { "data", stored } }, 201);
        });
    routes.add("POST", R"(api/flujo-caja/cerrar/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *flow = store.find("flujo-caja", std::stoll(m[1]));
            if (!flow)
                return failure(404, "Flujo no encontrado.");
            if (text(field(*flow, "estado")) != "Abierta")
                return failure(422, "La caja ya está cerrada.");
            const double final = num(field(store.fields(request).value_or(Json::object()), "saldo_final"));
            const double esperado = round2(num(field(*flow, "saldo_inicial")) + num(field(*flow, "ventas_efectivo")));
            (*flow)["saldo_final"] = final;
            (*flow)["diferencia"] = round2(final - esperado);
            (*flow)["estado"] = "Cerrada";
            (*flow)["fecha_cierre"] = Store::now();
            return ok(Json { { "message", "Caja cerrada" }, { "data", *flow } });
        });
}
