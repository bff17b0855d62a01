// The customer-relations endpoints of the fake backend beyond generic CRUD:
// the opportunity lookups; the orders, opportunities and
// activities as the backend answers them (flat pages, their related records
// loaded, an order's total worked out from its lines); and the customer
// subscriptions' lookups, renewals and the renewal that issues a sale, whose
// charge is money received. A renewal without a document takes no payment:
// it has no method and no sale.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_payments.h"
#include "support/fake_routes.h"
#include "support/routes_sales.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace fakekit;

namespace {

// The names under which the store keeps these records. The route patterns further down spell out
// their own paths, so a change here moves the records and not the endpoints.
const char *const subscriptions = "suscripciones-clientes";
const char *const renewals = "suscripciones-clientes/renovaciones";

// Plans are records of their own, and a subscription points at one through its plan_id.
const char *const plans = "suscripciones-clientes/planes";

// "2025-01-31" moved by whole months, the day kept inside the month.
std::string addMonths(const std::string &iso, long long months)
{
    using namespace std::chrono;
    // Reading stops after the day, so a time behind it is ignored. Text that doesn't hold the
    // three numbers goes back to the caller as it came.
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d) != 3)
        return iso;
    year_month_day ymd { year(y), month(m), day(d) };
    // The sum is made on year and month alone, so it carries over the year's end (2025-11 plus 3
    // gives 2026-02) and the day can't push it into another month.
    const year_month moved = year_month(ymd.year(), ymd.month()) + std::chrono::months(months);
    // The last day of the target month, leap years included. With "2025-01-31" and 1 month, last
    // is 28, and the smaller of 31 and 28 gives "2025-02-28"; in 2024 the same step gives the
    // 29th.
    const unsigned last = unsigned((moved.year() / moved.month() / std::chrono::last).day());
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(moved.year()), unsigned(moved.month()), std::min(d, last));
    return text;
}

// A plan as the backend lists it, its tax loaded.
Json shownPlan(const Json &plan, Store &store)
{
    // A copy, so that the loaded tax goes into the reply and not into the stored plan.
    Json shown = plan;
    const std::optional<long long> taxId = idOf(field(plan, "impuesto_id"));
    const Json *tax = taxId ? store.find("impuestos", *taxId) : nullptr;
    // The key is set even when the plan names no tax or the tax is not found; it is null then.
    shown["impuesto"] = tax ? *tax : Json(nullptr);
    return shown;
}

// A subscription as the backend lists it, its customer and plan loaded.
Json shownSubscription(const Json &suscripcion, Store &store)
{
    Json shown = suscripcion;
    const std::optional<long long> clienteId = idOf(field(suscripcion, "cliente_id"));
    const Json *cliente = clienteId ? store.find("clientes", *clienteId) : nullptr;
    // The customer is cut down to id and name, and is null when the subscription's cliente_id
    // leads to no record.
    shown["cliente"]
        = cliente ? Json { { "id", field(*cliente, "id") }, { "nombre", field(*cliente, "nombre") } } : Json(nullptr);
    const std::optional<long long> planId = idOf(field(suscripcion, "plan_id"));
    const Json *plan = planId ? store.find(plans, *planId) : nullptr;
    // The plan goes through shownPlan, so its tax comes nested inside it.
    shown["plan"] = plan ? shownPlan(*plan, store) : Json(nullptr);
    return shown;
}

