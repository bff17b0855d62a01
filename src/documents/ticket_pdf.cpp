/*
 * Lays out a stored sale as a one-page ticket and returns the PDF bytes. buildPdf reads the sale
 * and company maps, appends blocks to one flow in print order with the small builders of the
 * unnamed namespace, then hands the flow to a Document. The page's starting height comes from
 * estimatePosPdfHeightPoints, which walks the same lines, so a block added to the flow needs its
 * share of height there too. Shipping lines stay out of the printed lines in both places and are
 * summed into one amount instead. Nothing is kept between calls.
 */
#include "documents/ticket_pdf.h"

#include "data/json_cast.h"
#include "documents/cai_range.h"
#include "documents/factura_totals.h"
#include "documents/numero_letras.h"
#include "documents/pdf/pdf_document.h"
#include "documents/sale_presentation.h"

#include <QColor>

#include <cmath>

namespace venta_doc {

namespace {

    using namespace pdf;

    // The value is 0xAARRGGBB; the leading FF keeps the colour opaque.
    const QColor kHeaderFill = QColor::fromRgba(0xFFE0E0E0u);
    const QColor kSecondaryText = QColor::fromRgba(0xFF616161u);

    QString textOf(const Json &object, std::string_view key)
    {
        return readString(valueAt(object, key));
    }

    // Only true and the number 1 mark a shipping line here; the text "1" does
    // not (the totals accept it, this document has always printed such a line).
    bool isEnvioLocal(const Json &detalle)
    {
        if (!detalle.is_object())
            return false;
        const auto it = detalle.find("es_envio");
        if (it == detalle.end())
            return false;
        if (it->is_boolean())
            return it->get<bool>();
        if (it->is_number())
            return it->get<double>() == 1.0;
        return false;
    }

    // Works from the stored "cantidad" and "precio" (2 at 50 give 100) and, unlike lineBlock,
    // takes no notice of mostrarPreciosConIsv.
    double lineAmount(const Json &detalle)
    {
        return toDouble(valueAt(detalle, "cantidad")) * toDouble(valueAt(detalle, "precio"));
    }

    // Sums just the shipping lines, which the line loops skip: two of 50 and 30 give 80. With none
    // the result is 0, and neither the Envío row nor its height is added.
    double envioTotal(const Json &lines)
    {
        double envio = 0;
        for (const Json &d : lines)
            if (isEnvioLocal(d))
                envio += lineAmount(d);
        return envio;
    }

    // The height estimate and buildPdf both get their totals here, so the tax groups given height
    // are the ones that are printed.
    FacturaTotals totalsOf(const Json &venta, const Json &empresa)
    {
        return calculateFacturaTotals(venta, isImpuestoActivo, isvInclusivo(empresa));
    }

    double propinaOf(const Json &venta)
    {
        return toDouble(valueAt(venta, "propina"));
    }

    // --- layout pieces ---------------------------------------------------------

    Block divider()
    {
        return rule(1, Qt::black, 16);
    }

    // One 9 pt single-line cell taking `flex` shares of the row.
    Cell detailCell(const QString &content, double share, Align align = Align::Left, bool bold = false,
        std::optional<QColor> color = std::nullopt)
    {
        TextStyle style = TextStyle::helvetica(9, bold);
        if (color)
            style = style.colored(*color);
        return flex(share, text(content, style, align, 1));
    }

