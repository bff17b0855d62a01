/*
 * Fetches one stored file, shows it as a PDF or a picture, and passes its bytes on for sharing,
 * saving or printing. The constructor resolves the address, builds one page per state and starts
 * the fetch, whose outcome picks the page. The coroutines share one holder for the bytes, so a
 * file that arrived once is not requested again by the same viewer. The fetching and saving flags
 * decide which buttons work and keep saves and prints from overlapping.
 */
#include "screens/common/comprobante_viewer.h"

#include "core/api_client.h"
#include "core/guarded_launch.h"
#include "core/print_platform.h"
#include "data/app_error.h"
#include "services/backend_image_fetch.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_wait.h"
#include "ui/frames/failure_report.h"
#include "ui/material_icons.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace comprobante {

// The smaller of share and limit wins for each side: a window of 1200 by 800 gives 1000 (1140 is
// over the limit) by 720.
QSize contentSize(const QSize &window)
{
    return QSize(std::min(1000, int(window.width() * 0.95)), std::min(800, int(window.height() * 0.90)));
}

QCoro::Task<QByteArray> fetchBytes(std::shared_ptr<ApiClient> client, QUrl url)
{
    // A bare name such as "foto.jpg" parses as a valid relative address, so the host is checked as
    // well. The error reaches whoever awaits the task, before any request is sent.
    if (!url.isValid() || url.host().isEmpty())
        throw PlainError(QStringLiteral("el nombre del archivo no es una dirección válida."));
    // The session's client adds the token and the company to whatever it
    // sends, so an address elsewhere goes through one that has neither.
    const bool own = client && carriesSession(client->settings().baseUrl, url);
    // The client may be moved from here because the origin check above has already read its
    // settings.
    std::shared_ptr<ApiClient> sender = own ? std::move(client) : ApiClient::createPlain();
    ApiRequest request;
    request.method = "GET";
    request.path = url.toString(QUrl::FullyEncoded);
    request.setHeader("Accept", "*/*");
    const ApiResponse response = co_await sender->send(std::move(request));
    co_return response.raw;
}

} // namespace comprobante

// The picture, fitted inside the area until the user zooms (wheel) or
// moves it (drag).
class ComprobanteImageView : public QGraphicsView {
public:
    explicit ComprobanteImageView(QWidget *parent)
        : QGraphicsView(parent)
    {
        setObjectName(QStringLiteral("comprobanteImagen"));
        setScene(&m_scene);
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setRenderHint(QPainter::SmoothPixmapTransform);
        setFrameShape(QFrame::NoFrame);
        setAlignment(Qt::AlignCenter);
    }

    // Clearing the scene deletes the previous pixmap item, so m_item has to be replaced at once. A
    // new picture also drops the user's zoom and starts fitted again.
    void setImage(const QImage &image)
    {
        m_scene.clear();
        m_item = m_scene.addPixmap(QPixmap::fromImage(image));
        m_scene.setSceneRect(m_item->boundingRect());
        m_fitted = true;
        fit();
    }
    bool hasImage() const { return m_item != nullptr; }
    bool isFitted() const { return m_fitted; }
    double scaleFactor() const { return transform().m11(); }

protected:
    // The picture follows the window's size only while it is fitted; after a zoom, resizing leaves
    // the user's scale alone.
    void resizeEvent(QResizeEvent *event) override
    {
        QGraphicsView::resizeEvent(event);
        if (m_fitted)
            fit();
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (!m_item)
            return;
        // The two steps are reciprocal (1.25 × 0.8 = 1), so one step in and one out restores the
        // scale. A step that would leave the range from 0.05 to 20 is dropped whole, not shortened
        // to the limit.
        const double step = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        const double next = scaleFactor() * step;
        if (next < 0.05 || next > 20)
            return;
        m_fitted = false;
        scale(step, step);
    }

private:
    void fit()
    {
        if (!m_item)
            return;
        // Back to full size first. Otherwise a picture reduced in a small window would keep that
        // scale once the window is large enough to show it whole.
        resetTransform();
        const QRectF bounds = m_item->boundingRect();
        // A small picture is shown at its own size, never blown up.
        if (bounds.width() > viewport()->width() || bounds.height() > viewport()->height())
            fitInView(m_item, Qt::KeepAspectRatio);
    }

