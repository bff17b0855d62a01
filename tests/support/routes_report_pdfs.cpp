// The report endpoints whose replies the report documents are drawn from:
// sales detail, sales and invoices, purchases and expenses, and profit. Each
// works its figures out of the stored sales, purchases and expenses of the
// asked days (Honduras days, as the backend counts them), in cents, and
// answers in the real backend's shape; the money collected is what the
// record of money received holds of those days (fake_payments.h), whatever
// day the sale itself was made.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_payments.h"
#include "support/fake_routes.h"
#include "support/routes_reports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace fakekit;

namespace {

// The Honduras day a record belongs to, from its fecha or, when that is empty, from created_at.
// The range filter and the dates printed in the rows both use it, so a row can't show a day
// outside the asked range.
std::string rpdDayOf(const Json &record)
{
    const std::string fecha = text(field(record, "fecha"));
    return hondurasDay(fecha.empty() ? text(field(record, "created_at")) : fecha);
}

// Returns copies of the records whose day lies in the range, both ends included. Days are compared
// as text, which works because year, month and day stand in that order with leading zeros.
std::vector<Json> rpdInRange(Store &store, const std::string &resource, const Request &request)
{
    const std::string desde = query(request, "fecha_desde").value_or("");
    // A missing end date becomes a day later than the others, and one sent empty is let through by
    // the check below, so both leave the range open.
    const std::string hasta = query(request, "fecha_hasta").value_or("9999-12-31");
    std::vector<Json> out;
    for (const Json &record : store.list(resource)) {
        const std::string day = rpdDayOf(record);
        if ((desde.empty() || day >= desde) && (hasta.empty() || day <= hasta))
            out.push_back(record);
    }
    return out;
}

// Rounds to the nearest cent instead of cutting off: 19.99 * 100 comes out slightly under 1999 in
// floating point, and a plain cast would give 1998. Sums are made on these whole numbers, so they
// gather no fractions.
long long rpdCents(double amount)
{
    return std::llround(amount * 100);
}

// The way back from cents, meant for the moment a figure goes out: 123450 becomes 1234.5.
double rpdAmount(long long cents)
{
    return static_cast<double>(cents) / 100.0;
}

// An amount as the backend's decimal columns write it ("1234.50").
Json rpdMoney(long long cents)
{
    return money(rpdAmount(cents));
}

// The sales that count: issued, not annulled, not layaways waiting.
std::vector<Json> rpdSales(Store &store, const Request &request)
{
    std::vector<Json> out;
    // The range comes back as copies, so a sale can be changed or moved out of it without touching
    // the store.
    for (Json &venta : rpdInRange(store, "ventas", request)) {
        const std::string estado = text(field(venta, "estado"));
        // A layaway is recognised by its state or by its record type; either one is enough to
        // leave it out.
        if (estado == "Anulada" || estado == "Apartado" || text(field(venta, "tipo_registro")) == "Apartado")
            continue;
        out.push_back(std::move(venta));
    }
    return out;
}

// The character is taken as unsigned because tolower is undefined for negative values, which the
// bytes of accented letters are where char is signed.
std::string rpdLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The name comes from the customer stored inside the sale, not from the customer list. Sales
// without one share a single label, and so a single place in the ranking.
std::string rpdCustomer(const Json &venta)
{
    const std::string name = text(field(field(venta, "cliente"), "nombre"));
    return name.empty() ? "Consumidor final" : name;
}

// The heading of the printed reports: three fields of the first company on record, or of an empty
// object when there is none.
Json rpdEmpresa(Store &store)
{
    const Json &empresas = store.list("empresa");
    const Json empresa = empresas.empty() ? Json::object() : empresas[0];
    return Json { { "razon_social", field(empresa, "razon_social") }, { "rtn", field(empresa, "rtn") },
        { "direccion", field(empresa, "direccion") } };
}

// A missing id and an unknown record both give an empty name, so the rows need no check of their
// own.
std::string rpdName(Store &store, const std::string &resource, const Json &id)
{
    const auto key = idOf(id);
    const Json *record = key ? store.find(resource, *key) : nullptr;
    return record ? text(field(*record, "nombre")) : std::string();
}

// The money that came in on the asked days, by method.
fakepayments::Collected rpdCollected(Store &store, const Request &request)
{
    // The same defaults as in rpdInRange, so that money and records cover the same days.
    return fakepayments::inDays(
        store, query(request, "fecha_desde").value_or(""), query(request, "fecha_hasta").value_or("9999-12-31"));
}

// What of it was paid with the customers' balance in favour, which is no new money.
long long rpdSaldo(const fakepayments::Collected &collected)
{
    // Adds up every spelling of the method, so "Saldo" and "saldo" both count.
    long long saldo = 0;
    for (const auto &[metodo, cents] : collected.byMethod) {
        if (rpdLower(metodo) == "saldo")
            saldo += cents;
    }
    return saldo;
}

// Each record is rounded to cents before it is added, so the total matches the sum of the amounts
// shown per record.
long long rpdTotal(const std::vector<Json> &records, const char *key)
{
    long long total = 0;
    for (const Json &record : records)
        total += rpdCents(num(field(record, key)));
    return total;
}

// Purchases are dropped for one reason, being annulled; other states count.
std::vector<Json> rpdPurchases(Store &store, const Request &request)
{
    std::vector<Json> out;
    for (Json &compra : rpdInRange(store, "compras", request)) {
        if (text(field(compra, "estado")) != "Anulada")
            out.push_back(std::move(compra));
    }
    return out;
}

// An expense's amount: "monto", or "total" where a record carries that.
long long rpdExpense(const Json &gasto)
{
    // The two fields are added, which relies on a record carrying one of them; a record with both
    // would count both.
    return rpdCents(num(field(gasto, "monto")) + num(field(gasto, "total")));
}

// Draws on two sources: the sales of the days, and the money received on those days. They need not
// agree: a sale made in March and paid in April is in March's total_ventas and in April's
// pagos_por_metodo.
Json rpdDetallesVentas(const Request &request, Store &store)
{
    const std::vector<Json> ventas = rpdSales(store, request);
    Json porMetodo = Json::array();
    for (const auto &[metodo, cents] : rpdCollected(store, request).byMethod)
        porMetodo.push_back(Json { { "metodo", metodo }, { "total", rpdMoney(cents) } });
    // Running figures of one customer, told apart by name and not by id, so customers with the
    // same name share an entry.
    struct Rank {
        std::string name;
        long long count = 0;
        long long cents = 0;
    };
    std::vector<Rank> ranks;
    for (const Json &venta : ventas) {
        const std::string name = rpdCustomer(venta);
        auto it = std::find_if(ranks.begin(), ranks.end(), [&](const Rank &r) { return r.name == name; });
        // The iterator is taken anew from insert, because growing the vector can invalidate the
        // old one.
        if (it == ranks.end())
            it = ranks.insert(ranks.end(), Rank { name });
        ++it->count;
        it->cents += rpdCents(num(field(venta, "total")));
    }
    // Customers with equal totals keep the order in which they first appeared among the sales.
    std::stable_sort(ranks.begin(), ranks.end(), [](const Rank &a, const Rank &b) { return a.cents > b.cents; });
    Json top = Json::array();
    // Cut to ten after the sort, so these are the ten highest totals; with fewer customers all are
    // listed.
    for (size_t i = 0; i < ranks.size() && i < 10; ++i)
        top.push_back(Json { { "cliente", ranks[i].name }, { "cantidad_ventas", ranks[i].count },
            { "total_vendido", rpdMoney(ranks[i].cents) } });
    // The dates are echoed as asked, empty when absent, and not with the far end date the filter
    // uses.
    return Json { { "fecha_desde", query(request, "fecha_desde").value_or("") },
        { "fecha_hasta", query(request, "fecha_hasta").value_or("") },
        { "cantidad_ventas", static_cast<long long>(ventas.size()) },
        { "total_ventas", rpdMoney(rpdTotal(ventas, "total")) }, { "pagos_por_metodo", porMetodo },
        { "top_clientes", top } };
}

Json rpdVentasFacturas(const Request &request, Store &store)
{
    Json detalle = Json::array();
    long long subtotal = 0, descuento = 0, impuesto = 0, total = 0;
    for (const Json &venta : rpdSales(store, request)) {
        // A sale is listed when its document is a "Factura" and it has a number; with one of the
        // two missing it adds to neither rows nor totals.
        if (text(field(venta, "tipo_documento")) != "Factura" || text(field(venta, "numero_factura")).empty())
            continue;
        // The four figures are read as stored and not worked out from each other. The same cents
        // go into the row and into the totals, so each column adds up.
        const long long s = rpdCents(num(field(venta, "subtotal")));
        const long long d = rpdCents(num(field(venta, "descuento")));
        const long long i = rpdCents(num(field(venta, "isv")));
        const long long t = rpdCents(num(field(venta, "total")));
        subtotal += s;
        descuento += d;
        impuesto += i;
        total += t;
        detalle.push_back(Json { { "fecha", rpdDayOf(venta) }, { "numero_factura", field(venta, "numero_factura") },
            { "cliente", rpdCustomer(venta) }, { "rtn", text(field(field(venta, "cliente"), "rtn")) },
            { "subtotal", rpdMoney(s) }, { "descuento", rpdMoney(d) }, { "impuesto", rpdMoney(i) },
            { "total", rpdMoney(t) } });
    }
    // Counted from the rows, so the sales skipped above are not in it.
    const long long cantidad = static_cast<long long>(detalle.size());
    return Json { { "empresa", rpdEmpresa(store) }, { "detalle", detalle },
        { "totales",
            Json { { "cantidad", cantidad }, { "subtotal", rpdMoney(subtotal) }, { "descuento", rpdMoney(descuento) },
                { "impuesto", rpdMoney(impuesto) }, { "total", rpdMoney(total) } } } };
}

Json rpdComprasGastos(const Request &request, Store &store)
{
    Json compras = Json::array();
    long long totalCompras = 0;
    for (const Json &compra : rpdPurchases(store, request)) {
        const long long t = rpdCents(num(field(compra, "total")));
        totalCompras += t;
        const auto proveedor = idOf(field(compra, "proveedor_id"));
        // The supplier's record is fetched once here because the row needs its tax number as well
        // as its name.
        const Json *record = proveedor ? store.find("proveedores", *proveedor) : nullptr;
        compras.push_back(Json { { "fecha", rpdDayOf(compra) }, { "comprobante", text(field(compra, "comprobante")) },
            { "proveedor", record ? text(field(*record, "nombre")) : std::string() },
            { "rtn", record ? text(field(*record, "rtn")) : std::string() },
            { "sucursal", rpdName(store, "sucursales", field(compra, "sucursal_id")) }, { "total", rpdMoney(t) } });
    }
    Json gastos = Json::array();
    long long totalGastos = 0;
    // Expenses are taken by their day alone; no state is looked at.
    for (const Json &gasto : rpdInRange(store, "gastos", request)) {
        const long long t = rpdExpense(gasto);
        totalGastos += t;
        gastos.push_back(Json { { "fecha", rpdDayOf(gasto) }, { "comprobante", text(field(gasto, "comprobante")) },
            { "descripcion", text(field(gasto, "descripcion")) },
            { "proveedor", rpdName(store, "proveedores", field(gasto, "proveedor_id")) },
            { "metodo_pago", text(field(gasto, "metodo_pago")) }, { "total", rpdMoney(t) } });
    }
    // The outgoings are added in cents before they are written: purchases of 1200.50 and expenses
    // of 300.25 give 120050 + 30025 = 150075, shown as 1500.75.
    return Json { { "empresa", rpdEmpresa(store) }, { "compras", compras }, { "gastos", gastos },
        { "totales",
            Json { { "total_compras", rpdMoney(totalCompras) }, { "total_gastos", rpdMoney(totalGastos) },
                { "total_egresos", rpdMoney(totalCompras + totalGastos) } } } };
}

// Profit follows the money and not the sales: what was received, less expenses and purchases. The
// sales' count and total are reported beside it and don't enter the sum.
Json rpdGanancias(const Request &request, Store &store)
{
    const std::vector<Json> ventas = rpdSales(store, request);
    const fakepayments::Collected collected = rpdCollected(store, request);
    const long long saldo = rpdSaldo(collected);
    // Paying with a balance in favour brings in nothing new, so it is taken out. Of 1000.00
    // collected with 150.00 from balances, 850.00 is left; with 200.00 of expenses and 300.00 of
    // purchases the profit is 350.00. It goes below zero when more was spent than received.
    const long long ingresos = collected.cents - saldo;
    long long gastos = 0;
    for (const Json &gasto : rpdInRange(store, "gastos", request))
        gastos += rpdExpense(gasto);
    const long long compras = rpdTotal(rpdPurchases(store, request), "total");
    return Json { { "fecha_desde", query(request, "fecha_desde").value_or("") },
        { "fecha_hasta", query(request, "fecha_hasta").value_or("") },
        { "cantidad_ventas", static_cast<long long>(ventas.size()) },
        { "total_ventas", rpdMoney(rpdTotal(ventas, "total")) }, { "ingresos_sin_saldo", rpdMoney(ingresos) },
        { "pagos_saldo_excluidos", rpdMoney(saldo) }, { "total_gastos", rpdMoney(gastos) },
        { "total_compras", rpdMoney(compras) }, { "total_egresos", rpdMoney(gastos + compras) },
        { "ganancia", rpdMoney(ingresos - (gastos + compras)) } };
}

} // namespace

// Gives other reports the same choice of sales as the ones here, so that a change in rpdSales
// reaches them all.
std::vector<Json> fakereports::salesOfRange(Store &store, const Request &request)
{
    return rpdSales(store, request);
}

// Includes what was paid from customers' balances, unlike the income in rpdGanancias, which takes
// that out.
double fakereports::collectedInRange(Store &store, const Request &request)
{
    return rpdAmount(rpdCollected(store, request).cents);
}

// The handlers keep no state: each request works its report out again from the store, so records
// changed in between show up.
void installReportPdfRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/reportes/detalles-ventas)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200, rpdDetallesVentas(request, store)));
    });
    routes.add("GET", R"(api/reportes/ventas-facturas)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200, rpdVentasFacturas(request, store)));
    });
    routes.add("GET", R"(api/reportes/compras-gastos)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200, rpdComprasGastos(request, store)));
    });
    routes.add("GET", R"(api/reportes/ganancias)", [](const Request &request, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200, rpdGanancias(request, store)));
    });
}
