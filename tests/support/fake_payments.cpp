/*
 * Reconciles sales with a list of signed money entries kept in the store. settle is the centre: it
 * nets what the entries hold of each payment, compares that with the sale's payment list and
 * appends the difference, so positive cents are money taken and negative cents money given back.
 * open runs it over the stored sales without a request, while recordSale and refundSale run it for
 * one sale on behalf of a request, which also moves the customer's balance. The sums by day or by
 * cash flow call open first and then add up the entries.
 */
#include "support/fake_payments.h"

#include "support/fake_kit.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

using namespace fakekit;

namespace fakepayments {

namespace {

    // The store list that holds the entries. The parameter of the same name in epochOfField hides
    // it there.
    const char *const record = "pagos_recibidos";

    const char *kindName(Kind kind)
    {
        switch (kind) {
        case Kind::Venta:
            return "Venta";
        case Kind::Anticipo:
            return "Anticipo";
        case Kind::Abono:
            return "Abono";
        case Kind::Suscripcion:
            return "Suscripción";
        case Kind::Ajuste:
            return "Ajuste";
        case Kind::Reembolso:
            return "Reembolso";
        case Kind::Devolucion:
            return "Devolución";
        }
        // Reached only by a value outside the enum. The switch has no default, so a compiler can
        // warn when a new kind lacks its label.
        return "Venta";
    }

    // Rounds instead of truncating, because a decimal amount is rarely exact in binary: 19.99 *
    // 100 gives 1998.99…, which must become 1999. Comparisons and sums are then made on whole
    // cents.
    long long centsOf(const Json &amount)
    {
        return std::llround(num(amount) * 100.0);
    }

