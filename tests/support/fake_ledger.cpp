/*
 * Records stock moves as rows in the store's movement lists and rewrites the stock figures of
 * products and ingredients from the per-branch sums of those rows. A write checks tracksStock,
 * opens the item's ledger, changes rows and ends in writeStock; a read opens the ledger and then
 * sums it. Opening turns the seeded figures into opening rows once and lists the item's key under
 * "ledger_abiertos", the state that later calls share. Purchases, damaged stock and productions
 * only build entries and signs, and leave the storing to move.
 */
#include "support/fake_ledger.h"

#include "support/fake_kit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace fakekit;

namespace fakeledger {

namespace {

    // The two list names differ in their separator, underscore for products and hyphen for
    // ingredients, so code here asks for the name instead of building it.
    const char *movementList(Kind kind)
    {
        return kind == Kind::Producto ? "productos_movimientos" : "ingredientes-movimientos";
    }

    const char *itemKey(Kind kind)
    {
        return kind == Kind::Producto ? "producto_id" : "ingrediente_id";
    }

    const char *itemList(Kind kind)
    {
        return kind == Kind::Producto ? "productos" : "ingredientes";
    }

    // The prefix keeps product 7 ("P7") and ingredient 7 ("I7") apart, since both kinds share the
    // one list of opened ledgers.
    std::string ledgerKey(Kind kind, long long item)
    {
        return (kind == Kind::Producto ? "P" : "I") + std::to_string(item);
    }

    std::string branchName(Store &store, long long branch)
    {
        const Json *record = store.find("sucursales", branch);
        return record ? text(field(*record, "nombre")) : std::string();
    }

    // The stock the item was seeded with, per branch, before its ledger opened.
    std::map<long long, double> seededStock(Store &store, Kind kind, const Json &item)
    {
        std::map<long long, double> out;
        const long long id = idOf(field(item, "id")).value_or(0);
        if (kind == Kind::Producto) {
            const Json &rows = field(item, "stocks_por_sucursal");
            // Per-branch rows win: the product's own "existencias" is read only when there are
            // none, or the same stock would be counted twice.
            if (rows.is_array() && !rows.empty()) {
                for (const Json &row : rows) {
                    if (const auto branch = idOf(field(row, "sucursal_id")))
                        out[*branch] += num(field(row, "existencias"));
                }
            } else if (const auto branch = idOf(field(item, "sucursal_id"))) {
                out[*branch] += num(field(item, "existencias"));
            }
            return out;
        }
        // Set by the first stock row of the ingredient, even one that holds zero, so that the
        // ingredient's own figure counts only when no row exists.
        bool rows = false;
        for (const Json &row : store.list("ingredientes-stock")) {
            if (idOf(field(row, "ingrediente_id")) != id)
                continue;
            rows = true;
            if (const auto branch = idOf(field(row, "sucursal_id")))
                out[*branch] += num(field(row, "existencias"));
        }
        if (!rows) {
            if (const auto branch = idOf(field(item, "sucursal_id")))
                out[*branch] += num(field(item, "existencias"));
        }
        return out;
    }

    std::map<long long, double> ledgerSums(Store &store, Kind kind, long long item)
    {
        std::map<long long, double> sums;
        for (const Json &row : store.list(movementList(kind))) {
            // An empty optional never equals a number, so a row without a readable id is skipped
            // as well.
            if (idOf(field(row, itemKey(kind))) != item)
                continue;
            if (const auto branch = idOf(field(row, "sucursal_id")))
                sums[*branch] += num(field(row, "entrada")) - num(field(row, "salida"));
        }
        // Rounding after the sum drops what binary fractions leave behind: 0.1 + 0.2 ends as 0.3.
        // A branch whose moves cancel out stays in the map with 0.
        for (auto &[branch, quantity] : sums)
            quantity = round2(quantity);
        return sums;
    }

