/*
 * Builds the printer bytes of a ticket in a fixed order: reset, line spacing and code table, then
 * the lines, then the finish commands. A line sets its four attributes, sends its text and a line
 * feed, and returns the ones that were not zero to zero. Text goes through encodeEscPosText, so
 * command bytes come only from the builders here.
 */
#include "documents/escpos_stream.h"

#include "data/json_cast.h"
#include "documents/escpos_text.h"
#include "documents/sale_presentation.h"

#include <QStringView>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

void command(QByteArray &out, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        out.append(static_cast<char>(b & 0xFF));
}

} // namespace

QByteArray encodeEscPosText(const QString &text)
{
    const QString normalised = normalizeEscPosText(text);
    QByteArray out;
    out.reserve(normalised.size());
    // Going by code point, a character outside the BMP gives one "?" and not one per surrogate. A
    // line feed left in the text also becomes "?", so lines have to be wrapped beforehand.
    for (const char32_t cp : QStringView(normalised).toUcs4()) {
        if (cp == 0x00A0)
            out.append(' ');
        else if (cp == 0x2026)
            out.append("...");
        else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            out.append('?');
        else if (cp <= 0xFF)
            out.append(static_cast<char>(cp));
        else
            out.append('?');
    }
    return out;
}

int clampEscPosFeedLines(int feedLines)
{
    // The count is sent as one byte and command() keeps only the low eight bits, so 256 would go
    // out as 0. Here 0 becomes 2 and 300 becomes 255.
    return qBound(2, feedLines, 255);
}

QByteArray buildEscPosFinishCommands(bool autoCut, int feedLines, bool openDrawer)
{
    QByteArray out;
    if (openDrawer)
        command(out, { ESC, 'p', 0, 25, 250 });
    command(out, { ESC, 'd', clampEscPosFeedLines(feedLines) });
    // The cut follows the feed, so that the last printed line has moved past the blade.
    if (autoCut)
        command(out, { GS, 'V', 0 });
    return out;
}

QByteArray buildEscPosBytesForLines(const EscPosLines &lines, bool autoCut, int feedLines, bool openDrawer)
{
    QByteArray out;
    command(out, { ESC, '@' });
    command(out, { ESC, '2' });
    command(out, { ESC, 't', 16 });
    for (const EscPosPreviewLine &line : lines) {
        command(out, { ESC, 'M', line.compact ? 1 : 0 });
        command(out, { ESC, 'a', line.align });
        command(out, { ESC, 'E', line.bold ? 1 : 0 });
        command(out, { GS, '!', line.size });
        out.append(encodeEscPosText(line.text));
        out.append('\n');
        if (line.size != 0)
            command(out, { GS, '!', 0 });
        if (line.bold)
            command(out, { ESC, 'E', 0 });
        if (line.align != 0)
            command(out, { ESC, 'a', 0 });
        if (line.compact)
            command(out, { ESC, 'M', 0 });
    }
    out.append(buildEscPosFinishCommands(autoCut, feedLines, openDrawer));
    return out;
}

bool escPosPaidInCash(const Json &pagos)
{
    if (!pagos.is_array())
        return false;
    for (const Json &pago : pagos) {
        if (pago.is_object() && venta_doc::metodoLlevaEfectivo(valueAt(pago, "metodo")))
            return true;
    }
    return false;
}
