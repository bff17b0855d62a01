/*
 * Holds one sale while it is being built or edited: cart, payments, customer, combos, settings and
 * the load state of a stored sale. Setters change the fields and then emit signals, with changed()
 * as the general one beside the specific ones. Changes to the lines go through a new combo check,
 * whose discount arrives later from the ventas service, and a change of customer reprices the
 * lines whose price is not manual. applyStoredSale fills the model in one step, and mayWrite()
 * tells whether saving is allowed in the present state.
 */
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
    // Switches shipping off: setCostoEnvio then ignores its argument, and neither clearCart nor
    // applyStoredSale touches the shipping cost.
    policy.hasShipping = false;
    policy.hasPayments = false;
    return policy;
}

namespace {

// Both arguments are taken by value, so the service and the items stay alive in the coroutine
// frame until the reply arrives, whatever happens to the cart meanwhile.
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
    // Call this once the items are final. Listeners run at once under a direct connection and
    // would otherwise see a half-changed cart.
    emit itemsChanged();
    emit changed();
}

void SaleModel::setItems(QList<CartItem> items)
{
    m_items = std::move(items);
    touchItems();
    // The check runs on by itself and its task is not awaited. Until the reply comes, a cart with
    // lines still carries the combo discount of the previous one.
    refreshCombos();
}

void SaleModel::setCantidad(int index, int cantidad)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Lowering a quantity to 0 or less deletes the line, so the cart keeps no line without units
    // through this path.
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
    // Works on a copy so that setItems does the signalling and the combo check. Removing the last
    // line clears the combos that way, but unlike clearCart it leaves the global discount and
    // shipping cost alone.
    QList<CartItem> copy = m_items;
    copy.removeAt(index);
    setItems(std::move(copy));
}

void SaleModel::clearCart()
{
    // A check started before the clear must not bring its combos back onto
    // the empty cart.
    m_comboCheck.drop();
    // All fields are reset before the first signal, so no listener sees an empty cart with an old
    // discount. Payments, tip and customer are not part of the cart and stay.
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
    // Payment, receipt bytes and receipt name live in three lists joined by index. Whatever adds,
    // removes or replaces in one must do so in the others, or a receipt ends up on the wrong
    // payment.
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
    // Fills both receipt lists with empty entries, one per payment, so the indexes still match.
    // Receipts attached to the previous payments are dropped.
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
    // One entry goes out per cart line, without merging: the same product on two lines, 2 and 3
    // units, is sent as two entries. Prices are not sent.
    for (const CartItem &line : m_items)
        lines.push_back(Json { { "product_id", line.producto.id }, { "quantity", line.cantidad } });
    return lines;
}

// Sends the cart as it is at this moment. An empty cart needs no request and its combos are zeroed
// at once; without a service the combos already held stay as they are.
QCoro::Task<void> SaleModel::refreshCombos()
{
    if (m_items.isEmpty()) {
        // A check still pending belongs to an older cart, and its reply must not put a discount on
        // this empty one.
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
                // A failed check removes the discount, since the one held was worked out for a
                // different cart.
                setCombos(0, Json::array());
                return;
            }
            applyComboReply(outcome.get());
        });
}

// Takes the reply whole or not at all: an entry that is no map cancels the combos already read, so
// the total matches the list. A missing list simply means no combos.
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
            // Each discount becomes whole cents before it is added, so the sum has no
            // floating-point drift: 10.50 and 5.25 give 1050 + 525 = 1575. A missing or unreadable
            // discount counts as 0.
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
    // Any word other than "inclusivo" ends up as "exclusivo", so the rest of the model has two
    // modes to deal with.
    m_modoIsv = modoIsv == QLatin1String("inclusivo") ? modoIsv : QStringLiteral("exclusivo");
    // Must follow the assignment of the activity, which esRestaurante() reads. It catches a table
    // set while the company was still unknown, which setMesaId had let through.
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
    // A customer chosen by hand or read with the stored sale survives a new list. If the list
    // lacks that customer, the kept copy goes in front; if it has one with the same id, the list's
    // record is used.
    if (m_keptCliente) {
        const qint64 keptId = m_keptCliente->id;
        const bool listed
            = std::any_of(clientes.cbegin(), clientes.cend(), [keptId](const Cliente &c) { return c.id == keptId; });
        if (!listed)
            clientes.prepend(*m_keptCliente);
    }
    m_clientes = std::move(clientes);
    // Without a kept customer the first of the list is selected, again at each reload. An empty
    // list leaves the selected id unchanged.
    if (m_keptCliente)
        m_clienteId = m_keptCliente->id;
    else if (!m_clientes.isEmpty())
        m_clienteId = m_clientes.first().id;
    emit customerChanged();
    emit changed();
    // Runs after the new selection is in place, because the base price depends on whether the
    // selected customer buys wholesale.
    aplicarPrecioCliente();
}

