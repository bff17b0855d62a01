/*
 * Reads one transfer batch with its company and logo, then previews, prints or shares it as a PDF.
 * The load runs as a single coroutine whose result is copied into the members only on success;
 * build() renders the document from those members each time it is needed. Printing and sharing
 * hand fresh bytes to the platform and report back through a signal. Two flags guard them: nothing
 * starts during a load, nor while another print or share is running.
 */
#include "screens/transferencias/transferencia_pdf_screen.h"

#include "core/guarded_launch.h"
#include "core/print_platform.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "documents/transferencia_pdf.h"
#include "models/empresa.h"
#include "services/document_logo_loader.h"
#include "services/empresa_service.h"
#include "services/transferencia_inventario_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/pdf_preview_widget.h"
#include "ui/screen_parts.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gathers the three reads so that the screen replaces its batch, company and logo together, never
// a mix of two loads.
struct Leido {
    Json lote;
    Json empresa;
    QImage logo;
};

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle at the first suspension.
QCoro::Task<Leido> leer(std::shared_ptr<TransferenciaInventarioService> service, QString lote, QString baseUrl)
{
    Leido out;
    out.lote = co_await service->obtenerTransferencia(lote);
    // The temporary service lives until the end of the full expression, and so across this
    // co_await.
    const Json reply = co_await EmpresaService(service->client()).obtenerEmpresa();
    // A reply that is no object becomes an empty record, and the document is still made, without
    // company data.
    out.empresa = reply.is_object() ? Empresa::recordFromReply(reply) : Json::object();
    // Without a logo, or one that cannot be had, the document goes without.
    if (const auto url = transferencia_doc::logoUrl(baseUrl, out.empresa);
        url && url->scheme().startsWith(QLatin1String("http"))) {
        if (const auto logo = co_await DocumentLogoLoader(baseUrl).load(*url))
            out.logo = *logo;
    }
    co_return out;
}

// The job keeps the document's default name; the dialog is titled with the batch's own.
QCoro::Task<bool> imprimir(std::shared_ptr<PrintPlatform> platform, QByteArray pdf, QString title)
{
    co_return co_await platform->showPrintDialog(std::move(pdf), QStringLiteral("Document"), std::move(title));
}

// Holding the shared pointer in the coroutine keeps the platform alive until sharing ends, even if
// the screen goes first.
QCoro::Task<ShareOutcome> compartir(std::shared_ptr<PrintPlatform> platform, QByteArray pdf)
{
    co_return co_await platform->share(
        std::move(pdf), QStringLiteral("document.pdf"), QStringLiteral("application/pdf"));
}

const QString tituloBase = QStringLiteral("PDF transferencia");

} // namespace

