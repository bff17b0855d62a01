// The customer-relations endpoints of the fake backend beyond generic CRUD:
// the opportunity lookups; the orders, opportunities and
// activities as the backend answers them (flat pages, their related records
// loaded, an order's total worked out from its lines); and the customer
// subscriptions' lookups, renewals and the renewal that issues a sale.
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

// The related records the backend loads with an order, opportunity or
// activity, from the "<name>_id" keys the record holds.
Json withRelations(Json record, Store &store)
{
    const auto relate = [&](const char *key, const char *resource, auto pick) {
        const std::optional<long long> id = idOf(field(record, std::string(key) + "_id"));
        const Json *related = id ? store.find(resource, *id) : nullptr;
        record[key] = related ? pick(*related) : Json(nullptr);
    };
    const auto named = [](const char *label) {
        return [label](const Json &r) { return Json { { "id", field(r, "id") }, { label, field(r, label) } }; };
    };
    relate("cliente", "clientes", named("nombre"));
    relate("usuario", "users", named("name"));
    if (record.contains("oportunidad_id"))
        relate("oportunidad", "oportunidades", named("etapa"));
    if (record.contains("venta_id")) {
        relate("venta", "ventas", [](const Json &r) {
            return Json { { "id", field(r, "id") }, { "numero_factura", field(r, "numero_factura") } };
        });
    }
    if (record.contains("detalles") && record["detalles"].is_array()) {
        for (Json &detalle : record["detalles"]) {
            const std::optional<long long> id = idOf(field(detalle, "producto_id"));
            const Json *producto = id ? store.find("productos", *id) : nullptr;
            detalle["producto"]
                = producto ? Json { { "id", *id }, { "nombre", field(*producto, "nombre") } } : Json(nullptr);
        }
    }
    return record;
}

// An order's lines numbered and its total worked out from them, as the backend stores it.
void priceOrder(Json &pedido, long long &nextLine)
{
    double total = 0;
    Json detalles = Json::array();
    for (const Json &detalle : field(pedido, "detalles").is_array() ? pedido["detalles"] : Json::array()) {
        Json linea { { "id", idOf(field(detalle, "id")) ? field(detalle, "id") : Json(nextLine++) },
            { "producto_id", field(detalle, "producto_id") }, { "cantidad", num(field(detalle, "cantidad")) },
            { "precio", num(field(detalle, "precio")) } };
        total += num(linea["cantidad"]) * num(linea["precio"]);
        detalles.push_back(std::move(linea));
    }
    pedido["detalles"] = std::move(detalles);
    pedido["total"] = round2(total);
}

long long nextOrderLine(Store &store)
{
    long long next = 1;
    for (const Json &pedido : store.list("pedidos")) {
        for (const Json &detalle : field(pedido, "detalles").is_array() ? pedido["detalles"] : Json::array())
            next = std::max(next, idOf(field(detalle, "id")).value_or(0) + 1);
    }
    return next;
}

}

void installRelationsRoutes(FakeRouteTable &routes)
{
    for (const char *resource : { "pedidos", "oportunidades", "actividades" }) {
        const std::string name = resource;
        routes.add("GET", "api/" + name, [name](const Request &request, const std::smatch &, Store &store) {
            const std::string q = query(request, "q").value_or(std::string());
            std::vector<Json> matching;
            for (const Json &record : store.list(name)) {
                Json shown = withRelations(record, store);
                if (mentions(shown, q))
                    matching.push_back(std::move(shown));
            }
            return std::optional(ok(flatPage(matching, request)));
        });
        routes.add("GET", "api/" + name + R"(/(\d+))",
            [name](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
                const Json *record = store.find(name, matchId(match));
                if (!record)
                    return notFound();
                return ok(withRelations(*record, store));
            });
    }

    routes.add("POST", R"(api/pedidos/store)", [](const Request &request, const std::smatch &, Store &store) {
        Json fields = store.fields(request).value_or(Json::object());
        if (text(field(fields, "fecha")).empty())
            return std::optional(invalid("fecha", "El campo fecha es obligatorio."));
        long long next = nextOrderLine(store);
        priceOrder(fields, next);
        fields["estado"] = field(fields, "estado").is_string() ? fields["estado"] : Json("");
        const Json &pedido = store.insert("pedidos", std::move(fields));
        return std::optional(ok(Json { { "message", "Pedido creado" }, { "data", withRelations(pedido, store) } }));
    });
    routes.add("POST", R"(api/pedidos/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *pedido = store.find("pedidos", matchId(match));
            if (!pedido)
                return notFound();
            const Json fields = store.fields(request).value_or(Json::object());
            if (text(field(fields, "fecha")).empty())
                return invalid("fecha", "El campo fecha es obligatorio.");
            (*pedido)["fecha"] = field(fields, "fecha");
            (*pedido)["estado"] = field(fields, "estado");
            // Lines left out of the body are dropped, as the backend does.
            (*pedido)["detalles"] = field(fields, "detalles").is_array() ? fields["detalles"] : Json::array();
            long long next = nextOrderLine(store);
            priceOrder(*pedido, next);
            return ok(Json { { "message", "Pedido actualizado" }, { "data", withRelations(*pedido, store) } });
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
