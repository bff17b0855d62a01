// The product endpoints of the fake backend beyond generic CRUD: the
// filtered list, the lookup tables of the product forms, the point of sale's
// catalogue, the export list, stock movements and history, stock adjustment,
// production and transfer, and the online catalogue's pictures.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_ledger.h"
#include "support/fake_routes.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>

using namespace fakekit;
using Store = FakeBackend::Store;

namespace {

// A missing id or a branch the store does not know gives an empty name, so callers that put it
// into a text must have checked the branch first, as the transfer does.
std::string branchNameOf(Store &store, const Json &sucursalId)
{
    const auto id = idOf(sucursalId);
    const Json *record = id ? store.find("sucursales", *id) : nullptr;
    return record ? text(field(*record, "nombre")) : std::string();
}

// Appends one row that the history route later finds by its producto_id. The author is fixed and
// does not come from the request, so a change made by another user is filed under the same name.
void addProductHistory(Store &store, long long productId, const Json &cambios)
{
    store.insert("productos_historial",
        Json { { "producto_id", productId }, { "cambios_hechos", cambios }, { "modificado_por", "Ana Martínez" },
            { "modificado_por_email", "admin@demo.test" }, { "creado_en", Store::now() } });
}

// The product's category, brand, tax and unit as records, as the backend
// loads its relations.
void productWithRelations(Store &store, Json &product)
{
    // The first name of each pair is the key the record is shown under, the second is the
    // product's column that holds its id.
    static const std::pair<const char *, const char *> relations[] = { { "categorias", "categoria_id" },
        { "marcas", "marca_id" }, { "impuestos", "impuesto_id" }, { "unidades", "unidad_id" } };
    for (const auto &[resource, key] : relations) {
        const auto id = idOf(field(product, key));
        // Units are stored under "unidad" but shown under "unidades", so this one relation needs
        // another name for the lookup than for the key.
        const Json *record = id ? store.find(std::string(resource) == "unidades" ? "unidad" : resource, *id) : nullptr;
        // A relation the product already carries is kept. The update form erases these four from
        // the stored product, so that after a change of id they are looked up here again.
        if (record && !product.contains(resource))
            product[resource] = *record;
    }
}

// One sign is enough: the flag, the type, or a stock of -1, which is what creating a product with
// sin_limite stores. Adjustment and production refuse such products; the transfer asks the ledger
// instead.
bool unlimited(const Json &product)
{
    return truthy(field(product, "sin_limite")) || text(field(product, "tipo")) == "Servicio"
        || num(field(product, "existencias")) == -1;
}

// Every product's stock as its ledger sums it, per branch and in total.
void openLedgers(Store &store)
{
    // The ids are gathered before a ledger is opened, because open gets the store to write to and
    // the product list must not change while it is being walked.
    std::vector<long long> ids;
    for (const Json &product : store.list("productos"))
        if (const auto id = idOf(field(product, "id")))
            ids.push_back(*id);
    for (const long long id : ids)
        fakeledger::open(store, fakeledger::Kind::Producto, id);
}

// The branch a list or search is asked for under `key`; none for every
// branch ("all", or the key left out).
std::optional<long long> askedBranch(const Request &request, const char *key)
{
    const auto value = query(request, key);
    return value ? idOf(Json(*value)) : std::nullopt;
}

// Whether the product is kept at the branch: its own branch, or one its
// stock per branch lists (where a transfer or a purchase brought it).
bool keptAt(const Json &product, long long branch)
{
    // A product without a branch compares as an empty optional, which equals no branch, so it
    // falls through to the rows below.
    if (idOf(field(product, "sucursal_id")) == branch)
        return true;
    // The rows may be missing, so their type is checked before they are walked. A product without
    // them is kept at its own branch alone.
    const Json &rows = field(product, "stocks_por_sucursal");
    return rows.is_array() && std::any_of(rows.begin(), rows.end(), [branch](const Json &row) {
        return idOf(field(row, "sucursal_id")) == branch;
    });
}

// The stock the branch holds by the product's ledger; a product that keeps
// no stock keeps its own figure (its -1).
void countAt(Store &store, Json &product, long long branch)
{
    const long long id = idOf(field(product, "id")).value_or(0);
    // The figure is overwritten in the product passed in, so callers pass a copy unless the stored
    // stock is meant to become that of one branch.
    if (fakeledger::tracksStock(store, fakeledger::Kind::Producto, id))
        product["existencias"]
            = fakeledger::quantity(fakeledger::stockAt(store, fakeledger::Kind::Producto, id, branch));
}

// A product as a list given one branch shows it: that branch's stock, and
// that branch as the one the row stands for, so that a transfer from the row
// leaves from where that stock is.
void atBranch(Store &store, Json &product, long long branch)
{
    countAt(store, product, branch);
    product["sucursal_id"] = branch;
    // With a branch the store does not know, the id above is still replaced while the old branch
    // record stays, so the two agree only for known branches.
    if (const Json *record = store.find("sucursales", branch))
        product["sucursales"] = Json { { "id", branch }, { "nombre", field(*record, "nombre") } };
}

// The products that pass the list's and the export's filters. Each row
// stands for one branch and carries that branch's stock, so that a transfer
// or a production from it starts from what is there: the branch asked for,
// or without one the product's own ("sucursal_id"); its stock per branch
// keeps every branch, which a total over branches sums.
std::vector<Json> filteredProducts(Store &store, const Request &request)
{
    // The ledgers come first because the branch filter and the stock shown below both read what
    // they work out, and because opening them inside the loop could change the list being walked.
    openLedgers(store);
    const std::string busqueda = query(request, "busqueda").value_or(std::string());
    const auto branch = askedBranch(request, "sucursal");
    std::vector<Json> out;
    for (const Json &product : store.list("productos")) {
        if (!mentions(field(product, "nombre"), busqueda) && !mentions(field(product, "codigo_barra"), busqueda))
            continue;
        const auto matches = [&](const char *key, const char *recordKey) {
            // askedBranch does no more than read an id from the query, so it serves category and
            // brand too. No id lets every product pass; with one, a product whose own id is
            // missing is left out.
            const auto wanted = askedBranch(request, key);
            return !wanted || idOf(field(product, recordKey)) == wanted;
        };
        // The branch is not compared by column like the other two, because a product can be held
        // at several branches: one owned by branch 1 with stock listed at branch 2 must also
        // appear when 2 is asked for.
        if (!matches("categoria", "categoria_id") || !matches("marca", "marca_id")
            || (branch && !keptAt(product, *branch)))
            continue;
        // The row is a copy, and the branch and stock are rewritten on it alone. A product of
        // branch 1 with 4 units at branch 2, asked for with sucursal=2, gives a row with
        // sucursal_id 2 and existencias 4, while the stored product keeps branch 1.
        out.push_back(product);
        if (branch)
            atBranch(store, out.back(), *branch);
        else
            fakeledger::showOwnBranchStock(store, out.back());
    }
    return out;
}

// An empty or unknown order falls to the last case, newest first. The sorts are stable, so
// products of equal price keep the order they have in the store and the pages do not shift between
// requests.
void sortProducts(std::vector<Json> &products, const std::string &orden)
{
    const auto price = [](const Json &p) { return num(field(p, "precio")); };
    // The id after the date separates products created at the same moment. Both are compared as
    // text, so the dates need a form whose text order is their time order.
    const auto created = [](const Json &p) { return text(field(p, "created_at")) + "#" + text(field(p, "id")); };
    if (orden == "Precio Asc")
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return price(a) < price(b); });
    else if (orden == "Precio Desc")
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return price(a) > price(b); });
    else if (orden == "Fecha creado Asc")
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return created(a) < created(b); });
    else
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return created(a) > created(b); });
}