void SaleModel::seleccionarCliente(const Cliente &cliente)
{
    m_keptCliente = cliente;
    m_clienteId = cliente.id;
    const bool listed = std::any_of(
        m_clientes.cbegin(), m_clientes.cend(), [&cliente](const Cliente &c) { return c.id == cliente.id; });
    // The selection is looked up by id in m_clientes, so a customer missing from the list must be
    // added or clienteSeleccionadoObj() would find none.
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
        // The amount of the payment counts here, where puntosDisponibles counts its points.
        if (pos_pago::isSaldo(pago.metodo))
            left -= toCents(pago.monto);
    }
    return static_cast<double>(left) / 100.0;
}

double SaleModel::precioBaseProducto(const Producto &producto) const
{
    const std::optional<Cliente> cliente = clienteSeleccionadoObj();
    // Both conditions are needed: a product without a wholesale price stays at its normal price
    // even for a wholesale customer, instead of going to 0.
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
        // The tolerance lies well under one cent, so rounding noise is not taken for a new price.
        if (std::abs(line.precio - base) > 0.001) {
            line.precio = base;
            line.precioManual = false;
            anyChanged = true;
        }
    }
    // Skipped when no price moved, which spares the signals and a needless combo check.
    if (anyChanged)
        setItems(std::move(copy));
    return anyChanged;
}

// ---- the stored sale ------------------------------------------------------------------

void SaleModel::applyStoredSale(const StoredSale &sale)
{
    {
        // The setters used below emit signals, which would show listeners a half-filled sale. The
        // blocker ends with this inner block, and it must, because the signals after the block
        // would be lost otherwise.
        const QSignalBlocker quiet(this);
        if (sale.cliente) {
            m_keptCliente = sale.cliente;
            m_clienteId = sale.cliente->id;
            const qint64 id = sale.cliente->id;
            if (std::none_of(m_clientes.cbegin(), m_clientes.cend(), [id](const Cliente &c) { return c.id == id; }))
                m_clientes.prepend(*sale.cliente);
        }
        // Goes through the setter to apply its restaurant rule, since the company settings may
        // have arrived before the sale.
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
                // Needs the customer set above, who decides the base price. With a normal price of
                // 100 and a wholesale price of 80, a wholesale customer's line stored at 90 is
                // marked manual and keeps its price when the customer list arrives later; one
                // stored at 80 is not.
                line.precioManual = std::abs(line.precio - base) > 0.001;
            }
        }
        setPagos(sale.pagos);
        // Once invoiced, the sale stays so: reloading an older state cannot make it writable
        // again.
        m_facturada = m_facturada || sale.facturada;
        m_saleLoad = SaleLoad::Loaded;
        m_saleLoadError.clear();
    }
    // Stands in for the signals held back above; touchItems() adds itemsChanged and the general
    // changed.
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
    // Loading and Failed both block saving, because the cart then does not reflect the stored
    // sale. NotNeeded covers a sale with nothing to load.
    return !m_facturada && (m_saleLoad == SaleLoad::NotNeeded || m_saleLoad == SaleLoad::Loaded);
}

void SaleModel::setFacturada()
{
    if (m_facturada)
        return;
    m_facturada = true;
    emit changed();
}
