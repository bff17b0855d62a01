#include "ui/pdf_preview_widget.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;

QToolButton *toolButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

PdfPreviewWidget::PdfPreviewWidget(QWidget *parent)
    : QWidget(parent)
{
    m_document = new QPdfDocument(this);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    m_previous = toolButton(QStringLiteral("‹"), QStringLiteral("Página anterior"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = toolButton(QStringLiteral("›"), QStringLiteral("Página siguiente"), this);
    m_zoomOut = toolButton(QStringLiteral("−"), QStringLiteral("Alejar"), this);
    m_fitWidth = toolButton(QStringLiteral("↔"), QStringLiteral("Ajustar al ancho"), this);
    m_fitWidth->setCheckable(true);
    m_zoomIn = toolButton(QStringLiteral("+"), QStringLiteral("Acercar"), this);
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addStretch(1);
    bar->addWidget(m_zoomOut);
    bar->addWidget(m_fitWidth);
    bar->addWidget(m_zoomIn);

    m_view = new QPdfView(this);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // A fitted-to-width page that only just needs a vertical scroll bar
    // makes the view show and hide it for ever (each toggle changes the
    // width, and so the page's height), starving the event loop: keep it.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setDocument(m_document);

    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_stack, 1);

    connect(m_previous, &QToolButton::clicked, this, &PdfPreviewWidget::previousPage);
    connect(m_next, &QToolButton::clicked, this, &PdfPreviewWidget::nextPage);
    connect(m_zoomIn, &QToolButton::clicked, this, &PdfPreviewWidget::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &PdfPreviewWidget::zoomOut);
    connect(m_fitWidth, &QToolButton::clicked, this, &PdfPreviewWidget::fitToWidth);
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
        updateControls();
        emit currentPageChanged(page);
    });
    connect(m_view, &QPdfView::zoomModeChanged, this, [this] { updateControls(); });

    clear();
}

PdfPreviewWidget::~PdfPreviewWidget()
{
    // The document reads from the buffer until it is closed.
    m_view->setDocument(nullptr);
    m_document->close();
}

void PdfPreviewWidget::setPdf(const QByteArray &pdf)
{
    m_document->close();
    QBuffer *old = m_buffer;
    m_bytes = pdf;
    m_buffer = new QBuffer(this);
    m_buffer->setData(m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_document->load(m_buffer);
    delete old;

    if (m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0) {
        m_state = State::Ready;
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_view->pageNavigator()->jump(0, QPointF(), 0);
        m_stack->setCurrentWidget(m_view);
    } else {
        m_document->close();
        m_state = State::Failed;
        m_message->setText(QStringLiteral("No se pudo mostrar el documento"));
        m_stack->setCurrentWidget(m_message);
    }
    updateControls();
    emit documentChanged();
}

void PdfPreviewWidget::showLoading()
{
    m_state = State::Loading;
    m_message->setText(QStringLiteral("Generando vista previa..."));
    m_stack->setCurrentWidget(m_message);
    updateControls();
}

void PdfPreviewWidget::setError(const QString &message)
{
    m_document->close();
    m_bytes.clear();
    m_state = State::Failed;
    m_message->setText(message);
    m_stack->setCurrentWidget(m_message);
    updateControls();
    emit documentChanged();
}

void PdfPreviewWidget::clear()
{
    m_document->close();
    m_bytes.clear();
    m_state = State::Empty;
    m_message->clear();
    m_stack->setCurrentWidget(m_message);
    updateControls();
}

QString PdfPreviewWidget::errorText() const
{
    return m_state == State::Failed ? m_message->text() : QString();
}

int PdfPreviewWidget::pageCount() const
{
    return m_state == State::Ready ? m_document->pageCount() : 0;
}

int PdfPreviewWidget::currentPage() const
{
    return m_state == State::Ready ? m_view->pageNavigator()->currentPage() : 0;
}

void PdfPreviewWidget::goToPage(int page)
{
    if (m_state != State::Ready)
        return;
    page = std::clamp(page, 0, m_document->pageCount() - 1);
    m_view->pageNavigator()->jump(page, QPointF(), 0);
    updateControls();
}

void PdfPreviewWidget::nextPage()
{
    goToPage(currentPage() + 1);
}

void PdfPreviewWidget::previousPage()
{
    goToPage(currentPage() - 1);
}

bool PdfPreviewWidget::fitsWidth() const
{
    return m_view->zoomMode() == QPdfView::ZoomMode::FitToWidth;
}

void PdfPreviewWidget::fitToWidth()
{
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    updateControls();
}

double PdfPreviewWidget::zoomFactor() const
{
    if (!fitsWidth() || m_state != State::Ready)
        return m_view->zoomFactor();
    // In fit-to-width mode the view keeps no factor of its own; work out the
    // one it shows so that zooming goes on from what the user sees.
    const QSizeF page = m_document->pagePointSize(currentPage());
    const QMargins margins = m_view->documentMargins();
    const double available = m_view->viewport()->width() - margins.left() - margins.right();
    const double pageWidth = page.width() / 72.0 * logicalDpiX();
    if (pageWidth <= 0 || available <= 0)
        return 1.0;
    return available / pageWidth;
}

void PdfPreviewWidget::zoomIn()
{
    setZoom(zoomFactor() * kZoomStep);
}

void PdfPreviewWidget::zoomOut()
{
    setZoom(zoomFactor() / kZoomStep);
}

void PdfPreviewWidget::setZoom(double factor)
{
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(std::clamp(factor, kMinZoom, kMaxZoom));
    updateControls();
}

void PdfPreviewWidget::updateControls()
{
    const bool ready = m_state == State::Ready;
    const int pages = pageCount();
    const int page = currentPage();
    m_pageLabel->setText(ready ? QStringLiteral("%1 / %2").arg(page + 1).arg(pages) : QString());
    m_previous->setEnabled(ready && page > 0);
    m_next->setEnabled(ready && page + 1 < pages);
    m_zoomIn->setEnabled(ready && (fitsWidth() || m_view->zoomFactor() < kMaxZoom));
    m_zoomOut->setEnabled(ready && (fitsWidth() || m_view->zoomFactor() > kMinZoom));
    m_fitWidth->setEnabled(ready);
    m_fitWidth->setChecked(fitsWidth());
}
