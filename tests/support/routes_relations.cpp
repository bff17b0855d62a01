// The customer-relations endpoints of the fake backend beyond generic CRUD:
// the quote and opportunity lookups, and the customer subscriptions' lookups,
// renewals and the renewal that issues a sale.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <cstdio>

using namespace fakekit;

namespace {

const char *const subscriptions = "suscripciones-clientes";
const char *const renewals = "suscripciones-clientes/renovaciones";

std::optional<Reply> renew(const Request &request, const std::smatch &match, Store &store, bool invoice)
{
    Json *suscripcion = store.find(subscriptions, matchId(match));
    if (!suscripcion)
        return notFound();
    const Json fields = store.fields(request).value_or(Json::object());
    if (invoice && text(field(fields, "metodo_pago")).empty())
        return invalid("metodo_pago", "El método de pago es obligatorio.");
    const std::string fecha
        = field(fields, "fecha_pago").is_string() ? text(field(fields, "fecha_pago")) : Store::now().substr(0, 10);
    Json renovacion = store.insert(renewals,
        Json { { "suscripcion_id", matchId(match) }, { "fecha_pago", fecha },
            { "registrar_mora", field(fields, "registrar_mora") }, { "observacion", field(fields, "observacion") } });
    (*suscripcion)["ultimo_pago"] = fecha;
    if (!invoice)
        return FakeBackend::json(200, Json { { "message", "Suscripción renovada" }, { "data", renovacion } });

    Json venta = store.insert("ventas",
        Json { { "cliente_id", field(*suscripcion, "cliente_id") },
            { "tipo_documento", field(fields, "tipo_documento") }, { "metodo_pago", field(fields, "metodo_pago") },
            { "estado", "facturada" } });
    char numero[32];
    std::snprintf(numero, sizeof numero, "000-001-01-%08lld", idOf(field(venta, "id")).value_or(0));
    if (Json *stored = store.find("ventas", idOf(field(venta, "id")).value_or(0)))
        (*stored)["numero_factura"] = numero;
    return FakeBackend::json(200,
        Json { { "message", "Suscripción renovada y facturada" }, { "data", renovacion },
            { "venta", Json { { "id", field(venta, "id") }, { "numero_factura", numero } } } });
}

}

void installRelationsRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/cotizaciones/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200,
            Json { { "clientes", store.list("clientes") },
                { "monedas",
                    Json::array({ Json { { "id", 1 }, { "codigo", "HNL" }, { "nombre", "Lempira" } },
                        Json { { "id", 2 }, { "codigo", "USD" }, { "nombre", "Dólar" } } }) },
                { "estados", Json::array({ "borrador", "enviada", "aceptada", "rechazada" }) } }));
    });

    routes.add("GET", R"(api/oportunidades/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        // The form's choices: the customers, and the users by id and name only.
        Json usuarios = Json::array();
        for (const Json &user : store.list("users"))
            usuarios.push_back(Json { { "id", field(user, "id") }, { "name", field(user, "name") } });
        return std::optional(
            FakeBackend::json(200, Json { { "clientes", store.list("clientes") }, { "usuarios", usuarios } }));
    });

    routes.add("GET", R"(api/suscripciones-clientes/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200,
            Json { { "clientes", store.list("clientes") }, { "planes", store.list("suscripciones-clientes/planes") },
                { "impuestos", store.list("impuestos") } }));
    });

    routes.add("GET", R"(api/suscripciones-clientes/(\d+)/renovaciones)",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            if (!store.find(subscriptions, matchId(match)))
                return notFound();
            Json data = Json::array();
            for (const Json &renovacion : store.list(renewals)) {
                if (idOf(field(renovacion, "suscripcion_id")) == matchId(match) && data.size() < 20)
                    data.push_back(renovacion);
            }
            return FakeBackend::json(200, Json { { "data", data } });
        });

    routes.add("POST", R"(api/suscripciones-clientes/(\d+)/renovar)",
        [](const Request &request, const std::smatch &match, Store &store) {
            return renew(request, match, store, false);
        });
    routes.add("POST", R"(api/suscripciones-clientes/(\d+)/renovar-facturar)",
        [](const Request &request, const std::smatch &match, Store &store) {
            return renew(request, match, store, true);
        });
}
