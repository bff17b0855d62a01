// The sales endpoints of the fake backend: sales and layaways with their
// invoice, annulment, notes, payments, history and edit lock; the point of
// sale's lists (customers, sellers, tables, branches,
// combos) and combo check; customers' history;
// loyalty points; returns; and the supplies handed out with a sale. They keep
// the demo store consistent: a stored sale is listed, an invoiced one carries
// its invoice number, a return credits the customer's balance, and every
// payment taken or given back is an entry of the record of money received.
#include "support/routes_sales.h"
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_ledger.h"
#include "support/fake_payments.h"
#include "support/fake_routes.h"

#include <QString>

#include <atomic>
#include <ctime>
#include <map>
#include <random>
#include <variant>

using namespace fakekit;
using Store = FakeBackend::Store;

namespace fakesales {

namespace {

    // The tax record a stored line is taxed by: its own, else its product's.
    const Json &lineTax(const Json &line)
    {
        for (const Json *candidate : { &field(line, "impuesto"), &field(line, "impuestos"),
                 &field(field(line, "producto"), "impuestos"), &field(field(line, "producto"), "impuesto") }) {
            if (candidate->is_object())
                return *candidate;
        }
        // Static because the function returns a reference, and a local value would be gone by the
        // time the caller read it.
        static const Json none;
        return none;
    }

    // Rounds to the nearest cent instead of cutting off: 0.29 * 100.0 is slightly below 29 in a
    // double, and a plain cast would give 28.
    long long cents(double amount)
    {
        return std::llround(amount * 100.0);
    }

} // namespace

// Whether prices already contain the tax. Spaces and letter case are ignored, and any other text,
// a missing setting included, means that the tax is added on top of the prices.
bool isvInclusivo(const Json &empresa)
{
    QString mode = QString::fromStdString(text(field(empresa, "modo_isv")));
    return mode.trimmed().toLower() == QLatin1String("inclusivo");
}

// Builds the product copy that a sale's line keeps. Being a copy, it holds the name, price and tax
// of the moment of sale, so later edits of the catalogue or of the tax table do not change what
// settle() works out for a stored sale.
Json lineProduct(const Json &product, const Json &taxes)
{
    Json shown = product;
    const auto taxId = idOf(field(product, "impuesto_id"));
    // The tax is embedded under "impuestos", one of the places lineTax() reads. With no tax id, or
    // an id that the table does not hold, the copy keeps whatever the product itself carried.
    if (taxId && taxes.is_array()) {
        for (const Json &tax : taxes) {
            if (idOf(field(tax, "id")) == taxId) {
                shown["impuestos"] = Json { { "id", tax["id"] }, { "nombre", field(tax, "nombre") },
                    { "porcentaje", field(tax, "porcentaje") }, { "activo", field(tax, "activo") } };
                break;
            }
        }
    }
    // These keys are dropped from the copy only. The product in the catalogue keeps them.
    for (const char *heavy : { "imagen", "foto", "imagenes", "atributos", "receta", "sucursales" })
        shown.erase(heavy);
    return shown;
}

// Works out a sale's amounts from its lines, payments, tip, document type and state, and
// overwrites the five result fields. It adds in whole cents so that no fraction builds up over
// many lines. Run it again after any change to those inputs. Example with tax on top: a "Factura"
// line of 2 x 50.00 at 15% gives 10000 cents, 1500 of tax and a total of 115.00.
void settle(Json &sale, bool inclusive)
{
    const bool factura = text(field(sale, "tipo_documento")) == "Factura";
    long long lines = 0, shipping = 0, tax = 0;
    if (field(sale, "detalles").is_array()) {
        for (const Json &line : sale["detalles"]) {
            // A line stored without its price counts by its subtotal.
            const long long amount = field(line, "precio").is_null()
                ? cents(num(field(line, "subtotal")))
                : cents(num(field(line, "cantidad")) * num(field(line, "precio")));
            // Shipping is kept apart from the product lines: it counts in the total but leaves the
            // loop before any tax is worked out.
            if (truthy(field(line, "es_envio"))) {
                shipping += amount;
                continue;
            }
            lines += amount;
            const Json &record = lineTax(line);
            const double rate = num(field(record, "porcentaje"));
            const Json &activo = field(record, "activo");
            // Only a "Factura" bears tax. Combo lines are left out too, so their negative amount
            // lowers the total but not the tax. A tax record with no "activo" counts as active;
            // the rate must be above zero.
            if (!factura || truthy(field(line, "is_combo_line")) || !record.is_object() || !(rate > 0)
                || !(activo.is_null() || truthy(activo)))
                continue;
            // The tax is rounded line by line. For 100.00 at 15%, tax on top is 10000 * 15 / 100 =
            // 1500 cents; with tax inside the price it is 10000 * 15 / 115 = 1304 cents, the part
            // of the price that is tax.
            tax += std::llround(static_cast<double>(amount) * rate / (inclusive ? 100.0 + rate : 100.0));
        }
    }
    // With inclusive prices the tax is already within the line amounts, so adding it here would
    // charge it twice.
    const long long total = lines + shipping + (inclusive ? 0 : tax);
    long long paid = 0;
    if (field(sale, "pagos").is_array()) {
        for (const Json &pago : sale["pagos"])
            paid += cents(num(field(pago, "monto")));
    }
    // The tip is money to collect but not part of "total". A sale of 115.00 with a tip of 10.00 is
    // paid off at 125.00.
    const long long collect = total + cents(num(field(sale, "propina")));
    // An annulled sale owes nothing. For the others the debt stops at zero, so an overpayment
    // cannot be seen in "saldo_pendiente"; whoever must refuse one has to add up the payments.
    const long long owed = text(field(sale, "estado")) == "Anulada" ? 0 : std::max<long long>(0, collect - paid);
    // Taken from the total backwards, so that subtotal and tax add up to the total to the cent in
    // both modes. For an inclusive 100.00 at 15%: 86.96 plus 13.04. Shipping is part of this
    // subtotal.
    sale["subtotal"] = money(static_cast<double>(total - tax) / 100.0);
    sale["isv"] = money(static_cast<double>(tax) / 100.0);
    sale["total"] = money(static_cast<double>(total) / 100.0);
    sale["saldo_pendiente"] = money(static_cast<double>(owed) / 100.0);
    // The debt decides first: 115.00 to collect with 50.00 paid is "Parcial", with nothing paid
    // "Pendiente". A sale with nothing to collect is "Pagada" even without payments.
    sale["estado_cobro"] = owed == 0 ? "Pagada" : (paid > 0 ? "Parcial" : "Pendiente");
}

} // namespace fakesales