// The sale a charged renewal creates: one line for the period (and one for
// the late fee), taxed by the plan's tax, paid in full by the chosen method.
std::optional<Reply> renewalSale(Store &store, const Json &userOfCharge, const Json &suscripcion, const Json *plan,
    const Json &fields, double monto, double mora, Json &venta)
{
    const Json taxes = store.list("impuestos");
    // Without a plan there is no tax to apply, and the lines carry a null one.
    const Json tax = plan ? shownPlan(*plan, store)["impuesto"] : Json(nullptr);
    // Builds one sale line of quantity 1, which is why price and subtotal are the same amount. The
    // line points at no stored product: its ids are null, and the product it carries is put
    // together here with the plan's tax.
    const auto line = [&](const std::string &nombre, double precio) {
        Json producto { { "id", nullptr }, { "nombre", nombre }, { "precio", precio }, { "impuestos", tax } };
        return Json { { "producto_id", nullptr }, { "producto", producto }, { "cantidad", 1 },
            { "precio", money(precio) }, { "subtotal", money(precio) } };
    };
    Json detalles = Json::array({ line("Suscripción " + text(field(plan ? *plan : Json(), "nombre")), monto) });
    // A late fee of zero adds no line. With monto 500 and mora 50 the sale has two lines, of
    // 500.00 and 50.00; without a fee it has the first alone.
    if (mora > 0)
        detalles.push_back(line("Mora por pago tardío", mora));
    const std::optional<long long> clienteId = idOf(field(suscripcion, "cliente_id"));
    const Json *cliente = clienteId ? store.find("clientes", *clienteId) : nullptr;
    // The charge is taken by whoever renews, at the branch of that user.
    const Json user = userOfCharge;
    // A user without a branch charges at branch 1. The same id then picks the branch record, the
    // till and the sale's sucursal_id, so the three agree.
    const long long branchId = idOf(field(user, "sucursal_id")).value_or(1);
    const Json *sucursal = store.find("sucursales", branchId);
    // Fills the caller's venta as a draft, not yet stored. The payments start empty because their
    // amount is the total, which is still to be worked out.
    venta = Json { { "tipo_documento", field(fields, "tipo_documento") }, { "tipo_registro", "Venta" },
        { "estado", "Facturada" }, { "condicion_pago", "Contado" }, { "propina", money(0) },
        { "costo_envio", money(0) }, { "moneda", "HNL" }, { "fecha", Store::now() },
        { "cliente_id", field(suscripcion, "cliente_id") }, { "cliente", cliente ? *cliente : Json(nullptr) },
        { "sucursal_id", branchId }, { "usuario_id", field(user, "id") },
        { "sucursal", sucursal ? *sucursal : Json(nullptr) }, { "detalles", detalles }, { "pagos", Json::array() } };
    // The till is looked up by both branch and user. With none open the sale still goes ahead, its
    // flujo_caja_id null.
    const Json *till = fakepayments::openTill(store, Json(branchId), field(user, "id"));
    venta["flujo_caja_id"] = till ? field(*till, "id") : Json();
    const Json &empresas = store.list("empresa");
    // With no company on record the tax setting is read from an empty object.
    const bool inclusivo = fakesales::isvInclusivo(empresas.empty() ? Json::object() : empresas[0]);
    // This first pass has to come before the payment is built, because it puts the total in the
    // draft that the payment reads.
    fakesales::settle(venta, inclusivo);
    // The payment's amount is the sale's total, whatever was handed over: for a total of 550 and
    // 600 handed over, monto is 550 and monto_entregado 600. When the request says nothing of the
    // money handed over, monto_entregado stays null.
    venta["pagos"] = Json::array({ Json { { "metodo", field(fields, "metodo_pago") },
        { "monto", round2(num(venta["total"])) },
        { "monto_entregado",
            field(fields, "monto_entregado").is_null() ? Json() : Json(round2(num(field(fields, "monto_entregado")))) },
        { "referencia", field(fields, "referencia") }, { "usuario_id", field(user, "id") },
        { "created_at", Store::now() } } });
    // Settled a second time because the sale now holds its payment; the first pass saw an empty
    // list.
    fakesales::settle(venta, inclusivo);
    // The number is asked for before the insert, so a refusal ends here with no sale stored.
    if (auto refused = fakesales::issueDocumentNumber(store, venta))
        return refused;
    // The stored record replaces the draft, which gives renew the id it links the renewal to.
    venta = store.insert("ventas", venta);
    return std::nullopt;
}