    // The moment of a stored stamp, in seconds since the epoch: "…Z" and
    // "…+hh:mm" as written, a stamp without a zone in Honduras time (UTC-6),
    // a bare day at its Honduras midnight. None for anything else.
    std::optional<long long> epochOf(const std::string &stamp)
    {
        int y = 0, mo = 0, d = 0;
        if (stamp.size() < 10 || std::sscanf(stamp.c_str(), "%4d-%2d-%2d", &y, &mo, &d) != 3 || mo < 1 || mo > 12
            || d < 1 || d > 31)
            return std::nullopt;
        int h = 0, mi = 0, s = 0;
        size_t at = 10;
        if (stamp.size() > 10) {
            if (stamp[10] != 'T' && stamp[10] != ' ')
                return std::nullopt;
            // Hours and minutes are required; missing seconds stay at 0.
            if (std::sscanf(stamp.c_str() + 11, "%2d:%2d:%2d", &h, &mi, &s) < 2)
                return std::nullopt;
            at = 11;
            // Moves past the clock's digits and an optional fraction, which is dropped, so that
            // `at` rests on the zone or on the end of the text.
            while (at < stamp.size() && (std::isdigit(static_cast<unsigned char>(stamp[at])) || stamp[at] == ':'))
                ++at;
            if (at < stamp.size() && stamp[at] == '.') {
                ++at;
                while (at < stamp.size() && std::isdigit(static_cast<unsigned char>(stamp[at])))
                    ++at;
            }
        }
        // Kept when no zone follows. The offset is subtracted at the end, so UTC-6 adds six hours:
        // "1970-01-02" is day 1, and 86400 + 21600 gives 108000.
        long long offset = -6 * 3600;
        if (at < stamp.size()) {
            int oh = 0, om = 0;
            if (stamp[at] == 'Z')
                offset = 0;
            else if ((stamp[at] == '+' || stamp[at] == '-')
                && std::sscanf(stamp.c_str() + at + 1, "%2d:%2d", &oh, &om) == 2)
                offset = (stamp[at] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
            else
                return std::nullopt;
        }
        using namespace std::chrono;
        const long long day = sys_days { year(y) / month(unsigned(mo)) / unsigned(d) }.time_since_epoch().count();
        return day * 86400 + h * 3600LL + mi * 60LL + s - offset;
    }

    std::optional<long long> epochOfField(const Json &record, const char *key)
    {
        return epochOf(text(field(record, key)));
    }

    // The cash flow that `user` had open at `branch` at `moment`. What was
    // taken before the opening, or in its same second, belongs to the time
    // before it.
    const Json *flowAt(Store &store, const Json &branch, const Json &user, long long moment)
    {
        // Both ids must be present, since two missing ids would compare equal below and match a
        // flow without an owner.
        if (!idOf(branch) || !idOf(user))
            return nullptr;
        const Json *found = nullptr;
        for (const Json &flow : store.list("flujo-caja")) {
            if (idOf(field(flow, "sucursal_id")) != idOf(branch) || idOf(field(flow, "usuario_id")) != idOf(user))
                continue;
            const auto from = epochOfField(flow, "created_at");
            const auto to = epochOfField(flow, "closed_at");
            // The opening is excluded and the closing included: a flow from 1000 to 2000 takes
            // moments 1001 to 2000. An unreadable closing counts as still open, an unreadable
            // opening rules the flow out, and the last match in the list wins.
            if (from && moment > *from && (!to || moment <= *to))
                found = &flow;
        }
        return found;
    }

    // What an entry says besides its kind, method and amount.
    struct Where {
        std::string stamp; // canonical UTC stamp
        Json usuario, sucursal;
        // Not owned. append copies the ids out of it, and a null flow leaves caja_id and flujo_id
        // null.
        const Json *flow = nullptr;
    };

    // `cents` is signed: negative for money given back. The kind is stored as its label, so
    // readers of the record compare text.
    void append(Store &store, Kind kind, const std::string &metodo, long long cents, const Where &where, Json extra)
    {
        Json entry { { "tipo", kindName(kind) }, { "metodo", metodo },
            { "monto", money(static_cast<double>(cents) / 100.0) },
            { "caja_id", where.flow ? field(*where.flow, "caja_id") : Json() },
            { "flujo_id", where.flow ? field(*where.flow, "id") : Json() },
            { "usuario_id", idOf(where.usuario) ? Json(*idOf(where.usuario)) : Json() },
            { "sucursal_id", idOf(where.sucursal) ? Json(*idOf(where.sucursal)) : Json() },
            { "fecha_hora", where.stamp }, { "fecha", hondurasDay(where.stamp) } };
        // Merged last, so a key in `extra` replaces a base key of the same name.
        for (auto &[key, value] : extra.items())
            entry[key] = value;
        store.insert(record, std::move(entry));
    }

    Where now(Store &store, const Request &request, const Json &branch)
    {
        // Without a known user this falls back to an empty object; openTill then finds no id and
        // the entry gets no cash flow.
        const Json user = field(store.userOf(request).value_or(Json::object()), "id");
        return Where { Store::now(), user, branch, openTill(store, branch, user) };
    }

    // A payment of a sale: its id (its place when it has none).
    std::string paymentId(const Json &pago, size_t index)
    {
        // The place counts from 0 over the whole payment list, so a third payment without an id is
        // "#2". settle matches payments by this text, so it must come out the same on each call.
        return field(pago, "id").is_null() ? "#" + std::to_string(index) : text(field(pago, "id"));
    }

    // Compared as exact text wherever a payment may touch the customer's balance, and written by
    // creditReturn for the credit it records.
    const char *const saldoMethod = "Saldo";

    // A payment held in the record: its id and its method, so that a payment
    // whose method changed gives back the old one and takes the new one; a
    // payment by balance also by its customer, whose balance it spent.
    std::string holdingKey(const std::string &id, const std::string &metodo, const Json &cliente)
    {
        // The line break keeps the parts apart, so id "1" with method "2x" differs from id "12"
        // with method "x". A balance payment 7 of customer 12 gives "7\nSaldo\n12".
        std::string key = id + "\n" + metodo;
        // The customer goes through idOf on both sides, so a stored entry and the sale build the
        // same key.
        if (metodo == saldoMethod)
            key += "\n" + text(idOf(cliente) ? Json(*idOf(cliente)) : Json());
        return key;
    }

    // The document type followed by the invoice number, or by "#" and the sale's id while it has
    // no number.
    std::string documentOf(const Json &sale)
    {
        const std::string numero = text(field(sale, "numero_factura"));
        return text(field(sale, "tipo_documento")) + " " + (numero.empty() ? "#" + text(field(sale, "id")) : numero);
    }

    // What the record holds of one sale's payments, by payment and method:
    // the net amount.
    struct Held {
        long long cents = 0;
        // Kept beside the sum so that a leftover holding can be given back without splitting its
        // key.
        std::string id, metodo;
        Json cliente;
    };
    using Holdings = std::map<std::string, Held>;

    // Adds one signed entry to its payment's net: 100.00 received and 30.00 given back leave 7000
    // cents.
    void hold(Holdings &holdings, const Json &entry)
    {
        const std::string id = text(field(entry, "pago_id"));
        const std::string metodo = text(field(entry, "metodo"));
        Held &held = holdings[holdingKey(id, metodo, field(entry, "cliente_id"))];
        held.cents += centsOf(field(entry, "monto"));
        held.id = id;
        held.metodo = metodo;
        held.cliente = field(entry, "cliente_id");
    }

    // Matches on venta_id, so the entries of creditReturn, which carry only a devolucion_id, stay
    // out of a sale's holdings.
    Holdings holdingsOf(Store &store, long long saleId)
    {
        Holdings out;
        for (const Json &entry : store.list(record)) {
            if (idOf(field(entry, "venta_id")) == saleId)
                hold(out, entry);
        }
        return out;
    }

    // Who records: a request, whose payments are taken now, or nobody for
    // what the record never saw (a seeded sale), whose payments were taken
    // at their own moment, never before their sale was made.
    struct Occasion {
        // Not owned. When null, settle leaves customer balances untouched.
        const Request *request = nullptr;
        // Labels only a payment of which the record holds nothing yet; corrections and refunds
        // choose their own kind.
        Kind received = Kind::Venta;
    };

    Where takenAt(Store &store, const Occasion &occasion, const Json &sale, const Json &pago)
    {
        const Json &branch = field(sale, "sucursal_id");
        if (occasion.request) {
            Where where = now(store, *occasion.request, branch);
            // A user named on the payment goes before the one who sent the request, and the till
            // is looked up again for that user. The moment stays now.
            if (idOf(field(pago, "usuario_id"))) {
                where.usuario = field(pago, "usuario_id");
                where.flow = openTill(store, branch, where.usuario);
            }
            return where;
        }
        std::optional<long long> at;
        // The first readable stamp wins, from the most specific to the least.
        for (const Json *stamp : { &field(pago, "created_at"), &field(sale, "fecha"), &field(sale, "created_at") }) {
            if ((at = epochOf(text(*stamp))))
                break;
        }
        // Matters when the sale's date is a bare day: it reads as 06:00 UTC, so a sale created at
        // 15:00 UTC that day has its payment moved to 15:00.
        if (const auto made = epochOfField(sale, "created_at"); made && at && *at < *made)
            at = made;
        const std::string stamp = at ? isoFromEpoch(static_cast<std::time_t>(*at)) : Store::now();
        const Json &usuario
            = field(pago, "usuario_id").is_null() ? field(sale, "usuario_id") : field(pago, "usuario_id");
        // Looks for the flow open at that past moment, which may be closed by now. With no
        // readable moment the stamp is the present one, but no flow is assigned.
        return Where { stamp, usuario, branch, at ? flowAt(store, branch, usuario, *at) : nullptr };
    }

    // Brings the record to the sale's payments: what it lacks of each is
    // received, what it holds beyond them is given back. An annulled or
    // deleted (`gone`) sale holds nothing.
    void settle(Store &store, Holdings holdings, const Json &sale, const Occasion &occasion, bool gone)
    {
        // Makes every payment's wanted amount 0, so whatever is held comes out as a refund.
        const bool annulled = gone || text(field(sale, "estado")) == "Anulada";
        // A sale seeded annulled never took money the record saw.
        if (annulled && holdings.empty())
            return;
        const Json saleId = field(sale, "id");
        const Json extra { { "venta_id", saleId }, { "cliente_id", field(sale, "cliente_id") },
            { "documento", documentOf(sale) } };
        // Copies the shared keys for each entry, so a changed customer in one does not carry over
        // to the next.
        const auto entryExtra = [&](const std::string &id) {
            Json out = extra;
            out["pago_id"] = id;
            return out;
        };
        // What a request records of a payment by balance spends the
        // customer's balance, or gives it back; the record's first look at
        // a sale it never saw takes that balance as already spent.
        const auto spend = [&](const std::string &metodo, const Json &cliente, long long cents) {
            // The sign flips here: 50.00 newly paid by balance arrives as 5000 and moves the
            // balance by -5000, and a refund of it arrives as -5000 and returns 5000.
            if (occasion.request && metodo == saldoMethod && cents != 0)
                moveBalance(store, occasion.request, cliente, -cents, Json { { "venta_id", saleId } });
        };
        const Json &pagos = field(sale, "pagos");
        size_t index = 0;
        // A sale without a payment list runs no rounds, which leaves all its holdings to the
        // second loop.
        for (const Json &pago : pagos.is_array() ? pagos : Json::array()) {
            const std::string id = paymentId(pago, index++);
            const std::string metodo = text(field(pago, "metodo"));
            const long long wanted = annulled ? 0 : centsOf(field(pago, "monto"));
            // A changed method misses its old key. If payment 7 of 100.00 goes from "Efectivo" to
            // "Tarjeta", this loop appends +10000 for the new method and the next one -10000 for
            // the old.
            const auto found = holdings.find(holdingKey(id, metodo, field(sale, "cliente_id")));
            const long long held = found == holdings.end() ? 0 : found->second.cents;
            // Removing each match leaves only the payments the sale no longer carries for the loop
            // below.
            if (found != holdings.end())
                holdings.erase(found);
            // Unchanged payments append nothing, which is why open can run before every sum
            // without counting them again.
            if (wanted == held)
                continue;
            // Held 10000 and wanted 7000 gives an "Ajuste" of -3000, or a "Reembolso" of -10000 if
            // annulled. Wanted 12000 gives an "Ajuste" of +2000, and only a held amount of 0 uses
            // the received kind.
            const Kind kind = wanted < held ? (annulled ? Kind::Reembolso : Kind::Ajuste)
                : held != 0                 ? Kind::Ajuste
                                            : occasion.received;
            // Only a first receipt takes the payment's own moment and user. A correction happens
            // now: by the request's user, or with neither user nor cash flow when there is no
            // request.
            const Where where = wanted > held && held == 0 ? takenAt(store, occasion, sale, pago)
                : occasion.request                         ? now(store, *occasion.request, field(sale, "sucursal_id"))
                                                           : Where { Store::now(), Json(), field(sale, "sucursal_id") };
            append(store, kind, metodo, wanted - held, where, entryExtra(id));
            spend(metodo, field(sale, "cliente_id"), wanted - held);
        }
        // Payments the sale no longer carries are given back: a payment by
        // balance to the customer whose balance it spent.
        for (const auto &holding : holdings) {
            const Held &held = holding.second;
            // Without this, a payment given back earlier would gain a zero entry on each later
            // call.
            if (held.cents == 0)
                continue;
            const Where where = occasion.request ? now(store, *occasion.request, field(sale, "sucursal_id"))
                                                 : Where { Store::now(), Json(), field(sale, "sucursal_id") };
            Json given = entryExtra(held.id);
            // The sale may have a new customer by now. The entry must name the old one to land on
            // the same holding key and cancel it; otherwise the next call would give the money
            // back again.
            if (held.metodo == saldoMethod)
                given["cliente_id"] = held.cliente;
            append(store, annulled ? Kind::Reembolso : Kind::Ajuste, held.metodo, -held.cents, where, given);
            spend(held.metodo, held.cliente, -held.cents);
        }
    }

} // namespace

const Json *openTill(Store &store, const Json &branch, const Json &user)
{
    if (!idOf(branch) || !idOf(user))
        return nullptr;
    // The search runs to the end, so the last matching flow in the list wins. It goes by the
    // stored state, unlike flowAt, which goes by the opening and closing times.
    const Json *found = nullptr;
    for (const Json &flow : store.list("flujo-caja")) {
        if (text(field(flow, "estado")) == "Abierta" && idOf(field(flow, "sucursal_id")) == idOf(branch)
            && idOf(field(flow, "usuario_id")) == idOf(user))
            found = &flow;
    }
    return found;
}

void open(Store &store)
{
    // Groups the entries by sale in one pass, instead of rereading the whole record for each sale
    // as holdingsOf does.
    std::map<long long, Holdings> held;
    for (const Json &entry : store.list(record)) {
        if (const auto sale = idOf(field(entry, "venta_id")))
            hold(held[*sale], entry);
    }
    // Recording appends to the record only, never to the sales walked here.
    for (const Json &sale : store.list("ventas")) {
        const auto id = idOf(field(sale, "id"));
        if (!id)
            continue;
        const Kind kind = text(field(sale, "tipo_registro")) == "Apartado" ? Kind::Anticipo : Kind::Venta;
        const auto found = held.find(*id);
        // Only sales still in the store are walked, so the holdings of a deleted one stay as they
        // are until refundSale gives them back.
        settle(store, found == held.end() ? Holdings() : found->second, sale, Occasion { nullptr, kind }, false);
    }
}

void recordSale(Store &store, const Request &request, const Json &sale, Kind received)
{
    const auto id = idOf(field(sale, "id"));
    if (!id)
        return;
    // Holdings are read afresh, so they include what an earlier open appended, and only the change
    // since then is recorded as this request's.
    settle(store, holdingsOf(store, *id), sale, Occasion { &request, received }, false);
}

void refundSale(Store &store, const Request &request, const Json &sale)
{
    const auto id = idOf(field(sale, "id"));
    if (!id)
        return;
    // The last argument gives everything back whatever the sale's state says. The kind passed goes
    // unread, because a wanted amount of 0 is never a first receipt.
    settle(store, holdingsOf(store, *id), sale, Occasion { &request, Kind::Reembolso }, true);
}

// Only checks and changes nothing, so it must run before recordSale lowers the balance.
std::optional<std::string> balanceRefusal(Store &store, const Json &sale)
{
    const Json &pagos = field(sale, "pagos");
    if (text(field(sale, "estado")) == "Anulada" || !pagos.is_array())
        return std::nullopt;
    long long wanted = 0;
    for (const Json &pago : pagos) {
        if (text(field(pago, "metodo")) == saldoMethod)
            wanted += centsOf(field(pago, "monto"));
    }
    // Without a balance payment, the sale needs no customer here.
    if (wanted <= 0)
        return std::nullopt;
    const auto clienteId = idOf(field(sale, "cliente_id"));
    const Json *cliente = clienteId ? store.find("clientes", *clienteId) : nullptr;
    if (!cliente)
        return std::string("El cliente es requerido para pagar con su saldo a favor.");
    // What the record holds of this sale's payments by this customer's
    // balance is spent already.
    long long held = 0;
    if (const auto saleId = idOf(field(sale, "id"))) {
        for (const Json &entry : store.list(record)) {
            // Only this customer's entries count. After a change of customer nothing is held for
            // the new one, who must cover the full amount.
            if (idOf(field(entry, "venta_id")) == saleId && text(field(entry, "metodo")) == saldoMethod
                && idOf(field(entry, "cliente_id")) == clienteId)
                held += centsOf(field(entry, "monto"));
        }
    }
    // Only the increase must fit. With 50.00 already recorded and 30.00 left in the balance,
    // raising the payment to 80.00 asks for 3000 of 3000 and passes, while 80.01 is refused.
    if (wanted - held > centsOf(field(*cliente, "saldo")))
        return std::string("El monto excede el saldo disponible del cliente.");
    return std::nullopt;
}

void moveBalance(Store &store, const Request *request, const Json &clienteId, long long cents, const Json &cause)
{
    const auto id = idOf(clienteId);
    Json *cliente = id ? store.find("clientes", *id) : nullptr;
    // An unknown customer or a zero move leaves no trace in the log either.
    if (!cliente || cents == 0)
        return;
    // Taken before the write, since the log needs both figures: 100.00 moved by -2500 cents logs
    // 100.00 and 75.00. No lower limit applies here; balanceRefusal is the check for payments.
    const long long before = centsOf(field(*cliente, "saldo"));
    (*cliente)["saldo"] = money(static_cast<double>(before + cents) / 100.0);
    Json cambio { { "anterior", money(static_cast<double>(before) / 100.0) },
        { "nuevo", money(static_cast<double>(before + cents) / 100.0) } };
    for (const auto &[key, value] : cause.items())
        cambio[key] = value;
    const Json user = request ? store.userOf(*request).value_or(Json::object()) : Json::object();
    store.insert("clientes_historial",
        Json { { "cliente_id", *id }, { "cambios_hechos", Json { { "saldo", cambio } } },
            { "modificado_por", field(user, "name") }, { "modificado_por_email", field(user, "email") },
            { "creado_en", Store::now() } });
}

void creditReturn(Store &store, const Request &request, const Json &devolucion, double amount)
{
    const long long cents = std::llround(amount * 100.0);
    // An amount that rounds to no cents, such as 0.004, neither records nor moves anything.
    if (cents == 0)
        return;
    // The entry and the balance take opposite signs: a return of 25.50 is recorded as -2550 and
    // raises the balance by 2550. On "Saldo", positive entries are balance spent, so a credit is
    // negative.
    append(store, Kind::Devolucion, saldoMethod, -cents, now(store, request, field(devolucion, "sucursal_id")),
        Json { { "devolucion_id", field(devolucion, "id") }, { "cliente_id", field(devolucion, "cliente_id") },
            { "documento", "Devolución #" + text(field(devolucion, "id")) } });
    moveBalance(
        store, &request, field(devolucion, "cliente_id"), cents, Json { { "devolucion_id", field(devolucion, "id") } });
}

long long Collected::of(const std::string &method) const
{
    const auto it
        = std::find_if(byMethod.begin(), byMethod.end(), [&](const auto &entry) { return entry.first == method; });
    // A method that was never met counts as 0.
    return it == byMethod.end() ? 0 : it->second;
}

namespace {