namespace {

// How long an edit lock lasts, counted anew from each acquire or heartbeat.
constexpr std::time_t lockSeconds = 60;

// A supply's stock handed out (below 0) or back, kept in its column's type.
void moveSupplyStock(Json &insumo, double delta)
{
    insumo["stock_actual"] = num(field(insumo, "stock_actual")) + delta;
    fakecolumns::typeRecord("insumos", insumo);
}

// The short form of a customer that a sale stores beside "cliente_id". It gives a JSON null when
// there is no usable id or no such customer, so a sale without a customer carries null and not an
// empty object.
Json customerSummary(Store &store, const Json &id)
{
    const auto key = idOf(id);
    const Json *record = key ? store.find("clientes", *key) : nullptr;
    if (!record)
        return nullptr;
    return Json { { "id", (*record)["id"] }, { "nombre", field(*record, "nombre") }, { "rtn", field(*record, "rtn") },
        { "telefono", field(*record, "telefono") } };
}

// Unlike the customer and user summaries, a missing or unusable id here falls back to branch 1,
// the same branch a new sale gets when its user has none.
Json branchSummary(Store &store, const Json &id)
{
    const Json *record = store.find("sucursales", idOf(id).value_or(1));
    if (!record)
        return nullptr;
    return Json { { "id", (*record)["id"] }, { "nombre", field(*record, "nombre") },
        { "direccion", field(*record, "direccion") }, { "telefono", field(*record, "telefono") } };
}

Json userSummary(Store &store, const Json &id)
{
    const auto key = idOf(id);
    const Json *record = key ? store.find("users", *key) : nullptr;
    if (!record)
        return nullptr;
    return Json { { "id", (*record)["id"] }, { "name", field(*record, "name") } };
}

// The combos that a cart completes: each active combo as many whole times as
// the cart holds all of its items, with its discount at the products' list
// prices ("combo_id", "name", "times", "discount").
Json combosFor(Store &store, const std::map<long long, double> &cart)
{
    Json applied = Json::array();
    for (const Json &combo : store.list("combos")) {
        const Json &parts = field(combo, "items");
        if (!truthy(field(combo, "is_active")) || !parts.is_array() || parts.empty())
            continue;
        // -1 stands for "no item looked at yet". The first item sets the value and the later ones
        // can only lower it, so the scarcest item decides.
        long long times = -1;
        double regular = 0;
        for (const Json &part : parts) {
            const auto id = idOf(field(part, "product_id"));
            // A quantity below one, or none, counts as one. This also keeps the division below
            // from dividing by zero.
            const double quantity = std::max(1.0, num(field(part, "quantity")));
            const auto held = id ? cart.find(*id) : cart.end();
            // The cast drops the fraction, since only whole combos count. With 5 of an item that
            // needs 2 and 3 of one that needs 1, the fits are 2 and 3, and the combo applies 2
            // times. An item that is not in the cart gives 0 and rules the combo out.
            const long long fit = held != cart.end() ? static_cast<long long>(held->second / quantity) : 0;
            times = times < 0 ? fit : std::min(times, fit);
            const Json *product = id ? store.find("productos", *id) : nullptr;
            // The list price of one whole combo. It uses the catalogue's prices, not prices typed
            // into the sale's lines, which this function does not receive.
            regular += quantity * (product ? num(field(*product, "precio")) : 0.0);
        }
        if (times <= 0)
            continue;
        // A combo whose every item carries its own price costs those prices;
        // otherwise its discount comes off the products' list prices.
        bool priced = true;
        double own = 0;
        for (const Json &part : parts) {
            // One item without its own price is enough to turn this way of pricing off for the
            // whole combo; "own" is then not used.
            priced = priced && !field(part, "combo_unit_price").is_null();
            own += std::max(1.0, num(field(part, "quantity"))) * num(field(part, "combo_unit_price"));
        }
        const double value = num(field(combo, "discount_value"));
        // Items at 100.00 and 50.00 make a regular price of 150.00. With own prices adding up to
        // 120.00 the discount is 30.00; with a "percentage" of 10 it is 15.00; with any other type
        // the value itself is the amount.
        const double off = priced                                 ? regular - own
            : text(field(combo, "discount_type")) == "percentage" ? regular * value / 100.0
                                                                  : value;
        // Held between nothing and the full regular price, so a combo cannot raise the price or
        // take off more than its own items cost.
        const double once = std::clamp(off, 0.0, regular);
        // The discount covers all the times the combo applies: 15.00 once, applied 2 times, is
        // given as 30.00.
        applied.push_back(Json { { "combo_id", combo["id"] }, { "name", field(combo, "name") }, { "times", times },
            { "discount", round2(once * static_cast<double>(times)) } });
    }
    return applied;
}

// The sale's lines from the point of sale's "items", each with its product
// as the catalogue gives it, followed by a shipping line for "costo_envio"
// and a line for each combo the items complete; none when a line names no
// known product.
std::optional<Json> linesFrom(Store &store, const Json &items, double costoEnvio, long long saleId)
{
    // Nothing is stored here: the lines are built apart, so an unknown product halfway through
    // gives up without leaving part of a sale behind.
    Json lines = Json::array();
    // One counter numbers items, shipping and combos alike, so their ids do not clash within the
    // sale. Sale 7 gets the line ids 700, 701, 702 and so on.
    long long index = 0;
    std::map<long long, double> cart;
    for (const Json &item : items) {
        const auto productId = idOf(field(item, "producto_id"));
        const Json *product = productId ? store.find("productos", *productId) : nullptr;
        if (!product)
            return std::nullopt;
        // The price sent with the item wins over the catalogue's, rounded to two decimals; the
        // list price is used only when none was sent. An explicit price of zero is therefore kept
        // as zero.
        const double cantidad = num(field(item, "cantidad"));
        const double precio
            = field(item, "precio").is_null() ? num(field(*product, "precio")) : round2(num(field(item, "precio")));
        // Quantities are added up by product, so a product split over two lines still counts as a
        // whole towards a combo.
        cart[*productId] += cantidad;
        // A whole quantity is stored as a whole number, as the backend answers it.
        const Json shownCantidad
            = cantidad == std::trunc(cantidad) ? Json(static_cast<long long>(cantidad)) : Json(cantidad);
        lines.push_back(Json { { "id", saleId * 100 + index++ }, { "producto_id", *productId },
            { "producto", fakesales::lineProduct(*product, store.list("impuestos")) }, { "cantidad", shownCantidad },
            { "precio", money(precio) }, { "subtotal", money(cantidad * precio) }, { "es_envio", false },
            { "is_combo_line", false } });
    }
    // Half a cent is the threshold, so an amount that would round to 0.00 adds no shipping line.
    if (costoEnvio > 0.005)
        lines.push_back(Json { { "id", saleId * 100 + index++ }, { "producto_id", nullptr }, { "producto", nullptr },
            { "descripcion", "Costo de envío" }, { "cantidad", 1 }, { "precio", money(costoEnvio) },
            { "subtotal", money(costoEnvio) }, { "es_envio", true }, { "is_combo_line", false } });
    // Combos are worked out once the cart is complete. Each becomes a line of quantity 1 with a
    // negative price: a discount of 30.00 is stored as -30.00, so adding up the lines yields the
    // discounted total.
    for (const Json &combo : combosFor(store, cart)) {
        const double discount = num(combo["discount"]);
        lines.push_back(Json { { "id", saleId * 100 + index++ }, { "producto_id", nullptr }, { "producto", nullptr },
            { "combo_id", combo["combo_id"] }, { "descripcion", "Combo " + text(combo["name"]) }, { "cantidad", 1 },
            { "precio", money(-discount) }, { "subtotal", money(-discount) }, { "es_envio", false },
            { "is_combo_line", true } });
    }
    return lines;
}

// The payments as stored. A payment sent again with its id keeps when and by
// whom it was taken: a layaway's deposit stays in the shift that took it.
Json paymentsFrom(const Json &pagos, long long saleId, long long firstIndex = 0, const Json &before = Json())
{
    // Rewrites the sent payments into the stored form. "firstIndex" is where the numbering of
    // payments without an id starts, and "before" is the sale's earlier list, used to recognise
    // payments that are sent again. Anything that is not a list gives an empty one.
    Json out = Json::array();
    long long index = firstIndex;
    if (!pagos.is_array())
        return out;
    for (const Json &pago : pagos) {
        const Json *earlier = nullptr;
        // A payment is matched by its id alone. One without an id, or with an id the earlier list
        // does not hold, counts as new and takes the present time.
        if (before.is_array() && !field(pago, "id").is_null()) {
            for (const Json &stored : before) {
                if (field(stored, "id") == field(pago, "id"))
                    earlier = &stored;
            }
        }
        const double monto = round2(num(field(pago, "monto")));
        // The amount handed over matters when change is given. When it is not sent, it is taken to
        // be exactly the amount paid.
        const Json &entregado = field(pago, "monto_entregado");
        out.push_back(Json { { "id", field(pago, "id").is_null() ? Json(saleId * 100 + index) : field(pago, "id") },
            { "metodo", text(field(pago, "metodo")) }, { "monto", monto },
            { "monto_entregado", entregado.is_null() ? monto : round2(num(entregado)) },
            { "puntos", field(pago, "puntos").is_null() ? Json() : Json(num(field(pago, "puntos"))) },
            { "referencia", field(pago, "referencia").is_null() ? Json() : Json(text(field(pago, "referencia"))) },
            { "recibo", field(pago, "recibo").is_null() ? Json() : Json(text(field(pago, "recibo"))) },
            { "created_at", earlier ? field(*earlier, "created_at") : Json(Store::now()) } });
        // Carrying the user over is what keeps stampPayments() from stamping an old payment with
        // whoever edits the sale later.
        if (earlier && !field(*earlier, "usuario_id").is_null())
            out.back()["usuario_id"] = (*earlier)["usuario_id"];
        // The index also moves on for payments that brought their own id, so a new payment's id
        // follows its place in the list: the third one of sale 7, without an id, becomes 702.
        ++index;
    }
    return out;
}

// The first stored company, or an empty object when there is none. The empty one is static because
// a reference is returned; with it isvInclusivo() finds no mode and prices count as exclusive of
// tax.
const Json &company(Store &store)
{
    static const Json none = Json::object();
    const Json &list = store.list("empresa");
    return list.empty() ? none : list[0];
}

// The step that ties a sale's amounts to the company's tax mode. Call it after changing lines,
// payments or tip and before the sale is recorded or answered.
void recompute(Store &store, Json &sale)
{
    fakesales::settle(sale, fakesales::isvInclusivo(company(store)));
}

// Adds one entry to a history list, linked to its owner through "ownerKey" so that one function
// can serve several kinds of record. The author is a fixed demo user, not the user of the request.
void addHistory(Store &store, const std::string &resource, const char *ownerKey, long long ownerId, const Json &cambios)
{
    Json entry = Json::object();
    entry[ownerKey] = ownerId;
    entry["cambios_hechos"] = cambios;
    entry["modificado_por"] = "Ana Martínez";
    entry["modificado_por_email"] = "admin@demo.test";
    entry["creado_en"] = Store::now();
    store.insert(resource, std::move(entry));
}

// Reads back what addHistory() wrote, in the list's own order. The entries are indexed directly by
// their keys, so any entry put in such a list by other means must carry the same five fields. The
// owner's key is not repeated in the answer.
Json historyOf(Store &store, const std::string &resource, const char *ownerKey, long long ownerId)
{
    Json out = Json::array();
    for (const Json &entry : store.list(resource)) {
        if (idOf(field(entry, ownerKey)) == ownerId)
            out.push_back(Json { { "id", entry["id"] }, { "cambios_hechos", entry["cambios_hechos"] },
                { "modificado_por", entry["modificado_por"] },
                { "modificado_por_email", entry["modificado_por_email"] }, { "creado_en", entry["creado_en"] } });
    }
    return out;
}

// Copies what the point of sale sends into the stored sale; a refusal when
// the lines name an unknown product.
std::optional<Reply> applySaleFields(Store &store, Json &sale, const Json &fields)
{
    // Only the fields present in the request are touched, so a partial update leaves the rest
    // alone. A refusal can come after earlier fields were already written, which is why callers
    // pass a copy of the sale, or remove the new record when this refuses.
    if (fields.contains("tipo_documento")) {
        const std::string tipo = text(fields["tipo_documento"]);
        if (tipo != "Factura" && tipo != "Recibo")
            return invalid("tipo_documento", "El tipo de documento debe ser Factura o Recibo.");
        sale["tipo_documento"] = tipo;
    }
    if (fields.contains("tipo_registro")) {
        const std::string tipo = text(fields["tipo_registro"]);
        if (tipo != "Venta" && tipo != "Apartado")
            return invalid("tipo_registro", "El tipo de registro debe ser Venta o Apartado.");
        sale["tipo_registro"] = tipo;
    }
    if (fields.contains("condicion_pago")) {
        const std::string condicion = text(fields["condicion_pago"]);
        if (condicion != "Contado" && condicion != "Credito")
            return invalid("condicion_pago", "La condición de pago debe ser Contado o Credito.");
        sale["condicion_pago"] = condicion;
    }
    for (const char *key : { "fecha_vencimiento", "notas" }) {
        if (fields.contains(key))
            sale[key] = fields[key];
    }
    // The shipping cost has to be stored before the items are handled, because linesFrom() is
    // given the cost read back from the sale, whether it came with this request or was there
    // before.
    for (const char *key : { "costo_envio", "propina" }) {
        if (fields.contains(key)) {
            const double amount = round2(num(fields[key]));
            if (amount < 0)
                return invalid(key, "El monto no puede ser negativo.");
            sale[key] = money(amount);
        }
    }
    // A sent value that is no id clears the table. The customer and the seller below follow the
    // same rule, and their summaries are rewritten together with the id so that the two do not
    // drift apart.
    if (fields.contains("mesa_id"))
        sale["mesa_id"] = idOf(fields["mesa_id"]) ? Json(*idOf(fields["mesa_id"])) : Json();
    if (fields.contains("cliente_id")) {
        sale["cliente_id"] = idOf(fields["cliente_id"]) ? Json(*idOf(fields["cliente_id"])) : Json();
        sale["cliente"] = customerSummary(store, fields["cliente_id"]);
    }
    if (fields.contains("vendedor_id")) {
        sale["vendedor_id"] = idOf(fields["vendedor_id"]) ? Json(*idOf(fields["vendedor_id"])) : Json();
        sale["vendedor"] = userSummary(store, fields["vendedor_id"]);
    }
    // Line and payment ids are derived from the sale's id, so the sale must have its id before
    // this runs.
    const long long saleId = idOf(field(sale, "id")).value_or(0);
    if (fields.contains("items")) {
        const Json &items = fields["items"];
        if (!items.is_array() || items.empty())
            return invalid("items", "La venta debe tener al menos un producto.");
        for (const Json &item : items) {
            // Written as "not greater than zero" so that a value that is not a number is refused
            // as well.
            if (!(num(field(item, "cantidad")) > 0))
                return invalid("items", "La cantidad de cada producto debe ser mayor que cero.");
            if (!field(item, "precio").is_null() && num(field(item, "precio")) < 0)
                return invalid("items", "El precio de un producto no puede ser negativo.");
        }
        // The lines are rebuilt from scratch, shipping and combos included, so sending "items"
        // replaces the whole list and does not add to it.
        auto lines = linesFrom(store, items, num(field(sale, "costo_envio")), saleId);
        if (!lines)
            return invalid("items", "Uno de los productos de la venta no existe.");
        sale["detalles"] = std::move(*lines);
    } else if (fields.contains("costo_envio") && field(sale, "detalles").is_array()) {
        // Only the shipping changed: the shipping line follows it.
        Json lines = Json::array();
        // Product and combo lines are carried over unchanged, with their ids and stored prices.
        // The old shipping line is left out, which is all that is needed when the new cost is
        // zero.
        for (const Json &line : sale["detalles"]) {
            if (!truthy(field(line, "es_envio")))
                lines.push_back(line);
        }
        const double costo = num(sale["costo_envio"]);
        // The replaced shipping line takes the sale's slot 99, so for sale 7 its id is 799. The
        // lines kept beside it were numbered upwards from 700.
        if (costo > 0.005)
            lines.push_back(Json { { "id", saleId * 100 + 99 }, { "producto_id", nullptr }, { "producto", nullptr },
                { "descripcion", "Costo de envío" }, { "cantidad", 1 }, { "precio", money(costo) },
                { "subtotal", money(costo) }, { "es_envio", true }, { "is_combo_line", false } });
        sale["detalles"] = std::move(lines);
    }
    // The sale's present payments are passed as the earlier list, so those sent back with their id
    // keep their time and user. Payments that are not sent again drop out of the sale.
    if (fields.contains("pagos"))
        sale["pagos"] = paymentsFrom(fields["pagos"], saleId, 0, field(sale, "pagos"));
    // Comes last because the amounts depend on the document type, the lines, the tip and the
    // payments, any of which may have changed above.
    recompute(store, sale);
    sale["updated_at"] = Store::now();
    return std::nullopt;
}

// The cash flow that the request's user has open at the sale's branch, in
// which the sale is invoiced; none without one.
Json tillOf(Store &store, const Request &request, const Json &sale)
{
    // A request without a known user leaves a null user for the lookup. With no open cash flow the
    // result is null, and the sale is invoiced all the same, with a null "flujo_caja_id".
    const Json user = field(store.userOf(request).value_or(Json::object()), "id");
    const Json *flow = fakepayments::openTill(store, field(sale, "sucursal_id"), user);
    return flow ? field(*flow, "id") : Json();
}

// What a payment stored with the sale is: a layaway's deposit, or a sale's payment.
fakepayments::Kind receivedAs(const Json &sale)
{
    // Read from the record type and not from the state, so the answer is right before the state is
    // set as well.
    return text(field(sale, "tipo_registro")) == "Apartado" ? fakepayments::Kind::Anticipo : fakepayments::Kind::Venta;
}

// Each payment not yet stamped was taken now by the user of the request.
void stampPayments(Store &store, const Request &request, Json &sale)
{
    // Only empty "usuario_id" fields are filled. Payments carried over by paymentsFrom() keep the
    // user who took them, so a second run on the same sale does not reassign them.
    const Json user = store.userOf(request).value_or(Json::object());
    if (!sale.contains("pagos") || !sale["pagos"].is_array())
        return;
    for (Json &pago : sale["pagos"]) {
        if (field(pago, "usuario_id").is_null())
            pago["usuario_id"] = field(user, "id");
    }
}

std::string newLockToken()
{
    // The counter alone makes each token of this process different; the random letters after it
    // keep one token from being worked out from another.
    static std::atomic<long long> counter { 0 };
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // One generator for each thread, since a shared one would need a mutex.
    thread_local std::mt19937 random { std::random_device {}() };
    // Both bounds are inclusive and sizeof counts the closing zero byte, so the last valid index
    // of the 36 characters is 37 - 2 = 35.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string token = "lock-" + std::to_string(++counter) + "-";
    for (int i = 0; i < 24; ++i)
        token += alphabet[pick(random)];
    return token;
}

// Gives the sale's lock while it is in force, or null. An expired lock is removed on the way, so
// expiry needs no timer. The pointer leads into the stored list and must not be used after that
// list changes.
Json *activeLock(Store &store, long long saleId)
{
    Json &locks = store.list("ventas_edit_locks");
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        if (idOf(field(*it, "venta_id")) != saleId)
            continue;
        // The lock is already over in the second it expires, not one second later.
        if (field(*it, "expires_epoch").get<long long>() <= static_cast<long long>(std::time(nullptr))) {
            // Erasing makes the iterator unusable, hence the return at once. There is no second
            // lock to look for: the acquire endpoint adds one only when this function found none.
            locks.erase(it);
            return nullptr;
        }
        return &*it;
    }
    return nullptr;
}

