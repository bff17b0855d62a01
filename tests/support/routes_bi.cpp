// The business-intelligence endpoints of the demo backend, answered as the
// real one does: the business goals with the progress the backend works out
// (from the stored sales when no current value was given), the growth
// assistant's state with its daily quota of reports and the report it
// writes from the stored sales and customers, and the customers who hold a
// balance in their favour.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

// Answers the goals, the assistant's reports and the customers' balances from the lists kept in
// the Store. Goals come in through biReadGoal and go out through biShown, which works out
// progress, colour and employee name on each reading, so these follow the sales without being
// stored. Reports are stored with their Honduras time, and the daily quota is a count of those
// stamped today, with no counter of its own. Days are handled as "YYYY-MM-DD" text, whose
// alphabetical order is also their order in time.
void installBusinessIntelligenceRoutes(FakeRouteTable &routes);

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace fakekit;

namespace {

// The same name serves to list, find and insert goals and to look up their column types, so the
// uses have to change together.
const char *const biGoals = "negocio-inteligente/metas";
const char *const biReports = "negocio-inteligente/reportes";
// Read both by the quota shown to the client and by the route that refuses a further report, which
// keeps the two in agreement.
constexpr int biDailyLimit = 3;

std::string biLower(std::string value)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of accented letters can be.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value;
}

