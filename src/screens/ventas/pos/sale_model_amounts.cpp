// The sale model's arithmetic: every amount of the sale in whole cents,
// worked out from its lines, taxes, discounts, combos, shipping, tip and
// payments, and the lines as the backend receives them. No request and no
// signal here: sale_model.cpp holds the state and its changes.
#include "screens/ventas/pos/sale_model.h"

#include "documents/pos_money.h"

#include <algorithm>
#include <cmath>
#include <vector>

using pos_money::toCents;

namespace {

// The tax of a product that counts: active (a JSON true) with a rate above 0.
const Impuesto *activeTax(const Producto &producto)
{
    if (!producto.impuestos)
        return nullptr;
    const Impuesto &tax = *producto.impuestos;
    if (tax.activo != true || !(tax.porcentaje > 0))
        return nullptr;
    return &tax;
}

} // namespace

// ---- amounts ------------------------------------------------------------------------------

qint64 SaleModel::subtotalProductosCents() const
{
    qint64 sum = 0;
    for (const CartItem &line : m_items)
        sum += toCents(line.precio) * line.cantidad;
    return sum;
}

qint64 SaleModel::subtotalProductosListaCents() const
{
    qint64 sum = 0;
    for (const CartItem &line : m_items)
        sum += toCents(line.producto.precio) * line.cantidad;
    return sum;
}

qint64 SaleModel::costoEnvioCents() const
{
    return m_policy.hasShipping ? toCents(m_costoEnvio) : 0;
}

bool SaleModel::documentoGravado() const
{
    if (m_policy.taxesEveryDocumentButRecibo)
        return m_tipoDocumento != QLatin1String("Recibo");
    return m_tipoDocumento == QLatin1String("Factura");
}

bool SaleModel::isvInclusivo() const
{
    return m_tipoDocumento == QLatin1String("Factura") && m_modoIsv == QLatin1String("inclusivo");
}

bool SaleModel::taxesOnTop() const
{
    return documentoGravado() && !isvInclusivo();
}

qint64 SaleModel::lineTaxCents(const CartItem &line) const
{
    if (!documentoGravado())
        return 0;
    const Impuesto *tax = activeTax(line.producto);
    if (!tax)
        return 0;
    return pos_money::lineTaxCents(toCents(line.precio), line.cantidad, tax->porcentaje, isvInclusivo());
}

qint64 SaleModel::taxCents() const
{
    qint64 sum = 0;
    for (const CartItem &line : m_items)
        sum += lineTaxCents(line);
    return sum;
}

qint64 SaleModel::subtotalCents() const
{
    qint64 value = subtotalProductosCents() + costoEnvioCents();
    if (isvInclusivo() && documentoGravado())
        value -= taxCents();
    return value;
}

qint64 SaleModel::discountCents() const
{
    return pos_money::roundHalfAway(static_cast<double>(subtotalProductosCents()) * m_descuentoGlobal);
}

qint64 SaleModel::overrideDiscountCents() const
{
    return std::max<qint64>(0, subtotalProductosListaCents() - subtotalProductosCents());
}

qint64 SaleModel::overrideExtraCents() const
{
    return std::max<qint64>(0, subtotalProductosCents() - subtotalProductosListaCents());
}

qint64 SaleModel::discountTotalCents() const
{
    return discountCents() + overrideDiscountCents();
}

qint64 SaleModel::totalCents() const
{
    return subtotalCents() + taxCents() - discountCents() - m_comboDiscountCents;
}

qint64 SaleModel::propinaCents() const
{
    return toCents(m_propina);
}

qint64 SaleModel::totalCobroCents() const
{
    return totalCents() + propinaCents();
}

qint64 SaleModel::totalPagosCents() const
{
    qint64 sum = 0;
    for (const Pago &pago : m_pagos)
        sum += toCents(pago.monto);
    return sum;
}

qint64 SaleModel::faltanteCents() const
{
    return totalCobroCents() - totalPagosCents();
}

double SaleModel::subtotal() const
{
    return static_cast<double>(subtotalCents()) / 100.0;
}
double SaleModel::total() const
{
    return static_cast<double>(totalCents()) / 100.0;
}
double SaleModel::totalCobro() const
{
    return static_cast<double>(totalCobroCents()) / 100.0;
}
double SaleModel::totalPagos() const
{
    return static_cast<double>(totalPagosCents()) / 100.0;
}
double SaleModel::faltante() const
{
    return static_cast<double>(faltanteCents()) / 100.0;
}
double SaleModel::extraAmount() const
{
    return static_cast<double>(overrideExtraCents()) / 100.0;
}
double SaleModel::comboDiscountAmount() const
{
    return static_cast<double>(m_comboDiscountCents) / 100.0;
}
double SaleModel::discountTotalAmount() const
{
    return static_cast<double>(discountTotalCents()) / 100.0;
}