TransferenciaInventarioPdfScreen::TransferenciaInventarioPdfScreen(QString loteId,
    std::shared_ptr<TransferenciaInventarioService> service, std::shared_ptr<PrintPlatform> platform, QString baseUrl,
    QWidget *parent)
    : QWidget(parent)
    , m_loteId(std::move(loteId))
    , m_service(std::move(service))
    , m_platform(std::move(platform))
    , m_baseUrl(std::move(baseUrl))
    , m_loader(new LatestLoader(this))
{
    setObjectName(QStringLiteral("transferenciaPdf"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(tituloBase, this);
    m_print = standard_actions::make(StandardCommand::Imprimir, this, {}, QStringLiteral("Imprimir"));
    m_print->setVisible(false);
    m_bar->addAction(m_print);
    connect(m_print, &QAction::triggered, this, &TransferenciaInventarioPdfScreen::print);
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    // A retry takes the same path as the first load, including the reset of title and print
    // action.
    m_stack->setRetry([this] { load(); });
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("transferenciaPreviewCard"));
    card->setFrameShape(QFrame::StyledPanel);
    const QColor ink = palette().color(QPalette::WindowText);
    m_printButton = screen_parts::appBarButton(
        QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("previewPrint"), card, ink);
    m_shareButton = screen_parts::appBarButton(
        QStringLiteral("share"), QStringLiteral("Compartir"), QStringLiteral("previewShare"), card, ink);
    connect(m_printButton, &QToolButton::clicked, this, &TransferenciaInventarioPdfScreen::print);
    connect(m_shareButton, &QToolButton::clicked, this, &TransferenciaInventarioPdfScreen::share);
    auto *tools = new QHBoxLayout;
    tools->addStretch();
    tools->addWidget(m_printButton);
    tools->addWidget(m_shareButton);
    m_preview = new PdfPreviewWidget(card);
    m_preview->setDocumentName(QStringLiteral("document.pdf"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->addLayout(tools);
    cardLayout->addWidget(m_preview, 1);
    auto *content = new QWidget;
    auto *contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(12, 12, 12, 12);
    contentLayout->addWidget(card);
    m_stack->setContent(content);
    layout->addWidget(m_stack, 1);
    // Has to come last: load() uses the bar, print action and stack at once, and its callback uses
    // the preview.
    load();
}

void TransferenciaInventarioPdfScreen::load()
{
    // Locks print() and share() until the callback below clears it, since the members may still
    // hold the previous batch.
    m_loading = true;
    m_bar->setTitle(tituloBase);
    m_print->setVisible(false);
    m_stack->showLoading();
    m_loader->run(leer(m_service, m_loteId, m_baseUrl), [this](Outcome<Leido> outcome) {
        m_loading = false;
        if (!outcome.ok()) {
            m_bar->setTitle(tituloBase);
            m_stack->showFailed(QStringLiteral("No se pudo cargar la transferencia"));
            // Emitted on failure too, so the signal says that the load ended, not that it
            // succeeded.
            emit loaded();
            return;
        }
        m_lote = outcome.get().lote;
        m_empresa = outcome.get().empresa;
        m_logo = outcome.get().logo;
        // The code comes from the reply rather than from m_loteId, and print() later reuses this
        // title for its dialog.
        m_bar->setTitle(QStringLiteral("Transferencia ") + readString(valueAt(m_lote, "lote_id")));
        m_print->setVisible(true);
        m_stack->showContent();
        // A document that cannot be laid out does not count as a failed load: the content page
        // stays and the preview shows the error set by build().
        if (const auto pdf = build())
            m_preview->setPdf(*pdf);
        emit loaded();
    });
}

std::optional<QByteArray> TransferenciaInventarioPdfScreen::build()
{
    // No exception leaves this method, so callers only test the optional. The text must be taken
    // inside the handler, where current_exception() still refers to the failure.
    try {
        return transferencia_doc::renderTransferencia(m_lote, m_empresa, m_logo).bytes;
    } catch (...) {
        m_preview->setError(printedText(std::current_exception()));
        return std::nullopt;
    }
}

void TransferenciaInventarioPdfScreen::print()
{
    // These early returns are silent: no toast and no printFinished, so a caller must not wait for
    // the signal after every call.
    if (m_loading || m_busy || !m_platform)
        return;
    const auto pdf = build();
    if (!pdf)
        return;
    // Set only once the document exists; a failed build would otherwise leave both print and share
    // locked, as they use the same flag.
    m_busy = true;
    launchGuarded(this, imprimir(m_platform, *pdf, m_bar->title()), [this](Outcome<bool> outcome) {
        m_busy = false;
        // Only a thrown failure gives a toast. The bool itself is not looked at, so a false result
        // ends quietly.
        if (!outcome.ok())
            ToastService::show(
                this, QStringLiteral("No se pudo imprimir el PDF: ") + printedText(outcome.error()), ToastKind::Error);
        emit printFinished();
    });
}

void TransferenciaInventarioPdfScreen::share()
{
    if (m_loading || m_busy || !m_platform)
        return;
    const auto pdf = build();
    if (!pdf)
        return;
    m_busy = true;
    // As in print(), the flag is released first on either outcome, and the ShareOutcome value
    // itself is not examined.
    launchGuarded(this, compartir(m_platform, *pdf), [this](Outcome<ShareOutcome> outcome) {
        m_busy = false;
        if (!outcome.ok())
            ToastService::show(
                this, QStringLiteral("No se pudo compartir el PDF: ") + printedText(outcome.error()), ToastKind::Error);
        emit shareFinished();
    });
}