// Serves both renewal routes; invoice tells whether a sale is issued. The sale comes first, then
// the renewal record, and the subscription's dates move last, so a refused sale leaves neither a
// renewal nor a changed due date. The subscription is edited through the pointer the store gave,
// which has to stay good across the inserts in between.
std::optional<Reply> renew(const Request &request, const std::smatch &match, Store &store, bool invoice)
{
    Json *suscripcion = store.find(subscriptions, matchId(match));
    if (!suscripcion)
        return notFound();
    const Json fields = store.fields(request).value_or(Json::object());
    if (invoice && text(field(fields, "metodo_pago")).empty())
        return invalid("metodo_pago", "El método de pago es obligatorio.");
    // A payment date that is missing or not a string becomes today's date in Honduras.
    const std::string fecha
        = field(fields, "fecha_pago").is_string() ? text(field(fields, "fecha_pago")) : hondurasToday();
    const std::optional<long long> planId = idOf(field(*suscripcion, "plan_id"));
    const Json *plan = planId ? store.find(plans, *planId) : nullptr;
    // The subscription's own price wins over the plan's whenever it is not null, so a custom price
    // of 0 is used as 0.
    const double monto = field(*suscripcion, "monto_personalizado").is_null()
        ? num(field(plan ? *plan : Json(), "precio_mensual"))
        : num(field(*suscripcion, "monto_personalizado"));
    // Just the day is kept, "2025-03-05" out of "2025-03-05T00:00:00", so that it compares as text
    // with the payment date.
    const std::string programada = text(field(*suscripcion, "proximo_pago")).substr(0, 10);
    // Paying on the due day is not late: due 2025-03-05, a payment on the 5th is in time and one
    // on the 6th is late. A subscription with no due date can't be late.
    const bool vencida = !programada.empty() && fecha > programada;
    // The fee needs three things at once: a late payment, a request that asks for it and a
    // subscription that allows it. The plan's tasa_mora is added as an amount of money; it is not
    // multiplied by the price.
    const double mora
        = vencida && truthy(field(fields, "registrar_mora")) && truthy(field(*suscripcion, "aplicar_mora"))
        ? num(field(plan ? *plan : Json(), "tasa_mora"))
        : 0.0;

    // Stays null for a renewal without a document, which is why the later reads of it depend on
    // invoice.
    Json venta;
    if (invoice) {
        fakepayments::open(store);
        if (auto refused = renewalSale(
                store, store.userOf(request).value_or(Json::object()), *suscripcion, plan, fields, monto, mora, venta))
            return refused;
        // The charge is money the renewing user took, in that user's till.
        fakepayments::recordSale(store, request, venta, fakepayments::Kind::Suscripcion);
    }
    // The amount charged is the sale's settled total when there is a sale, and otherwise the price
    // plus the fee, as 500 + 50 = 550.
    Json renovacion = store.insert(renewals,
        Json { { "suscripcion_id", matchId(match) }, { "fecha_programada", programada }, { "fecha_pago", fecha },
            { "total_cobrado", money(invoice ? num(venta["total"]) : monto + mora) }, { "mora_aplicada", money(mora) },
            { "estado", "Pagada" }, { "registrar_mora", field(fields, "registrar_mora") },
            { "observacion", field(fields, "observacion") }, { "venta_id", invoice ? venta["id"] : Json(nullptr) } });
    (*suscripcion)["ultimo_pago"] = fecha;
    // A missing interval counts as one month, and so does 0 or less, so the due date moves
    // forward. The months are added to the due date, not to the payment date: due 2025-01-31 and
    // paid on 2025-02-10, the next one is 2025-02-28. The payment date is the start when there was
    // no due date.
    const long long meses = std::max(1LL, idOf(field(plan ? *plan : Json(), "intervalo_meses")).value_or(1));
    (*suscripcion)["proximo_pago"] = addMonths(programada.empty() ? fecha : programada, meses);
    if (!invoice)
        return FakeBackend::json(200, Json { { "message", "Suscripción renovada" }, { "data", renovacion } });
    return FakeBackend::json(200,
        Json { { "message", "Suscripción renovada y facturada" }, { "data", renovacion },
            { "venta", Json { { "id", venta["id"] }, { "numero_factura", venta["numero_factura"] } } } });
}

// The related records the backend loads with an order, opportunity or
// activity, from the "<name>_id" keys the record holds.
Json relationsOf(Json record, Store &store)
{
    // Sets one relation on the record: key "cliente" reads cliente_id, looks in the given resource
    // and stores what pick makes of it, or null when nothing is found. The record is this
    // function's own copy, so the stored one keeps just its ids.
    const auto relate = [&](const char *key, const char *resource, auto pick) {
        const std::optional<long long> id = idOf(field(record, std::string(key) + "_id"));
        const Json *related = id ? store.find(resource, *id) : nullptr;
        record[key] = related ? pick(*related) : Json(nullptr);
    };
    // Makes a pick that keeps the id and one more field. The label is a parameter because users
    // hold "name" where customers hold "nombre".
    const auto named = [](const char *label) {
        return [label](const Json &r) { return Json { { "id", field(r, "id") }, { label, field(r, label) } }; };
    };
    relate("cliente", "clientes", named("nombre"));
    relate("usuario", "users", named("name"));
    // Customer and user are set on every record, but the opportunity and the sale just where the
    // record has the key, so kinds without them don't gain a null field.
    if (record.contains("oportunidad_id"))
        relate("oportunidad", "oportunidades", named("etapa"));
    if (record.contains("venta_id")) {
        relate("venta", "ventas", [](const Json &r) {
            return Json { { "id", field(r, "id") }, { "numero_factura", field(r, "numero_factura") } };
        });
    }
    if (record.contains("detalles") && record["detalles"].is_array()) {
        for (Json &detalle : record["detalles"]) {
            // A line whose product is not found gets a null product and keeps its producto_id.
            const std::optional<long long> id = idOf(field(detalle, "producto_id"));
            const Json *producto = id ? store.find("productos", *id) : nullptr;
            detalle["producto"]
                = producto ? Json { { "id", *id }, { "nombre", field(*producto, "nombre") } } : Json(nullptr);
        }
    }
    return record;
}

