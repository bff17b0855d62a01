// The employee endpoints of the fake backend, as the backend answers them:
// the paged list with its search, branch and department filters and four
// orders; one employee with its branch and linked user; the multipart create
// and update with their checks, the photo kept under its file name and the
// link to a user (kept on the user's record, "empleado_id"); and the form's
// lookups with the users that may be linked.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <cctype>

using namespace fakekit;

namespace fakeempleados {

// Reads and changes employee records in the Store, and keeps the link to a user on the user's
// side. Create and update follow one order: type the fields, check them, apply them to the record,
// then link the user. The checks must come first because apply and link write without validating.
// The answer is built by shown after linking, since it finds the user by searching the users for
// the employee's id.
std::string lower(std::string text)
{
    // The unsigned char parameter keeps std::tolower defined for bytes above 127. Text is handled
    // byte by byte, so accented letters in UTF-8 are not folded as whole letters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trim(const std::string &text)
{
    // Blank text has to leave early, because substr throws when its start is npos. For " Ana " the
    // first kept position is 1 and the last is 3, giving a length of 3.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The record as the backend shows it: its identity under both keys, its
// branch and its linked user as nested objects.
Json shown(const Json &empleado, Store &store)
{
    // Works on a copy, so the nested objects below never reach the stored record.
    Json out = empleado;
    if (field(out, "identidad").is_null())
        out["identidad"] = field(out, "dni");
    out["sucursal"] = nullptr;
    // The branch stays null when the employee has no branch id or the id is not found.
    if (const auto sucursal = idOf(field(out, "sucursal_id"))) {
        if (const Json *record = store.find("sucursales", *sucursal))
            out["sucursal"] = Json { { "id", field(*record, "id") }, { "nombre", field(*record, "nombre") } };
    }
    out["usuario"] = nullptr;
    for (const Json &user : store.list("users")) {
        // Both sides are optionals, and two empty ones compare equal; the null test keeps an
        // unlinked user from matching an employee without an id.
        if (!field(user, "empleado_id").is_null() && idOf(field(user, "empleado_id")) == idOf(field(out, "id")))
            out["usuario"] = Json { { "id", field(user, "id") }, { "name", field(user, "name") } };
    }
    return out;
}

// The needle must arrive in lower case, as only the record's values are lowered here.
bool matches(const Json &empleado, const std::string &needle)
{
    if (needle.empty())
        return true;
    for (const char *key : { "nombre", "apellido", "identidad", "dni", "email", "telefono" }) {
        if (lower(text(field(empleado, key))).find(needle) != std::string::npos)
            return true;
    }
    // Joins both names so that a search such as "ana lópez" can span the two columns, which the
    // loop above cannot match.
    const std::string full = lower(text(field(empleado, "nombre")) + " " + text(field(empleado, "apellido")));
    return full.find(needle) != std::string::npos;
}

// The first failed check of a create or an update, as a 422.
std::optional<Reply> check(const Json &fields, Store &store, std::optional<long long> editing)
{
    // Text made only of whitespace counts as missing.
    const auto blank = [&fields](const char *key) { return trim(text(field(fields, key))).empty(); };
    const bool create = !editing;
    // These are required on an update as well, so an edit has to send them again. The list order
    // decides which error is reported when several are missing.
    for (const char *key : { "nombre", "apellido", "telefono", "fecha_ingreso", "fecha_nacimiento", "direccion" }) {
        if (blank(key))
            return invalid(key, std::string("El campo ") + key + " es obligatorio.");
    }
    if (create && blank("identidad"))
        return invalid("identidad", "El campo identidad es obligatorio.");
    if (blank("salario_base"))
        return invalid("salario_base", "El campo salario base es obligatorio.");
    const std::string salario = text(field(fields, "salario_base"));
    // A zero from num is accepted only for these two spellings; another text that yields 0 is
    // refused as not a number.
    if (num(field(fields, "salario_base")) == 0 && salario != "0" && salario != "0.00")
        return invalid("salario_base", "El salario base debe ser un número.");
    const std::string email = trim(text(field(fields, "email")));
    if (!email.empty()
        && (email.find('@') == std::string::npos || email.find('.', email.find('@')) == std::string::npos))
        return invalid("email", "El correo no es válido.");
    // An update that leaves the branch out keeps the current one, so only a branch that is sent
    // gets checked.
    if (create || fields.contains("sucursal_id")) {
        const auto sucursal = idOf(field(fields, "sucursal_id"));
        if (!sucursal || !store.find("sucursales", *sucursal))
            return invalid("sucursal_id", "La sucursal seleccionada no existe.");
    }
    const std::string identidad = trim(text(field(fields, "identidad")));
    if (!identidad.empty()) {
        for (const Json &other : store.list("empleados")) {
            // Falls back to dni when identidad is empty, the same two keys that shown joins.
            const std::string theirs
                = text(field(other, "identidad")).empty() ? text(field(other, "dni")) : text(field(other, "identidad"));
            // The employee being edited is skipped, so saving number 7 with its own identity
            // passes. On a create editing is empty, which differs from the id of an existing
            // employee.
            if (theirs == identidad && idOf(field(other, "id")) != editing)
                return invalid("identidad", "validation.unique");
        }
    }
    // A blank user is valid: it means no link, and link then clears the existing one.
    const std::string usuario = trim(text(field(fields, "usuario_id")));
    if (!usuario.empty()) {
        const auto id = idOf(Json(usuario));
        const Json *user = id ? store.find("users", *id) : nullptr;
        if (!user)
            return invalid("usuario_id", "El usuario seleccionado no existe.");
        // A user already linked to the employee being edited may be chosen again. On a create
        // there is no such employee, so the user has to be free.
        if (!field(*user, "empleado_id").is_null() && idOf(field(*user, "empleado_id")) != editing)
            return invalid("usuario_id", "El usuario ya está vinculado a otro empleado.");
    }
    return std::nullopt;
}

// The user chosen in the form becomes this employee's, and no other.
void link(Store &store, long long empleado, const Json &fields)
{
    // A form without the key leaves links alone, whereas a blank value goes on and removes them.
    if (!fields.contains("usuario_id"))
        return;
    const auto chosen = idOf(Json(trim(text(field(fields, "usuario_id")))));
    for (Json &user : store.list("users")) {
        const bool mine = !field(user, "empleado_id").is_null() && idOf(field(user, "empleado_id")) == empleado;
        // Testing the chosen user first keeps a link that is picked again. If employee 7 had user
        // 3 and the form picks 5, user 5 gets 7 and user 3 goes back to null. An earlier link of
        // the chosen user is overwritten, so check must have run before.
        if (chosen && idOf(field(user, "id")) == chosen)
            user["empleado_id"] = empleado;
        else if (mine)
            user["empleado_id"] = nullptr;
    }
}

// The form's fields as the record keeps them.
void apply(Json &record, const Json &fields)
{
    for (const char *key : { "nombre", "apellido", "identidad", "tipo_identidad", "email", "telefono", "fecha_ingreso",
             "fecha_nacimiento", "direccion", "observaciones", "estado" }) {
        // Keys the form leaves out keep their stored value, which makes this work for both a new
        // and an existing record.
        if (fields.contains(key))
            record[key] = trim(text(field(fields, key)));
    }
    // The commission column starts at 0.00.
    for (const char *key : { "salario_base", "comision" }) {
        if (fields.contains(key))
            record[key] = field(fields, key).is_null() ? money(0) : fields[key];
    }
    if (const auto sucursal = idOf(field(fields, "sucursal_id")))
        record["sucursal_id"] = *sucursal;
    // An empty photo field keeps the current photo instead of erasing it.
    if (fields.contains("foto") && !text(field(fields, "foto")).empty())
        record["foto"] = field(fields, "foto");
    // Runs after the copying above, so a state sent in the form wins over the default.
    if (field(record, "estado").is_null())
        record["estado"] = "Activo";
}

} // namespace fakeempleados

void installEmployeeRoutes(FakeRouteTable &routes)
{
    using namespace fakeempleados;

    routes.add("GET", R"(api/empleados/foraneas)", [](const Request &request, const std::smatch &, Store &store) {
        const auto empleado = query(request, "empleado_id");
        const auto mine = empleado ? idOf(Json(*empleado)) : std::nullopt;
        Json usuarios = Json::array();
        for (const Json &user : store.list("users")) {
            const Json &linked = field(user, "empleado_id");
            // Offers the free users plus the one already linked to the employee being edited, so
            // the form can still show its current choice. Without empleado_id only free users are
            // listed.
            if (linked.is_null() || (mine && idOf(linked) == mine))
                usuarios.push_back(Json { { "id", field(user, "id") }, { "name", field(user, "name") } });
        }
        return std::optional(
            ok(Json { { "sucursales", store.list("sucursales") }, { "departamentos", store.list("departamentos") },
                { "puestos", store.list("puestos") }, { "usuarios", usuarios } }));
    });

    routes.add("GET", R"(api/empleados)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string needle = lower(trim(query(request, "busqueda").value_or("")));
        const auto sucursal = query(request, "sucursal_id");
        const auto departamento = query(request, "departamento_id");
        std::vector<Json> rows;
        for (const Json &empleado : store.list("empleados")) {
            if (!matches(empleado, needle))
                continue;
            if (sucursal && text(field(empleado, "sucursal_id")) != *sucursal)
                continue;
            if (departamento && text(field(empleado, "departamento_id")) != *departamento)
                continue;
            // Filters read the stored record; the copy with nested objects is built only for rows
            // that pass.
            rows.push_back(shown(empleado, store));
        }
        const std::string orden = query(request, "orden").value_or("Fecha creado Desc");
        const auto nombre
            = [](const Json &e) { return lower(text(field(e, "nombre")) + " " + text(field(e, "apellido"))); };
        // The id follows the creation time in the pair, so employees created at the same moment
        // still have a fixed order.
        const auto creado
            = [](const Json &e) { return std::make_pair(text(field(e, "created_at")), idOf(field(e, "id"))); };
        // Strict comparisons in both directions leave equal names in store order. An unrecognized
        // orden falls through to newest first.
        std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) {
            if (orden == "Nombre Asc")
                return nombre(a) < nombre(b);
            if (orden == "Nombre Desc")
                return nombre(a) > nombre(b);
            if (orden == "Fecha creado Asc")
                return creado(a) < creado(b);
            return creado(a) > creado(b);
        });
        return std::optional(ok(page(rows, request, 15)));
    });

    routes.add("GET", R"(api/empleados/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            const Json *empleado = store.find("empleados", matchId(match));
            if (!empleado)
                return failure(404, "Empleado no encontrado.");
            return ok(Json { { "data", shown(*empleado, store) } });
        });

    routes.add("POST", R"(api/empleados/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            auto fields = store.fields(request);
            if (!fields)
                return failure(422, "Datos inválidos.");
            // Typing comes before check, so the checks and apply see the fields as typeFields
            // leaves them.
            if (auto refused = fakecolumns::typeFields("empleados", *fields, store, std::nullopt))
                return refused;
            if (auto refused = check(*fields, store, std::nullopt))
                return refused;
            Json record = Json::object();
            // The namespace is spelled out because argument-dependent lookup on the Json arguments
            // can also bring in std::apply.
            fakeempleados::apply(record, *fields);
            // Linking needs the new id, so the record is inserted first. The reference stays in
            // use afterwards, which works because link changes only users.
            Json &stored = store.insert("empleados", record);
            const long long id = *idOf(field(stored, "id"));
            link(store, id, *fields);
            return ok(Json { { "message", "Empleado creado" }, { "data", shown(stored, store) } }, 201);
        });

    routes.add("POST", R"(api/empleados/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            const long long id = matchId(match);
            Json *record = store.find("empleados", id);
            if (!record)
                return failure(404, "Empleado no encontrado.");
            auto fields = store.fields(request);
            if (!fields)
                return failure(422, "Datos inválidos.");
            if (auto refused = fakecolumns::typeFields("empleados", *fields, store, id))
                return refused;
            if (auto refused = check(*fields, store, id))
                return refused;
            // Writes straight into the stored record, unlike the customer update with its copy, so
            // both refusals above have to come before this line.
            fakeempleados::apply(*record, *fields);
            (*record)["updated_at"] = Store::now();
            link(store, id, *fields);
            return ok(Json { { "message", "Empleado actualizado" }, { "data", shown(*record, store) } });
        });
}
