#include "screens/printing/pdf_ticket_screen.h"

#include "core/guarded_launch.h"
#include "ui/pdf_preview_widget.h"
#include "ui/print_pdf_smart.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ticketAppBar"));
    theme::followTheme(bar);
    auto *titleLabel = new QLabel(title, bar);
    titleLabel->setObjectName(QStringLiteral("ticketTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(theme::appBarTitleFont());
    m_printButton = screen_parts::appBarButton(
        QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("ticketPrint"), bar);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 0, 8, 0);
    barLayout->addWidget(titleLabel, 1);
    barLayout->addWidget(m_printButton);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("ticketCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMaximumWidth(340);
    m_preview = new PdfPreviewWidget(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->addWidget(m_preview);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->addStretch(1);
    body->addWidget(card, 100);
    body->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    connect(m_printButton, &QToolButton::clicked, this, [this] { print(); });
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