    QGraphicsScene m_scene;
    QGraphicsPixmapItem *m_item = nullptr;
    bool m_fitted = true;
};

namespace {

// The holder comes as a shared pointer because this coroutine can be suspended in the request: it
// writes to the holder afterwards without touching the viewer.
QCoro::Task<QByteArray> heldOrFetched(
    std::shared_ptr<std::optional<QByteArray>> held, std::shared_ptr<ApiClient> client, QUrl url)
{
    if (*held)
        co_return **held;
    QByteArray bytes = co_await comprobante::fetchBytes(std::move(client), std::move(url));
    // Kept for the preview, sharing and saving alike; a failure keeps nothing,
    // so the next action asks again.
    *held = bytes;
    co_return bytes;
}

// The image stays null for a PDF, for empty bytes, or when decoding gives no picture; the viewer
// tells these cases apart by its own PDF flag and the size of the bytes.
struct Decoded {
    QByteArray bytes;
    QImage image;
};

QCoro::Task<Decoded> fetchAndDecode(
    std::shared_ptr<std::optional<QByteArray>> held, std::shared_ptr<ApiClient> client, QUrl url, bool pdf)
{
    Decoded out;
    // The bytes are held before decoding begins, so a picture that cannot be decoded can still be
    // shared or saved without another request.
    out.bytes = co_await heldOrFetched(std::move(held), std::move(client), std::move(url));
    if (!pdf && !out.bytes.isEmpty())
        out.image = co_await backend_image::decode(out.bytes);
    co_return out;
}

// Usually the bytes are already held and the platform is asked at once; after a failed load this
// fetches them first. A failure in either step ends the task and reaches the caller as one
// outcome.
QCoro::Task<ShareOutcome> saveBytes(std::shared_ptr<std::optional<QByteArray>> held, std::shared_ptr<ApiClient> client,
    QUrl url, std::shared_ptr<PrintPlatform> platform, QString name, QString mime)
{
    QByteArray bytes = co_await heldOrFetched(std::move(held), std::move(client), std::move(url));
    co_return co_await platform->share(std::move(bytes), std::move(name), std::move(mime));
}

// Taking the platform by value keeps it alive in the coroutine's frame until the print dialog has
// answered.
QCoro::Task<bool> printBytes(std::shared_ptr<PrintPlatform> platform, QByteArray bytes, QString jobName)
{
    co_return co_await platform->showPrintDialog(std::move(bytes), std::move(jobName));
}

// The button shows no text, so the tip doubles as the accessible name for screen readers. The icon
// is coloured once from the parent's palette at this moment.
QToolButton *iconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(material_icons::icon(icon, parent->palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

} // namespace

ComprobanteViewer::ComprobanteViewer(std::shared_ptr<ApiClient> client, QString stored, QString title,
    std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : QDialog(parent)
    , m_client(std::move(client))
    , m_platform(std::move(platform))
{
    setObjectName(QStringLiteral("comprobanteViewer"));
    setWindowTitle(title);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a client the base address is empty, and buildUrl alone decides what the stored text
    // gives. An empty result is kept: the fetch then fails on its address check and the failure
    // page appears.
    m_url = comprobante::buildUrl(m_client ? m_client->settings().baseUrl : QString(), stored);
    // A refused name still says what it would have been.
    m_isPdf = comprobante::isPdf(m_url.isEmpty() ? stored.trimmed() : m_url);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    auto *header = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("comprobanteTitulo"));
    QFont font = titleLabel->font();
    font.setBold(true);
    font.setPointSize(18);
    titleLabel->setFont(font);
    header->addWidget(titleLabel, 1);
    m_share = iconButton(QStringLiteral("share"), QStringLiteral("Compartir"), QStringLiteral("compartir"), this);
    m_save = iconButton(
        QStringLiteral("download"), QStringLiteral("Descargar/Guardar"), QStringLiteral("descargar"), this);
    m_close = iconButton(QStringLiteral("close"), QStringLiteral("Cerrar"), QStringLiteral("cerrar"), this);
    header->addWidget(m_share);
    header->addWidget(m_save);
    header->addWidget(m_close);
    layout->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    // The order in which pages are added matters: 0 is loading, 1 the failure, 2 the PDF and 3 the
    // picture. startFetch and showBytes select pages 0 and 2 by number, so a page inserted earlier
    // would make them show the wrong one.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(busy_indicator::page(QStringLiteral("cargando"), 200, m_stack));

    m_failure = new QLabel(m_stack);
    m_failure->setObjectName(QStringLiteral("comprobanteFallo"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_stack->addWidget(m_failure);

    auto *pdfPage = new QWidget(m_stack);
    auto *pdfLayout = new QVBoxLayout(pdfPage);
    pdfLayout->setContentsMargins(0, 0, 0, 0);
    auto *pdfBar = new QHBoxLayout;
    pdfBar->addStretch();
    m_print = iconButton(QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("imprimir"), pdfPage);
    auto *pdfShare
        = iconButton(QStringLiteral("share"), QStringLiteral("Compartir"), QStringLiteral("compartirPdf"), pdfPage);
    pdfBar->addWidget(m_print);
    pdfBar->addWidget(pdfShare);
    pdfLayout->addLayout(pdfBar);
    m_pdf = new PdfPreviewWidget(pdfPage);
    pdfLayout->addWidget(m_pdf, 1);
    m_stack->addWidget(pdfPage);

    m_image = new ComprobanteImageView(m_stack);
    m_stack->addWidget(m_image);
    layout->addWidget(m_stack, 1);

    connect(m_share, &QToolButton::clicked, this, [this] { share(); });
    connect(pdfShare, &QToolButton::clicked, this, [this] { share(); });
    connect(m_save, &QToolButton::clicked, this, [this] { download(); });
    connect(m_print, &QToolButton::clicked, this, [this] { print(); });
    connect(m_close, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });

    // Measured once, against the main window the viewer opens over (also
    // when it opens from another dialog).
    const QWidget *window = parent ? parent->window() : nullptr;
    // Climbs from window to parent window until one has no parent, so a viewer opened from a small
    // dialog is sized by the main window, not by that dialog.
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    const QSize content = comprobante::contentSize(window ? window->size() : QSize(1000, 800));
    resize(content);
    // Comes last because it switches the stack's page and updates the buttons, all of which must
    // exist by then.
    startFetch();
}

ComprobanteViewer::~ComprobanteViewer() = default;

QString ComprobanteViewer::failureText() const
{
    return m_shown == Shown::Failed ? m_failure->text() : QString();
}

// Must be called after every change of the two flags. Printing also needs bytes already held,
// while sharing and saving can fetch them on their own.
void ComprobanteViewer::updateButtons()
{
    // A fetch or a save under way: another press would fetch or ask twice.
    const bool idle = !m_fetching && !m_saving;
    m_share->setEnabled(idle && m_platform);
    m_save->setEnabled(idle && m_platform);
    m_print->setEnabled(idle && m_platform && *m_bytes);
}

void ComprobanteViewer::startFetch()
{
    m_fetching = true;
    m_shown = Shown::Loading;
    m_stack->setCurrentIndex(0);
    updateButtons();
    // On success the holder is already filled when the callback runs, so the first updateButtons
    // there can enable printing. Every path below ends in one page change and one settled signal.
    launchGuarded(this, fetchAndDecode(m_bytes, m_client, QUrl(m_url), m_isPdf), [this](Outcome<Decoded> outcome) {
        m_fetching = false;
        updateButtons();
        if (!outcome.ok() || outcome.get().bytes.isEmpty())
            return showFailure(
                m_isPdf ? QStringLiteral("No se pudo cargar el PDF") : QStringLiteral("No se pudo cargar la imagen"));
        if (m_isPdf)
            return showBytes(outcome.get().bytes);
        // Bytes arrived but did not decode: the failure page is shown, yet the bytes remain held
        // for sharing and saving.
        if (outcome.get().image.isNull())
            return showFailure(QStringLiteral("No se pudo cargar la imagen"));
        m_image->setImage(outcome.get().image);
        m_shown = Shown::Image;
        m_stack->setCurrentWidget(m_image);
        emit settled();
    });
}

void ComprobanteViewer::showBytes(const QByteArray &bytes)
{
    m_pdf->setDocumentName(comprobante::fileName(m_url));
    m_pdf->setPdf(bytes);
    // The state is read straight after setPdf, so anything but Ready at this point counts as a
    // failure.
    if (m_pdf->state() != PdfPreviewWidget::State::Ready)
        return showFailure(QStringLiteral("No se pudo cargar el PDF"));
    m_shown = Shown::Pdf;
    m_stack->setCurrentIndex(2);
    updateButtons();
    emit settled();
}

void ComprobanteViewer::showFailure(const QString &text)
{
    m_failure->setText(text);
    m_shown = Shown::Failed;
    m_stack->setCurrentWidget(m_failure);
    emit settled();
}

void ComprobanteViewer::share()
{
    save(QStringLiteral("No se pudo compartir: "));
}

void ComprobanteViewer::download()
{
    save(QStringLiteral("No se pudo descargar/guardar: "));
}

// Sharing and downloading both run through here and differ only in the words of a failure.
void ComprobanteViewer::save(const QString &prefix)
{
    // The buttons are disabled in these cases too, but share() and download() are public and can
    // be called without them.
    if (!m_platform || m_fetching || m_saving)
        return;
    // The type is guessed from the cleaned name, so the name and type given to the platform agree.
    const QString name = comprobante::safeFileName(comprobante::fileName(m_url));
    m_saving = true;
    updateButtons();
    launchGuarded(this, saveBytes(m_bytes, m_client, QUrl(m_url), m_platform, name, comprobante::guessMime(name)),
        [this, prefix](Outcome<ShareOutcome> outcome) {
            // Released before the outcome is looked at, so a failed save leaves the buttons
            // usable. The startFetch further down finds the bytes in the holder and only decodes
            // and shows them, without a new request.
            m_saving = false;
            updateButtons();
            if (!outcome.ok())
                return ToastService::show(this, failure_report::prefixed(prefix, outcome.error()), ToastKind::Plain);
            // The file could not be shown before but came now: show it.
            if (m_shown == Shown::Failed && *m_bytes && !(*m_bytes)->isEmpty())
                startFetch();
        });
}

// Unlike saving, this never fetches: without held bytes it does nothing. It borrows the saving
// flag, so a print and a save exclude each other.
void ComprobanteViewer::print()
{
    if (!m_platform || !*m_bytes || m_saving)
        return;
    m_saving = true;
    updateButtons();
    launchGuarded(this, printBytes(m_platform, **m_bytes, comprobante::fileName(m_url)), [this](Outcome<bool> outcome) {
        // Only an error raises a message; a false answer from the print dialog passes silently.
        m_saving = false;
        updateButtons();
        if (!outcome.ok())
            ToastService::show(this, failure_report::prefixed(QStringLiteral("No se pudo imprimir: "), outcome.error()),
                ToastKind::Plain);
    });
}

QCoro::Task<void> showComprobanteViewerDialog(QWidget *context, std::shared_ptr<ApiClient> client, QString stored,
    QString title, std::shared_ptr<PrintPlatform> platform)
{
    auto *viewer
        = new ComprobanteViewer(std::move(client), std::move(stored), std::move(title), std::move(platform), context);
    // The viewer deletes itself on closing, so its pointer must not be used after this wait.
    co_await openAndWait(viewer);
}
