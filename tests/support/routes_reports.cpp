// The report, dashboard and business-intelligence endpoints of the fake
// backend: figures computed from the stored sales and purchases of the
// asked date range, the business report and the goals.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <map>

using namespace fakekit;

namespace {

const char *const goals = "negocio-inteligente/metas";

// The record's day ("yyyy-MM-dd") from "fecha" or "created_at".
std::string dayOf(const Json &record)
{
    const std::string fecha
        = text(field(record, "fecha")).empty() ? text(field(record, "created_at")) : text(field(record, "fecha"));
    return fecha.substr(0, 10);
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

Json listOf(const std::vector<Json> &records)
{
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    return list;
}

Json intelligenceState(Store &store)
{
    const Json &reports = store.list("negocio-inteligente/reportes");
    return Json { { "habilitado", true }, { "reporte_hoy", reports.empty() ? Json() : reports.back() },
        { "metas", store.list(goals) }, { "clientes_prioritarios", Json::array() } };
}

}

void installReportRoutes(FakeRouteTable &routes)
{
    for (const char *name : { "detalles-ventas", "ventas-facturas", "ganancias" }) {
        routes.add(
            "GET", std::string("api/reportes/") + name, [](const Request &request, const std::smatch &, Store &store) {
                const auto ventas = inRange(store, "ventas", request);
                return std::optional(FakeBackend::json(200,
                    Json { { "fecha_desde", query(request, "fecha_desde").value_or("") },
                        { "fecha_hasta", query(request, "fecha_hasta").value_or("") }, { "data", listOf(ventas) },
                        { "totales", Json { { "ventas", ventas.size() }, { "total", sum(ventas) } } } }));
            });
    }
    routes.add("GET", R"(api/reportes/compras-gastos)", [](const Request &request, const std::smatch &, Store &store) {
        const auto compras = inRange(store, "compras", request);
        const auto gastos = inRange(store, "gastos", request);
        return std::optional(FakeBackend::json(200,
            Json { { "compras", listOf(compras) }, { "gastos", listOf(gastos) },
                { "totales", Json { { "compras", sum(compras) }, { "gastos", sum(gastos) } } } }));
    });
    routes.add(
        "GET", R"(api/reportes/clientes-saldo-favor)", [](const Request &request, const std::smatch &, Store &store) {
            const std::string q = query(request, "q").value_or("");
            Json data = Json::array();
            for (const Json &cliente : store.list("clientes")) {
                if (num(field(cliente, "saldo_favor")) > 0
                    && text(field(cliente, "nombre")).find(q) != std::string::npos)
                    data.push_back(cliente);
            }
            return std::optional(FakeBackend::json(200, Json { { "data", data } }));
        });
    routes.add("GET", R"(api/reportes/balance-ingredientes-productos)",
        [](const Request &request, const std::smatch &, Store &store) {
            const auto sucursal = query(request, "sucursal_id");
            Json data = Json::array();
            for (const Json &insumo : store.list("insumos")) {
                if (!sucursal || text(field(insumo, "sucursal_id")) == *sucursal)
                    data.push_back(insumo);
            }
            return std::optional(FakeBackend::json(200, Json { { "data", data } }));
        });
    routes.add(
        "POST", R"(api/reportes/ventas-atributos)", [](const Request &request, const std::smatch &, Store &store) {
            const Json filtros = store.fields(request).value_or(Json::object());
            return std::optional(FakeBackend::json(200, Json { { "filtros", filtros }, { "data", Json::array() } }));
        });

    routes.add("GET", R"(api/dashboard/resumen)", [](const Request &request, const std::smatch &, Store &store) {
        const auto ventas = inRange(store, "ventas", request);
        std::map<std::string, double> perDay;
        for (const Json &venta : ventas)
            perDay[dayOf(venta)] += num(field(venta, "total"));
        Json series = Json::array();
        for (const auto &[day, total] : perDay)
            series.push_back(Json { { "fecha", day }, { "total", total } });
        const double egresos = sum(inRange(store, "gastos", request)) + sum(inRange(store, "compras", request));
        Json topProductos = Json::array();
        for (const Json &producto : store.list("productos")) {
            if (topProductos.size() < 5)
                topProductos.push_back(Json { { "producto", field(producto, "nombre") },
                    { "total", field(producto, "precio") }, { "cantidad", 1 } });
        }
        Json topClientes = Json::array();
        for (const Json &cliente : store.list("clientes")) {
            if (topClientes.size() < 5)
                topClientes.push_back(
                    Json { { "cliente", field(cliente, "nombre") }, { "total", 0 }, { "ventas", 0 } });
        }
        return std::optional(FakeBackend::json(200,
            Json { { "ventas", Json { { "series", series }, { "total", sum(ventas) } } },
                { "finanzas", Json { { "ingresos", sum(ventas) }, { "egresos", egresos } } },
                { "top_productos", topProductos }, { "top_clientes", topClientes } }));
    });

    routes.add("GET", R"(api/negocio-inteligente/estado)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200, intelligenceState(store)));
    });
    routes.add(
        "POST", R"(api/negocio-inteligente/reporte/generar)", [](const Request &, const std::smatch &, Store &store) {
            Json reporte = store.insert("negocio-inteligente/reportes",
                Json { { "titulo", "Reporte de crecimiento" },
                    { "contenido", "Las ventas de la semana crecieron frente a la anterior." } });
            return std::optional(
                FakeBackend::json(200, Json { { "reporte", reporte }, { "estado", intelligenceState(store) } }));
        });
    routes.add("GET", R"(api/negocio-inteligente/metas)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(FakeBackend::json(200, Json { { "metas", store.list(goals) } }));
    });
}
