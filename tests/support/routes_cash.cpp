// The fake backend's registers and cash flows: the register list with its
// branch and register filters, a register as stored, the flow list, a flow,
// its open-flow check, opening, counting and closing. A flow's summary is
// worked out as the backend does: the money its till took, by method (the
// record of money received, fake_payments.h), the sales its user invoiced
// meanwhile for reference, and the branch's outgoings of the same time; the
// cash expected is the opening balance plus the cash taken less the cash
// paid out.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_payments.h"
#include "support/fake_routes.h"

#include <cstdio>
#include <ctime>

using namespace fakekit;

namespace {

using Store = FakeBackend::Store;

// Returns a pointer into the store's own list, so a caller can use it only until that list gains
// or loses a record. The first open flow of the register wins; opening refuses a second one.
Json *openFlowOf(Store &store, const std::optional<long long> &cajaId)
{
    for (Json &flow : store.list("flujo-caja")) {
        if (idOf(field(flow, "caja_id")) == cajaId && text(field(flow, "estado")) == "Abierta")
            return &flow;
    }
    return nullptr;
}

// The backend takes an amount as a plain decimal number ("1500.00", 1500);
// grouping commas or letters are refused, not read as something else.
std::optional<double> amountOf(const Json &value)
{
    // A JSON number is taken as it is, sign included; the callers that need a balance of 0 or more
    // test that themselves.
    if (value.is_number())
        return value.get<double>();
    const std::string t = text(value);
    if (t.empty())
        return std::nullopt;
    // strtod stops at the first character it can't use, so the whole text was a number only when
    // end reaches the terminator. "1500.00" gives 1500, while "1,500.00" stops at the comma after
    // 1 and is refused.
    char *end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The finite check turns away "inf", "nan" and numbers too large for a double, which strtod
    // reads without stopping short.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Honduras wall clock (UTC-6) of now: its date and its time of day.
std::pair<std::string, std::string> hondurasNow()
{
    // The shift is applied to the seconds and the result is then broken down as UTC, so the
    // machine's own time zone plays no part. At 03:30 UTC the shifted clock reads 21:30 of the day
    // before, and the date goes back with it.
    const std::time_t local = std::time(nullptr) - 6 * 3600;
    std::tm tm {};
    gmtime_r(&local, &tm);
    char day[16], time[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    std::strftime(time, sizeof time, "%H:%M:%S", &tm);
    return { day, time };
}

// The start is excluded and the end included. A flow opened at 14:00:00 leaves out a stamp of
// 14:00:00 and takes one of 14:00:01. An empty to sets no upper limit, which is the case of a flow
// still open, and an empty stamp is never within.
bool within(const std::string &stamp, const std::string &from, const std::string &to)
{
    // Every stamp the demo stores is "yyyy-MM-ddTHH:mm:ss.000000Z": they sort
    // as text. What was recorded before the opening, or in its same second,
    // belongs to the day before it.
    return !stamp.empty() && stamp > from && (to.empty() || stamp <= to);
}

// The flow's summary. The money is what its till took while it was open,
// as the record of money received holds it: every payment its user took at
// its branch (a sale's, a layaway's deposit, a partial payment, a
// subscription charge) less what was given back meanwhile, whenever the sale
// itself was made or invoiced. The sales are those invoiced meanwhile, for
// reference; the outgoings are the branch's expenses and purchases of the
// same time.
Json summaryOf(Store &store, const Json &flow)
{
    const std::string from = text(field(flow, "created_at"));
    const std::string to = text(field(flow, "closed_at"));
    const Json sucursal = field(flow, "sucursal_id");
    const Json usuario = field(flow, "usuario_id");
    // The money comes from the payment record by flow id, not from adding up the sales below, so
    // the amounts collected and the amounts invoiced may differ: a credit sale adds to the second
    // without any payment.
    const fakepayments::Collected taken = fakepayments::ofFlow(store, idOf(field(flow, "id")).value_or(0));
    // The record counts in whole cents; dividing by 100 gives the unit the other amounts use, so
    // 12550 becomes 125.50.
    const double efectivo = static_cast<double>(taken.of("Efectivo")) / 100.0;
    const double tarjeta = static_cast<double>(taken.of("Tarjeta")) / 100.0;
    const double transferencia = static_cast<double>(taken.of("Transferencia")) / 100.0;
    // The total collected has its own counter and isn't the sum of the three methods above.
    const double cobrado = static_cast<double>(taken.cents) / 100.0;
    // A sale invoiced in a till is that till's; a seeded one, its user's at
    // its branch when its moment falls in the flow.
    const auto invoicedHere = [&](const Json &sale) {
        // The presence of the key decides. A sale that carries it is compared by till alone and is
        // never tried against branch, user and time, so it can't slip into another flow open at
        // the same moment.
        if (sale.contains("flujo_caja_id"))
            return idOf(field(sale, "flujo_caja_id")) == idOf(field(flow, "id"));
        return idOf(field(sale, "sucursal_id")) == idOf(sucursal) && idOf(field(sale, "usuario_id")) == idOf(usuario)
            && within(text(field(sale, "fecha")), from, to);
    };
    // Each invoiced sale goes into ventas and into exactly one of the other two, so contado plus
    // credito equals ventas. Whatever isn't "Credito" counts as contado, a sale without payment
    // terms included.
    double ventas = 0, contado = 0, credito = 0;
    for (const Json &sale : store.list("ventas")) {
        if (text(field(sale, "estado")) != "Facturada" || !invoicedHere(sale))
            continue;
        const double total = num(field(sale, "total"));
        ventas += total;
        (text(field(sale, "condicion_pago")) == "Credito" ? credito : contado) += total;
    }
    // gastos holds every expense of the period and gastosEfectivo the part paid in cash; only the
    // second lowers the cash expected in the till.
    double gastos = 0, gastosEfectivo = 0;
    for (const Json &gasto : store.list("gastos")) {
        // Paid out when it was recorded: its "fecha" may be a bare day.
        const std::string at
            = text(field(gasto, "created_at")).empty() ? text(field(gasto, "fecha")) : text(field(gasto, "created_at"));
        // Expenses are matched by branch and time, not by till or user, so two flows open together
        // at one branch both show the same expense.
        if (idOf(field(gasto, "sucursal_id")) != idOf(sucursal) || !within(at, from, to))
            continue;
        gastos += num(field(gasto, "monto"));
        if (text(field(gasto, "metodo_pago")) == "Efectivo")
            gastosEfectivo += num(field(gasto, "monto"));
    }
    double compras = 0, comprasEfectivo = 0;
    for (const Json &compra : store.list("compras")) {
        // A cancelled purchase is left out whatever its date. The moment that counts is
        // created_at, with no other date to fall back on.
        if (text(field(compra, "estado")) == "Anulada" || idOf(field(compra, "sucursal_id")) != idOf(sucursal)
            || !within(text(field(compra, "created_at")), from, to))
            continue;
        compras += num(field(compra, "total"));
        if (text(field(compra, "metodo_pago")) == "Efectivo")
            comprasEfectivo += num(field(compra, "total"));
    }
    // With an opening balance of 500, 1200 taken in cash, 150 of cash expenses and 50 of cash
    // purchases, the till should hold 1500. Card and transfer money never enters this figure.
    const double esperado = round2(num(field(flow, "saldo_inicial")) + efectivo - gastosEfectivo - comprasEfectivo);
    Json resumen { { "efectivo_total", money(efectivo) }, { "transferencia_total", money(transferencia) },
        { "tarjeta_total", money(tarjeta) }, { "total_cobrado", money(cobrado) }, { "total_ventas", money(ventas) },
        { "ventas_contado_total", money(contado) }, { "ventas_credito_total", money(credito) },
        { "gastos_total", money(gastos) }, { "gastos_efectivo_total", money(gastosEfectivo) },
        { "compras_total", money(compras) }, { "compras_efectivo_total", money(comprasEfectivo) },
        { "efectivo_esperado", money(esperado) } };
    // The difference exists only once a final balance is stored. It is counted less expected: 1480
    // counted against 1500 expected gives -20, so a shortage is negative and a surplus positive.
    if (!field(flow, "saldo_final").is_null())
        resumen["diferencia_efectivo"] = money(num(field(flow, "saldo_final")) - esperado);
    return resumen;
}

// A flow as the backend shows it: its register and its summary.
Json shown(Store &store, const Json &flow)
{
    // Works on a copy, so the register and the summary joined here are never written back to the
    // store and are worked out afresh for each reply.
    Json out = flow;
    if (const auto cajaId = idOf(field(flow, "caja_id"))) {
        // When the register no longer exists the flow is still shown, just without this block. The
        // responsible person is taken as saved on the register, not looked up again among the
        // employees.
        if (const Json *caja = store.find("cajas", *cajaId))
            out["caja"] = Json { { "id", (*caja)["id"] }, { "nombre", field(*caja, "nombre") },
                { "responsable_id", field(*caja, "responsable_id") }, { "responsable", field(*caja, "responsable") } };
    }
    out["resumen"] = summaryOf(store, flow);
    return out;
}

// A register's branch and responsible as the list shows them.
void linkCaja(Store &store, Json &caja)
{
    // The links are written into the caja passed in. The read routes pass a copy, while saveCaja
    // passes the record about to be stored, so there they are saved with it. A branch id that
    // finds no record gives a null sucursal.
    if (const auto sucursal = idOf(field(caja, "sucursal_id"))) {
        const Json *branch = store.find("sucursales", *sucursal);
        caja["sucursal"] = branch ? Json { { "id", *sucursal }, { "nombre", field(*branch, "nombre") } } : Json();
    }
    // A register without a responsible has the column all the same.
    if (!caja.contains("responsable_id"))
        caja["responsable_id"] = nullptr;
    // A missing id and an id that finds no employee end the same way, with a null responsable, so
    // the key is there in both cases.
    const auto responsable = idOf(field(caja, "responsable_id"));
    const Json *empleado = responsable ? store.find("empleados", *responsable) : nullptr;
    caja["responsable"] = empleado ? Json { { "id", *responsable }, { "nombre", field(*empleado, "nombre") },
        { "usuario_id", field(*empleado, "usuario_id") } }
                                   : Json();
}

// Fills caja from the request, or returns the refusal. Both checks come before the first write, so
// a refused caja is left as it was given.
std::optional<Reply> saveCaja(Store &store, const Json &fields, Json &caja)
{
    const std::string nombre = text(field(fields, "nombre"));
    // An empty name and one made only of spaces both give npos here. The check reads the request
    // and not the stored register, so an update has to send the name and the branch again too.
    if (nombre.find_first_not_of(' ') == std::string::npos)
        return invalid("nombre", "El nombre es obligatorio.");
    if (!idOf(field(fields, "sucursal_id")))
        return invalid("sucursal_id", "La sucursal es obligatoria.");
    // Only these four keys pass from the request to the record; anything else sent is dropped. A
    // key that wasn't sent keeps its present value on an update.
    for (const char *key : { "nombre", "sucursal_id", "estado", "responsable_id" }) {
        if (fields.contains(key))
            caja[key] = fields[key];
    }
    // Covers a new register sent without a state as well as one whose state was sent empty.
    if (text(field(caja, "estado")).empty())
        caja["estado"] = "Activa";
    // Has to follow the copying above, since the branch and responsible person shown are looked up
    // from the ids just set.
    linkCaja(store, caja);
    return std::nullopt;
}

} // namespace

// The handlers that declare no return type have it deduced, so each of their returns must be an
// optional Reply; that is why plain replies are wrapped in std::optional.
void installCashRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/cajas)", [](const Request &request, const std::smatch &, Store &store) {
        const auto sucursal = query(request, "sucursal_id");
        const auto caja = query(request, "caja_id");
        // Folding both sides through QString makes the search ignore case for accented letters
        // too, so "CAJÓN" finds "Cajón". A search of blanks alone is trimmed to nothing and
        // filters nothing.
        const QString q = QString::fromStdString(query(request, "q").value_or("")).trimmed().toCaseFolded();
        std::vector<Json> matching;
        for (const Json &record : store.list("cajas")) {
            // The filter arrives as text; wrapping it in Json sends it through the same idOf as
            // the stored id, so the two are compared as ids and not as text against number.
            if (sucursal && idOf(field(record, "sucursal_id")) != idOf(Json(*sucursal)))
                continue;
            if (caja && idOf(field(record, "id")) != idOf(Json(*caja)))
                continue;
            if (!q.isEmpty() && !QString::fromStdString(text(field(record, "nombre"))).toCaseFolded().contains(q))
                continue;
            Json row = record;
            linkCaja(store, row);
            matching.push_back(std::move(row));
        }
        return std::optional(ok(page(matching, request, 20)));
    });
    routes.add("GET", R"(api/cajas/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *caja = store.find("cajas", std::stoll(m[1]));
        if (!caja)
            return std::optional(failure(404, "Caja no encontrada."));
        Json shownCaja = *caja;
        linkCaja(store, shownCaja);
        return std::optional(ok(shownCaja));
    });
    routes.add("POST", R"(api/cajas/store)", [](const Request &request, const std::smatch &, Store &store) {
        Json fields = store.fields(request).value_or(Json::object());
        // typeFields receives the same object that saveCaja reads next, and its refusal comes
        // first. A creation passes no id, where the update passes the id of the register being
        // changed.
        if (auto refused = fakecolumns::typeFields("cajas", fields, store, std::nullopt))
            return refused;
        Json caja = Json::object();
        if (auto refused = saveCaja(store, fields, caja))
            return refused;
        const Json &stored = store.insert("cajas", std::move(caja));
        return std::optional(ok(Json { { "message", "Caja creada" }, { "data", stored } }, 201));
    });
    routes.add("POST", R"(api/cajas/update/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        Json *caja = store.find("cajas", std::stoll(m[1]));
        if (!caja)
            return std::optional(failure(404, "Caja no encontrada."));
        Json fields = store.fields(request).value_or(Json::object());
        if (auto refused = fakecolumns::typeFields("cajas", fields, store, matchId(m)))
            return refused;
        // The edit is made on a copy and assigned only once saveCaja has accepted it, so a refused
        // update leaves the stored register unchanged.
        Json edited = *caja;
        if (auto refused = saveCaja(store, fields, edited))
            return refused;
        *caja = edited;
        return std::optional(ok(Json { { "message", "Caja actualizada" }, { "data", *caja } }));
    });

    routes.add("GET", R"(api/flujo-caja)", [](const Request &request, const std::smatch &, Store &store) {
        const auto estado = query(request, "estado");
        const auto caja = query(request, "caja_id");
        const auto sucursal = query(request, "sucursal_id");
        std::vector<Json> matching;
        const Json &flows = store.list("flujo-caja");
        // Newest first.
        for (auto it = flows.rbegin(); it != flows.rend(); ++it) {
            const Json &flow = *it;
            // An estado sent empty counts as no filter at all, so a form can send the field with
            // nothing chosen.
            if (estado && !estado->empty() && text(field(flow, "estado")) != *estado)
                continue;
            if (caja && idOf(field(flow, "caja_id")) != idOf(Json(*caja)))
                continue;
            if (sucursal && idOf(field(flow, "sucursal_id")) != idOf(Json(*sucursal)))
                continue;
            Json row = flow;
            // A list row carries only the register's id and name and has no summary, unlike the
            // flow that shown() builds for the single-flow routes.
            if (const auto cajaId = idOf(field(flow, "caja_id"))) {
                if (const Json *record = store.find("cajas", *cajaId))
                    row["caja"] = Json { { "id", *cajaId }, { "nombre", field(*record, "nombre") } };
            }
            matching.push_back(std::move(row));
        }
        return std::optional(ok(page(matching, request, 20)));
    });
    routes.add("GET", R"(api/flujo-caja/actual)", [](const Request &request, const std::smatch &, Store &store) {
        // A register without an open flow isn't an error: the reply succeeds with an empty object,
        // and the caller tells the two apart by its content.
        const Json *flow = openFlowOf(store, idOf(Json(query(request, "caja_id").value_or(""))));
        return std::optional(ok(flow ? shown(store, *flow) : Json::object()));
    });
    routes.add("GET", R"(api/flujo-caja/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *flow = store.find("flujo-caja", std::stoll(m[1]));
        return std::optional(flow ? ok(shown(store, *flow)) : failure(404, "Flujo no encontrado."));
    });
    routes.add("GET", R"(api/flujo-caja/conteo/(\d+))",
        [](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
            const Json *flow = store.find("flujo-caja", std::stoll(m[1]));
            if (!flow)
                return failure(404, "Flujo no encontrado.");
            const Json flujo = shown(store, *flow);
            // This refers into flujo, which must outlive the reply built below. The keys read from
            // it are ones summaryOf sets for every flow.
            const Json &resumen = flujo["resumen"];
            return ok(Json { { "flujo_id", (*flow)["id"] }, { "caja", field(flujo, "caja") },
                { "fecha", field(*flow, "fecha") }, { "hora_apertura", field(*flow, "hora_apertura") },
                { "created_at", field(*flow, "created_at") }, { "saldo_inicial", field(*flow, "saldo_inicial") },
                { "efectivo_total", resumen["efectivo_total"] },
                { "transferencia_total", resumen["transferencia_total"] },
                { "tarjeta_total", resumen["tarjeta_total"] }, { "total_ingresos", resumen["total_cobrado"] },
                { "resumen", resumen } });
        });
    routes.add("POST", R"(api/flujo-caja/abrir)",
        [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const Json body = store.fields(request).value_or(Json::object());
            const auto cajaId = idOf(field(body, "caja_id"));
            // The checks run in the order register, opening balance, column types, already open,
            // and the first that fails is the one answered. Nothing is stored until all have
            // passed.
            const Json *caja = cajaId ? store.find("cajas", *cajaId) : nullptr;
            if (!caja)
                return invalid("caja_id", "Seleccione una caja válida.");
            const std::optional<double> saldo = amountOf(field(body, "saldo_inicial"));
            if (!saldo || *saldo < 0)
                return invalid("saldo_inicial", "El saldo inicial debe ser un número mayor o igual a 0.");
            // typeFields wants an object it may change, so it gets a throwaway copy; the balance
            // stored is the one amountOf read from the body.
            if (Json typed = body; auto refused = fakecolumns::typeFields("flujo-caja", typed, store, std::nullopt))
                return refused;
            if (openFlowOf(store, cajaId))
                return failure(422, "La caja ya está abierta.");
            const Json user = store.userOf(request).value_or(Json::object());
            const auto [fecha, hora] = hondurasNow();
            // The branch is copied from the register at this moment, so moving the register to
            // another branch later leaves the flow and its summary with the old one. The closing
            // fields start as null, and the null closed_at keeps the summary's period open.
            Json flow { { "caja_id", *cajaId }, { "sucursal_id", field(*caja, "sucursal_id") },
                { "usuario_id", field(user, "id") }, { "saldo_inicial", money(*saldo) }, { "saldo_final", nullptr },
                { "estado", "Abierta" }, { "fecha", fecha }, { "hora_apertura", hora }, { "hora_cierre", nullptr },
                { "closed_at", nullptr } };
            const Json &stored = store.insert("flujo-caja", std::move(flow));
            return ok(Json { { "message", "Caja abierta" }, { "data", shown(store, stored) } }, 201);
        });
    routes.add("POST", R"(api/flujo-caja/cerrar/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *flow = store.find("flujo-caja", std::stoll(m[1]));
            if (!flow)
                return failure(404, "Flujo no encontrado.");
            // Any state other than "Abierta" is refused, so closing twice can't overwrite the
            // first count or its closing time.
            if (text(field(*flow, "estado")) != "Abierta")
                return failure(422, "La caja ya está cerrada.");
            Json body = store.fields(request).value_or(Json::object());
            const std::optional<double> saldo = amountOf(field(body, "saldo_final"));
            if (!saldo || *saldo < 0)
                return invalid("saldo_final", "El saldo final debe ser un número mayor o igual a 0.");
            // The last check before the first write: a refused closing leaves the flow open with
            // none of its fields changed.
            if (auto refused = fakecolumns::typeFields("flujo-caja", body, store, matchId(m)))
                return refused;
            (*flow)["saldo_final"] = money(*saldo);
            (*flow)["estado"] = "Cerrada";
            (*flow)["hora_cierre"] = hondurasNow().second;
            (*flow)["closed_at"] = Store::now();
            (*flow)["updated_at"] = Store::now();
            // The summary is built after the closing fields are set, so its period ends at
            // closed_at and it includes the cash difference.
            return ok(Json { { "message", "Caja cerrada" }, { "data", shown(store, *flow) } });
        });
    routes.add("POST", R"(api/flujo-caja/update/(\d+))",
        [](const Request &request, const std::smatch &m, Store &store) -> std::optional<Reply> {
            Json *flow = store.find("flujo-caja", std::stoll(m[1]));
            if (!flow)
                return failure(404, "Flujo no encontrado.");
            const Json body = store.fields(request).value_or(Json::object());
            // Both balances are checked before either is written, so a good saldo_inicial sent
            // with a bad saldo_final changes nothing.
            for (const char *key : { "saldo_inicial", "saldo_final" }) {
                if (body.contains(key) && !amountOf(body[key]))
                    return invalid(key, "El saldo debe ser un número.");
            }
            if (Json typed = body; auto refused = fakecolumns::typeFields("flujo-caja", typed, store, matchId(m)))
                return refused;
            // Reads each amount a second time; the dereference relies on the first loop having
            // refused whatever amountOf can't read.
            for (const char *key : { "saldo_inicial", "saldo_final" }) {
                if (body.contains(key))
                    (*flow)[key] = money(*amountOf(body[key]));
            }
            if (body.contains("estado"))
                (*flow)["estado"] = body["estado"];
            (*flow)["updated_at"] = Store::now();
            // The summary follows the new balances: raising saldo_inicial by 100 raises the cash
            // expected by 100 and lowers the difference, if there is one, by the same.
            return ok(Json { { "message", "Flujo actualizado" }, { "data", shown(store, *flow) } });
        });
}