// The list's records in its order, with the relations it loads: the list
// pages them and the export answers them whole, so that both give the same
// records for the same filters.
std::vector<Json> listedProducts(Store &store, const Request &request)
{
    // Filtering and sorting read only the product's own columns, so the relations can wait until
    // the end. They are added to the copies and do not reach the store.
    std::vector<Json> products = filteredProducts(store, request);
    sortProducts(products, query(request, "orden").value_or(std::string()));
    for (Json &product : products)
        productWithRelations(store, product);
    return products;
}

// The master lists' search, blind to case.
bool mentionsFolded(const Json &value, const std::string &needle)
{
    // An empty search passes before the value is looked at, so records that lack the searched
    // field still show in an unfiltered list.
    if (needle.empty())
        return true;
    // The comparison goes through QString because it folds accented letters too: "categoría" is
    // found by "CATEGORÍA", which a byte by byte comparison of UTF-8 would miss.
    return QString::fromStdString(text(value)).contains(QString::fromStdString(needle), Qt::CaseInsensitive);
}

// Gives one value for each record, in the list's order: records named Color and Talla become
// ["Color", "Talla"].
Json names(const Json &list, const char *key)
{
    Json out = Json::array();
    for (const Json &record : list)
        out.push_back(field(record, key));
    return out;
}

} // namespace