    // The heading and the lines share this function so that their columns match. The shares add up
    // to 100 in both forms: 27 + 13 + 25 + 35 with the code, 18 + 41 + 41 without. Changing one
    // means rebalancing the others, because the code's width below is worked out from that sum.
    Block detailColumnsRow(bool showCodigo, const QString &codigo, const QString &cantidad, const QString &precioTexto,
        const QString &totalTexto, bool header = false)
    {
        QList<Cell> cells;
        if (showCodigo) {
            // A long code (a 13-digit barcode) is set smaller until it fits
            // its column rather than run into the quantity beside it.
            constexpr double share = 27;
            // The column gets 27% of the width inside the margins, less 2 for the box padding:
            // (212.598 - 17.008 - 2) * 0.27 is about 52.3. Holding back 4 more leaves about 48.3
            // points.
            const double width = (kTicketPageWidthPt - 2 * kTicketMarginPt - 2) * share / 100.0 - 4;
            double size = 9;
            // Thirteen digits take about 65 points at size 9 and drop to size 6.5, where they need
            // about 47. The loop stops at 5 even when the code is still too wide.
            while (size > 5 && textWidth(codigo, TextStyle::helvetica(size, header)) > width)
                size -= 0.5;
            cells << flex(share, text(codigo, TextStyle::helvetica(size, header), Align::Left, 1));
        }
        cells << detailCell(cantidad, showCodigo ? 13 : 18, header ? Align::Center : Align::Left, header);
        cells << detailCell(precioTexto, showCodigo ? 25 : 41, Align::Right, header);
        cells << detailCell(totalTexto, showCodigo ? 35 : 41, Align::Right, header);
        BoxStyle style;
        style.background = header ? kHeaderFill : QColor(Qt::white);
        style.padding = uniform(1);
        return box(row(cells), style);
    }

    // Label and amount sit in fixed widths, 100 + 6 + 72 = 178 of the roughly 195.6 points between
    // the margins, so the amounts line up down the ticket whatever the label.
    Block pdfLine(const QString &label, double amount, bool bold = false)
    {
        const TextStyle style = TextStyle::helvetica(10, bold);
        return padded(row({ fixed(100, text(label, style, Align::Right)), gap(6),
                              fixed(72, text(moneyFmt(amount), style, Align::Right)) },
                          Align::Right),
            QMarginsF(0, 2, 0, 2));
    }

    // A line counts as reduced when its normal price is positive and exceeds "precio" by more than
    // 0.001, a tolerance that absorbs floating-point noise: 100 against 80 counts, 100 against 100
    // does not. lineBlock and the estimate share the test, so the extra line is both printed and
    // given height.
    bool tienePrecioNormal(const Json &detalle)
    {
        const double normal = precioNormalDetalle(detalle);
        return normal > 0 && normal - toDouble(valueAt(detalle, "precio")) > 0.001;
    }

    // Stacks what belongs to one product: name, columns row, then the optional description and
    // normal price. The estimate mirrors this with 24 points a line plus extras, so a new part
    // here calls for a matching term there.
    Block lineBlock(const Json &venta, const Json &detalle, const Json &empresa, const DocumentPrintOptions &options)
    {
        QList<Block> parts;
        parts << padded(
            text(getNombreDetalle(detalle), TextStyle::helvetica(9), Align::Left, 2), QMarginsF(0, 1, 0, 1));
        const double cantidad = toDouble(valueAt(detalle, "cantidad"));
        // The line total is worked out from this displayed price, not from the stored one, so
        // quantity times price agrees on paper up to rounding.
        const double precio = precioFilaDetalle(venta, empresa, detalle, options.mostrarPreciosConIsv);
        parts << detailColumnsRow(options.showCodigoBarra, getCodigoDetalle(detalle), fmtCantidad(cantidad),
            moneyFmt(precio), moneyFmt(cantidad * precio));
        if (options.showDescripcion) {
            const QString descripcion = getDescripcionDetalle(detalle);
            if (!descripcion.isEmpty())
                parts << text(descripcion, TextStyle::helvetica(8).colored(kSecondaryText), Align::Left, 2);
        }
        if (tienePrecioNormal(detalle))
            parts << text(QStringLiteral("Precio normal: L. ") + moneyFmt(precioNormalDetalle(detalle)),
                TextStyle::helvetica(8).colored(kSecondaryText), Align::Left, 1);
        parts << spacer(2);
        return column(parts);
    }

