// The fake backend's supplies and operative inventory: the supplies list with
// each row's category and unit, one supply, its create, update and delete
// with the backend's checks; the operative items with their filters and
// alert flag, their lookups, create and update (a new category by name),
// stock adjustments and the movements they book.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <QString>

#include <cmath>

using namespace fakekit;

namespace supplies_demo {

using Store = FakeBackend::Store;

// Gives a linked record as a small object, its id plus the asked keys, or null when the id can't
// be read or no record has it. For a unit with id 3, the keys nombre and simbolo give an object of
// id 3, its name and its symbol.
Json refOf(Store &store, const char *resource, const Json &id, std::initializer_list<const char *> keys)
{
    // The empty id is tested before it is dereferenced, so a supply without a category reaches the
    // null return and not the lookup.
    const auto found = idOf(id);
    const Json *record = found ? store.find(resource, *found) : nullptr;
    if (!record)
        return Json();
    // The values are copied into a new object, so changing a reply row never changes the linked
    // record. The id is read with plain brackets on a const record, so a stored record must have
    // one.
    Json ref { { "id", (*record)["id"] } };
    for (const char *key : keys)
        ref[key] = field(*record, key);
    return ref;
}

// A supply as the list and the forms read it.
Json supplyRow(Store &store, Json supply)
{
    // The supply was taken by value: the keys added from here on exist only in the reply, and the
    // stored record keeps its bare ids.
    supply["id_insumo"] = supply["id"];
    supply["categoria"] = refOf(store, "categorias", field(supply, "categoria_id"), { "nombre" });
    supply["unidad"] = refOf(store, "unidad", field(supply, "unidad_id"), { "nombre", "simbolo" });
    supply["fecha_actualizacion"] = field(supply, "updated_at");
    return supply;
}

// The backend's checks of a supply map; none when it may be stored.
std::optional<Reply> supplyRefused(Store &store, const Json &body)
{
    // The search for a character other than space or tab fails for an empty name as well as for a
    // blank one, so both are refused by one test. The checks stop at the first failure, and the
    // reply names that one field.
    if (text(field(body, "nombre")).find_first_not_of(" \t") == std::string::npos)
        return invalid("nombre", "El nombre del insumo es obligatorio.");
    const auto categoria = idOf(field(body, "categoria_id"));
    // The linked record must exist, not just the id be readable. copySupply counts on the same
    // check of the unit when it dereferences that id.
    if (!categoria || !store.find("categorias", *categoria))
        return invalid("categoria_id", "La categoría seleccionada no existe.");
    const auto unidad = idOf(field(body, "unidad_id"));
    if (!unidad || !store.find("unidad", *unidad))
        return invalid("unidad_id", "La unidad seleccionada no existe.");
    // Null is tested apart from the number, so a null stock is refused whatever num makes of it. A
    // stock of 0 passes and -1 does not.
    if (field(body, "stock_actual").is_null() || num(field(body, "stock_actual")) < 0)
        return invalid("stock_actual", "El stock debe ser un número mayor o igual a cero.");
    return std::nullopt;
}

// The point of sale reads the unit's symbol as "unidad_medida".
void copySupply(Store &store, Json &record, const Json &body)
{
    // This replaces all five fields and merges nothing: an update has to send the whole supply.
    // Other keys of the body are left out of the record.
    for (const char *key : { "sucursal_id", "nombre", "categoria_id", "unidad_id", "stock_actual" })
        record[key] = field(body, key);
    // The id is dereferenced untested, so supplyRefused must have passed first. The symbol is a
    // copy taken at saving; supplyRow looks the unit up at each read, so only its "unidad" follows
    // a later change of the unit.
    if (const Json *unidad = store.find("unidad", *idOf(field(body, "unidad_id"))))
        record["unidad_medida"] = field(*unidad, "simbolo");
}

// Both writing routes keep one order: typeFields, then supplyRefused, then copySupply. A refusal
// returns its reply before the supply is written.
void installSupplies(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/insumos)", [](const Request &request, const std::smatch &, Store &store) {
        // The search text is trimmed and case-folded, and the names below are folded too, so case
        // does not matter. Without a search the text is empty, which every name contains, so the
        // whole list comes back.
        const QString busqueda
            = QString::fromStdString(query(request, "busqueda").value_or(std::string())).trimmed().toCaseFolded();
        std::vector<Json> supplies;
        for (const Json &supply : store.list("insumos")) {
            if (QString::fromStdString(text(field(supply, "nombre"))).toCaseFolded().contains(busqueda))
                supplies.push_back(supplyRow(store, supply));
        }
        // Paging comes after the filter, so the pages are made of matching supplies only.
        return std::optional(ok(page(supplies, request, 15)));
    });
    routes.add("GET", R"(api/insumos/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *supply = store.find("insumos", matchId(m));
        return std::optional(supply ? ok(Json { { "insumo", supplyRow(store, *supply) } }) : notFound());
    });
    routes.add("POST", R"(api/insumos/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            // A request without fields goes on as an empty object, so it meets the same checks as
            // any other body.
            Json body = store.fields(request).value_or(Json::object());
            // A new supply has no id yet, hence nullopt; the update route passes the id of the
            // supply it changes.
            if (auto refused = fakecolumns::typeFields("insumos", body, store, std::nullopt))
                return refused;
            if (auto refused = supplyRefused(store, body))
                return refused;
            Json record = Json::object();
            copySupply(store, record, body);
            // The reply is built from the record insert returns, since the local one has been
            // moved from and was never given an id here.
            Json &stored = store.insert("insumos", std::move(record));
            return ok(Json { { "message", "Insumo creado" }, { "insumo", supplyRow(store, stored) } }, 201);
        });
    routes.add("POST", R"(api/insumos/update/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            // The supply is looked up before the body is read, so an unknown id is answered as not
            // found even when the body is invalid too.
            Json *supply = store.find("insumos", matchId(m));
            if (!supply)
                return notFound();
            Json body = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("insumos", body, store, matchId(m)))
                return refused;
            if (auto refused = supplyRefused(store, body))
                return refused;
            // The pointer leads into the store, so this changes the stored supply at once; that is
            // why both checks stand before it. The new updated_at then shows in the reply as
            // fecha_actualizacion.
            copySupply(store, *supply, body);
            (*supply)["updated_at"] = Store::now();
            return ok(Json { { "message", "Insumo actualizado" }, { "insumo", supplyRow(store, *supply) } });
        });
    // A supply handed out with a sale stays: its history needs it.
    routes.add("DELETE", R"(api/insumos/(\d+))",
        [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            const long long id = matchId(m);
            // It has to be a reference: the erase below must act on the store's own list and not
            // on a copy.
            Json &supplies = store.list("insumos");
            // The deliveries are searched before the supply itself, so an id that still has
            // deliveries gets the 409 and never reaches the erase.
            for (const Json &use : store.list("insumos_uso")) {
                if (idOf(field(use, "id_insumo")) == id)
                    return failure(409, "No se puede eliminar un insumo con entregas registradas.");
            }
            for (auto it = supplies.begin(); it != supplies.end(); ++it) {
                if (idOf(field(*it, "id")) == id) {
                    // Erasing makes the loop's iterator invalid, so the handler returns at once
                    // and does not step on.
                    supplies.erase(it);
                    return ok(Json { { "message", "Insumo eliminado" } });
                }
            }
            return notFound();
        });
}

