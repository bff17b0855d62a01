// The operator's endpoints of the fake backend ("api/master/..."): the
// platform's tenants with their state and creation, the plans a tenant is
// given, and the notifications sent to a tenant's administrators. Beside
// them, the notification channel every signed-in user reads: its settings
// ("api/notifications/ntfy/config"), the test message, and a small stand-in
// of the notification server's polling endpoint on the public API, so that
// the demo's inbox receives what the operator sends.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <cctype>
#include <ctime>

using namespace fakekit;

namespace {

// Text made only of blanks gives an empty string, so callers need just one test for "nothing
// written". For "  demo " the first kept position is 2 and the last is 5, so 4 characters are
// taken.
std::string masterTrimmed(const std::string &value)
{
    const auto first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

std::string masterLower(std::string value)
{
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which the bytes of accented letters can be. In the default "C" locale those bytes stay as
    // they are: "PULPERÍA" becomes "pulperÍa".
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value;
}

// The way to reach the tenants: it seeds the list when empty and brings in newly registered
// companies on each call. Reading the store's list directly could miss both. The reference is to
// the stored list, so changes through it last.
Json &masterTenants(Store &store)
{
    Json &list = store.list("master_tenants");
    if (list.empty()) {
        list.push_back(Json { { "id", 1 }, { "name", "Plataforma Velto" }, { "domain", "master" },
            { "database", "tenant_master" }, { "email", "operaciones@velto.test" }, { "estado", "Activo" },
            { "super_tenant", true }, { "plan_id", 3 } });
        list.push_back(
            Json { { "id", 2 }, { "name", "Comercial La Ceiba" }, { "domain", "demo" }, { "database", "tenant_demo" },
                { "email", "admin@demo.test" }, { "estado", "Activo" }, { "super_tenant", false }, { "plan_id", 2 } });
        list.push_back(
            Json { { "id", 3 }, { "name", "Pulpería El Sol" }, { "domain", "elsol" }, { "database", "tenant_elsol" },
                { "email", nullptr }, { "estado", "Suspendido" }, { "super_tenant", false }, { "plan_id", 1 } });
    }
    // Every company registered on its own is one of the platform's tenants.
    for (const Json &company : store.list("onboarding_companies")) {
        // The domain is what ties a company to its tenant. One already listed is skipped, so a
        // state the operator has changed since is not set back to "Activo".
        const std::string domain = text(field(company, "domain"));
        const bool listed = std::any_of(
            list.begin(), list.end(), [&](const Json &tenant) { return text(field(tenant, "domain")) == domain; });
        if (listed)
            continue;
        // One more than the highest id, starting at 1: with 1, 2 and 3 listed, the next is 4. It
        // is worked out again for each company, so several added in one call get different ids.
        long long next = 1;
        for (const Json &tenant : list)
            next = std::max(next, idOf(field(tenant, "id")).value_or(0) + 1);
        list.push_back(Json { { "id", next }, { "name", field(company, "name") }, { "domain", domain },
            { "database", "tenant_" + domain }, { "email", field(company, "admin_email") }, { "estado", "Activo" },
            { "super_tenant", false }, { "plan_id", 1 } });
    }
    return list;
}

// A fixed list, not kept in the store. The tenant creation route accepts plans 1 to 3 by number,
// so a new plan has to be added there as well.
Json masterPlans()
{
    return Json::array({ Json { { "id", 1 }, { "nombre", "Básico" } }, Json { { "id", 2 }, { "nombre", "Negocio" } },
        Json { { "id", 3 }, { "nombre", "Empresarial" } } });
}

// Searches through masterTenants, so a company that has just registered is found too. The pointer
// leads into the list: use it before another tenant is added, as that may move the entries.
Json *masterTenant(Store &store, long long id)
{
    for (Json &tenant : masterTenants(store)) {
        if (idOf(field(tenant, "id")) == id)
            return &tenant;
    }
    return nullptr;
}

// The topic for everyone in a tenant: "demo" gives "velto-demo". The config route hands out the
// same names that publishing uses, so both sides must build them through these two functions.
std::string tenantTopic(const std::string &domain)
{
    return "velto-" + domain;
}

// A topic of its own for administrators, "velto-demo-admin" for "demo", which the operator's
// notices go to.
std::string adminTopic(const std::string &domain)
{
    return "velto-" + domain + "-admin";
}

// Publishes a message on the stand-in notification server.
Json publish(Store &store, const std::string &topic, const Json &fields)
{
    Json &messages = store.list("ntfy_messages");
    Json message = fields;
    // These keys are set after copying the caller's fields, so they win over keys of the same
    // name. The id joins the message's place in the list with the last digits of the time: the
    // third message at 1700012345 is "m3x12345". The leading letter also keeps an id from being
    // read as a time when polling.
    message["id"] = "m" + std::to_string(messages.size() + 1) + "x" + std::to_string(std::time(nullptr) % 100000);
    message["time"] = static_cast<long long>(std::time(nullptr));
    message["event"] = "message";
    message["topic"] = topic;
    // Added at the end, so the list runs from oldest to newest; polling after a given id depends
    // on that order.
    messages.push_back(message);
    return message;
}

// A missing or blank header falls back to "demo", the domain of one of the seeded tenants.
std::string requestTenant(const Request &request)
{
    const std::string tenant = masterTrimmed(request.header("X-Tenant").value_or(""));
    return tenant.empty() ? "demo" : tenant;
}

} // namespace

void installMasterRoutes(FakeRouteTable &routes)
{
    routes.add("GET", "api/master/tenants", [](const Request &request, const std::smatch &, Store &store) {
        const std::string estado = query(request, "estado").value_or("");
        // Both the search and the text it is looked for in are lowercased, so capitals do not
        // matter.
        const std::string busqueda = masterLower(query(request, "busqueda").value_or(""));
        std::vector<Json> found;
        for (const Json &tenant : masterTenants(store)) {
            if (!estado.empty() && text(field(tenant, "estado")) != estado)
                continue;
            // The four columns are joined with spaces, so one search covers them all and may even
            // run across two: "ceiba demo" finds the seeded company by the end of its name and its
            // domain.
            const std::string haystack = masterLower(text(field(tenant, "name")) + " " + text(field(tenant, "domain"))
                + " " + text(field(tenant, "database")) + " " + text(field(tenant, "email")));
            // The search is trimmed here. One made only of blanks becomes empty, is found at
            // position 0 and so keeps every tenant, as if no search had been sent.
            if (!busqueda.empty() && haystack.find(masterTrimmed(busqueda)) == std::string::npos)
                continue;
            found.push_back(tenant);
        }
        return std::optional<Reply>(ok(flatPage(found, request, 15)));
    });
    routes.add("GET", "api/master/planes", [](const Request &request, const std::smatch &, Store &) {
        const Json plans = masterPlans();
        return std::optional<Reply>(ok(flatPage(std::vector<Json>(plans.begin(), plans.end()), request, 100)));
    });
    routes.add(
        "POST", "api/master/tenants/(\\d+)/estado", [](const Request &request, const std::smatch &match, Store &store) {
            Json *tenant = masterTenant(store, matchId(match));
            if (!tenant)
                return std::optional<Reply>(failure(404, "Tenant no encontrado."));
            const auto body = request.json();
            // A missing body gives an empty state, which the check below refuses along with
            // unknown ones.
            const std::string estado = body ? text(field(*body, "estado")) : std::string();
            if (estado != "Activo" && estado != "Inactivo" && estado != "Suspendido")
                return std::optional<Reply>(invalid("estado", "El estado seleccionado no es válido."));
            // The platform's own tenant may only be set to "Activo", which has no effect if it
            // already is. This comes after the check of the word itself, so an unknown state gets
            // that message first.
            if (truthy(field(*tenant, "super_tenant")) && estado != "Activo")
                return std::optional<Reply>(failure(422, "No se puede desactivar el tenant principal."));
            (*tenant)["estado"] = estado;
            return std::optional<Reply>(ok(Json { { "message", "Estado actualizado" }, { "tenant", *tenant } }));
        });
    routes.add("POST", "api/master/tenants/store", [](const Request &request, const std::smatch &, Store &store) {
        const auto body = request.json();
        if (!body || !body->is_object())
            return std::optional<Reply>(invalid("name", "El campo name es obligatorio."));
        const std::string name = masterTrimmed(text(field(*body, "name")));
        const std::string domain = masterTrimmed(text(field(*body, "domain")));
        const auto planId = idOf(field(*body, "plan_id"));
        if (name.empty())
            return std::optional<Reply>(invalid("name", "El campo name es obligatorio."));
        // A copy, used only to check the values against the columns; the record below is built
        // from the body and the trimmed name and domain.
        Json typed = *body;
        if (auto refused = fakecolumns::typeFields("master/tenants", typed, store, std::nullopt))
            return refused;
        // The domain goes into the database name and the topics, so only lowercase letters, digits
        // and hyphens pass; capitals are refused, not converted.
        if (domain.empty() || domain.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
            return std::optional<Reply>(invalid("domain", "El dominio solo admite minúsculas, números y guiones."));
        if (!planId || *planId < 1 || *planId > 3)
            return std::optional<Reply>(invalid("plan_id", "El plan seleccionado no es válido."));
        // Taken through masterTenants so that the domains of registered companies count as used
        // too.
        Json &tenants = masterTenants(store);
        for (const Json &t : tenants) {
            if (text(field(t, "domain")) == domain)
                return std::optional<Reply>(invalid("domain", "El dominio ya está en uso."));
        }
        long long next = 1;
        for (const Json &t : tenants)
            next = std::max(next, idOf(field(t, "id")).value_or(0) + 1);
        Json tenant { { "id", next }, { "name", name }, { "domain", domain }, { "database", "tenant_" + domain },
            { "email", body->contains("email") ? (*body)["email"] : Json(nullptr) }, { "estado", "Activo" },
            { "super_tenant", false }, { "plan_id", *planId } };
        // Stored as a copy, so the same record can still be given in the answer.
        tenants.push_back(tenant);
        return std::optional<Reply>(ok(Json { { "message", "Tenant creado" },
            { "output", "Base de datos tenant_" + domain + " creada y migrada.\nUsuario administrador listo." },
            { "tenant", tenant } }));
    });
    // The same answer for every request. The role "Admin" goes with the administrators' topic that
    // the send route publishes to.
    routes.add("GET", "api/master/notifications/ntfy/config", [](const Request &, const std::smatch &, Store &) {
        return std::optional<Reply>(ok(Json { { "brand_name", "Velto Notifica" }, { "target_role", "Admin" },
            { "priority_options",
                Json::array({ Json { { "value", 1 }, { "label", "Mínima" } },
                    Json { { "value", 2 }, { "label", "Baja" } }, Json { { "value", 3 }, { "label", "Normal" } },
                    Json { { "value", 4 }, { "label", "Alta" } }, Json { { "value", 5 }, { "label", "Urgente" } } }) },
            { "default_click_url", "https://velto.test/app" }, { "default_icon_url", "" } }));
    });
    routes.add(
        "POST", "api/master/notifications/ntfy/send", [](const Request &request, const std::smatch &, Store &store) {
            const auto body = request.json();
            if (!body || !body->is_object())
                return std::optional<Reply>(invalid("message", "El campo message es obligatorio."));
            const auto tenantId = idOf(field(*body, "tenant_id"));
            // A missing id and an unknown one end in the same null, and so in the same message.
            Json *tenant = tenantId ? masterTenant(store, *tenantId) : nullptr;
            if (!tenant)
                return std::optional<Reply>(invalid("tenant_id", "El tenant seleccionado no existe."));
            // Trimmed only for the test: a message of blanks is refused, but a good one is
            // published just as it was written.
            if (masterTrimmed(text(field(*body, "message"))).empty())
                return std::optional<Reply>(invalid("message", "El campo message es obligatorio."));
            const std::string topic = adminTopic(text(field(*tenant, "domain")));
            Json fields { { "title", field(*body, "title") }, { "message", field(*body, "message") },
                { "priority", field(*body, "priority") }, { "tags", field(*body, "tags") },
                { "click", field(*body, "click") } };
            // Published whether or not the channel is switched on: "ntfy_channel" is looked at
            // only by the config route. Messages sent earlier are still in the list when a reader
            // polls with "all".
            publish(store, topic, fields);
            return std::optional<Reply>(
                ok(Json { { "message", "Notificación enviada a los administradores." }, { "target_role", "Admin" },
                    { "tenant", { { "name", field(*tenant, "name") }, { "domain", field(*tenant, "domain") } } },
                    { "published", { { "topic", topic }, { "status", 200 } } } }));
        });

    routes.add("GET", "api/notifications/ntfy/config", [](const Request &request, const std::smatch &, Store &store) {
        // Switched off, as a backend without a notification server answers,
        // unless the demo turned its stand-in on.
        if (store.list("ntfy_channel").empty())
            return std::optional<Reply>(ok(Json { { "enabled", false }, { "brand_name", "Velto Notifica" },
                { "server_url", nullptr }, { "topics", Json::array() } }));
        const std::string tenant = requestTenant(request);
        const std::string host = request.header("Host").value_or("127.0.0.1");
        return std::optional<Reply>(ok(Json { { "enabled", true }, { "brand_name", "Velto Notifica" },
            { "server_url", "http://" + host + "/api/public/ntfy/" }, { "poll_timeout_seconds", 25 },
            { "topics", Json::array({ tenantTopic(tenant), adminTopic(tenant) }) },
            { "scopes", { { "tenant", tenantTopic(tenant) }, { "roles", { { "Admin", adminTopic(tenant) } } } } } }));
    });
    routes.add("POST", "api/notifications/ntfy/test", [](const Request &request, const std::smatch &, Store &store) {
        // Sent to the tenant's general topic, so readers without the administrator role can see
        // the test as well.
        publish(store, tenantTopic(requestTenant(request)),
            Json { { "title", "Prueba de Velto Notifica" }, { "message", "Si ves este aviso, el canal funciona." },
                { "priority", 3 }, { "tags", Json::array({ "test_tube" }) } });
        return std::optional<Reply>(ok(Json { { "message", "Notificación de prueba enviada." } }));
    });
}

// The stand-in of the notification server: newline-separated events of the
// asked topics after "since" (a message id, a time in seconds or "all").
void installNtfyStandInRoutes(FakeRouteTable &routes)
{
    routes.add(
        "GET", "api/public/ntfy/([^/]+)/json", [](const Request &request, const std::smatch &match, Store &store) {
            std::vector<std::string> topics;
            std::string list = match[1].str();
            // Cuts the list at its commas: "a,b" gives "a" and "b". The "<=" lets the loop run
            // once more after a trailing comma, which adds an empty topic that matches none of
            // those published here.
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = list.find(',', from);
                topics.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
            const std::string since = query(request, "since").value_or("all");
            const Json &messages = store.list("ntfy_messages");
            // Chooses among three ways to start: "all" takes messages from the first on, digits
            // alone mean a time, and anything else is the id of the last message the client has.
            bool after = since == "all";
            const bool byTime = !since.empty()
                && std::all_of(since.begin(), since.end(), [](unsigned char c) { return std::isdigit(c); });
            std::string out;
            for (const Json &m : messages) {
                if (!after && !byTime) {
                    // The message with that id is itself skipped, as the client already has it;
                    // output starts with the next one. An id that is not in the list gives an
                    // empty answer. This comes before the topic test, so the marker may belong to
                    // a topic not asked for.
                    if (text(field(m, "id")) == since)
                        after = true;
                    continue;
                }
                // Messages from the very second asked for are included, so a client that polls by
                // time may get one again and should tell them apart by id.
                if (byTime && field(m, "time").get<long long>() < std::stoll(since))
                    continue;
                if (std::find(topics.begin(), topics.end(), text(field(m, "topic"))) == topics.end())
                    continue;
                // Without indentation, dump writes each event on one line and escapes line breaks
                // inside the texts, so a newline safely marks the end of an event.
                out += m.dump() + "\n";
            }
            Reply reply;
            // Answers at once with what there is, even if that is an empty body, instead of
            // holding the request open until a message arrives.
            reply.status = 200;
            reply.body = out;
            reply.contentType = "application/x-ndjson";
            return std::optional<Reply>(reply);
        });
}
