#include "screens/common/pdf_ticket_screen.h"

#include "core/guarded_launch.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/load_state_stack.h"
#include "ui/pdf_preview_widget.h"
#include "ui/print_pdf_smart.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The dialog for a ticket already built; the platform is kept for as long as
// the dialog is open. The dialog's page format is not asked for: the ticket
// keeps its own.
QCoro::Task<void> printTicket(std::shared_ptr<PrintPlatform> platform, QByteArray pdf, QString jobName)
{
    // A named layout: g++ 12 mishandles a capturing lambda made inside the
    // awaited expression itself.
    const PrintPdfSmart::Layout layout = [pdf] { return pdf; };
    co_await PrintPdfSmart::print(*platform, layout, jobName);
}

} // namespace

PdfTicketScreen::PdfTicketScreen(const QString &title, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_platform(std::move(platform))
{
    m_bar = new AppBar(title, this);
    m_bar->setObjectName(QStringLiteral("ticketAppBar"));
    // One command: always a button, however narrow the window.
    m_bar->setWideWidth(0);
    QAction *printAction
        = m_bar->addCommand(QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("ticketPrint"));
    m_printButton = m_bar->buttonFor(printAction);
    m_printAction = printAction;

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("ticketCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMaximumWidth(340);
    m_preview = new PdfPreviewWidget(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->addWidget(m_preview);

    auto *page = new QWidget;
    auto *body = new QHBoxLayout(page);
    body->setContentsMargins(12, 12, 12, 12);
    body->addStretch(1);
    body->addWidget(card, 100);
    body->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_stack = new LoadStateStack(this);
    m_stack->setContent(page);
    m_stack->showContent();
    layout->addWidget(m_stack, 1);

    connect(printAction, &QAction::triggered, this, [this] { print(); });
}

void PdfTicketScreen::refreshPreview()
{
    try {
        m_preview->setPdf(buildPdf());
    } catch (const std::exception &e) {
        m_preview->setError(QString::fromUtf8(e.what()));
    }
}

void PdfTicketScreen::print()
{
    const std::shared_ptr<PrintPlatform> platform = m_platform;
    if (!platform)
        return;
    QByteArray pdf;
    try {
        pdf = buildPdf();
    } catch (const std::exception &) {
        // A ticket that cannot be built already shows why in the preview.
        emit printFinished();
        return;
    }
    launchGuarded(
        this, printTicket(platform, std::move(pdf), m_title), [this](Outcome<void>) { emit printFinished(); });
}
