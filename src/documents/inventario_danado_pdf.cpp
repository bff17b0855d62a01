/*
 * Prepares the damaged-stock figures as text and prints them on landscape pages. metricas,
 * rowTexts and proveedorLabel turn backend JSON into strings, with fmtNum and fmtFecha giving
 * quantities and dates one form; buildInventarioDanadoPdf then sets those strings into boxes and a
 * table. It prints the supplier label it is handed, so the caller works that out beforehand.
 */
#include "documents/inventario_danado_pdf.h"

#include "data/formatters.h"
#include "data/json_cast.h"
#include "documents/pdf_theme.h"
#include "documents/report_pdf_parts.h"

namespace inventario_danado {

using namespace pdf;

namespace {

    // The fallback stands in only for a null value. A text that was sent empty stays empty, so an
    // empty supplier name does not turn into "Sin proveedor".
    QString idTextOr(const Json &row, std::string_view key, const QString &missing)
    {
        const Json &value = valueAt(row, key);
        return value.is_null() ? missing : readString(value);
    }

    // A total's box: 120 wide, grey, the value over its label.
    Block idMetricBox(const Metrica &m, const TextStyle &base)
    {
        return box(column({ text(m.value, base.sized(12).bolded()), text(m.label, base.sized(9)) }, 2),
            BoxStyle { .border = Border::none(),
                .background = QColor::fromRgba(0xFFEEEEEEu),
                .padding = QMarginsF(10, 8, 10, 8),
                .width = 120 });
    }

} // namespace

QString fmtNum(const Json &value)
{
    // Going through text lets the number 3 and the text "3" take the same path, both ending as
    // "3.00"; "abc" does not parse and ends as "0.00".
    const QString textForm = value.is_null() ? QStringLiteral("0") : readString(value);
    const double number = parseDoubleText(textForm).value_or(0.0);
    return Formatters::formatNumber(number, QStringLiteral("0.00"));
}

QString fmtFecha(const Json &value)
{
    const QString s = readString(value);
    // The slices below take fixed positions (year 0-3, month 5-6, day 8-9), so ten characters are
    // the least they need. The day is the one written, with no time zone shift.
    if (s.size() < 10)
        return s;
    return s.mid(8, 2) + QLatin1Char('/') + s.mid(5, 2) + QLatin1Char('/') + s.left(4);
}

QStringList columnHeaders()
{
    return { QStringLiteral("Fecha"), QStringLiteral("Producto"), QStringLiteral("Proveedor"),
        QStringLiteral("Sucursal"), QStringLiteral("Cantidad"), QStringLiteral("Etapa"), QStringLiteral("Resultado") };
}

QStringList rowTexts(const Json &row)
{
    // The order must follow columnHeaders, since a cell meets its column by position alone.
    return { fmtFecha(valueAt(row, "created_at")), idTextOr(row, "producto_nombre", QString()),
        idTextOr(row, "proveedor_nombre", QStringLiteral("Sin proveedor")),
        idTextOr(row, "sucursal_nombre", QStringLiteral("N/A")), fmtNum(valueAt(row, "cantidad")),
        idTextOr(row, "etapa", QString()), idTextOr(row, "resultado", QString()) };
}

QString proveedorLabel(const QString &selection, const Json &proveedores)
{
    if (selection == QLatin1String("all"))
        return todosLosProveedores;
    if (proveedores.is_array()) {
        for (const Json &p : proveedores) {
            // Ids are compared as text, so a numeric id 7 matches the selection "7".
            if (idTextOr(p, "id", QString()) != selection)
                continue;
            const QString nombre = readString(valueAt(p, "nombre")).trimmed();
            // A match with a blank name does not end the search: a later entry with the same id
            // may still supply one. Failing that, selection "7" gives "Proveedor #7".
            if (!nombre.isEmpty())
                return nombre;
        }
    }
    return QStringLiteral("Proveedor #") + selection;
}

QList<Metrica> metricas(const Json &resumen)
{
    return { { QStringLiteral("Registros"), idTextOr(resumen, "total_registros", QStringLiteral("0")) },
        { QStringLiteral("Cantidad total"), fmtNum(valueAt(resumen, "total_cantidad")) },
        { QStringLiteral("Recuperado"), fmtNum(valueAt(resumen, "total_recuperado")) },
        { QStringLiteral("Desechado"), fmtNum(valueAt(resumen, "total_desechado")) },
        { QStringLiteral("Pendiente"), fmtNum(valueAt(resumen, "total_pendiente")) } };
}

QByteArray buildInventarioDanadoPdf(const Documento &d)
{
    const QColor accent = loadPrimaryPdfColor(d.prefs);
    const TextStyle base = TextStyle::helvetica(12);
    const QString title = QStringLiteral("Reporte de Inventario Dañado");

    // US Letter turned: 792 x 612 points.
    Document doc(PageFormat { QSizeF(792, 612), uniform(24), PageMode::Paginate });
    doc.setTitle(title);
    doc.add(text(title, base.sized(18).bolded().colored(accent)));
    doc.add(spacer(8));
    doc.add(text(QStringLiteral("Rango: ") + report_pdf::rangeLabel(d.desde, d.hasta), base));
    doc.add(text(QStringLiteral("Proveedor: ") + d.proveedor, base));
    doc.add(spacer(10));

    // The five totals flow left to right, 12 apart, 8 between lines.
    const double width = doc.format().size.width() - doc.format().margins.left() - doc.format().margins.right();
    const QList<Metrica> boxes = metricas(d.resumen);
    // Margins of 24 leave 744 of the 792 points, and 756 / 132 gives 5, so the five totals fit on
    // one line; a sixth would start a second.
    const int perLine = std::max(1, int((width + 12) / (120 + 12)));
    QList<Block> lines;
    for (qsizetype i = 0; i < boxes.size(); i += perLine) {
        QList<Cell> cells;
        for (qsizetype j = i; j < boxes.size() && j < i + perLine; ++j) {
            if (j > i)
                cells << gap(12);
            cells << fixed(120, idMetricBox(boxes[j], base));
        }
        lines << row(cells);
    }
    doc.add(column(lines, 8));
    doc.add(spacer(14));

    Table t;
    const QStringList headers = columnHeaders();
    // One entry for each header, in the same order. Fecha (0) and Cantidad (4) take a width of 55
    // and no share, the other five a share and no set width. A new header needs an entry here too,
    // or shares[c] reads past the array.
    const double shares[] = { 0, 2.2, 1.8, 1.5, 0, 1.1, 1.2 };
    for (int c = 0; c < headers.size(); ++c) {
        TableColumn column { headers[c], c == 0 || c == 4 ? 55.0 : 0.0, shares[c], Align::Left, Align::Center };
        t.columns.append(column);
    }
    t.style.header = base.sized(9).bolded().colored(Qt::white);
    t.style.body = base.sized(8);
    t.style.headerBackground = accent;
    t.style.gridWidth = 1;
    t.style.gridColor = Qt::black;
    t.style.cellPadding = uniform(5);
    t.style.valign = VAlign::Center;
    // The document paginates, so a long list can run over several pages and each needs its
    // headings.
    t.style.repeatHeader = true;
    t.style.rowRule = Border::all(0.4, report_pdf::lightGrey());
    // Anything but a list leaves the table with its headings and no entries.
    if (d.rows.is_array()) {
        for (const Json &entry : d.rows) {
            TableRow cells;
            for (const QString &cell : rowTexts(entry))
                cells.append(cell);
            t.rows.append(cells);
        }
    }
    doc.add(table(t));
    return doc.render().bytes;
}

} // namespace inventario_danado
