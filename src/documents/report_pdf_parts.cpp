/*
 * Supplies the shared pieces from which PDF reports are put together: number and date readers,
 * text styles, headings, cards, closing lines and the listing table. The heading, card and closing
 * builders take their base style from the caller, while listingHeading and listingTable fetch
 * listingBase themselves. The date range comes in through ReportInputs and is shown in day-first
 * form, except in the API filter line. The loose number readers turn unusable values into 0,
 * whereas listingTable raises an error for rows of the wrong shape.
 */
#include "documents/report_pdf_parts.h"

#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "documents/pdf/pdf_fonts.h"
#include "documents/pdf/pdf_rounded.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace report_pdf {

using namespace pdf;

QColor lightGrey()
{
    // fromRgba reads the top byte as alpha; FF keeps the grey opaque.
    return QColor::fromRgba(0xFFE0E0E0u);
}

QColor midGrey()
{
    return QColor::fromRgba(0xFFBDBDBDu);
}

QColor darkGrey()
{
    return QColor::fromRgba(0xFF616161u);
}

double looseNumber(const Json &value)
{
    if (value.is_number()) {
        const double v = value.get<double>();
        // One infinity or NaN would spoil any sum it entered, so such a number counts as 0.
        return std::isfinite(v) ? v : 0;
    }
    if (!value.is_string())
        return 0;
    QString text = QString::fromStdString(value.get<std::string>());
    // "1,5" becomes 1.5, but "1,234.50" becomes "1.234.50", which is no number and gives 0.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDoubleText(text).value_or(0);
}

qint64 looseInt(const Json &value)
{
    if (value.is_number_integer())
        return readInt(value).value_or(0);
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // The limit lies just under 2^63, about 9.22e18; casting a double beyond that to qint64 is
        // undefined behaviour.
        if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
            return 0;
        // The fraction is cut towards zero: 7.9 gives 7 and -7.9 gives -7.
        return static_cast<qint64>(std::trunc(v));
    }
    if (value.is_null())
        return 0;
    return parseIntText(jsonToText(value)).value_or(0);
}

QString money(double value)
{
    return Formatters::formatMoney(value);
}

QString amountText(const Json &value)
{
    return Formatters::formatMoney(value);
}

QString shownDate(const QDate &day)
{
    // The C locale keeps the digits and separators the same whatever the machine's regional
    // settings.
    return QLocale::c().toString(day, QStringLiteral("dd/MM/yyyy"));
}

QString apiDate(const QDate &day)
{
    return QLocale::c().toString(day, QStringLiteral("yyyy-MM-dd"));
}

QString rangeLabel(const QDate &desde, const QDate &hasta)
{
    return shownDate(desde) + QStringLiteral(" - ") + shownDate(hasta);
}

