/*
 * Draws thermal-ticket lines into a PDF with one page per ticket, each page as tall as its ticket
 * is estimated to be. buildEscPosMultiDocumentPdf trims the tickets, sets each page's size through
 * layoutFor and then lets drawTicket paint the lines downwards. The estimate adds a set height per
 * kind of line and does not measure text, so font sizes, padding and estimate have to be changed
 * together.
 */
#include "documents/escpos_preview_pdf.h"

#include "documents/pdf/pdf_fonts.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace escpos_preview {

namespace {

    // Device units per point: fine enough that the layout is not rounded to
    // whole points.
    constexpr int kResolution = 720;
    constexpr double kUnitsPerPt = kResolution / 72.0;

    constexpr double kLinePaddingPt = 0.7;
    constexpr double kColumnGapPt = 6.0;

    // Any nonzero size byte wins over `compact`, the same precedence the height estimate uses.
    // Double width does not get a size of its own.
    double fontSizeOf(const EscPosPreviewLine &line)
    {
        if (line.size != 0)
            return 10.2;
        return line.compact ? 7.5 : 8.6;
    }

    QFont fontOf(const EscPosPreviewLine &line)
    {
        // Centred text is set in Helvetica and the rest in Courier, whose equal character widths
        // keep padded text aligned. Centred rules stay in Courier, so they are as long as other
        // rules of the same size.
        const bool sans = line.align == 1 && !isSeparatorText(line.text);
        const pdf::TextStyle style = sans ? pdf::TextStyle::helvetica(fontSizeOf(line), line.bold)
                                          : pdf::TextStyle::courier(fontSizeOf(line), line.bold);
        return pdf::fonts::font(style);
    }

    QPageLayout layoutFor(const EscPosLines &lines)
    {
        // ExactMatch keeps Qt from replacing the computed size with a similar standard paper size.
        const QPageSize size(QSizeF(kPageWidthPt, estimateEscPosPreviewPdfHeightPoints(lines)), QPageSize::Point,
            QString(), QPageSize::ExactMatch);
        return QPageLayout(
            size, QPageLayout::Portrait, QMarginsF(kMarginPt, kMarginPt, kMarginPt, kMarginPt), QPageLayout::Point);
    }

    void drawTicket(QPainter &painter, const EscPosLines &lines)
    {
        // The painter's origin lies inside the page margins, so drawing starts at 0 and the width
        // leaves out both margins.
        const double width = (kPageWidthPt - 2 * kMarginPt) * kUnitsPerPt;
        const double padding = kLinePaddingPt * kUnitsPerPt;
        const int wrap = Qt::TextWordWrap;
        double y = 0;
        for (const EscPosPreviewLine &line : lines) {
            painter.setFont(fontOf(line));
            // Passing the device yields metrics at the writer's resolution, in the same units as
            // `y`.
            const QFontMetricsF metrics(painter.font(), painter.device());
            y += padding;
            double height = metrics.height();
            if (line.hasColumns()) {
                const QString value = *line.value;
                // The value is given its natural width first, up to the full line, and the label
                // wraps in what is left after the gap.
                const double valueWidth = std::min(width, metrics.horizontalAdvance(value));
                const double labelWidth = std::max(0.0, width - valueWidth - kColumnGapPt * kUnitsPerPt);
                // The huge box height leaves wrapped text unclipped; the rectangles handed back by
                // drawText tell how much was really used.
                const QRectF labelBox(0, y, labelWidth, 1e6);
                const QRectF valueBox(width - valueWidth, y, valueWidth, 1e6);
                QRectF usedLabel;
                QRectF usedValue;
                painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignTop | wrap, *line.label, &usedLabel);
                painter.drawText(valueBox, Qt::AlignRight | Qt::AlignTop | wrap, value, &usedValue);
                // The row advances by its taller side and by no less than one line of the font.
                height = std::max({ height, usedLabel.height(), usedValue.height() });
            } else {
                const QString text = line.text.isEmpty() ? QStringLiteral(" ") : line.text;
                const Qt::Alignment align = line.align == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
                QRectF used;
                painter.drawText(QRectF(0, y, width, 1e6), align | Qt::AlignTop | wrap, text, &used);
                height = std::max(height, used.height());
            }
            y += height + padding;
        }
    }

} // namespace

EscPosLines trimTrailingEmptyPreviewLines(const EscPosLines &lines)
{
    // Only `text` is tested, so a trailing line counts as empty whatever its label and value hold.
    // Blank lines before the last text are kept.
    qsizetype end = lines.size();
    while (end > 0 && lines.at(end - 1).text.trimmed().isEmpty())
        --end;
    return lines.mid(0, end);
}

double estimateEscPosPreviewPdfHeightPoints(const EscPosLines &lines)
{
    // Three normal lines and one enlarged line make 14 + 33 + 14 + 12 = 73 points; three normal
    // lines alone make 59 and are raised to 72.
    double height = 14;
    for (const EscPosPreviewLine &line : trimTrailingEmptyPreviewLines(lines)) {
        if (line.size != 0)
            height += 14;
        else if (line.compact)
            height += 9.5;
        else
            height += 11;
    }
    height += 12;
    return std::max(height, 72.0);
}

bool isSeparatorText(const QString &text)
{
    // Needed because all_of is true for an empty range.
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'-' || c == u'='; });
}

QByteArray buildEscPosMultiDocumentPdf(const QList<EscPosLines> &tickets)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pdf::fonts::ensureRegistered();
    {
        // The inner scope destroys the writer before the buffer is closed and the bytes are
        // returned, so the PDF is complete by then.
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setCreator(QStringLiteral("Marva"));
        // No tickets still gives one blank page, and first() below needs at least one element.
        const QList<EscPosLines> pages = tickets.isEmpty() ? QList<EscPosLines> { EscPosLines {} } : tickets;
        QList<EscPosLines> trimmed;
        for (const EscPosLines &ticket : pages)
            trimmed.append(trimTrailingEmptyPreviewLines(ticket));
        // The first page's size has to be set before the painter starts on the writer. Later sizes
        // are set before newPage, as they take effect on the page it opens.
        writer.setPageLayout(layoutFor(trimmed.first()));
        QPainter painter(&writer);
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(trimmed.at(i)));
                writer.newPage();
            }
            drawTicket(painter, trimmed.at(i));
        }
        painter.end();
    }
    buffer.close();
    return bytes;
}

QByteArray buildEscPosLinesPdf(const EscPosLines &lines)
{
    return buildEscPosMultiDocumentPdf({ lines });
}

} // namespace escpos_preview
