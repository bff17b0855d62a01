// The combo and attribute endpoints of the fake backend as the backend
// answers them. Combos: the list and one combo with each item's product
// ("id", "nombre", "precio"), creation and update that refuse a combo
// without a name or with fewer than two different products, and a deletion
// that only deactivates a combo some sale already applied. Attributes: the
// report's lookups (for a category, the attributes its products carry), a
// name required and unique on creation and rename, and the sales by
// attribute worked out from the stored sales and the products' attributes.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <cctype>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace fakekit;

namespace {

// A combo as the backend shows it: each item with its product.
Json withProducts(Json combo, Store &store)
{
    // The combo came in by value, so the products added here stay out of the store. One without an
    // item list is returned with no products joined.
    if (!combo["items"].is_array())
        return combo;
    for (Json &item : combo["items"]) {
        if (!item.is_object())
            continue;
        const auto id = idOf(field(item, "product_id"));
        // An item whose product is gone stays in the combo with a null product, so the item count
        // doesn't change.
        const Json *product = id ? store.find("productos", *id) : nullptr;
        item["product"] = product ? Json { { "id", (*product)["id"] }, { "nombre", field(*product, "nombre") },
            { "precio", field(*product, "precio") } }
                                  : Json();
    }
    return combo;
}

// The refusal of a combo the backend would not store, none for a good one.
std::optional<Reply> comboRefusal(const Json &combo)
{
    if (text(field(combo, "name")).empty())
        return invalid("name", "El nombre del combo es obligatorio.");
    // The set keeps each product once and skips items without a usable id, which lets the
    // comparison of sizes below find both kinds of fault.
    const Json &items = field(combo, "items");
    std::set<long long> products;
    if (items.is_array()) {
        for (const Json &item : items) {
            if (const auto id = idOf(field(item, "product_id")))
                products.insert(*id);
        }
    }
    // Equal sizes mean that every item names a product and none is repeated. Products 4 and 7
    // pass; 4, 4 and 7 give a set of 2 against 3 items and are refused, although two of them
    // differ.
    if (products.size() < 2 || !items.is_array() || products.size() != items.size())
        return invalid("items", "El combo debe tener al menos 2 productos distintos.");
    return std::nullopt;
}

// Builds the record from a fixed set of keys, so anything else the request sends is dropped. A key
// the request leaves out is still written, so an update replaces all of them and doesn't keep the
// old value.
Json storedFields(const Json &combo)
{
    Json record = Json::object();
    for (const char *key : { "name", "description", "discount_type", "discount_value", "is_active", "is_limited_time",
             "starts_at", "ends_at" })
        record[key] = field(combo, key);
    Json items = Json::array();
    // Relies on comboRefusal having accepted the combo, which makes items an array. A product
    // block sent back inside an item is left out, since withProducts looks it up again for each
    // reply.
    for (const Json &item : field(combo, "items"))
        items.push_back(Json { { "product_id", field(item, "product_id") }, { "quantity", field(item, "quantity") },
            { "combo_unit_price", field(item, "combo_unit_price") } });
    record["items"] = items;
    return record;
}

// Looks through the lines of every sale whatever its state, so a cancelled sale also counts as
// use. It stops at the first line that names the combo.
bool usedInSales(Store &store, long long id)
{
    for (const Json &venta : store.list("ventas")) {
        for (const Json &linea : field(venta, "detalles")) {
            if (idOf(field(linea, "combo_id")) == id)
                return true;
        }
    }
    return false;
}

// The form in which names and values are compared, never the one stored: lower case, without
// spaces at either end. "  Color " becomes "color".
std::string folded(std::string value)
{
    // The cast matters because tolower is undefined for negative values, which the bytes of
    // accented letters can be where char is signed.
    for (char &c : value)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto begin = value.find_first_not_of(' ');
    const auto end = value.find_last_not_of(' ');
    // A text of spaces alone has no first letter, and substr would throw on npos; it gives an
    // empty string, which attributeRefusal then takes as no name.
    return begin == std::string::npos ? std::string() : value.substr(begin, end - begin + 1);
}

// A product's attributes as (attribute id, name, value): those the product
// form stored on it and the catalog's own assignments.
std::vector<std::tuple<long long, std::string, std::string>> attributesOf(Store &store, const Json &product)
{
    // The two sources are joined without removing repeats, so an attribute held in both appears
    // twice.
    std::vector<std::tuple<long long, std::string, std::string>> out;
    const auto add = [&](const Json &row) {
        const auto id = idOf(field(row, "atributo_id"));
        // The name in the attribute list goes before the one kept on the row, so a rename shows at
        // once on products saved earlier. The row's own name serves only when the id is missing or
        // finds nothing, and a missing id becomes 0.
        const Json *atributo = id ? store.find("atributos", *id) : nullptr;
        out.emplace_back(id.value_or(0), atributo ? text(field(*atributo, "nombre")) : text(field(row, "nombre")),
            text(field(row, "valor")));
    };
    if (field(product, "atributos").is_array()) {
        for (const Json &row : product["atributos"])
            add(row);
    }
    for (const Json &row : store.list("producto-atributos")) {
        if (idOf(field(row, "producto_id")) == idOf(field(product, "id")))
            add(row);
    }
    return out;
}

// One matching row is enough, so a product with the values "rojo" and "azul" for the same
// attribute meets a condition on either.
bool meets(const std::vector<std::tuple<long long, std::string, std::string>> &attributes, const Json &condition)
{
    const auto id = idOf(field(condition, "atributo_id"));
    const std::string name = folded(text(field(condition, "nombre")));
    const std::string value = folded(text(field(condition, "valor")));
    for (const auto &[attributeId, attributeName, attributeValue] : attributes) {
        // A condition with an id is matched by it alone and its name is ignored; the name counts
        // only when no id was sent. The value has to match in both cases, without regard to case
        // or outer spaces.
        const bool same = id ? attributeId == *id : folded(attributeName) == name;
        if (same && folded(attributeValue) == value)
            return true;
    }
    return false;
}

// A missing id and an id without a record both give an empty text, so the report's columns hold a
// text in either case.
Json nameOf(Store &store, const char *resource, const Json &id)
{
    const auto key = idOf(id);
    const Json *record = key ? store.find(resource, *key) : nullptr;
    return record ? field(*record, "nombre") : Json("");
}

// self is the id of the attribute being renamed, or empty on creation. The name is checked first,
// then the column types, then whether it is already taken.
std::optional<Reply> attributeRefusal(Store &store, const Json &fields, std::optional<long long> self)
{
    const std::string nombre = folded(text(field(fields, "nombre")));
    if (nombre.empty())
        return invalid("nombre", "El nombre es obligatorio.");
    // typeFields needs an object it may change, and the caller's fields are const, so the check
    // runs on a copy that is then dropped.
    Json typed = fields;
    if (auto refused = fakecolumns::typeFields("atributos", typed, store, self))
        return refused;
    for (const Json &known : store.list("atributos")) {
        // Both names are folded, so "Color" blocks a new " COLOR ". Leaving out the record itself
        // lets an attribute be saved under its own name or with only its capitals changed.
        if (folded(text(field(known, "nombre"))) == nombre && idOf(field(known, "id")) != self)
            return invalid("nombre", "Ya existe un atributo con ese nombre.");
    }
    return std::nullopt;
}

} // namespace

void installComboRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/combos)", [](const Request &, const std::smatch &, Store &store) {
        Json list = Json::array();
        for (const Json &combo : store.list("combos"))
            list.push_back(withProducts(combo, store));
        return std::optional(ok(Json { { "data", list } }));
    });
    routes.add("GET", R"(api/combos/(\d+))", [](const Request &, const std::smatch &match, Store &store) {
        const Json *combo = store.find("combos", matchId(match));
        return std::optional(combo ? ok(withProducts(*combo, store)) : notFound());
    });
    routes.add("POST", R"(api/combos/store)", [](const Request &request, const std::smatch &, Store &store) {
        Json combo = store.fields(request).value_or(Json::object());
        // The column check gets the request first and may refuse it before comboRefusal looks at
        // name and items; the insert comes only after both.
        if (auto refused = fakecolumns::typeFields("combos", combo, store, std::nullopt))
            return refused;
        if (auto refused = comboRefusal(combo))
            return refused;
        Json &stored = store.insert("combos", storedFields(combo));
        // The stored combo keeps bare product ids; their names and prices are joined for the reply
        // only, so a later price change shows in the next read.
        return std::optional(ok(Json { { "message", "Combo creado" }, { "data", withProducts(stored, store) } }, 201));
    });
    routes.add(
        "POST", R"(api/combos/update/(\d+))", [](const Request &request, const std::smatch &match, Store &store) {
            Json *stored = store.find("combos", matchId(match));
            if (!stored)
                return std::optional(notFound());
            Json combo = store.fields(request).value_or(Json::object());
            // Passes the id of the combo being updated, where the creation passes none. Both
            // checks come before the first change to the stored record.
            if (auto refused = fakecolumns::typeFields("combos", combo, store, matchId(match)))
                return refused;
            if (auto refused = comboRefusal(combo))
                return refused;
            for (auto &[key, value] : storedFields(combo).items())
                (*stored)[key] = value;
            (*stored)["updated_at"] = Store::now();
            return std::optional(
                ok(Json { { "message", "Combo actualizado" }, { "data", withProducts(*stored, store) } }));
        });
    routes.add("DELETE", R"(api/combos/(\d+))", [](const Request &, const std::smatch &match, Store &store) {
        const long long id = matchId(match);
        Json &list = store.list("combos");
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (idOf(field(*it, "id")) != id)
                continue;
            // A combo named in a sale line keeps its record, so the combo_id in that line still
            // finds it; only is_active changes.
            if (usedInSales(store, id)) {
                (*it)["is_active"] = false;
                return std::optional(ok(Json { { "message", "El combo ya se aplicó en ventas: se desactivó." } }));
            }
            // Erasing invalidates the iterator, so the handler has to return here and not go on
            // with the loop.
            list.erase(it);
            return std::optional(ok(Json { { "message", "Combo eliminado correctamente." } }));
        }
        return std::optional(notFound());
    });

    // The lookups of the sales-by-attribute report.
    routes.add("GET", R"(api/atributos/foraneas)", [](const Request &request, const std::smatch &, Store &store) {
        const auto categoria = query(request, "categoria_id");
        Json atributos = Json::array();
        std::set<long long> used;
        // Attributes are gathered from the products of the category, since an attribute has no
        // category of its own here.
        if (categoria) {
            for (const Json &product : store.list("productos")) {
                if (text(field(product, "categoria_id")) != *categoria)
                    continue;
                for (const auto &[id, name, value] : attributesOf(store, product))
                    used.insert(id);
            }
        }
        Json sugeridos = Json::array();
        for (const Json &atributo : store.list("atributos")) {
            // Without a category every attribute is offered. With one that has no products the set
            // stays empty and so do both lists, rather than falling back to all of them.
            if (categoria && !used.count(idOf(field(atributo, "id")).value_or(0)))
                continue;
            atributos.push_back(Json { { "id", atributo["id"] }, { "nombre", field(atributo, "nombre") } });
            sugeridos.push_back(field(atributo, "nombre"));
        }
        return std::optional(ok(Json { { "categorias", store.list("categorias") }, { "marcas", store.list("marcas") },
            { "atributos", atributos }, { "atributos_sugeridos", sugeridos } }));
    });
    routes.add("POST", R"(api/atributos/store)", [](const Request &request, const std::smatch &, Store &store) {
        const Json fields = store.fields(request).value_or(Json::object());
        if (auto refused = attributeRefusal(store, fields, std::nullopt))
            return refused;
        // Only the name is taken from the request, and it is stored as sent; the folded form
        // serves for the comparison alone.
        const Json &stored = store.insert("atributos", Json { { "nombre", text(field(fields, "nombre")) } });
        return std::optional(ok(stored, 201));
    });
    routes.add(
        "POST", R"(api/atributos/update/(\d+))", [](const Request &request, const std::smatch &match, Store &store) {
            Json *stored = store.find("atributos", matchId(match));
            if (!stored)
                return std::optional(notFound());
            const Json fields = store.fields(request).value_or(Json::object());
            // Passing its own id keeps the attribute's present name from being counted as taken by
            // another.
            if (auto refused = attributeRefusal(store, fields, matchId(match)))
                return refused;
            (*stored)["nombre"] = text(field(fields, "nombre"));
            (*stored)["updated_at"] = Store::now();
            return std::optional(ok(*stored));
        });

    // Per product, what the sales of the range sold of it, for the products
    // of the category and brand that meet every condition.
    routes.add(
        "POST", R"(api/reportes/ventas-atributos)", [](const Request &request, const std::smatch &, Store &store) {
            const Json filtros = store.fields(request).value_or(Json::object());
            const std::string desde = text(field(filtros, "fecha_desde"));
            const std::string hasta = text(field(filtros, "fecha_hasta"));
            const auto categoria = idOf(field(filtros, "categoria_id"));
            const auto marca = idOf(field(filtros, "marca_id"));
            const Json &condiciones = field(filtros, "atributos");
            struct Sold {
                double cantidad = 0, total = 0;
            };
            // Keyed by product id, so lines of one product from several sales add up in one entry
            // and the rows come out in ascending id order.
            std::map<long long, Sold> sold;
            std::set<long long> ventas;
            double unidades = 0, total = 0;
            for (const Json &venta : store.list("ventas")) {
                const std::string dia = hondurasDay(text(field(venta, "fecha")));
                // Days are compared as text and both ends are included. An empty desde sets no
                // lower limit, since no text sorts before the empty one; an empty hasta needs its
                // own test, or every day would come after it.
                if (text(field(venta, "estado")) == "Anulada" || dia < desde || (!hasta.empty() && dia > hasta))
                    continue;
                for (const Json &linea : field(venta, "detalles")) {
                    const auto id = idOf(field(linea, "producto_id"));
                    const Json *product = id ? store.find("productos", *id) : nullptr;
                    // Lines whose product is no longer stored are left out of the rows and of the
                    // totals alike. The building of the rows below depends on this when it looks
                    // up each product again.
                    if (!product || (categoria && idOf(field(*product, "categoria_id")) != categoria)
                        || (marca && idOf(field(*product, "marca_id")) != marca))
                        continue;
                    const auto attributes = attributesOf(store, *product);
                    // The conditions are joined by "and": one that fails drops the line. With no
                    // conditions, or something other than a list, every product passes.
                    bool all = true;
                    if (condiciones.is_array()) {
                        for (const Json &condicion : condiciones)
                            all = all && meets(attributes, condicion);
                    }
                    if (!all)
                        continue;
                    sold[*id].cantidad += num(field(linea, "cantidad"));
                    sold[*id].total += num(field(linea, "subtotal"));
                    unidades += num(field(linea, "cantidad"));
                    total += num(field(linea, "subtotal"));
                    // A set, so a sale with three matching lines counts once in ventas_distintas
                    // while all three add to units and total.
                    ventas.insert(idOf(field(venta, "id")).value_or(0));
                }
            }
            Json data = Json::array();
            for (const auto &[id, figures] : sold) {
                // Dereferenced without a test because only ids found in the store entered sold,
                // and nothing in this handler removes a product.
                const Json &product = *store.find("productos", id);
                Json atributos = Json::array();
                for (const auto &[attributeId, name, value] : attributesOf(store, product))
                    atributos.push_back(Json { { "nombre", name }, { "valor", value } });
                data.push_back(Json { { "producto_id", id }, { "producto", field(product, "nombre") },
                    { "categoria", nameOf(store, "categorias", field(product, "categoria_id")) },
                    { "marca", nameOf(store, "marcas", field(product, "marca_id")) },
                    { "cantidad_vendida", figures.cantidad }, { "total_vendido", round2(figures.total) },
                    { "atributos", atributos } });
            }
            // The overall total is rounded once from the unrounded sum, not added up from the
            // rounded rows, so the two can differ by a cent or so.
            const Json resumen { { "productos", static_cast<long long>(sold.size()) },
                { "ventas_distintas", static_cast<long long>(ventas.size()) }, { "unidades_vendidas", unidades },
                { "total_vendido", round2(total) } };
            return std::optional(ok(Json { { "data", data }, { "resumen", resumen } }));
        });
}