std::string biTrim(const std::string &value)
{
    const auto first = value.find_first_not_of(" \t\r\n");
    // Text of blanks only has no first position to cut from, so it returns empty here.
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// Today and now in Honduras (UTC-6, no daylight saving).
std::string biHondurasNow(const char *format)
{
    // Shifting the clock by six hours and then reading it as UTC makes the result independent of
    // the machine's own time zone. At 03:00 UTC on the 10th this gives 21:00 on the 9th.
    const std::time_t when = std::time(nullptr) - 6 * 3600;
    std::tm utc {};
    gmtime_r(&when, &utc);
    // The longest format used here, date and time, takes 19 characters and the closing null, so it
    // fits.
    char buffer[40];
    std::strftime(buffer, sizeof buffer, format, &utc);
    return buffer;
}

std::string biDayOf(const Json &record)
{
    // The sale's own date wins; the creation time stands in only when that date is empty.
    const std::string fecha = text(field(record, "fecha"));
    return hondurasDay(fecha.empty() ? text(field(record, "created_at")) : fecha);
}

bool biCounts(const Json &venta)
{
    // Only voided sales are left out. Any other state counts.
    return text(field(venta, "estado")) != "Anulada";
}

// What a goal has reached between its dates, by its type: the amount sold,
// the customers who bought, or the units sold.
double biReached(const Json &meta, Store &store)
{
    const std::string desde = text(field(meta, "fecha_inicio"));
    const std::string hasta = text(field(meta, "fecha_fin"));
    const std::string tipo = text(field(meta, "tipo"));
    double total = 0;
    std::set<std::string> clientes;
    for (const Json &venta : store.list("ventas")) {
        const std::string day = biDayOf(venta);
        // Both ends are included, and an empty date leaves its side open. For a goal from
        // 2024-01-01 to 2024-01-31, a sale on the 31st counts and one on February 1st does not.
        if (!biCounts(venta) || (!desde.empty() && day < desde) || (!hasta.empty() && day > hasta))
            continue;
        if (tipo == "clientes") {
            // The set counts each customer once: sales to customers 4, 4 and 9 give 2. Sales
            // without a customer add nothing.
            if (!field(venta, "cliente_id").is_null())
                clientes.insert(text(field(venta, "cliente_id")));
        } else if (tipo == "productos") {
            const Json &detalles = field(venta, "detalles");
            if (detalles.is_array()) {
                for (const Json &linea : detalles)
                    total += num(field(linea, "cantidad"));
            }
        } else {
            // Every type other than the two above lands here and adds up the amounts sold.
            total += num(field(venta, "total"));
        }
    }
    return tipo == "clientes" ? double(clientes.size()) : round2(total);
}

// A goal as the backend shows it: its current value, progress, status colour
// and the assigned employee's name.
Json biShown(const Json &meta, Store &store)
{
    Json shown = meta;
    const double objetivo = num(field(meta, "valor_objetivo"));
    // A stored current value wins over the sales, even when it is 0; only null makes the backend
    // work it out.
    const double actual
        = field(meta, "valor_actual").is_null() ? biReached(meta, store) : num(field(meta, "valor_actual"));
    // The target may be 0, since biReadGoal accepts it, so the division is guarded. 30 out of 120
    // gives 25, and the result is not capped: 150 out of 100 gives 150.
    const double progreso = objetivo > 0 ? round2(actual / objetivo * 100.0) : 0.0;
    // What the backend works out stands in the decimal column's form too.
    if (field(meta, "valor_actual").is_null())
        shown["valor_actual"] = money(actual);
    shown["progreso"] = progreso;
    // With the bounds included, 100 is green, 50 is yellow and 49.99 is red. A goal marked
    // "Cumplida" is green whatever its progress.
    shown["color_estado"] = (progreso >= 100 || text(field(meta, "estado")) == "Cumplida") ? "verde"
        : progreso >= 50                                                                   ? "amarillo"
                                                                                           : "rojo";
    shown["asignado_nombre"] = nullptr;
    if (const auto empleado = idOf(field(meta, "asignado_a"))) {
        // An assigned employee whose record is not found leaves the name null instead of failing
        // the goal.
        if (const Json *e = store.find("empleados", *empleado))
            shown["asignado_nombre"] = biTrim(text(field(*e, "nombre")) + " " + text(field(*e, "apellido")));
    }
    return shown;
}

Json biGoalsShown(Store &store)
{
    Json list = Json::array();
    for (const Json &meta : store.list(biGoals))
        list.push_back(biShown(meta, store));
    return list;
}

// The goal's fields from a creation or an update in their columns' types, or
// the refusal.
std::optional<Reply> biReadGoal(Json body, Store &store, Json &into)
{
    // "body" is the function's own copy, so typeFields can work on it without reaching the caller.
    // The id in "into" tells which goal is being edited.
    if (auto refused = fakecolumns::typeFields(biGoals, body, store, idOf(field(into, "id"))))
        return refused;
    const std::string nombre = biTrim(text(field(body, "nombre")));
    if (nombre.empty())
        return invalid("nombre", "El nombre es obligatorio.");
    const Json &objetivo = field(body, "valor_objetivo");
    if (objetivo.is_null() || num(objetivo) < 0)
        return invalid("valor_objetivo", "El valor objetivo debe ser un número no negativo.");
    const std::string tipo = text(field(body, "tipo"));
    if (tipo != "ventas" && tipo != "clientes" && tipo != "productos")
        return invalid("tipo", "El tipo seleccionado no es válido.");
    const std::string inicio = text(field(body, "fecha_inicio"));
    const std::string fin = text(field(body, "fecha_fin"));
    if (inicio.empty() || fin.empty())
        return invalid("fecha_inicio", "Las fechas de inicio y fin son obligatorias.");
    // A state that is not given becomes "Activa", on an update as well, because it is not taken
    // over from "into".
    const std::string estado = field(body, "estado").is_null() ? "Activa" : text(field(body, "estado"));
    if (estado != "Activa" && estado != "Pausada" && estado != "Cumplida")
        return invalid("estado", "El estado seleccionado no es válido.");
    const Json &asignado = field(body, "asignado_a");
    // No employee at all is fine; one that is given must have a readable id and exist.
    if (!asignado.is_null() && (!idOf(asignado) || !store.find("empleados", *idOf(asignado))))
        return invalid("asignado_a", "El empleado asignado no existe.");
    const Json &actual = field(body, "valor_actual");
    if (!actual.is_null() && num(actual) < 0)
        return invalid("valor_actual", "El valor actual debe ser un número no negativo.");
    // Writing starts only after the last check, so a refused body leaves "into" as it was.
    into["nombre"] = nombre;
    into["tipo"] = tipo;
    into["valor_objetivo"] = objetivo;
    // Null is stored as such, so an update that sends no current value puts the goal back to being
    // worked out from the sales.
    into["valor_actual"] = actual;
    into["asignado_a"] = asignado;
    into["fecha_inicio"] = inicio;
    into["fecha_fin"] = fin;
    into["estado"] = estado;
    return std::nullopt;
}

int biUsedToday(Store &store)
{
    const std::string today = biHondurasNow("%Y-%m-%d");
    int used = 0;
    for (const Json &reporte : store.list(biReports)) {
        // The first ten characters of the stamp are its day, already in Honduras time, so the
        // count starts again at midnight there.
        if (text(field(reporte, "fecha_generacion")).substr(0, 10) == today)
            ++used;
    }
    return used;
}

Json biTodaysReport(Store &store)
{
    const std::string today = biHondurasNow("%Y-%m-%d");
    const Json &reports = store.list(biReports);
    // Read from the end, so of several reports stamped today the one furthest down the list is
    // returned.
    for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
        if (text(field(*it, "fecha_generacion")).substr(0, 10) == today)
            return *it;
    }
    // Becomes a JSON null, which tells the client there is no report today.
    return nullptr;
}

