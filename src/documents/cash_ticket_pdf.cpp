/*
 * Builds short receipts from lists of lines, laying each line out as a padded block on a roll page
 * and rendering the bytes. The count receipt takes two steps: buildConteoLines turns a count into
 * typed lines, and buildConteoPdf hands these to buildLinesPdf, which draws such a list in a given
 * look. The plain ticket skips the typed lines and draws its strings directly. Both take their
 * starting page height from the number of lines, before any wrapping is known.
 */
#include "documents/cash_ticket_pdf.h"

#include "data/formatters.h"
#include "documents/pdf/pdf_document.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace cash_ticket {

namespace {

    using namespace pdf;

    // The roll page at the line-count height; GrowPage so that a ticket whose
    // wrapped lines need more than the cap still prints to its end.
    PageFormat pageFor(qsizetype lineCount)
    {
        return PageFormat::roll(kPageWidthPt, pageHeightPoints(lineCount), kMarginPt, PageMode::GrowPage);
    }

    constexpr double kValueColumnPt = 73.7; // 26 mm
    constexpr double kGapPt = 6;
    // What a pair's amount may take of the line, leaving its label 10
    // characters of 10 pt Courier.
    constexpr double kMaxValuePt = kPageWidthPt - 2 * kMarginPt - kGapPt - 60;

    // Values from 1 up print as whole numbers and smaller ones with two decimals: 100 gives "100",
    // 0.5 gives "0.50".
    QString denomValueText(double value)
    {
        return value >= 1.0 ? QString::number(qint64(std::llround(value))) : QString::number(value, 'f', 2);
    }

} // namespace

double pageHeightPoints(qsizetype lineCount)
{
    // Eight lines give 504 and are raised to 520, ten give 540, and 58 give 1404 and are held at
    // 1400.
    return std::clamp(double(lineCount) * 18.0 + 360.0, 520.0, 1400.0);
}

QByteArray buildPlainTicketPdf(const QStringList &lines)
{
    const TextStyle base = TextStyle::helvetica(10);
    QList<Block> flow;
    // An empty list has no first element to read, hence the test; the ticket then holds only the
    // closing space.
    const QString first = lines.isEmpty() ? QString() : lines.first();
    for (const QString &line : lines)
        flow << padded(text(line, base.bolded(line == first)), QMarginsF(0, 1, 0, 1));
    flow << spacer(20);
    Document doc(pageFor(lines.size()));
    doc.add(flow);
    return doc.render().bytes;
}

QString fmtMoney(double amount)
{
    return QStringLiteral("L. ") + Formatters::formatMoney(amount);
}

QList<TicketLine> buildConteoLines(const ContarDineroResult &result, const QString &userName, const QDateTime &now)
{
    QList<TicketLine> lines;
    lines << TicketLine::textLine(QStringLiteral("CONTEO DE EFECTIVO"), true);
    if (const QString name = userName.trimmed(); !name.isEmpty())
        lines << TicketLine::textLine(QStringLiteral("Usuario: ") + name);
    // The locale is fixed so that the AM or PM mark does not follow the machine's language. With
    // "AP" in the format the hours run to 12, so 15:05 prints as "03:05 PM".
    lines << TicketLine::textLine(
        QLocale(QLocale::English, QLocale::UnitedStates).toString(now, QStringLiteral("dd/MM/yyyy hh:mm AP")));
    lines << TicketLine::dividerLine();

    // Goes over the same denominations once for notes and once for coins, and closes with a
    // divider even when nothing was counted.
    const auto section = [&](bool billetes) {
        lines << TicketLine::textLine(billetes ? QStringLiteral("BILLETES") : QStringLiteral("MONEDAS"), true);
        bool any = false;
        for (double value : ContarDineroResult::denominaciones()) {
            if (ContarDineroResult::esBillete(value) != billetes)
                continue;
            const qint64 q = result.cantidad(ContarDineroResult::denomKey(value));
            if (q <= 0)
                continue;
            any = true;
            // Three pieces of 0.5 give the label "L. 0.50 x 3:" and the amount "L. 1.50".
            lines << TicketLine::kvLine(
                QStringLiteral("L. %1 x %2:").arg(denomValueText(value)).arg(q), fmtMoney(value * double(q)));
        }
        if (!any)
            lines << TicketLine::textLine(
                billetes ? QStringLiteral("Billetes: (sin conteo)") : QStringLiteral("Monedas: (sin conteo)"));
        lines << TicketLine::dividerLine();
    };
    section(true);
    section(false);

    // Taken from the result, not added up from the lines above, so the two agree only when the
    // result's own total matches its counts.
    lines << TicketLine::kvLine(QStringLiteral("TOTAL:"), fmtMoney(result.total));
    lines << TicketLine::spacerLine();
    return lines;
}

QByteArray buildConteoPdf(const QList<TicketLine> &lines)
{
    return buildLinesPdf(lines, LinesLook {});
}

QByteArray buildLinesPdf(const QList<TicketLine> &lines, const LinesLook &look)
{
    const TextStyle normal = TextStyle::courier(10);
    const TextStyle bold = TextStyle::courier(10, true);
    QList<Block> flow;
    for (const TicketLine &line : lines) {
        Block block;
        switch (line.type) {
        case TicketLineType::text:
            block = text(line.text, line.bold ? bold : normal);
            break;
        case TicketLineType::kv: {
            // The amount stays whole on its line, its 26 mm column widened
            // for a longer one; a label too long for what is left wraps onto
            // further lines rather than losing its end.
            const TextStyle valueStyle = look.boldValues ? bold : normal;
            // The half point is slack over the measured width. An amount 50 points wide keeps the
            // 73.7 column, one of 90 gets 90.5, and the column stops growing at 123.92.
            const double valueWidth = std::clamp(textWidth(line.value, valueStyle) + 0.5, kValueColumnPt, kMaxValuePt);
            block = row({ flex(1, text(line.label, normal, Align::Left)), gap(kGapPt),
                            fixed(valueWidth, text(line.value, valueStyle, Align::Right, 1)) },
                Align::Left, VAlign::Top);
            break;
        }
        case TicketLineType::divider:
            block = rule(0.7, Qt::black, 16);
            break;
        case TicketLineType::spacer:
            block = spacer(6);
            break;
        }
        flow << padded(block, QMarginsF(0, 1, 0, 1));
    }
    flow << spacer(look.trailingPt);
    Document doc(pageFor(lines.size()));
    doc.add(flow);
    return doc.render().bytes;
}

} // namespace cash_ticket
