// The fake backend's purchasing endpoints: purchase entry with its lines in
// one JSON-text field and its void, the supplier lookups of purchases and
// expenses (the expense branch list is served with the sales endpoints), and
// the supplier list, which the backend sends as a plain list.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

using namespace fakekit;

namespace {

using Store = FakeBackend::Store;

std::optional<Json> parsed(const Json &value)
{
    if (value.is_array())
        return value;
    if (!value.is_string())
        return std::nullopt;
    const Json out = Json::parse(value.get<std::string>(), nullptr, false);
    return out.is_discarded() ? std::nullopt : std::optional(out);
}

Json reference(Store &store, const char *resource, const Json &id)
{
    if (const auto found = idOf(id)) {
        if (const Json *record = store.find(resource, *found))
            return Json { { "id", (*record)["id"] }, { "nombre", field(*record, "nombre") } };
    }
    return Json();
}

Json suppliers(Store &store, const Request &request)
{
    const std::string busqueda = query(request, "busqueda").value_or("");
    const std::string categoria = query(request, "categoria").value_or("");
    Json out = Json::array();
    for (const Json &supplier : store.list("proveedores")) {
        if (!categoria.empty() && text(field(supplier, "categoria")) != categoria)
            continue;
        if (mentions(supplier, busqueda))
            out.push_back(supplier);
    }
    return out;
}

std::optional<Reply> storePurchase(const Request &request, Store &store)
{
    const Json fields = store.fields(request).value_or(Json::object());
    const auto proveedor = idOf(field(fields, "proveedor_id"));
    const auto sucursal = idOf(field(fields, "sucursal_id"));
    if (!proveedor)
        return invalid("proveedor_id", "El campo proveedor id es obligatorio.");
    if (!sucursal)
        return invalid("sucursal_id", "El campo sucursal id es obligatorio.");
    const std::optional<Json> detalles = parsed(field(fields, "detalles"));
    if (!detalles || !detalles->is_array() || detalles->empty())
        return invalid("detalles", "Agregue al menos un detalle a la compra.");
    Json lines = Json::array();
    for (const Json &line : *detalles) {
        const auto producto = idOf(field(line, "producto_id"));
        const auto ingrediente = idOf(field(line, "ingrediente_id"));
        if (!producto && !ingrediente)
            return invalid("detalles", "Cada detalle necesita un producto o un ingrediente.");
        const double cantidad = num(field(line, "cantidad"));
        const double precio = num(field(line, "precio"));
        Json stored = Json::object();
        stored["id"] = lines.size() + 1;
        stored[producto ? "producto_id" : "ingrediente_id"] = producto ? *producto : *ingrediente;
        stored["cantidad"] = cantidad;
        stored["precio"] = precio;
        stored["subtotal"] = round2(cantidad * precio);
        lines.push_back(std::move(stored));
    }
    Json record = Json::object();
    record["proveedor_id"] = *proveedor;
    record["sucursal_id"] = *sucursal;
    record["fecha"] = text(field(fields, "fecha"));
    record["total"] = num(field(fields, "total"));
    record["comprobante"] = field(fields, "comprobante").is_string() ? fields["comprobante"] : Json("");
    record["estado"] = "Activa";
    record["proveedor"] = reference(store, "proveedores", record["proveedor_id"]);
    record["sucursal"] = reference(store, "sucursales", record["sucursal_id"]);
    Json &stored = store.insert("compras", std::move(record));
    for (Json &line : lines)
        line["compra_id"] = stored["id"];
    stored["detalle"] = std::move(lines);
    return ok(Json { { "message", "Compra registrada correctamente." }, { "data", stored } }, 201);
}

} // namespace

void installPurchaseRoutes(FakeRouteTable &routes)
{
    routes.add("POST", R"(api/compras/store)",
        [](const Request &request, const std::smatch &, Store &store) { return storePurchase(request, store); });
    routes.add("POST", R"(api/compras/anular/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *purchase = store.find("compras", std::stoll(m[1]));
            if (!purchase)
                return failure(404, "Compra no encontrada.");
            if (text(field(*purchase, "estado")) == "Anulada")
                return failure(422, "La compra ya está anulada.");
            (*purchase)["estado"] = "Anulada";
            (*purchase)["notas"] = field(store.fields(request).value_or(Json::object()), "notas");
            (*purchase)["updated_at"] = Store::now();
            return ok(Json { { "message", "Compra anulada." }, { "data", *purchase } });
        });
    routes.add("GET", R"(api/compras/proveedores)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(ok(store.list("proveedores")));
    });
    routes.add("GET", R"(api/gastos/proveedores)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(suppliers(store, request)));
    });
    routes.add("GET", R"(api/proveedores)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(suppliers(store, request)));
    });
}