// An order's lines numbered and its total worked out from them, stored in its columns' types.
void priceOrder(Json &pedido, long long &nextLine)
{
    // The lines are rebuilt and the total is summed from them, so a total sent by the client is
    // overwritten.
    double total = 0;
    Json detalles = Json::array();
    // Anything that is not an array counts as no lines, which leaves an empty list and a total of
    // 0.
    for (const Json &detalle : field(pedido, "detalles").is_array() ? pedido["detalles"] : Json::array()) {
        // A line that has an id keeps it, and one without takes the next number: with nextLine at
        // 8, lines with ids 3, none and none become 3, 8 and 9. Keys other than these four are
        // dropped.
        Json linea { { "id", idOf(field(detalle, "id")) ? field(detalle, "id") : Json(nextLine++) },
            { "producto_id", field(detalle, "producto_id") }, { "cantidad", num(field(detalle, "cantidad")) },
            { "precio", num(field(detalle, "precio")) } };
        total += num(linea["cantidad"]) * num(linea["precio"]);
        detalles.push_back(std::move(linea));
    }
    pedido["detalles"] = std::move(detalles);
    // Rounded once, after the sum: 3 at 10.50 and 2 at 4.25 make 31.50 + 8.50 = 40.00.
    pedido["total"] = round2(total);
    fakecolumns::typeRecord("pedidos", pedido);
}

