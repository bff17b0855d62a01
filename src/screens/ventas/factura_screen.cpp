#include "screens/ventas/factura_screen.h"

#include "core/auth_service.h"
#include "core/folders.h"
#include "core/print_platform.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "documents/print_options_text.h"
#include "screens/common/action_steps.h"
#include "screens/ventas/ajuste_pagos_dialog.h"
#include "screens/ventas/factura_corrections.h"
#include "screens/ventas/network_printer_dialog.h"
#include "screens/ventas/revertir_venta_dialog.h"
#include "services/ventas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/material_icons.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace factura_layout {

bool isDesktop(int windowWidth)
{
    return windowWidth >= 900;
}

int previewHeight(bool desktop, int windowHeight)
{
    if (!desktop)
        return 360;
    return std::clamp(windowHeight - 220, 420, 860);
}

PreviewArrangement arrangePreviews(bool desktop, int panelWidth)
{
    PreviewArrangement out;
    out.gap = panelWidth >= 760 ? 12 : 10;
    if (desktop && panelWidth >= 640) {
        out.sideBySide = true;
        out.cardMaxWidth = std::clamp((panelWidth - out.gap) / 2, 280, 350);
    } else {
        out.cardMaxWidth = panelWidth >= 430 ? std::min(panelWidth, 390) : panelWidth;
    }
    return out;
}

} // namespace factura_layout

