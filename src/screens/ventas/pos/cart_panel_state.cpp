/*
 * Turns the current SaleModel, edit lock and flags into the texts, rows and enabled states of the
 * cart panel, and turns text typed in its dialogs back into numbers. Nothing is kept between calls
 * and the model is only read through const references, so a caller has to ask again after the sale
 * changes. Amounts come from the model already worked out; here they are formatted and tested
 * against zero to decide which rows and button captions appear. The dialog readers and the text
 * functions that fill the fields are opposites, a fraction or amount on one side and two-decimal
 * text on the other.
 */
#include "screens/ventas/pos/cart_panel_state.h"

#include "documents/pos_money.h"
#include "models/producto.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_requests.h"

#include <QSet>

using pos_money::money;
using pos_money::moneyCents;

namespace cart_panel {

namespace {

    // Reads a field as text whatever its JSON type, and gives an empty string for a non-object, a
    // missing key or null, so callers test for emptiness only.
    QString textOf(const Json &map, const char *key)
    {
        // The contains test has to come before the indexing: operator[] on a const JSON object
        // requires the key to exist.
        if (!map.is_object() || !map.contains(key) || map[key].is_null())
            return QString();
        const Json &v = map[key];
        if (v.is_string())
            return QString::fromStdString(v.get<std::string>());
        // Integers are tested before numbers in general, because is_number is true for them as
        // well and would send them through double.
        if (v.is_number_integer())
            return QString::number(v.get<qint64>());
        if (v.is_number())
            return QString::number(v.get<double>());
        if (v.is_boolean())
            return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        // Arrays and objects come out as their JSON text.
        return QString::fromStdString(v.dump());
    }

    TotalRow row(TotalRow::Kind kind, QString label, QString value, QString button = QString())
    {
        TotalRow r;
        r.kind = kind;
        r.label = std::move(label);
        r.value = std::move(value);
        r.button = std::move(button);
        return r;
    }