// A quantity as the backend keeps it: whole numbers whole.
Json quantity(double value)
{
    const double rounded = round2(value);
    // A rounded 12.0 becomes the integer 12, so the JSON shows 12 and not 12.0, while a rounded
    // 2.5 stays a double. The bound keeps the cast within the range of long long, outside which
    // the conversion is undefined.
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e15)
        return static_cast<long long>(rounded);
    return rounded;
}

// An item as the list gives it: its related records by name and the alert
// the backend works out (the stock at or below its minimum).
Json operativeRow(Store &store, Json item)
{
    item["categoria"] = refOf(store, "categorias-operativas", field(item, "categoria_operativa_id"), { "nombre" });
    item["proveedor"] = refOf(store, "proveedores", field(item, "proveedor_id"), { "nombre" });
    item["sucursal"] = refOf(store, "sucursales", field(item, "sucursal_id"), { "nombre" });
    // Worked out on the copy at each read, so it follows the current stock. With a minimum of 5, a
    // stock of 5 raises the alert and 6 does not.
    item["alerta_activa"] = num(field(item, "cantidad_actual")) <= num(field(item, "stock_minimo"));
    return item;
}

// An absent or empty filter lets every item through. Otherwise both sides go through idOf, so they
// are compared as ids and not as text against number.
bool sameId(const std::optional<std::string> &filter, const Json &value)
{
    return !filter || filter->empty() || idOf(Json(*filter)) == idOf(value);
}