void releaseLock(Store &store, long long saleId)
{
    Json &locks = store.list("ventas_edit_locks");
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        if (idOf(field(*it, "venta_id")) == saleId) {
            locks.erase(it);
            return;
        }
    }
}

// Picks the fields to show one by one. The lock's "owner" is left out because it holds the
// Authorization header of the session that took it.
Json lockReply(const Json &lock, const std::string &message)
{
    return Json { { "message", message },
        { "lock",
            { { "venta_id", lock["venta_id"] }, { "token", lock["token"] }, { "expires_at", lock["expires_at"] } } } };
}

// A write on a sale that someone else holds is refused as a lost lock.
std::optional<Reply> lockConflict(Store &store, long long saleId, const Json &fields)
{
    // Without a lock in force a write goes through with any token or none. With one, the request
    // has to bring the same token, so leaving the token out is refused too.
    const Json *lock = activeLock(store, saleId);
    if (!lock || text(field(fields, "edit_lock_token")) == text(field(*lock, "token")))
        return std::nullopt;
    return failure(409, "La venta está siendo editada por otro usuario.");
}

// "2025-12-31" as "31/12/2025"; any other text unchanged.
std::string shownDate(const std::string &iso)
{
    // Only the length and the two dashes are checked. A full timestamp passes as well, and its
    // time is cut off.
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-')
        return iso;
    return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

// The invoice number `n` of an authorisation: its prefix, a dash and the
// number with eight digits ("000-001-01-00000043").
std::string invoiceNumber(const Json &cai, long long n)
{
    // The dash is added only if the prefix lacks one, so "000-001-01" and "000-001-01-" give the
    // same number. An empty prefix stays empty, without a leading dash.
    std::string prefix = text(field(cai, "prefijo"));
    if (!prefix.empty() && prefix.back() != '-')
        prefix += '-';
    char digits[24];
    // Eight digits is a minimum: a longer number is written in full. The buffer holds any value of
    // the type, sign and closing zero included.
    std::snprintf(digits, sizeof digits, "%08lld", n);
    return prefix + digits;
}

// The authorisation the branch invoices under: its active one, or the
// refusal that says why it cannot invoice.
std::variant<Json *, Reply> invoicingAuthorisation(Store &store, const Json &branchId)
{
    // The result points at the stored authorisation, not at a copy, so that issueDocumentNumber()
    // can move its counter. Nothing is changed here, so a refusal uses up no number.
    Json *found = nullptr;
    for (Json &cai : store.list("cai")) {
        if (idOf(field(cai, "sucursal_id")) == idOf(branchId) && text(field(cai, "estado")) == "Activo") {
            found = &cai;
            break;
        }
    }
    if (!found)
        return failure(422, "La sucursal no tiene una autorización de facturación (CAI) activa.");
    // Dates of the form yyyy-MM-dd sort as text in calendar order. The last day itself still
    // counts: a limit of 2025-12-31 is refused from 2026-01-01 on.
    const std::string limit = text(field(*found, "fecha_limite")).substr(0, 10);
    if (!limit.empty() && limit < hondurasToday())
        return failure(422,
            "La autorización de facturación (CAI) venció el " + shownDate(limit)
                + ". Registre una nueva para seguir facturando.");
    const long long last = idOf(field(*found, "numero_final")).value_or(0);
    // A last number that is missing or zero means that the range has no end. With a last number of
    // 100, a counter at 99 still passes and a counter at 100 is refused.
    if (last > 0 && idOf(field(*found, "numero_actual")).value_or(0) >= last)
        return failure(422, "Se agotó el rango de facturas autorizado por el CAI. Registre una nueva autorización.");
    return found;
}

// The next fiscal number of the authorisation, never one issued before:
// past the authorisation's counter and past every number of its range that
// a sale carries, deleted or annulled sales' numbers included since the
// counter only grows.
long long nextFiscalNumber(Store &store, const Json &cai)
{
    long long current = idOf(field(cai, "numero_actual")).value_or(0);
    // One below the range's first number, so that the final "+ 1" starts a fresh authorisation
    // exactly on that number.
    current = std::max(current, idOf(field(cai, "numero_inicial")).value_or(1) - 1);
    // Number 0 is formatted and its eight zeros are cut off, which leaves the prefix with the same
    // dash that issued numbers have.
    const std::string prefix = invoiceNumber(cai, 0).substr(0, invoiceNumber(cai, 0).size() - 8);
    for (const Json &sale : store.list("ventas")) {
        const std::string number = text(field(sale, "numero_factura"));
        if (number.size() > prefix.size() && number.compare(0, prefix.size(), prefix) == 0) {
            // The stored sales are read too because some may carry numbers that did not pass
            // through the counter. With the counter at 40 and a sale ending in 00000043, the next
            // number is 44. A remainder that is not a number is skipped.
            if (const auto n = idOf(Json(number.substr(prefix.size()))))
                current = std::max(current, *n);
        }
    }
    return current + 1;
}

bool withinDates(const std::string &date, const std::optional<std::string> &from, const std::optional<std::string> &to)
{
    // The timestamp is first turned into its day in Honduras, then compared as text. Both ends
    // belong to the range, and an empty or missing end leaves that side open.
    const std::string day = hondurasDay(date);
    if (from && !from->empty() && day < *from)
        return false;
    if (to && !to->empty() && day > *to)
        return false;
    return true;
}

// A numeric filter; "all", an empty text or none keeps every record.
bool matchesId(const std::optional<std::string> &filter, const Json &value)
{
    if (!filter)
        return true;
    const auto wanted = idOf(Json(*filter));
    return !wanted || idOf(value) == wanted;
}

// Sorts a copy, so the stored order stays as it is and the result outlives changes to the store.
// "fecha" is compared as text, which needs dates in one sortable form; sales with equal dates keep
// their stored order.
std::vector<Json> newestFirst(const Json &list)
{
    std::vector<Json> out(list.begin(), list.end());
    std::stable_sort(out.begin(), out.end(),
        [](const Json &a, const Json &b) { return text(field(a, "fecha")) > text(field(b, "fecha")); });
    return out;
}

} // namespace

