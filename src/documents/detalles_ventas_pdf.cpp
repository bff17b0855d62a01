/*
 * Turns the sales reply into payment and customer rows and lays them out as a report with key
 * figures, a pie and a ranking. pagosPorMetodo fixes the row order, and the pie and its legend
 * both walk that order and index one shared palette, which is what ties a wedge to its legend
 * entry. The sum from totalCobrado is a key figure, the base of the legend's percentages and the
 * test for drawing the chart at all. pieGeometry computes the shapes without a painter, and dvPie
 * only fills and strokes them.
 */
#include "documents/detalles_ventas_pdf.h"

#include "data/json_cast.h"
#include "documents/pdf_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace detalles_ventas {

using namespace pdf;
using namespace report_pdf;

namespace {

    constexpr double dvPi = std::numbers::pi;

    // The classic chart colours, in their order.
    const QList<QColor> &dvClassicColors()
    {
        static const QList<QColor> colors = { QColor(220, 53, 69), QColor(111, 66, 193), QColor(255, 193, 7),
            QColor(13, 110, 253), QColor(25, 135, 84), QColor(253, 126, 20) };
        return colors;
    }

    // Null becomes empty text, so the callers' blank test can replace it with their own fallback
    // name.
    QString dvName(const Json &value)
    {
        return value.is_null() ? QString() : jsonToText(value);
    }

    QPointF dvOnCircle(QPointF centre, double radius, double angle)
    {
        // y-up angles drawn on a y-down canvas.
        return QPointF(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
    }

    Block dvLegend(
        const QList<MetodoPagoTotal> &rows, const QList<QColor> &palette, double cobrado, const TextStyle &base)
    {
        QList<Block> lines;
        lines << text(QStringLiteral("Distribución"), base.sized(14).bolded()) << spacer(8);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Must use the same index rule as dvPie. The modulo wraps when there are more rows
            // than colours and needs a palette that is not empty, which chartPalette provides.
            const QColor colour = palette[i % palette.size()];
            // The two-point spacer lowers the square towards the middle of the first text line.
            // The colour is captured by value because the painting happens later, after this
            // function has returned.
            const Block swatch = column({ spacer(2),
                custom(10, [colour](QPainter &p, const QSizeF &) { p.fillRect(QRectF(0, 0, 10, 10), colour); }) });
            const QString amount = QStringLiteral("L. ") + money(rows[i].total);
            lines << row({ fixed(10, swatch), gap(8),
                flex(1, text(legendLabel(rows[i], cobrado), base.sized(12), Align::Left, 2)), gap(8),
                fixed(textWidth(amount, base.sized(12)) + 1, text(amount, base.sized(12))) });
            lines << spacer(4);
        }
        return column(lines);
    }

    Block dvPie(const QList<MetodoPagoTotal> &rows, const QList<QColor> &palette)
    {
        QList<double> totals;
        for (const MetodoPagoTotal &r : rows)
            totals << r.total;
        // The lambda owns copies of the totals and the palette, since it is run when the document
        // is rendered and `rows` may be gone by then.
        return custom(180, [totals, palette](QPainter &p, const QSizeF &size) {
            // The 170-point canvas centred in the 180-point area.
            const QPointF origin((std::min(180.0, size.width()) - 170) / 2, 5);
            const PieGeometry g = pieGeometry(totals, QSizeF(170, 170));
            // Saving and restoring keeps the translation, the pen and the antialiasing from
            // leaking into blocks painted afterwards.
            p.save();
            p.translate(origin);
            p.setRenderHint(QPainter::Antialiasing, true);
            for (qsizetype i = 0; i < g.wedges.size(); ++i) {
                QPainterPath path;
                path.addPolygon(g.wedges[i]);
                path.closeSubpath();
                p.fillPath(path, palette[i % palette.size()]);
                QPen pen(Qt::white, 1.2);
                p.setPen(pen);
                // Drawn inside the loop, so the next wedge's fill covers the half of this line
                // that lies on its side. A separate loop for the lines would make them look
                // thicker.
                p.drawLine(g.separators[i]);
            }
            p.restore();
        });
    }

