// The fake backend's purchasing endpoints: the purchase list (twenty to a
// page, by branch, state and order) and one purchase with its lines' items
// named, purchase entry with its lines in one JSON-text field and its void,
// the expense list, one expense, its entry and update with their supplier,
// customer and branch,
// the supplier lookups of purchases and expenses (the expense branch list is
// served with the sales endpoints), and the supplier list, which the backend
// sends as a plain list.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_ledger.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace fakekit;

namespace {

using Store = FakeBackend::Store;

// The handlers registered in installPurchaseRoutes work on one shared Store. Reads take copies of
// stored records, look up the names behind their ids at answer time, then filter, sort and page
// them. Writes run their checks first and change the store once these have passed, so a refused
// request leaves no half-made record. A purchase also goes through fakeledger::movePurchase, with
// +1 on entry and -1 on its void, and that call needs the lines already attached to the stored
// record.
std::optional<Json> parsed(const Json &value)
{
    if (value.is_array())
        return value;
    if (!value.is_string())
        return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value, which becomes nullopt.
    // Well-formed text of another kind, such as "{}", still comes back as a value, so the caller
    // has to check for an array itself.
    const Json out = Json::parse(value.get<std::string>(), nullptr, false);
    return out.is_discarded() ? std::nullopt : std::optional(out);
}

// Gives the short form of a related record, or null when the id can't be read or no record has it.
// Callers can therefore assign the result without a check of their own.
Json reference(Store &store, const char *resource, const Json &id)
{
    if (const auto found = idOf(id)) {
        if (const Json *record = store.find(resource, *found))
            return Json { { "id", (*record)["id"] }, { "nombre", field(*record, "nombre") } };
    }
    return Json();
}

// An empty categoria switches that filter off; otherwise the supplier's whole category text must
// be equal, case included. The result isn't paged.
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

// A purchase as the backend shows it: its supplier and branch, and each
// line's product or ingredient by name.
Json shownPurchase(Store &store, Json purchase)
{
    // The purchase came in by value, so the names added from here on go into the answer and not
    // into the store.
    purchase["proveedor"] = reference(store, "proveedores", field(purchase, "proveedor_id"));
    purchase["sucursal"] = reference(store, "sucursales", field(purchase, "sucursal_id"));
    if (purchase["detalle"].is_array()) {
        for (Json &line : purchase["detalle"]) {
            if (!line.is_object())
                continue;
            // A line gets a name just for the id it carries, so an ingredient line has no producto
            // key added. The test also guarantees that the key exists before it is read on the
            // next line.
            if (idOf(field(line, "producto_id")))
                line["producto"] = reference(store, "productos", line["producto_id"]);
            if (idOf(field(line, "ingrediente_id")))
                line["ingrediente"] = reference(store, "ingredientes", line["ingrediente_id"]);
        }
    }
    return purchase;
}

// The filters and the search run on the shown form of each purchase, not the stored one, so that
// the search text is held against supplier and item names as well as ids.
Json purchases(Store &store, const Request &request)
{
    const std::string busqueda = query(request, "busqueda").value_or("");
    const std::string sucursal = query(request, "sucursal").value_or("all");
    const std::string estado = query(request, "estado").value_or("all");
    // This exact text asks for the oldest first; another value, or none, gives the newest first.
    const bool ascending = query(request, "orden").value_or("") == "Fecha creado Asc";
    std::vector<Json> rows;
    for (const Json &stored : store.list("compras")) {
        const Json shown = shownPurchase(store, stored);
        // Branches are compared as text. A purchase with no readable branch id counts as "0", so a
        // filter such as "3" leaves it out.
        if (sucursal != "all" && std::to_string(idOf(field(shown, "sucursal_id")).value_or(0)) != sucursal)
            continue;
        if (estado != "all" && text(field(shown, "estado")) != estado)
            continue;
        if (mentions(shown, busqueda))
            rows.push_back(shown);
    }
    // The key joins creation time and date, so purchases created at the same moment are ordered by
    // fecha. Descending order swaps the operands instead of negating the result: a negated test
    // would call equal keys smaller than each other, which std::stable_sort doesn't allow. Equal
    // keys keep their stored order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const Json &a, const Json &b) {
        const std::string left = text(field(a, "created_at")) + text(field(a, "fecha"));
        const std::string right = text(field(b, "created_at")) + text(field(b, "fecha"));
        return ascending ? left < right : right < left;
    });
    return page(rows, request, 20);
}

