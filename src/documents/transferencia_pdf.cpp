/*
 * Turns one transfer batch into a Letter document and works out the address of the company's logo.
 * renderTransferencia reads the lines and both branches first, through helpers that throw on a
 * wrong shape, then measures the cell texts to set the table's columns, and finally adds heading,
 * totals and table to the Document. It fetches nothing itself: the picture is passed in, and a
 * null one leaves the heading without a logo column.
 */
#include "documents/transferencia_pdf.h"

#include "core/api_request.h"
#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"

#include <algorithm>

namespace transferencia_doc {

namespace {

    // Serves both the page format and the table's available width, so the two stay in step.
    constexpr double margin = 28;

    // The text of a present value, else `missing`.
    QString oBien(const Json &value, const QString &missing)
    {
        return readText(value).value_or(missing);
    }

    // A null branch or one without a name reads as "-"; a value that is neither null nor an object
    // throws instead of being printed as "-".
    QString sucursal(const Json &lote, const char *key)
    {
        const Json &s = valueAt(lote, key);
        if (s.is_null())
            return QStringLiteral("-");
        if (!s.is_object())
            throw TypeFailure(QStringLiteral("\"%1\" no es un objeto").arg(QLatin1String(key)));
        return oBien(valueAt(s, "nombre"), QStringLiteral("-"));
    }

    // Checks every line before returning, so the loop in renderTransferencia can read fields
    // without testing the shape. Null gives an empty list, and the table then has just its
    // headers.
    Json lineas(const Json &lote)
    {
        const Json &d = valueAt(lote, "detalles");
        if (d.is_null())
            return Json::array();
        if (!d.is_array())
            throw TypeFailure(QStringLiteral("\"detalles\" no es una lista"));
        for (const Json &l : d) {
            if (!l.is_object())
                throw TypeFailure(QStringLiteral("una línea de \"detalles\" no es un objeto"));
        }
        return d;
    }

} // namespace

QString logoNombre(const Json &empresa)
{
    if (!empresa.is_object())
        return QString();
    const Json &logo = valueAt(empresa, "logo");
    // Only null falls through to "logo_light": a "logo" holding an empty text is kept and yields
    // no name.
    const Json &value = !logo.is_null() ? logo : valueAt(empresa, "logo_light");
    return readString(value).trimmed();
}

std::optional<QUrl> logoUrl(const QString &baseUrl, const Json &empresa)
{
    const QString name = logoNombre(empresa);
    QString base = baseUrl.trimmed();
    // Drops every trailing slash, since the path appended below brings its own.
    while (base.endsWith(u'/'))
        base.chop(1);
    // Percent-encoding leaves dots as they are, so "." or ".." would act as a path step instead of
    // a file name.
    if (name.isEmpty() || base.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    // One segment: a "/", "?" or "#" in the name cannot reach another address.
    const QUrl url(base + QStringLiteral("/imagenes/") + encodePathSegment(name), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString fechaTexto(const Json &lote)
{
    return formatDateDMY(parseBackendDateTime(readString(valueAt(lote, "fecha"))));
}

pdf::RenderedPdf renderTransferencia(const Json &lote, const Json &empresa, const QImage &logo)
{
    using namespace pdf;
    const TextStyle base = TextStyle::helvetica(12);
    // These three reads can throw, so they come before any layout work.
    const Json detalles = lineas(lote);
    const QString origen = sucursal(lote, "sucursal_origen");
    const QString destino = sucursal(lote, "sucursal_destino");

    QList<Block> datos;
    datos.append(text(oBien(valueAt(empresa, "razon_social"), QStringLiteral("Empresa")), base.sized(18).bolded()));
    if (const QString rtn = readString(valueAt(empresa, "rtn")); !rtn.trimmed().isEmpty())
        datos.append(text(QStringLiteral("RTN: ") + rtn, base));
    datos.append(spacer(8));
    datos.append(text(QStringLiteral("TRANSFERENCIA DE INVENTARIO"), base.sized(16).bolded()));
    datos.append(text(QStringLiteral("Lote: ") + oBien(valueAt(lote, "lote_id"), QStringLiteral("-")), base));
    datos.append(text(QStringLiteral("Fecha: ") + fechaTexto(lote), base));
    datos.append(text(QStringLiteral("Origen: ") + origen, base));
    datos.append(text(QStringLiteral("Destino: ") + destino, base));
    datos.append(text(QStringLiteral("Estado: ") + oBien(valueAt(lote, "estado"), QStringLiteral("-")), base));

    QList<Cell> cabecera;
    if (!logo.isNull()) {
        cabecera.append(fixed(110, image(logo, 110, 0, Align::Center)));
        cabecera.append(gap(18));
    }
    cabecera.append(flex(1, column(datos)));

    Table t;
    t.style.header = base.bolded().colored(Qt::white);
    t.style.body = base;
    t.style.headerBackground = QColor(0x37, 0x47, 0x4F);
    t.style.gridWidth = 1;
    t.style.gridColor = Qt::black;
    t.style.cellPadding = uniform(6);
    t.style.valign = VAlign::Center;
    const QStringList headers { QStringLiteral("#"), QStringLiteral("Tipo"), QStringLiteral("Item"),
        QStringLiteral("Cantidad") };
    // Starts from the bold header widths; the loop below widens an entry when a cell is longer.
    // Headers, widths and cells share one index, so a new column goes into all of them at the same
    // position.
    QList<double> widths;
    for (const QString &h : headers)
        widths.append(textWidth(h, t.style.header));
    int n = 0;
    for (const Json &l : detalles) {
        const QStringList cells { QString::number(++n), oBien(valueAt(l, "tipo"), QStringLiteral("-")),
            oBien(valueAt(l, "nombre"), QStringLiteral("-")), oBien(valueAt(l, "cantidad"), QStringLiteral("0")) };
        TableRow row;
        for (int c = 0; c < cells.size(); ++c) {
            row.append(cells[c]);
            widths[c] = std::max(widths[c], textWidth(cells[c], base));
        }
        t.rows.append(row);
    }
    // Each column as wide as its content, the table across the full width:
    // what is left over is shared in proportion; when the content is wider
    // than the page, the item names wrap.
    const double available = 612 - 2 * margin;
    double total = 0;
    for (double &w : widths) {
        // 12 is the 6-point cell padding on both sides; 2 more leave a little slack.
        w += 12 + 2;
        total += w;
    }
    // If the widths add up to 278, each is doubled to fill 556. If they exceed 556, the other
    // three columns are capped at 556 / 4 = 139 each, which leaves Item, index 2, at least 139.
    // Moving Item in the headers means changing that index.
    for (int c = 0; c < headers.size(); ++c) {
        TableColumn col { headers[c] };
        col.headerAlign = Align::Center;
        if (total <= available)
            col.width = widths[c] * available / total;
        else if (c == 2)
            col.flex = 1;
        else
            col.width = std::min(widths[c], available / 4);
        t.columns.append(col);
    }

    Document doc(PageFormat::letter(margin));
    doc.add(row(cabecera));
    doc.add(spacer(16));
    doc.add(labelValue(QStringLiteral("Total de items: ") + oBien(valueAt(lote, "total_items"), QStringLiteral("0")),
        QStringLiteral("Cantidad total: ") + oBien(valueAt(lote, "total_cantidad"), QStringLiteral("0")), base));
    doc.add(spacer(16));
    doc.add(table(t));
    return doc.render();
}

} // namespace transferencia_doc