QString generatedText(const QDateTime &at)
{
    // "hh" with the marker is the 12-hour clock.
    return QLocale::c().toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

TextStyle summaryBase()
{
    // Noto Sans is used only when both of its files are found; with one missing the whole base
    // falls back to Helvetica, so regular and bold text stay in one family.
    const bool noto
        = !fonts::fontFile(familyNotoSans, false).isEmpty() && !fonts::fontFile(familyNotoSans, true).isEmpty();
    return noto ? TextStyle::noto(12) : TextStyle::helvetica(12);
}

TextStyle listingBase()
{
    return TextStyle::helvetica(12);
}

Block kpiCard(const QString &label, const QString &value, const QColor &valueColor, const TextStyle &base, double width)
{
    BoxStyle style;
    style.border = Border::all(0.6, lightGrey());
    style.padding = uniform(10);
    style.width = width;
    return roundedBox(column({ text(label, base.sized(12).colored(darkGrey())), spacer(6),
                          text(value, base.sized(14).bolded().colored(valueColor)) }),
        style, 6);
}

Block sectionTitle(const QString &title, const QColor &fill, const TextStyle &base)
{
    BoxStyle style;
    style.background = fill;
    style.padding = QMarginsF(8, 6, 8, 6);
    return roundedBox(text(title, base.sized(14).bolded().colored(Qt::white)), style, 4);
}

QList<Block> reportHeading(const QString &title, const QColor &accent, const ReportInputs &in, const TextStyle &base)
{
    return { text(title, base.sized(16).bolded().colored(accent)), spacer(4),
        text(QStringLiteral("Rango: ") + rangeLabel(in.desde, in.hasta), base.sized(12)), spacer(10) };
}

QList<Block> closingLines(const ReportInputs &in, const TextStyle &base)
{
    // An invalid generatedAt means "now"; a caller that sets it gets the same closing lines on
    // each run.
    const QDateTime at = in.generatedAt.isValid() ? in.generatedAt : QDateTime::currentDateTime();
    const TextStyle grey = base.sized(12).colored(darkGrey());
    return { spacer(18), rule(0.5, lightGrey(), 6), text(QStringLiteral("Generado: ") + generatedText(at), grey),
        text(QStringLiteral("Filtro API: ") + apiDate(in.desde) + QStringLiteral(" a ") + apiDate(in.hasta), grey) };
}

Json mapAt(const Json &reply, const char *key)
{
    const Json &value = valueAt(reply, key);
    // Anything but an object, null included, becomes an empty object, so callers can look up keys
    // in the result without testing its type.
    return value.is_object() ? value : Json::object();
}

Json empresaOf(const Json &reply)
{
    return mapAt(reply, "empresa");
}

QList<Block> listingHeading(const Json &empresa, const QString &title, const QColor &primary, const ReportInputs &in)
{
    const TextStyle base = listingBase();
    QList<Block> out;
    // The company's name always takes its line, even when empty; RTN and address take one only
    // when they hold text.
    out << text(readString(valueAt(empresa, "razon_social")), base.sized(16).bolded());
    const QString rtn = readString(valueAt(empresa, "rtn"));
    if (!rtn.isEmpty())
        out << text(QStringLiteral("RTN: ") + rtn, base.sized(10));
    const QString direccion = readString(valueAt(empresa, "direccion"));
    if (!direccion.isEmpty())
        out << text(direccion, base.sized(10));
    out << spacer(6) << text(title, base.sized(12).bolded().colored(primary))
        << text(QStringLiteral("Período: ") + shownDate(in.desde) + QStringLiteral(" al ") + shownDate(in.hasta),
               base.sized(10));
    return out;
}

Block listingTable(const QList<ListingColumn> &columns, const Json &rows, const QColor &primary)
{
    // Null counts as a report without rows and ends as the header alone; any other non-array is an
    // error.
    if (!rows.is_null() && !rows.is_array())
        throw PlainError(QStringLiteral("Respuesta inválida del reporte"));
    const TextStyle base = listingBase();
    Table body;
    for (const ListingColumn &c : columns)
        body.columns.append({ c.header, 0, c.flex, c.amount ? Align::Right : Align::Left });
    body.style.header = base.sized(8).bolded().colored(Qt::white);
    body.style.body = base.sized(8);
    body.style.headerBackground = primary;
    body.style.gridWidth = 0.5;
    body.style.gridColor = midGrey();
    body.style.cellPadding = QMarginsF(3, 2, 3, 2);
    body.style.showHeader = false;
    body.style.repeatHeader = false;
    if (rows.is_array()) {
        body.rows.reserve(qsizetype(rows.size()));
        for (const Json &row : rows) {
            // One malformed row fails the whole table, so a listing is never printed with a row
            // silently left out.
            if (!row.is_object())
                throw PlainError(QStringLiteral("Respuesta inválida del reporte"));
            TableRow cells;
            cells.reserve(columns.size());
            for (const ListingColumn &c : columns) {
                const Json &value = valueAt(row, c.key);
                cells.append(c.amount ? amountText(value) : readString(value));
            }
            body.rows.append(std::move(cells));
        }
    }
    // The header row has padding of its own (3 all round against the body's
    // 2 above and below) and is drawn once, where the table starts: a table
    // of its own, kept on the page of the first row.
    Table header = body;
    // The copies share the body's columns, which keeps the separately drawn tables aligned; only
    // the rows, the header flag and the padding are changed.
    header.rows.clear();
    header.style.showHeader = true;
    header.style.cellPadding = uniform(3);
    if (body.rows.isEmpty())
        return table(header);
    // The first row is copied before it is removed from the body. With five rows, the header and
    // row 1 are held together, and rows 2 to 5 form a table of their own outside that group.
    Table first = body;
    first.rows = { body.rows.constFirst() };
    body.rows.removeFirst();
    // With a single row the body is empty by now, and no third table is added.
    if (body.rows.isEmpty())
        return keepTogether({ table(header), table(first) });
    return column({ keepTogether({ table(header), table(first) }), table(body) });
}

} // namespace report_pdf