    // The item's stock as the forms and lists read it, written from the ledger.
    void writeStock(Store &store, Kind kind, long long item)
    {
        const std::map<long long, double> sums = ledgerSums(store, kind, item);
        double total = 0;
        for (const auto &[branch, quantity] : sums)
            total += quantity;
        Json *record = store.find(itemList(kind), item);
        // With no record there is nowhere to write; the movements themselves are left as they are.
        if (!record)
            return;
        if (kind == Kind::Producto) {
            Json &rows = (*record)["stocks_por_sucursal"];
            if (!rows.is_array())
                rows = Json::array();
            // A listed branch without movements is set to 0 instead of keeping its earlier figure,
            // so the rows cannot disagree with the ledger.
            for (Json &row : rows) {
                const auto branch = idOf(field(row, "sucursal_id"));
                const auto found = branch ? sums.find(*branch) : sums.end();
                row["existencias"] = quantity(found == sums.end() ? 0.0 : found->second);
            }
            for (const auto &[branch, held] : sums) {
                // The capture names branch anew because a structured binding cannot be captured
                // directly before C++20.
                const bool listed = std::any_of(rows.begin(), rows.end(),
                    [branch = branch](const Json &row) { return idOf(field(row, "sucursal_id")) == branch; });
                // A branch that has movements but no row yet gets one, or its stock would count in
                // the total and show in no branch.
                if (!listed)
                    rows.push_back(Json { { "sucursal_id", branch }, { "existencias", quantity(held) },
                        { "sucursal", { { "id", branch }, { "nombre", branchName(store, branch) } } } });
            }
            (*record)["existencias"] = quantity(total);
            return;
        }
        Json &rows = store.list("ingredientes-stock");
        for (Json &row : rows) {
            if (idOf(field(row, "ingrediente_id")) != item)
                continue;
            const auto branch = idOf(field(row, "sucursal_id"));
            const auto found = branch ? sums.find(*branch) : sums.end();
            // An ingredient's stock row holds a plain number, while the ingredient's own
            // "existencias" below is a text with two places, such as "12.00".
            row["existencias"] = found == sums.end() ? 0.0 : found->second;
        }
        for (const auto &[branch, quantity] : sums) {
            const bool listed = std::any_of(rows.begin(), rows.end(), [&, branch = branch](const Json &row) {
                return idOf(field(row, "ingrediente_id")) == item && idOf(field(row, "sucursal_id")) == branch;
            });
            if (!listed)
                store.insert("ingredientes-stock",
                    Json { { "ingrediente_id", item }, { "sucursal_id", branch }, { "existencias", quantity },
                        { "stock_minimo", nullptr }, { "cantidad_lote", money(0) } });
        }
        // Looked up afresh, so that no pointer taken before the inserts above is used after them.
        if (Json *ingredient = store.find("ingredientes", item))
            (*ingredient)["existencias"] = money(total);
    }

    Json rowOf(Store &store, const Request *request, Kind kind, long long item, long long branch, double quantity,
        const Entry &entry, const std::string &at)
    {
        // The name comes from the request's user when there is one with a name, else from the
        // entry, else from this fixed default.
        std::string usuario = entry.usuario.empty() ? "Ana Martínez" : entry.usuario;
        if (request) {
            if (const auto user = store.userOf(*request); user && !text(field(*user, "name")).empty())
                usuario = text(field(*user, "name"));
        }
        const std::string sucursal = branchName(store, branch);
        const std::string other = entry.contraparte.empty() ? "-" : entry.contraparte;
        // The sign picks the column and the direction. A quantity of -2.5 gives "entrada" 0 and
        // "salida" 2.5, with the branch as "origen" and the counterpart as "destino"; +2.5 swaps
        // both pairs. Neither column goes below zero, which is why ledgerSums can take one from
        // the other.
        return Json { { itemKey(kind), item }, { "referencia_id", entry.referencia }, { "documento", entry.documento },
            { "tipo", entry.tipo }, { "entrada", quantity > 0 ? round2(quantity) : 0.0 },
            { "salida", quantity < 0 ? round2(-quantity) : 0.0 }, { "sucursal_id", branch }, { "sucursal", sucursal },
            { "tercero", entry.tercero }, { "origen", quantity > 0 ? other : sucursal },
            { "destino", quantity > 0 ? sucursal : other }, { "usuario", usuario },
            { "estado", kind == Kind::Producto ? "Aplicado" : "Completado" }, { "notas", entry.notas },
            { "fecha_hora", at } };
    }

    // What one unit of the item uses of each ingredient, in the recipe's
    // order; an ingredient the recipe names twice is used once, summed.
    struct Use {
        long long ingrediente;
        double cantidad;
    };

