// The fake backend's ingredient endpoints, as the demo walks through them:
// each ingredient's stock kept per branch (with its minimum and batch size
// there), the list of stock rows and its export, the record with its stock
// entries and components, creation and update from the ingredient forms,
// and the stock moves of an adjustment, a transfer between branches and a
// production by batches (which uses up its components), each written to
// the ingredient's movements.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_ledger.h"
#include "support/fake_routes.h"

#include <algorithm>

using namespace fakekit;

// Named, so that a unity build joining the route files keeps these apart
// from the other files' helpers.
namespace ingredient_fake {

namespace {

    // One name serves both as the store's list key and as the resource given to
    // fakecolumns::typeRecord, so the rows and their column types are found under the same word.
    constexpr const char *stockResource = "ingredientes-stock";

    // Gives null both when the id cannot be read and when the store has no such branch. stockEntry
    // puts that null straight into its answer under "sucursal", so a row whose branch is gone is
    // still listed.
    Json branchRef(Store &store, const Json &id)
    {
        if (const auto branchId = idOf(id)) {
            if (const Json *branch = store.find("sucursales", *branchId))
                return Json { { "id", (*branch)["id"] }, { "nombre", field(*branch, "nombre") } };
        }
        return Json();
    }

    // Goes through branchRef, so an unknown branch leaves no name to read. The transfer, which
    // calls this, has already checked that both branches exist.
    std::string branchName(Store &store, const Json &id)
    {
        return text(field(branchRef(store, id), "nombre"));
    }

    // Null when the ingredient has no readable unit id or the unit is not in the store. The
    // answers carry it under "unidades", although it is a single unit.
    Json unitOf(Store &store, const Json &ingredient)
    {
        if (const auto unidadId = idOf(field(ingredient, "unidad_id"))) {
            if (const Json *u = store.find("unidades", *unidadId)) {
                Json unit { { "id", (*u)["id"] }, { "nombre", field(*u, "nombre") } };
                const Json &simbolo = field(*u, "simbolo");
                // The symbol may sit in either of two columns: "simbolo" wins, and "abreviatura"
                // stands in only when it is null. The units route applies the same rule, so keep
                // the two in step.
                unit["simbolo"] = simbolo.is_null() ? field(*u, "abreviatura") : simbolo;
                return unit;
            }
        }
        return Json();
    }

    // An ingredient seeded with one branch of its own gets its stock row there
    // the first time anything asks for its stock.
    void migrate(Store &store)
    {
        // Each pass scans this list anew, so the rows inserted in earlier passes are counted. The
        // routes that read or move stock call this first; without it, a seeded ingredient would
        // show no branches.
        Json &stocks = store.list(stockResource);
        for (const Json &ingredient : store.list("ingredientes")) {
            const auto id = idOf(ingredient["id"]);
            const auto branch = idOf(field(ingredient, "sucursal_id"));
            // Without a branch of its own there is nowhere to put the stock. Ingredients made by
            // the creation route are written without "sucursal_id" and get their rows there
            // instead.
            if (!id || !branch)
                continue;
            // A row in whatever branch counts, not only in the ingredient's own. That makes
            // repeated calls harmless: once an ingredient has a row, its "existencias" is not
            // copied again over stock that has since moved.
            const bool has = std::any_of(stocks.begin(), stocks.end(),
                [&](const Json &row) { return idOf(field(row, "ingrediente_id")) == id; });
            if (!has) {
                Json row { { "ingrediente_id", *id }, { "sucursal_id", *branch },
                    { "existencias", num(field(ingredient, "existencias")) },
                    { "stock_minimo", field(ingredient, "stock_minimo") },
                    { "cantidad_lote", num(field(ingredient, "cantidad_lote")) } };
                // The values come from the ingredient's columns, so they are brought to the stock
                // columns' types before the row is stored.
                fakecolumns::typeRecord(stockResource, row);
                store.insert(stockResource, std::move(row));
            }
        }
    }

