// The stock reports of the fake backend: the damaged-stock entries of a range
// of days with their totals and the suppliers to filter by, and the balance
// of the ingredients the range's sales consumed (by the products' recipes)
// against each branch's stock, with the products sold.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace fakekit;

namespace {

// "yyyy-MM-dd" as a day count; none when it is no date.
std::optional<std::chrono::sys_days> rsDay(const std::string &text)
{
    // The length check turns down short forms such as "2025-3-1", and the widths stop each number
    // at its own digits. Text after the day is ignored.
    int y = 0;
    unsigned m = 0, d = 0;
    if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3)
        return std::nullopt;
    const std::chrono::year_month_day ymd { std::chrono::year(y), std::chrono::month(m), std::chrono::day(d) };
    // Needed because the conversion to a day count doesn't refuse an impossible date: 2025-02-30
    // would quietly become 2 March.
    if (!ymd.ok())
        return std::nullopt;
    return std::chrono::sys_days(ymd);
}

// Both ends belong to the range, and an empty end leaves that side open. The comparison is by
// text, so the days must be written year first with leading zeros.
bool rsInRange(const std::string &day, const std::string &desde, const std::string &hasta)
{
    return (desde.empty() || day >= desde) && (hasta.empty() || day <= hasta);
}

// The request's filter value, empty for none or "all".
std::string rsFilter(const Request &request, const char *key)
{
    // A missing parameter and "all" become the same empty text, so callers have one case to test
    // for no filter.
    const std::string value = query(request, key).value_or("");
    return value == "all" ? std::string() : value;
}

std::string rsSupplierName(Store &store, const std::optional<long long> &id)
{
    const Json *supplier = id ? store.find("proveedores", *id) : nullptr;
    return supplier ? text(field(*supplier, "nombre")) : std::string();
}

// Who delivered a damaged entry's item: the entry's own supplier, else the product's.
std::optional<long long> rsSupplierOf(Store &store, const Json &record)
{
    // The supplier written on the entry wins, even where the product names another.
    if (auto own = idOf(field(record, "proveedor_id")))
        return own;
    // An ingredient's item_id counts in the ingredients' numbering. Looked up among the products
    // it could hit an unrelated one with the same number, so the search ends here.
    if (text(field(record, "item_type")) == "INGREDIENTE")
        return std::nullopt;
    const auto item = idOf(field(record, "item_id"));
    const Json *product = item ? store.find("productos", *item) : nullptr;
    return product ? idOf(field(*product, "proveedor_id")) : std::nullopt;
}

std::string rsBranchName(Store &store, long long id)
{
    const Json *branch = store.find("sucursales", id);
    return branch ? text(field(*branch, "nombre")) : std::string();
}

// All branches, whatever filter was asked for, so that another one can still be chosen.
Json rsBranches(Store &store)
{
    Json out = Json::array();
    for (const Json &b : store.list("sucursales"))
        out.push_back(Json { { "id", field(b, "id") }, { "nombre", field(b, "nombre") } });
    return out;
}

// Filters first, then sorts, then builds rows and totals in one pass, so the totals cover exactly
// the entries listed.
Reply rsDamagedReport(const Request &request, Store &store)
{
    const std::string desde = query(request, "fecha_desde").value_or("");
    const std::string hasta = query(request, "fecha_hasta").value_or("");
    const std::string proveedor = rsFilter(request, "proveedor_id");
    std::vector<Json> records;
    for (const Json &record : store.list("damaged-stock")) {
        // The range is tested on the Honduras day of the entry, whereas the sort below uses the
        // whole created_at text and so orders entries within a day too.
        if (!rsInRange(hondurasDay(text(field(record, "created_at"))), desde, hasta))
            continue;
        const auto supplier = rsSupplierOf(store, record);
        // With a supplier asked for, an entry whose supplier can't be told is left out. Ids are
        // compared as text because the filter arrives as text.
        if (!proveedor.empty() && (!supplier || std::to_string(*supplier) != proveedor))
            continue;
        records.push_back(record);
    }
    // The newest entry first.
    std::stable_sort(records.begin(), records.end(),
        [](const Json &a, const Json &b) { return text(field(a, "created_at")) > text(field(b, "created_at")); });
    Json rows = Json::array();
    double total = 0, recuperado = 0, desechado = 0, pendiente = 0;
    for (const Json &record : records) {
        const double cantidad = num(field(record, "cantidad"));
        // The conditional below picks the variable that the amount is added to. A result that is
        // neither of the two words counts as pending, so the three parts make up the total: 5
        // recovered, 2 discarded and 1 without a result give 8.
        const std::string resultado = text(field(record, "resultado"));
        total += cantidad;
        (resultado == "RECUPERADO" ? recuperado : resultado == "DESECHADO" ? desechado : pendiente) += cantidad;
        const std::string supplier = rsSupplierName(store, rsSupplierOf(store, record));
        const std::string branch = text(field(field(record, "sucursal"), "nombre"));
        rows.push_back(Json { { "id", field(record, "id") }, { "created_at", field(record, "created_at") },
            { "producto_nombre", field(record, "item_nombre") },
            { "proveedor_nombre", supplier.empty() ? Json() : Json(supplier) },
            { "sucursal_nombre", branch.empty() ? Json() : Json(branch) }, { "cantidad", cantidad },
            { "etapa", field(record, "etapa") }, { "resultado", field(record, "resultado") } });
    }
    // The full supplier list and not just those in the rows, so the filter's choices stay when one
    // is applied.
    Json proveedores = Json::array();
    for (const Json &p : store.list("proveedores"))
        proveedores.push_back(Json { { "id", field(p, "id") }, { "nombre", field(p, "nombre") } });
    Json resumen { { "total_registros", rows.size() }, { "total_cantidad", round2(total) },
        { "total_recuperado", round2(recuperado) }, { "total_desechado", round2(desechado) },
        { "total_pendiente", round2(pendiente) } };
    return ok(Json { { "data", rows }, { "resumen", resumen }, { "proveedores", proveedores } });
}