// An expense as the backend shows it: its amount as a decimal text with two
// places and its ids as numbers (a form stores both as it typed them), and
// its supplier, customer and branch.
Json shownExpense(Store &store, Json expense)
{
    expense["monto"] = money(num(field(expense, "monto")));
    // After this loop the four keys exist and hold either a number or null. The lookups below rely
    // on it, since they read the ids straight from the record.
    for (const char *key : { "proveedor_id", "cliente_id", "sucursal_id", "usuario_id" }) {
        const auto id = idOf(field(expense, key));
        expense[key] = id ? Json(*id) : Json();
    }
    expense["proveedor"] = reference(store, "proveedores", expense["proveedor_id"]);
    // reference() carries id and nombre alone, so the category is fetched separately. An object
    // here proves that proveedor_id was readable and found, which is why get<long long>() can't
    // meet a null.
    if (expense["proveedor"].is_object()) {
        if (const Json *supplier = store.find("proveedores", expense["proveedor_id"].get<long long>()))
            expense["proveedor"]["categoria"] = field(*supplier, "categoria");
    }
    expense["cliente"] = reference(store, "clientes", expense["cliente_id"]);
    expense["sucursal"] = reference(store, "sucursales", expense["sucursal_id"]);
    // A receipt that is absent, empty or not text is answered as null, so a reader has one value
    // to test for "no receipt".
    if (!field(expense, "comprobante").is_string() || text(field(expense, "comprobante")).empty())
        expense["comprobante"] = nullptr;
    return expense;
}

Json expenses(Store &store, const Request &request)
{
    const std::string busqueda = query(request, "busqueda").value_or("");
    const std::string sucursal = query(request, "sucursal").value_or("all");
    std::vector<Json> rows;
    for (const Json &stored : store.list("gastos")) {
        const Json shown = shownExpense(store, stored);
        if (sucursal != "all" && std::to_string(idOf(field(shown, "sucursal_id")).value_or(0)) != sucursal)
            continue;
        if (mentions(shown, busqueda))
            rows.push_back(shown);
    }
    // The operands are swapped to put the latest fecha first; expenses of the same date keep their
    // stored order.
    std::stable_sort(rows.begin(), rows.end(),
        [](const Json &a, const Json &b) { return text(field(b, "fecha")) < text(field(a, "fecha")); });
    return page(rows, request, 15);
}

// The fields of an expense form, checked as the backend checks them.
std::optional<Reply> expenseRefusal(const Json &fields)
{
    // The checks stop at the first failure, so a reply names one field even when several are
    // wrong.
    if (text(field(fields, "descripcion")).empty())
        return invalid("descripcion", "El campo descripcion es obligatorio.");
    const std::string monto = text(field(fields, "monto"));
    char *end = nullptr;
    // The amount counts as a number only if strtod reads it to its end: "12.5" passes, while
    // "12.5x" stops at the x and is refused. Empty text needs its own test, because there the end
    // pointer equals the start and would look like a full read.
    std::strtod(monto.c_str(), &end);
    if (monto.empty() || end != monto.c_str() + monto.size())
        return invalid("monto", "El campo monto debe ser un número.");
    if (!idOf(field(fields, "sucursal_id")))
        return invalid("sucursal_id", "El campo sucursal id es obligatorio.");
    return std::nullopt;
}

