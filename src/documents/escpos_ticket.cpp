/*
 * Lays out a stored sale as ticket lines, from the company header down to the closing thanks.
 * Plain texts go through writeEscPosLine and two-column amounts through writeAmountRow, which
 * builds its row with summaryRow; both wrap to the width that the font and size allow. The product
 * loop also sums shipping and savings, which the later sections print, so it has to run before
 * them. The totals come from calculateFacturaTotals and not from adding up the printed rows.
 */
#include "documents/escpos_ticket.h"

#include "data/json_cast.h"
#include "documents/cai_range.h"
#include "documents/escpos_text.h"
#include "documents/factura_totals.h"
#include "documents/loose_flag.h"
#include "documents/numero_letras.h"
#include "documents/sale_presentation.h"

namespace venta_doc {

namespace {

    // Product rows are written compact, and writeAmountRow does not derive the row width from that
    // flag, so the two have to be set together.
    constexpr int kProductRowWidth = escpos_width::compact;

    QString textAt(const Json &object, std::string_view key)
    {
        return readString(valueAt(object, key));
    }

} // namespace

// A blank text still appends one empty line, which is why callers test optional fields before they
// write them. Each piece carries the full style, so a wrapped text looks the same on all its
// lines.
void writeEscPosLine(EscPosLines &lines, const QString &text, const EscPosLineStyle &style)
{
    const QStringList pieces = wrapEscPosText(text, escpos_width::of(style.compact, style.size));
    for (const QString &piece : pieces)
        lines.append(EscPosPreviewLine::make(piece, style.align, style.bold, style.size, style.compact));
}

// The right text is never shortened; the left one gives way. With width 20 and minLeftRoom 10,
// "Total" and "150.00" leave a room of 13, so "Total" is padded to 13 and the row is 13 + 1 + 6 =
// 20. A right text of 10 characters leaves only 9, so the texts are just joined and nothing is
// cut, even if the row becomes longer than the width.
QString summaryRow(const QString &left, const QString &right, int width, int minLeftRoom)
{
    const QString r = right.trimmed();
    const qsizetype room = width - r.size() - 1;
    if (room < minLeftRoom)
        return left + QLatin1Char(' ') + r;
    QString l = left.trimmed();
    l = l.size() > room ? l.left(room) : l.leftJustified(room, QLatin1Char(' '));
    return l + QLatin1Char(' ') + r;
}

void writeAmountRow(EscPosLines &lines, const QString &left, const QString &right, const EscPosAmountRowStyle &style)
{
    const QString row = summaryRow(left, right, style.width);
    const QStringList pieces = wrapEscPosText(row, escpos_width::of(style.compact, style.size));
    // Label and value are set only when the row stayed whole, because a wrapped piece no longer
    // holds both columns. The label is the full left text, even where summaryRow had to cut it
    // inside the row.
    if (pieces.size() == 1) {
        EscPosPreviewLine line = EscPosPreviewLine::make(pieces.first(), 0, style.bold, style.size, style.compact);
        line.label = left.trimmed();
        line.value = right.trimmed();
        lines.append(line);
        return;
    }
    for (const QString &piece : pieces)
        lines.append(EscPosPreviewLine::make(piece, 0, style.bold, style.size, style.compact));
}

bool isEnvioTicketLine(const Json &detalle)
{
    return isLooseFlagSet(valueAt(detalle, "es_envio"), false, FlagText::Ignore);
}

EscPosLines buildEscPosPreviewLines(const Json &venta, const Json &empresa, const DocumentPrintOptions &options)
{
    const EscPosLineStyle centredCompact { .align = 1, .compact = true };
    const EscPosLineStyle centredTitle { .align = 1, .bold = true, .size = 1 };
    const EscPosLineStyle leftBold { .bold = true };
    const EscPosLineStyle leftCompact { .compact = true };
    const EscPosLineStyle leftBoldCompact { .bold = true, .compact = true };

    EscPosLines lines;
    // This flag decides four things together: the title, the invoice number, the tax rows and the
    // CAI block. A sale without it prints as a plain receipt with none of the last three.
    const bool factura = ventaLlevaIsv(venta);
    const Json detalleList = detalles(venta);
    const Json pagosList = pagosDisplay(venta);
    const FacturaTotals totals = calculateFacturaTotals(venta, isImpuestoActivo, isvInclusivo(empresa));

    // Company and branch header.
    const QString razonSocial = textAt(empresa, "razon_social");
    if (!razonSocial.isEmpty())
        writeEscPosLine(lines, razonSocial, centredTitle);
    const QString direccionEmpresa = textAt(empresa, "direccion");
    if (!direccionEmpresa.isEmpty())
        writeEscPosLine(lines, direccionEmpresa, centredCompact);
    const QString rtnEmpresa = textAt(empresa, "rtn");
    if (!rtnEmpresa.isEmpty())
        writeEscPosLine(lines, QStringLiteral("RTN: ") + rtnEmpresa, centredCompact);
    const QString telEmpresa = textAt(empresa, "telefono").trimmed();
    if (!telEmpresa.isEmpty())
        writeEscPosLine(lines, QStringLiteral("Tel. ") + telEmpresa, centredCompact);

    const Json &sucursal = valueAt(venta, "sucursal");
    // Template 1 leaves out the whole branch block, as does a sale without a branch.
    if (options.posTemplate != 1 && !sucursal.is_null()) {
        const QString nombre = textAt(sucursal, "nombre");
        if (!nombre.isEmpty())
            writeEscPosLine(lines, nombre, centredCompact);
        const QString direccion = textAt(sucursal, "direccion");
        if (!direccion.isEmpty())
            writeEscPosLine(lines, direccion, centredCompact);
        const QString telefono = textAt(sucursal, "telefono");
        if (!telefono.isEmpty())
            writeEscPosLine(lines, QStringLiteral("Tel. ") + telefono, centredCompact);
    }
    writeEscPosLine(lines, escpos_width::thickSeparator(), centredCompact);

    // Document and date.
    writeEscPosLine(lines, factura ? QStringLiteral("FACTURA") : QStringLiteral("COMPROBANTE DE VENTA"), centredTitle);
    const QString numero = textAt(venta, "numero_factura");
    if (factura && !numero.isEmpty())
        writeEscPosLine(lines, numero, { .align = 1, .bold = true, .compact = true });
    writeEscPosLine(lines, QStringLiteral("Fecha: ") + formatDate(valueAt(venta, "fecha")), centredCompact);
    writeEscPosLine(lines, escpos_width::thickSeparator(), centredCompact);

    // Customer, seller and cashier.
    const Json &cliente = valueAt(venta, "cliente");
    writeEscPosLine(lines, QStringLiteral("Cliente: ") + textAt(cliente, "nombre"), leftBold);
    const QString rtn = clienteRtn(cliente).trimmed();
    if (!rtn.isEmpty())
        writeEscPosLine(lines, QStringLiteral("RTN: ") + rtn, leftCompact);
    const QString direccion = clienteDireccion(cliente).trimmed();
    if (!direccion.isEmpty())
        writeEscPosLine(lines, QStringLiteral("Direccion: ") + direccion, leftCompact);
    const QString telefono = textAt(cliente, "telefono").trimmed();
    if (!telefono.isEmpty())
        writeEscPosLine(lines, QStringLiteral("Telefono: ") + telefono, leftCompact);

    const Json &vendedor = valueAt(venta, "vendedor");
    const Json &usuario = valueAt(venta, "usuario");
    // The gap depends on the seller or cashier being present in the sale, not on their names, so
    // it is also printed when both names turn out blank.
    if (!vendedor.is_null() || !usuario.is_null())
        lines.append(EscPosPreviewLine::blank());
    const QString vendedorNombre = textAt(vendedor, "name").trimmed();
    if (!vendedorNombre.isEmpty())
        writeEscPosLine(lines, QStringLiteral("Vendedor: ") + vendedorNombre, leftCompact);
    const QString cajero = textAt(usuario, "name").trimmed();
    if (!cajero.isEmpty())
        writeEscPosLine(lines, QStringLiteral("Cajero: ") + cajero, leftCompact);

    // Product lines.
    writeEscPosLine(lines, escpos_width::thinSeparator());
    writeEscPosLine(lines, QStringLiteral("DETALLE"), leftBoldCompact);
    // Both sums are filled by the loop below: shipping becomes a single row of the summary, and
    // savings feed the discount row and the closing savings line.
    double envio = 0;
    double ahorro = 0;
    for (const Json &d : detalleList) {
        const double cantidad = toDouble(valueAt(d, "cantidad"));
        const double precio = toDouble(valueAt(d, "precio"));
        // Shipping lines get no product row and add nothing to the savings. Two of them, 1 x 50
        // and 1 x 30, end up as one "Envio" row of 80.
        if (isEnvioTicketLine(d)) {
            envio += cantidad * precio;
            continue;
        }
        ahorro += ahorroLinea(d);

        writeEscPosLine(lines, getNombreDetalle(d).trimmed(), leftBold);

        // The price shown may differ from the stored one, depending on the tax option. The row
        // amount is multiplied from this same figure, so that quantity, unit price and amount
        // agree on the row; shipping and the normal price check use the stored price instead.
        const double unitario = precioFilaDetalle(venta, empresa, d, options.mostrarPreciosConIsv);
        QString left;
        const QString codigo = getCodigoDetalle(d).trimmed();
        // The two blanks after the code also matter when the row is too long for one line: they
        // make wrapEscPosText treat it as preformatted and cut it at the width instead of at a
        // word.
        if (options.showCodigoBarra && !codigo.isEmpty())
            left = QStringLiteral("Cod: ") + codigo + QStringLiteral("  ");
        left += fmtCantidad(cantidad) + QStringLiteral(" x ") + moneyFmt(unitario);
        writeAmountRow(lines, left, moneyFmt(cantidad * unitario), { .compact = true, .width = kProductRowWidth });

        if (options.showDescripcion) {
            // Each line of the description is written separately, and blank ones are dropped so
            // that they do not take up paper.
            const QStringList parts = getDescripcionDetalle(d).split(QLatin1Char('\n'));
            for (const QString &part : parts) {
                if (!part.trimmed().isEmpty())
                    writeEscPosLine(lines, part.trimmed(), leftCompact);
            }
        }
        const double normal = precioNormalDetalle(d);
        // The margin of 0.001 keeps floating-point noise from announcing a reduction: a normal
        // price of 100.0004 against 100 prints nothing, 120 against 100 does. A normal price of
        // zero or less is passed over.
        if (normal > 0 && normal > precio + 0.001)
            writeEscPosLine(lines, QStringLiteral("Precio normal: L. ") + moneyFmt(normal), leftCompact);
    }

    // Amounts.
    writeEscPosLine(lines, escpos_width::thinSeparator());
    writeEscPosLine(lines, QStringLiteral("RESUMEN"), leftBoldCompact);
    if (envio > 0)
        writeAmountRow(lines, QStringLiteral("Envio"), moneyFmt(envio));
    writeAmountRow(lines, QStringLiteral("Subtotal"), moneyFmt(totals.subtotal));
    // The minus sign is only part of the printed text; the savings are not subtracted from any
    // total here. The savings line near the end uses the same threshold, so the two appear or stay
    // out together.
    if (ahorro > 0.001)
        writeAmountRow(lines, QStringLiteral("Descuento"), QStringLiteral("-") + moneyFmt(ahorro));
    if (factura) {
        for (const Json &grupo : totals.impuestos) {
            const Json &nombre = valueAt(grupo, "nombre");
            // A tax group without a name still gets its row, under a general label, so that its
            // amount is not lost from the summary.
            writeAmountRow(lines, nombre.is_null() ? QStringLiteral("Impuesto") : readString(nombre),
                moneyFmt(valueAt(grupo, "total")));
        }
    }
    writeAmountRow(lines, QStringLiteral("Total"), moneyFmt(totals.total), { .bold = true });
    const double propina = toDouble(valueAt(venta, "propina"));
    // The tip rows and the amount in words share this one decision. With a total of 500 and a tip
    // of 50, the ticket shows 500, 50 and 550, and the words spell 550; with a tip of 0.001 or
    // less it shows and spells 500.
    const bool conPropina = propina > 0.001;
    if (conPropina) {
        writeAmountRow(lines, QStringLiteral("Propina"), moneyFmt(propina));
        writeAmountRow(lines, QStringLiteral("Total a cobrar"), moneyFmt(totals.total + propina), { .bold = true });
    }

    // Payments.
    if (!pagosList.empty()) {
        writeEscPosLine(lines, escpos_width::thinSeparator());
        writeEscPosLine(lines, QStringLiteral("PAGOS"), leftBoldCompact);
        for (const Json &pago : pagosList) {
            const Json &metodo = valueAt(pago, "metodo");
            writeAmountRow(lines, QStringLiteral("Pago (") + readString(metodo) + QLatin1Char(')'),
                moneyFmt(valueAt(pago, "monto")));
            // Only a method that includes cash gets the rows for money handed over and change;
            // other payments show just their amount.
            if (metodoLlevaEfectivo(metodo)) {
                writeAmountRow(lines, QStringLiteral("Efectivo entregado"), moneyFmt(montoEntregado(pago)));
                writeAmountRow(lines, QStringLiteral("Cambio"), moneyFmt(cambioPago(pago)));
            }
        }
    }

    // Amount in words and savings.
    writeEscPosLine(lines, escpos_width::thickSeparator());
    writeEscPosLine(lines, QStringLiteral("TOTAL EN LETRAS"), leftBoldCompact);
    // A tip too small to print (or a negative one) stays out of the words, so
    // they always spell the last total the ticket shows.
    writeEscPosLine(
        lines, NumeroALetras::numeroALetras(conPropina ? totals.total + propina : totals.total), leftCompact);
    if (ahorro > 0.001)
        writeEscPosLine(lines, QStringLiteral("SU AHORRO: L. ") + moneyFmt(ahorro), leftBoldCompact);

    // Fiscal authorisation.
    const Json &cai = valueAt(venta, "cai");
    // The block needs both an invoice and a CAI that is a JSON object, so a missing or null one
    // prints no empty fiscal headings.
    if (factura && cai.is_object()) {
        lines.append(EscPosPreviewLine::blank());
        writeEscPosLine(lines, escpos_width::thickSeparator());
        writeEscPosLine(lines, QStringLiteral("DATOS DEL CAI"), leftBold);
        writeEscPosLine(lines, QStringLiteral("CAI: ") + textAt(cai, "cai"), leftCompact);
        writeEscPosLine(lines, QStringLiteral("Fecha limite: ") + textAt(cai, "fecha_limite"), leftCompact);
        writeEscPosLine(lines, QStringLiteral("Rango autorizado:"), leftCompact);
        writeEscPosLine(
            lines, pad8(caiNumeroInicial(cai)) + QStringLiteral(" a ") + pad8(caiNumeroFinal(cai)), leftCompact);
        writeEscPosLine(lines, QStringLiteral("Original: Cliente. Copia: Obligado Tributario Emisor"), leftCompact);
    }

    lines.append(EscPosPreviewLine::blank());
    writeEscPosLine(lines, QStringLiteral("Gracias por su compra"), { .align = 1, .bold = true, .compact = true });
    return lines;
}

} // namespace venta_doc
