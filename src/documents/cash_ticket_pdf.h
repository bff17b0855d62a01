// The small tickets of the cash screens, on a 75 mm roll page whose height
// follows the number of lines: the plain-text ticket (the register opening)
// and the money-count receipt built from a count by denomination.
#pragma once

#include "models/contar_dinero_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace cash_ticket {

inline constexpr double kPageWidthPt = 212.6; // 75 mm
inline constexpr double kMarginPt = 11.34; // 4 mm on every side

// lines x 18 + 360 points, kept between 520 and 1400.
double pageHeightPoints(qsizetype lineCount);

// The plain-text ticket: each line a 10 pt Helvetica paragraph, bold when it
// repeats the first line's text. The page has the height above; when the
// wrapped lines need more, the page grows rather than losing the end.
QByteArray buildPlainTicketPdf(const QStringList &lines);

enum class TicketLineType { text, kv, divider, spacer };

// One line of the count receipt: a text (text, bold), a label and value pair
// (kv), a rule (divider) or empty space (spacer).
struct TicketLine {
    TicketLineType type = TicketLineType::text;
    QString text;
    QString label;
    QString value;
    bool bold = false;

    static TicketLine textLine(const QString &t, bool bold = false)
    {
        return { TicketLineType::text, t, {}, {}, bold };
    }
    static TicketLine kvLine(const QString &l, const QString &v) { return { TicketLineType::kv, {}, l, v, false }; }
    static TicketLine dividerLine() { return { TicketLineType::divider, {}, {}, {}, false }; }
    static TicketLine spacerLine() { return { TicketLineType::spacer, {}, {}, {}, false }; }

    bool operator==(const TicketLine &) const = default;
};

// "L. " and the amount as "#,##0.00" in en_US style (L. 12,345.50).
QString fmtMoney(double amount);

// The count receipt's lines: heading, the user when named, the date and time
// `now` as "dd/MM/yyyy hh:mm AM", the notes and coins counted (a line per
// denomination with pieces above 0, else "(sin conteo)") and the total as
// counted.
QList<TicketLine> buildConteoLines(const ContarDineroResult &result, const QString &userName, const QDateTime &now);

// The count receipt in 10 pt Courier; height from the number of lines (every
// kind counted), growing when the content needs more.
QByteArray buildConteoPdf(const QList<TicketLine> &lines);

// How a ticket of lines is drawn: the amounts of its label and value pairs
// in bold or not, and the empty height after the last line.
struct LinesLook {
    bool boldValues = true;
    double trailingPt = 10;
};
// Lines in 10 pt Courier on the roll page: a text wraps, a pair has its
// value right-aligned on one line in a 26 mm column (wider for a longer
// value) and its label wrapping at its left, never cut.
QByteArray buildLinesPdf(const QList<TicketLine> &lines, const LinesLook &look);

} // namespace cash_ticket