// What one branch sold of one product, summed over the range; the names are kept beside the
// figures for sorting and output.
struct RsSold {
    std::string branch, product;
    double cantidad = 0, total = 0;
};

Reply rsBalance(const Request &request, Store &store)
{
    const std::string desde = query(request, "fecha_desde").value_or("");
    const std::string hasta = query(request, "fecha_hasta").value_or("");
    // Unlike the damaged-stock report, this one needs both dates, since the daily average divides
    // by the length of the range. A reversed range is refused as well.
    const auto first = rsDay(desde), last = rsDay(hasta);
    if (!first || !last || *first > *last)
        return invalid("fecha_desde", "El rango de fechas no es válido.");
    // Both ends count: from 2025-03-01 to 2025-03-10 is 9 + 1 = 10 days, and a single day is 1.
    // The divisor is therefore at least 1.
    const double days = double((*last - *first).count() + 1);
    const std::string sucursal = rsFilter(request, "sucursal_id");

    // What the range's sales sold, and what their recipes took of each ingredient.
    std::map<std::pair<long long, long long>, RsSold> sold; // (branch, product)
    std::map<std::pair<long long, long long>, double> consumed; // (branch, ingredient)
    for (const Json &venta : store.list("ventas")) {
        const std::string day = hondurasDay(text(field(venta, "fecha")));
        if (!rsInRange(day, desde, hasta) || text(field(venta, "estado")) == "Anulada")
            continue;
        // A sale without a branch is gathered under 0, as is a stock record without one further
        // down, so their keys match.
        const long long branch = idOf(field(venta, "sucursal_id")).value_or(0);
        if (!sucursal.empty() && std::to_string(branch) != sucursal)
            continue;
        const Json &lines = field(venta, "detalles");
        if (!lines.is_array())
            continue;
        for (const Json &line : lines) {
            // A line without a product id, as a sale issued for a subscription renewal has, counts
            // neither as sold nor as consumption.
            const auto product = idOf(field(line, "producto_id"));
            if (!product)
                continue;
            const double cantidad = num(field(line, "cantidad"));
            // The first line of a branch and product creates the entry with zeros; later ones add
            // to it.
            RsSold &s = sold[{ branch, *product }];
            s.branch = rsBranchName(store, branch);
            s.product = text(field(field(line, "producto"), "nombre"));
            s.cantidad += cantidad;
            s.total += num(field(line, "subtotal"));
            // The recipe is read from the product as it is now, so changing a recipe also changes
            // the consumption worked out for earlier sales.
            const Json *record = store.find("productos", *product);
            if (!record || !field(*record, "ingredientes").is_array())
                continue;
            for (const Json &part : (*record)["ingredientes"]) {
                // Quantity sold times the recipe's share: 3 sold with 0.25 of an ingredient each
                // add 0.75 to that branch's use of it.
                if (auto ingredient = idOf(field(part, "ingrediente_id")))
                    consumed[{ branch, *ingredient }] += cantidad * num(field(part, "cantidad"));
            }
        }
    }

    // Holds the two sort keys beside the finished row, so that sorting needn't read them back out
    // of the JSON.
    struct Row {
        std::string branch, name;
        Json json;
    };
    std::vector<Row> ingredientRows;
    int low = 0;
    double suggested = 0;
    // The rows follow the stock records, not the consumption: an ingredient that was used but has
    // no stock record at the branch gets no row.
    for (const Json &stock : store.list("ingredientes-stock")) {
        const long long branch = idOf(field(stock, "sucursal_id")).value_or(0);
        if (!sucursal.empty() && std::to_string(branch) != sucursal)
            continue;
        const auto ingredientId = idOf(field(stock, "ingrediente_id"));
        const Json *ingredient = ingredientId ? store.find("ingredientes", *ingredientId) : nullptr;
        if (!ingredient)
            continue;
        const auto unitId = idOf(field(*ingredient, "unidad_id"));
        const Json *unit = unitId ? store.find("unidades", *unitId) : nullptr;
        // An ingredient nobody used reads as 0 here. The lookup adds an empty entry, which changes
        // nothing as the map is not walked afterwards.
        const double used = round2(consumed[{ branch, *ingredientId }]);
        // Rounded before it is used further, so 7 over 3 days is 2.33 in the shortage and the
        // coverage too.
        const double perDay = round2(used / days);
        const double onHand = num(field(stock, "existencias"));
        const double threshold = num(field(stock, "stock_minimo"));
        // Enough for tomorrow's usual use without going under the minimum.
        const double missing = round2(std::max(0.0, threshold + perDay - onHand));
        // Stock that exactly covers the minimum and one day's use is not low.
        const bool isLow = missing > 0;
        low += isLow ? 1 : 0;
        suggested += missing;
        const std::string branchName = rsBranchName(store, branch);
        const std::string name = text(field(*ingredient, "nombre"));
        // Coverage is the stock on hand divided by the daily use, 8 / 2.5 = 3.2 days. With no use
        // it is null, which also avoids a division by zero.
        ingredientRows.push_back({ branchName, name,
            Json { { "sucursal_id", branch }, { "sucursal", branchName }, { "ingrediente_id", *ingredientId },
                { "ingrediente", name }, { "consumido_periodo", used },
                { "unidad", unit ? field(*unit, "abreviatura") : Json() }, { "promedio_consumo_diario", perDay },
                { "existencias_actuales", onHand }, { "stock_minimo", threshold },
                { "faltante_siguiente_dia", missing },
                { "cobertura_dias", perDay > 0 ? Json(round2(onHand / perDay)) : Json() }, { "bajo_stock", isLow } } });
    }
    std::stable_sort(ingredientRows.begin(), ingredientRows.end(),
        [](const Row &a, const Row &b) { return std::tie(a.branch, a.name) < std::tie(b.branch, b.name); });
    Json ingredientes = Json::array();
    for (Row &row : ingredientRows)
        ingredientes.push_back(std::move(row.json));

    std::vector<RsSold> products;
    double units = 0;
    for (const auto &[key, s] : sold) {
        products.push_back(s);
        units += s.cantidad;
    }
    // Branches in order of name, and within each the best seller by money first. Equal totals keep
    // the map's order, which is by product id.
    std::stable_sort(products.begin(), products.end(), [](const RsSold &a, const RsSold &b) {
        return a.branch != b.branch ? a.branch < b.branch : a.total > b.total;
    });
    Json productos = Json::array();
    for (const RsSold &s : products)
        productos.push_back(Json { { "sucursal", s.branch }, { "producto", s.product },
            { "cantidad_vendida", round2(s.cantidad) }, { "total_vendido", round2(s.total) } });

    // Units are summed as they are and rounded once here, so the figure can differ slightly from
    // the sum of the rounded rows.
    Json resumen { { "ingredientes_monitoreados", ingredientes.size() }, { "ingredientes_bajo_stock", low },
        { "compra_produccion_sugerida", round2(suggested) }, { "cantidad_total_productos_vendidos", round2(units) } };
    return ok(Json { { "resumen", resumen }, { "ingredientes", ingredientes }, { "productos", productos },
        { "sucursales_disponibles", rsBranches(store) } });
}

} // namespace

// Both reports read the store and change nothing in it, so they can be asked for in either order
// and repeatedly.
void installReportStockRoutes(FakeRouteTable &routes)
{
    routes.add(
        "GET", R"(api/damaged-stock/reporte-productos)", [](const Request &request, const std::smatch &, Store &store) {
            return std::optional(rsDamagedReport(request, store));
        });
    routes.add("GET", R"(api/reportes/balance-ingredientes-productos)",
        [](const Request &request, const std::smatch &, Store &store) {
            return std::optional(rsBalance(request, store));
        });
}