// Serves both entry and update: without an id it creates an expense, with one it changes that
// expense. The fields are checked before the record is looked up, so a bad form sent for an
// unknown id gets the field error and not the 404.
std::optional<Reply> saveExpense(const Request &request, Store &store, std::optional<long long> id)
{
    Json fields = store.fields(request).value_or(Json::object());
    if (auto refused = fakecolumns::typeFields("gastos", fields, store, id))
        return refused;
    if (auto refused = expenseRefusal(fields))
        return refused;
    // Stays null for a new expense until the insert below points it at the stored record; from
    // then on both cases share the same code.
    Json *expense = id ? store.find("gastos", *id) : nullptr;
    if (id && !expense)
        return failure(404, "Gasto no encontrado.");
    if (!id) {
        Json record = Json::object();
        record["created_at"] = Store::now();
        // The expense belongs to the signed-in user, as the backend records it
        // from the token (the form sends no user).
        if (const auto user = store.userOf(request))
            record["usuario_id"] = field(*user, "id");
        // The pointer leads into the store itself, so the assignments that follow change the
        // stored expense directly.
        expense = &store.insert("gastos", std::move(record));
    }
    // The form is merged key by key: what it doesn't send keeps its stored value, and an id in the
    // body can't renumber the record.
    for (auto &entry : fields.items()) {
        // A form without a new file keeps the stored one.
        if (entry.key() != "id" && !(entry.key() == "comprobante" && text(entry.value()).empty()))
            (*expense)[entry.key()] = entry.value();
    }
    (*expense)["updated_at"] = Store::now();
    // The shaping works on a copy, so the store keeps the values as the form gave them.
    const Json shown = shownExpense(store, *expense);
    return ok(
        Json { { "message", id ? "Gasto actualizado." : "Gasto registrado." }, { "data", shown } }, id ? 200 : 201);
}

// The lines are all built and checked in a local array before the insert, so one bad line refuses
// the whole purchase with nothing stored.
std::optional<Reply> storePurchase(const Request &request, Store &store)
{
    const Json fields = store.fields(request).value_or(Json::object());
    const auto proveedor = idOf(field(fields, "proveedor_id"));
    const auto sucursal = idOf(field(fields, "sucursal_id"));
    if (!proveedor)
        return invalid("proveedor_id", "El campo proveedor id es obligatorio.");
    if (!sucursal)
        return invalid("sucursal_id", "El campo sucursal id es obligatorio.");
    // The lines may come as JSON text or as an array. Text that can't be parsed, text holding
    // something other than an array, and "[]" all end in the same refusal.
    const std::optional<Json> detalles = parsed(field(fields, "detalles"));
    if (!detalles || !detalles->is_array() || detalles->empty())
        return invalid("detalles", "Agregue al menos un detalle a la compra.");
    // The lines as the backend validates them once their JSON text is read.
    Json typed = fields;
    // Only this copy has the decoded lines in place of their text. It serves the type check alone:
    // the record below is built from fields and detalles.
    typed["detalles"] = *detalles;
    if (auto refused = fakecolumns::typeFields("compras", typed, store, std::nullopt))
        return refused;
    Json lines = Json::array();
    for (const Json &line : *detalles) {
        const auto producto = idOf(field(line, "producto_id"));
        const auto ingrediente = idOf(field(line, "ingrediente_id"));
        // One of the two ids is enough. If a line sends both, the product wins below and the
        // ingredient id isn't stored.
        if (!producto && !ingrediente)
            return invalid("detalles", "Cada detalle necesita un producto o un ingrediente.");
        const double cantidad = num(field(line, "cantidad"));
        const double precio = num(field(line, "precio"));
        Json stored = Json::object();
        // Lines are numbered by position within their purchase: the array is still empty for the
        // first line, so it gets 0 + 1 = 1, the next one 2.
        stored["id"] = lines.size() + 1;
        stored[producto ? "producto_id" : "ingrediente_id"] = producto ? *producto : *ingrediente;
        stored["cantidad"] = cantidad;
        stored["precio"] = money(precio);
        // Worked out from quantity and price, whatever subtotal the form sent: 2.5 at 10 gives 25.
        // The purchase's total, in contrast, is taken from the form.
        stored["subtotal"] = money(cantidad * precio);
        lines.push_back(std::move(stored));
    }
    Json record = Json::object();
    record["proveedor_id"] = *proveedor;
    record["sucursal_id"] = *sucursal;
    record["fecha"] = text(field(fields, "fecha"));
    record["total"] = money(num(field(fields, "total")));
    record["comprobante"] = field(fields, "comprobante").is_string() ? fields["comprobante"] : Json("");
    record["estado"] = "Completada";
    // The reply to an entry sends the stored record without shownPurchase, so the supplier and
    // branch names must already be in it. Later reads look them up afresh.
    record["proveedor"] = reference(store, "proveedores", record["proveedor_id"]);
    record["sucursal"] = reference(store, "sucursales", record["sucursal_id"]);
    // The insert comes before the lines are attached because each line needs the id of its stored
    // purchase.
    Json &stored = store.insert("compras", std::move(record));
    for (Json &line : lines)
        line["compra_id"] = stored["id"];
    stored["detalle"] = std::move(lines);
    // Must follow the assignment of detalle, or the ledger would be handed a purchase without
    // lines.
    fakeledger::movePurchase(store, &request, stored, +1);
    return ok(Json { { "message", "Compra registrada correctamente." }, { "data", stored } }, 201);
}

} // namespace