    // Entries net out by method: 100.00 and -30.00 in "Efectivo" plus 50.00 in "Tarjeta" give
    // 7000, 5000 and a total of 12000 cents.
    template<class Pick> Collected sum(Store &store, Pick pick)
    {
        // Must come before the walk, or payments written straight into the store would be missing
        // from the sum.
        open(store);
        Collected out;
        for (const Json &entry : store.list(record)) {
            if (text(field(entry, "tipo")) == kindName(Kind::Devolucion) || !pick(entry))
                continue;
            const std::string metodo = text(field(entry, "metodo"));
            const long long cents = centsOf(field(entry, "monto"));
            // A linear search over a vector keeps the methods in the order they were met, which a
            // map would not.
            auto it = std::find_if(
                out.byMethod.begin(), out.byMethod.end(), [&](const auto &row) { return row.first == metodo; });
            if (it == out.byMethod.end())
                out.byMethod.emplace_back(metodo, cents);
            else
                it->second += cents;
            out.cents += cents;
        }
        return out;
    }

} // namespace

Collected inDays(Store &store, const std::string &desde, const std::string &hasta)
{
    return sum(store, [&](const Json &entry) {
        const std::string day = text(field(entry, "fecha"));
        // Text comparison follows the calendar because year, month and day are zero-padded in that
        // order. Both bounds are included.
        return (desde.empty() || day >= desde) && (hasta.empty() || day <= hasta);
    });
}

Collected ofFlow(Store &store, long long flujoId)
{
    // Goes by the flow noted when the entry was made, so a later correction counts in the flow
    // open at the correction, not in that of the original payment.
    return sum(store, [&](const Json &entry) { return idOf(field(entry, "flujo_id")) == flujoId; });
}

} // namespace fakepayments