namespace {

// The two preview cards, placed side by side or stacked for the width the
// panel gets.
class PreviewsPanel : public QWidget {
public:
    PreviewsPanel(QWidget *first, QWidget *second, QWidget *parent)
        : QWidget(parent)
        , m_first(first)
        , m_second(second)
    {
        first->setParent(this);
        second->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setDesktop(bool desktop, int cardHeight)
    {
        m_desktop = desktop;
        m_cardHeight = cardHeight;
        arrange();
    }

    factura_layout::PreviewArrangement arrangement() const
    {
        return factura_layout::arrangePreviews(m_desktop, width());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    void arrange()
    {
        const auto plan = arrangement();
        const int w = std::max(0, plan.cardMaxWidth);
        m_first->setFixedSize(w, m_cardHeight);
        m_second->setFixedSize(w, m_cardHeight);
        if (plan.sideBySide) {
            const int total = 2 * w + plan.gap;
            const int x = std::max(0, (width() - total) / 2);
            m_first->move(x, 0);
            m_second->move(x + w + plan.gap, 0);
            setFixedHeight(m_cardHeight);
        } else {
            const int x = std::max(0, (width() - w) / 2);
            m_first->move(x, 0);
            m_second->move(x, m_cardHeight + plan.gap);
            setFixedHeight(2 * m_cardHeight + plan.gap);
        }
    }

    QWidget *m_first;
    QWidget *m_second;
    bool m_desktop = false;
    int m_cardHeight = 360;
};

// The title height above a card's previewer.
constexpr int cardTitleHeight = 28;

QWidget *previewCard(const QString &title, PdfPreviewWidget *preview, const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto *label = new QLabel(title, card);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setFixedHeight(cardTitleHeight - 8);
    layout->addWidget(label);
    preview->setParent(card);
    layout->addWidget(preview, 1);
    return card;
}

} // namespace

namespace {

// A sale and its company as the backend sent them.
struct FacturaReply {
    Json venta;
    Json empresa;
};

// None when the reply is not {"venta": {...}, "empresa": {...} or null}.
QCoro::Task<std::optional<FacturaReply>> fetchFactura(std::shared_ptr<VentasService> ventas, qint64 ventaId)
{
    const Json reply = co_await ventas->obtenerFactura(ventaId);
    const Json &venta = valueAt(reply, "venta");
    const Json &empresa = valueAt(reply, "empresa");
    if (!venta.is_object() || !(empresa.is_null() || empresa.is_object()))
        co_return std::nullopt;
    co_return FacturaReply { venta, empresa };
}

QCoro::Task<void> verifyAdminPassword(std::shared_ptr<VentasService> ventas, QString password)
{
    co_await ventas->verificarPassword(password);
}

// The first part of the administrator's reversal: the dialog with its
// password check. None when the dialog was cancelled; else the reason to
// send with the cancellation.
QCoro::Task<std::optional<QString>> confirmReversal(QWidget *dialogParent, std::shared_ptr<VentasService> ventas)
{
    // A named local: g++ 12 destroys a temporary of an awaited call twice.
    RevertirVentaDialog::Verify verify
        = [ventas](QString password) { return verifyAdminPassword(ventas, std::move(password)); };
    const std::optional<RevertirVentaDialog::Answer> answer
        = co_await RevertirVentaDialog::ask(dialogParent, std::move(verify));
    if (!answer)
        co_return std::nullopt;
    co_return factura_corrections::reversalNotas(answer->motivo);
}

QCoro::Task<void> cancelSale(std::shared_ptr<VentasService> ventas, qint64 ventaId, QString notas)
{
    co_await ventas->anularVenta(ventaId, notas);
}

// What the adjustment of the payments ended in.
struct AjusteOutcome {
    bool saved = false;
    QString refusal; // the rows' first error; neither: cancelled
};

QCoro::Task<AjusteOutcome> adjustPayments(QWidget *dialogParent, std::shared_ptr<VentasService> ventas, qint64 ventaId,
    QList<factura_corrections::AjusteRow> rows)
{
    const auto edited = co_await AjustePagosDialog::ask(dialogParent, std::move(rows));
    AjusteOutcome outcome;
    if (!edited)
        co_return outcome;
    const auto body = factura_corrections::ajusteBody(*edited);
    if (const auto *message = std::get_if<QString>(&body)) {
        outcome.refusal = *message;
        co_return outcome;
    }
    co_await ventas->ajustarPagos(ventaId, std::get<Json>(body));
    outcome.saved = true;
    co_return outcome;
}

// The network ticket, asking for the address first when none is stored.
QCoro::Task<factura_print::Report> networkTicket(
    QWidget *dialogParent, factura_print::Job job, PrinterSettings settings)
{
    print_dispatch::NetworkTarget target { settings.ip.trimmed(), settings.port };
    if (target.host.isEmpty()) {
        const auto asked = co_await NetworkPrinterDialog::ask(dialogParent, settings.port);
        if (!asked)
            co_return factura_print::Report();
        target = *asked;
    }
    co_return co_await factura_print::printEscPos(std::move(job), std::move(settings), std::move(target));
}

// The route sheet's PDF; the builder is held until it has answered.
QCoro::Task<QByteArray> buildRutaPdf(std::function<QCoro::Task<QByteArray>(qint64)> builder, qint64 ventaId)
{
    co_return co_await builder(ventaId);
}

QString noPrefix(const QString &reason)
{
    return reason;
}

} // namespace

// ---------------------------------------------------------------------------

FacturaScreen::FacturaScreen(qint64 ventaId, FacturaScreenDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_ventaId(ventaId)
    , m_deps(std::move(deps))
    , m_loadLoader(new LatestLoader(this))
    , m_optionsLoader(new LatestLoader(this))
    , m_previewLoader(new LatestLoader(this))
{
    setObjectName(QStringLiteral("facturaScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Factura"), this);
    // Always a way back: to the page below, or to the list of sales.
    m_bar->setBackAction([this] { goBackToVentas(); });
    if (auto *back = m_bar->findChild<QToolButton *>(QStringLiteral("backButton")))
        back->setToolTip(QStringLiteral("Volver a ventas"));
    root->addWidget(m_bar);
    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { loadFactura(); });
    root->addWidget(m_stack, 1);

    m_printPreview = new PdfPreviewWidget;
    m_printPreview->setObjectName(QStringLiteral("printPreview"));
    m_pdfPreview = new PdfPreviewWidget;
    m_pdfPreview->setObjectName(QStringLiteral("pdfPreview"));
    const QString documentName = QStringLiteral("factura_") + QString::number(m_ventaId) + QStringLiteral(".pdf");
    m_printPreview->setDocumentName(documentName);
    m_pdfPreview->setDocumentName(documentName);
    showState();
    loadFactura();
    loadPrintOptions();
}

FacturaScreen::~FacturaScreen()
{
    // The previews belong to the loaded page once it is built.
    if (!m_loadedPage) {
        delete m_printPreview;
        delete m_pdfPreview;
    }
}

QString FacturaScreen::ventaIdText() const
{
    return QString::number(m_ventaId);
}

QString FacturaScreen::titleText() const
{
    const Json venta = m_venta.value_or(Json());
    const Json &tipo = valueAt(venta, "tipo_documento");
    const bool factura = tipo.is_string() && tipo.get<std::string>() == "Factura";
    return (factura ? QStringLiteral("Factura") : QStringLiteral("Comprobante")) + QStringLiteral(" #")
        + readString(valueAt(venta, "id"));
}

bool FacturaScreen::canAjustar() const
{
    return m_deps.session && m_deps.session->hasPermission(QStringLiteral("ventas.ajuste"));
}

bool FacturaScreen::isAdmin() const
{
    return m_deps.session && m_deps.session->hasRole(QStringLiteral("Admin"));
}

void FacturaScreen::toast(const QString &text, bool error, bool success)
{
    ToastService::show(this, text, ToastFlags { error, success });
}

QString FacturaScreen::documentsFolder() const
{
    // A shared document stays where the user finds it after closing.
    return m_deps.documentsFolder.isEmpty() ? Folders::system().keptDocuments() : m_deps.documentsFolder;
}

// ---------------------------------------------------------------------------
// Loading

QCoro::Task<void> FacturaScreen::loadFactura()
{
    m_loading = true;
    m_failed = false;
    showState();
    const action_steps::Next next = action_steps::makeNext();
    auto load = m_loadLoader->run(
        fetchFactura(m_deps.ventas, m_ventaId), [this, next](Outcome<std::optional<FacturaReply>> outcome) {
            // A failed request and a reply of the wrong shape both end in the
            // failure page with its "Reintentar".
            if (outcome.ok() && outcome.get()) {
                m_venta = std::move(outcome.get()->venta);
                m_empresa = std::move(outcome.get()->empresa);
                m_failed = false;
            } else {
                m_failed = true;
            }
            m_loading = false;
            showState();
            if (!m_failed)
                *next = refreshPreviews();
        });
    return action_steps::thenNext(std::move(load), next);
}

QCoro::Task<void> FacturaScreen::loadPrintOptions()
{
    const action_steps::Next next = action_steps::makeNext();
    auto load = m_optionsLoader->run(
        factura_print::loadPrintOptions(m_deps.prefs), [this, next](Outcome<DocumentPrintOptions> outcome) {
            // Unreadable options leave the defaults in force.
            if (!outcome.ok())
                return;
            DocumentPrintOptions stored = outcome.get();
            stored.posTemplate = heldTicketTemplate(stored.posTemplate);
            m_options = stored;
            if (isLoaded())
                *next = refreshPreviews();
        });
    return action_steps::thenNext(std::move(load), next);
}

void FacturaScreen::showState()
{
    if (m_loading) {
        m_stack->showLoading();
        return;
    }
    if (m_failed || !m_venta) {
        m_bar->setTitle(QStringLiteral("Factura"));
        m_stack->showFailed(QStringLiteral("No se pudo cargar la factura"));
        return;
    }
    if (!m_loadedPage)
        buildLoadedPage();
    m_bar->setTitle(titleText());
    m_stack->showContent();
    relayout();
}

void FacturaScreen::buildLoadedPage()
{
    m_loadedPage = new QWidget;
    auto *layout = new QVBoxLayout(m_loadedPage);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea(m_loadedPage);
    scroll->setObjectName(QStringLiteral("facturaScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(12, 12, 12, 12);
    auto *body = new QWidget(content);
    body->setObjectName(QStringLiteral("facturaBody"));
    contentLayout->addWidget(body);
    contentLayout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_printCard = previewCard(QStringLiteral("Vista de Impresión"), m_printPreview, QStringLiteral("printCard"));
    m_pdfCard = previewCard(QStringLiteral("Vista PDF"), m_pdfPreview, QStringLiteral("pdfCard"));
    m_previewsPanel = new PreviewsPanel(m_printCard, m_pdfCard, body);
    m_previewsPanel->setObjectName(QStringLiteral("previewsPanel"));
    m_stack->setContent(m_loadedPage);
}

void FacturaScreen::relayout()
{
    if (!m_loadedPage)
        return;
    const QWidget *win = window();
    const bool desktop = factura_layout::isDesktop(win->width());
    const int cardHeight = factura_layout::previewHeight(desktop, win->height()) + cardTitleHeight;
    QWidget *body = m_loadedPage->findChild<QWidget *>(QStringLiteral("facturaBody"));
    if (!m_actionsBuilt || desktop != m_layoutDesktop) {
        m_actionsBuilt = true;
        m_layoutDesktop = desktop;
        delete body->layout();
        delete m_actionArea;
        m_actionArea = new QWidget(body);
        m_actionArea->setObjectName(QStringLiteral("actionArea"));
        const QList<FacturaActionItem> items = actionItems();
        if (desktop) {
            auto *column = new QVBoxLayout(m_actionArea);
            column->setContentsMargins(0, 0, 0, 0);
            m_actionArea->setMaximumWidth(260);
            for (const FacturaActionItem &item : items) {
                auto *button = new QPushButton(
                    material_icons::themedIcon(item.icon, QPalette::ButtonText, 20), item.label, m_actionArea);
                button->setObjectName(QStringLiteral("action:") + item.label);
                const auto run = item.run;
                connect(button, &QPushButton::clicked, this, [run] { run(); });
                column->addWidget(button);
            }
            column->addStretch();
            auto *row = new QHBoxLayout(body);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            row->addWidget(m_actionArea, 0, Qt::AlignTop);
            row->addWidget(m_previewsPanel, 1, Qt::AlignTop);
        } else {
            auto *holder = new QHBoxLayout(m_actionArea);
            holder->setContentsMargins(0, 0, 0, 0);
            auto *menuButton = new QToolButton(m_actionArea);
            menuButton->setObjectName(QStringLiteral("optionsMenuButton"));
            menuButton->setText(QStringLiteral("Opciones de factura"));
            menuButton->setIcon(material_icons::themedIcon(QStringLiteral("tune"), QPalette::ButtonText, 20));
            menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            menuButton->setPopupMode(QToolButton::InstantPopup);
            auto *menu = new QMenu(menuButton);
            menu->setObjectName(QStringLiteral("optionsMenu"));
            for (const FacturaActionItem &item : items) {
                QAction *action
                    = menu->addAction(material_icons::themedIcon(item.icon, QPalette::WindowText, 20), item.label);
                const auto run = item.run;
                connect(action, &QAction::triggered, this, [run] { run(); });
            }
            menuButton->setMenu(menu);
            holder->addWidget(menuButton, 0, Qt::AlignHCenter);
            auto *column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(m_actionArea);
            column->addWidget(m_previewsPanel);
        }
        // Made while the page may already be on screen: shown now, not on
        // the layout's next pass.
        m_actionArea->show();
        m_previewsPanel->show();
    }
    static_cast<PreviewsPanel *>(m_previewsPanel)->setDesktop(desktop, cardHeight);
}

void FacturaScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FacturaScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

QList<FacturaActionItem> FacturaScreen::actionItems()
{
    QList<FacturaActionItem> items;
    items.append({ QStringLiteral("Guía de ruta (delivery)"), QStringLiteral("map"), [this] { printRutaDelivery(); } });
    items.append({ QStringLiteral("Cotización (PDF carta)"), QStringLiteral("request_quote"),
        [this] { m_deps.nav.open(QStringLiteral("/ventas/cotizacion/pdf/") + ventaIdText()); } });
    items.append({ QStringLiteral("Imprimir carta (PDF carta)"), QStringLiteral("description"),
        [this] { m_deps.nav.open(QStringLiteral("/ventas/factura/carta/") + ventaIdText()); } });
    items.append({ QStringLiteral("Imprimir POS"), QStringLiteral("print"), [this] { printPos(); } });
    items.append(
        { QStringLiteral("Reimprimir ticket cocina"), QStringLiteral("kitchen"), [this] { reprintKitchenTicket(); } });
    items.append(
        { QStringLiteral("Opciones impresión POS"), QStringLiteral("tune"), [this] { openPrintOptionsSheet(); } });
    items.append({ QStringLiteral("Imprimir ESC/POS"), QStringLiteral("print"), [this] { printEscPos(); } });
    items.append({ QStringLiteral("Compartir PDF"), QStringLiteral("share"), [this] { sharePdf(); } });
    if (canAjustar())
        items.append(
            { QStringLiteral("Ajustar pagos"), QStringLiteral("edit_note"), [this] { openAjustePagosDialog(); } });
    if (isAdmin())
        items.append({ QStringLiteral("Revertir venta"), QStringLiteral("undo"), [this] { revertirVenta(); } });
    return items;
}

void FacturaScreen::goBackToVentas()
{
    // Back to the page it was opened from, kept as it was; opened on its
    // own, to the list of sales. Not awaited, as the navigation closes this view.
    m_deps.nav.back(QStringLiteral("/ventas"));
}

// ---------------------------------------------------------------------------
// Documents

factura_print::Documents FacturaScreen::documents() const
{
    return factura_print::Documents { venta(), m_empresa, m_options };
}

bool FacturaScreen::hasKitchenItems() const
{
    return m_venta && documents().hasKitchenItems();
}

bool FacturaScreen::includeKitchenTicketInPrintPreview() const
{
    return m_venta && documents().includeKitchenTicketInPrintPreview();
}

EscPosLines FacturaScreen::saleTicketLines() const
{
    return documents().saleTicketLines();
}

EscPosLines FacturaScreen::kitchenTicketLines() const
{
    return documents().kitchenTicketLines();
}

QByteArray FacturaScreen::buildPrintPreviewPdf() const
{
    return documents().printPreviewPdf();
}

QByteArray FacturaScreen::buildKitchenTicketPdf() const
{
    return documents().kitchenTicketPdf();
}

QCoro::Task<QByteArray> FacturaScreen::buildPdf() const
{
    return factura_print::buildPdf(documents(), m_deps.loadLogo);
}

QCoro::Task<void> FacturaScreen::refreshPreviews()
{
    if (!isLoaded())
        return action_steps::nothing();
    try {
        m_printPreview->setPdf(buildPrintPreviewPdf());
    } catch (...) {
        m_printPreview->setError(printedText(std::current_exception()));
    }
    m_pdfPreview->showLoading();
    return m_previewLoader->run(buildPdf(), [this](Outcome<QByteArray> outcome) {
        if (outcome.ok())
            m_pdfPreview->setPdf(outcome.get());
        else
            m_pdfPreview->setError(printedText(outcome.error()));
        emit previewsUpdated();
    });
}

// ---------------------------------------------------------------------------
// Printing

factura_print::Job FacturaScreen::printJob() const
{
    QPointer<FacturaScreen> self(const_cast<FacturaScreen *>(this));
    return factura_print::Job { m_ventaId, documents(), m_deps.prefs, m_deps.platform, m_deps.transports,
        [self](const factura_print::Notice &notice) {
            if (self)
                ToastService::show(self, notice.text, notice.kind);
        } };
}

std::optional<QCoro::Task<void>> FacturaScreen::showReport(factura_print::Report report)
{
    for (const factura_print::Notice &notice : report.notices)
        ToastService::show(this, notice.text, notice.kind);
    if (!report.dialog)
        return std::nullopt;
    const auto failureText = report.dialog->failureText;
    return launchGuarded(this,
        action_steps::printDialog(m_deps.platform, std::move(report.dialog->pdf), std::move(report.dialog->jobName),
            std::move(report.dialog->title)),
        [this, failureText](Outcome<bool> outcome) {
            if (!outcome.ok())
                toast(failureText(printedText(outcome.error())), true);
        });
}

QCoro::Task<void> FacturaScreen::runPrint(
    QCoro::Task<factura_print::Report> flow, std::function<QString(const QString &)> failureText)
{
    const action_steps::Next next = action_steps::makeNext();
    auto first
        = launchGuarded(this, std::move(flow), [this, next, failureText](Outcome<factura_print::Report> outcome) {
              if (!outcome.ok()) {
                  toast(failureText(printedText(outcome.error())), true);
                  return;
              }
              *next = showReport(std::move(outcome.get()));
          });
    return action_steps::thenNext(std::move(first), next);
}

QCoro::Task<void> FacturaScreen::printPos()
{
    if (!isLoaded())
        return action_steps::nothing();
    return runPrint(factura_print::printPos(printJob()), noPrefix);
}

QCoro::Task<void> FacturaScreen::reprintKitchenTicket()
{
    if (!isLoaded())
        return action_steps::nothing();
    return runPrint(factura_print::reprintKitchenTicket(printJob()), noPrefix);
}

QCoro::Task<void> FacturaScreen::printEscPos()
{
    if (!isLoaded())
        return action_steps::nothing();
    // The settings decide whether the address is asked for, and that dialog
    // belongs to this view: it is opened from the callback, while the view lives.
    const action_steps::Next next = action_steps::makeNext();
    auto first = launchGuarded(
        this, factura_print::loadPrinterSettings(m_deps.prefs), [this, next](Outcome<PrinterSettings> outcome) {
            if (!outcome.ok()) {
                toast(printedText(outcome.error()), true);
                return;
            }
            *next = printNetworkTicket(outcome.get());
        });
    return action_steps::thenNext(std::move(first), next);
}

QCoro::Task<void> FacturaScreen::printNetworkTicket(PrinterSettings settings)
{
    return runPrint(networkTicket(this, printJob(), std::move(settings)), noPrefix);
}

QCoro::Task<void> FacturaScreen::sharePdf()
{
    if (!m_venta)
        return action_steps::nothing();
    const QString failurePrefix = QStringLiteral("Error al abrir PDF: ");
    // The file is written whatever happens to the view; the viewer opens only
    // while the view is there.
    const action_steps::Next next = action_steps::makeNext();
    auto write = launchGuarded(this, factura_print::writeSharedPdf(printJob(), m_deps.loadLogo, documentsFolder()),
        [this, next, failurePrefix](Outcome<QString> written) {
            if (!written.ok()) {
                failure_report::toastPrefixed(this, failurePrefix, written.error());
                return;
            }
            const QString path = written.get();
            *next = launchGuarded(this, factura_print::openFile(m_deps.platform, path),
                [this, path, failurePrefix](Outcome<bool> opened) {
                    if (!opened.ok())
                        failure_report::toastPrefixed(this, failurePrefix, opened.error());
                    else if (!opened.get())
                        toast(QStringLiteral("PDF generado en: ") + path, false, true);
                    else
                        toast(QStringLiteral("PDF guardado en: ") + path, false, true);
                });
        });
    return action_steps::thenNext(std::move(write), next);
}

QCoro::Task<void> FacturaScreen::printRutaDelivery()
{
    if (!isLoaded())
        return action_steps::nothing();
    if (!m_deps.rutaDeliveryPdf) {
        toast(QStringLiteral("La guía de ruta no está disponible"), true);
        return action_steps::nothing();
    }
    const std::function<QString(const QString &)> failureText
        = [](const QString &reason) { return QStringLiteral("Error al imprimir la guía de ruta: ") + reason; };
    const action_steps::Next next = action_steps::makeNext();
    auto first = launchGuarded(
        this, buildRutaPdf(m_deps.rutaDeliveryPdf, m_ventaId), [this, next, failureText](Outcome<QByteArray> outcome) {
            if (!outcome.ok()) {
                toast(failureText(printedText(outcome.error())), true);
                return;
            }
            factura_print::Report report;
            report.dialog = factura_print::DialogStep { outcome.get(), factura_print::pdfJobName(), failureText,
                QStringLiteral("Guía de ruta #") + QString::number(m_ventaId) };
            *next = showReport(std::move(report));
        });
    return action_steps::thenNext(std::move(first), next);
}

// ---------------------------------------------------------------------------
// Print options

namespace {

QString templateLine(int posTemplate)
{
    return QStringLiteral("Aplica a la vista previa POS, impresión PDF ticket y ESC/POS. Plantilla actual: ")
        + ticketTemplateLabel(posTemplate) + u'.';
}

} // namespace

void FacturaScreen::applyOptions(const OptionChange &change)
{
    DocumentPrintOptions next = m_options;
    next.showCodigoBarra = change.showCodigoBarra.value_or(next.showCodigoBarra);
    next.showDescripcion = change.showDescripcion.value_or(next.showDescripcion);
    next.printLogo = change.printLogo.value_or(next.printLogo);
    next.autoPrintKitchenTicket = change.autoPrintKitchenTicket.value_or(next.autoPrintKitchenTicket);
    next.mostrarPreciosConIsv = change.mostrarPreciosConIsv.value_or(next.mostrarPreciosConIsv);
    next.posTemplate = heldTicketTemplate(change.ticketTemplate.value_or(next.posTemplate));
    m_options = next;
    if (m_sheet)
        m_sheet->setSubtitle(templateLine(m_options.posTemplate));
    refreshPreviews();
    // The change stays in force in this view; a failed save is not reported.
    launchGuarded(this, factura_print::savePrintOptions(m_deps.prefs, m_options), [](Outcome<void>) {});
}

void FacturaScreen::openPrintOptionsSheet()
{
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    // The sheet is a child of this view, so its switches may call into it.
    const auto set = [this](std::optional<bool> OptionChange::*field) {
        return [this, field](bool on) {
            OptionChange change;
            change.*field = on;
            applyOptions(change);
        };
    };
    PrintOptionsSheet::Spec spec;
    spec.objectName = QStringLiteral("printOptionsSheet");
    spec.title = QStringLiteral("Opciones de impresión POS");
    spec.subtitle = templateLine(m_options.posTemplate);
    spec.subtitleName = QStringLiteral("templateLine");
    spec.switches = {
        { QStringLiteral("Mostrar código de barra"), QString(), m_options.showCodigoBarra,
            set(&OptionChange::showCodigoBarra) },
        { QStringLiteral("Mostrar descripción del producto"), QStringLiteral("Se muestra debajo del nombre."),
            m_options.showDescripcion, set(&OptionChange::showDescripcion) },
        { QStringLiteral("Imprimir ticket de cocina automático"),
            QStringLiteral("Al imprimir la factura POS también saldrá un ticket compacto para cocina."),
            m_options.autoPrintKitchenTicket, set(&OptionChange::autoPrintKitchenTicket) },
        { QStringLiteral("Precios de fila con ISV incluido"),
            QStringLiteral(
                "Si activa esta opción, los productos en la tabla mostrarán su precio unitario y total con el "
                "ISV incluido. Si la desactiva, se mostrarán sin ISV (el ISV se refleja aparte en el resumen)."),
            m_options.mostrarPreciosConIsv, set(&OptionChange::mostrarPreciosConIsv) },
    };
    if (isAdmin()) {
        spec.templateHeading = QStringLiteral("Plantilla de encabezado por dispositivo");
        spec.templateNote = QStringLiteral("Solo usuarios con rol Admin pueden cambiarla.");
        spec.templates = {
            { 1, QStringLiteral("Plantilla 1"),
                QStringLiteral("Usa el mismo diseño POS elegante y oculta los datos de la sucursal.") },
            { 2, QStringLiteral("Plantilla 2"),
                QStringLiteral("Usa el mismo diseño POS elegante y además muestra los datos de la sucursal.") },
        };
        spec.currentTemplate = m_options.posTemplate;
        spec.templateChosen = [this](int value) {
            OptionChange change;
            change.ticketTemplate = value;
            applyOptions(change);
        };
    }
    m_sheet = new PrintOptionsSheet(std::move(spec), this);
    m_sheet->rise();
}

// ---------------------------------------------------------------------------
// Corrections

QCoro::Task<void> FacturaScreen::revertirVenta()
{
    if (!isAdmin() || !isLoaded())
        return action_steps::nothing();
    const QString failurePrefix = QStringLiteral("Error al anular la venta: ");
    // Two steps: a view closed during the password check cancels nothing.
    const action_steps::Next next = action_steps::makeNext();
    auto confirm = launchGuarded(this, confirmReversal(this, m_deps.ventas),
        [this, next, failurePrefix](Outcome<std::optional<QString>> confirmed) {
            if (!confirmed.ok()) {
                failure_report::toastPrefixed(this, failurePrefix, confirmed.error());
                return;
            }
            if (!confirmed.get())
                return;
            const QVariantMap cart = factura_corrections::reversalCart(venta());
            *next = launchGuarded(this, cancelSale(m_deps.ventas, m_ventaId, *confirmed.get()),
                [this, cart, failurePrefix](Outcome<void> cancelled) {
                    if (!cancelled.ok()) {
                        const write_outcome::Told told = write_outcome::tell(cancelled.error(),
                            { QStringLiteral("la venta pudo haberse anulado"), QStringLiteral("la lista de ventas") },
                            failurePrefix, QStringLiteral("no se pudo anular."));
                        toast(told.text, told.kind == write_outcome::Kind::Refused);
                        return;
                    }
                    toast(QStringLiteral("Venta anulada. Abriendo POS..."), false, true);
                    // Not awaited: the navigation replaces this view, so nothing
                    // of it may run once the new page is up.
                    m_deps.nav.replace(QStringLiteral("/ventas/pos"), cart);
                });
        });
    return action_steps::thenNext(std::move(confirm), next);
}

QCoro::Task<void> FacturaScreen::openAjustePagosDialog()
{
    if (!canAjustar() || !isLoaded())
        return action_steps::nothing();
    const Json pagos = factura_corrections::pagoObjects(venta());
    if (const auto refusal = factura_corrections::ajusteRefusal(pagos)) {
        toast(*refusal, true);
        return action_steps::nothing();
    }
    const action_steps::Next next = action_steps::makeNext();
    auto first
        = launchGuarded(this, adjustPayments(this, m_deps.ventas, m_ventaId, factura_corrections::ajusteRows(pagos)),
            [this, next](Outcome<AjusteOutcome> outcome) {
                if (!outcome.ok()) {
                    const write_outcome::Told told = write_outcome::tell(outcome.error(),
                        { QStringLiteral("los pagos pudieron haberse ajustado"),
                            QStringLiteral("los pagos de la factura") },
                        QStringLiteral("Error al ajustar pagos: "), QStringLiteral("no se pudieron ajustar."));
                    toast(told.text, told.kind == write_outcome::Kind::Refused);
                    // It may be done: the invoice as the backend holds it now.
                    if (told.kind == write_outcome::Kind::Unknown)
                        *next = loadFactura();
                    return;
                }
                if (!outcome.get().refusal.isEmpty()) {
                    toast(outcome.get().refusal, true);
                    return;
                }
                if (!outcome.get().saved)
                    return;
                toast(QStringLiteral("Pagos ajustados"), false, true);
                *next = loadFactura();
            });
    return action_steps::thenNext(std::move(first), next);
}
