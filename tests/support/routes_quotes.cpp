// The quote endpoints of the fake backend, as the backend answers them: the
// lookups of the quote screens, the list searched by customer and narrowed
// by state, one quote with its customer, user, currency and products loaded,
// and creation and update, which keep the quantities whole and work the
// lines' subtotals and the total out again from the lines.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <cctype>
#include <cmath>

using namespace fakekit;

namespace {

// Stored quotes hold ids, and shownQuote turns a copy of one into the answer by looking up the
// related records, for the list, the single quote and the replies to writes alike. Creation and
// update share written(), which checks the body and fills a quote that isn't in the store yet; the
// handler stores it only after that succeeds. Line ids come from nextLine, which counts across all
// stored quotes, so it has to run before the new lines are saved.
const char *const quotes = "cotizaciones";

// ASCII letters lower-cased: enough for the demo's searches by name.
std::string lowerText(std::string value)
{
    // The cast matters because std::tolower is undefined for negative values, which the bytes of
    // accented UTF-8 letters are where char is signed.
    for (char &c : value)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

// The record the backend answers: the stored quote with its related records.
Json shownQuote(Json cotizacion, Store &store)
{
    // Builds the id's key from the relation's name, so "cliente" reads cliente_id. An unreadable
    // id and an id without a record both give a null pointer, and the relation is then answered as
    // null.
    const auto related = [&](const char *key, const char *resource) -> const Json * {
        const std::optional<long long> id = idOf(field(cotizacion, std::string(key) + "_id"));
        return id ? store.find(resource, *id) : nullptr;
    };
    const Json *cliente = related("cliente", "clientes");
    cotizacion["cliente"] = cliente ? Json { { "id", field(*cliente, "id") }, { "nombre", field(*cliente, "nombre") },
        { "rtn", field(*cliente, "rtn") }, { "telefono", field(*cliente, "telefono") } }
                                    : Json();
    const Json *usuario = related("usuario", "users");
    cotizacion["usuario"]
        = usuario ? Json { { "id", field(*usuario, "id") }, { "name", field(*usuario, "name") } } : Json();
    const Json *moneda = related("moneda", "monedas");
    cotizacion["moneda"] = moneda ? Json { { "id", field(*moneda, "id") }, { "nombre", field(*moneda, "nombre") },
        { "codigo", field(*moneda, "codigo") }, { "simbolo", field(*moneda, "simbolo") },
        { "es_predeterminada", field(*moneda, "es_predeterminada") } }
                                  : Json();
    if (field(cotizacion, "detalles").is_array()) {
        for (Json &detalle : cotizacion["detalles"]) {
            // A line whose product can't be found stays in the quote with its amounts and gets a
            // null producto.
            const std::optional<long long> id = idOf(field(detalle, "producto_id"));
            const Json *producto = id ? store.find("productos", *id) : nullptr;
            detalle["producto"]
                = producto ? Json { { "id", *id }, { "nombre", field(*producto, "nombre") } } : Json(nullptr);
        }
    }
    return cotizacion;
}

long long nextLine(Store &store)
{
    long long next = 1;
    for (const Json &cotizacion : store.list(quotes)) {
        for (const Json &detalle : field(cotizacion, "detalles").is_array() ? cotizacion["detalles"] : Json::array())
            next = std::max(next, idOf(field(detalle, "id")).value_or(0) + 1);
    }
    return next;
}

// The written keys of a quote from the body, checked as the backend checks
// them; the lines numbered, each subtotal and the total worked out again.
std::optional<Reply> written(const Json &fields, Json &cotizacion, Store &store)
{
    const std::optional<long long> cliente = idOf(field(fields, "cliente_id"));
    // The customer has to exist in the store; a readable id alone isn't enough.
    if (!cliente || !store.find("clientes", *cliente))
        return invalid("cliente_id", "El cliente seleccionado no es válido.");
    if (text(field(fields, "fecha")).empty())
        return invalid("fecha", "El campo fecha es obligatorio.");
    // On an update the quote's old lines are still stored and are counted too, so its lines get
    // fresh ids: if 1 and 2 are the highest, saving them again makes them 3 and 4.
    long long next = nextLine(store);
    double total = 0;
    Json detalles = Json::array();
    // A body without a list of lines is read as having none, which is accepted and gives a total
    // of zero.
    for (const Json &detalle : field(fields, "detalles").is_array() ? fields["detalles"] : Json::array()) {
        const double cantidad = num(field(detalle, "cantidad"));
        // A quantity such as 2.5 differs from its truncated value 2 and is refused, while 3.0
        // passes. That makes the cast to a whole number below lossless.
        if (cantidad != std::trunc(cantidad))
            return invalid("detalles", "La cantidad debe ser un número entero.");
        const double precio = num(field(detalle, "precio"));
        // Each subtotal is rounded before it is added, so the total agrees with the lines as
        // shown. Three lines of 1 at 0.333 give 0.33 each and 0.99 together, where rounding only
        // the sum would give 1.00.
        const double subtotal = round2(cantidad * precio);
        total += subtotal;
        // Decimal columns: the backend answers them as texts with two places.
        detalles.push_back(Json { { "id", next++ }, { "producto_id", field(detalle, "producto_id") },
            { "cantidad", static_cast<long long>(cantidad) }, { "precio", money(precio) },
            { "subtotal", money(subtotal) } });
    }
    // The checks are over, and the quote is touched from here on. A refusal above leaves the
    // caller's object as it was.
    cotizacion["cliente_id"] = *cliente;
    cotizacion["usuario_id"] = idOf(field(fields, "usuario_id")) ? Json(*idOf(field(fields, "usuario_id"))) : Json();
    cotizacion["fecha"] = field(fields, "fecha");
    cotizacion["validez"] = field(fields, "validez");
    // These keys are set even if the body lacks them, so an update replaces rather than merges:
    // leaving out notas clears the stored notes.
    cotizacion["notas"] = field(fields, "notas").is_string() ? fields["notas"] : Json("");
    cotizacion["moneda_id"] = idOf(field(fields, "moneda_id")) ? Json(*idOf(field(fields, "moneda_id"))) : Json();
    // Without an exchange rate the quote takes 1.0.
    cotizacion["tasa_cambio"] = field(fields, "tasa_cambio").is_null() ? Json(1.0) : Json(num(fields["tasa_cambio"]));
    cotizacion["total"] = money(total);
    cotizacion["detalles"] = std::move(detalles);
    cotizacion["updated_at"] = isoFromEpoch(std::time(nullptr));
    return std::nullopt;
}

}

void installQuoteRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/cotizaciones/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        Json usuarios = Json::array();
        // Users are cut down to id and name, so their other fields don't reach the quote screens;
        // customers and currencies go out whole.
        for (const Json &user : store.list("users"))
            usuarios.push_back(Json { { "id", field(user, "id") }, { "name", field(user, "name") } });
        Json productos = Json::array();
        for (const Json &producto : store.list("productos"))
            productos.push_back(Json { { "id", field(producto, "id") }, { "nombre", field(producto, "nombre") },
                { "precio", field(producto, "precio") } });
        return std::optional(FakeBackend::json(200,
            Json { { "clientes", store.list("clientes") }, { "usuarios", usuarios }, { "productos", productos },
                { "monedas", store.list("monedas") },
                { "estados", Json::array({ "Borrador", "Enviada", "Aceptada", "Rechazada" }) } }));
    });

    routes.add("GET", R"(api/cotizaciones)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string q = query(request, "q").value_or(std::string());
        const std::string estado = query(request, "estado").value_or(std::string());
        std::vector<Json> matching;
        const Json &all = store.list(quotes);
        // The newest first, as the backend orders them.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            // The related records are loaded before filtering because the search needs the
            // customer's name, and the stored quote has just the id.
            Json cotizacion = shownQuote(*it, store);
            if (!estado.empty() && text(field(cotizacion, "estado")) != estado)
                continue;
            // Matches a part of the name regardless of ASCII case: "ANA" finds "Mariana".
            if (!q.empty()
                && lowerText(text(field(field(cotizacion, "cliente"), "nombre"))).find(lowerText(q))
                    == std::string::npos)
                continue;
            matching.push_back(std::move(cotizacion));
        }
        return std::optional(ok(flatPage(matching, request)));
    });

    routes.add("GET", R"(api/cotizaciones/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            const Json *cotizacion = store.find(quotes, matchId(match));
            if (!cotizacion)
                return notFound();
            return ok(shownQuote(*cotizacion, store));
        });

    routes.add("POST", R"(api/cotizaciones/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields(quotes, fields, store, std::nullopt))
                return refused;
            Json cotizacion = Json::object();
            if (std::optional<Reply> refused = written(fields, cotizacion, store))
                return refused;
            cotizacion["estado"] = field(fields, "estado").is_string() ? fields["estado"] : Json("Borrador");
            // written() has just set updated_at, so a new quote starts with two identical times.
            cotizacion["created_at"] = cotizacion["updated_at"];
            const Json &stored = store.insert(quotes, std::move(cotizacion));
            return ok(Json { { "message", "Cotización creada" }, { "cotizacion", shownQuote(stored, store) } }, 201);
        });

    routes.add("POST", R"(api/cotizaciones/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            // The quote is looked up before the body is read, so an unknown id gives the not-found
            // reply whatever was sent.
            Json *cotizacion = store.find(quotes, matchId(match));
            if (!cotizacion)
                return notFound();
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields(quotes, fields, store, matchId(match)))
                return refused;
            // Changes are made on a copy, so a refusal halfway leaves the stored quote intact. The
            // copy also carries over what written() doesn't set, such as id, estado and
            // created_at.
            Json changed = *cotizacion;
            if (std::optional<Reply> refused = written(fields, changed, store))
                return refused;
            // The state is the backend's: an update without one keeps it.
            if (field(fields, "estado").is_string())
                changed["estado"] = fields["estado"];
            *cotizacion = std::move(changed);
            return ok(
                Json { { "message", "Cotización actualizada" }, { "cotizacion", shownQuote(*cotizacion, store) } });
        });
}