namespace fakesales {

// Moves the stock of each product line through the ledger: sign -1 takes it out when a sale is
// invoiced, +1 puts it back when the sale is annulled or deleted. A line of 3 units moves -3 and
// later +3. Nothing stops a repeated call from moving it again, so callers check the sale's state
// first.
void moveSoldStock(Store &store, const Request *request, const Json &sale, int sign, const std::string &at)
{
    const auto branch = idOf(field(sale, "sucursal_id"));
    if (!branch || !field(sale, "detalles").is_array())
        return;
    // The ledger names the document by its fiscal number, or by the sale's id when it has none, as
    // in "Recibo #7".
    const std::string numero = text(field(sale, "numero_factura"));
    const std::string documento
        = text(field(sale, "tipo_documento")) + " " + (numero.empty() ? "#" + text(field(sale, "id")) : numero);
    const std::string cliente = text(field(field(sale, "cliente"), "nombre"));
    for (const Json &line : sale["detalles"]) {
        const auto producto = idOf(field(line, "producto_id"));
        // Shipping and combo lines carry no product, so only real goods reach the ledger.
        if (!producto || truthy(field(line, "es_envio")))
            continue;
        fakeledger::move(store, request, fakeledger::Kind::Producto, *producto, *branch,
            sign * num(field(line, "cantidad")),
            { sign < 0 ? "Venta" : "Venta anulada", documento, "", cliente,
                cliente.empty() ? "Consumidor final" : cliente, field(sale, "id"),
                text(field(field(sale, "usuario"), "name")) },
            at);
    }
}

} // namespace fakesales

