#include "support/fake_demo.h"

#include "support/demo_data_sales.h"
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"
#include "support/routes_sales.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The demo's clock in Honduras time (UTC-6 all year round).
struct DemoClock {
    std::chrono::sys_seconds nowUtc;
    std::chrono::local_days today;
    std::chrono::seconds sinceMidnight;
};

DemoClock demoClock(std::chrono::system_clock::time_point nowUtc)
{
    using namespace std::chrono;
    const sys_seconds now = floor<seconds>(nowUtc);
    const local_seconds local { now.time_since_epoch() - hours(6) };
    const local_days day = floor<days>(local);
    return { now, day, local - day };
}

// "yyyy-MM-ddThh:mm:ss.000000Z" of a Honduras day and time of day.
std::string utcStamp(std::chrono::local_days day, std::chrono::seconds timeOfDay)
{
    using namespace std::chrono;
    const sys_seconds utc { (day + timeOfDay).time_since_epoch() + hours(6) };
    const sys_days utcDay = floor<days>(utc);
    const year_month_day ymd { utcDay };
    const hh_mm_ss hms { utc - utcDay };
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d.000000Z", int(ymd.year()), unsigned(ymd.month()),
        unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()));
    return out;
}

long long highestId(const Json &records)
{
    long long id = 0;
    for (const Json &r : records)
        id = std::max(id, r.value("id", 0LL));
    return id;
}

// A copy of a stored sale with its quantities times `factor`, its amounts
// worked out again as the backend would.
Json scaledSale(Json sale, int factor, bool isvInclusivo)
{
    if (sale.contains("detalles") && sale["detalles"].is_array()) {
        for (Json &line : sale["detalles"]) {
            if (line.contains("cantidad") && line["cantidad"].is_number_integer())
                line["cantidad"] = line["cantidad"].get<long long>() * factor;
            else if (line.contains("cantidad") && line["cantidad"].is_number())
                line["cantidad"] = line["cantidad"].get<double>() * factor;
            if (line.contains("subtotal") && !line["subtotal"].is_null())
                line["subtotal"] = fakekit::money(fakekit::num(line["subtotal"]) * factor);
        }
    }
    fakesales::settle(sale, isvInclusivo);
    // Copies of paid sales are paid in full, in cash.
    const double owed
        = fakekit::round2(fakekit::num(fakekit::field(sale, "total")) + fakekit::num(fakekit::field(sale, "propina")));
    if (sale.contains("pagos") && sale["pagos"].is_array() && !sale["pagos"].empty()) {
        Json pago = sale["pagos"][0];
        pago["metodo"] = "Efectivo";
        pago["monto"] = owed;
        pago["monto_entregado"] = std::max(owed, std::ceil(owed / 100) * 100);
        sale["pagos"] = Json::array({ pago });
    }
    fakesales::settle(sale, isvInclusivo);
    return sale;
}

// The number of an invoice number's last dash-separated part ("…-00000042" is 42).
long long invoiceSequence(const std::string &number)
{
    const auto dash = number.rfind('-');
    if (dash == std::string::npos || dash + 1 >= number.size())
        return 0;
    return std::strtoll(number.c_str() + dash + 1, nullptr, 10);
}

} // namespace