    Block dvTopTable(const QList<TopClienteRow> &clientes, const QColor &secondary, const TextStyle &base)
    {
        Table t;
        t.columns
            = { { QStringLiteral("Cliente"), 0, 2.2, Align::Left }, { QStringLiteral("Ventas"), 60, 0, Align::Center },
                  { QStringLiteral("Total vendido"), 110, 0, Align::Right } };
        t.style.header = base.sized(12).bolded().colored(Qt::white);
        t.style.body = base.sized(12).colored(Qt::black);
        t.style.headerBackground = secondary;
        t.style.cellPadding = uniform(5);
        t.style.gridWidth = 0.6;
        t.style.gridColor = lightGrey();
        t.style.repeatHeader = true;
        // An empty ranking still prints one row under the header.
        if (clientes.isEmpty())
            t.rows.append({ QStringLiteral("Sin datos"), QString(), QString() });
        // Takes the first ten as received. Nothing is sorted here or in topClientes, so the
        // ranking is the reply's own.
        for (qsizetype i = 0; i < clientes.size() && i < 10; ++i)
            t.rows.append(
                { clientes[i].cliente, QString::number(clientes[i].cantidadVentas), money(clientes[i].totalVendido) });
        return table(t);
    }

} // namespace

QList<MetodoPagoTotal> pagosPorMetodo(const Json &reply)
{
    QList<MetodoPagoTotal> rows;
    const Json &pagos = valueAt(reply, "pagos_por_metodo");
    // In the list form, entries that are not maps are skipped and blank names become "Otro". In
    // the map form the key is the name, taken as it is. Methods with equal names stay separate
    // rows in the list form.
    if (pagos.is_array()) {
        for (const Json &entry : pagos) {
            if (!entry.is_object())
                continue;
            QString name = dvName(valueAt(entry, "metodo"));
            if (name.trimmed().isEmpty())
                name = QStringLiteral("Otro");
            rows.append({ name, looseNumber(valueAt(entry, "total")) });
        }
    } else if (pagos.is_object()) {
        for (const auto &[key, value] : pagos.items())
            rows.append({ QString::fromStdString(key), looseNumber(value) });
    }
    // The stable sort leaves methods with equal totals in the order they were read, so their
    // wedges and colours do not swap.
    std::stable_sort(
        rows.begin(), rows.end(), [](const MetodoPagoTotal &a, const MetodoPagoTotal &b) { return a.total > b.total; });
    return rows;
}

QList<TopClienteRow> topClientes(const Json &reply)
{
    QList<TopClienteRow> rows;
    const Json &list = valueAt(reply, "top_clientes");
    // Anything but a list gives no rows, which the table shows as "Sin datos".
    if (!list.is_array())
        return rows;
    for (const Json &entry : list) {
        if (!entry.is_object())
            continue;
        QString name = dvName(valueAt(entry, "cliente"));
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Consumidor final");
        rows.append(
            { name, looseInt(valueAt(entry, "cantidad_ventas")), looseNumber(valueAt(entry, "total_vendido")) });
    }
    return rows;
}

double totalCobrado(const QList<MetodoPagoTotal> &rows)
{
    double total = 0;
    for (const MetodoPagoTotal &r : rows)
        total += r.total;
    return total;
}

QColor hsvColor(double hueDegrees)
{
    // Brings any finite hue into 0 to below 6, one unit per 60-degree sector. The added 360 lifts
    // negative hues and the second fmod takes the surplus off again: -30 becomes 330, then 5.5.
    const double h = std::fmod(std::fmod(hueDegrees, 360.0) + 360.0, 360.0) / 60.0;
    // The chroma is 0.9 × 0.65 = 0.585, and `m` below is 0.9 − 0.585 = 0.315, the amount added to
    // all three channels. Hue 47 gives h ≈ 0.783 and x ≈ 0.458, so red 0.9, green ≈ 0.773 and blue
    // 0.315.
    const double c = 0.585;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    const double m = 0.315;
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = c, g = x;
    } else if (h < 2) {
        r = x, g = c;
    } else if (h < 3) {
        g = c, b = x;
    } else if (h < 4) {
        g = x, b = c;
    } else if (h < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    return QColor::fromRgbF(float(r + m), float(g + m), float(b + m), 1.0f);
}

QList<QColor> chartPalette(
    int rowCount, bool classic, const QColor &primary, const QColor &secondary, const QColor &tertiary)
{
    const int size = std::max(rowCount, 6);
    QList<QColor> out;
    if (classic) {
        const QList<QColor> &base = dvClassicColors();
        for (int i = 0; i < size; ++i)
            out << base[i % base.size()];
        return out;
    }
    out << primary << secondary << tertiary;
    // Steps of 47 degrees set neighbouring hues well apart, and as 47 and 360 share no factor, no
    // hue repeats within these 202 steps. Eight rows get the three theme colours and hues 0, 47,
    // 94, 141 and 188. The list stops at 205 colours, after which the callers wrap around.
    for (int i = 0; out.size() < size && i <= 201; ++i)
        out << hsvColor(double((47 * i) % 360));
    return out;
}

