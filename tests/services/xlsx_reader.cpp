/*
 * Reads the first worksheet of an .xlsx file into cell text, bold flags and column widths. The
 * file is a ZIP archive, so its entries are unpacked into memory first, then the shared strings
 * and styles are parsed into lists, and last the sheet's cells look up their text and bold flag
 * there by index. An unreadable file, a rejected archive or a missing sheet1.xml gives nullopt,
 * while absent strings or styles just leave their lists empty.
 */
#include "xlsx_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

// Least significant byte first, so 50 4b 05 06 reads as 0x06054b50. The cast to quint8 comes
// before widening because a signed char above 0x7f would otherwise smear ones over the higher
// bytes. The four bytes from at must lie inside b.
quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Succeeds only if the data inflates to exactly size bytes; a shorter or longer result gives
// nullopt.
std::optional<QByteArray> inflateRaw(const QByteArray &data, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream {};
    // Negative window bits tell zlib to expect bare deflate data. ZIP entries carry no zlib
    // header, so the positive value would fail on them.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // One call is enough because the whole input and the whole output buffer are supplied up
    // front. The state is freed before the result is judged, so neither outcome leaks it.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || stream.total_out != uLong(size))
        return std::nullopt;
    return out;
}

// "B12" -> column 2.
int columnOf(const QString &ref)
{
    // Letters are base-26 digits with A as 1, not 0: "AA3" gives 1, then 1 * 26 + 1 = 27. The
    // digits end the loop, and a reference without leading letters gives 0.
    int column = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column;
}

int rowOf(const QString &ref)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return digits.match(ref).captured(0).toInt();
}

// A string's position in the list is the number that cells store, so even an empty item must add
// an entry to keep later indexes right.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("t") && inItem) {
            // Appends, since one item may be split into several formatted runs, each with its own
            // text element.
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// For each cell style index, whether its font is bold.
QList<bool> boldStyles(const QByteArray &xml)
{
    QList<bool> fonts, styles;
    QXmlStreamReader reader(xml);
    // The flags limit matching to the two wanted sections, as font and xf elements also occur
    // elsewhere in a stylesheet. Fonts precede cellXfs there, so an xf with fontId 1 can look up
    // the second font at once.
    bool inFonts = false, inXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("fonts"))
                inFonts = true;
            else if (reader.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (inFonts && reader.name() == QLatin1String("font"))
                fonts << false;
            else if (inFonts && reader.name() == QLatin1String("b") && !fonts.isEmpty())
                fonts.last() = true;
            else if (inXfs && reader.name() == QLatin1String("xf"))
                styles << fonts.value(reader.attributes().value(QLatin1String("fontId")).toInt(), false);
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("fonts"))
                inFonts = false;
            else if (reader.name() == QLatin1String("cellXfs"))
                inXfs = false;
        }
    }
    return styles;
}

}

std::optional<QMap<QString, QByteArray>> unzipEntries(const QByteArray &zip)
{
    // The end record is at least 22 bytes long and may be followed by a comment, so the search
    // starts at the last possible place and walks back. A file shorter than 22 bytes starts below
    // zero and is rejected.
    qsizetype end = zip.size() - 22;
    while (end >= 0 && le32(zip, end) != 0x06054b50)
        --end;
    if (end < 0)
        return std::nullopt;
    const int count = le16(zip, end + 10);
    qsizetype at = le32(zip, end + 16);
    QMap<QString, QByteArray> entries;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || le32(zip, at) != 0x02014b50)
            return std::nullopt;
        const int method = le16(zip, at + 10);
        // Sizes come from the central directory because a local header may leave them at zero when
        // the archive was written as a stream.
        const qsizetype compressed = le32(zip, at + 20);
        const qsizetype size = le32(zip, at + 24);
        const int nameLength = le16(zip, at + 28);
        const int extra = le16(zip, at + 30);
        const int comment = le16(zip, at + 32);
        const qsizetype local = le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extra + comment;

        if (le32(zip, local) != 0x04034b50)
            return std::nullopt;
        // The name and extra field lengths are read again from the local header, since its extra
        // field can differ in length from the central one.
        const qsizetype dataAt = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        const QByteArray data = zip.mid(dataAt, compressed);
        // Method 0 is stored as is and 8 is deflate. One entry with another method makes the whole
        // archive fail.
        if (method == 0) {
            entries.insert(name, data);
        } else if (method == 8) {
            const auto inflated = inflateRaw(data, size);
            if (!inflated)
                return std::nullopt;
            entries.insert(name, *inflated);
        } else {
            return std::nullopt;
        }
    }
    return entries;
}

// Rows and columns count from 1, as in the sheet. A cell outside the stored area reads as empty
// text, so rows of uneven length need no special care.
QString XlsxSheet::cell(int row, int column) const
{
    return rows.value(row - 1).value(column - 1);
}

QList<QString> XlsxSheet::row(int row, int width) const
{
    QList<QString> out;
    for (int column = 1; column <= width; ++column)
        out.append(cell(row, column));
    return out;
}

bool XlsxSheet::isBold(int row, int column) const
{
    return bold.value(row - 1).value(column - 1, false);
}

std::optional<XlsxSheet> readFirstSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto entries = unzipEntries(file.readAll());
    if (!entries || !entries->contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        return std::nullopt;

    XlsxSheet sheet;
    // The space after "sheet" keeps the pattern from matching the enclosing sheets element. The
    // first match is used.
    static const QRegularExpression sheetName(QStringLiteral("<sheet [^>]*name=\"([^\"]*)\""));
    sheet.name = sheetName.match(QString::fromUtf8(entries->value(QStringLiteral("xl/workbook.xml")))).captured(1);
    const QStringList strings = sharedStrings(entries->value(QStringLiteral("xl/sharedStrings.xml")));
    const QList<bool> styles = boldStyles(entries->value(QStringLiteral("xl/styles.xml")));

    QXmlStreamReader reader(entries->value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    int style = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("col")) {
            const auto a = reader.attributes();
            // One col element may cover a range: min 2 and max 4 store the same width for columns
            // 2, 3 and 4.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                sheet.widths.insert(c, a.value(QLatin1String("width")).toDouble());
        } else if (reader.name() == QLatin1String("c")) {
            const auto a = reader.attributes();
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
            style = a.value(QLatin1String("s")).toInt();
            const int row = rowOf(ref), column = columnOf(ref);
            // Files leave out empty cells, so the gaps are filled here. On an empty sheet, "C2"
            // adds two rows and then three cells to the second. rows and bold must grow together,
            // as both are written with the same indexes.
            while (sheet.rows.size() < row) {
                sheet.rows.append(QList<QString>());
                sheet.bold.append(QList<bool>());
            }
            while (sheet.rows[row - 1].size() < column) {
                sheet.rows[row - 1].append(QString());
                sheet.bold[row - 1].append(false);
            }
            sheet.bold[row - 1][column - 1] = styles.value(style, false);
        } else if (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")) {
            // Reached only for cells that hold a value, so an empty styled cell does not clear
            // allText. A number usually has no type attribute and does clear it.
            if (type != QLatin1String("s") && type != QLatin1String("inlineStr") && type != QLatin1String("str"))
                sheet.allText = false;
            const QString value = reader.readElementText();
            const int row = rowOf(ref), column = columnOf(ref);
            // ref and type still belong to the last c element, which has already made room for
            // this position. For type "s" the value is an index into the shared strings; otherwise
            // it is the text itself.
            sheet.rows[row - 1][column - 1] = type == QLatin1String("s") ? strings.value(value.toInt()) : value;
        }
    }
    return sheet;
}