namespace {

void installSaleEndpoints(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/ventas)", [](const Request &request, const std::smatch &, Store &store) {
        const auto busqueda = query(request, "busqueda");
        const auto estado = query(request, "estado");
        const auto tipoRegistro = query(request, "tipo_registro");
        const auto tipoSaldo = query(request, "tipo_saldo");
        std::vector<Json> matching;
        for (const Json &sale : newestFirst(store.list("ventas"))) {
            // The filters are combined: a sale has to pass each one that was sent. The search
            // accepts a hit in either the invoice number or the stored customer summary.
            if (busqueda && !mentions(field(sale, "numero_factura"), *busqueda)
                && !mentions(field(sale, "cliente"), *busqueda))
                continue;
            if (estado && !estado->empty() && text(field(sale, "estado")) != *estado)
                continue;
            if (tipoRegistro && !tipoRegistro->empty() && text(field(sale, "tipo_registro")) != *tipoRegistro)
                continue;
            // An absent "tipo_saldo" equals neither text, so both balance filters are then passed
            // over.
            if (tipoSaldo == std::string("deuda_pendiente") && num(field(sale, "saldo_pendiente")) <= 0)
                continue;
            // Paid in part or whole with the customer's balance in favour.
            if (tipoSaldo == std::string("uso_saldo")
                && std::none_of(field(sale, "pagos").begin(), field(sale, "pagos").end(),
                    [](const Json &pago) { return text(field(pago, "metodo")) == "Saldo"; }))
                continue;
            if (!matchesId(query(request, "sucursal"), field(sale, "sucursal_id"))
                || !matchesId(query(request, "vendedor"), field(sale, "vendedor_id"))
                || !matchesId(query(request, "cliente_id"), field(sale, "cliente_id")))
                continue;
            if (!withinDates(text(field(sale, "fecha")), query(request, "fecha_desde"), query(request, "fecha_hasta")))
                continue;
            matching.push_back(sale);
        }
        // The list is cut into pages after filtering, so the paging counts only the sales that
        // match.
        return std::optional(ok(page(matching, request)));
    });

    routes.add("POST", R"(api/ventas/store)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        // Tested before anything is stored, because applySaleFields() lets a request without
        // "items" pass, as an update needs.
        if (!field(*fields, "items").is_array() || field(*fields, "items").empty())
            return std::optional(invalid("items", "La venta debe tener al menos un producto."));
        fakepayments::open(store);
        // The sale belongs to the branch of whoever rings it up, who is its cashier.
        const Json user = store.userOf(request).value_or(Json::object());
        const Json branchId = idOf(field(user, "sucursal_id")) ? field(user, "sucursal_id") : Json(1);
        // The record goes in first with defaults because its id is needed to number the lines and
        // payments. Until the checks below have passed it is provisional, and each refusal has to
        // take it out again.
        Json &sale = store.insert("ventas",
            Json { { "numero_factura", "" }, { "tipo_documento", "Recibo" }, { "tipo_registro", "Venta" },
                { "estado", "Pendiente" }, { "condicion_pago", "Contado" }, { "costo_envio", money(0) },
                { "propina", money(0) }, { "fecha", Store::now() }, { "fecha_vencimiento", nullptr },
                { "notas", nullptr }, { "moneda", "HNL" }, { "cliente_id", nullptr }, { "cliente", nullptr },
                { "sucursal_id", branchId }, { "sucursal", branchSummary(store, branchId) }, { "vendedor_id", nullptr },
                { "vendedor", nullptr }, { "usuario_id", field(user, "id") },
                { "usuario", userSummary(store, field(user, "id")) }, { "mesa_id", nullptr },
                { "estado_cocina", "Orden" }, { "detalles", Json::array() }, { "pagos", Json::array() } });
        const long long id = sale["id"].get<long long>();
        if (auto refused = applySaleFields(store, sale, *fields)) {
            Json &list = store.list("ventas");
            // Removes the sale just inserted, which is the last of the list. This holds only as
            // long as nothing between the insert and this point adds another sale.
            list.erase(list.end() - 1);
            return refused;
        }
        // Asked after the payments are on the sale, since it is the sale as a whole that is
        // judged.
        if (auto refused = fakepayments::balanceRefusal(store, sale)) {
            Json &list = store.list("ventas");
            list.erase(list.end() - 1);
            return std::optional(invalid("pagos", *refused));
        }
        stampPayments(store, request, sale);
        // A layaway waits as "Apartado" until it is invoiced; a sale as "Pendiente".
        sale["estado"] = text(sale["tipo_registro"]) == "Apartado" ? "Apartado" : "Pendiente";
        fakepayments::recordSale(store, request, sale, receivedAs(sale));
        // The answer is built from a copy, so it does not rest on a reference into the store while
        // the history entry is being inserted.
        const Json stored = sale;
        addHistory(store, "ventas_historial", "venta_id", id, Json { { "accion", "creada" } });
        const std::string message = text(stored["tipo_registro"]) == "Apartado" ? "Apartado creado" : "Venta creada";
        return std::optional(ok(Json { { "message", message }, { "venta", stored } }, 201));
    });

    routes.add("POST", R"(api/ventas/update/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        Json *sale = store.find("ventas", id);
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        const auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        // The lock is looked at before the state, so a sale held by someone else answers 409
        // whatever state it is in.
        if (auto conflict = lockConflict(store, id, *fields))
            return conflict;
        const std::string estado = text(field(*sale, "estado"));
        if (estado != "Pendiente" && estado != "Apartado")
            return std::optional(failure(422, "Solo se pueden editar ventas pendientes o apartados."));
        fakepayments::open(store);
        // The changes are made on a copy and written back only once both checks have passed, so a
        // refused update leaves the stored sale as it was.
        Json edited = *sale;
        if (auto refused = applySaleFields(store, edited, *fields))
            return refused;
        if (auto refused = fakepayments::balanceRefusal(store, edited))
            return std::optional(invalid("pagos", *refused));
        stampPayments(store, request, edited);
        // The state follows the record type after each edit, so changing the type turns a layaway
        // into a pending sale or the other way round.
        edited["estado"] = text(edited["tipo_registro"]) == "Apartado" ? "Apartado" : "Pendiente";
        *sale = edited;
        fakepayments::recordSale(store, request, edited, receivedAs(edited));
        addHistory(store, "ventas_historial", "venta_id", id, Json { { "accion", "actualizada" } });
        return std::optional(ok(Json { { "message", "Venta actualizada" }, { "venta", edited } }));
    });

    // An invoice keeps the sale's document type: a "Factura" takes the next
    // fiscal number of its branch's authorisation (never one issued before)
    // and needs that authorisation in force; a "Recibo" takes none.
    routes.add("POST", R"(api/ventas/facturar/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        Json *sale = store.find("ventas", id);
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        const auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        if (auto conflict = lockConflict(store, id, *fields))
            return conflict;
        const std::string estado = text(field(*sale, "estado"));
        if (estado == "Anulada")
            return std::optional(failure(422, "La venta está anulada y no se puede facturar."));
        if (estado == "Facturada")
            return std::optional(failure(422, "La venta ya fue facturada."));
        fakepayments::open(store);
        Json invoiced = *sale;
        Json changes = Json::object();
        // Only these four fields can change while invoicing. Items, tip, shipping and document
        // type have to be saved through the update endpoint beforehand; if they are sent here they
        // are ignored.
        for (const char *key : { "cliente_id", "condicion_pago", "fecha_vencimiento", "pagos" }) {
            if (fields->contains(key))
                changes[key] = (*fields)[key];
        }
        // Runs even when no field was sent, which recomputes the amounts from the stored lines and
        // payments before they are tested below.
        if (auto refused = applySaleFields(store, invoiced, changes))
            return refused;
        const bool credito = text(field(invoiced, "condicion_pago")) == "Credito";
        // A credit sale may be invoiced with a debt, so there has to be a customer who owes it.
        if (credito && !idOf(field(invoiced, "cliente_id")))
            return std::optional(invalid("cliente_id", "El cliente es requerido para ventas al crédito."));
        if (!credito && num(field(invoiced, "saldo_pendiente")) > 0.005)
            return std::optional(invalid("pagos", "Los pagos no cubren el total de la venta."));
        double paid = 0;
        for (const Json &pago : invoiced["pagos"])
            paid += num(field(pago, "monto"));
        // The debt stops at zero and cannot show an overpayment, so the payments are added up
        // here. With a total of 115.00 and a tip of 10.00, payments of 125.00 pass and 126.00 are
        // refused. The half cent absorbs rounding noise.
        if (paid - num(invoiced["total"]) - num(field(invoiced, "propina")) > 0.005)
            return std::optional(invalid("pagos", "El total de pagos no puede exceder el total a cobrar de la venta."));
        if (auto refused = fakepayments::balanceRefusal(store, invoiced))
            return std::optional(invalid("pagos", *refused));
        // Comes after the other checks because a "Factura" moves the authorisation's counter here.
        // If a refusal followed, that fiscal number would be used up without an invoice.
        if (auto refused = fakesales::issueDocumentNumber(store, invoiced))
            return refused;
        stampPayments(store, request, invoiced);
        invoiced["estado"] = "Facturada";
        // From here on the sale is dated by its invoicing, not by the day it was first saved.
        invoiced["fecha"] = Store::now();
        invoiced["flujo_caja_id"] = tillOf(store, request, invoiced);
        *sale = invoiced;
        fakepayments::recordSale(store, request, invoiced, fakepayments::Kind::Venta);
        // Stock leaves only at this point. Pending sales and layaways hold none back, which is why
        // annulling and deleting return stock only for a sale that is "Facturada".
        fakesales::moveSoldStock(store, &request, invoiced, -1);
        sale = store.find("ventas", id);
        // An invoiced sale can no longer be edited, so the reservation ends with it.
        releaseLock(store, id);
        addHistory(store, "ventas_historial", "venta_id", id,
            Json { { "accion", "facturada" }, { "numero_factura", invoiced["numero_factura"] } });
        return std::optional(ok(Json { { "message", "Factura generada" }, { "venta", invoiced } }));
    });

    // A sale goes for good, an invoiced one too: what it took from stock (the
    // supplies handed out with it) goes back first. Its fiscal number stays
    // used: the authorisation's counter never goes back.
    routes.add("DELETE", R"(api/ventas/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        Json &list = store.list("ventas");
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (idOf(field(*it, "id")) != id)
                continue;
            // No token is read here, so a lock in force stops the deletion even for the session
            // that holds it; it has to release the lock first.
            if (activeLock(store, id))
                return std::optional(failure(409, "La venta está siendo editada por otro usuario."));
            Json &usos = store.list("insumos_uso");
            // The loop steps by hand because erase() already returns the next entry; stepping as
            // well would skip one.
            for (auto uso = usos.begin(); uso != usos.end();) {
                if (idOf(field(*uso, "id_venta")) != id) {
                    ++uso;
                    continue;
                }
                if (const auto insumoId = idOf(field(*uso, "id_insumo"))) {
                    // If the supply itself no longer exists there is no stock to give back, but
                    // the entry is still removed.
                    if (Json *insumo = store.find("insumos", *insumoId))
                        moveSupplyStock(*insumo, num(field(*uso, "cantidad")));
                }
                uso = usos.erase(uso);
            }
            // Only an invoiced sale still has goods out. An annulled one got its stock back when
            // it was annulled, and returning it again would count it twice.
            if (text(field(*it, "estado")) == "Facturada")
                fakesales::moveSoldStock(store, &request, *it, +1);
            fakepayments::open(store);
            // Needs the sale's record, so it runs before the record is erased.
            fakepayments::refundSale(store, request, *it);
            list.erase(it);
            return std::optional(ok(Json { { "message", "Venta eliminada" } }));
        }
        return std::optional(failure(404, "Venta no encontrada."));
    });

    // One sale is answered as the record itself, not under "data".
    routes.add("GET", R"(api/ventas/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *sale = store.find("ventas", std::stoll(m[1]));
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        return std::optional(ok(*sale));
    });

    routes.add("GET", R"(api/ventas/factura/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *sale = store.find("ventas", std::stoll(m[1]));
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        const Json &empresas = store.list("empresa");
        // A copy, so the authorisation attached for the answer is not written into the stored
        // sale.
        Json venta = *sale;
        // An invoiced sale carries the authorisation of its branch's range.
        venta["cai"] = nullptr;
        if (text(field(venta, "tipo_documento")) == "Factura" && !text(field(venta, "numero_factura")).empty()) {
            const auto caiId = idOf(field(venta, "cai_id"));
            for (const Json &cai : store.list("cai")) {
                // The authorisation noted when the number was issued is preferred. A sale without
                // that note takes the first one of its branch, whatever its state, since an
                // invoice may outlive the authorisation it was issued under.
                if (caiId ? idOf(field(cai, "id")) == caiId
                          : field(cai, "sucursal_id") == field(venta, "sucursal_id")) {
                    venta["cai"] = cai;
                    break;
                }
            }
        }
        return std::optional(
            ok(Json { { "empresa", empresas.empty() ? Json::object() : empresas[0] }, { "venta", std::move(venta) } }));
    });

    routes.add("POST", R"(api/ventas/(\d+)/anular)", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        Json *sale = store.find("ventas", id);
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        if (text(field(*sale, "estado")) == "Anulada")
            return std::optional(failure(422, "La venta ya está anulada."));
        const auto fields = store.fields(request).value_or(Json::object());
        fakepayments::open(store);
        // Decided while the old state is still there; two lines further on it becomes "Anulada"
        // and can no longer tell whether stock had left.
        if (text(field(*sale, "estado")) == "Facturada")
            fakesales::moveSoldStock(store, &request, *sale, +1);
        // The sale is looked up again after the stock movements, so the writes below do not depend
        // on a pointer taken before them.
        sale = store.find("ventas", id);
        (*sale)["estado"] = "Anulada";
        (*sale)["notas"] = field(fields, "notas");
        (*sale)["updated_at"] = Store::now();
        fakepayments::recordSale(store, request, *sale, fakepayments::Kind::Reembolso);
        releaseLock(store, id);
        addHistory(store, "ventas_historial", "venta_id", id,
            Json { { "accion", "anulada" }, { "notas", field(fields, "notas") } });
        return std::optional(ok(Json { { "message", "Venta anulada" }, { "venta", *sale } }));
    });

    routes.add("POST", R"(api/ventas/(\d+)/notas)", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        Json *sale = store.find("ventas", id);
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        const auto fields = store.fields(request).value_or(Json::object());
        (*sale)["notas"] = field(fields, "notas");
        (*sale)["updated_at"] = Store::now();
        addHistory(store, "ventas_historial", "venta_id", id, Json { { "notas", field(fields, "notas") } });
        return std::optional(ok(Json { { "message", "Notas actualizadas" }, { "venta", *sale } }));
    });

    routes.add("POST", R"(api/ventas/(\d+)/abonar)", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        Json *sale = store.find("ventas", id);
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        if (text(field(*sale, "estado")) == "Anulada")
            return std::optional(failure(422, "No se puede abonar a una venta anulada."));
        const auto fields = store.fields(request);
        // The conditional yields a value of its own, which the reference keeps alive. A missing or
        // unreadable body therefore gives a null and falls into the refusal below.
        const Json &pagos = fields ? field(*fields, "pagos") : Json();
        if (!pagos.is_array() || pagos.empty())
            return std::optional(invalid("pagos", "Debe indicar al menos un pago."));
        // Numbering goes on after the payments already stored: with two on sale 7, the next one
        // without an id becomes 702.
        Json added = paymentsFrom(pagos, id, static_cast<long long>((*sale)["pagos"].size()));
        double amount = 0;
        for (const Json &pago : added)
            amount += num(pago["monto"]);
        // The whole request is measured against the debt, not each payment alone: with 65.00 owed,
        // payments of 40.00 and 30.00 are refused together.
        if (amount > num(field(*sale, "saldo_pendiente")) + 0.005)
            return std::optional(invalid("pagos", "El abono excede el saldo pendiente."));
        fakepayments::open(store);
        // A trial copy with the new payments added lets the balance check see the outcome before
        // the stored sale changes.
        Json paid = *sale;
        for (const Json &pago : added)
            paid["pagos"].push_back(pago);
        if (auto refused = fakepayments::balanceRefusal(store, paid))
            return std::optional(invalid("pagos", *refused));
        const Json user = store.userOf(request).value_or(Json::object());
        for (Json &pago : added) {
            pago["usuario_id"] = field(user, "id");
            (*sale)["pagos"].push_back(std::move(pago));
        }
        // The debt and the payment state have to be up to date before the sale is recorded and
        // answered.
        recompute(store, *sale);
        fakepayments::recordSale(store, request, *sale, fakepayments::Kind::Abono);
        (*sale)["updated_at"] = Store::now();
        addHistory(store, "ventas_historial", "venta_id", id, Json { { "abono", round2(amount) } });
        return std::optional(ok(Json { { "message", "Abono registrado" }, { "venta", *sale } }));
    });

    routes.add("POST", R"(api/ventas/ajuste/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        Json *sale = store.find("ventas", id);
        if (!sale)
            return std::optional(failure(404, "Venta no encontrada."));
        const auto fields = store.fields(request);
        const Json &pagos = fields ? field(*fields, "pagos") : Json();
        // Unlike a partial payment, an adjustment accepts an empty list, which takes all payments
        // off the sale.
        if (!pagos.is_array())
            return std::optional(invalid("pagos", "Los pagos son obligatorios."));
        fakepayments::open(store);
        Json adjusted = *sale;
        // The sent list replaces the stored one. Payments sent back with their id keep their time
        // and user; the others count as taken now, by the user of this request.
        adjusted["pagos"] = paymentsFrom(pagos, id, 0, field(*sale, "pagos"));
        if (auto refused = fakepayments::balanceRefusal(store, adjusted))
            return std::optional(invalid("pagos", *refused));
        (*sale)["pagos"] = adjusted["pagos"];
        stampPayments(store, request, *sale);
        recompute(store, *sale);
        fakepayments::recordSale(store, request, *sale, fakepayments::Kind::Ajuste);
        (*sale)["updated_at"] = Store::now();
        addHistory(store, "ventas_historial", "venta_id", id, Json { { "accion", "pagos ajustados" } });
        return std::optional(ok(Json { { "message", "Pagos ajustados" }, { "venta", *sale } }));
    });

    routes.add("GET", R"(api/ventas/(\d+)/history)", [](const Request &, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        if (!store.find("ventas", id))
            return std::optional(failure(404, "Venta no encontrada."));
        return std::optional(ok(historyOf(store, "ventas_historial", "venta_id", id)));
    });

    routes.add("GET", R"(api/ventas/producto/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        const long long productId = std::stoll(m[1]);
        std::vector<Json> matching;
        for (const Json &sale : newestFirst(store.list("ventas"))) {
            for (const Json &line : field(sale, "detalles")) {
                if (idOf(field(line, "producto_id")) == productId) {
                    // One hit is enough, so a sale with the product on two lines is listed once.
                    matching.push_back(sale);
                    break;
                }
            }
        }
        return std::optional(ok(page(matching, request)));
    });

    routes.add("GET", R"(api/ventas/vendedores)", [](const Request &, const std::smatch &, Store &store) {
        Json sellers = Json::array();
        for (const Json &user : store.list("users")) {
            const Json &empleado = field(user, "empleado");
            // A user with no employee record is shown by the account's name, with an empty
            // surname.
            sellers.push_back(Json { { "usuario_id", user["id"] },
                { "nombre", empleado.is_object() ? field(empleado, "nombre") : field(user, "name") },
                { "apellido", empleado.is_object() ? field(empleado, "apellido") : Json("") } });
        }
        return std::optional(ok(Json { { "vendedores", sellers } }));
    });
}