    std::vector<Use> recipeOf(Store &store, Kind kind, const Json &record)
    {
        std::vector<Use> uses;
        const Json &rows = field(record, kind == Kind::Producto ? "ingredientes" : "componentes");
        if (!rows.is_array())
            return uses;
        for (const Json &row : rows) {
            auto id = idOf(field(row, "ingrediente_id"));
            // A product's recipe row may name its ingredient only by the
            // ingredient's stock record in a branch.
            if (!id) {
                const auto stockRecord = idOf(field(row, "ingrediente_sucursal_id"));
                if (const Json *stock = stockRecord ? store.find("ingredientes-stock", *stockRecord) : nullptr)
                    id = idOf(field(*stock, "ingrediente_id"));
            }
            const double cantidad = num(field(row, "cantidad"));
            // A row whose ingredient cannot be told, or whose quantity is zero, negative or
            // unreadable (num gives 0), uses nothing.
            if (!id || cantidad <= 0)
                continue;
            // Merging matters to the check in produce: two rows of 6 against a stock of 10 would
            // each pass alone, while the summed 12 is refused. The linear search keeps the order
            // of first mention.
            const auto same
                = std::find_if(uses.begin(), uses.end(), [&](const Use &use) { return use.ingrediente == *id; });
            if (same == uses.end())
                uses.push_back({ *id, cantidad });
            else
                same->cantidad += cantidad;
        }
        return uses;
    }

    // A quantity of the ingredient as its decimal column writes it, with its unit.
    std::string quantityOf(Store &store, const Json &ingredient, double quantity)
    {
        std::string out = text(money(quantity));
        const auto unit = idOf(field(ingredient, "unidad_id"));
        if (const Json *record = unit ? store.find("unidades", *unit) : nullptr) {
            const Json &simbolo = field(*record, "simbolo");
            // Only a null or absent "simbolo" falls back to "abreviatura"; an empty one stays
            // empty and the amount is written without a unit.
            const std::string symbol = text(simbolo.is_null() ? field(*record, "abreviatura") : simbolo);
            if (!symbol.empty())
                out += " " + symbol;
        }
        return out;
    }

} // namespace

// An item with no record counts as keeping no stock. Callers rely on that: after a true result
// they use the record without testing for null.
bool tracksStock(Store &store, Kind kind, long long item)
{
    const Json *record = store.find(itemList(kind), item);
    if (!record)
        return false;
    if (kind == Kind::Ingrediente)
        return true;
    // These two marks are tested first, so they hold even for a product whose ledger is already
    // open.
    if (truthy(field(*record, "sin_limite")) || text(field(*record, "tipo")) == "Servicio")
        return false;
    // Once its ledger is open a product's stock is whatever the sum gives, -1 included.
    const Json &opened = store.list("ledger_abiertos");
    // A figure of -1 means unlimited only while the ledger is closed. A product that held 2 and
    // sold 3 also shows -1, and its key in the list keeps it tracked.
    return std::find(opened.begin(), opened.end(), Json(ledgerKey(kind, item))) != opened.end()
        || num(field(*record, "existencias")) != -1;
}

namespace {

    // The row that opens the item's ledger at the branch with `quantity`
    // (a negative one takes out what its moves brought beyond the stock).
    Json openingRow(Store &store, Kind kind, long long item, long long branch, double quantity, const std::string &at)
    {
        // The document "Creación" is what raiseOpening looks for to find the opening; with another
        // text there it would add a second one for the same branch.
        const Entry entry { quantity > 0 ? "Stock inicial" : "Ajuste salida", "Creación", "", "", "Creación", item };
        Json row = rowOf(store, nullptr, kind, item, branch, quantity, entry, at);
        // Openings are put into the list directly and not through store.insert, so the stamps are
        // set here and the id by the caller.
        row["created_at"] = at;
        row["updated_at"] = at;
        return row;
    }