double SaleModel::avgTicket() const
{
    if (m_items.isEmpty())
        return 0;
    return total() / static_cast<double>(m_items.size());
}

int SaleModel::itemsCount() const
{
    int count = 0;
    for (const CartItem &line : m_items)
        count += line.cantidad;
    return count;
}

Json SaleModel::impuestosDetalle() const
{
    struct Group {
        qint64 id;
        QString nombre;
        double porcentaje;
        qint64 cents;
    };
    std::vector<Group> groups;
    const bool showUntaxed = m_policy.reciboGroupsShowLineTax;
    for (const CartItem &line : m_items) {
        const Impuesto *tax = activeTax(line.producto);
        if (!tax)
            continue;
        qint64 cents = lineTaxCents(line);
        if (!documentoGravado() && showUntaxed)
            cents = pos_money::lineTaxCents(toCents(line.precio), line.cantidad, tax->porcentaje, false);
        auto group = std::find_if(groups.begin(), groups.end(), [tax](const Group &g) { return g.id == tax->id; });
        if (group == groups.end()) {
            groups.push_back(Group { tax->id, tax->nombre.value_or(QStringLiteral("Impuesto")), tax->porcentaje, 0 });
            group = groups.end() - 1;
        }
        group->cents += cents;
    }
    Json out = Json::array();
    for (const Group &g : groups)
        out.push_back(Json { { "nombre", toStd(g.nombre) }, { "porcentaje", g.porcentaje },
            { "total", static_cast<double>(g.cents) / 100.0 } });
    return out;
}

// ---- the request's lines ---------------------------------------------------------------

qint64 SaleModel::taxOnTopCents(const Producto &producto, qint64 unitCents, qint64 cantidad) const
{
    if (!taxesOnTop())
        return 0;
    const Impuesto *tax = activeTax(producto);
    return tax ? pos_money::lineTaxCents(unitCents, cantidad, tax->porcentaje, false) : 0;
}

namespace {

struct Piece {
    const CartItem *line;
    qint64 cantidad;
    qint64 unitCents;
};

} // namespace

