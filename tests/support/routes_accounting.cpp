// The fake backend's accounting endpoints: the chart of accounts and the
// periods under both spellings of their paths (see routes_accounting.h),
// journal entries that must balance, and the fiscal authorisations, whose
// replies carry the record itself rather than wrap it under "data".
#include "support/routes_accounting.h"

#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <cmath>

using namespace fakekit;

namespace {

using Store = FakeBackend::Store;

// Kept in the store so that the handlers read it under the store's lock.
const char *const switchResource = "_accounting_underscore_only";

// Any element in the switch's list turns it on and its value is not read:
// serveAccountingUnderscoreOnly seeds [true] for on and an empty array for off.
bool underscoreOnly(Store &store)
{
    return !store.list(switchResource).empty();
}

// A field as the backend's messages name it: "fecha_inicio" is "fecha inicio".
std::string attributeName(std::string key)
{
    std::replace(key.begin(), key.end(), '_', ' ');
    return key;
}

// Merges field by field, so what the request leaves out keeps its stored value. A sent id or
// created_at is skipped, and updated_at is stamped after the loop so that it wins over a sent one.
void applyFields(Json &record, const Json &fields)
{
    for (const auto &entry : fields.items()) {
        if (entry.key() != "id" && entry.key() != "created_at")
            record[entry.key()] = entry.value();
    }
    record["updated_at"] = Store::now();
}

// List, show, store, update and delete of one resource, whatever the path spelling.
std::optional<Reply> crud(const Request &request, Store &store, const std::string &resource, const std::string &rest,
    const std::vector<const char *> &required)
{
    // A reference into the store, so the replacement and the erase below change the stored list
    // itself. The branches go by method and by rest, the path after the resource name: empty,
    // "/store", "/update/7" or "/7".
    Json &list = store.list(resource);
    // Ids are compared as text with the digits of the path, so a number too long for an integer
    // finds nothing and gets the 404; update converts it only after a match.
    const auto findIndex = [&](const std::string &id) -> std::optional<size_t> {
        for (size_t i = 0; i < list.size(); ++i) {
            if (text(field(list[i], "id")) == id)
                return i;
        }
        return std::nullopt;
    };
    // What the backend's validation refuses of a record as it would be
    // stored: a required field left empty, a period that ends before it starts.
    const auto refusalOf = [&](const Json &fields) -> std::optional<Reply> {
        for (const char *key : required) {
            if (text(field(fields, key)).empty())
                return invalid(key, "El campo " + attributeName(key) + " es obligatorio.");
        }
        // Dates are compared as strings, which orders them correctly only with the year first and
        // month and day padded: a start of "2024-02-01" with an end of "2024-01-31" is refused.
        // Equal dates pass, and a record lacking either date skips the check.
        const std::string inicio = text(field(fields, "fecha_inicio"));
        const std::string fin = text(field(fields, "fecha_fin"));
        if (!inicio.empty() && !fin.empty() && fin < inicio)
            return invalid("fecha_fin", "El campo fecha fin debe ser una fecha posterior o igual a fecha inicio.");
        return std::nullopt;
    };
    std::smatch m;
    if (request.method == "GET" && rest.empty()) {
        std::vector<Json> matching;
        // Filtering comes before paging, so the pages are cut from the matches alone.
        const std::string needle = query(request, "busqueda").value_or("");
        for (const Json &record : list) {
            if (mentions(record, needle))
                matching.push_back(record);
        }
        return ok(page(matching, request, 15));
    }
    if (request.method == "POST" && rest == "/store") {
        Json fields = store.fields(request).value_or(Json::object());
        if (auto refused = fakecolumns::typeFields(resource, fields, store, std::nullopt))
            return refused;
        if (auto refused = refusalOf(fields))
            return refused;
        // Starting from an empty object, not from fields itself, keeps a sent id and created_at
        // out of the insert.
        Json record = Json::object();
        applyFields(record, fields);
        return ok(
            Json { { "message", "Registro creado" }, { "data", store.insert(resource, std::move(record)) } }, 201);
    }
    static const std::regex updatePath(R"(/update/(\d+))");
    if (request.method == "POST" && std::regex_match(rest, m, updatePath)) {
        const auto index = findIndex(m[1]);
        if (!index)
            return failure(404, "No encontrado.");
        Json fields = store.fields(request).value_or(Json::object());
        if (auto refused = fakecolumns::typeFields(resource, fields, store, std::stoll(m[1])))
            return refused;
        // The checks run on a merged copy. With a stored period of 2024-01-01 to 2024-03-31, an
        // update that sends only fecha_fin 2023-12-31 is refused against the stored start, and the
        // stored record stays as it was. Required fields that the update omits are likewise taken
        // from the record.
        Json merged = list[*index];
        applyFields(merged, fields);
        if (auto refused = refusalOf(merged))
            return refused;
        list[*index] = std::move(merged);
        return ok(Json { { "message", "Registro actualizado" }, { "data", list[*index] } });
    }
    static const std::regex recordPath(R"(/(\d+))");
    if ((request.method == "GET" || request.method == "DELETE") && std::regex_match(rest, m, recordPath)) {
        const auto index = findIndex(m[1]);
        if (!index)
            return failure(404, "No encontrado.");
        if (request.method == "GET")
            return ok(Json { { "data", list[*index] } });
        list.erase(list.begin() + std::ptrdiff_t(*index));
        return ok(Json { { "message", "Registro eliminado" } });
    }
    // Gives a reply rather than none, so an unknown sub-path such as "/7/x" does not fall through
    // to another route.
    return failure(404, "No encontrado.");
}

// For "api/cuentas_contables/update/7" group 1 is "_" and group 2 is "/update/7"; the bare path
// leaves group 2 empty. The handlers keep the pointers in required, not copies of the texts, so
// the keys have to be string literals or live as long as the routes.
void installSpelledResource(FakeRouteTable &routes, const std::string &stem, std::vector<const char *> required)
{
    // One pattern for "cuentas-contables" and "cuentas_contables" and every sub-path.
    const std::string pattern = "api/" + stem + "([-_])contables(/.*)?";
    for (const char *method : { "GET", "POST", "DELETE" }) {
        routes.add(method, pattern,
            [stem, required](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
                // The switch is read on each request, so it can be flipped after the routes are
                // installed. The underscore spelling works either way.
                if (m[1] == "-" && underscoreOnly(store))
                    return failure(404, "No encontrado.");
                // Both spellings use the hyphenated resource name, so a record created through one
                // is found through the other.
                return crud(request, store, stem + "-contables", m[2], required);
            });
    }
}

// The sums of "debe" and "haber" of an entry's lines, which must match.
std::optional<Reply> unbalanced(const Json &fields)
{
    const Json &lines = field(fields, "detalles");
    if (!lines.is_array() || lines.size() < 2)
        return invalid("detalles", "El asiento necesita al menos dos líneas.");
    double debe = 0, haber = 0;
    for (const Json &line : lines) {
        debe += num(field(line, "debe"));
        haber += num(field(line, "haber"));
    }
    // Sums of doubles carry binary error, as 0.1 + 0.2 against 0.3, so the rounded totals are
    // compared with a tolerance. Totals of 100.00 and 99.99 are 0.01 apart and refused.
    if (std::fabs(round2(debe) - round2(haber)) > 0.001)
        return invalid("detalles", "El asiento no está balanceado: el debe y el haber deben ser iguales.");
    return std::nullopt;
}

void installEntryReads(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/asientos)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string needle = query(request, "busqueda").value_or("");
        std::vector<Json> matching;
        for (const Json &record : store.list("asientos")) {
            if (mentions(record, needle))
                matching.push_back(record);
        }
        return std::optional(ok(page(matching, request, 15)));
    });
    routes.add("GET", R"(api/asientos/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *record = store.find("asientos", std::stoll(m[1]));
        return std::optional(record ? ok(Json { { "data", *record } }) : failure(404, "No encontrado."));
    });
}