    // A payment takes one row, or three when metodoLlevaEfectivo accepts its method. The estimate
    // reserves a flat 30 points either way and leaves any shortfall to the growing page.
    QList<Block> pagoGroup(const Json &pago)
    {
        QList<Block> rows;
        rows << pdfLine(
            QStringLiteral("Pago (") + textOf(pago, "metodo") + QStringLiteral("):"), toDouble(valueAt(pago, "monto")));
        if (metodoLlevaEfectivo(valueAt(pago, "metodo"))) {
            rows << pdfLine(QStringLiteral("Efectivo Entregado:"), montoEntregado(pago));
            rows << pdfLine(QStringLiteral("Cambio:"), cambioPago(pago));
        }
        return rows;
    }

    Block buildPdfCai(const Json &cai)
    {
        const QStringList texts = buildPdfCaiTexts(cai);
        QList<Block> lines;
        // Index 0 is the bold one, so buildPdfCaiTexts has to keep its title first.
        for (qsizetype i = 0; i < texts.size(); ++i)
            lines << text(texts[i], TextStyle::helvetica(10, i == 0));
        return column(lines);
    }

} // namespace

// Counts characters instead of measuring glyphs, so the result is approximate. Each paragraph is
// rounded up on its own: 45 characters at 30 a line give (45 + 29) / 30 = 2, and two paragraphs of
// 10 characters also give 2.
int estimateWrappedLines(const QString &text, int charsPerLine, int maxLines)
{
    if (text.trimmed().isEmpty() || maxLines <= 0)
        return 0;
    // Keeps the division below from meeting a zero or negative width.
    const int perLine = std::max(1, charsPerLine);
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int sum = 0;
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        const qsizetype length = paragraph.trimmed().size();
        if (length == 0)
            continue;
        const qsizetype lines = (length + perLine - 1) / perLine;
        // Clamped while still a qsizetype, so the cast to int cannot overflow however long the
        // paragraph is.
        sum += int(std::clamp<qsizetype>(lines, 1, maxLines));
        if (sum >= maxLines)
            return maxLines;
    }
    return std::clamp(sum, 0, maxLines);
}

// buildPdf asks this before adding the block, so a plain COMPROBANTE DE VENTA goes without it even
// when the sale carries a "cai" object.
bool ticketPrintsCai(const Json &venta)
{
    return ventaLlevaIsv(venta) && valueAt(venta, "cai").is_object();
}

QStringList buildPdfCaiTexts(const Json &cai)
{
    if (!cai.is_object())
        return {};
    return {
        QStringLiteral("Datos del CAI"),
        QStringLiteral("CAI: ") + textOf(cai, "cai"),
        QStringLiteral("Fecha límite: ") + textOf(cai, "fecha_limite"),
        QStringLiteral("Rango autorizado:"),
        pad8(caiNumeroInicial(cai)) + QStringLiteral(" - ") + pad8(caiNumeroFinal(cai)),
        QStringLiteral("Original: Cliente. Copia: Obligado Tributario Emisor"),
    };
}

