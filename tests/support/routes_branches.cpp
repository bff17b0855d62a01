// The branch endpoints of the fake backend: the list and the record carry
// the branch's fiscal authorisation (CAI) as the backend embeds it, a branch
// answers at the top level, and a create or update without its address or
// telephone is refused as the backend refuses it.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>

using namespace fakekit;

namespace {

// The branch with its authorisation: the one in force, else null.
Json withCai(Store &store, Json branch)
{
    Json cai = nullptr;
    for (const Json &record : store.list("cai")) {
        if (text(field(record, "sucursal_id")) == text(field(branch, "id"))) {
            cai = Json { { "cai", field(record, "cai") }, { "fecha_limite", field(record, "fecha_limite") },
                { "prefijo", field(record, "prefijo") }, { "numero_inicial", field(record, "numero_inicial") },
                { "numero_final", field(record, "numero_final") }, { "numero_actual", field(record, "numero_actual") },
                { "estado", field(record, "estado") } };
            if (text(field(record, "estado")) == "Activo")
                break;
        }
    }
    branch["cai"] = cai;
    return branch;
}

bool blankValue(const Json &value)
{
    const std::string t = text(value);
    return std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); });
}

// The backend's refusal of a branch without its address or telephone, or none.
std::optional<Reply> refusal(const Json &fields, bool creating)
{
    Json errors = Json::object();
    for (const auto &[key, message] : { std::pair { "direccion", "La dirección es obligatoria." },
             std::pair { "telefono", "El teléfono es obligatorio." } }) {
        if ((creating || fields.contains(key)) && blankValue(field(fields, key)))
            errors[key] = Json::array({ message });
    }
    if (errors.empty())
        return std::nullopt;
    return FakeBackend::json(
        422, Json { { "message", "Los datos proporcionados no son válidos." }, { "errors", errors } });
}

} // namespace

void installBranchRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/sucursales)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string needle = query(request, "busqueda").value_or("");
        std::vector<Json> rows;
        for (const Json &branch : store.list("sucursales")) {
            if (mentions(branch, needle))
                rows.push_back(withCai(store, branch));
        }
        return std::optional(ok(page(rows, request, 10)));
    });
    routes.add("GET", R"(api/sucursales/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            const Json *branch = store.find("sucursales", matchId(match));
            if (!branch)
                return failure(404, "Sucursal no encontrada.");
            return ok(withCai(store, *branch));
        });
    // A valid write falls through to the stored records.
    routes.add("POST", R"(api/sucursales/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            return refusal(store.fields(request).value_or(Json::object()), true);
        });
    routes.add("POST", R"(api/sucursales/update/(\d+))",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            return refusal(store.fields(request).value_or(Json::object()), false);
        });
}