// The patterns with (\d+) accept digits only, so a path such as api/compras/proveedores can't be
// taken for a purchase id.
void installPurchaseRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/compras)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(purchases(store, request)));
    });
    routes.add(
        "GET", R"(api/compras/(\d+))", [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            const Json *purchase = store.find("compras", std::stoll(m[1]));
            if (!purchase)
                return failure(404, "Compra no encontrada.");
            return ok(shownPurchase(store, *purchase));
        });
    routes.add("POST", R"(api/compras/store)",
        [](const Request &request, const std::smatch &, Store &store) { return storePurchase(request, store); });
    routes.add("POST", R"(api/compras/anular/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *purchase = store.find("compras", std::stoll(m[1]));
            if (!purchase)
                return failure(404, "Compra no encontrada.");
            // Refusing a second void keeps the ledger movement below from being undone twice for
            // one purchase.
            if (text(field(*purchase, "estado")) == "Anulada")
                return failure(422, "La compra ya está anulada.");
            (*purchase)["estado"] = "Anulada";
            (*purchase)["notas"] = field(store.fields(request).value_or(Json::object()), "notas");
            (*purchase)["updated_at"] = Store::now();
            // Reverses the sign used at entry. By now the purchase is already marked "Anulada",
            // and that is the state the ledger is given.
            fakeledger::movePurchase(store, &request, *purchase, -1);
            return ok(Json { { "message", "Compra anulada." }, { "data", *purchase } });
        });
    routes.add("GET", R"(api/gastos)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(expenses(store, request)));
    });
    // The empty braces are the absent id, which makes saveExpense create a record.
    routes.add("POST", R"(api/gastos/store)",
        [](const Request &request, const std::smatch &, Store &store) { return saveExpense(request, store, {}); });
    routes.add("POST", R"(api/gastos/update/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        return saveExpense(request, store, std::stoll(m[1]));
    });
    routes.add(
        "GET", R"(api/gastos/(\d+))", [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            const Json *expense = store.find("gastos", std::stoll(m[1]));
            if (!expense)
                return failure(404, "Gasto no encontrado.");
            return ok(shownExpense(store, *expense));
        });
    // Sends the whole supplier list and ignores the query, unlike the two supplier routes below,
    // which filter by busqueda and categoria.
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
