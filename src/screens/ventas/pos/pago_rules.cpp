/*
 * Holds the arithmetic and limits of a single payment, apart from the widgets. A PagoContext is a
 * snapshot of the sale, a PagoEntry is what the cashier has entered; chooseMetodo() fills the
 * entry with a proposal, canAdd(), refusal() and excessOf() judge it against the context, and
 * toPago() makes the record. Money is compared in whole cents and turned into lempiras only for
 * output, while points stay fractional and are compared with a tolerance. Two further helpers read
 * and write the tip.
 */
#include "screens/ventas/pos/pago_rules.h"

#include "documents/pos_money.h"
#include "screens/ventas/pos/sale_model.h"

#include <algorithm>
#include <cmath>

using pos_money::round2;
using pos_money::toCents;

namespace pos_pago {

namespace {

    // The tolerance of the point comparisons (points are not whole cents).
    constexpr double pointTolerance = 0.001;

    double lempiras(qint64 cents)
    {
        return static_cast<double>(cents) / 100.0;
    }

} // namespace

// valueOf() and labelOf() use the enum value as an index into this list, so its order must follow
// Metodo's; a new method needs its row at the matching place.
const QList<MetodoChoice> &metodos()
{
    static const QList<MetodoChoice> list {
        { Metodo::Efectivo, QStringLiteral("Efectivo"), QStringLiteral("Efectivo") },
        { Metodo::Tarjeta, QStringLiteral("Tarjeta"), QStringLiteral("Tarjeta") },
        { Metodo::Transferencia, QStringLiteral("Transferencia"), QStringLiteral("Transferencia") },
        { Metodo::RarerAzo, QStringLiteral("RarerAzo"), QStringLiteral("RarerAzo") },
        { Metodo::Saldo, QStringLiteral("Saldo"), QStringLiteral("Saldo del cliente") },
        { Metodo::Puntos, QStringLiteral("Puntos"), QStringLiteral("Puntos del cliente") },
    };
    return list;
}

QString valueOf(Metodo metodo)
{
    return metodos().at(static_cast<int>(metodo)).value;
}

QString labelOf(Metodo metodo)
{
    return metodos().at(static_cast<int>(metodo)).label;
}

// Compares with the stored value, ignoring case and outer spaces: " saldo" is found, the label
// "Saldo del cliente" is not.
std::optional<Metodo> metodoFrom(const QString &text)
{
    const QString wanted = text.trimmed();
    for (const MetodoChoice &choice : metodos()) {
        if (wanted.compare(choice.value, Qt::CaseInsensitive) == 0)
            return choice.metodo;
    }
    return std::nullopt;
}

bool isSaldo(const QString &metodo)
{
    return metodoFrom(metodo) == Metodo::Saldo;
}

bool isPuntos(const QString &metodo)
{
    return metodoFrom(metodo) == Metodo::Puntos;
}

// The methods where an amount is handed over, that is all but balance and points.
bool cashLike(Metodo metodo)
{
    return !needsCliente(metodo);
}

bool needsCliente(Metodo metodo)
{
    return metodo == Metodo::Saldo || metodo == Metodo::Puntos;
}

bool withReference(Metodo metodo)
{
    return metodo == Metodo::Tarjeta || metodo == Metodo::Transferencia || metodo == Metodo::RarerAzo;
}

PagoContext PagoContext::of(const SaleModel &model)
{
    PagoContext ctx;
    ctx.totalCobroCents = model.totalCobroCents();
    ctx.faltanteCents = model.faltanteCents();
    ctx.clienteSeleccionado = model.clienteId().has_value();
    ctx.saldoDisponibleCents = toCents(model.saldoDisponible());
    ctx.puntosDisponibles = model.puntosDisponibles();
    // A value that is not finite becomes 0, which the checks here treat as no point value
    // configured.
    ctx.valorPunto = std::isfinite(model.valorPunto()) ? model.valorPunto() : 0;
    ctx.restaurante = model.esRestaurante();
    return ctx;
}

// Unreadable text gives 0 together with its message, so a caller must look at the error to tell it
// from a typed 0.
Typed readTyped(const QString &text)
{
    const pos_money::AmountInput input = pos_money::parseAmount(text, pos_money::Comma::Refused);
    return Typed { input.ok() ? input.value : 0, input.error };
}

PagoEntry openEntry(const PagoContext &ctx)
{
    PagoEntry entry;
    chooseMetodo(entry, Metodo::Efectivo, ctx);
    return entry;
}

// Clears what belonged to the former method and proposes an amount for the new one, limited by
// what is missing and what the customer has.
void chooseMetodo(PagoEntry &entry, Metodo metodo, const PagoContext &ctx)
{
    entry.metodo = metodo;
    entry.referencia.clear();
    entry.entregadoCents = 0;
    entry.puntos = 0;
    entry.comprobante.reset();
    // Nothing is proposed below 0: a sale already paid in full must not
    // turn into a payment that takes money off it.
    const qint64 missing = std::max<qint64>(0, ctx.faltanteCents);
    switch (metodo) {
    case Metodo::Puntos:
        // With 100.00 missing and a point worth 0.50, 200 points would be needed; a customer with
        // 150 gets 150 proposed. The check on the value also prevents a division by zero.
        if (ctx.valorPunto > 0)
            entry.puntos = std::max(0.0, std::min(round2(lempiras(missing) / ctx.valorPunto), ctx.puntosDisponibles));
        entry.montoPagoCents = 0;
        break;
    case Metodo::Saldo:
        // The outer limit matters for a negative balance, which would otherwise be proposed as a
        // negative payment.
        entry.montoPagoCents = std::max<qint64>(0, std::min(missing, ctx.saldoDisponibleCents));
        break;
    default:
        // Here montoPagoCents is the amount to pay, while entregadoCents stays 0 until the cashier
        // types what was handed over.
        entry.montoPagoCents = missing;
        break;
    }
}

// Cash may give a negative change, the part still lacking: 60.00 against 100.00 is -40.00. Other
// methods stop at 0.
qint64 cambioCents(const PagoEntry &entry)
{
    const qint64 change = entry.entregadoCents - entry.montoPagoCents;
    if (entry.metodo == Metodo::Efectivo)
        return change;
    return std::max<qint64>(0, change);
}

// What counts towards the sale: 120.00 handed over for 100.00 applies 100.00, and 60.00 applies
// 60.00.
qint64 appliedCents(const PagoEntry &entry)
{
    return std::min(entry.entregadoCents, entry.montoPagoCents);
}

qint64 puntosEquivalenteCents(const PagoEntry &entry, const PagoContext &ctx)
{
    // Written as a negated comparison so that NaN is turned away as well.
    if (entry.metodo != Metodo::Puntos || !(ctx.valorPunto > 0))
        return 0;
    return toCents(entry.puntos * ctx.valorPunto);
}

// Balance and points must not exceed what is missing. For the others, more than that passes only
// with a customer selected: with 100.00 missing, 120.00 is refused without one and leads to the
// excess question with one.
bool canAdd(const PagoEntry &entry, const PagoContext &ctx)
{
    switch (entry.metodo) {
    case Metodo::Saldo:
        return ctx.clienteSeleccionado && entry.montoPagoCents > 0 && entry.montoPagoCents <= ctx.faltanteCents
            && entry.montoPagoCents <= ctx.saldoDisponibleCents;
    case Metodo::Puntos: {
        const qint64 equivalente = puntosEquivalenteCents(entry, ctx);
        // The tolerance lets through rounding to two decimals: 12.50 points pass against 12.4995
        // available.
        return ctx.clienteSeleccionado && entry.puntos > 0 && equivalente > 0 && equivalente <= ctx.faltanteCents
            && entry.puntos <= ctx.puntosDisponibles + pointTolerance;
    }
    default:
        return entry.entregadoCents > 0 && (ctx.clienteSeleccionado || entry.entregadoCents <= ctx.faltanteCents);
    }
}

// Words the refusals about the customer, the balance and the points. It does not cover a zero
// amount or one above what is missing, so none here does not replace canAdd().
std::optional<QString> refusal(const PagoEntry &entry, const PagoContext &ctx)
{
    if (needsCliente(entry.metodo) && !ctx.clienteSeleccionado)
        return QStringLiteral("Debe seleccionar un cliente");
    if (entry.metodo == Metodo::Saldo && entry.montoPagoCents > ctx.saldoDisponibleCents)
        return QStringLiteral("El monto excede el saldo disponible del cliente");
    if (entry.metodo == Metodo::Puntos) {
        if (!(ctx.valorPunto > 0))
            return QStringLiteral("No hay configuración de puntos activa");
        if (entry.puntos - ctx.puntosDisponibles > pointTolerance)
            return QStringLiteral("Los puntos exceden lo disponible del cliente");
    }
    return std::nullopt;
}

// Balance and points never have an excess, and without a customer there is no one to keep it for,
// so no question is asked.
Excess excessOf(const PagoEntry &entry, const PagoContext &ctx)
{
    if (!cashLike(entry.metodo) || !ctx.clienteSeleccionado || excessCents(entry) <= 0)
        return Excess::None;
    return ctx.restaurante ? Excess::Restaurante : Excess::Cambio;
}

qint64 excessCents(const PagoEntry &entry)
{
    return std::max<qint64>(0, entry.entregadoCents - entry.montoPagoCents);
}

// For 120.00 handed over on 100.00, monto is 100.00 and montoEntregado 120.00. Balance and points
// leave montoEntregado unset, and a reference of only spaces is left out.
Pago toPago(const PagoEntry &entry, const PagoContext &ctx)
{
    Pago pago;
    pago.metodo = valueOf(entry.metodo);
    switch (entry.metodo) {
    case Metodo::Puntos:
        pago.monto = lempiras(puntosEquivalenteCents(entry, ctx));
        pago.puntos = entry.puntos;
        break;
    case Metodo::Saldo:
        pago.monto = lempiras(entry.montoPagoCents);
        break;
    default:
        pago.monto = lempiras(appliedCents(entry));
        pago.montoEntregado = lempiras(entry.entregadoCents);
        break;
    }
    const QString referencia = entry.referencia.trimmed();
    if (!referencia.isEmpty())
        pago.referencia = referencia;
    if (entry.comprobante)
        pago.rutaRecibo = entry.comprobante->path;
    return pago;
}

// Shortens a base name of more than 10 characters to its first 4 and keeps the extension:
// "comprobante.pdf" becomes "comp.....pdf". A point at the very start or end does not count as an
// extension.
QString shortenFilename(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    QString base = name;
    QString extension;
    if (dot > 0 && dot < name.size() - 1) {
        base = name.left(dot);
        extension = name.mid(dot);
    }
    if (base.size() > 10)
        return base.left(4) + QStringLiteral("....") + extension;
    return base + extension;
}

// Gives the rounded tip or the message to show. Unlike payments, a comma is taken as the decimal
// point, and empty text is an error rather than 0.
std::variant<double, QString> readPropina(const QString &text)
{
    const pos_money::AmountInput input = pos_money::parseAmount(text, pos_money::Comma::AsPoint);
    if (input.status == pos_money::AmountInput::Status::Empty)
        return propinaInvalida;
    if (!input.ok())
        return input.error;
    return round2(input.value);
}

// Tests the amount in cents, so a tip that comes to no cents, or a negative one, leaves the field
// empty instead of "0.00".
QString propinaText(double propina)
{
    const qint64 cents = toCents(propina);
    if (cents <= 0)
        return QString();
    return QString::number(lempiras(cents), 'f', 2);
}

} // namespace pos_pago