// The item's fields from a create or update body; "categoria_nombre" names a
// category, made when none of that name exists, that the item then takes.
std::optional<Reply> copyOperative(Store &store, Json &record, const Json &body)
{
    if (text(field(body, "nombre")).find_first_not_of(" \t") == std::string::npos)
        return invalid("nombre", "El nombre es obligatorio.");
    // typeFields gets a copy, so the checks and the copying below still see the body as it was
    // sent. A quantity sent as the text "5" is therefore refused by the number test.
    Json typed = body;
    // The id comes from the record: the update route passes a copy of the stored item, the create
    // route an empty object.
    if (auto refused = fakecolumns::typeFields("inventario-operativo", typed, store, idOf(field(record, "id"))))
        return refused;
    for (const char *key : { "cantidad_actual", "consumo_diario_promedio", "stock_minimo" }) {
        // The type is tested first, so null and text are refused before num is asked. 0 is
        // allowed, -0.5 is not.
        if (!field(body, key).is_number() || num(field(body, key)) < 0)
            return invalid(key, "Debe ser un número mayor o igual a cero.");
    }
    // The id is not among these keys, so a body cannot change the id of an item being updated.
    for (const char *key : { "nombre", "presentacion", "cantidad_actual", "consumo_diario_promedio", "stock_minimo",
             "categoria_operativa_id", "proveedor_id", "sucursal_id", "notas", "activo" })
        record[key] = field(body, key);
    // This step stands after every check, so a refused body leaves no new category behind. It also
    // stands after the copying, so the named category wins over a categoria_operativa_id in the
    // same body.
    if (const std::string nueva = text(field(body, "categoria_nombre")); !field(body, "categoria_nombre").is_null()) {
        Json *existing = nullptr;
        for (Json &categoria : store.list("categorias-operativas")) {
            // Names must match exactly, so "Aseo" and "aseo" are two categories. The loop runs to
            // its end: of several with the same name the last is taken.
            if (text(field(categoria, "nombre")) == nueva)
                existing = &categoria;
        }
        if (!existing)
            existing = &store.insert("categorias-operativas", Json { { "nombre", nueva } });
        record["categoria_operativa_id"] = (*existing)["id"];
    }
    return std::nullopt;
}

