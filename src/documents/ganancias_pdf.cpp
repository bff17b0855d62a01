/*
 * Turns the backend's profit reply into the finished bytes of a PDF. figuras reads the reply into
 * titled boxes whose values are already formatted and coloured, and buildGananciasPdf sets them
 * between the heading and two fixed notes. No figure is worked out from another here, so the notes
 * only describe the backend's sum.
 */
#include "documents/ganancias_pdf.h"

#include "data/json_cast.h"
#include "documents/pdf_theme.h"

#include <algorithm>

namespace ganancias {

using namespace pdf;
using namespace report_pdf;

namespace {

    const QColor gnRed = QColor::fromRgba(0xFFD32F2Fu);
    const QColor gnGreen = QColor::fromRgba(0xFF388E3Cu);

    Figura gnMoney(const Json &reply, const char *key, const char *title, const QColor &color)
    {
        return { QString::fromUtf8(title), money(looseNumber(valueAt(reply, key))), color };
    }

} // namespace

QList<Figura> figuras(const Json &reply, const QColor &accent)
{
    // Read apart from gnMoney because its sign also picks the colour: 0 still shows green, -0.01
    // shows red.
    const double ganancia = looseNumber(valueAt(reply, "ganancia"));
    return {
        { QStringLiteral("Cantidad de ventas"), QString::number(looseInt(valueAt(reply, "cantidad_ventas"))), accent },
        gnMoney(reply, "total_ventas", "Total ventas (L.)", accent),
        gnMoney(reply, "ingresos_sin_saldo", "Ingresos (L.)", accent),
        gnMoney(reply, "pagos_saldo_excluidos", "Pagos saldo excluidos (L.)", darkGrey()),
        gnMoney(reply, "total_gastos", "Total gastos (L.)", gnRed),
        gnMoney(reply, "total_compras", "Total compras (L.)", gnRed),
        gnMoney(reply, "total_egresos", "Total egresos (L.)", gnRed),
        { QStringLiteral("Ganancia (L.)"), money(ganancia), ganancia >= 0 ? gnGreen : gnRed },
    };
}

QByteArray buildGananciasPdf(const Json &reply, const ReportInputs &in)
{
    const QColor accent = loadSecondaryPdfColor(in.prefs);
    const TextStyle base = summaryBase();
    const QList<Figura> boxes = figuras(reply, accent);

    Document doc(PageFormat::letter(32));
    doc.setTitle(QStringLiteral("Reporte: Ganancias"));
    doc.add(reportHeading(QStringLiteral("Reporte: Ganancias"), accent, in, base));
    // The boxes flow left to right, 10 points apart, onto as many lines as
    // the width needs.
    const double width = doc.format().size.width() - doc.format().margins.left() - doc.format().margins.right();
    // n boxes need n * 170 + (n - 1) * 10 points, so one gap is added to the width before dividing
    // by 180. A Letter page 612 wide with margins of 32 leaves 548, and 558 / 180 gives 3 per
    // line: lines of 3, 3 and 2 boxes. The floor of 1 keeps the loop below advancing.
    const int perLine = std::max(1, int((width + 10) / (170 + 10)));
    QList<Block> lines;
    for (qsizetype i = 0; i < boxes.size(); i += perLine) {
        QList<Cell> cells;
        for (qsizetype j = i; j < boxes.size() && j < i + perLine; ++j) {
            // The gap goes between boxes only, as perLine assumes one gap fewer than boxes.
            if (j > i)
                cells << gap(10);
            cells << fixed(170, kpiCard(boxes[j].titulo, boxes[j].valor, boxes[j].color, base));
        }
        lines << row(cells);
    }
    doc.add(column(lines, 10));
    doc.add(spacer(14));
    doc.add(sectionTitle(QStringLiteral("Cálculo"), accent, base));
    doc.add(spacer(6));
    const TextStyle bullet = base.sized(12);
    doc.add(text(QStringLiteral("• Ganancia = Ingresos - (Gastos + Compras)."), bullet));
    doc.add(text(QStringLiteral("• Ingresos sin saldo excluye pagos cuyo método sea \"saldo\"."), bullet));
    doc.add(closingLines(in, base));
    return doc.render().bytes;
}

} // namespace ganancias
