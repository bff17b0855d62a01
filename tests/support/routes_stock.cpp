// The fake backend's stock endpoints: ingredients with their per-branch rows,
// movements, adjustments, transfers and production; transfer batches by lot code; the damaged-stock quarantine with
// its resolution and report; and the item searches of the stock forms.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_ledger.h"
#include "support/fake_routes.h"

using namespace fakekit;

namespace {

using Store = FakeBackend::Store;

// Cuts a branch down to its id and name, the form that batches and quarantine records keep inside
// them. The name is taken when the record is written, so a later renaming of the branch does not
// reach records already stored. An id that cannot be read or is not in the list gives a null.
Json branchRef(Store &store, const Json &id)
{
    if (const auto branchId = idOf(id)) {
        if (const Json *branch = store.find("sucursales", *branchId))
            return Json { { "id", (*branch)["id"] }, { "nombre", field(*branch, "nombre") } };
    }
    return Json();
}

// The products or ingredients whose name holds "q", for the stock forms' searches.
Json itemSearch(Store &store, const std::string &resource, const Request &request)
{
    const std::string q = query(request, "q").value_or("");
    const auto branch = idOf(Json(query(request, "sucursal_id").value_or("")));
    Json out = Json::array();
    for (const Json &item : store.list(resource)) {
        if (!mentions(field(item, "nombre"), q))
            continue;
        // The item's stock in the branch asked for (in all of them without
        // one), from its ledger; an unlimited product answers its -1.
        const fakeledger::Kind kind
            = resource == "ingredientes" ? fakeledger::Kind::Ingrediente : fakeledger::Kind::Producto;
        // An item without a readable id is looked up as 0.
        const long long itemId = idOf(field(item, "id")).value_or(0);
        // The record's own figure, with a null read as 0, stands only when the ledger does not
        // track the item; otherwise the ledger's figure replaces it just below.
        Json stock = field(item, "existencias").is_null() ? Json(0) : field(item, "existencias");
        if (fakeledger::tracksStock(store, kind, itemId))
            stock
                = branch ? fakeledger::stockAt(store, kind, itemId, *branch) : fakeledger::totalOf(store, kind, itemId);
        Json found { { "id", item["id"] }, { "nombre", field(item, "nombre") }, { "existencias", stock } };
        // These keys are copied only when the item has them, so an absent one stays absent in the
        // answer instead of turning into a null.
        for (const char *key : { "tipo", "sin_limite", "codigo_barra" }) {
            if (item.contains(key))
                found[key] = item[key];
        }
        out.push_back(std::move(found));
    }
    return out;
}

// A stored batch as the list shows it: its branches by name.
Json batchRow(const Json &batch)
{
    // The nested branch objects become plain names here, and the batch's "detalles" are left out;
    // the full record comes from the route that takes the lot code.
    Json row = Json { { "lote_id", field(batch, "lote_id") }, { "fecha", field(batch, "fecha") },
        { "sucursal_origen", field(field(batch, "sucursal_origen"), "nombre") },
        { "sucursal_destino", field(field(batch, "sucursal_destino"), "nombre") },
        { "total_items", field(batch, "total_items") }, { "total_cantidad", field(batch, "total_cantidad") },
        { "estado", field(batch, "estado") } };
    return row;
}

// An id alone does not tell a product from an ingredient, so the flag passed here must agree with
// the list the id was looked up in.
fakeledger::Kind kindOf(bool ingrediente)
{
    return ingrediente ? fakeledger::Kind::Ingrediente : fakeledger::Kind::Producto;
}

void installTransferRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/transferencias-inventario)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const std::string q = query(request, "q").value_or("");
            std::vector<Json> rows;
            const Json &all = store.list("transferencias-inventario");
            // The newest batch first.
            for (auto it = all.rbegin(); it != all.rend(); ++it) {
                // The search reads this flattened row and not the stored batch, so a word found
                // only in "detalles", such as an item's name, does not bring the batch up.
                Json row = batchRow(*it);
                if (mentions(row, q))
                    rows.push_back(std::move(row));
            }
            // Paging comes after the filter, so the pages are cut from the matching batches alone.
            return ok(page(rows, request, 20));
        });
    routes.add("GET", R"(api/transferencias-inventario/(.+))",
        [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            for (const Json &batch : store.list("transferencias-inventario")) {
                // The path carries the lot code, such as TRF-3, and not a numeric id, which is why
                // the list is walked instead of asking the store by id.
                if (text(field(batch, "lote_id")) == m[1].str())
                    return ok(batch);
            }
            return failure(404, "Transferencia no encontrada.");
        });
    // Works in two passes over the lines: the first checks them and gathers names and the total,
    // the second writes the ledger. A refusal can only come from the first, so a batch with one
    // bad line moves nothing.
    routes.add("POST", R"(api/transferencias-inventario/masiva)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const Json body = store.fields(request).value_or(Json::object());
            const auto origen = idOf(field(body, "sucursal_origen_id"));
            const auto destino = idOf(field(body, "sucursal_destino_id"));
            // Both ids are tested before they are compared, since both are dereferenced further
            // down.
            if (!origen || !destino || origen == destino)
                return invalid("sucursal_destino_id", "La sucursal destino debe ser distinta de la de origen.");
            // A reference into the body, which is read again by the second pass, so the body has
            // to stay unchanged until then.
            const Json &detalles = field(body, "detalles");
            if (!detalles.is_array() || detalles.empty())
                return invalid("detalles", "Agregue al menos un item a transferir.");
            Json lines = Json::array();
            double total = 0;
            for (const Json &line : detalles) {
                const double cantidad = num(field(line, "cantidad"));
                if (cantidad <= 0)
                    return invalid("detalles", "Cada cantidad debe ser mayor que cero.");
                // Only this exact spelling means an ingredient; any other value is looked up among
                // the products. The quarantine routes spell the same type in capitals.
                const bool ingrediente = text(field(line, "tipo")) == "Ingrediente";
                const auto id = idOf(field(line, "referencia_id"));
                // A line without a readable id gets a null pointer, and so shares the refusal of
                // an id that is not found.
                Json *item = id ? store.find(ingrediente ? "ingredientes" : "productos", *id) : nullptr;
                if (!item)
                    return invalid("detalles", "Uno de los items no existe.");
                // Items the ledger does not track skip the check. For the others the whole stock
                // may go: with 5 at the origin, a line of 5 passes and a line of 6 is refused.
                if (fakeledger::tracksStock(store, kindOf(ingrediente), *id)
                    && fakeledger::stockAt(store, kindOf(ingrediente), *id, *origen) < cantidad)
                    return invalid("detalles", "Stock insuficiente de " + text(field(*item, "nombre")) + ".");
                // The stored line is a copy with the item's name added, so the batch still shows
                // the name it had at the time of the transfer.
                Json l = line;
                l["nombre"] = field(*item, "nombre");
                lines.push_back(std::move(l));
                total += cantidad;
            }
            // Moved only once every line was accepted: each line leaves the
            // origin and reaches the destination, under the batch's lot.
            const std::string lote = "TRF-" + std::to_string(store.list("transferencias-inventario").size() + 1);
            const std::string from = text(field(branchRef(store, *origen), "nombre"));
            const std::string to = text(field(branchRef(store, *destino), "nombre"));
            for (const Json &line : detalles) {
                const bool ingrediente = text(field(line, "tipo")) == "Ingrediente";
                // Dereferenced without a test because the first pass has already refused any line
                // whose id could not be read.
                const long long id = *idOf(field(line, "referencia_id"));
                const double cantidad = num(field(line, "cantidad"));
                // Each side's row names the opposite branch. A line of 4 writes -4 at the origin,
                // citing the destination, and then +4 at the destination, citing the origin.
                fakeledger::move(store, &request, kindOf(ingrediente), id, *origen, -cantidad,
                    { ingrediente ? "Transferencia (salida)" : "Transferencia salida", "Transferencia " + lote,
                        "Transferencia a " + to, to, to, lote });
                fakeledger::move(store, &request, kindOf(ingrediente), id, *destino, cantidad,
                    { ingrediente ? "Transferencia (entrada)" : "Transferencia entrada", "Transferencia " + lote,
                        "Transferencia desde " + from, from, from, lote });
            }
            // Starting from the body keeps whatever else the form sent; the keys set below replace
            // the sent ones of the same name.
            Json batch = body;
            batch["lote_id"] = lote;
            batch["detalles"] = lines;
            batch["estado"] = "Completada";
            // This counts lines, while "total_cantidad" adds up their quantities: lines of 2 and
            // 3.5 give 2 items and a quantity of 5.5.
            batch["total_items"] = lines.size();
            batch["total_cantidad"] = round2(total);
            batch["sucursal_origen"] = branchRef(store, field(body, "sucursal_origen_id"));
            batch["sucursal_destino"] = branchRef(store, field(body, "sucursal_destino_id"));
            // The lot code is numbered from the size of this list before the insert, so with two
            // batches stored the new one is TRF-3.
            store.insert("transferencias-inventario", std::move(batch));
            return ok(Json { { "message", "Transferencia " + lote + " registrada." }, { "lote_id", lote } }, 201);
        });
    routes.add("GET", R"(api/compras/ingredientes)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(itemSearch(store, "ingredientes", request)));
    });
    routes.add("GET", R"(api/compras/productos)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(itemSearch(store, "productos", request)));
    });
}