Json SaleModel::requestItems() const
{
    Json out = Json::array();
    const auto emit_ = [&out](const Piece &piece) {
        out.push_back(Json { { "producto_id", piece.line->producto.id }, { "cantidad", piece.cantidad },
            { "precio", static_cast<double>(piece.unitCents) / 100.0 } });
    };
    const qint64 discount = discountCents();
    const qint64 base = subtotalProductosCents();
    if (discount == 0 || base <= 0) {
        for (const CartItem &line : m_items)
            emit_(Piece { &line, line.cantidad, toCents(line.precio) });
        return out;
    }

    // Each line's share of the discount, by its part of the lines' subtotal;
    // the cents left by the division go to the largest remainders.
    const qsizetype n = m_items.size();
    std::vector<qint64> share(static_cast<size_t>(n), 0);
    std::vector<std::pair<qint64, qsizetype>> remainders;
    qint64 given = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const CartItem &line = m_items[i];
        const __int128 part = static_cast<__int128>(discount) * (toCents(line.precio) * line.cantidad);
        share[size_t(i)] = static_cast<qint64>(part / base);
        remainders.emplace_back(static_cast<qint64>(part % base), i);
        given += share[size_t(i)];
    }
    std::stable_sort(
        remainders.begin(), remainders.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype k = 0; given < discount && k < qsizetype(remainders.size()); ++k, ++given)
        ++share[size_t(remainders[size_t(k)].second)];

    // Every line should come to what the cashier sees for it (its amount and
    // the tax added on top, less its share). With the tax added on top a cent
    // more on a price may add two cents to the total, so each line offers the
    // splits that come within a few cents of its own figure, and the lines
    // are chosen together so that their differences cancel out.
    constexpr qint64 slack = 3;
    struct Option {
        qint64 offset;
        qint64 low, lowUnits, high, highUnits; // highUnits at `high`, the rest at `low`
        qint64 distance = 0; // how far the prices move from the plain share
    };
    std::vector<std::vector<Option>> options(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const CartItem &line = m_items[i];
        const qint64 q = line.cantidad;
        const qint64 c = toCents(line.precio);
        if (q < 1) {
            options[size_t(i)].push_back(Option { 0, c, q, c, 0 });
            continue;
        }
        const auto amount
            = [&](qint64 units, qint64 unit) { return units * unit + taxOnTopCents(line.producto, unit, units); };
        const qint64 target = amount(q, c) - share[size_t(i)];
        qint64 a = std::max<qint64>(0, std::min(c, target / q));
        while (a > 0 && amount(q, a) > target)
            --a;
        while (amount(q, a + 1) <= target)
            ++a;
        for (qint64 low = std::max<qint64>(0, a - 2); low <= a + 2; ++low) {
            for (qint64 step = 1; step <= 2; ++step) {
                for (qint64 k = step == 1 ? 0 : 1; k < q; ++k) {
                    const qint64 offset = amount(q - k, low) + (k ? amount(k, low + step) : 0) - target;
                    if (offset > slack)
                        break;
                    if (offset >= -slack)
                        options[size_t(i)].push_back(
                            Option { offset, low, q - k, low + step, k, (step - 1) * 10 + std::abs(low - a) });
                }
            }
        }
        if (options[size_t(i)].empty()) // cannot happen for a price of a cent or more; keep the line whole
            options[size_t(i)].push_back(Option { amount(q, a) - target, a, q, a + 1, 0 });
        // The exact splits first, so that a line is only moved off its own figure when it must.
        std::stable_sort(options[size_t(i)].begin(), options[size_t(i)].end(), [](const Option &x, const Option &y) {
            return std::pair(std::abs(x.offset), x.distance) < std::pair(std::abs(y.offset), y.distance);
        });
    }
    // Running sums of the offsets, kept within the slack, with the option
    // that reached each; the first sum of 0 at the end wins.
    const qint64 width = 2 * slack + 1;
    std::vector<std::vector<int>> choice(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(width), -1));
    std::vector<std::vector<qint64>> from(static_cast<size_t>(n), std::vector<qint64>(static_cast<size_t>(width), 0));
    std::vector<bool> reachable(static_cast<size_t>(width), false);
    reachable[size_t(slack)] = true;
    for (qsizetype i = 0; i < n; ++i) {
        std::vector<bool> next(static_cast<size_t>(width), false);
        for (qint64 d = 0; d < width; ++d) {
            const qint64 sum = (d % 2) ? (d + 1) / 2 : -(d / 2); // 0, 1, -1, 2, -2...
            if (!reachable[size_t(sum + slack)])
                continue;
            const auto &lineOptions = options[size_t(i)];
            for (int o = 0; o < int(lineOptions.size()); ++o) {
                const qint64 to = sum + lineOptions[size_t(o)].offset;
                if (to < -slack || to > slack || next[size_t(to + slack)])
                    continue;
                next[size_t(to + slack)] = true;
                choice[size_t(i)][size_t(to + slack)] = o;
                from[size_t(i)][size_t(to + slack)] = sum;
            }
        }
        reachable = std::move(next);
    }
    qint64 end = 0;
    for (qint64 d = 0; d <= slack && !reachable[size_t(end + slack)]; ++d) {
        if (reachable[size_t(d + slack)])
            end = d;
        else if (reachable[size_t(-d + slack)])
            end = -d;
    }
    std::vector<const Option *> picked(static_cast<size_t>(n), nullptr);
    for (qsizetype i = n - 1; i >= 0; --i) {
        const int o = choice[size_t(i)][size_t(end + slack)];
        picked[size_t(i)] = &options[size_t(i)][size_t(std::max(o, 0))];
        end = from[size_t(i)][size_t(end + slack)];
    }
    for (qsizetype i = 0; i < n; ++i) {
        const Option &option = *picked[size_t(i)];
        if (option.lowUnits > 0 || option.highUnits == 0)
            emit_(Piece { &m_items[i], option.lowUnits, option.low });
        if (option.highUnits > 0)
            emit_(Piece { &m_items[i], option.highUnits, option.high });
    }
    return out;
}

qint64 SaleModel::requestLinesTotalCents() const
{
    const Json lines = requestItems();
    qint64 sum = 0;
    qsizetype lineIndex = 0;
    for (const Json &item : lines) {
        // Pieces come in cart order; find the product's line for its tax.
        const qint64 productId = item["producto_id"].get<qint64>();
        while (lineIndex < m_items.size() && m_items[lineIndex].producto.id != productId)
            ++lineIndex;
        const qint64 unit = toCents(item["precio"].get<double>());
        const qint64 units = item["cantidad"].get<qint64>();
        sum += unit * units;
        if (lineIndex < m_items.size())
            sum += taxOnTopCents(m_items[lineIndex].producto, unit, units);
    }
    return sum;
}

qint64 SaleModel::collectedLinesTotalCents() const
{
    qint64 onTop = 0;
    for (const CartItem &line : m_items)
        onTop += taxOnTopCents(line.producto, toCents(line.precio), line.cantidad);
    return subtotalProductosCents() + onTop - discountCents();
}