    // Null when the ingredient has no row in that branch. The pointer leads into the store's own
    // list, so changes through it are kept, but it must not be held across an insertion into that
    // list.
    Json *stockOf(Store &store, long long ingredient, long long branch)
    {
        for (Json &row : store.list(stockResource)) {
            if (idOf(field(row, "ingrediente_id")) == ingredient && idOf(field(row, "sucursal_id")) == branch)
                return &row;
        }
        return nullptr;
    }

    // Unlike stockOf, this creates what it does not find: a row with 0 in stock, no minimum and a
    // batch size of 0. Merely asking for a branch's row may therefore grow the list and move the
    // rows that earlier references point to.
    Json &stockAt(Store &store, long long ingredient, long long branch)
    {
        if (Json *row = stockOf(store, ingredient, branch))
            return *row;
        store.insert(stockResource,
            Json { { "ingrediente_id", ingredient }, { "sucursal_id", branch }, { "existencias", 0.0 },
                { "stock_minimo", nullptr }, { "cantidad_lote", money(0) } });
        // Looked up again rather than built here, so that the caller gets the stored row. The
        // insertion above has just made sure that there is one.
        return *stockOf(store, ingredient, branch);
    }

    // The ingredient's own "existencias" is kept as its total, which the other
    // stock searches of the demo read.
    void syncTotal(Store &store, long long ingredient)
    {
        // Adds up the ingredient's rows over its branches: 5 in one and 7.5 in another give 12.5.
        // It must run after the stock has moved, since it reads the rows as they stand, and it
        // does nothing further when the ingredient itself is not in the store.
        double total = 0;
        for (const Json &row : store.list(stockResource)) {
            if (idOf(field(row, "ingrediente_id")) == ingredient)
                total += num(field(row, "existencias"));
        }
        if (Json *record = store.find("ingredientes", ingredient))
            (*record)["existencias"] = money(total);
    }

    // The short form of an ingredient, shared by the list's rows and by the components of a
    // compound, so both show the unit in the same shape.
    Json ingredientRef(Store &store, const Json &ingredient)
    {
        return Json { { "id", ingredient["id"] }, { "nombre", field(ingredient, "nombre") },
            { "tipo", field(ingredient, "tipo") }, { "unidades", unitOf(store, ingredient) } };
    }

    // Carries the branch twice, as a bare id and as an object with its name. The minimum is passed
    // on as stored, so null here means that none was set, which is not the same as 0.
    Json stockEntry(Store &store, const Json &row)
    {
        return Json { { "id", row["id"] }, { "ingrediente_id", row["ingrediente_id"] },
            { "sucursal_id", row["sucursal_id"] }, { "sucursal", branchRef(store, row["sucursal_id"]) },
            { "existencias", num(field(row, "existencias")) }, { "stock_minimo", field(row, "stock_minimo") },
            { "cantidad_lote", field(row, "cantidad_lote") } };
    }

    // Does not call migrate itself: a route must have done so before, or a seeded ingredient's
    // list comes out empty.
    Json stockEntries(Store &store, long long ingredient)
    {
        Json out = Json::array();
        for (const Json &row : store.list(stockResource)) {
            if (idOf(field(row, "ingrediente_id")) == ingredient)
                out.push_back(stockEntry(store, row));
        }
        return out;
    }