// The stage alone closes a record; "resultado" is not looked at. Update, resolve and delete each
// ask this before they change anything.
bool finished(const Json &record)
{
    return text(field(record, "etapa")) == "FINALIZADO";
}

Reply alreadyFinished()
{
    return failure(422, "El registro ya fue finalizado y no puede modificarse.");
}

// A record's life in stock terms: the intake takes the quantity out of the branch, and recovering
// or deleting the record puts it back, while discarding moves nothing more. With 10 in stock, an
// intake of 3 leaves 7; recovered it is 10 again, discarded it stays at 7.
void installDamagedStockRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/damaged-stock)", [](const Request &request, const std::smatch &, Store &store) {
        // A missing parameter and the value "all" both come out as an empty text, which the
        // matching below takes as no filter.
        const auto filter = [&](const char *key) {
            const std::string value = query(request, key).value_or("");
            return value == "all" ? std::string() : value;
        };
        const std::string busqueda = query(request, "busqueda").value_or("");
        std::vector<Json> rows;
        const Json &all = store.list("damaged-stock");
        // "Fecha creado Desc": the newest intake first.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const Json &r = *it;
            const auto matches
                = [&](const char *key, const std::string &want) { return want.empty() || text(field(r, key)) == want; };
            if (!matches("sucursal_id", filter("sucursal_id")) || !matches("item_type", filter("item_type"))
                || !matches("etapa", filter("etapa")) || !matches("resultado", filter("resultado")))
                continue;
            // The id has to equal the whole search text, while the notes and the item's name only
            // have to mention it: searching 12 finds record 12 by its id, but not record 112.
            if (!busqueda.empty() && text(field(r, "id")) != busqueda && !mentions(field(r, "notas"), busqueda)
                && !mentions(field(r, "item_nombre"), busqueda))
                continue;
            rows.push_back(r);
        }
        return std::optional(ok(page(rows, request, 20)));
    });
    routes.add("GET", R"(api/damaged-stock/(\d+))",
        [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            if (const Json *record = store.find("damaged-stock", std::stoll(m[1])))
                return ok(*record);
            return failure(404, "Registro no encontrado.");
        });
    routes.add("POST", R"(api/damaged-stock/ingresar)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            Json body = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("damaged-stock", body, store, std::nullopt))
                return refused;
            // The lookups below dereference this id without testing it again, so this check has to
            // stay ahead of them.
            if (!idOf(field(body, "item_id")))
                return invalid("item_id", "Seleccione el item dañado.");
            if (num(field(body, "cantidad")) <= 0)
                return invalid("cantidad", "La cantidad debe ser mayor que cero.");
            const std::string type = text(field(body, "item_type"));
            const Json *item = store.find(type == "INGREDIENTE" ? "ingredientes" : "productos", *idOf(body["item_id"]));
            if (!item)
                return invalid("item_id", "El item no existe.");
            // The item's name is stored with the record because the list's search reads it from
            // there.
            body["item_nombre"] = field(*item, "nombre");
            body["sucursal"] = branchRef(store, field(body, "sucursal_id"));
            // The form may choose the starting stage, but the result is set to pending whatever
            // was sent.
            if (field(body, "etapa").is_null())
                body["etapa"] = "RECIBIDO";
            body["resultado"] = "PENDIENTE";
            const fakeledger::Kind kind = kindOf(type == "INGREDIENTE");
            const long long itemId = *idOf(body["item_id"]);
            // Checked before the record is stored, so a refusal leaves neither a record nor a
            // movement behind. With 4 in the branch, an intake of 4 is accepted and one of 5
            // refused.
            if (fakeledger::tracksStock(store, kind, itemId)
                && fakeledger::stockAt(store, kind, itemId, idOf(field(body, "sucursal_id")).value_or(0))
                    < num(field(body, "cantidad")))
                return invalid("cantidad", "La cantidad supera las existencias de la sucursal.");
            // The body is moved into the store, so from here on only the stored record may be
            // read; the movement and the answer both use it.
            const Json &stored = store.insert("damaged-stock", std::move(body));
            fakeledger::moveDamaged(store, &request, stored, -1, "Ingreso a cuarentena");
            return ok(Json { { "message", "Item ingresado a cuarentena." }, { "data", stored } }, 201);
        });
    routes.add("POST", R"(api/damaged-stock/update/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *record = store.find("damaged-stock", std::stoll(m[1]));
            if (!record)
                return failure(404, "Registro no encontrado.");
            if (finished(*record))
                return alreadyFinished();
            const Json body = store.fields(request).value_or(Json::object());
            // Only these two keys can be edited. The item, branch and quantity stay as they were
            // at the intake, because a later recovery or deletion returns stock on the strength of
            // this same record.
            for (const char *key : { "etapa", "notas" }) {
                if (body.contains(key))
                    (*record)[key] = body[key];
            }
            (*record)["updated_at"] = Store::now();
            return ok(Json { { "message", "Registro actualizado." }, { "data", *record } });
        });
    routes.add("POST", R"(api/damaged-stock/resolver/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *record = store.find("damaged-stock", std::stoll(m[1]));
            if (!record)
                return failure(404, "Registro no encontrado.");
            if (finished(*record))
                return alreadyFinished();
            const Json body = store.fields(request).value_or(Json::object());
            const std::string resultado = text(field(body, "resultado"));
            if (resultado != "RECUPERADO" && resultado != "DESECHADO")
                return invalid("resultado", "El resultado debe ser RECUPERADO o DESECHADO.");
            (*record)["resultado"] = resultado;
            (*record)["etapa"] = "FINALIZADO";
            // Only a recovery needs a movement: the intake already took the goods out, so
            // discarding them leaves the stock as it is.
            if (resultado == "RECUPERADO")
                fakeledger::moveDamaged(store, &request, *record, +1, "Recuperado de cuarentena");
            (*record)["notas"] = field(body, "notas");
            (*record)["updated_at"] = Store::now();
            return ok(Json { { "message", "Registro resuelto." }, { "data", *record } });
        });
    routes.add("DELETE", R"(api/damaged-stock/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json &list = store.list("damaged-stock");
            for (auto it = list.begin(); it != list.end(); ++it) {
                // A record whose id cannot be read compares as different from any number and is
                // passed over.
                if (idOf(field(*it, "id")) != std::stoll(m[1]))
                    continue;
                // A finished record keeps its place: if it was recovered, its goods are already
                // back, and deleting it would return them a second time.
                if (finished(*it))
                    return alreadyFinished();
                // The movement reads the record, so it has to come before the erase. The loop ends
                // right after that, since erasing leaves its iterators invalid.
                fakeledger::moveDamaged(store, &request, *it, +1, "Cuarentena anulada");
                list.erase(it);
                return ok(Json { { "message", "Registro eliminado, inventario restaurado." } });
            }
            return failure(404, "Registro no encontrado.");
        });
    // The numeric route above takes digits only, so this path and the one for ingredients do not
    // fall into it.
    routes.add("GET", R"(api/damaged-stock/productos)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(itemSearch(store, "productos", request)));
    });
    routes.add(
        "GET", R"(api/damaged-stock/ingredientes)", [](const Request &request, const std::smatch &, Store &store) {
            return std::optional(ok(itemSearch(store, "ingredientes", request)));
        });
}

} // namespace

// Registers the stock routes in one table. The transfer and quarantine groups share no path, so
// the order between those two does not matter.
void installStockRoutes(FakeRouteTable &routes)
{
    installIngredientRoutes(routes);
    installTransferRoutes(routes);
    installDamagedStockRoutes(routes);
}
