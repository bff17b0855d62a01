/*
 * Puts a toolbar and a two-page stack, message label or PDF pages, around the page view that the
 * PDF module makes. Loading, showing, failing and clearing set m_state and choose the stack's
 * page, and updateControls then derives the buttons and the page label from that state. Clicks go
 * to the page view through the public methods, and its change callbacks lead back to
 * updateControls. Without the module m_pages stays null and the widget still works as a message
 * display.
 */
#include "ui/pdf_preview_widget.h"

#include "core/module_loader.h"
#include "data/app_error.h"
#include "modules/pdf_module_api.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A factor, not an amount, so one step in and one step out cancel: 1.0 to 1.25 and back to 1.0.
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

    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_message);
    try {
        m_pages = module_loader::open<pdf_module::Entry>(QStringLiteral("marva_pdf"), pdf_module::entryPoint)()
                      ->makePageView(m_stack);
        m_stack->addWidget(m_pages->widget());
    } catch (const AppError &e) {
        // Kept rather than shown at once: setPdf displays it when a document is asked for.
        m_missing = e.message();
    }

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
    if (m_pages) {
        // Guarded by the page view, a child of this widget.
        m_pages->onChanges(
            [this](int page) {
                updateControls();
                emit currentPageChanged(page);
            },
            [this] { updateControls(); });
    }

    // Gives the buttons and the label their starting state; it needs all of them created.
    clear();
}

PdfPreviewWidget::~PdfPreviewWidget()
{
    // The page view tells of its changes as it closes its document: it goes
    // first, while this widget can still hear them.
    if (m_pages) {
        QWidget *pages = m_pages->widget();
        // Cleared before the delete, because the callbacks run updateControls: with no view and
        // state Empty it finds 0 pages and never reaches the object being destroyed.
        m_pages = nullptr;
        m_state = State::Empty;
        delete pages;
    }
}

QWidget *PdfPreviewWidget::view() const
{
    return m_pages ? m_pages->widget() : nullptr;
}

void PdfPreviewWidget::setPdf(const QByteArray &pdf)
{
    // Stored before loading and kept when loading fails, so pdf() returns what was given either
    // way.
    m_bytes = pdf;
    if (m_pages && m_pages->load(m_bytes)) {
        // State::Ready is set here only, after m_pages has loaded a document. The methods that use
        // m_pages after checking just for Ready depend on this.
        m_state = State::Ready;
        m_stack->setCurrentWidget(m_pages->widget());
    } else {
        m_state = State::Failed;
        m_message->setText(m_pages ? QStringLiteral("No se pudo mostrar el documento") : m_missing);
        m_stack->setCurrentWidget(m_message);
    }
    updateControls();
    emit documentChanged();
}

void PdfPreviewWidget::showLoading()
{
    // The old document stays loaded and m_bytes stays as it was, but pageCount() and currentPage()
    // answer 0 until the state is Ready again. No documentChanged is sent.
    m_state = State::Loading;
    m_message->setText(QStringLiteral("Generando vista previa..."));
    m_stack->setCurrentWidget(m_message);
    updateControls();
}

void PdfPreviewWidget::setError(const QString &message)
{
    if (m_pages)
        m_pages->unload();
    m_bytes.clear();
    m_state = State::Failed;
    m_message->setText(message);
    m_stack->setCurrentWidget(m_message);
    updateControls();
    emit documentChanged();
}

void PdfPreviewWidget::clear()
{
    if (m_pages)
        m_pages->unload();
    // Unlike setError, this ends without documentChanged.
    m_bytes.clear();
    m_state = State::Empty;
    m_message->clear();
    m_stack->setCurrentWidget(m_message);
    updateControls();
}

QString PdfPreviewWidget::errorText() const
{
    // The same label also carries the loading text, so only the Failed state makes its text an
    // error.
    return m_state == State::Failed ? m_message->text() : QString();
}

int PdfPreviewWidget::pageCount() const
{
    return m_state == State::Ready ? m_pages->pageCount() : 0;
}

int PdfPreviewWidget::currentPage() const
{
    return m_state == State::Ready ? m_pages->currentPage() : 0;
}

void PdfPreviewWidget::goToPage(int page)
{
    if (m_state != State::Ready)
        return;
    // In a document of 3 pages, nextPage on page 2 asks for 3 and stays on 2; previousPage on page
    // 0 asks for -1 and stays on 0.
    page = std::clamp(page, 0, m_pages->pageCount() - 1);
    m_pages->goToPage(page);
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
    return !m_pages || m_pages->fitsWidth();
}

void PdfPreviewWidget::fitToWidth()
{
    if (m_pages)
        m_pages->fitToWidth();
    // The button is checkable and toggles itself when clicked. This sets it back to the real mode,
    // so a click while already fitted leaves it checked.
    updateControls();
}

double PdfPreviewWidget::zoomFactor() const
{
    if (!m_pages)
        return 1.0;
    // With a document, zooming starts from the size on screen: fitted at 0.8, one zoomIn gives
    // 1.0, whatever custom zoom was set earlier.
    return m_state == State::Ready ? m_pages->shownZoom() : m_pages->customZoom();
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
    // A step past a limit lands on it: 3.5 * 1.25 is 4.375 and becomes 4.0.
    if (m_pages)
        m_pages->setCustomZoom(std::clamp(factor, kMinZoom, kMaxZoom));
    updateControls();
}

void PdfPreviewWidget::updateControls()
{
    const bool ready = m_state == State::Ready;
    const int pages = pageCount();
    const int page = currentPage();
    // Pages count from 0 inside and from 1 on the label: page 0 of 3 reads "1 / 3".
    m_pageLabel->setText(ready ? QStringLiteral("%1 / %2").arg(page + 1).arg(pages) : QString());
    m_previous->setEnabled(ready && page > 0);
    m_next->setEnabled(ready && page + 1 < pages);
    // While fitted, the custom zoom is not what is shown, so its limits do not disable the
    // buttons. Testing ready first also keeps a null m_pages from being used.
    m_zoomIn->setEnabled(ready && (fitsWidth() || m_pages->customZoom() < kMaxZoom));
    m_zoomOut->setEnabled(ready && (fitsWidth() || m_pages->customZoom() > kMinZoom));
    m_fitWidth->setEnabled(ready);
    m_fitWidth->setChecked(fitsWidth());
}
