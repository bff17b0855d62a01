// The dashboard's report endpoints of the fake backend: figures computed
// from the stored sales and purchases of the asked date range. The goals,
// the growth assistant and the balance in favour answer in routes_bi.cpp.
#include "support/routes_reports.h"
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace fakekit;

namespace {

// The record's day ("yyyy-MM-dd") from "fecha" or "created_at".
std::string dayOf(const Json &record)
{
    const std::string fecha
        = text(field(record, "fecha")).empty() ? text(field(record, "created_at")) : text(field(record, "fecha"));
    return hondurasDay(fecha);
}

std::vector<Json> inRange(Store &store, const std::string &resource, const Request &request)
{
    const std::string desde = query(request, "fecha_desde").value_or("");
    const std::string hasta = query(request, "fecha_hasta").value_or("9999-12-31");
    std::vector<Json> out;
    for (const Json &record : store.list(resource)) {
        const std::string day = dayOf(record);
        if ((desde.empty() || day >= desde) && (hasta.empty() || day <= hasta))
            out.push_back(record);
    }
    return out;
}

double sum(const std::vector<Json> &records)
{
    double total = 0;
    for (const Json &record : records)
        total += num(field(record, "total"));
    return total;
}

}

void installReportRoutes(FakeRouteTable &routes)
{
    // Sales detail, invoices, outgoings and profit: routes_report_pdfs.cpp; the
    // damaged stock and the ingredient balance: routes_report_stock.cpp.
    // The sales by attribute are answered with the attributes (routes_combos.cpp).

    routes.add("GET", R"(api/dashboard/resumen)", [](const Request &request, const std::smatch &, Store &store) {
        // The range's sales that count, and the money received on its days:
        // the figure the sales-detail report gives as its total collected.
        const auto ventas = fakereports::salesOfRange(store, request);
        std::map<std::string, double> perDay;
        for (const Json &venta : ventas)
            perDay[dayOf(venta)] += num(field(venta, "total"));
        Json series = Json::array();
        for (const auto &[day, total] : perDay)
            series.push_back(Json { { "fecha", day }, { "total", money(total) } });
        // An expense carries "monto"; a purchase, "total".
        double egresos = 0;
        for (const Json &compra : inRange(store, "compras", request)) {
            if (text(field(compra, "estado")) != "Anulada")
                egresos += num(field(compra, "total"));
        }
        for (const Json &gasto : inRange(store, "gastos", request))
            egresos += num(field(gasto, "monto")) + num(field(gasto, "total"));
        // The best sellers and customers of the range, by amount, from the
        // sales' lines and customers; ties keep the order of first sale.
        struct Rank {
            std::string name;
            double total = 0;
            double count = 0;
        };
        std::vector<Rank> productos, clientes;
        const auto add = [](std::vector<Rank> &ranks, const std::string &name, double total, double count) {
            if (name.empty())
                return;
            auto it = std::find_if(ranks.begin(), ranks.end(), [&](const Rank &r) { return r.name == name; });
            if (it == ranks.end())
                it = ranks.insert(ranks.end(), Rank { name, 0, 0 });
            it->total += total;
            it->count += count;
        };
        for (const Json &venta : ventas) {
            if (text(field(venta, "estado")) == "Anulada")
                continue;
            add(clientes, text(field(field(venta, "cliente"), "nombre")), num(field(venta, "total")), 1);
            const Json &detalles = field(venta, "detalles");
            if (!detalles.is_array())
                continue;
            for (const Json &linea : detalles)
                add(productos, text(field(field(linea, "producto"), "nombre")), num(field(linea, "subtotal")),
                    num(field(linea, "cantidad")));
        }
        const auto top = [](std::vector<Rank> ranks, const char *nameKey, const char *countKey) {
            std::stable_sort(
                ranks.begin(), ranks.end(), [](const Rank &a, const Rank &b) { return a.total > b.total; });
            Json list = Json::array();
            for (size_t i = 0; i < ranks.size() && i < 5; ++i)
                list.push_back(Json { { nameKey, ranks[i].name }, { "total", money(ranks[i].total) },
                    { countKey, static_cast<long long>(std::llround(ranks[i].count)) } });
            return list;
        };
        const Json topProductos = top(productos, "producto", "cantidad");
        const Json topClientes = top(clientes, "cliente", "ventas");
        return std::optional(FakeBackend::json(200,
            Json { { "ventas", Json { { "series", series }, { "total", money(sum(ventas)) } } },
                { "finanzas",
                    Json { { "ingresos", money(fakereports::collectedInRange(store, request)) },
                        { "egresos", money(egresos) } } },
                { "top_productos", topProductos }, { "top_clientes", topClientes } }));
    });
}