// A handler that returns a reply settles the request; one that returns nullopt passes it on, in
// the end to the generic resource. Several routes here rely on that to add a check without doing
// the write themselves. The handlers outlive this call, so they must hold what they need by value.
void installProductRoutes(FakeRouteTable &routes)
{
    // The catalog master lists answer with the paging keys at the top level.
    for (const char *resource : { "categorias", "unidad", "atributos", "impuestos" }) {
        // Copied into a string that the handler captures by value, because the handler runs long
        // after the loop variable is gone.
        const std::string name = resource;
        routes.add("GET", "api/" + name, [name](const Request &request, const std::smatch &, Store &store) {
            const std::string q = query(request, "q").value_or(std::string());
            std::vector<Json> matching;
            for (const Json &record : store.list(name)) {
                if (mentionsFolded(field(record, "nombre"), q))
                    matching.push_back(record);
            }
            // Paging works on the matches, so a search starts at its own first page however far
            // down the full list its records are.
            return std::optional(ok(flatPage(matching, request)));
        });
    }

    // The brands come newest first, so that a brand just created is on the
    // first page the list reopens on, however many pages the brands fill.
    routes.add("GET", "api/marcas", [](const Request &request, const std::smatch &, Store &store) {
        const std::string busqueda = query(request, "busqueda").value_or(std::string());
        std::vector<Json> matching;
        const Json &marcas = store.list("marcas");
        for (auto it = marcas.rbegin(); it != marcas.rend(); ++it) {
            // A brand matches by its name or its description, unlike the lists above, which search
            // the name alone.
            if (mentionsFolded(field(*it, "nombre"), busqueda) || mentionsFolded(field(*it, "descripcion"), busqueda))
                matching.push_back(*it);
        }
        return std::optional(ok(page(matching, request)));
    });

    // Categories, brands and units: one record is the object itself, and a
    // record without a name is refused as the backend does; every other
    // write falls through to the generic resource.
    for (const char *resource : { "categorias", "marcas", "unidad" }) {
        const std::string name = resource;
        routes.add("GET", "api/" + name + R"(/(\d+))", [name](const Request &, const std::smatch &m, Store &store) {
            const Json *record = store.find(name, matchId(m));
            return std::optional(record ? ok(*record) : notFound());
        });
        // A check that never writes: it either refuses or returns nullopt, and the generic
        // resource then stores the record. It holds for updates too, so an update must send the
        // name even when it stays the same.
        const auto requireName = [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const auto fields = store.fields(request);
            // An empty name and one made of blanks alone both give npos here. A body that yields
            // no fields is not judged at this point but passed on.
            if (fields && text(field(*fields, "nombre")).find_first_not_of(" \t\r\n") == std::string::npos)
                return invalid("nombre", "El campo nombre es obligatorio.");
            return std::nullopt;
        };
        routes.add("POST", "api/" + name + "/store", requireName);
        routes.add("POST", "api/" + name + R"(/update/(\d+))", requireName);
    }

    // A category, brand or unit that products still use cannot be deleted.
    static const struct {
        // The resource is the name in the path, the key is the product's column that points to it,
        // and the message is the refusal sent back.
        const char *resource, *key, *message;
    } inUse[] = {
        { "categorias", "categoria_id", "No se puede eliminar la categoría porque tiene productos asociados." },
        { "marcas", "marca_id", "No se puede eliminar la marca porque tiene productos asociados." },
        { "unidad", "unidad_id", "No se puede eliminar la unidad porque tiene productos asociados." },
    };
    for (const auto &rule : inUse) {
        // Copies for the handler to capture, made while the rule is at hand.
        const std::string key = rule.key, message = rule.message;
        routes.add("DELETE", std::string("api/") + rule.resource + R"(/(\d+))",
            [key, message](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
                const long long id = matchId(m);
                // The first product that points to the record is enough to refuse: with a product
                // of marca_id 3, deleting brand 3 answers 422 and the brand stays.
                for (const Json &product : store.list("productos")) {
                    if (idOf(field(product, key)) == id)
                        return failure(422, message);
                }
                return std::nullopt; // the generic resource deletes it
            });
    }

    routes.add("GET", R"(api/productos)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(ok(page(listedProducts(store, request), request)));
    });

    // This answer offers the standard products as ingredients. A request that names a branch or a
    // category is meant for the product form's own route, which gives the ingredients' records in
    // the branch instead.
    routes.add("GET", R"(api/productos/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        Json ingredientes = Json::array();
        for (const Json &product : store.list("productos")) {
            // Composite products and services are left out, so a recipe is not offered another
            // recipe as its part.
            if (text(field(product, "tipo")) == "Estandar")
                ingredientes.push_back(Json { { "id", product["id"] }, { "nombre", field(product, "nombre") } });
        }
        return std::optional(
            ok(Json { { "sucursales", store.list("sucursales") }, { "categorias", store.list("categorias") },
                { "marcas", store.list("marcas") }, { "impuestos", store.list("impuestos") },
                { "unidades", store.list("unidad") }, { "atributos", store.list("atributos") },
                { "atributos_sugeridos", names(store.list("atributos"), "nombre") }, { "ingredientes", ingredientes },
                { "proveedores", store.list("proveedores") } }));
    });

    // The point of sale sells from the branch its sales are filed under (the
    // user's own, the main one for a user without one): its catalogue counts
    // the stock there.
    routes.add("GET", R"(api/productos/productosPOS)", [](const Request &request, const std::smatch &, Store &store) {
        // Must come before the counting below, which reads each product's stock from its ledger.
        openLedgers(store);
        auto branch = askedBranch(request, "sucursal_id");
        // The branch is chosen in three steps: the one in the query, else that of the user behind
        // the request, else 1. A request without a known user ends at 1 as well.
        if (!branch) {
            const auto user = store.userOf(request);
            branch = idOf(field(user.value_or(Json()), "sucursal_id")).value_or(1);
        }
        // A copy on purpose: countAt overwrites existencias with the figure of one branch, and
        // through a reference that would replace the stored stock. No product is filtered out, so
        // those not kept at the branch are listed too.
        Json productos = store.list("productos");
        for (Json &product : productos)
            countAt(store, product, *branch);
        return std::optional(ok(Json { { "productos", std::move(productos) } }));
    });

    routes.add("GET", R"(api/productos/export)", [](const Request &request, const std::smatch &, Store &store) {
        Json list = Json::array();
        // The rows are the function's own copies, held until the loop ends, so they can be moved
        // into the answer without touching the store.
        for (Json &product : listedProducts(store, request))
            list.push_back(std::move(product));
        return std::optional(ok(Json { { "productos", list } }));
    });

    routes.add("GET", R"(api/productos/(\d+)/movimientos)", [](const Request &, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        const Json *product = store.find("productos", id);
        if (!product)
            return std::optional(failure(404, "Producto no encontrado."));
        // Newest first, the product's stock as the sum of them.
        const Json ledger = fakeledger::movements(store, fakeledger::Kind::Producto, id);
        double entradas = 0, salidas = 0;
        Json data = Json::array();
        // The ledger runs from oldest to newest and is walked backwards for display. The two
        // totals do not depend on the direction.
        for (auto it = ledger.rbegin(); it != ledger.rend(); ++it) {
            entradas += num(field(*it, "entrada"));
            salidas += num(field(*it, "salida"));
            data.push_back(*it);
        }
        // Looked up again because the ledger calls get the store to write to and may have changed
        // the product. The copy lets the figures below be set for this answer alone.
        Json producto = *store.find("productos", id);
        // A product that keeps no stock has no meaningful sum of movements, so its own figure is
        // shown, such as -1.
        producto["existencias_total"] = fakeledger::tracksStock(store, fakeledger::Kind::Producto, id)
            ? fakeledger::totalOf(store, fakeledger::Kind::Producto, id)
            : num(field(producto, "existencias"));
        // Comes after the total, because it replaces existencias with the stock of the product's
        // own branch: with 5 there and 3 elsewhere, the total is 8 and existencias is 5.
        fakeledger::showOwnBranchStock(store, producto);
        return std::optional(ok(Json { { "producto", producto },
            { "resumen",
                { { "total_movimientos", data.size() }, { "total_entradas", round2(entradas) },
                    { "total_salidas", round2(salidas) } } },
            { "data", data } }));
    });

    routes.add("GET", R"(api/productos/(\d+)/history)", [](const Request &, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        // This separates an unknown product, which answers 404, from one without changes, which
        // answers an empty list.
        if (!store.find("productos", id))
            return std::optional(failure(404, "Producto no encontrado."));
        Json out = Json::array();
        for (const Json &entry : store.list("productos_historial")) {
            if (idOf(field(entry, "producto_id")) == id)
                out.push_back(Json { { "id", entry["id"] }, { "cambios_hechos", entry["cambios_hechos"] },
                    { "modificado_por", entry["modificado_por"] },
                    { "modificado_por_email", entry["modificado_por_email"] }, { "creado_en", entry["creado_en"] } });
        }
        return std::optional(ok(out));
    });

    routes.add(
        "POST", R"(api/productos/(\d+)/ajustar-stock)", [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            Json *product = store.find("productos", id);
            if (!product)
                return std::optional(failure(404, "Producto no encontrado."));
            // A body that cannot be read becomes an empty object, so it is refused by the first
            // field check rather than by a case of its own.
            const auto fields = store.fields(request).value_or(Json::object());
            const std::string tipo = text(field(fields, "tipo"));
            const double cantidad = num(field(fields, "cantidad"));
            if (tipo != "entrada" && tipo != "salida")
                return std::optional(invalid("tipo", "El tipo de ajuste debe ser entrada o salida."));
            // The quantity is sent without a sign, and the type alone decides the direction. A
            // negative one would turn an entry into an exit and slip past the stock check.
            if (cantidad <= 0)
                return std::optional(invalid("cantidad", "La cantidad debe ser mayor que cero."));
            if (text(field(fields, "motivo")).empty())
                return std::optional(invalid("motivo", "El motivo es obligatorio."));
            if (unlimited(*product))
                return std::optional(failure(422, "El producto no maneja existencias."));
            const auto branch = idOf(field(fields, "sucursal_id"));
            if (!branch || !store.find("sucursales", *branch))
                return std::optional(invalid("sucursal_id", "La sucursal no es válida."));
            // Taken before the movement, since the history needs the old figure. It is the total
            // over all branches, not the stock of the branch being adjusted.
            const double before = fakeledger::totalOf(store, fakeledger::Kind::Producto, id);
            // The limit is the branch's own stock, not the total: with 10 in all but 3 at this
            // branch, an exit of 4 is refused and one of 3 empties it.
            if (tipo == "salida" && cantidad > fakeledger::stockAt(store, fakeledger::Kind::Producto, id, *branch))
                return std::optional(invalid("cantidad", "La cantidad supera las existencias disponibles."));
            const std::string detalle = text(field(fields, "detalle"));
            // An exit of 4 is written as -4. The reason and the detail are joined into one text,
            // so "Rotura" and "caja" give "Rotura: caja", and without a detail the reason stands
            // alone.
            fakeledger::move(store, &request, fakeledger::Kind::Producto, id, *branch,
                tipo == "entrada" ? cantidad : -cantidad,
                { tipo == "entrada" ? "Ajuste entrada" : "Ajuste salida", "Ajuste manual",
                    text(field(fields, "motivo")) + (detalle.empty() ? std::string() : ": " + detalle), "",
                    "Ajuste manual", nullptr });
            // The movement had the store to write to, so the earlier pointer is not relied on and
            // the product is looked up again.
            product = store.find("productos", id);
            // Only an entry can bring new prices; prices sent with an exit are ignored, and those
            // left out of an entry keep their value.
            if (tipo == "entrada") {
                for (const char *key : { "precio_compra", "precio", "precio_mayorista" }) {
                    if (!field(fields, key).is_null())
                        (*product)[key] = money(num(fields[key]));
                }
            }
            (*product)["updated_at"] = Store::now();
            // The new figure is read from the product after the movement, so this must stay below
            // the lookup that follows it.
            addProductHistory(store, id,
                Json { { "existencias", { { "antes", before }, { "despues", (*product)["existencias"] } } } });
            return std::optional(ok(Json { { "message", "Stock ajustado" }, { "data", *product } }));
        });

    routes.add(
        "POST", R"(api/productos/producir/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            Json *product = store.find("productos", id);
            if (!product)
                return std::optional(failure(404, "Producto no encontrado."));
            const auto fields = store.fields(request).value_or(Json::object());
            const double cantidad = num(field(fields, "cantidad"));
            if (cantidad <= 0)
                return std::optional(invalid("cantidad", "La cantidad debe ser mayor que cero."));
            const auto branch = idOf(field(fields, "sucursal_id"));
            if (!branch || !store.find("sucursales", *branch))
                return std::optional(invalid("sucursal_id", "La sucursal no es válida."));
            if (unlimited(*product))
                return std::optional(failure(422, "El producto no maneja existencias."));
            // The ledger gives back a reason when it refuses and nothing when the production is
            // done. The reason is shown at the quantity field, whatever caused it.
            if (const auto refused = fakeledger::produce(store, &request, fakeledger::Kind::Producto, id, *branch,
                    cantidad, { "Producción", "Producción", "Producción", "", "Producción", nullptr }))
                return std::optional(invalid("cantidad", *refused));
            product = store.find("productos", id);
            return std::optional(ok(Json { { "message", "Producción registrada" }, { "data", *product } }));
        });

    routes.add("POST", R"(api/productos/transferir)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request).value_or(Json::object());
        const auto id = idOf(field(fields, "producto_id"));
        Json *product = id ? store.find("productos", *id) : nullptr;
        if (!product)
            return std::optional(invalid("producto_id", "El producto no existe."));
        // Two missing branches are equal as empty optionals and are refused here already; when
        // only one is missing, the check further down catches it.
        if (idOf(field(fields, "sucursal_origen_id")) == idOf(field(fields, "sucursal_destino_id")))
            return std::optional(
                invalid("sucursal_destino_id", "La sucursal de destino debe ser distinta de la de origen."));
        const double cantidad = num(field(fields, "cantidad"));
        if (cantidad <= 0)
            return std::optional(invalid("cantidad", "La cantidad debe ser mayor que cero."));
        const auto origenId = idOf(field(fields, "sucursal_origen_id"));
        const auto destinoId = idOf(field(fields, "sucursal_destino_id"));
        if (!origenId || !destinoId || !store.find("sucursales", *origenId) || !store.find("sucursales", *destinoId))
            return std::optional(invalid("sucursal_destino_id", "La sucursal no es válida."));
        // A product that keeps no stock has nothing to compare with, so it skips the limit, but
        // its two movements are still written.
        const bool tracked = fakeledger::tracksStock(store, fakeledger::Kind::Producto, *id);
        if (tracked && cantidad > fakeledger::stockAt(store, fakeledger::Kind::Producto, *id, *origenId))
            return std::optional(invalid("cantidad", "La cantidad supera las existencias disponibles."));
        // The stock leaves the origin and reaches the destination: two
        // movements, from which the product's stock per branch follows.
        const std::string origen = branchNameOf(store, field(fields, "sucursal_origen_id"));
        const std::string destino = branchNameOf(store, field(fields, "sucursal_destino_id"));
        // Every check stands before this line, so a refused transfer leaves no half behind. Moving
        // 5 from Centro to Norte writes -5 at Centro and +5 at Norte, each naming the other
        // branch, and the total over the branches stays the same.
        fakeledger::move(store, &request, fakeledger::Kind::Producto, *id, *origenId, -cantidad,
            { "Transferencia salida", "Transferencia", "Transferencia a " + destino, destino, destino, nullptr });
        fakeledger::move(store, &request, fakeledger::Kind::Producto, *id, *destinoId, cantidad,
            { "Transferencia entrada", "Transferencia", "Transferencia desde " + origen, origen, origen, nullptr });
        // The movements do the stock; this stamps the product, looked up afresh since they may
        // have changed the store.
        if (Json *moved = store.find("productos", *id))
            (*moved)["updated_at"] = Store::now();
        return std::optional(ok(Json { { "message", "Transferencia registrada" } }));
    });

    routes.add("POST", R"(api/catalogo/productos/(\d+)/imagenes)",
        [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            if (!store.find("productos", id))
                return std::optional(failure(404, "Producto no encontrado."));
            bool any = false;
            store.fields(request); // keeps the uploaded files under their names
            for (const auto &part : request.parts) {
                // Other fields of the form, and a picture field sent without a file, are skipped
                // without an error.
                if (part.name != "imagenes[]" || part.filename.empty())
                    continue;
                store.insert("catalogo_imagenes",
                    Json { { "producto_id", id }, { "nombre", part.filename }, { "url", "storage/" + part.filename } });
                any = true;
            }
            // Checked after the loop, when it is known that no part qualified. Nothing was
            // inserted in that case, so the refusal leaves the product's pictures as they were.
            if (!any)
                return std::optional(invalid("imagenes", "Debe adjuntar al menos una imagen."));
            // The answer holds all the product's pictures, the earlier ones included, not just
            // those of this upload.
            Json images = Json::array();
            for (const Json &image : store.list("catalogo_imagenes")) {
                if (idOf(field(image, "producto_id")) == id)
                    images.push_back(image);
            }
            return std::optional(ok(Json { { "message", "Imágenes guardadas" }, { "data", images } }));
        });

    routes.add("DELETE", R"(api/catalogo/productos/(\d+)/imagenes/(\d+))",
        [](const Request &, const std::smatch &m, Store &store) {
            // A reference to the stored list, so that the erase below takes effect in the store.
            Json &images = store.list("catalogo_imagenes");
            for (auto it = images.begin(); it != images.end(); ++it) {
                // Both ids must fit: a picture that belongs to another product is answered with
                // 404 and stays.
                if (idOf(field(*it, "id")) == std::stoll(m[2]) && idOf(field(*it, "producto_id")) == std::stoll(m[1])) {
                    // Erasing invalidates the iterator, so the handler returns at once instead of
                    // going on with the loop.
                    images.erase(it);
                    return std::optional(ok(Json { { "message", "Imagen eliminada" } }));
                }
            }
            return std::optional(failure(404, "Imagen no encontrada."));
        });
}