    // The item's opening rows, one a branch, put first in its ledger and
    // dated with its creation, before anything the ledger already holds.
    void insertOpenings(
        Store &store, Kind kind, long long item, const std::vector<std::pair<long long, double>> &openings)
    {
        if (openings.empty())
            return;
        // The item must exist, since the result of find is used unchecked; both callers have
        // passed tracksStock by now.
        std::string at = text(field(*store.find(itemList(kind), item), "created_at"));
        // Finds the earliest moment among the item's creation and its stored moves. The stamps
        // compare as text because ISO dates of one format sort by time: an item created on
        // 2024-03-05 with a move on 2024-03-01 opens on the 1st.
        for (const Json &row : store.list(movementList(kind))) {
            const std::string when = text(field(row, "fecha_hora"));
            if (idOf(field(row, itemKey(kind))) == item && !when.empty() && (at.empty() || when < at))
                at = when;
        }
        if (at.empty())
            at = Store::now();
        Json &list = store.list(movementList(kind));
        // Ids are unique across the whole list, which holds the moves of every item of the kind,
        // so the highest is sought over all rows.
        long long next = 0;
        for (const Json &row : list)
            next = std::max(next, idOf(field(row, "id")).value_or(0));
        // Each row goes to the front, so walking backwards leaves the branches in their given
        // order. With 10 as the highest id and openings for branches 1 and 2, branch 2 gets 11,
        // then branch 1 gets 12 and stands before it.
        for (auto it = openings.rbegin(); it != openings.rend(); ++it) {
            Json row = openingRow(store, kind, item, it->first, it->second, at);
            row["id"] = ++next;
            list.insert(list.begin(), std::move(row));
        }
    }

} // namespace

void open(Store &store, Kind kind, long long item)
{
    Json &opened = store.list("ledger_abiertos");
    const std::string key = ledgerKey(kind, item);
    if (std::find(opened.begin(), opened.end(), Json(key)) != opened.end())
        return;
    // An item that keeps no stock is not marked as open, so it can still be opened later if it
    // starts to keep one.
    if (!tracksStock(store, kind, item))
        return;
    opened.push_back(key);
    const Json record = *store.find(itemList(kind), item);
    // Must be read before writeStock, which overwrites these same fields with the ledger's sums.
    const std::map<long long, double> seeded = seededStock(store, kind, record);
    const std::map<long long, double> moved = ledgerSums(store, kind, item);
    std::vector<std::pair<long long, double>> openings;
    // Only seeded branches are walked. A branch known from movements alone gets no opening, and
    // its stock is just what those movements add up to.
    for (const auto &[branch, quantity] : seeded) {
        const auto found = moved.find(branch);
        // The seeded figure is taken as the stock after the moves already stored. Seeded 10 with
        // moves of -3 opens at 13, so the sum is 10 again; seeded 5 with moves of +8 opens at -3,
        // an outgoing row.
        const double initial = round2(quantity - (found == moved.end() ? 0.0 : found->second));
        if (initial != 0)
            openings.emplace_back(branch, initial);
    }
    insertOpenings(store, kind, item, openings);
    writeStock(store, kind, item);
}

void raiseOpening(Store &store, Kind kind, long long item, long long branch, double quantity)
{
    if (!tracksStock(store, kind, item) || quantity == 0)
        return;
    open(store, kind, item);
    for (Json &row : store.list(movementList(kind))) {
        // Matches on item, branch and document together, since an item has at most one opening in
        // each branch but other rows there too.
        if (idOf(field(row, itemKey(kind))) != item || idOf(field(row, "sucursal_id")) != branch
            || text(field(row, "documento")) != "Creación")
            continue;
        const double opening = round2(num(field(row, "entrada")) - num(field(row, "salida")) + quantity);
        // The row is built again instead of changing its number, because the sign may turn: an
        // opening of 3 raised by -5 becomes -2, which changes its type, its column and its two
        // ends.
        Json raised = openingRow(store, kind, item, branch, opening, text(field(row, "fecha_hora")));
        // These fields carry over so that it remains the same row, with the id others may cite;
        // assigning it in place also keeps its position.
        for (const char *kept : { "id", "referencia_id", "usuario", "created_at", "updated_at" })
            raised[kept] = row[kept];
        row = std::move(raised);
        writeStock(store, kind, item);
        return;
    }
    // The branch had no opening, so this quantity becomes one, dated and numbered by the same
    // rules as those made by open.
    insertOpenings(store, kind, item, { { branch, quantity } });
    writeStock(store, kind, item);
}

bool move(Store &store, const Request *request, Kind kind, long long item, long long branch, double quantity,
    const Entry &entry, const std::string &at)
{
    if (!tracksStock(store, kind, item) || quantity == 0)
        return false;
    // Has to come before the insert. With 10 seeded and a sale of 3 stored first, open would take
    // the sale as already counted, open at 13 and leave 10 in stock instead of 7.
    open(store, kind, item);
    // The time is left empty here and filled from "created_at" below. All fields must be set
    // through this reference before the reordering, which takes the row out of its place.
    Json &stored = store.insert(movementList(kind), rowOf(store, request, kind, item, branch, quantity, entry, ""));
    if (!at.empty()) {
        stored["created_at"] = at;
        stored["updated_at"] = at;
    }
    stored["fecha_hora"] = stored["created_at"];
    // A move that cites no document cites itself by its own id.
    if (stored["referencia_id"].is_null())
        stored["referencia_id"] = stored["id"];
    if (!at.empty()) {
        // A seeded move takes its place among the moves by its time, after
        // those of the same moment, so that the ledger reads oldest first.
        Json &list = store.list(movementList(kind));
        // The search stops short of the last element, which is the new row itself. With rows at
        // 09:00 and 12:00, one at 10:00 goes between them; when no row is later, it stays at the
        // end.
        const auto later = std::find_if(
            list.begin(), list.end() - 1, [&at](const Json &row) { return text(field(row, "fecha_hora")) > at; });
        if (later != list.end() - 1) {
            const auto place = later - list.begin();
            Json row = std::move(list.back());
            list.erase(list.end() - 1);
            list.insert(list.begin() + place, std::move(row));
        }
    }
    writeStock(store, kind, item);
    return true;
}

void movePurchase(Store &store, const Request *request, const Json &purchase, int sign, const std::string &at)
{
    const auto branch = idOf(field(purchase, "sucursal_id"));
    // Without a branch, or without a list of lines, the purchase moves nothing.
    if (!branch || !field(purchase, "detalle").is_array())
        return;
    const std::string documento = "Compra #" + text(field(purchase, "id"));
    const auto supplierId = idOf(field(purchase, "proveedor_id"));
    const Json *supplier = supplierId ? store.find("proveedores", *supplierId) : nullptr;
    const std::string proveedor = supplier ? text(field(*supplier, "nombre")) : std::string();
    for (const Json &line : field(purchase, "detalle")) {
        const auto producto = idOf(field(line, "producto_id"));
        const auto ingrediente = idOf(field(line, "ingrediente_id"));
        if (!producto && !ingrediente)
            continue;
        // The purchase's notes are carried only when it is voided. An unknown supplier leaves
        // "tercero" empty but still gives the counterpart the word "Proveedor".
        const Entry entry { sign > 0 ? "Compra" : "Compra anulada", documento,
            sign > 0 ? std::string() : text(field(purchase, "notas")), proveedor,
            proveedor.empty() ? "Proveedor" : proveedor, field(purchase, "id") };
        // A line that names both counts as a product. The sign turns a line of 12 into +12 on
        // purchase and -12 on voiding, and a line whose item keeps no stock is passed over by
        // move.
        move(store, request, producto ? Kind::Producto : Kind::Ingrediente, producto ? *producto : *ingrediente,
            *branch, sign * num(field(line, "cantidad")), entry, at);
    }
}

void moveDamaged(
    Store &store, const Request *request, const Json &record, int sign, const std::string &tipo, const std::string &at)
{
    // Any other type, a missing one included, is handled as a product.
    const bool ingrediente = text(field(record, "item_type")) == "INGREDIENTE";
    const auto id = idOf(field(record, "item_id"));
    const auto branch = idOf(field(record, "sucursal_id"));
    if (!id || !branch)
        return;
    move(store, request, ingrediente ? Kind::Ingrediente : Kind::Producto, *id, *branch,
        sign * num(field(record, "cantidad")),
        { tipo, "Inventario dañado #" + text(field(record, "id")), text(field(record, "notas")), "",
            "Inventario dañado", field(record, "id") },
        at);
}

std::map<long long, double> stockByBranch(Store &store, Kind kind, long long item)
{
    // Opening first brings the seeded stock into the sums; without it an untouched item would seem
    // to hold nothing.
    open(store, kind, item);
    return ledgerSums(store, kind, item);
}

double stockAt(Store &store, Kind kind, long long item, long long branch)
{
    const auto sums = stockByBranch(store, kind, item);
    const auto found = sums.find(branch);
    return found == sums.end() ? 0.0 : found->second;
}

double totalOf(Store &store, Kind kind, long long item)
{
    double total = 0;
    for (const auto &[branch, quantity] : stockByBranch(store, kind, item))
        total += quantity;
    // Each branch is already rounded, but adding them can bring binary residue back, so the total
    // is rounded again.
    return round2(total);
}

void showOwnBranchStock(Store &store, Json &product)
{
    const auto id = idOf(field(product, "id"));
    const auto branch = idOf(field(product, "sucursal_id"));
    if (id && branch && tracksStock(store, Kind::Producto, *id))
        product["existencias"] = quantity(stockAt(store, Kind::Producto, *id, *branch));
}

Json quantity(double stock)
{
    const double rounded = round2(stock);
    // The limit keeps the cast within long long and within the whole numbers a double holds
    // exactly. After rounding, 12.004 is answered as 12 and 2.5 stays a decimal.
    if (std::trunc(rounded) == rounded && std::fabs(rounded) < 9e15)
        return Json(static_cast<long long>(rounded));
    return Json(rounded);
}

Json movements(Store &store, Kind kind, long long item)
{
    open(store, kind, item);
    Json out = Json::array();
    std::map<long long, double> running;
    for (const Json &row : store.list(movementList(kind))) {
        if (idOf(field(row, itemKey(kind))) != item)
            continue;
        // A copy, so that "stock_resultante" goes into the answer only and is not stored in the
        // ledger.
        Json shown = row;
        const long long branch = idOf(field(row, "sucursal_id")).value_or(0);
        // Each branch has its own running figure: +10 in branch 1, +5 in branch 2 and -3 in branch
        // 1 show 10, 5 and 7. Rows without a branch share the figure under 0.
        running[branch] = round2(running[branch] + num(field(row, "entrada")) - num(field(row, "salida")));
        shown["stock_resultante"] = running[branch];
        out.push_back(std::move(shown));
    }
    return out;
}

std::optional<std::string> produce(Store &store, const Request *request, Kind kind, long long item, long long branch,
    double quantity, const Entry &entry)
{
    const Json *record = store.find(itemList(kind), item);
    if (!record)
        return std::string("El registro a producir no existe.");
    const std::string name = text(field(*record, "nombre"));
    std::vector<Use> uses = recipeOf(store, kind, *record);
    // This pass only checks. It may open the ledgers of ingredients through stockAt, but no move
    // is stored until all of them have passed.
    for (Use &use : uses) {
        // The scaled use is rounded once and kept, so the amount checked is the amount moved:
        // 0.125 a unit for 3 units is 0.38.
        use.cantidad = round2(use.cantidad * quantity);
        const Json *ingredient = store.find("ingredientes", use.ingrediente);
        if (!ingredient)
            return std::string("Un ingrediente de la receta no existe.");
        const double held = stockAt(store, Kind::Ingrediente, use.ingrediente, branch);
        // Stocks are kept to two places: a difference below that is no shortage.
        if (use.cantidad > held + 0.001) {
            // Fetched again because stockAt may have opened the ledger and written to the store
            // since the pointer was taken.
            ingredient = store.find("ingredientes", use.ingrediente);
            return "Stock insuficiente de " + text(field(*ingredient, "nombre")) + " para producir: se necesitan "
                + quantityOf(store, *ingredient, use.cantidad) + " y hay " + quantityOf(store, *ingredient, held) + ".";
        }
    }
    // The ingredients' rows cite the production's own row.
    Json referencia = entry.referencia;
    // The production's row is the last of its list, since a move without a time is appended and
    // openings go to the front. If the item keeps no stock, move returns false and the reference
    // stays null, so each ingredient row then cites itself.
    if (move(store, request, kind, item, branch, quantity, entry) && referencia.is_null())
        referencia = store.list(movementList(kind)).back()["id"];
    const Entry used { "Producción", "Producción de " + name, "", "", "Producción", referencia };
    // Runs even when the item itself keeps no stock, so making such a product still uses up its
    // ingredients.
    for (const Use &use : uses)
        move(store, request, Kind::Ingrediente, use.ingrediente, branch, -use.cantidad, used);
    return std::nullopt;
}

} // namespace fakeledger