PieGeometry pieGeometry(const QList<double> &totals, const QSizeF &canvas)
{
    PieGeometry g;
    double sum = 0;
    for (double t : totals)
        sum += t;
    // Written as a negation so that a NaN sum is also turned away, not only zero and negative
    // sums. The result then has no wedges.
    if (!(sum > 0))
        return g;
    const QPointF centre(canvas.width() / 2, canvas.height() / 2);
    // One point less than half the shorter side keeps the rim inside the canvas: 84 on a canvas of
    // 170.
    const double radius = std::min(canvas.width(), canvas.height()) / 2 - 1;
    // Starts at the bottom of the circle, and positive sweeps run counterclockwise from there.
    double start = -dvPi / 2;
    for (double total : totals) {
        const double sweep = total / sum * 2 * dvPi;
        // One arc step per 7.5 degrees and at least 8, so a half circle gets 24. The 1e-9 stops
        // rounding noise from lifting an exact count to the next integer.
        const int n = std::max(8, int(std::ceil(std::fabs(sweep) / (dvPi / 24) - 1e-9)));
        QPolygonF wedge;
        wedge << centre;
        for (int k = 0; k <= n; ++k)
            wedge << dvOnCircle(centre, radius, start + double(k) / n * sweep);
        // A total of zero still adds a flat wedge, so wedge, separator and row share one index and
        // the colours stay matched.
        g.wedges << wedge;
        start += sweep;
        g.separators << QLineF(centre, dvOnCircle(centre, radius, start));
    }
    return g;
}

QString legendLabel(const MetodoPagoTotal &row, double cobrado)
{
    // The test avoids dividing by zero. Each share is rounded on its own, so three equal methods
    // show 33% each and add up to 99.
    const long long pct = cobrado != 0 ? std::llround(row.total / cobrado * 100) : 0;
    return row.metodo + QStringLiteral("  (") + QString::number(pct) + QStringLiteral("%)");
}

QByteArray buildDetallesVentasPdf(const Json &reply, const ReportInputs &in, bool classicPalette)
{
    const QColor primary = loadPrimaryPdfColor(in.prefs);
    const QColor secondary = loadSecondaryPdfColor(in.prefs);
    const QColor tertiary = loadTertiaryPdfColor(in.prefs);
    const TextStyle base = summaryBase();

    const QList<MetodoPagoTotal> pagos = pagosPorMetodo(reply);
    const QList<TopClienteRow> clientes = topClientes(reply);
    const double cobrado = totalCobrado(pagos);
    const qint64 cantidad = looseInt(valueAt(reply, "cantidad_ventas"));
    // Read from the reply, unlike `cobrado`, which is summed from the payment rows, so the two
    // figures can differ.
    const double vendido = looseNumber(valueAt(reply, "total_ventas"));

    Document doc(PageFormat::letter(32));
    doc.setTitle(QStringLiteral("Reporte: Detalles de ventas"));
    doc.add(reportHeading(QStringLiteral("Reporte: Detalles de ventas"), secondary, in, base));
    doc.add(row({ flex(1, kpiCard(QStringLiteral("Cantidad de ventas"), QString::number(cantidad), secondary, base)),
        gap(10), flex(1, kpiCard(QStringLiteral("Total vendido (L.)"), money(vendido), secondary, base)), gap(10),
        flex(1, kpiCard(QStringLiteral("Total cobrado (L.)"), money(cobrado), secondary, base)) }));
    doc.add(spacer(14));
    doc.add(sectionTitle(QStringLiteral("Pagos por método"), secondary, base));
    doc.add(spacer(6));
    // A sum that is not positive would give pieGeometry nothing to draw, so the message takes the
    // chart's place.
    if (!pagos.isEmpty() && cobrado > 0) {
        const QList<QColor> palette = chartPalette(int(pagos.size()), classicPalette, primary, secondary, tertiary);
        BoxStyle chartBox;
        chartBox.border = Border::all(0.6, lightGrey());
        chartBox.padding = uniform(10);
        doc.add(
            box(row({ fixed(180, dvPie(pagos, palette)), gap(14), flex(1, dvLegend(pagos, palette, cobrado, base)) }),
                chartBox));
    } else {
        doc.add(text(QStringLiteral("Sin datos de pagos para el rango seleccionado."), base.sized(12)));
    }
    doc.add(spacer(14));
    doc.add(sectionTitle(QStringLiteral("Top 10 clientes"), secondary, base));
    doc.add(spacer(6));
    doc.add(dvTopTable(clientes, secondary, base));
    doc.add(closingLines(in, base));
    return doc.render().bytes;
}

} // namespace detalles_ventas