    // The list's rows: one per ingredient and branch, by name.
    std::vector<Json> stockRows(Store &store, const Request &request)
    {
        migrate(store);
        // A missing filter becomes an empty string, and both that and "all" mean no filtering. For
        // the search, the empty string is handed on to mentions as it is.
        const std::string sucursal = query(request, "sucursal").value_or("");
        const std::string tipo = query(request, "tipo").value_or("");
        const std::string busqueda = query(request, "busqueda").value_or("");
        std::vector<Json> rows;
        for (const Json &row : store.list(stockResource)) {
            // Compared as text because the query brings the id as text, so a stored 2 matches "2".
            if (!sucursal.empty() && sucursal != "all" && text(field(row, "sucursal_id")) != sucursal)
                continue;
            const auto id = idOf(field(row, "ingrediente_id"));
            const Json *ingredient = id ? store.find("ingredientes", *id) : nullptr;
            // A stock row whose ingredient is no longer in the store has no name or type to show,
            // so it is left out instead of failing the whole list.
            if (!ingredient)
                continue;
            if (!tipo.empty() && tipo != "all" && text(field(*ingredient, "tipo")) != tipo)
                continue;
            // Only the name is wrapped and handed over, so a search cannot hit the ids, the type
            // or other columns of the record.
            if (!mentions(Json { { "nombre", field(*ingredient, "nombre") } }, busqueda))
                continue;
            Json entry = stockEntry(store, row);
            entry["ingrediente"] = ingredientRef(store, *ingredient);
            rows.push_back(std::move(entry));
        }
        // Stable, so the rows of one ingredient keep the order of the stock list among themselves.
        // Names compare byte by byte: "Zanahoria" comes before "azúcar", and a name starting with
        // an accented capital comes after both.
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            return text(a["ingrediente"]["nombre"]) < text(b["ingrediente"]["nombre"]);
        });
        return rows;
    }

    // Reads the saved components and adds each one's current name, type and unit. A component
    // whose ingredient is not found is left out of the answer but stays in the record. A simple
    // ingredient, with no list, gives an empty array.
    Json componentsOf(Store &store, const Json &ingredient)
    {
        Json out = Json::array();
        const Json &list = field(ingredient, "componentes");
        if (!list.is_array())
            return out;
        for (const Json &component : list) {
            const auto id = idOf(field(component, "ingrediente_id"));
            const Json *simple = id ? store.find("ingredientes", *id) : nullptr;
            if (!simple)
                continue;
            out.push_back(Json { { "ingrediente_id", *id }, { "cantidad", field(component, "cantidad") },
                { "ingrediente", ingredientRef(store, *simple) } });
        }
        return out;
    }

    // The full answer shared by the record, creation, update and movements routes. It reads the id
    // without checking it, so it must be given a stored ingredient, and the stock entries are
    // complete only after migrate.
    Json recordOf(Store &store, const Json &ingredient)
    {
        const long long id = *idOf(ingredient["id"]);
        return Json { { "id", id }, { "nombre", field(ingredient, "nombre") }, { "tipo", field(ingredient, "tipo") },
            { "unidad_id", field(ingredient, "unidad_id") }, { "unidades", unitOf(store, ingredient) },
            { "sucursales", stockEntries(store, id) }, { "componentes", componentsOf(store, ingredient) },
            { "created_at", field(ingredient, "created_at") }, { "updated_at", field(ingredient, "updated_at") } };
    }

    // Returns the message to show, or nothing when the name will do. Empty, missing and blank
    // names are refused alike; a good name is saved as it came, with its outer spaces.
    std::optional<std::string> nameProblem(const Json &body)
    {
        if (text(field(body, "nombre")).find_first_not_of(" \t") == std::string::npos)
            return std::string("El nombre es obligatorio.");
        return std::nullopt;
    }

    // Keeps just the id and the quantity of each component, so names or units sent by the form are
    // not saved and cannot go stale. An id that cannot be read is stored as 0, not dropped.
    Json componentsFrom(const Json &body)
    {
        Json out = Json::array();
        const Json &list = field(body, "componentes");
        if (!list.is_array())
            return out;
        for (const Json &component : list)
            out.push_back(Json { { "ingrediente_id", idOf(field(component, "ingrediente_id")).value_or(0) },
                { "cantidad", field(component, "cantidad") } });
        return out;
    }

    // The minimum and batch size a form sends for a branch, in their columns' types.
    void applyBranchSettings(Store &store, long long ingredient, const Json &body)
    {
        const auto branch = idOf(field(body, "sucursal_id"));
        if (!branch)
            return;
        // Creates the row if the branch had none, so settings can be saved before there has been
        // stock there.
        Json &row = stockAt(store, ingredient, *branch);
        // A key that is missing or null leaves the saved value alone: a body with only
        // "stock_minimo" 5 changes the minimum and keeps the batch size. For the same reason, null
        // cannot be used here to clear a minimum.
        for (const char *key : { "stock_minimo", "cantidad_lote" }) {
            if (!field(body, key).is_null())
                row[key] = body[key];
        }
        // The routes type the body by the ingredient's columns; these two values now live in a
        // stock row, so the row is typed again by its own.
        fakecolumns::typeRecord(stockResource, row);
    }

} // namespace