void installEditLockEndpoints(FakeRouteTable &routes)
{
    routes.add("POST", R"(api/ventas/(\d+)/edit-lock/acquire)",
        [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            if (!store.find("ventas", id))
                return std::optional(failure(404, "Venta no encontrada."));
            const auto fields = store.fields(request).value_or(Json::object());
            const std::string held = text(field(fields, "edit_lock_token"));
            const auto expires = std::time(nullptr) + lockSeconds;
            // The Authorization header serves as the identity of the session. Without one it is
            // empty, and an empty owner is not accepted as the same session below.
            const std::string owner = request.header("Authorization").value_or(std::string());
            if (Json *lock = activeLock(store, id)) {
                // The same session may take its lock again (a reopened editor that lost its token).
                const bool sameSession = !owner.empty() && owner == text(field(*lock, "owner"));
                // A renewal needs either the same session or the lock's own token. The test for an
                // empty token comes first so that a request without one is refused outright. The
                // token stays the same on renewal, so a copy already held keeps working.
                if (!sameSession && (held.empty() || held != text(field(*lock, "token"))))
                    return std::optional(failure(409, "La venta está siendo editada por otro usuario."));
                (*lock)["expires_epoch"] = static_cast<long long>(expires);
                (*lock)["expires_at"] = isoFromEpoch(expires);
                return std::optional(ok(lockReply(*lock, "Reserva de edición renovada")));
            }
            // Reached only when no lock is in force, which keeps it to one lock for each sale.
            Json lock { { "venta_id", id }, { "token", newLockToken() }, { "owner", owner },
                { "expires_epoch", static_cast<long long>(expires) }, { "expires_at", isoFromEpoch(expires) } };
            store.list("ventas_edit_locks").push_back(lock);
            return std::optional(ok(lockReply(lock, "Reserva de edición obtenida")));
        });

    routes.add("POST", R"(api/ventas/(\d+)/edit-lock/heartbeat)",
        [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            const auto fields = store.fields(request).value_or(Json::object());
            // A heartbeat that comes after the expiry finds no lock and is refused; the editor
            // then has to acquire a new one. Renewing sets the end to 60 seconds from now and does
            // not add to the time left.
            Json *lock = activeLock(store, id);
            if (!lock || text(field(fields, "edit_lock_token")) != text(field(*lock, "token")))
                return std::optional(failure(409, "La reserva de edición de esta venta ya no es válida."));
            const auto expires = std::time(nullptr) + lockSeconds;
            (*lock)["expires_epoch"] = static_cast<long long>(expires);
            (*lock)["expires_at"] = isoFromEpoch(expires);
            return std::optional(ok(lockReply(*lock, "Reserva de edición renovada")));
        });

    routes.add("POST", R"(api/ventas/(\d+)/edit-lock/release)",
        [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            const auto fields = store.fields(request).value_or(Json::object());
            // Only the holder's token drops the lock. The answer is the same either way, so an
            // editor that closes after its lock has expired gets no error.
            if (const Json *lock = activeLock(store, id);
                lock && text(field(fields, "edit_lock_token")) == text(field(*lock, "token")))
                releaseLock(store, id);
            return std::optional(ok(Json { { "message", "Reserva de edición liberada" } }));
        });
}

