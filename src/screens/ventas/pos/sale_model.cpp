#include "screens/ventas/pos/sale_model.h"

#include "data/json_cast.h"
#include "documents/pos_money.h"
#include "screens/ventas/pos/pago_rules.h"
#include "services/ventas_service.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <vector>

using pos_money::toCents;

SalePolicy SalePolicy::editor()
{
    return SalePolicy {};
}

SalePolicy SalePolicy::newSale()
{
    SalePolicy policy;
    policy.screen = Screen::NewSale;
    policy.taxesEveryDocumentButRecibo = true;
    policy.reciboGroupsShowLineTax = true;
    policy.hasShipping = false;
    policy.hasPayments = false;
    return policy;
}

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

QCoro::Task<Json> checkCombosTask(std::shared_ptr<VentasService> ventas, Json items)
{
    co_return co_await ventas->checkCombos(items);
}

QCoro::Task<void> nothingToDo()
{
    co_return;
}

} // namespace

SaleModel::SaleModel(SalePolicy policy, std::shared_ptr<VentasService> ventas, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_ventas(std::move(ventas))
{
}

SaleModel::~SaleModel() = default;

// ---- cart ---------------------------------------------------------------

void SaleModel::touchItems()
{
    emit itemsChanged();
    emit changed();
}

void SaleModel::setItems(QList<CartItem> items)
{
    m_items = std::move(items);
    touchItems();
    refreshCombos();
}

void SaleModel::setCantidad(int index, int cantidad)
{
    if (index < 0 || index >= m_items.size())
        return;
    if (cantidad < 1) {
        remove(index);
        return;
    }
    m_items[index].cantidad = cantidad;
    touchItems();
    refreshCombos();
}

void SaleModel::remove(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    QList<CartItem> copy = m_items;
    copy.removeAt(index);
    setItems(std::move(copy));
}

void SaleModel::clearCart()
{
    // A check started before the clear must not bring its combos back onto
    // the empty cart.
    m_comboCheck.drop();
    m_items.clear();
    m_descuentoGlobal = 0;
    if (m_policy.hasShipping)
        m_costoEnvio = 0;
    m_comboDiscountCents = 0;
    m_combosApplied = Json::array();
    emit combosChanged();
    touchItems();
}

// ---- payments -------------------------------------------------------------

void SaleModel::addPago(Pago pago, std::optional<QByteArray> bytes, std::optional<QString> nombre)
{
    m_pagos.append(std::move(pago));
    m_comprobantesBytes.append(std::move(bytes));
    m_comprobantesNombres.append(std::move(nombre));
    emit pagosChanged();
    emit changed();
}

void SaleModel::removePago(int index)
{
    if (index < 0 || index >= m_pagos.size())
        return;
    m_pagos.removeAt(index);
    m_comprobantesBytes.removeAt(index);
    m_comprobantesNombres.removeAt(index);
    emit pagosChanged();
    emit changed();
}

void SaleModel::setPagos(QList<Pago> pagos)
{
    m_pagos = std::move(pagos);
    m_comprobantesBytes = QList<std::optional<QByteArray>>(m_pagos.size());
    m_comprobantesNombres = QList<std::optional<QString>>(m_pagos.size());
    emit pagosChanged();
    emit changed();
}

// ---- typed amounts -----------------------------------------------------------

void SaleModel::setDescuentoGlobal(double fraction)
{
    m_descuentoGlobal = fraction;
    emit changed();
}

void SaleModel::setCostoEnvio(double lempiras)
{
    if (!m_policy.hasShipping)
        return;
    m_costoEnvio = lempiras;
    emit changed();
}

void SaleModel::setPropina(double lempiras)
{
    m_propina = lempiras;
    emit changed();
}

// ---- combos ---------------------------------------------------------------------

void SaleModel::setCombos(qint64 cents, Json applied)
{
    m_comboDiscountCents = cents;
    m_combosApplied = std::move(applied);
    emit combosChanged();
    emit changed();
}

Json SaleModel::comboCheckItems() const
{
    Json lines = Json::array();
    for (const CartItem &line : m_items)
        lines.push_back(Json { { "product_id", line.producto.id }, { "quantity", line.cantidad } });
    return lines;
}

QCoro::Task<void> SaleModel::refreshCombos()
{
    if (m_items.isEmpty()) {
        m_comboCheck.drop();
        setCombos(0, Json::array());
        return nothingToDo();
    }
    if (!m_ventas) {
        m_comboCheck.drop();
        return nothingToDo();
    }
    return launchLatest(
        this, m_comboCheck, checkCombosTask(m_ventas, comboCheckItems()), [this](Outcome<Json> outcome) {
            if (!outcome.ok()) {
                setCombos(0, Json::array());
                return;
            }
            applyComboReply(outcome.get());
        });
}

void SaleModel::applyComboReply(const Json &reply)
{
    const Json &applied = valueAt(reply, "combos_applied");
    if (!applied.is_null() && !applied.is_array()) {
        setCombos(0, Json::array());
        return;
    }
    Json combos = Json::array();
    qint64 cents = 0;
    if (applied.is_array()) {
        for (const Json &combo : applied) {
            if (!combo.is_object()) {
                setCombos(0, Json::array());
                return;
            }
            combos.push_back(combo);
            const Json &discount = valueAt(combo, "discount");
            cents += toCents(readDouble(discount.is_null() ? Json("0") : discount).value_or(0));
        }
    }
    setCombos(cents, std::move(combos));
}

// ---- settings ---------------------------------------------------------------------

void SaleModel::setTipoDocumento(const QString &tipo)
{
    m_tipoDocumento = tipo.isEmpty() ? QStringLiteral("Recibo") : tipo;
    emit changed();
}

void SaleModel::setCondicionPago(const QString &condicion)
{
    m_condicionPago = condicion;
    emit changed();
}

void SaleModel::setFechaVencimiento(std::optional<QDate> fecha)
{
    m_fechaVencimiento = fecha;
    emit changed();
}

void SaleModel::setMesaId(std::optional<qint64> id)
{
    // A company known not to be a restaurant has no tables.
    m_mesaId = (m_companyKnown && !esRestaurante()) ? std::nullopt : id;
    emit changed();
}

void SaleModel::setVendedorId(std::optional<qint64> id)
{
    m_vendedorId = id;
    emit changed();
}

void SaleModel::applyCompanySettings(const QString &actividad, bool propinasHabilitadas, const QString &modoIsv)
{
    m_companyKnown = true;
    m_actividadEconomica = actividad;
    m_propinasHabilitadas = propinasHabilitadas;
    m_modoIsv = modoIsv == QLatin1String("inclusivo") ? modoIsv : QStringLiteral("exclusivo");
    if (!esRestaurante())
        m_mesaId.reset();
    emit changed();
}

bool SaleModel::esRestaurante() const
{
    return m_actividadEconomica.trimmed().toLower() == QLatin1String("restaurante");
}

void SaleModel::setValorPunto(double value)
{
    m_valorPunto = value;
    emit changed();
}

// ---- customer and prices ------------------------------------------------------------

void SaleModel::applyClientes(QList<Cliente> clientes)
{
    if (m_keptCliente) {
        const qint64 keptId = m_keptCliente->id;
        const bool listed
            = std::any_of(clientes.cbegin(), clientes.cend(), [keptId](const Cliente &c) { return c.id == keptId; });
        if (!listed)
            clientes.prepend(*m_keptCliente);
    }
    m_clientes = std::move(clientes);
    if (m_keptCliente)
        m_clienteId = m_keptCliente->id;
    else if (!m_clientes.isEmpty())
        m_clienteId = m_clientes.first().id;
    emit customerChanged();
    emit changed();
    aplicarPrecioCliente();
}

void SaleModel::seleccionarCliente(const Cliente &cliente)
{
    m_keptCliente = cliente;
    m_clienteId = cliente.id;
    const bool listed = std::any_of(
        m_clientes.cbegin(), m_clientes.cend(), [&cliente](const Cliente &c) { return c.id == cliente.id; });
    if (!listed)
        m_clientes.prepend(cliente);
    emit customerChanged();
    emit changed();
    aplicarPrecioCliente();
}

std::optional<Cliente> SaleModel::clienteSeleccionadoObj() const
{
    if (!m_clienteId)
        return std::nullopt;
    for (const Cliente &cliente : m_clientes) {
        if (cliente.id == *m_clienteId)
            return cliente;
    }
    return std::nullopt;
}

double SaleModel::puntosClienteBase() const
{
    const std::optional<Cliente> cliente = clienteSeleccionadoObj();
    return cliente ? cliente->puntos.value_or(0) : 0;
}

double SaleModel::saldoClienteBase() const
{
    const std::optional<Cliente> cliente = clienteSeleccionadoObj();
    return cliente ? cliente->saldo.value_or(0) : 0;
}

double SaleModel::puntosDisponibles() const
{
    // In hundredths of a point, so that the subtraction is exact.
    qint64 left = toCents(puntosClienteBase());
    for (const Pago &pago : m_pagos) {
        if (pos_pago::isPuntos(pago.metodo))
            left -= toCents(pago.puntos.value_or(0));
    }
    return static_cast<double>(left) / 100.0;
}

double SaleModel::saldoDisponible() const
{
    qint64 left = toCents(saldoClienteBase());
    for (const Pago &pago : m_pagos) {
        if (pos_pago::isSaldo(pago.metodo))
            left -= toCents(pago.monto);
    }
    return static_cast<double>(left) / 100.0;
}

double SaleModel::precioBaseProducto(const Producto &producto) const
{
    const std::optional<Cliente> cliente = clienteSeleccionadoObj();
    if (cliente && cliente->mayorista && producto.precioMayorista > 0)
        return producto.precioMayorista;
    return producto.precio;
}

bool SaleModel::aplicarPrecioCliente()
{
    QList<CartItem> copy = m_items;
    bool anyChanged = false;
    for (CartItem &line : copy) {
        if (line.precioManual)
            continue;
        const double base = pos_money::round2(precioBaseProducto(line.producto));
        if (std::abs(line.precio - base) > 0.001) {
            line.precio = base;
            line.precioManual = false;
            anyChanged = true;
        }
    }
    if (anyChanged)
        setItems(std::move(copy));
    return anyChanged;
}

// ---- the stored sale ------------------------------------------------------------------

void SaleModel::applyStoredSale(const StoredSale &sale)
{
    {
        const QSignalBlocker quiet(this);
        if (sale.cliente) {
            m_keptCliente = sale.cliente;
            m_clienteId = sale.cliente->id;
            const qint64 id = sale.cliente->id;
            if (std::none_of(m_clientes.cbegin(), m_clientes.cend(), [id](const Cliente &c) { return c.id == id; }))
                m_clientes.prepend(*sale.cliente);
        }
        setMesaId(sale.mesaId);
        if (sale.vendedorId)
            m_vendedorId = sale.vendedorId;
        m_tipoDocumento = sale.tipoDocumento;
        m_condicionPago = sale.condicionPago;
        if (sale.due == StoredSale::Due::Clear)
            m_fechaVencimiento.reset();
        else if (sale.due == StoredSale::Due::Set)
            m_fechaVencimiento = sale.fechaVencimiento;
        m_propina = sale.propina;
        if (sale.hasLines) {
            if (m_policy.hasShipping)
                m_costoEnvio = sale.costoEnvio;
            m_items = sale.items;
            for (CartItem &line : m_items) {
                const double base = pos_money::round2(precioBaseProducto(line.producto));
                line.precioManual = std::abs(line.precio - base) > 0.001;
            }
        }
        setPagos(sale.pagos);
        m_facturada = m_facturada || sale.facturada;
        m_saleLoad = SaleLoad::Loaded;
        m_saleLoadError.clear();
    }
    emit customerChanged();
    emit pagosChanged();
    touchItems();
    refreshCombos();
}

void SaleModel::setSaleLoad(SaleLoad state, const QString &error)
{
    m_saleLoad = state;
    m_saleLoadError = state == SaleLoad::Failed ? error : QString();
    emit changed();
}

bool SaleModel::mayWrite() const
{
    return !m_facturada && (m_saleLoad == SaleLoad::NotNeeded || m_saleLoad == SaleLoad::Loaded);
}

void SaleModel::setFacturada()
{
    if (m_facturada)
        return;
    m_facturada = true;
    emit changed();
}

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
