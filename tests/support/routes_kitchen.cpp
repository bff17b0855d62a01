// The restaurant's own endpoints: a table is shown as its bare record (the
// tables screens read it at the top level), not wrapped in "data" as the
// generic resources answer; a new one has its seats, is free and belongs to
// the branch of whoever makes it, unless the form names another. The kitchen
// list and its state change live with the sales, whose records they are.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <iterator>

using namespace fakekit;
using Store = FakeBackend::Store;

namespace {

const char *const tableStates[] = { "Libre", "Ocupada", "Reservada", "Cerrada" };

} // namespace

void installKitchenRoutes(FakeRouteTable &routes)
{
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
            if (auto refused = fakecolumns::typeFields("mesas", *fields))
                return refused;
            const std::string nombre = text(field(*fields, "nombre"));
            if (nombre.find_first_not_of(" \t\r\n") == std::string::npos)
                return invalid("nombre", "El campo nombre es obligatorio.");
            // Every table has its seats: the point of sale cannot offer one without.
            const Json &capacidad = field(*fields, "capacidad");
            if (capacidad.is_null())
                return invalid("capacidad", "El campo capacidad es obligatorio.");
            if (capacidad.get<long long>() < 1)
                return invalid("capacidad", "El campo capacidad debe ser al menos 1.");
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