void installPosEndpoints(FakeRouteTable &routes)
{
    // The combos that the cart forms: each active combo as many whole times
    // as the cart holds all of its items.
    routes.add("POST", R"(api/pos/check-combos)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request);
        const Json &items = fields ? field(*fields, "items") : Json();
        if (!items.is_array())
            return std::optional(invalid("items", "Los productos son obligatorios."));
        // Quantities are added up by product as in linesFrom(), but an item without a usable id is
        // passed over here, while storing such a sale is refused.
        std::map<long long, double> cart;
        for (const Json &item : items) {
            if (const auto id = idOf(field(item, "product_id")))
                cart[*id] += num(field(item, "quantity"));
        }
        // The same function prices the combos of a stored sale, so the discount previewed here
        // matches the sale's combo lines for the same quantities.
        const Json applied = combosFor(store, cart);
        double totalDiscount = 0;
        for (const Json &combo : applied)
            totalDiscount += num(combo["discount"]);
        return std::optional(ok(Json { { "combos_applied", applied }, { "total_discount", round2(totalDiscount) } }));
    });

    // The active combos, each item with the product it names ("product"), as
    // the point of sale's picker shows them.
    routes.add("GET", R"(api/pos/combos)", [](const Request &, const std::smatch &, Store &store) {
        Json active = Json::array();
        // Taken by value: the product details added to the items below are meant for the answer
        // and must not end up in the stored combo.
        for (Json combo : store.list("combos")) {
            if (!truthy(field(combo, "is_active")))
                continue;
            if (combo["items"].is_array()) {
                for (Json &item : combo["items"]) {
                    const auto id = idOf(field(item, "product_id"));
                    const Json *product = id ? store.find("productos", *id) : nullptr;
                    // An item whose product is unknown stays in the combo, without "product".
                    if (item.is_object() && product)
                        item["product"] = Json { { "id", (*product)["id"] }, { "nombre", field(*product, "nombre") },
                            { "precio", field(*product, "precio") } };
                }
            }
            active.push_back(std::move(combo));
        }
        return std::optional(ok(Json { { "data", active } }));
    });

    routes.add("GET", R"(api/gastos/sucursales)",
        [](const Request &, const std::smatch &, Store &store) { return std::optional(ok(store.list("sucursales"))); });

    // Tables with the open sale that sits at each.
    routes.add("GET", R"(api/mesas)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string busqueda = query(request, "busqueda").value_or(std::string());
        std::vector<Json> tables;
        for (Json table : store.list("mesas")) {
            if (!mentions(field(table, "nombre"), busqueda))
                continue;
            table["venta_abierta"] = nullptr;
            for (const Json &sale : store.list("ventas")) {
                // Only a "Pendiente" sale occupies a table. Invoicing or annulling it frees the
                // table with no further step, as the link is worked out at each request. With
                // several at one table, the first stored is shown.
                if (idOf(field(sale, "mesa_id")) == idOf(field(table, "id"))
                    && text(field(sale, "estado")) == "Pendiente") {
                    table["venta_abierta"]
                        = Json { { "id", sale["id"] }, { "total", sale["total"] }, { "fecha", sale["fecha"] } };
                    break;
                }
            }
            tables.push_back(std::move(table));
        }
        return std::optional(ok(page(tables, request, 100)));
    });
}

void installCustomerEndpoints(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/clientes/clientesPOS)", [](const Request &, const std::smatch &, Store &store) {
        Json customers = Json::array();
        for (const Json &c : store.list("clientes"))
            customers.push_back(Json { { "id", c["id"] }, { "nombre", field(c, "nombre") }, { "dni", field(c, "dni") },
                { "rtn", field(c, "rtn") }, { "telefono", field(c, "telefono") }, { "puntos", field(c, "puntos") },
                { "saldo", field(c, "saldo") }, { "mayorista", field(c, "mayorista") } });
        return std::optional(ok(Json { { "clientes", customers } }));
    });

    routes.add("GET", R"(api/clientes/(\d+)/history)", [](const Request &, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        if (!store.find("clientes", id))
            return std::optional(failure(404, "Cliente no encontrado."));
        return std::optional(ok(historyOf(store, "clientes_historial", "cliente_id", id)));
    });

    routes.add("GET", R"(api/puntos/configuracion)", [](const Request &, const std::smatch &, Store &store) {
        Json &list = store.list("puntos");
        // The settings are created the first time they are read, so the answer has a record to
        // give. The reference taken above must still name the same list after the insert.
        if (list.empty())
            store.insert("puntos", Json { { "valor_punto", 1 }, { "factor_acumulacion", 0.01 } });
        return std::optional(ok(list[0]));
    });
}

// A return as the backend shows it: its branch and customer, and each
// returned line with its product.
Json shownReturn(Store &store, const Json &record)
{
    // Works on a copy: the nested branch, customer and products are looked up at each request, so
    // they show the present names and are not stored. Ones that no longer exist come out as null.
    Json shown = record;
    shown["sucursal"] = branchSummary(store, field(record, "sucursal_id"));
    shown["cliente"] = customerSummary(store, field(record, "cliente_id"));
    Json lines = Json::array();
    for (Json line : field(record, "detalle").is_array() ? field(record, "detalle") : Json::array()) {
        const auto productId = idOf(field(line, "producto_id"));
        const Json *product = productId ? store.find("productos", *productId) : nullptr;
        line["producto"]
            = product ? Json { { "id", (*product)["id"] }, { "nombre", field(*product, "nombre") } } : Json(nullptr);
        lines.push_back(std::move(line));
    }
    shown["detalle"] = lines;
    return shown;
}

// The fields of a stored or updated return, or the refusal: a known
// customer, at least one line, and no product returned beyond what the
// customer's invoiced sales at the branch sold of it.
std::optional<Reply> returnFields(Store &store, Json fields, Json &record)
{
    // The fields were taken by value, so they can be worked on here without touching the caller's
    // request.
    if (auto refused = fakecolumns::typeFields("devoluciones", fields, store, idOf(field(record, "id"))))
        return refused;
    const auto clienteId = idOf(field(fields, "cliente_id"));
    if (!clienteId || !store.find("clientes", *clienteId))
        return invalid("cliente_id", "El cliente es obligatorio.");
    const Json &detalles = field(fields, "detalles");
    if (!detalles.is_array() || detalles.empty())
        return invalid("detalles", "Debe agregar al menos un producto a devolver.");
    std::map<long long, double> sold;
    for (const Json &sale : store.list("ventas")) {
        if (text(field(sale, "estado")) != "Facturada" || idOf(field(sale, "cliente_id")) != clienteId
            || idOf(field(sale, "sucursal_id")) != idOf(field(fields, "sucursal_id")))
            continue;
        // Only invoiced sales of the same customer and branch are added up; pending sales,
        // layaways and annulled sales give nothing to return.
        for (const Json &line : field(sale, "detalles")) {
            if (const auto product = idOf(field(line, "producto_id")))
                sold[*product] += num(field(line, "cantidad"));
        }
    }
    std::map<long long, double> returned;
    double monto = 0;
    Json lines = Json::array();
    for (const Json &line : detalles) {
        const auto product = idOf(field(line, "producto_id"));
        if (!product)
            return invalid("detalles", "Cada producto devuelto debe indicar su producto.");
        // Added up by product before comparing, so splitting a product does not get round the
        // limit: with 3 sold, two lines of 2 make 4 and are refused.
        returned[*product] += num(field(line, "cantidad"));
        monto += num(field(line, "monto_saldo"));
        lines.push_back(Json { { "producto_id", *product }, { "cantidad", num(field(line, "cantidad")) },
            { "monto_saldo", money(num(field(line, "monto_saldo"))) }, { "observacion", field(line, "observacion") } });
    }
    for (const auto &[product, quantity] : returned) {
        // A product that was not sold at all reads as 0 from the map, so any positive quantity of
        // it is refused. The tiny margin absorbs the error of adding fractional quantities.
        if (quantity > sold[product] + 1e-9)
            return invalid("detalles", "La cantidad devuelta supera lo vendido al cliente.");
    }
    // The record is written only from here on, after the checks, so a refusal leaves it unchanged.
    // The request calls its lines "detalles"; the stored return calls them "detalle".
    for (const char *key : { "sucursal_id", "cliente_id", "fecha", "motivo" })
        record[key] = field(fields, key);
    record["notas"] = field(fields, "notas");
    record["detalle"] = lines;
    record["monto_total"] = money(monto);
    return std::nullopt;
}

} // namespace

namespace fakesales {

// The counterpart of moveSoldStock() with the opposite signs: +1 brings the returned goods into
// the branch's stock, -1 takes them out again when the return is annulled or replaced. The line's
// quantity is multiplied by the sign, so 2 units move as +2 or -2.
void moveReturnedStock(Store &store, const Request *request, const Json &record, int sign, const std::string &at)
{
    const auto branch = idOf(field(record, "sucursal_id"));
    if (!branch || !field(record, "detalle").is_array())
        return;
    // A return stores only the customer's id, so the name for the ledger is looked up; when it
    // cannot be found, "Cliente" stands in its place.
    const Json *cliente
        = idOf(field(record, "cliente_id")) ? store.find("clientes", *idOf(record["cliente_id"])) : nullptr;
    const std::string nombre = cliente ? text(field(*cliente, "nombre")) : std::string();
    for (const Json &line : record["detalle"]) {
        if (const auto producto = idOf(field(line, "producto_id")))
            fakeledger::move(store, request, fakeledger::Kind::Producto, *producto, *branch,
                sign * num(field(line, "cantidad")),
                { sign > 0 ? "Devolución" : "Devolución anulada", "Devolución #" + text(field(record, "id")),
                    text(field(record, "motivo")), nombre, nombre.empty() ? "Cliente" : nombre, field(record, "id") },
                at);
    }
}

} // namespace fakesales

