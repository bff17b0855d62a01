/*
 * Builds the money-count receipt from a stored copy of the count, and lets the base class preview
 * and print it.
 */
#include "screens/printing/conteo_efectivo_ticket_screen.h"

#include "core/auth_service.h"

ConteoEfectivoTicketScreen::ConteoEfectivoTicketScreen(const QString &title, const ContarDineroResult &result,
    const AuthService *auth, std::shared_ptr<PrintPlatform> platform, Clock clock, QWidget *parent)
    : PdfTicketScreen(title, std::move(platform), parent)
    , m_result(result)
    , m_auth(auth)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    setObjectName(QStringLiteral("ConteoEfectivoTicketScreen"));
    // Called here and not in the base constructor, where the virtual buildPdf would not yet reach
    // this class.
    refreshPreview();
}

QList<cash_ticket::TicketLine> ConteoEfectivoTicketScreen::buildLines() const
{
    const QString name = m_auth && m_auth->user() ? m_auth->user()->name : QString();
    // The clock is read at each build, so a print carries its own time, not the preview's.
    return cash_ticket::buildConteoLines(m_result, name, m_clock());
}

QByteArray ConteoEfectivoTicketScreen::buildPdf() const
{
    return cash_ticket::buildConteoPdf(buildLines());
}