void install(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/ingredientes)", [](const Request &request, const std::smatch &, Store &store) {
        // The whole filtered and sorted list is built on each request, and page then takes the
        // asked part of it.
        return std::optional(ok(page(stockRows(store, request), request, 20)));
    });
    routes.add("GET", R"(api/ingredientes/unidades)", [](const Request &, const std::smatch &, Store &store) {
        Json units = Json::array();
        for (const Json &unit : store.list("unidades")) {
            // A copy, so that filling in the symbol changes the answer and not the stored unit.
            // Unlike unitOf, this keeps the unit's other columns too.
            Json copy = unit;
            if (field(copy, "simbolo").is_null())
                copy["simbolo"] = field(unit, "abreviatura");
            units.push_back(std::move(copy));
        }
        return std::optional(ok(units));
    });
    routes.add("GET", R"(api/ingredientes/export)", [](const Request &request, const std::smatch &, Store &store) {
        Json rows = Json::array();
        // The same rows as the list, under the same filters and in the same order, but not cut
        // into pages.
        for (Json &row : stockRows(store, request))
            rows.push_back(std::move(row));
        return std::optional(ok(Json { { "ingredientes", rows } }));
    });
    // The id must be digits, which keeps this pattern from catching "unidades" and "export" above.
    routes.add("GET", R"(api/ingredientes/(\d+))",
        [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            migrate(store);
            const Json *ingredient = store.find("ingredientes", std::stoll(m[1]));
            if (!ingredient)
                return failure(404, "Ingrediente no encontrado.");
            return ok(recordOf(store, *ingredient));
        });
    routes.add("POST", R"(api/ingredientes/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            migrate(store);
            // A body that cannot be read counts as an empty form, so it is turned down by the
            // checks below like a form with nothing filled in.
            Json body = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("ingredientes", body, store, std::nullopt))
                return refused;
            if (auto problem = nameProblem(body))
                return invalid("nombre", *problem);
            if (!idOf(field(body, "unidad_id")))
                return invalid("unidad_id", "La unidad es obligatoria.");
            // Only the exact word "Compuesto" makes a compound; a missing type or another spelling
            // makes a simple ingredient.
            const std::string tipo = text(field(body, "tipo")) == "Compuesto" ? "Compuesto" : "Simple";
            // The stock starts at 0 even when the form brings some. The opening amount enters
            // below as a movement, so the ingredient's history explains its stock, and syncTotal
            // then sets the total.
            Json record { { "nombre", text(field(body, "nombre")) }, { "tipo", tipo },
                { "unidad_id", *idOf(field(body, "unidad_id")) }, { "existencias", money(0) } };
            // A compound needs its components but no branch, because no opening stock is taken for
            // it. A simple one must name the branch where its opening stock goes.
            if (tipo == "Compuesto")
                record["componentes"] = componentsFrom(body);
            else if (!idOf(field(body, "sucursal_id")))
                return invalid("sucursal_id", "La sucursal es obligatoria.");
            // The refusals all come before this line, so a rejected form leaves no record behind.
            // The id is read at once and used from here on, since the insertions that follow may
            // outdate the reference.
            Json &stored = store.insert("ingredientes", std::move(record));
            const long long id = *idOf(stored["id"]);
            // A new ingredient is kept in every branch, at 0 where nothing came.
            for (const Json &branch : store.list("sucursales")) {
                if (const auto branchId = idOf(field(branch, "id")))
                    stockAt(store, id, *branchId);
            }
            // Runs after the rows exist. An amount sent for a compound is ignored, as its stock
            // comes from production, while the minimum and batch size are saved for both types.
            if (const auto branch = idOf(field(body, "sucursal_id"))) {
                if (tipo == "Simple")
                    fakeledger::move(store, &request, fakeledger::Kind::Ingrediente, id, *branch,
                        round2(num(field(body, "existencias"))),
                        { "Stock inicial", "Creación", "", "", "Creación", nullptr });
                applyBranchSettings(store, id, body);
            }
            // After the opening movement, so that the total includes it.
            syncTotal(store, id);
            return ok(Json { { "message", "Ingrediente creado." },
                          { "ingrediente", recordOf(store, *store.find("ingredientes", id)) } },
                201);
        });
    routes.add("POST", R"(api/ingredientes/update/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            migrate(store);
            const long long id = std::stoll(m[1]);
            Json *ingredient = store.find("ingredientes", id);
            if (!ingredient)
                return failure(404, "Ingrediente no encontrado.");
            Json body = store.fields(request).value_or(Json::object());
            if (auto refused = fakecolumns::typeFields("ingredientes", body, store, matchId(m)))
                return refused;
            // A branch's minimum or batch size comes alone, with its branch.
            if (!field(body, "nombre").is_null()) {
                // The name marks the full form. Without this test, a body with only a branch's
                // minimum would fall through to the type below, turn a compound into a simple
                // ingredient and empty its components.
                if (auto problem = nameProblem(body))
                    return invalid("nombre", *problem);
                (*ingredient)["nombre"] = text(field(body, "nombre"));
                // A unit that is missing or unreadable keeps the present one, where creation would
                // refuse the form.
                if (const auto unidad = idOf(field(body, "unidad_id")))
                    (*ingredient)["unidad_id"] = *unidad;
                // The full form has to bring its type and components each time: whatever is not
                // "Compuesto" is saved as simple with an empty list, and a compound's components
                // are replaced, not merged.
                const std::string tipo = text(field(body, "tipo")) == "Compuesto" ? "Compuesto" : "Simple";
                (*ingredient)["tipo"] = tipo;
                (*ingredient)["componentes"] = tipo == "Compuesto" ? componentsFrom(body) : Json::array();
            }
            // A missing branch is fine, since the form may change only the ingredient itself, but
            // one that was sent and cannot be read is refused instead of being passed over in
            // silence by applyBranchSettings.
            if (!field(body, "sucursal_id").is_null() && !idOf(field(body, "sucursal_id")))
                return invalid("sucursal_id", "La sucursal no es válida.");
            // Touches the minimum and batch size only. An "existencias" in the body is not read
            // here: stock changes through the movement routes, which leave a trace.
            applyBranchSettings(store, id, body);
            (*store.find("ingredientes", id))["updated_at"] = Store::now();
            return ok(Json { { "message", "Ingrediente actualizado." },
                { "ingrediente", recordOf(store, *store.find("ingredientes", id)) } });
        });
    routes.add("GET", R"(api/ingredientes/(\d+)/movimientos)",
        [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            migrate(store);
            const long long id = std::stoll(m[1]);
            const Json *ingredient = store.find("ingredientes", id);
            if (!ingredient)
                return failure(404, "Ingrediente no encontrado.");
            Json list = Json::array();
            double entradas = 0, salidas = 0;
            const Json all = fakeledger::movements(store, fakeledger::Kind::Ingrediente, id);
            // Newest first, as the backend lists them.
            for (auto it = all.rbegin(); it != all.rend(); ++it) {
                if (idOf(field(*it, "ingrediente_id")) != id)
                    continue;
                // Incoming and outgoing amounts are kept in separate columns and summed apart:
                // entries of 10 and 2.5 with one exit of 4 give 12.5 and 4. Rounding waits until
                // the answer, so it does not pile up row by row.
                entradas += num(field(*it, "entrada"));
                salidas += num(field(*it, "salida"));
                list.push_back(*it);
            }
            Json record = recordOf(store, *ingredient);
            // The total comes from the branch rows, not from entries minus exits: stock seeded
            // through migrate has no movement behind it, so the two can differ.
            double total = 0;
            for (const Json &entry : record["sucursales"])
                total += num(field(entry, "existencias"));
            Json header { { "id", id }, { "nombre", record["nombre"] }, { "tipo", record["tipo"] },
                { "unidad", field(record["unidades"], "nombre") }, { "existencias_total", round2(total) },
                { "sucursales", record["sucursales"] } };
            const long long count = static_cast<long long>(list.size());
            return ok(Json { { "ingrediente", header },
                { "resumen",
                    { { "total_movimientos", count }, { "total_entradas", round2(entradas) },
                        { "total_salidas", round2(salidas) } } },
                { "data", list } });
        });
    routes.add("POST", R"(api/ingredientes/(\d+)/ajustar-stock)",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            migrate(store);
            const long long id = std::stoll(m[1]);
            if (!store.find("ingredientes", id))
                return failure(404, "Ingrediente no encontrado.");
            const Json body = store.fields(request).value_or(Json::object());
            const auto branch = idOf(field(body, "sucursal_id"));
            if (!branch || !store.find("sucursales", *branch))
                return invalid("sucursal_id", "La sucursal no es válida.");
            const std::string tipo = text(field(body, "tipo"));
            const double cantidad = num(field(body, "cantidad"));
            if (tipo != "entrada" && tipo != "salida")
                return invalid("tipo", "El tipo debe ser entrada o salida.");
            // The amount is a size without a sign; the direction comes from "tipo". A negative
            // "salida" would otherwise add stock.
            if (cantidad <= 0)
                return invalid("cantidad", "La cantidad debe ser mayor que cero.");
            if (text(field(body, "motivo")).empty())
                return invalid("motivo", "El motivo es obligatorio.");
            // The ledger's function, which gives the amount in stock, and not this file's stockAt,
            // which gives the row.
            const double current = fakeledger::stockAt(store, fakeledger::Kind::Ingrediente, id, *branch);
            // Taking out exactly what is there is allowed: with 8 in stock, an exit of 8 passes
            // and one of 8.5 is refused. An entry has no upper limit.
            if (tipo == "salida" && cantidad > current)
                return invalid("cantidad", "Stock insuficiente en la sucursal.");
            // Reason and detail share the movement's notes: "Merma" with the detail "Caja rota"
            // becomes "Merma - Caja rota".
            std::string notas = text(field(body, "motivo"));
            if (!text(field(body, "detalle")).empty())
                notas += " - " + text(field(body, "detalle"));
            fakeledger::move(store, &request, fakeledger::Kind::Ingrediente, id, *branch,
                tipo == "entrada" ? cantidad : -cantidad,
                { "Ajuste de " + tipo, "Ajuste manual", notas, "", "Ajuste manual", nullptr });
            // Fetched after the move, so the answer shows the stock as the move left it.
            const Json &row = stockAt(store, id, *branch);
            return ok(Json { { "message", "Stock ajustado correctamente." }, { "existencias", row["existencias"] } });
        });
    routes.add("POST", R"(api/ingredientes/transferir)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            migrate(store);
            const Json body = store.fields(request).value_or(Json::object());
            const auto id = idOf(field(body, "ingrediente_id"));
            const auto origen = idOf(field(body, "sucursal_origen_id"));
            const auto destino = idOf(field(body, "sucursal_destino_id"));
            if (!id || !store.find("ingredientes", *id))
                return invalid("ingrediente_id", "El ingrediente no existe.");
            // A fault in either branch is reported on the destination field, so the form shows a
            // single message for both.
            if (!origen || !store.find("sucursales", *origen) || !destino || !store.find("sucursales", *destino))
                return invalid("sucursal_destino_id", "La sucursal no es válida.");
            if (*origen == *destino)
                return invalid("sucursal_destino_id", "La sucursal destino debe ser distinta de la de origen.");
            const double cantidad = num(field(body, "cantidad"));
            if (cantidad <= 0)
                return invalid("cantidad", "La cantidad debe ser mayor que cero.");
            // The last check before stock is touched. The two moves below belong together, so
            // everything that can refuse the transfer has to stay above them.
            if (fakeledger::stockAt(store, fakeledger::Kind::Ingrediente, *id, *origen) < cantidad)
                return invalid("cantidad", "Stock insuficiente en la sucursal de origen.");
            const std::string from = branchName(store, *origen), to = branchName(store, *destino);
            // The date the form sends goes into the notes as text only; it is not passed on as the
            // date of the movements.
            const std::string notas = field(body, "fecha").is_null() ? "" : "Fecha: " + text(field(body, "fecha"));
            // Each movement names the branch at the other end: the exit carries the destination,
            // and the entry below carries the origin. Moving 4 from a branch with 10 to one with 2
            // is meant to leave 6 in each, with the total unchanged.
            fakeledger::move(store, &request, fakeledger::Kind::Ingrediente, *id, *origen, -cantidad,
                { "Transferencia (salida)", "Transferencia", notas, to, to, nullptr });
            fakeledger::move(store, &request, fakeledger::Kind::Ingrediente, *id, *destino, cantidad,
                { "Transferencia (entrada)", "Transferencia", notas, from, from, nullptr });
            return ok(Json { { "message", "Transferencia realizada correctamente." } });
        });
    routes.add("POST", R"(api/ingredientes/producir/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            migrate(store);
            const long long id = std::stoll(m[1]);
            const Json *ingredient = store.find("ingredientes", id);
            if (!ingredient)
                return failure(404, "Ingrediente no encontrado.");
            const Json body = store.fields(request).value_or(Json::object());
            const auto branch = idOf(field(body, "sucursal_id"));
            if (!branch || !store.find("sucursales", *branch))
                return invalid("sucursal_id", "La sucursal no es válida.");
            if (text(field(*ingredient, "tipo")) != "Compuesto")
                return invalid("tipo", "Solo se producen ingredientes compuestos.");
            const std::string documento = "Producción de " + text(field(*ingredient, "nombre"));
            const double lotes = num(field(body, "lotes"));
            if (lotes <= 0)
                return invalid("lotes", "Los lotes deben ser mayores que cero.");
            // The batch size belongs to the branch, not to the ingredient. Where the branch had no
            // row, stockAt makes one with a batch size of 0, which the next check turns into a
            // clear refusal.
            const double lote = num(field(stockAt(store, id, *branch), "cantidad_lote"));
            if (lote <= 0)
                return invalid("lotes", "Este ingrediente no tiene cantidad por lote configurada para esta sucursal.");
            // 3 batches of 2.5 give 7.5. Batches need not be whole: half a batch of 2.5 gives
            // 1.25.
            const double producido = round2(lotes * lote);
            // A refusal comes back as the text to show, and it is put on "lotes" because that is
            // the field the user can lower. The success answer is given only when there is none.
            if (const auto refused = fakeledger::produce(store, &request, fakeledger::Kind::Ingrediente, id, *branch,
                    producido, { "Producción", documento, "Lotes: " + text(Json(lotes)), "", "Producción", nullptr }))
                return invalid("lotes", *refused);
            return ok(Json { { "message", "Producción registrada." }, { "cantidad_producida", producido } });
        });
}

} // namespace ingredient_fake

// The one function here meant to be called from other files. It stays outside the namespace and
// only passes the table on.
void installIngredientRoutes(FakeRouteTable &routes)
{
    ingredient_fake::install(routes);
}