// One more than the highest line id of all stored orders, or 1 when there are none. Line ids are
// unique across orders, not just within one, so a caller needs this before it numbers new lines
// with priceOrder.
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
        // The handlers run after this loop has ended, so each captures its own copy of the name.
        const std::string name = resource;
        routes.add("GET", "api/" + name, [name](const Request &request, const std::smatch &, Store &store) {
            const std::string q = query(request, "q").value_or(std::string());
            std::vector<Json> matching;
            for (const Json &record : store.list(name)) {
                // Relations are loaded before the search, so q is matched against the record as
                // shown, with its customer's name and the like.
                Json shown = relationsOf(record, store);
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
                return ok(relationsOf(*record, store));
            });
    }

    routes.add("POST", R"(api/pedidos/store)", [](const Request &request, const std::smatch &, Store &store) {
        Json fields = store.fields(request).value_or(Json::object());
        // No id is passed, as the order doesn't exist yet; the update route passes the id of the
        // order it changes.
        if (auto refused = fakecolumns::typeFields("pedidos", fields, store, std::nullopt))
            return refused;
        if (text(field(fields, "fecha")).empty())
            return std::optional(invalid("fecha", "El campo fecha es obligatorio."));
        // Taken before the insert, so it counts the lines of the orders already stored.
        long long next = nextOrderLine(store);
        priceOrder(fields, next);
        // A state that is missing or not a string is stored as empty text.
        fields["estado"] = field(fields, "estado").is_string() ? fields["estado"] : Json("");
        const Json &pedido = store.insert("pedidos", std::move(fields));
        return std::optional(ok(Json { { "message", "Pedido creado" }, { "data", relationsOf(pedido, store) } }));
    });
    routes.add("POST", R"(api/pedidos/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *pedido = store.find("pedidos", matchId(match));
            if (!pedido)
                return notFound();
            Json fields = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("pedidos", fields, store, matchId(match)))
                return refused;
            // The checks end here, before the first write, so a refused update leaves the order as
            // it was. Date, state and lines are then replaced and the total follows from the
            // lines; other keys of the body, such as cliente_id, are not copied.
            if (text(field(fields, "fecha")).empty())
                return invalid("fecha", "El campo fecha es obligatorio.");
            (*pedido)["fecha"] = field(fields, "fecha");
            (*pedido)["estado"] = field(fields, "estado");
            // Lines left out of the body are dropped, as the backend does.
            (*pedido)["detalles"] = field(fields, "detalles").is_array() ? fields["detalles"] : Json::array();
            long long next = nextOrderLine(store);
            priceOrder(*pedido, next);
            return ok(Json { { "message", "Pedido actualizado" }, { "data", relationsOf(*pedido, store) } });
        });

    routes.add("GET", R"(api/oportunidades/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        // The form's choices: the customers, and the users by id and name only.
        Json usuarios = Json::array();
        for (const Json &user : store.list("users"))
            usuarios.push_back(Json { { "id", field(user, "id") }, { "name", field(user, "name") } });
        return std::optional(
            FakeBackend::json(200, Json { { "clientes", store.list("clientes") }, { "usuarios", usuarios } }));
    });

    routes.add("GET", R"(api/suscripciones-clientes)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string busqueda = query(request, "busqueda").value_or(std::string());
        const std::string estado = query(request, "estado").value_or(std::string());
        // Kept optional, unlike the two texts above: a plan_id that is given must match, even when
        // it is empty.
        const std::optional<std::string> planId = query(request, "plan_id");
        std::vector<Json> matching;
        for (const Json &record : store.list(subscriptions)) {
            Json shown = shownSubscription(record, store);
            // The search looks in customer and plan name joined by a space, and it minds upper and
            // lower case.
            const std::string nombres
                = text(field(field(shown, "cliente"), "nombre")) + " " + text(field(field(shown, "plan"), "nombre"));
            if ((!busqueda.empty() && nombres.find(busqueda) == std::string::npos)
                || (!estado.empty() && text(field(shown, "estado")) != estado)
                || (planId && text(field(shown, "plan_id")) != *planId))
                continue;
            matching.push_back(std::move(shown));
        }
        return std::optional(ok(page(matching, request, 20)));
    });
    routes.add(
        "GET", R"(api/suscripciones-clientes/planes)", [](const Request &request, const std::smatch &, Store &store) {
            const std::string busqueda = query(request, "busqueda").value_or(std::string());
            const std::optional<std::string> activo = query(request, "activo");
            std::vector<Json> matching;
            for (const Json &plan : store.list(plans)) {
                if (!busqueda.empty() && text(field(plan, "nombre")).find(busqueda) == std::string::npos)
                    continue;
                // The text "true" asks for the active plans, and another value asks for the
                // inactive ones. Without the parameter both are listed.
                if (activo && truthy(field(plan, "activo")) != (*activo == "true"))
                    continue;
                matching.push_back(shownPlan(plan, store));
            }
            return std::optional(ok(page(matching, request, 20)));
        });

    // Plans go out here as stored, without their tax loaded; the taxes travel beside them in their
    // own list.
    routes.add("GET", R"(api/suscripciones-clientes/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200,
            Json { { "clientes", store.list("clientes") }, { "planes", store.list(plans) },
                { "impuestos", store.list("impuestos") } }));
    });

    routes.add("GET", R"(api/suscripciones-clientes/(\d+)/renovaciones)",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            // An unknown subscription is answered as not found, while a known one without renewals
            // gets an empty list.
            if (!store.find(subscriptions, matchId(match)))
                return notFound();
            Json data = Json::array();
            for (const Json &renovacion : store.list(renewals)) {
                // At most twenty renewals are returned, the first ones in the store's order.
                if (idOf(field(renovacion, "suscripcion_id")) == matchId(match) && data.size() < 20)
                    data.push_back(renovacion);
            }
            return FakeBackend::json(200, Json { { "data", data } });
        });

    // This route and the next differ in the flag alone: here no sale is issued and no payment
    // method is asked for.
    routes.add("POST", R"(api/suscripciones-clientes/(\d+)/renovar)",
        [](const Request &request, const std::smatch &match, Store &store) {
            return renew(request, match, store, false);
        });
    routes.add("POST", R"(api/suscripciones-clientes/(\d+)/renovar-facturar)",
        [](const Request &request, const std::smatch &match, Store &store) {
            return renew(request, match, store, true);
        });
}