    TotalRow bigRow(TotalRow::Kind kind, QString label, QString value)
    {
        TotalRow r = row(kind, std::move(label), std::move(value));
        r.bold = true;
        r.size = 16;
        return r;
    }

} // namespace

// An id below 1 in the lock means there is no stored sale to edit yet, hence "Nuevo". With
// esApartado set, esVentaRapida has no effect on the title.
QString title(const SaleModel &, const SaleEditLock &lock, const Flags &flags)
{
    if (flags.esApartado)
        return lock.ventaIdOperativo() < 1 ? QStringLiteral("Nuevo Apartado") : QStringLiteral("Editar Apartado");
    return flags.esVentaRapida ? QStringLiteral("Venta rápida") : QStringLiteral("POS");
}

QString saveLabel(const Flags &flags)
{
    return flags.esApartado ? QStringLiteral("Guardar Apartado") : QStringLiteral("Guardar");
}

QString invoiceLabel(const Flags &flags)
{
    return flags.esApartado ? QStringLiteral("Convertir en Factura") : QStringLiteral("Facturar");
}

// All four conditions must hold: nothing on its way, at least one line, the edit lock held and the
// model writable. invoiceEnabled builds on this, so a condition added here also limits invoicing.
bool saveEnabled(const SaleModel &model, const SaleEditLock &lock, const Flags &flags)
{
    return !flags.busy && !model.items().isEmpty() && lock.tieneLockEdicion() && model.mayWrite();
}

// An apartado must have been stored before it can be converted: with id 0 it can be saved but not
// invoiced, while a plain sale with id 0 can be invoiced at once.
bool invoiceEnabled(const SaleModel &model, const SaleEditLock &lock, const Flags &flags)
{
    return saveEnabled(model, lock, flags) && !(flags.esApartado && lock.ventaIdOperativo() < 1);
}

// A credit sale accepts payments even with nothing missing; under any other condition the button
// goes off once the missing amount reaches 0.
bool addPagoEnabled(const SaleModel &model)
{
    return model.condicionPago() == QLatin1String("Credito") || model.faltanteCents() > 0;
}

bool suppliesEnabled(const SaleEditLock &lock)
{
    return lock.ventaIdOperativo() > 0;
}

// Products sharing a tax id count once: three products with taxes 1, 1 and 2, all active and above
// 0, give 2.
int taxKinds(const QList<Producto> &productos)
{
    QSet<qint64> ids;
    for (const Producto &producto : productos) {
        if (producto.impuestos && producto.impuestos->activo == true && producto.impuestos->porcentaje > 0)
            ids.insert(producto.impuestos->id);
    }
    return int(ids.size());
}

// The rows are appended in the order they are shown. Subtotal, Descuento and Total are always
// present; the others depend on the policy or on an amount above 0.
QList<TotalRow> totalRows(const SaleModel &model, const Flags &flags)
{
    using K = TotalRow::Kind;
    QList<TotalRow> rows;
    rows.append(row(K::Plain, QStringLiteral("Subtotal"), money(model.subtotal())));
    if (model.policy().hasShipping)
        rows.append(row(K::Envio, QStringLiteral("Envío"), money(model.costoEnvio()),
            model.costoEnvio() > 0 ? QStringLiteral("Editar") : QStringLiteral("Agregar")));
    // On a "Recibo" the tax rows stay listed but struck through.
    const bool recibo = model.tipoDocumento() == QLatin1String("Recibo");
    for (const Json &group : model.impuestosDetalle()) {
        TotalRow tax = row(K::Tax, textOf(group, "nombre"),
            QStringLiteral("L. ") + QString::number(group.value("total", 0.0), 'f', 2));
        tax.strike = recibo;
        rows.append(tax);
    }
    // The sign is added only from one cent up, so an absent discount does not read as minus zero.
    const qint64 discount = model.discountTotalCents();
    TotalRow descuento = row(K::Descuento, QStringLiteral("Descuento"),
        discount < 1 ? moneyCents(0) : QStringLiteral("- ") + money(model.discountTotalAmount()));
    // The caption follows the global discount alone, not the total in the value. A global discount
    // of 0.1 gives "Editar (10.00%)", and 0 gives "Agregar %" even when the total discount is
    // above 0.
    if (flags.puedeDarDescuento)
        descuento.button = model.descuentoGlobal() > 0
            ? QStringLiteral("Editar (%1%)").arg(QString::number(model.descuentoGlobal() * 100, 'f', 2))
            : QStringLiteral("Agregar %");
    descuento.tone = TotalRow::Tone::Saving;
    rows.append(descuento);
    if (model.comboDiscountCents() > 0) {
        TotalRow combos = row(
            K::Combos, QStringLiteral("Combos/Promos"), QStringLiteral("- ") + money(model.comboDiscountAmount()));
        combos.tone = TotalRow::Tone::Saving;
        rows.append(combos);
    }
    if (model.overrideExtraCents() > 0) {
        TotalRow recargo = row(K::Recargo, QStringLiteral("Recargo"), money(model.extraAmount()));
        recargo.tone = TotalRow::Tone::Surcharge;
        rows.append(recargo);
    }
    // A tip already on the sale keeps its row when tips are disabled, so the amount behind "Total
    // a cobrar" stays visible.
    if (model.propinasHabilitadas() || model.propina() > 0)
        rows.append(row(K::Propina, QStringLiteral("Propina"), money(model.propina()),
            model.propina() > 0 ? QStringLiteral("Editar") : QStringLiteral("Agregar")));
    rows.append(bigRow(K::Total, QStringLiteral("Total"), money(model.total())));
    if (model.propina() > 0)
        rows.append(bigRow(K::TotalCobro, QStringLiteral("Total a cobrar"), moneyCents(model.totalCobroCents())));
    return rows;
}

QStringList comboLines(const SaleModel &model)
{
    QStringList lines;
    const Json &combos = model.combosApplied();
    if (!combos.is_array())
        return lines;
    for (const Json &combo : combos) {
        QString name = textOf(combo, "name");
        // Only a missing or null name becomes "Combo"; an empty string is kept as it is.
        if (!combo.is_object() || !combo.contains("name") || combo["name"].is_null())
            name = QStringLiteral("Combo");
        bool ok = false;
        // The count is read through text, so 3 and "3" both give " x3". A missing, fractional or
        // unreadable count, or one below 2, leaves the bare name.
        const int times = textOf(combo, "times").toInt(&ok);
        lines << ((ok && times >= 2) ? name + QStringLiteral(" x") + QString::number(times) : name);
    }
    return lines;
}

// No payment is skipped, so row i is payment i, the same index used to look up its receipt name.
QList<PagoRow> pagoRows(const SaleModel &model)
{
    QList<PagoRow> rows;
    const auto &pagos = model.pagos();
    for (int i = 0; i < pagos.size(); ++i) {
        const Pago &p = pagos[i];
        PagoRow row;
        // Without a points figure, a "Puntos" payment falls back to the plain form with method and
        // amount.
        if (p.metodo == QLatin1String("Puntos") && p.puntos)
            row.title = p.metodo + QStringLiteral(" — ") + QString::number(*p.puntos, 'f', 2)
                + QStringLiteral(" pts • ") + money(p.monto);
        else
            row.title = p.metodo + QStringLiteral(" — ") + money(p.monto);
        QStringList parts;
        if (p.referencia && !p.referencia->isEmpty())
            parts << QStringLiteral("Ref: ") + *p.referencia;
        if (const auto name = sale_requests::nombreComprobante(model, i))
            parts << QStringLiteral("Comp: ") + sale_requests::shortenFilename(*name);
        row.subtitle = parts.join(QStringLiteral(" · "));
        rows.append(row);
    }
    return rows;
}

QString totalPagadoText(const SaleModel &model)
{
    return QStringLiteral("Total pagado: ") + moneyCents(model.totalPagosCents());
}

QString faltanteText(const SaleModel &model)
{
    return QStringLiteral("Faltante por cobrar: ") + moneyCents(model.faltanteCents());
}

QString dueDateLabel(const SaleModel &model)
{
    if (!model.fechaVencimiento())
        return QStringLiteral("Fecha vencimiento (opcional)");
    return QStringLiteral("Vence: ") + model.fechaVencimiento()->toString(Qt::ISODate);
}

// There are three boxes either way: with a tip, the last one changes from the total to the amount
// to collect.
QList<SummaryBox> summary(const SaleModel &model)
{
    QList<SummaryBox> boxes;
    boxes.append({ QStringLiteral("Artículos"), QString::number(model.itemsCount()) });
    boxes.append({ QStringLiteral("Promedio"), money(model.avgTicket()) });
    if (model.propina() > 0)
        boxes.append({ QStringLiteral("Cobro"), moneyCents(model.totalCobroCents()) });
    else
        boxes.append({ QStringLiteral("Total"), money(model.total()) });
    return boxes;
}

// Each array entry gives one row, so positions match the array. An entry without usable fields
// still shows, as "Insumo" with "Cantidad: 0".
QList<PagoRow> insumoRows(const Json &entregados)
{
    QList<PagoRow> rows;
    if (!entregados.is_array())
        return rows;
    for (const Json &entry : entregados) {
        QString nombre = textOf(entry, "nombre");
        if (nombre.isEmpty())
            nombre = QStringLiteral("Insumo");
        QString cantidad = textOf(entry, "cantidad");
        if (cantidad.isEmpty())
            cantidad = QStringLiteral("0");
        const QString unidad = textOf(entry, "unidad_medida");
        rows.append({ nombre,
            QStringLiteral("Cantidad: ") + cantidad + (unidad.isEmpty() ? QString() : QLatin1Char(' ') + unidad) });
    }
    return rows;
}

} // namespace cart_panel

