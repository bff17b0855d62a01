/*
 * Builds the invoice listing from the backend's reply in one pass: the heading, the table made
 * from "detalle", then a right-aligned block of totals. The totals are read from "totales" and not
 * added up from the rows, so the two agree only as far as the reply does.
 */
#include "documents/ventas_facturas_pdf.h"

#include "data/json_cast.h"
#include "documents/pdf_theme.h"

namespace ventas_facturas {

using namespace pdf;
using namespace report_pdf;

QByteArray buildVentasFacturasPdf(const Json &reply, const ReportInputs &in)
{
    const QColor primary = loadPrimaryPdfColor(in.prefs);
    const TextStyle base = listingBase();
    const QString title = QStringLiteral("Reporte de Ventas (Facturas) para Declaración Tributaria");
    // The last text of each entry is the key read from a row, so it has to match the reply's
    // spelling; the flag is true for the four amount columns.
    const QList<ListingColumn> columns = { { QStringLiteral("Fecha"), 1.3, false, "fecha" },
        { QStringLiteral("No. Factura"), 1.6, false, "numero_factura" },
        { QStringLiteral("Cliente"), 2.4, false, "cliente" }, { QStringLiteral("RTN"), 1.6, false, "rtn" },
        { QStringLiteral("Subtotal"), 1.3, true, "subtotal" }, { QStringLiteral("Desc."), 1.2, true, "descuento" },
        { QStringLiteral("ISV"), 1.2, true, "impuesto" }, { QStringLiteral("Total"), 1.3, true, "total" } };
    const Json totales = mapAt(reply, "totales");
    const Block invoices = listingTable(columns, valueAt(reply, "detalle"), primary);

    Document doc(PageFormat::letter(28));
    doc.setTitle(title);
    doc.add(listingHeading(empresaOf(reply), title, primary, in));
    doc.add(spacer(10));
    doc.add(invoices);
    doc.add(spacer(10));
    const TextStyle line = base.sized(10);
    // The five totals go in as one keepTogether group, not as separate blocks. The count is
    // printed as plain text, while the amounts go through amountText.
    doc.add(keepTogether(
        { text(QStringLiteral("Facturas: ") + readString(valueAt(totales, "cantidad")), line, Align::Right),
            text(QStringLiteral("Subtotal: L. ") + amountText(valueAt(totales, "subtotal")), line, Align::Right),
            text(QStringLiteral("Descuentos: L. ") + amountText(valueAt(totales, "descuento")), line, Align::Right),
            text(QStringLiteral("ISV: L. ") + amountText(valueAt(totales, "impuesto")), line, Align::Right),
            text(QStringLiteral("Total ventas: L. ") + amountText(valueAt(totales, "total")),
                base.sized(12).bolded().colored(primary), Align::Right) }));
    return doc.render().bytes;
}

} // namespace ventas_facturas
