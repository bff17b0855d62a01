/*
 * Shows the given lines as a ticket; the base class previews and prints what buildPdf makes of
 * them.
 */
#include "screens/printing/ticket_preview_screen.h"

#include "documents/cash_ticket_pdf.h"

TicketPreviewScreen::TicketPreviewScreen(
    const QString &title, const QStringList &lines, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : PdfTicketScreen(title, std::move(platform), parent)
    , m_lines(lines)
{
    setObjectName(QStringLiteral("TicketPreviewScreen"));
    // Comes last because it calls buildPdf, which reads m_lines.
    refreshPreview();
}

QByteArray TicketPreviewScreen::buildPdf() const
{
    return cash_ticket::buildPlainTicketPdf(m_lines);
}
