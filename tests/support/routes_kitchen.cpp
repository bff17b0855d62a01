// The restaurant's own endpoints: the kitchen's feed of orders with their
// state change, and the tables. A table is shown as its bare record (the
// tables screens read it at the top level), not wrapped in "data" as the
// generic resources answer; a new one has its seats, is free and belongs to
// the branch of whoever makes it, unless the form names another.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <iterator>

using namespace fakekit;
using Store = FakeBackend::Store;

namespace {

// A sale as the kitchen reads it: the sale with the table it sits at, as
// the backend loads it ("mesa" null when it sits at none).
Json kitchenOrder(Store &store, const Json &sale)
{
    Json order = sale;
    const auto mesaId = idOf(field(sale, "mesa_id"));
    const Json *mesa = mesaId ? store.find("mesas", *mesaId) : nullptr;
    order["mesa"] = mesa ? Json { { "id", field(*mesa, "id") }, { "nombre", field(*mesa, "nombre") } } : Json(nullptr);
    return order;
}

// The Honduras day an order was delivered on: its delivery's stamp, or its
// last change for one delivered before the stamp was kept.
std::string deliveryDay(const Json &sale)
{
    const Json &stamp = field(sale, "entregado_en");
    return hondurasDay(text(stamp.is_null() ? field(sale, "updated_at") : stamp));
}

const char *const tableStates[] = { "Libre", "Ocupada", "Reservada", "Cerrada" };

} // namespace

void installKitchenRoutes(FakeRouteTable &routes)
{
    // The orders the kitchen still works on, whatever their day, and those
    // it delivered today: the board counts them under "Entregadas" though it
    // hides them under "Activas". An annulled sale is no order.
    routes.add("GET", R"(api/ventas/cocina)", [](const Request &, const std::smatch &, Store &store) {
        const std::string today = hondurasToday();
        Json orders = Json::array();
        for (const Json &sale : store.list("ventas")) {
            if (text(field(sale, "estado")) == "Anulada")
                continue;
            const std::string kitchen = text(field(sale, "estado_cocina"));
            if (kitchen == "Orden" || kitchen == "Listo para Entrega"
                || (kitchen == "Entregado" && deliveryDay(sale) == today))
                orders.push_back(kitchenOrder(store, sale));
        }
        return std::optional(ok(Json { { "data", orders } }));
    });

    routes.add(
        "POST", R"(api/ventas/(\d+)/estado-cocina)", [](const Request &request, const std::smatch &m, Store &store) {
            Json *sale = store.find("ventas", matchId(m));
            if (!sale)
                return std::optional(failure(404, "Venta no encontrada."));
            const auto fields = store.fields(request).value_or(Json::object());
            const std::string estado = text(field(fields, "estado_cocina"));
            if (estado != "Orden" && estado != "Listo para Entrega" && estado != "Entregado")
                return std::optional(invalid("estado_cocina", "El estado de cocina no es válido."));
            const std::string now = Store::now();
            (*sale)["estado_cocina"] = estado;
            (*sale)["entregado_en"] = estado == "Entregado" ? Json(now) : Json(nullptr);
            (*sale)["updated_at"] = now;
            return std::optional(
                ok(Json { { "message", "Estado de cocina actualizado" }, { "venta", kitchenOrder(store, *sale) } }));
        });

    routes.add("GET", R"(api/mesas/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *table = store.find("mesas", matchId(m));
        if (!table)
            return std::optional(notFound());
        return std::optional(ok(*table));
    });

    routes.add("POST", R"(api/mesas/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            auto fields = store.fields(request);
            if (!fields)
                return failure(422, "Datos inválidos.");
            if (auto refused = fakecolumns::typeFields("mesas", *fields, store, std::nullopt))
                return refused;
            const std::string nombre = text(field(*fields, "nombre"));
            if (nombre.find_first_not_of(" \t\r\n") == std::string::npos)
                return invalid("nombre", "El campo nombre es obligatorio.");
            // Every table has its seats (at least one, as its column says):
            // the point of sale cannot offer one without.
            const Json &capacidad = field(*fields, "capacidad");
            if (capacidad.is_null())
                return invalid("capacidad", "El campo capacidad es obligatorio.");
            Json estado = field(*fields, "estado");
            if (estado.is_null())
                estado = "Libre";
            if (std::none_of(std::begin(tableStates), std::end(tableStates),
                    [&](const char *state) { return text(estado) == state; }))
                return invalid("estado", "El estado seleccionado no es válido.");
            Json branch = field(*fields, "sucursal_id");
            if (branch.is_null()) {
                const Json user = store.userOf(request).value_or(Json::object());
                branch = idOf(field(user, "sucursal_id")) ? Json(*idOf(field(user, "sucursal_id"))) : Json(1);
            }
            // The table's columns, in their order; whatever else the form sent is no column of it.
            const Json &comentarios = field(*fields, "comentarios");
            Json table { { "id", nullptr }, { "nombre", nombre }, { "capacidad", capacidad }, { "estado", estado },
                { "comentarios",
                    text(comentarios).find_first_not_of(" \t\r\n") == std::string::npos ? Json() : comentarios },
                { "sucursal_id", branch } };
            return ok(
                Json { { "message", "Registro creado" }, { "data", store.insert("mesas", std::move(table)) } }, 201);
        });
}