// The current month's business, so that the home dashboard has figures
// whatever day the demo is tried: paid sales on every day of the month up to
// today (copies of the stored paid sales, at times already past), the
// month's expenses, and the administrator's register ("Caja 2") open since
// this morning. Only the demo gets them.
void addDemoMonth(FakeBackend &backend, std::chrono::system_clock::time_point nowUtc)
{
    using namespace std::chrono;
    const DemoClock clock = demoClock(nowUtc);
    const year_month_day today { clock.today };
    const local_days firstOfMonth { today.year() / today.month() / 1 };

    const Json empresas = backend.records("empresa");
    const bool inclusivo = !empresas.empty() && fakesales::isvInclusivo(empresas[0]);
    Json ventas = backend.records("ventas");
    // Every seeded sale answers with the amounts the backend works out of its lines.
    long long invoiceNumber = 0;
    for (Json &venta : ventas) {
        // A layaway waits as "Apartado" until it is invoiced.
        if (venta.value("tipo_registro", "") == "Apartado" && venta.value("estado", "") == "Pendiente")
            venta["estado"] = "Apartado";
        fakesales::settle(venta, inclusivo);
        invoiceNumber = std::max(invoiceNumber, invoiceSequence(venta.value("numero_factura", std::string())));
    }
    std::vector<Json> paid;
    for (const Json &venta : ventas) {
        if (venta.value("estado", "") == "Facturada" && venta.value("estado_cobro", "") == "Pagada"
            && venta.value("tipo_documento", "") == "Factura")
            paid.push_back(venta);
    }
    long long ventaId = highestId(ventas);
    const long long firstNew = ventaId + 1;
    const int todayIndex = int((clock.today - firstOfMonth).count());
    for (int d = 0; d <= todayIndex && !paid.empty(); ++d) {
        const local_days day = firstOfMonth + days(d);
        const int count = 1 + (d * 7 + 3) % 4;
        for (int k = 0; k < count; ++k) {
            seconds at = hours(8) + minutes((d * 53 + k * 131) % 540);
            if (d == todayIndex) {
                // Today's sales lie in the hours already gone.
                const seconds before = clock.sinceMidnight - minutes(25 * (k + 1));
                at = std::max(seconds(minutes(k + 1)), std::min(at, before));
            }
            Json venta = scaledSale(paid[size_t(d + k) % paid.size()], 1 + (d + 2 * k) % 3, inclusivo);
            venta["id"] = ++ventaId;
            char number[32];
            std::snprintf(number, sizeof number, "000-001-01-%08lld", ++invoiceNumber);
            venta["numero_factura"] = number;
            venta["fecha"] = utcStamp(day, at);
            venta["created_at"] = venta["fecha"];
            venta["updated_at"] = venta["fecha"];
            ventas.push_back(std::move(venta));
        }
    }
    backend.seedResource("ventas", ventas);
    addSoldStock(backend, firstNew);

    // The branch's authorisation has issued every number up to the last one
    // seeded and is in force until the end of next year.
    Json cais = backend.records("cai");
    for (Json &cai : cais) {
        if (cai.value("sucursal_id", 0LL) != 1)
            continue;
        cai["numero_actual"] = std::max(cai.value("numero_actual", 0LL), invoiceNumber);
        char limit[24];
        std::snprintf(limit, sizeof limit, "%04d-12-31", int(today.year()) + 1);
        cai["fecha_limite"] = limit;
    }
    backend.seedResource("cai", cais);

    const Json sucursal { { "id", 1 }, { "nombre", "Casa Matriz" } };
    struct Expense {
        int day; // of the month, capped at today
        const char *descripcion;
        double monto;
        const char *metodo;
    };
    static const Expense expenses[]
        = { { 1, "Alquiler del local", 8500, "Transferencia" }, { 3, "Compra de café en grano", 1240, "Efectivo" },
              { 5, "Energía eléctrica", 1865.4, "Transferencia" }, { 8, "Gas para la cocina", 640, "Efectivo" },
              { 12, "Agua potable", 415, "Efectivo" }, { 15, "Pago de internet", 990, "Tarjeta" },
              { 20, "Mantenimiento de la cafetera", 1500, "Efectivo" }, { 25, "Empaques y vasos", 780, "Efectivo" } };
    Json gastos = backend.records("gastos");
    long long gastoId = highestId(gastos);
    for (const Expense &e : expenses) {
        const int d = std::min(e.day - 1, todayIndex);
        const seconds morning = hours(7) + minutes(30);
        const std::string fecha
            = utcStamp(firstOfMonth + days(d), d == todayIndex ? std::min(morning, clock.sinceMidnight) : morning);
        gastos.push_back(Json { { "id", ++gastoId }, { "fecha", fecha }, { "descripcion", e.descripcion },
            { "monto", e.monto }, { "metodo_pago", e.metodo }, { "usuario_id", 1 }, { "sucursal_id", 1 },
            { "sucursal", sucursal }, { "proveedor_id", nullptr }, { "cliente_id", nullptr },
            { "comprobante", nullptr }, { "created_at", fecha }, { "updated_at", fecha } });
    }
    backend.seedResource("gastos", gastos);

    // The administrator (employee 1) is responsible for "Caja 2".
    const Json responsable { { "id", 1 }, { "nombre", "Ana" }, { "apellido", "Martínez" } };
    Json cajas = backend.records("cajas");
    Json cajaAdmin;
    for (Json &caja : cajas) {
        if (caja.value("id", 0LL) == 2) {
            caja["responsable_id"] = 1;
            caja["responsable"] = responsable;
            cajaAdmin = caja;
        }
    }
    backend.seedResource("cajas", cajas);
    if (cajaAdmin.is_object()) {
        Json flujos = backend.records("flujo-caja");
        // Opened this morning: its day and opening time in Honduras time, as
        // an opening stores them, and its stamps in UTC.
        const seconds at = std::min(seconds(hours(7) + minutes(45)), clock.sinceMidnight);
        const std::string apertura = utcStamp(clock.today, at);
        const std::chrono::year_month_day ymd { clock.today };
        const hh_mm_ss hms { at };
        char fecha[16], hora[16];
        std::snprintf(
            fecha, sizeof fecha, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", int(hms.hours().count()), int(hms.minutes().count()),
            int(hms.seconds().count()));
        flujos.push_back(Json { { "id", highestId(flujos) + 1 }, { "caja_id", 2 },
            { "caja",
                Json { { "id", 2 }, { "nombre", cajaAdmin.value("nombre", "Caja 2") }, { "responsable_id", 1 },
                    { "responsable", responsable } } },
            { "sucursal_id", 1 }, { "usuario_id", 1 }, { "saldo_inicial", "1000.00" }, { "saldo_final", nullptr },
            { "estado", "Abierta" }, { "fecha", fecha }, { "hora_apertura", hora }, { "hora_cierre", nullptr },
            { "closed_at", nullptr }, { "created_at", apertura }, { "updated_at", apertura } });
        backend.seedResource("flujo-caja", flujos);
    }

    // The plans sold to customers and a few subscriptions around today: one
    // due in a few days, one overdue (its late fee applies) and one suspended.
    const auto isoDay = [](std::chrono::local_days day) {
        const std::chrono::year_month_day ymd { day };
        char out[16];
        std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        return std::string(out);
    };
    const std::string stamp = utcStamp(clock.today, std::chrono::hours(8));
    const auto plan = [&](long long id, const char *nombre, const char *descripcion, double precio, int meses,
                          double mora, long long impuesto, bool activo) {
        return Json { { "id", id }, { "nombre", nombre }, { "descripcion", descripcion }, { "precio_mensual", precio },
            { "intervalo_meses", meses }, { "tasa_mora", mora }, { "impuesto_id", impuesto }, { "activo", activo },
            { "created_at", stamp }, { "updated_at", stamp } };
    };
    backend.seedResource("suscripciones-clientes/planes",
        Json::array({ plan(1, "Mantenimiento mensual", "Visita técnica y soporte remoto", 850, 1, 75, 1, true),
            plan(2, "Soporte trimestral", "Tres meses de soporte en horario de oficina", 2250, 3, 150, 1, true),
            plan(3, "Plan anual 2023", "Ya no se ofrece", 9000, 12, 0, 3, false) }));
    using std::chrono::days;
    const auto suscripcion = [&](long long id, long long cliente, long long planId, int startOffset, int dueOffset,
                                 const char *estado, Json monto) {
        return Json { { "id", id }, { "cliente_id", cliente }, { "plan_id", planId },
            { "fecha_inicio", isoDay(clock.today + days(startOffset)) },
            { "proximo_pago", isoDay(clock.today + days(dueOffset)) }, { "dia_cobro", nullptr },
            { "monto_personalizado", monto }, { "aplicar_mora", true }, { "estado", estado }, { "notas", nullptr },
            { "created_at", stamp }, { "updated_at", stamp } };
    };
    backend.seedResource("suscripciones-clientes",
        Json::array({ suscripcion(1, 6, 1, -60, 5, "Activo", nullptr), suscripcion(2, 5, 2, -100, -10, "Activo", 2000),
            suscripcion(3, 2, 1, -200, -40, "Suspendido", nullptr) }));
}

void addPlatformOperator(FakeBackend &backend)
{
    // The demo administrator's rights, under the operator's own name.
    Json operador = backend.userRecord("admin").value_or(Json::object());
    operador["id"] = 90;
    operador["name"] = "Operador Velto";
    operador["username"] = "operador";
    operador["email"] = "operaciones@velto.test";
    operador["empleado_id"] = nullptr;
    operador["sucursal_id"] = 1;
    operador.erase("empleado");
    backend.addUser("operador", "operador123", operador, "master", true);
    Json roles = Json::array();
    for (const Json &role : fakekit::field(operador, "roles"))
        roles.push_back(role);
    backend.addTenant("master",
        newCompanyRecords("Plataforma Velto", operador, "operaciones@velto.test", "", roles,
            backend.records("impuestos"), backend.records("monedas")));
}