Json biQuota(Store &store)
{
    const int used = biUsedToday(store);
    // Should more reports than the limit be stored for today, say 4, this gives 0 rather than -1.
    const int left = std::max(0, biDailyLimit - used);
    return Json { { "limite_diario", biDailyLimit }, { "usados_hoy", used }, { "disponibles_hoy", left },
        { "puede_generar", left > 0 } };
}

long long biDaysBetween(const std::string &from, const std::string &to)
{
    const auto epochDay = [](const std::string &day) -> long long {
        std::tm tm {};
        if (day.size() < 10 || !strptime(day.substr(0, 10).c_str(), "%Y-%m-%d", &tm))
            return 0;
        // timegm reads the date as midnight UTC, so the division by 86400 is exact and no clock
        // change can shift a day. From 2024-02-28 to 2024-03-01 is 2 days.
        return static_cast<long long>(timegm(&tm) / 86400);
    };
    // A purchase dated after "to" counts as 0 days ago.
    return std::max(0LL, epochDay(to) - epochDay(from));
}

// The report the assistant writes from the stored sales and customers.
Json biWriteReport(Store &store)
{
    struct Buyer {
        std::string name;
        double total = 0;
        std::string last;
    };
    // Keyed by customer id, so two customers with the same name keep separate totals.
    std::map<std::string, Buyer> buyers;
    double vendido = 0;
    int ventas = 0;
    for (const Json &venta : store.list("ventas")) {
        if (!biCounts(venta))
            continue;
        // Added before the walk-in customer is skipped, so the overall figures cover those sales
        // although the ranking does not.
        vendido += num(field(venta, "total"));
        ++ventas;
        const std::string id = text(field(venta, "cliente_id"));
        const std::string name = text(field(field(venta, "cliente"), "nombre"));
        // The walk-in customer is nobody to call back.
        if (id.empty() || name.empty() || name == "Consumidor Final")
            continue;
        Buyer &b = buyers[id];
        b.name = name;
        b.total += num(field(venta, "total"));
        // Keeps the latest day whatever order the sales are stored in.
        b.last = std::max(b.last, biDayOf(venta));
    }
    std::vector<Buyer> ranked;
    for (const auto &[id, b] : buyers)
        ranked.push_back(b);
    // Equal totals keep the map's order, which is that of the ids as text, so the same sales give
    // the same ranking every time.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Buyer &a, const Buyer &b) { return a.total > b.total; });
    const std::string today = biHondurasNow("%Y-%m-%d");
    Json prioritarios = Json::array();
    // At most ten customers are listed, and the first two by amount are "VIP".
    for (size_t i = 0; i < ranked.size() && i < 10; ++i) {
        prioritarios.push_back(Json { { "cliente", ranked[i].name }, { "prioridad", i < 2 ? "VIP" : "Alta" },
            { "dias_sin_compra", biDaysBetween(ranked[i].last, today) },
            { "total_comprado", round2(ranked[i].total) } });
    }
    char resumen[400];
    std::snprintf(resumen, sizeof resumen,
        "Resumen del negocio: %d ventas registradas por L. %.2f en total.\n"
        "Recomendación: contacta a tus clientes prioritarios y revisa el avance de tus metas activas.",
        ventas, round2(vendido));
    std::string contenido = resumen;
    // The name is appended outside the fixed buffer, so a long one is not cut. Without any ranked
    // customer there is no front() to read.
    if (!ranked.empty())
        contenido += "\nTu mejor cliente es " + ranked.front().name + ".";
    // biUsedToday and biTodaysReport take the day from the start of this stamp, so it has to keep
    // the date first and in this form.
    return Json { { "contenido", contenido }, { "fecha_generacion", biHondurasNow("%Y-%m-%d %H:%M:%S") },
        { "datos_crudos",
            Json { { "clientes_prioritarios", prioritarios }, { "total_vendido", round2(vendido) },
                { "ventas", ventas } } } };
}