// Adds the branch's id and name to a copy, so the stored record keeps only sucursal_id and each
// reply shows the branch as it is now. Without a known branch the record goes out unchanged.
Json caiRecord(Store &store, const Json &record)
{
    Json out = record;
    if (const auto branchId = idOf(field(record, "sucursal_id"))) {
        if (const Json *branch = store.find("sucursales", *branchId))
            out["sucursal"] = Json { { "id", (*branch)["id"] }, { "nombre", field(*branch, "nombre") } };
    }
    return out;
}

std::optional<Reply> invalidCai(const Json &record)
{
    if (text(field(record, "cai")).empty())
        return invalid("cai", "El campo cai es obligatorio.");
    const auto first = idOf(field(record, "numero_inicial"));
    const auto last = idOf(field(record, "numero_final"));
    // A bound that is missing or no whole number is refused here too, under numero_final whichever
    // bound it is. Equal bounds pass, as a range of one number.
    if (!first || !last || *first > *last)
        return invalid("numero_final", "El número final debe ser mayor o igual al inicial.");
    return std::nullopt;
}

void installCaiRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/cai)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string needle = query(request, "busqueda").value_or("");
        // The reply is a bare array of all matches, with neither paging nor a "data" wrapper.
        Json out = Json::array();
        for (const Json &record : store.list("cai")) {
            if (mentions(record, needle))
                out.push_back(caiRecord(store, record));
        }
        return std::optional(ok(out));
    });
    routes.add("GET", R"(api/cai/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *record = store.find("cai", std::stoll(m[1]));
        return std::optional(record ? ok(caiRecord(store, *record)) : failure(404, "CAI no encontrado."));
    });
    routes.add("POST", R"(api/cai/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("cai", fields, store, std::nullopt))
                return refused;
            if (auto refused = invalidCai(fields))
                return refused;
            // A new range starts at its first number, whatever numero_actual was sent: 1 to 500
            // starts at 1. It has to follow invalidCai, which makes sure that numero_inicial is
            // there.
            fields["numero_actual"] = fields["numero_inicial"];
            return ok(caiRecord(store, store.insert("cai", std::move(fields))), 201);
        });
    routes.add("POST", R"(api/cai/update/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *record = store.find("cai", std::stoll(m[1]));
            if (!record)
                return failure(404, "CAI no encontrado.");
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("cai", fields, store, matchId(m)))
                return refused;
            // record points into the store, so the new values are tried on a copy first. For a
            // stored range of 1 to 500, an update sending only numero_final 0 is refused because 1
            // > 0, and the stored range survives.
            Json merged = *record;
            applyFields(merged, fields);
            if (auto refused = invalidCai(merged))
                return refused;
            *record = merged;
            return ok(caiRecord(store, *record));
        });
}

} // namespace