// Adds fixed allowances to a base of 390: n counts printed lines, x extra name lines, s
// normal-price lines and d description lines. A sale of one plain line and one payment, without
// tax, savings or company data, comes to 390 + 24 + 30 + 4 = 448. Too low a result is made up by
// the growing page; too high a one leaves blank paper.
double estimatePosPdfHeightPoints(const Json &venta, const Json &empresa, const DocumentPrintOptions &options)
{
    const Json lines = detalles(venta);
    int n = 0, x = 0, s = 0, d = 0;
    double ahorro = 0;
    for (const Json &detalle : lines) {
        if (!detalle.is_object() || isEnvioLocal(detalle))
            continue;
        // Counted before the quantity check because buildPdf prints lines of zero quantity too;
        // they just get none of the extras.
        ++n;
        const double cantidad = toDouble(valueAt(detalle, "cantidad"));
        if (cantidad <= 0)
            continue;
        // The first name line is already within the 24 points, so x takes the surplus alone: a
        // 35-character name at 30 a line needs 2 lines and adds 1, or 10 points.
        const int nameLines = estimateWrappedLines(getNombreDetalle(detalle), options.showCodigoBarra ? 24 : 30, 2);
        if (nameLines > 1)
            x += nameLines - 1;
        if (tienePrecioNormal(detalle))
            ++s;
        if (options.showDescripcion)
            d += estimateWrappedLines(getDescripcionDetalle(detalle), 34, 2);
        // A price above the normal one gives a negative difference and is skipped, so it does not
        // reduce the savings of other lines.
        const double diff = precioNormalDetalle(detalle) - toDouble(valueAt(detalle, "precio"));
        if (diff > 0)
            ahorro += diff * cantidad;
    }

    double height = 390.0 + 24.0 * n + 10.0 * x + 10.0 * s + 9.0 * d;
    if (envioTotal(lines) > 0)
        height += 16;
    if (ahorro > 0.001)
        height += 16;
    if (empresa.is_object()) {
        if (!textOf(empresa, "direccion").trimmed().isEmpty())
            height += 16;
        if (!textOf(empresa, "logo").trimmed().isEmpty())
            height += 56;
    }
    height += 30.0 * double(pagosDisplay(venta).size());
    if (ventaLlevaIsv(venta)) {
        height += 16.0 * double(totalsOf(venta, empresa).impuestos.size());
        if (isPresent(venta, "cai"))
            height += 110;
    }
    // Savings are allowed for twice: 16 above for the Descuento row and 18 here for the larger SU
    // AHORRO line.
    if (ahorro > 0.001)
        height += 18;
    return height + 4;
}

