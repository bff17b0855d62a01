// The administration endpoints of the fake backend beyond generic CRUD: the
// company update's validation, the roles and employees a user can be given,
// the roles with their permissions, and the online catalogue's settings.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>

using namespace fakekit;

namespace {

// Answers the users, roles, catalogue and colours requests from the records kept in the Store.
// Each handler is a lambda that captures nothing, so the Store is the state they share. Writes
// check the body first and touch a record only once nothing was refused: a user's fields go
// through typeFields, then userCheck, then userApply, and that order matters because userApply
// relies on what userCheck has ruled out. Users keep their employee and roles as ids, and
// userShown looks up the names at reading time, so a renamed role shows at once.
Json roleSummary(const Json &role)
{
    return Json { { "id", field(role, "id") }, { "nombre", field(role, "nombre") },
        { "descripcion", field(role, "descripcion") }, { "created_at", field(role, "created_at") },
        { "updated_at", field(role, "updated_at") } };
}

// The whole text is squeezed rather than trimmed: remove_if moves the other characters forward and
// erase cuts the leftover tail, so "  \t" ends up empty. The lambda takes unsigned char because
// std::isspace is undefined for negative values, which the bytes of accented letters can be.
bool blank(const Json &value)
{
    std::string t = text(value);
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }), t.end());
    return t.empty();
}

// The settings are a single record, created the first time it is asked for, so even a GET can
// write to the Store. The result is a copy: changing it does not change the stored record, which
// is why the POST handler goes back to the list for a reference.
Json catalogueSettings(Store &store)
{
    Json &list = store.list("catalogo_configuracion");
    if (list.empty()) {
        list.push_back(Json { { "id", 1 }, { "catalogo_plantilla_id", 1 }, { "nombre_tienda", "La Ceiba" },
            { "slug_tienda", "la-ceiba" }, { "descripcion", nullptr }, { "color_primario", "#4B0082" },
            { "color_secundario", "#2196F3" }, { "mostrar_precios", true }, { "mostrar_stock", false },
            { "aceptar_pedidos_whatsapp", false }, { "whatsapp", nullptr }, { "mensaje_bienvenida", nullptr },
            { "activo", false } });
    }
    return list[0];
}

// A user as the backend shows one: its linked employee and its roles as
// objects, never its password.
Json userShown(const Json &user, Store &store)
{
    // Working on a copy keeps the erased password and the added objects out of the stored user.
    Json out = user;
    out.erase("password");
    const auto empleadoId = idOf(field(user, "empleado_id"));
    out["empleado"] = nullptr;
    if (empleadoId) {
        // The employee's own record wins. The object embedded in the user is only a fallback for
        // an id that finds no record, and a user without an employee id shows null whatever is
        // embedded.
        if (const Json *empleado = store.find("empleados", *empleadoId))
            out["empleado"] = Json { { "id", field(*empleado, "id") }, { "nombre", field(*empleado, "nombre") },
                { "apellido", field(*empleado, "apellido") } };
        else if (field(user, "empleado").is_object())
            out["empleado"] = field(user, "empleado");
    }
    Json roles = Json::array();
    // The conditional yields a Json value of its own, so the loop walks a copy, and a user without
    // a role list gives no rounds.
    for (const Json &held : field(user, "roles").is_array() ? field(user, "roles") : Json::array()) {
        // A held role may be an object with an "id" or the bare id. One whose role is not found is
        // left out of the reply instead of failing it.
        const auto id = idOf(held.is_object() ? field(held, "id") : held);
        if (const Json *role = id ? store.find("roles", *id) : nullptr)
            roles.push_back(Json { { "id", field(*role, "id") }, { "nombre", field(*role, "nombre") } });
    }
    out["roles"] = roles;
    return out;
}

std::string trimmedText(const Json &value)
{
    // For " ana " the first kept character is at 1 and the last at 3, so the length is 3 - 1 + 1 =
    // 3. Text of blanks only must return early, since there is no first position to cut from.
    std::string t = text(value);
    const auto first = t.find_first_not_of(" \t\n\r");
    if (first == std::string::npos)
        return {};
    return t.substr(first, t.find_last_not_of(" \t\n\r") - first + 1);
}