void serveAccountingUnderscoreOnly(FakeBackend &backend, bool on)
{
    backend.seedResource(switchResource, on ? Json::array({ true }) : Json::array());
}

void installAccountingRoutes(FakeRouteTable &routes)
{
    installSpelledResource(routes, "cuentas", { "codigo", "nombre" });
    // Required keys are checked in the order given, so a period without dates is refused for
    // fecha_inicio.
    installSpelledResource(routes, "periodos", { "fecha_inicio", "fecha_fin" });
    // A new entry is recorded as "Registrado" under the user whose token
    // made it, as the backend records it (the form sends neither).
    routes.add("POST", R"(api/asientos/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("asientos", fields, store, std::nullopt))
                return refused;
            if (auto refused = unbalanced(fields))
                return refused;
            // This route does not go through applyFields, so a sent id has to be dropped here
            // before the insert. A sent estado is overwritten as well.
            fields.erase("id");
            fields["estado"] = "Registrado";
            // When the request belongs to no known user, usuario is left as it was sent.
            if (const auto user = store.userOf(request))
                fields["usuario"] = Json { { "id", field(*user, "id") }, { "name", field(*user, "name") } };
            const Json &record = store.insert("asientos", std::move(fields));
            return ok(Json { { "message", "Registro creado" }, { "data", record } }, 201);
        });
    routes.add("POST", R"(api/asientos/update/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            // A balanced entry whose values fit their columns falls through to
            // the generic update, which stores them typed.
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("asientos", fields, store, matchId(m)))
                return refused;
            // Only the sent fields are checked, not a merge with the stored entry as in crud, so
            // each update has to carry its complete detalles. The typed fields are discarded here;
            // this route itself writes nothing.
            return unbalanced(fields);
        });
    installEntryReads(routes);
    installCaiRoutes(routes);
}