QByteArray buildPdf(
    const Json &venta, const Json &empresa, const DocumentPrintOptions &options, const std::optional<QImage> &logo)
{
    // This one flag chooses the heading, the tax rows and the document title, so they cannot
    // disagree.
    const bool factura = ventaLlevaIsv(venta);
    const Json &sucursal = valueAt(venta, "sucursal");
    const Json &cliente = valueAt(venta, "cliente");
    const Json pagosList = pagosDisplay(venta);
    const Json lines = detalles(venta);
    const double ahorroTotal = ahorroTotalVenta(venta);
    const double envio = envioTotal(lines);
    const FacturaTotals totals = totalsOf(venta, empresa);
    const double propina = propinaOf(venta);
    const bool conPropina = propina > 0.001;

    const TextStyle base = TextStyle::helvetica(10);
    QList<Block> flow;

    // Header, centred.
    if (logo && !logo->isNull()) {
        flow << image(*logo, 110, 0, Align::Center) << spacer(6);
    }
    if (empresa.is_object()) {
        flow << text(textOf(empresa, "razon_social"), base.bolded(), Align::Center);
        const QString direccion = textOf(empresa, "direccion");
        if (!direccion.trimmed().isEmpty())
            flow << text(direccion, base, Align::Center);
        const QString rtn = textOf(empresa, "rtn");
        if (!rtn.isEmpty())
            flow << text(QStringLiteral("RTN: ") + rtn, base, Align::Center);
    }
    // Template 1 leaves the branch out even when the sale has one.
    if (options.posTemplate != 1 && sucursal.is_object()) {
        const QString nombre = textOf(sucursal, "nombre");
        const QString direccion = textOf(sucursal, "direccion");
        const QString telefono = textOf(sucursal, "telefono");
        if (!nombre.isEmpty())
            flow << text(nombre, base, Align::Center);
        if (!direccion.isEmpty())
            flow << text(direccion, base, Align::Center);
        if (!telefono.isEmpty())
            flow << text(QStringLiteral("Tel. ") + telefono, base, Align::Center);
    }
    flow << text(factura ? QStringLiteral("Factura: ") + textOf(venta, "numero_factura")
                         : QStringLiteral("COMPROBANTE DE VENTA"),
        base, Align::Center);
    flow << text(QStringLiteral("Fecha: ") + formatDate(valueAt(venta, "fecha")), base, Align::Center);
    flow << divider();

    // Customer.
    flow << text(QStringLiteral("Cliente: ") + textOf(cliente, "nombre"), base);
    if (const QString rtn = clienteRtn(cliente); !rtn.isEmpty())
        flow << text(QStringLiteral("RTN: ") + rtn, base);
    if (const QString direccion = clienteDireccion(cliente); !direccion.isEmpty())
        flow << text(QStringLiteral("Dirección: ") + direccion, base);
    if (const QString telefono = textOf(cliente, "telefono"); !telefono.trimmed().isEmpty())
        flow << text(QStringLiteral("Teléfono: ") + telefono, base);

    const bool hasVendedor = isPresent(venta, "vendedor");
    const bool hasUsuario = isPresent(venta, "usuario");
    if (hasVendedor || hasUsuario) {
        flow << divider();
        if (hasVendedor)
            flow << text(QStringLiteral("Vendedor: ") + textOf(valueAt(venta, "vendedor"), "name"), base);
        if (hasUsuario)
            flow << text(QStringLiteral("Cajero: ") + textOf(valueAt(venta, "usuario"), "name"), base);
    }
    flow << divider();

    // Lines.
    flow << detailColumnsRow(options.showCodigoBarra, QStringLiteral("Cod"), QStringLiteral("Cant"),
        QStringLiteral("Precio"), QStringLiteral("Total"), true);
    flow << spacer(2);
    for (const Json &detalle : lines) {
        if (!detalle.is_object() || isEnvioLocal(detalle))
            continue;
        flow << lineBlock(venta, detalle, empresa, options);
    }
    flow << spacer(6);

    // Amounts, against the right margin.
    if (envio > 0)
        flow << pdfLine(QStringLiteral("Envío:"), envio);
    flow << pdfLine(QStringLiteral("Subtotal:"), totals.subtotal);
    // The saving is held as a positive number and negated for its row: 20 is passed on as -20.
    if (ahorroTotal > 0.001)
        flow << pdfLine(QStringLiteral("Descuento:"), -ahorroTotal);
    if (factura) {
        for (const Json &grupo : totals.impuestos)
            flow << pdfLine(textOf(grupo, "nombre") + QStringLiteral(":"), toDouble(valueAt(grupo, "total")));
    }
    flow << pdfLine(QStringLiteral("Total:"), totals.total, true);
    // The tip stays out of Total and gets rows of its own: a total of 200 with a tip of 20 prints
    // 200, 20 and 220.
    if (conPropina) {
        flow << pdfLine(QStringLiteral("Propina:"), propina);
        flow << pdfLine(QStringLiteral("Total a cobrar:"), totals.total + propina, true);
    }
    flow << divider();
    for (const Json &pago : pagosList)
        flow << pagoGroup(pago);
    flow << divider();

    flow << text(QStringLiteral("Total en letras:"), base);
    // Spells out the amount to be collected, tip included, so that it agrees with the last bold
    // figure above.
    flow << text(NumeroALetras::numeroALetras(totals.total + (conPropina ? propina : 0.0)), base.italicized());

    if (ahorroTotal > 0.001) {
        flow << spacer(4);
        flow << text(QStringLiteral("SU AHORRO: L. ") + moneyFmt(ahorroTotal), TextStyle::helvetica(14, true));
    }
    if (ticketPrintsCai(venta)) {
        flow << divider();
        flow << buildPdfCai(valueAt(venta, "cai"));
    }
    flow << spacer(8);
    flow << text(QStringLiteral("¡Gracias por su compra!"), base, Align::Center);

    // The estimate sets the page; GrowPage lengthens it when the content
    // needs more, so nothing is ever drawn below the bottom edge.
    Document doc(PageFormat::roll(
        kTicketPageWidthPt, estimatePosPdfHeightPoints(venta, empresa, options), kTicketMarginPt, PageMode::GrowPage));
    doc.setTitle(factura ? QStringLiteral("Factura ") + textOf(venta, "numero_factura")
                         : QStringLiteral("Comprobante de venta"));
    doc.add(flow);
    return doc.render().bytes;
}

} // namespace venta_doc