namespace {

void installReturnEndpoints(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/devoluciones)", [](const Request &request, const std::smatch &, Store &store) {
        const auto sucursal = query(request, "sucursal");
        const auto estado = query(request, "estado");
        const std::string busqueda = query(request, "busqueda").value_or(std::string());
        std::vector<Json> matching;
        for (const Json &record : store.list("devoluciones")) {
            if (sucursal && *sucursal != "all" && !matchesId(sucursal, field(record, "sucursal_id")))
                continue;
            if (estado && *estado != "all" && text(field(record, "estado")) != *estado)
                continue;
            // The return is completed before searching, so that the text can match the names of
            // its products, which the stored lines do not hold.
            Json shown = shownReturn(store, record);
            if (!mentions(Json { shown["motivo"], shown["fecha"], shown["detalle"] }, busqueda))
                continue;
            matching.push_back(std::move(shown));
        }
        const bool asc = query(request, "orden").value_or(std::string()) == "Fecha creado Asc";
        std::stable_sort(matching.begin(), matching.end(), [asc](const Json &a, const Json &b) {
            const std::string x = text(field(a, "created_at")), y = text(field(b, "created_at"));
            if (x != y)
                return asc ? x < y : x > y;
            // Returns created at the same moment are ordered by id in the same direction, which
            // keeps the pages steady between requests.
            return asc ? num(field(a, "id")) < num(field(b, "id")) : num(field(a, "id")) > num(field(b, "id"));
        });
        return std::optional(ok(page(matching, request, 20)));
    });

    routes.add("GET", R"(api/devoluciones/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *record = store.find("devoluciones", matchId(m));
        if (!record)
            return std::optional(failure(404, "Devolución no encontrada."));
        return std::optional(ok(shownReturn(store, *record)));
    });

    // A return credits the customer's balance with the amounts returned.
    routes.add("POST", R"(api/devoluciones/store)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        Json record = Json::object();
        if (auto refused = returnFields(store, *fields, record))
            return refused;
        record["estado"] = "Registrada";
        // Stored first, because the credit and the stock movements refer to the return by the id
        // it receives here.
        const Json stored = store.insert("devoluciones", std::move(record));
        fakepayments::creditReturn(store, request, stored, num(stored["monto_total"]));
        fakesales::moveReturnedStock(store, &request, stored, +1);
        return std::optional(
            ok(Json { { "message", "Devolución registrada" }, { "data", shownReturn(store, stored) } }, 201));
    });

    // An update takes back what the return credited and credits it anew.
    routes.add(
        "POST", R"(api/devoluciones/update/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
            Json *record = store.find("devoluciones", matchId(m));
            if (!record)
                return std::optional(failure(404, "Devolución no encontrada."));
            if (text(field(*record, "estado")) == "Anulada")
                return std::optional(
                    Reply(FakeBackend::json(422, Json { { "error", "La devolución está anulada." } })));
            const auto fields = store.fields(request);
            if (!fields)
                return std::optional(failure(422, "Datos inválidos."));
            // A copy is checked and filled in, while the old record stays intact for taking back
            // what it had credited and moved.
            Json updated = *record;
            if (auto refused = returnFields(store, *fields, updated))
                return refused;
            // The old amount is reversed on the old customer and the new one credited to the new
            // customer, so a change of customer moves the credit along. For the same customer,
            // 100.00 replaced by 80.00 comes to -20.00 net.
            fakepayments::creditReturn(store, request, *record, -num(field(*record, "monto_total")));
            fakepayments::creditReturn(store, request, updated, num(updated["monto_total"]));
            updated["updated_at"] = Store::now();
            // Stock follows the same pattern: the old lines leave the old branch, then the new
            // lines enter the new one. Both need the old record, so it is overwritten only
            // afterwards.
            fakesales::moveReturnedStock(store, &request, *record, -1);
            fakesales::moveReturnedStock(store, &request, updated, +1);
            record = store.find("devoluciones", matchId(m));
            *record = updated;
            return std::optional(
                ok(Json { { "message", "Devolución actualizada" }, { "data", shownReturn(store, *record) } }));
        });

    routes.add(
        "POST", R"(api/devoluciones/anular/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
            Json *record = store.find("devoluciones", matchId(m));
            if (!record)
                return std::optional(failure(404, "Devolución no encontrada."));
            // Credit and stock are taken back once only; the state set below makes a second
            // request stop here.
            if (text(field(*record, "estado")) == "Anulada")
                return std::optional(
                    Reply(FakeBackend::json(422, Json { { "error", "La devolución ya está anulada." } })));
            (*record)["estado"] = "Anulada";
            (*record)["updated_at"] = Store::now();
            fakepayments::creditReturn(store, request, *record, -num(field(*record, "monto_total")));
            fakesales::moveReturnedStock(store, &request, *record, -1);
            return std::optional(
                ok(Json { { "message", "Devolución anulada" }, { "data", shownReturn(store, *record) } }));
        });

    // The customer's invoiced sales of a branch, from which products can be returned.
    routes.add("GET", R"(api/devoluciones/ventas)", [](const Request &request, const std::smatch &, Store &store) {
        const std::string q = query(request, "q").value_or(std::string());
        Json sales = Json::array();
        for (const Json &sale : newestFirst(store.list("ventas"))) {
            if (text(field(sale, "estado")) != "Facturada"
                || !matchesId(query(request, "cliente_id"), field(sale, "cliente_id"))
                || !matchesId(query(request, "sucursal_id"), field(sale, "sucursal_id")))
                continue;
            // The search looks at the invoice number and at the sale's lines, so a sale can be
            // found by the name of a product in it.
            if (!mentions(field(sale, "numero_factura"), q) && !mentions(field(sale, "detalles"), q))
                continue;
            sales.push_back(Json { { "id", sale["id"] }, { "numero_factura", sale["numero_factura"] },
                { "fecha", sale["fecha"] }, { "total", sale["total"] }, { "detalles", sale["detalles"] } });
        }
        return std::optional(ok(sales));
    });
}

void installSupplyEndpoints(FakeRouteTable &routes)
{
    routes.add("POST", R"(api/insumos/registrar-uso)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request);
        const auto ventaId = fields ? idOf(field(*fields, "id_venta")) : std::nullopt;
        if (!ventaId || !store.find("ventas", *ventaId))
            return std::optional(invalid("id_venta", "La venta no existe."));
        const Json &insumos = field(*fields, "insumos");
        if (!insumos.is_array() || insumos.empty())
            return std::optional(invalid("insumos", "Debe indicar al menos un insumo."));
        // A first pass that only checks. No stock moves until each line has passed, so a refusal
        // at the last line leaves nothing to undo.
        for (const Json &line : insumos) {
            const auto id = idOf(field(line, "id_insumo"));
            const Json *insumo = id ? store.find("insumos", *id) : nullptr;
            if (!insumo)
                return std::optional(invalid("insumos", "Uno de los insumos no existe."));
            if (num(field(line, "cantidad")) > num(field(*insumo, "stock_actual")))
                return std::optional(
                    invalid("insumos", "Stock insuficiente de " + text(field(*insumo, "nombre")) + "."));
        }
        Json entries = Json::array();
        for (const Json &line : insumos) {
            // The id can be used without a test because the first pass has refused lines without a
            // known supply.
            Json *insumo = store.find("insumos", *idOf(field(line, "id_insumo")));
            moveSupplyStock(*insumo, -num(field(line, "cantidad")));
            // Name and unit are copied into the entry, so the history can show them without
            // looking up the supply.
            Json entry = store.insert("insumos_uso",
                Json { { "id_venta", *ventaId }, { "id_insumo", (*insumo)["id"] },
                    { "cantidad", num(field(line, "cantidad")) }, { "nombre", field(*insumo, "nombre") },
                    { "unidad_medida", field(*insumo, "unidad_medida") } });
            // Added to the copy for the answer only; the stored entry has just "id", and the
            // history endpoint adds this name again when it lists.
            entry["id_insumo_venta"] = entry["id"];
            entries.push_back(entry);
        }
        return std::optional(ok(Json { { "message", "Uso de insumos registrado" }, { "data", entries } }));
    });

    routes.add("GET", R"(api/insumos/historial/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const long long ventaId = std::stoll(m[1]);
        Json delivered = Json::array();
        for (const Json &entry : store.list("insumos_uso")) {
            if (idOf(field(entry, "id_venta")) == ventaId) {
                // As the backend lists them: the supply and its unit nested.
                Json shown = entry;
                shown["id_insumo_venta"] = entry["id"];
                shown["cantidad_entregada"] = field(entry, "cantidad");
                shown["insumo"] = Json { { "id", field(entry, "id_insumo") }, { "nombre", field(entry, "nombre") },
                    { "unidad", Json { { "nombre", field(entry, "unidad_medida") } } } };
                delivered.push_back(std::move(shown));
            }
        }
        return std::optional(ok(Json { { "id_venta", ventaId }, { "insumos_entregados", delivered } }));
    });

    routes.add("DELETE", R"(api/insumos/uso/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        Json &entries = store.list("insumos_uso");
        const long long id = std::stoll(m[1]);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (idOf(field(*it, "id")) != id)
                continue;
            // The quantity goes back to stock before the entry that holds it is erased. If the
            // supply is gone, the entry is removed without a stock movement.
            if (const auto insumoId = idOf(field(*it, "id_insumo"))) {
                if (Json *insumo = store.find("insumos", *insumoId))
                    moveSupplyStock(*insumo, num(field(*it, "cantidad")));
            }
            entries.erase(it);
            return std::optional(ok(Json { { "message", "Uso de insumo eliminado" } }));
        }
        return std::optional(failure(404, "No se encontró el uso del insumo."));
    });
}

} // namespace

// The entry point that registers the endpoints of this group. Ids in the patterns accept digits
// only, so a path such as "api/ventas/vendedores" cannot be mistaken for a sale's id.
void installSalesRoutes(FakeRouteTable &routes)
{
    installSaleEndpoints(routes);
    installEditLockEndpoints(routes);
    installPosEndpoints(routes);
    installCustomerEndpoints(routes);
    installReturnEndpoints(routes);
    installSupplyEndpoints(routes);
}

namespace fakesales {

std::optional<FakeBackend::ScriptedReply> issueDocumentNumber(FakeBackend::Store &store, Json &sale)
{
    // Whatever is not a "Factura" takes no number, and any number or authorisation it carried is
    // cleared.
    if (text(field(sale, "tipo_documento")) != "Factura") {
        sale["numero_factura"] = "";
        sale["cai_id"] = nullptr;
        return std::nullopt;
    }
    auto authorisation = invoicingAuthorisation(store, field(sale, "sucursal_id"));
    if (auto *refused = std::get_if<Reply>(&authorisation))
        return *refused;
    Json &cai = *std::get<Json *>(authorisation);
    const long long number = nextFiscalNumber(store, cai);
    // The counter is moved in the stored authorisation at once, so the number counts as used from
    // this point, whatever later happens to the sale. Call this only when nothing else can refuse
    // the invoice.
    cai["numero_actual"] = number;
    sale["numero_factura"] = invoiceNumber(cai, number);
    // Noting the authorisation lets the printed invoice show the one it was issued under, even
    // after the branch has changed to another.
    sale["cai_id"] = cai["id"];
    return std::nullopt;
}

} // namespace fakesales
