// The administration endpoints of the fake backend beyond generic CRUD: the
// company update's validation, the roles and employees a user can be given,
// the roles with their permissions, and the online catalogue's settings.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>

using namespace fakekit;

namespace {

Json roleSummary(const Json &role)
{
    return Json { { "id", field(role, "id") }, { "nombre", field(role, "nombre") },
        { "descripcion", field(role, "descripcion") }, { "created_at", field(role, "created_at") },
        { "updated_at", field(role, "updated_at") } };
}

bool blank(const Json &value)
{
    std::string t = text(value);
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }), t.end());
    return t.empty();
}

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
            const auto fields = store.fields(request);
            if (!fields || blank(field(*fields, "razon_social")))
                return invalid("razon_social", "La razón social es obligatoria.");
            return std::nullopt;
        });

    routes.add("GET", R"(api/users/roles)", [](const Request &, const std::smatch &, Store &store) {
        Json roles = Json::array();
        for (const Json &role : store.list("roles"))
            roles.push_back(roleSummary(role));
        return std::optional(FakeBackend::json(200, roles));
    });

    // The employees without a user, and the edited user's own.
    routes.add("GET", R"(api/users/empleados)", [](const Request &request, const std::smatch &, Store &store) {
        const auto usuario = query(request, "usuario_id");
        Json linked = Json::array();
        for (const Json &user : store.list("users")) {
            if (!field(user, "empleado_id").is_null() && (!usuario || text(field(user, "id")) != *usuario))
                linked.push_back(field(user, "empleado_id"));
        }
        Json empleados = Json::array();
        for (Json empleado : store.list("empleados")) {
            if (std::find(linked.begin(), linked.end(), field(empleado, "id")) != linked.end())
                continue;
            empleado["identidad"] = field(empleado, "dni");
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
            for (const Json &user : store.list("users")) {
                for (const Json &held : field(user, "roles").is_array() ? field(user, "roles") : Json::array()) {
                    if (field(held, "id") == field(*role, "id"))
                        usuarios.push_back(Json { { "id", field(user, "id") }, { "name", field(user, "name") },
                            { "email", field(user, "email") } });
                }
            }
            const Json &permisos = field(*role, "permisos");
            return FakeBackend::json(200,
                Json { { "data",
                    Json { { "rol", roleSummary(*role) },
                        { "permisos", permisos.is_array() ? permisos : Json::array() }, { "usuarios", usuarios } } } });
        });
    routes.add("POST", R"(api/rol-permisos/roles/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const Json fields = store.fields(request).value_or(Json::object());
            if (blank(field(fields, "nombre")))
                return invalid("nombre", "El nombre del rol es obligatorio.");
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
            const Json fields = store.fields(request).value_or(Json::object());
            for (const char *key : { "nombre", "descripcion" }) {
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
            const Json ids = field(store.fields(request).value_or(Json::object()), "permisos");
            if (!ids.is_array())
                return invalid("permisos", "Los permisos deben ser una lista.");
            Json permisos = Json::array();
            for (const Json &permiso : store.list("permisos")) {
                if (std::find(ids.begin(), ids.end(), field(permiso, "id")) != ids.end())
                    permisos.push_back(permiso);
            }
            (*role)["permisos"] = permisos;
            return failure(200, "Permisos asignados");
        });

    routes.add("GET", R"(api/catalogo/configuracion)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(
            FakeBackend::json(200, Json { { "data", catalogueSettings(store) }, { "plantillas", templates } }));
    });
    routes.add("POST", R"(api/catalogo/configuracion)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const Json fields = store.fields(request).value_or(Json::object());
            catalogueSettings(store);
            Json &settings = store.list("catalogo_configuracion")[0];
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