// The first failed check of a user's create or update, as a 422.
std::optional<Reply> userCheck(const Json &fields, Store &store, std::optional<long long> editing)
{
    // The checks run in a fixed order and stop at the first refusal, so a body with several
    // mistakes reports just one of them. "editing" is the id of the user being updated and is
    // empty on a creation.
    if (trimmedText(field(fields, "name")).empty())
        return invalid("name", "El campo nombre es obligatorio.");
    const std::string email = trimmedText(field(fields, "email"));
    if (email.empty() || email.find('@') == std::string::npos)
        return invalid("email", "El correo no es válido.");
    const std::string username = trimmedText(field(fields, "username"));
    const Json &password = field(fields, "password");
    // A creation must bring a password of sufficient length. An update may leave it null, and is
    // held to the length only when one is sent.
    if ((!editing || !password.is_null()) && text(password).size() < 6)
        return invalid("password", "La contraseña debe tener al menos 6 caracteres.");
    for (const Json &other : store.list("users")) {
        // The edited user is skipped, so saving user 7 with its own e-mail unchanged is not taken
        // for a duplicate.
        if (idOf(field(other, "id")) == editing)
            continue;
        // Both sides are trimmed, the sent value here and the stored one by userApply, so
        // surrounding blanks do not hide a duplicate. The comparison is exact, upper and lower
        // case included.
        if (text(field(other, "email")) == email)
            return invalid("email", "El correo ya está registrado.");
        // Users may lack a user name, so an empty one is not compared; otherwise two users without
        // one would clash.
        if (!username.empty() && text(field(other, "username")) == username)
            return invalid("username", "El usuario ya está registrado.");
    }
    const Json &empleado = field(fields, "empleado_id");
    if (!empleado.is_null()) {
        const auto id = idOf(empleado);
        if (!id || !store.find("empleados", *id))
            return invalid("empleado_id", "El empleado seleccionado no existe.");
        // An employee belongs to one user at most. If user 3 holds employee 5, updating user 3
        // with employee 5 passes, while user 4 or a new user asking for it is refused.
        for (const Json &other : store.list("users")) {
            if (idOf(field(other, "id")) != editing && idOf(field(other, "empleado_id")) == id)
                return invalid("empleado_id", "El empleado ya tiene un usuario asignado.");
        }
    }
    // A body without "roles" passes and leaves the held ones alone, and an empty list passes too
    // and clears them. Every listed id must be readable and exist, which userApply depends on.
    if (fields.contains("roles")) {
        if (!field(fields, "roles").is_array())
            return invalid("roles", "Los roles deben ser una lista.");
        for (const Json &role : field(fields, "roles")) {
            const auto id = idOf(role);
            if (!id || !store.find("roles", *id))
                return invalid("roles", "Un rol seleccionado no existe.");
        }
    }
    return std::nullopt;
}

// The form's fields as the stored user keeps them.
void userApply(Json &user, const Json &fields)
{
    // These three are written on every call, while the employee and the roles below change only
    // when the body has their key.
    for (const char *key : { "name", "username", "email" })
        user[key] = trimmedText(field(fields, key));
    // A null employee id unlinks the employee, because it is stored as null rather than skipped.
    if (fields.contains("empleado_id"))
        user["empleado_id"] = idOf(field(fields, "empleado_id")) ? Json(*idOf(field(fields, "empleado_id"))) : Json();
    if (fields.contains("roles")) {
        Json roles = Json::array();
        // idOf is dereferenced without a test, which holds only because userCheck has already
        // refused any role whose id cannot be read. Calling userApply without that check would
        // break this.
        for (const Json &role : field(fields, "roles"))
            roles.push_back(Json { { "id", *idOf(role) } });
        // The list replaces the old one as a whole. Roles are kept as objects with an "id", the
        // form the role detail route compares against.
        user["roles"] = roles;
    }
    // An embedded employee may describe the previous link, and userShown would fall back to it if
    // the new id found no record.
    user.erase("empleado");
}