void installOperative(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/inventario-operativo)", [](const Request &request, const std::smatch &, Store &store) {
        const QString busqueda
            = QString::fromStdString(query(request, "busqueda").value_or(std::string())).trimmed().toCaseFolded();
        const auto categoria = query(request, "categoria");
        const auto sucursal = query(request, "sucursal");
        // Only the exact text "true" switches the filter on; "1" or "True" leaves all items in.
        const bool soloAlertas = query(request, "solo_alertas").value_or("") == "true";
        std::vector<Json> items;
        for (const Json &item : store.list("inventario-operativo")) {
            const QString nombre = QString::fromStdString(text(field(item, "nombre"))).toCaseFolded();
            if (!nombre.contains(busqueda) || !sameId(categoria, field(item, "categoria_operativa_id"))
                || !sameId(sucursal, field(item, "sucursal_id")))
                continue;
            // The alert exists only on the finished row, so this filter has to come after the row
            // is made, while the others read the stored item.
            Json row = operativeRow(store, item);
            if (!soloAlertas || row["alerta_activa"].get<bool>())
                items.push_back(std::move(row));
        }
        return std::optional(ok(page(items, request, 15)));
    });
    // Gives the three lists an item's form chooses from in one reply, whole and without paging.
    routes.add("GET", R"(api/inventario-operativo/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(ok(Json { { "categorias", store.list("categorias-operativas") },
            { "proveedores", store.list("proveedores") }, { "sucursales", store.list("sucursales") } }));
    });
    routes.add("POST", R"(api/inventario-operativo/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            Json record = Json::object();
            // The record is still outside the store here, so a refused body adds no item.
            if (auto refused = copyOperative(store, record, store.fields(request).value_or(Json::object())))
                return refused;
            Json &stored = store.insert("inventario-operativo", std::move(record));
            return ok(Json { { "message", "Item creado" }, { "data", operativeRow(store, stored) } }, 201);
        });
    routes.add("POST", R"(api/inventario-operativo/update/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *item = store.find("inventario-operativo", matchId(m));
            if (!item)
                return notFound();
            // The changes are made on a copy and moved over the stored item only once accepted.
            // The copy also carries the fields the body does not set, such as the id.
            Json changed = *item;
            if (auto refused = copyOperative(store, changed, store.fields(request).value_or(Json::object())))
                return refused;
            changed["updated_at"] = Store::now();
            *item = std::move(changed);
            return ok(Json { { "message", "Item actualizado" }, { "data", operativeRow(store, *item) } });
        });
    routes.add("GET", R"(api/inventario-operativo/(\d+)/movimientos)",
        [](const Request &, const std::smatch &m, Store &store) {
            const long long id = matchId(m);
            Json list = Json::array();
            const Json &movements = store.list("inventario-operativo-movimientos");
            // Walks the list from its end, so the movements booked last come first. An item
            // without movements, or an unknown id, gives an empty array and no 404.
            for (auto it = movements.rbegin(); it != movements.rend(); ++it) {
                if (idOf(field(*it, "item_id")) == id)
                    list.push_back(*it);
            }
            return std::optional(ok(list));
        });
    routes.add("POST", R"(api/inventario-operativo/(\d+)/ajustar-stock)",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            const long long id = matchId(m);
            Json *item = store.find("inventario-operativo", id);
            if (!item)
                return failure(404, "Item no encontrado.");
            const Json body = store.fields(request).value_or(Json::object());
            const std::string tipo = text(field(body, "tipo"));
            const double cantidad = num(field(body, "cantidad"));
            if (tipo != "entrada" && tipo != "salida")
                return invalid("tipo", "El tipo debe ser entrada o salida.");
            if (cantidad <= 0)
                return invalid("cantidad", "La cantidad debe ser mayor que cero.");
            if (text(field(body, "motivo")).find_first_not_of(" \t") == std::string::npos)
                return invalid("motivo", "El motivo es obligatorio.");
            const double before = num(field(*item, "cantidad_actual"));
            // Taking out exactly what is there is allowed: with 5 in stock, 5 leaves 0 and 6 is
            // refused. This is the last check, and nothing has been written before it.
            if (tipo == "salida" && cantidad > before)
                return invalid("cantidad", "Stock insuficiente para registrar la salida.");
            // With 5 in stock, an entrada of 3 gives the integer 8 and a salida of 2.5 gives 2.5.
            // The same value goes into the item and the movement, so the two agree.
            const Json after = quantity(tipo == "entrada" ? before + cantidad : before - cantidad);
            (*item)["cantidad_actual"] = after;
            (*item)["updated_at"] = Store::now();
            const auto user = store.userOf(request);
            // The movement keeps the stock before and after, which is why the old value was read
            // before the item changed. Without a known user the name is an empty text.
            store.insert("inventario-operativo-movimientos",
                Json { { "item_id", id }, { "fecha", Store::now() }, { "tipo", tipo },
                    { "cantidad", field(body, "cantidad") }, { "stock_anterior", quantity(before) },
                    { "stock_nuevo", after }, { "usuario_nombre", user ? field(*user, "name") : Json("") },
                    { "motivo", field(body, "motivo") }, { "detalle", field(body, "detalle") } });
            // The row is made after the change, so its alert already tells of the new stock: a
            // salida of 2 from 5 with a minimum of 3 turns it on.
            return ok(Json { { "message", "Stock ajustado correctamente." }, { "data", operativeRow(store, *item) } });
        });
}

} // namespace supplies_demo

// Registers both groups of routes. Their paths differ, so neither call depends on the other having
// run first.
void installSupplyRoutes(FakeRouteTable &routes)
{
    supplies_demo::installSupplies(routes);
    supplies_demo::installOperative(routes);
}
