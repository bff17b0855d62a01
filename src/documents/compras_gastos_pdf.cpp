/*
 * Lays out a backend reply as two tables, each followed by its total, and closes with the grand
 * total. The amounts are printed from the reply; nothing is added up here, so a total can differ
 * from the sum of its rows. Each column entry ties a heading to the reply key whose value fills
 * it.
 */
#include "documents/compras_gastos_pdf.h"

#include "data/json_cast.h"
#include "documents/pdf_theme.h"

namespace compras_gastos {

using namespace pdf;
using namespace report_pdf;

QByteArray buildComprasGastosPdf(const Json &reply, const ReportInputs &in)
{
    const QColor primary = loadPrimaryPdfColor(in.prefs);
    const TextStyle base = listingBase();
    const QString title = QStringLiteral("Reporte de Egresos (Compras y Gastos) para Declaración Tributaria");
    const QList<ListingColumn> compras = { { QStringLiteral("Fecha"), 1.3, false, "fecha" },
        { QStringLiteral("Comprobante"), 1.6, false, "comprobante" },
        { QStringLiteral("Proveedor"), 2.4, false, "proveedor" }, { QStringLiteral("RTN"), 1.6, false, "rtn" },
        { QStringLiteral("Sucursal"), 1.4, false, "sucursal" }, { QStringLiteral("Total"), 1.3, true, "total" } };
    const QList<ListingColumn> gastos = { { QStringLiteral("Fecha"), 1.3, false, "fecha" },
        { QStringLiteral("Comprobante"), 1.5, false, "comprobante" },
        { QStringLiteral("Descripción"), 2.6, false, "descripcion" },
        { QStringLiteral("Proveedor"), 1.6, false, "proveedor" },
        { QStringLiteral("Método"), 1.4, false, "metodo_pago" }, { QStringLiteral("Total"), 1.3, true, "total" } };
    const Json totales = mapAt(reply, "totales");
    // Both tables are built before the document is begun, so a reply refused while building them
    // ends the call before any page exists.
    const Block comprasTable = listingTable(compras, valueAt(reply, "compras"), primary);
    const Block gastosTable = listingTable(gastos, valueAt(reply, "gastos"), primary);

    // The parameter named text hides the function of that name, hence pdf::text. The title is held
    // together with its spacing, but not with the table that follows.
    const auto sectionTitle = [&](const QString &text) {
        return keepTogether({ spacer(12), pdf::text(text, base.sized(11).bolded().colored(primary)), spacer(4) });
    };
    // The key must name an entry of "totales", and the label must bring its own "L. ", since the
    // amount is appended directly to it.
    const auto totalLine = [&](const QString &label, const char *key) {
        return column(
            { spacer(4), text(label + amountText(valueAt(totales, key)), base.sized(10).bolded(), Align::Right) });
    };

    Document doc(PageFormat::letter(28));
    doc.setTitle(title);
    doc.add(listingHeading(empresaOf(reply), title, primary, in));
    doc.add(sectionTitle(QStringLiteral("Compras")));
    doc.add(comprasTable);
    doc.add(totalLine(QStringLiteral("Total compras: L. "), "total_compras"));
    doc.add(sectionTitle(QStringLiteral("Gastos")));
    doc.add(gastosTable);
    doc.add(totalLine(QStringLiteral("Total gastos: L. "), "total_gastos"));
    // Held together so that a page break cannot part the rule from the grand total under it.
    doc.add(keepTogether({ rule(1, primary, 8),
        text(QStringLiteral("Total egresos: L. ") + amountText(valueAt(totales, "total_egresos")),
            base.sized(13).bolded().colored(primary), Align::Right) }));
    return doc.render().bytes;
}

} // namespace compras_gastos