// The needle must already be in lower case, since only the customer's fields are lowered here. One
// match in any of the four fields is enough.
bool biMatches(const Json &cliente, const std::string &needle)
{
    if (needle.empty())
        return true;
    for (const char *key : { "nombre", "dni", "telefono", "email" }) {
        if (biLower(text(field(cliente, key))).find(needle) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

void installBusinessIntelligenceRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/negocio-inteligente/metas)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(ok(Json { { "metas", biGoalsShown(store) } }));
    });
    routes.add("POST", R"(api/negocio-inteligente/metas/store)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const std::optional<Json> body = store.fields(request);
            Json meta = Json::object();
            if (auto refused = biReadGoal(body.value_or(Json::object()), store, meta))
                return refused;
            const Json stored = store.insert(biGoals, std::move(meta));
            return ok(Json { { "message", "Meta creada correctamente." }, { "meta", biShown(stored, store) } }, 201);
        });
    routes.add("POST", R"(api/negocio-inteligente/metas/update/(\d+))",
        [](const Request &request, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json *meta = store.find(biGoals, matchId(match));
            if (!meta)
                return failure(404, "Meta no encontrada.");
            const std::optional<Json> body = store.fields(request);
            // A copy is edited and put back only once accepted. It also carries over what
            // biReadGoal does not write, such as the id.
            Json changed = *meta;
            if (auto refused = biReadGoal(body.value_or(Json::object()), store, changed))
                return refused;
            changed["updated_at"] = Store::now();
            *meta = changed;
            return ok(Json { { "message", "Meta actualizada correctamente." }, { "meta", biShown(*meta, store) } });
        });
    routes.add("DELETE", R"(api/negocio-inteligente/metas/(\d+))",
        [](const Request &, const std::smatch &match, Store &store) -> std::optional<Reply> {
            Json &list = store.list(biGoals);
            const long long id = matchId(match);
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (idOf(field(*it, "id")) == id) {
                    // Erasing invalidates the iterator, so the handler must return here rather
                    // than go on with the loop.
                    list.erase(it);
                    return ok(Json { { "message", "Meta eliminada correctamente." } });
                }
            }
            return failure(404, "Meta no encontrada.");
        });

    routes.add("GET", R"(api/negocio-inteligente/estado)", [](const Request &, const std::smatch &, Store &store) {
        Json estado = biQuota(store);
        estado["reporte_hoy"] = biTodaysReport(store);
        estado["metas"] = biGoalsShown(store);
        return std::optional(ok(estado));
    });
    routes.add("POST", R"(api/negocio-inteligente/reporte/generar)",
        [](const Request &, const std::smatch &, Store &store) -> std::optional<Reply> {
            // Checked before anything is written, so a refused request leaves no report behind to
            // count against the quota.
            if (biUsedToday(store) >= biDailyLimit)
                return failure(429, "Alcanzaste el límite diario de reportes. Intenta de nuevo mañana.");
            const Json reporte = store.insert(biReports, biWriteReport(store));
            // Worked out after the insert, so it includes the new report: with one already made
            // today, the reply says 2 used and 1 left.
            Json reply = biQuota(store);
            reply["reporte"] = reporte;
            reply["metas"] = biGoalsShown(store);
            return ok(reply);
        });

    routes.add(
        "GET", R"(api/reportes/clientes-saldo-favor)", [](const Request &request, const std::smatch &, Store &store) {
            // Trimmed and lowered here because biMatches expects it; a search of blanks only
            // becomes empty and matches every customer.
            const std::string needle = biLower(biTrim(query(request, "q").value_or("")));
            Json data = Json::array();
            double total = 0;
            for (const Json &cliente : store.list("clientes")) {
                const double saldo = num(field(cliente, "saldo"));
                // Up to half a cent is treated as no balance, so 0.004 left by rounding is skipped
                // and 0.01 is listed.
                if (saldo <= 0.005 || !biMatches(cliente, needle))
                    continue;
                // Only listed customers are added, so the total follows the search. The plain
                // numbers are summed and formatted once at the end.
                total += saldo;
                data.push_back(Json { { "id", field(cliente, "id") }, { "nombre", field(cliente, "nombre") },
                    { "dni", field(cliente, "dni") }, { "telefono", field(cliente, "telefono") },
                    { "email", field(cliente, "email") }, { "tipo_cliente", field(cliente, "tipo_cliente") },
                    { "credito", money(num(field(cliente, "credito"))) }, { "saldo", money(saldo) } });
            }
            return std::optional(ok(Json { { "data", data },
                { "resumen", Json { { "total_clientes", data.size() }, { "total_saldo_favor", money(total) } } } }));
        });
}