namespace cart_panel {

std::variant<double, QString> readDescuento(const QString &text)
{
    const pos_money::AmountInput input = pos_money::parseAmount(text, pos_money::Comma::AsPoint);
    // The limit is tested before rounding, so 100.004 is refused although it would round to
    // 100.00.
    if (!input.ok() || input.value > 100)
        return porcentajeInvalido;
    // The percentage is rounded, not the fraction, which leaves up to four decimals: "12,5"
    // becomes 12.5 and then 0.125.
    return pos_money::round2(input.value) / 100.0;
}

QString descuentoText(double fraction)
{
    // Written as a negation so that NaN also leaves the field empty, along with zero and
    // negatives.
    if (!(fraction > 0))
        return QString();
    return QString::number(fraction * 100, 'f', 2);
}

QString descuentoSubtotalLine(const SaleModel &model)
{
    if (model.policy().screen == SalePolicy::Screen::NewSale)
        return QStringLiteral("Subtotal: ") + moneyCents(model.subtotalCents());
    return QStringLiteral("Subtotal productos: ") + moneyCents(model.subtotalProductosCents());
}

double readPropinaVenta(const QString &text)
{
    const pos_money::AmountInput input = pos_money::parseAmount(text, pos_money::Comma::AsPoint);
    return input.ok() ? pos_money::round2(input.value) : 0.0;
}

// Unlike the tip, which falls back to 0, unreadable text gives a message here, so the caller must
// check which alternative the variant holds.
std::variant<double, QString> readEnvio(const QString &text)
{
    const pos_money::AmountInput input = pos_money::parseAmount(text, pos_money::Comma::AsPoint);
    if (!input.ok())
        return montoInvalido;
    return pos_money::round2(input.value);
}

// Working in cents makes an amount that comes to zero cents leave the field empty instead of
// showing "0.00". 15.5 becomes 1550 cents and then "15.50".
QString montoText(double amount)
{
    const qint64 cents = pos_money::toCents(amount);
    if (cents <= 0)
        return QString();
    return QString::number(static_cast<double>(cents) / 100.0, 'f', 2);
}

} // namespace cart_panel