// Sent beside the settings on a GET. The default settings hold "catalogo_plantilla_id" 1, an id
// that has to stay in this list.
const Json templates
    = Json::array({ Json { { "id", 1 }, { "nombre", "Clásica" } }, Json { { "id", 2 }, { "nombre", "Moderna" } } });

}

void installAdminRoutes(FakeRouteTable &routes)
{
    // The tenant's database before a program update: nothing pending in the demo.
    routes.add("POST", R"(api/tenant/system/apply-pending-migrations)",
        [](const Request &, const std::smatch &, Store &) -> std::optional<Reply> {
            return ok(Json { { "message", "No hay migraciones pendientes." }, { "applied_count", 0 },
                { "already_up_to_date", true } });
        });

    // The company needs its legal name; a valid update falls through to the stored record.
    routes.add("POST", R"(api/empresa/update)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            // A body that cannot be read is refused the same way as a blank name, and testing it
            // first keeps the dereference valid.
            const auto fields = store.fields(request);
            if (!fields || blank(field(*fields, "razon_social")))
                return invalid("razon_social", "La razón social es obligatoria.");
            return std::nullopt;
        });

    routes.add("GET", R"(api/users)", [](const Request &request, const std::smatch &, Store &store) {
        std::vector<Json> users;
        // Users are converted before paging, so the stored password does not reach the list.
        for (const Json &user : store.list("users"))
            users.push_back(userShown(user, store));
        return std::optional(FakeBackend::json(200, page(users, request, 15)));
    });
    // The digits-only group keeps "api/users/roles" and "api/users/empleados" from being taken for
    // a user's id.
    routes.add("GET", R"(api/users/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            const Json *user = store.find("users", matchId(match));
            if (!user)
                return notFound();
            return ok(userShown(*user, store));
        });
    // A new user signs in with its user name, or its e-mail without one.
    routes.add("POST", R"(api/users/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            // A missing body becomes an empty object, so it goes through the ordinary checks and
            // is refused there for what it lacks.
            Json fields = store.fields(request).value_or(Json::object());
            // typeFields comes first, so userCheck and userApply both work on the fields as it
            // leaves them.
            if (auto refused = fakecolumns::typeFields("users", fields, store, std::nullopt))
                return refused;
            if (auto refused = userCheck(fields, store, std::nullopt))
                return refused;
            // The defaults go in before userApply, which then replaces the roles if any were sent.
            // It does not touch "sucursal_id", so users created here start with 1.
            Json user = Json { { "roles", Json::array() }, { "sucursal_id", 1 } };
            userApply(user, fields);
            const Json &stored = store.insert("users", user);
            const std::string login = text(field(stored, "username")).empty() ? text(field(stored, "email"))
                                                                              : text(field(stored, "username"));
            const std::string tenant = request.header("X-Tenant").value_or("");
            // The sign-in account is separate from the stored user and is added only under a
            // tenant the Store knows; without one the user is still created. The password is taken
            // from the request because userApply does not copy it into the record.
            if (store.hasTenant(tenant))
                store.addUser(login, text(field(fields, "password")), userShown(stored, store), tenant);
            return FakeBackend::json(
                201, Json { { "message", "Usuario creado" }, { "data", userShown(stored, store) } });
        });
    routes.add("POST", R"(api/users/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *user = store.find("users", matchId(match));
            if (!user)
                return notFound();
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("users", fields, store, matchId(match)))
                return refused;
            // Passing the id as the edited user exempts the record from its own duplicate checks.
            // Both refusals come before userApply, which writes straight into the stored user.
            if (auto refused = userCheck(fields, store, matchId(match)))
                return refused;
            userApply(*user, fields);
            (*user)["updated_at"] = Store::now();
            return FakeBackend::json(
                200, Json { { "message", "Usuario actualizado" }, { "data", userShown(*user, store) } });
        });
    routes.add("GET", R"(api/users/roles)", [](const Request &, const std::smatch &, Store &store) {
        Json roles = Json::array();
        for (const Json &role : store.list("roles"))
            roles.push_back(roleSummary(role));
        // The roles go out as a bare array here, while "api/rol-permisos/roles" wraps the same
        // summaries in "data".
        return std::optional(FakeBackend::json(200, roles));
    });

    // The employees without a user, and the edited user's own.
    routes.add("GET", R"(api/users/empleados)", [](const Request &request, const std::smatch &, Store &store) {
        const auto usuario = query(request, "usuario_id");
        Json linked = Json::array();
        for (const Json &user : store.list("users")) {
            // Collects the employees already taken, except the one held by the user named in
            // "usuario_id". The query value is a string, so the ids are compared as text.
            if (!field(user, "empleado_id").is_null() && (!usuario || text(field(user, "id")) != *usuario))
                linked.push_back(field(user, "empleado_id"));
        }
        Json empleados = Json::array();
        // Taken by value, so the keys added below stay out of the stored employee.
        for (Json empleado : store.list("empleados")) {
            if (std::find(linked.begin(), linked.end(), field(empleado, "id")) != linked.end())
                continue;
            empleado["identidad"] = field(empleado, "dni");
            // Stays null for a free employee. If user 3 holds employee 5, "usuario_id=3" lists
            // employee 5 with "usuario_id" 3, and without the query employee 5 is left out above.
            empleado["usuario_id"] = nullptr;
            for (const Json &user : store.list("users")) {
                if (field(user, "empleado_id") == field(empleado, "id"))
                    empleado["usuario_id"] = field(user, "id");
            }
            empleados.push_back(empleado);
        }
        return std::optional(FakeBackend::json(200, empleados));
    });

    routes.add("GET", R"(api/rol-permisos/permisos)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200, Json { { "data", store.list("permisos") } }));
    });
    routes.add("GET", R"(api/rol-permisos/roles)", [](const Request &, const std::smatch &, Store &store) {
        Json roles = Json::array();
        for (const Json &role : store.list("roles"))
            roles.push_back(roleSummary(role));
        return std::optional(FakeBackend::json(200, Json { { "data", roles } }));
    });
    routes.add("GET", R"(api/rol-permisos/roles/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            const Json *role = store.find("roles", matchId(match));
            if (!role)
                return notFound();
            Json usuarios = Json::array();
            // Roles do not record who holds them, so the holders are found by scanning each user's
            // list. This needs the roles held as objects with an "id", as userApply writes them.
            for (const Json &user : store.list("users")) {
                for (const Json &held : field(user, "roles").is_array() ? field(user, "roles") : Json::array()) {
                    if (field(held, "id") == field(*role, "id"))
                        usuarios.push_back(Json { { "id", field(user, "id") }, { "name", field(user, "name") },
                            { "email", field(user, "email") } });
                }
            }
            // A role without a permission list answers an empty array, so "permisos" is a list in
            // every reply.
            const Json &permisos = field(*role, "permisos");
            return FakeBackend::json(200,
                Json { { "data",
                    Json { { "rol", roleSummary(*role) },
                        { "permisos", permisos.is_array() ? permisos : Json::array() }, { "usuarios", usuarios } } } });
        });
    routes.add("POST", R"(api/rol-permisos/roles/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            Json fields = store.fields(request).value_or(Json::object());
            if (blank(field(fields, "nombre")))
                return invalid("nombre", "El nombre del rol es obligatorio.");
            if (auto refused = fakecolumns::typeFields("roles", fields, store, std::nullopt))
                return refused;
            // A new role starts with no permissions, whatever the body says; they are given
            // through the assign route.
            Json role = store.insert("roles",
                Json { { "nombre", field(fields, "nombre") }, { "descripcion", field(fields, "descripcion") },
                    { "permisos", Json::array() } });
            return FakeBackend::json(201, Json { { "message", "Rol creado" }, { "data", roleSummary(role) } });
        });
    routes.add("POST", R"(api/rol-permisos/roles/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *role = store.find("roles", matchId(match));
            if (!role)
                return notFound();
            Json fields = store.fields(request).value_or(Json::object());
            // An update may leave the name out, but a name that is sent cannot be blank.
            if (fields.contains("nombre") && blank(field(fields, "nombre")))
                return invalid("nombre", "El nombre del rol es obligatorio.");
            if (auto refused = fakecolumns::typeFields("roles", fields, store, matchId(match)))
                return refused;
            for (const char *key : { "nombre", "descripcion" }) {
                // Without this test, fields[key] would create a null for a key that was not sent
                // and overwrite the stored value with it.
                if (fields.contains(key))
                    (*role)[key] = fields[key];
            }
            (*role)["updated_at"] = Store::now();
            return FakeBackend::json(200, Json { { "message", "Rol actualizado" }, { "data", roleSummary(*role) } });
        });
    routes.add("POST", R"(api/rol-permisos/roles/(\d+)/permisos/assign)",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *role = store.find("roles", matchId(match));
            if (!role)
                return notFound();
            // Held by value because the body it is read from is a temporary that ends with this
            // statement.
            const Json ids = field(store.fields(request).value_or(Json::object()), "permisos");
            if (!ids.is_array())
                return invalid("permisos", "Los permisos deben ser una lista.");
            Json permisos = Json::array();
            // Walking the stored permissions rather than the sent ids drops unknown ids and
            // repeats: with 1, 2 and 3 stored, a request for [9, 2, 2] gives just 2. The result
            // replaces the role's whole list, so an empty request removes them all.
            for (const Json &permiso : store.list("permisos")) {
                if (std::find(ids.begin(), ids.end(), field(permiso, "id")) != ids.end())
                    permisos.push_back(permiso);
            }
            (*role)["permisos"] = permisos;
            // Despite the helper's name, the status is 200 and the assignment has been made.
            return failure(200, "Permisos asignados");
        });

    routes.add("GET", R"(api/catalogo/configuracion)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(
            FakeBackend::json(200, Json { { "data", catalogueSettings(store) }, { "plantillas", templates } }));
    });
    routes.add("POST", R"(api/catalogo/configuracion)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const Json fields = store.fields(request).value_or(Json::object());
            // Called only to make sure the record exists, its copy being dropped; the [0] on the
            // next line needs a list that is not empty.
            catalogueSettings(store);
            Json &settings = store.list("catalogo_configuracion")[0];
            // Merged key by key: what was not sent keeps its stored value.
            for (const auto &entry : fields.items())
                settings[entry.key()] = entry.value();
            return FakeBackend::json(200,
                Json { { "message", "Configuración guardada" }, { "data", settings },
                    { "sync", Json { { "success", true }, { "message", "Catálogo sincronizado" } } } });
        });
    routes.add("POST", R"(api/catalogo/configuracion/reenviar-catalogo-oxa)",
        [](const Request &, const std::smatch &, Store &) {
            return std::optional(FakeBackend::json(
                200, Json { { "sync", Json { { "success", true }, { "message", "Catálogo reenviado" } } } }));
        });
    // The theme's colours record answers with the record itself, its "id" at
    // the top, as the theme reads it after a save.
    routes.add("POST", R"(api/colores/store)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request);
        if (!fields || !fields->is_object())
            return std::optional(failure(422, "Datos de colores inválidos."));
        return std::optional(ok(store.insert("colores", *fields), 201));
    });
    routes.add("POST", R"(api/colores/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *record = store.find("colores", matchId(match));
            const auto fields = store.fields(request);
            // The missing record is reported before the body is judged, so an unknown id answers
            // 404 even when the body is bad as well.
            if (!record)
                return notFound();
            if (!fields || !fields->is_object())
                return failure(422, "Datos de colores inválidos.");
            for (const auto &[key, value] : fields->items())
                (*record)[key] = value;
            (*record)["updated_at"] = Store::now();
            return ok(*record);
        });
}
