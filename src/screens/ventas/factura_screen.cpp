#include "screens/ventas/factura_screen.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/print_platform.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "documents/escpos_preview_pdf.h"
#include "documents/escpos_stream.h"
#include "documents/escpos_ticket.h"
#include "documents/kitchen_ticket.h"
#include "documents/macos_raw_printer_service.h"
#include "documents/print_dispatch.h"
#include "documents/print_options_text.h"
#include "documents/raw_printer_network.h"
#include "documents/sale_presentation.h"
#include "documents/ticket_pdf.h"
#include "screens/ventas/factura_corrections.h"
#include "services/printer_settings_service.h"
#include "services/ventas_service.h"
#include "ui/dialog_wait.h"
#include "ui/material_icons.h"
#include "ui/pdf_preview_widget.h"
#include "ui/router.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>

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

const QString jobName = QStringLiteral("Document");

QString currentFailure()
{
    return printedText(std::current_exception());
}

// The folder of this run's shared files: made once, readable by this user
// only, removed when the program ends.
QString privateDocumentsFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/marva-documentos-XXXXXX"));
    return dir.isValid() ? dir.path() : QString();
}

template<typename T>
FacturaScreen::OptionChange optionChange(std::optional<T> FacturaScreen::OptionChange::*field, T value)
{
    FacturaScreen::OptionChange change;
    change.*field = value;
    return change;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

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

// ---------------------------------------------------------------------------

FacturaTransports FacturaTransports::system()
{
    FacturaTransports t;
    t.network = [](QString host, int port, QByteArray bytes) -> QCoro::Task<void> {
        return sendEscPosBytesToNetworkPrinter(std::move(host), port, std::move(bytes));
    };
    t.queue = [](QByteArray bytes, QString title, QString printer) -> QCoro::Task<void> {
        return MacosRawPrinterService::printUsbBytes(std::move(bytes), std::move(title), std::move(printer));
    };
    return t;
}

FacturaScreen::FacturaScreen(qint64 ventaId, FacturaScreenDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_ventaId(ventaId)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("facturaScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    m_loadingPage = screen_parts::loadingPage(QStringLiteral("loadingSpinner"), 120);
    QWidget *failureBar = titleBar(QStringLiteral("Factura"));
    failureBar->findChild<QLabel *>(QStringLiteral("facturaTitle"))->setObjectName(QStringLiteral("failureTitle"));
    m_failedPage = screen_parts::retryPage(failureBar, QStringLiteral("No se pudo cargar la factura"),
        [this] { launch([this] { return loadFactura(); }); });
    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_failedPage);

    m_printPreview = new PdfPreviewWidget;
    m_printPreview->setObjectName(QStringLiteral("printPreview"));
    m_pdfPreview = new PdfPreviewWidget;
    m_pdfPreview->setObjectName(QStringLiteral("pdfPreview"));
    const QString documentName = QStringLiteral("factura_") + QString::number(m_ventaId) + QStringLiteral(".pdf");
    m_printPreview->setDocumentName(documentName);
    m_pdfPreview->setDocumentName(documentName);
    showState();
    launch([this] { return loadFactura(); });
    launch([this] { return loadPrintOptions(); });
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
    return m_deps.documentsFolder.isEmpty() ? privateDocumentsFolder() : m_deps.documentsFolder;
}

void FacturaScreen::launch(std::function<QCoro::Task<void>()> action, QString failurePrefix)
{
    screen_parts::launchGuarded(
        this, std::move(action), [this, prefix = std::move(failurePrefix)](std::exception_ptr failure) {
            if (failure)
                toast(prefix + printedText(failure), true);
        });
}

// ---------------------------------------------------------------------------
// Loading

QCoro::Task<void> FacturaScreen::loadFactura()
{
    QPointer<FacturaScreen> self(this);
    m_loading = true;
    m_failed = false;
    showState();
    std::optional<Json> venta;
    Json empresa;
    try {
        const Json reply = co_await m_deps.ventas->obtenerFactura(m_ventaId);
        if (!self)
            co_return;
        const Json &v = valueAt(reply, "venta");
        const Json &e = valueAt(reply, "empresa");
        if (v.is_object() && (e.is_null() || e.is_object())) {
            venta = v;
            empresa = e;
        }
    } catch (...) {
        if (!self)
            co_return;
    }
    if (venta) {
        m_venta = std::move(venta);
        m_empresa = std::move(empresa);
        m_failed = false;
    } else {
        m_failed = true;
    }
    m_loading = false;
    showState();
    if (!m_failed)
        co_await refreshPreviews();
}

QCoro::Task<void> FacturaScreen::loadPrintOptions()
{
    QPointer<FacturaScreen> self(this);
    DocumentPrintOptions stored;
    try {
        stored = co_await DocumentPrintOptionsService(m_deps.prefs).load();
    } catch (...) {
        // Unreadable options leave the defaults in force.
        co_return;
    }
    if (!self)
        co_return;
    stored.posTemplate = heldTicketTemplate(stored.posTemplate);
    m_options = stored;
    if (isLoaded())
        co_await refreshPreviews();
}

void FacturaScreen::showState()
{
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    if (m_failed || !m_venta) {
        m_stack->setCurrentWidget(m_failedPage);
        return;
    }
    if (!m_loadedPage)
        buildLoadedPage();
    m_title->setText(titleText());
    m_stack->setCurrentWidget(m_loadedPage);
    relayout();
}

QWidget *FacturaScreen::titleBar(const QString &title)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 8, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), theme::appBarForeground()));
    back->setToolTip(QStringLiteral("Volver a ventas"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { launch([this] { return goBackToVentas(); }); });
    layout->addWidget(back);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("facturaTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(theme::appBarTitleFont());
    layout->addWidget(label, 1);
    // Balances the back button so that the title stays centred.
    layout->addSpacing(back->sizeHint().width());
    theme::followTheme(bar);
    return bar;
}

void FacturaScreen::buildLoadedPage()
{
    m_loadedPage = new QWidget;
    auto *layout = new QVBoxLayout(m_loadedPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleBar(titleText()));
    m_title = m_loadedPage->findChild<QLabel *>(QStringLiteral("facturaTitle"));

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
    m_stack->addWidget(m_loadedPage);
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
                auto *button
                    = new QPushButton(MaterialIcons::icon(item.icon, palette().color(QPalette::ButtonText), 20),
                        item.label, m_actionArea);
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
            menuButton->setIcon(MaterialIcons::icon(QStringLiteral("tune"), palette().color(QPalette::ButtonText), 20));
            menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            menuButton->setPopupMode(QToolButton::InstantPopup);
            auto *menu = new QMenu(menuButton);
            menu->setObjectName(QStringLiteral("optionsMenu"));
            for (const FacturaActionItem &item : items) {
                QAction *action = menu->addAction(
                    MaterialIcons::icon(item.icon, palette().color(QPalette::WindowText), 20), item.label);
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
    items.append(
        { QStringLiteral("Guía de ruta (delivery)"), QStringLiteral("map"), [this] {
             launch([this] { return printRutaDelivery(); }, QStringLiteral("Error al imprimir la guía de ruta: "));
         } });
    items.append({ QStringLiteral("Cotización (PDF carta)"), QStringLiteral("request_quote"), [this] {
                      if (m_deps.router)
                          m_deps.router->push(QStringLiteral("/ventas/cotizacion/pdf/") + ventaIdText());
                  } });
    items.append({ QStringLiteral("Imprimir carta (PDF carta)"), QStringLiteral("description"), [this] {
                      if (m_deps.router)
                          m_deps.router->push(QStringLiteral("/ventas/factura/carta/") + ventaIdText());
                  } });
    items.append(
        { QStringLiteral("Imprimir POS"), QStringLiteral("print"), [this] { launch([this] { return printPos(); }); } });
    items.append({ QStringLiteral("Reimprimir ticket cocina"), QStringLiteral("kitchen"),
        [this] { launch([this] { return reprintKitchenTicket(); }); } });
    items.append(
        { QStringLiteral("Opciones impresión POS"), QStringLiteral("tune"), [this] { openPrintOptionsSheet(); } });
    items.append({ QStringLiteral("Imprimir ESC/POS"), QStringLiteral("print"),
        [this] { launch([this] { return printEscPos(); }); } });
    items.append({ QStringLiteral("Compartir PDF"), QStringLiteral("share"),
        [this] { launch([this] { return sharePdf(); }); } });
    if (canAjustar()) {
        items.append({ QStringLiteral("Ajustar pagos"), QStringLiteral("edit_note"),
            [this] { launch([this] { return openAjustePagosDialog(); }); } });
    }
    if (isAdmin()) {
        items.append({ QStringLiteral("Revertir venta"), QStringLiteral("undo"),
            [this] { launch([this] { return revertirVenta(); }); } });
    }
    return items;
}

QCoro::Task<void> FacturaScreen::goBackToVentas()
{
    // Not awaited, as the navigation closes this view.
    if (m_deps.router)
        m_deps.router->go(QStringLiteral("/ventas"));
    co_return;
}

// ---------------------------------------------------------------------------
// Documents

bool FacturaScreen::hasKitchenItems() const
{
    return m_venta && venta_doc::hasKitchenItems(*m_venta);
}

bool FacturaScreen::includeKitchenTicketInPrintPreview() const
{
    return m_venta && venta_doc::includeKitchenTicketInPrintPreview(*m_venta, m_options);
}

EscPosLines FacturaScreen::saleTicketLines() const
{
    return venta_doc::buildEscPosPreviewLines(venta(), m_empresa, m_options);
}

EscPosLines FacturaScreen::kitchenTicketLines() const
{
    return venta_doc::buildKitchenEscPosPreviewLines(venta());
}

QByteArray FacturaScreen::buildPrintPreviewPdf() const
{
    QList<EscPosLines> tickets { saleTicketLines() };
    if (includeKitchenTicketInPrintPreview())
        tickets.append(kitchenTicketLines());
    return escpos_preview::buildEscPosMultiDocumentPdf(tickets);
}

QByteArray FacturaScreen::buildKitchenTicketPdf() const
{
    return escpos_preview::buildEscPosLinesPdf(kitchenTicketLines());
}

QCoro::Task<QByteArray> FacturaScreen::buildPdf()
{
    QPointer<FacturaScreen> self(this);
    std::optional<QImage> logo;
    if (m_deps.loadLogo) {
        logo = co_await m_deps.loadLogo(m_empresa);
        if (!self)
            throw PlainError(QStringLiteral("La vista se cerró"));
    }
    QByteArray pdf = venta_doc::buildPdf(venta(), m_empresa, m_options, logo);
    co_return pdf;
}

QByteArray FacturaScreen::saleTicketBytes(bool autoCut, int feedLines) const
{
    const bool drawer = escPosPaidInCash(venta_doc::pagosDisplay(venta()));
    return buildEscPosBytesForLines(saleTicketLines(), autoCut, feedLines, drawer);
}

QByteArray FacturaScreen::kitchenTicketBytes(bool autoCut, int feedLines) const
{
    return buildEscPosBytesForLines(kitchenTicketLines(), autoCut, feedLines, false);
}

QCoro::Task<void> FacturaScreen::refreshPreviews()
{
    if (!isLoaded())
        co_return;
    QPointer<FacturaScreen> self(this);
    const quint64 generation = ++m_previewGeneration;
    try {
        m_printPreview->setPdf(buildPrintPreviewPdf());
    } catch (...) {
        m_printPreview->setError(currentFailure());
    }
    m_pdfPreview->showLoading();
    QByteArray pdf;
    QString failure;
    try {
        pdf = co_await buildPdf();
    } catch (...) {
        failure = currentFailure();
    }
    if (!self || generation != m_previewGeneration)
        co_return;
    if (failure.isEmpty())
        m_pdfPreview->setPdf(pdf);
    else
        m_pdfPreview->setError(failure);
    emit previewsUpdated();
}

// ---------------------------------------------------------------------------
// Printing

QCoro::Task<std::optional<SystemPrinter>> FacturaScreen::resolvePrinter()
{
    // Nothing of the screen is read after the first wait: it may be closed.
    const std::shared_ptr<Preferences> prefs = m_deps.prefs;
    const std::shared_ptr<PrintPlatform> platform = m_deps.platform;
    const PrinterSettings settings = co_await PrinterSettingsService(prefs).load();
    const QList<SystemPrinter> printers = co_await platform->listPrinters();
    std::optional<SystemPrinter> printer = print_dispatch::resolvePrinter(settings, printers);
    co_return printer;
}

QCoro::Task<void> FacturaScreen::printPos()
{
    if (!isLoaded())
        co_return;
    QPointer<FacturaScreen> self(this);
    const PrinterSettings settings = co_await PrinterSettingsService(m_deps.prefs).load();
    if (!self)
        co_return;
    std::optional<SystemPrinter> printer;
    try {
        printer = co_await resolvePrinter();
    } catch (...) {
        // An unreadable printer list goes to the PDF path, which says why.
    }
    if (!self)
        co_return;
    const auto route = print_dispatch::posRoute(printer);
    if (route == print_dispatch::PosRoute::Raw) {
        bool sent = false;
        try {
            const QByteArray bytes = saleTicketBytes(settings.autoCut, settings.feedLines);
            co_await m_deps.transports.queue(bytes, print_dispatch::posJobTitle(ventaIdText()), printer->name);
            sent = true;
        } catch (...) {
            // A refused raw job falls back to the PDF of the preview, silently.
        }
        if (!self)
            co_return;
        if (sent) {
            toast(print_dispatch::msg::posSent(printer->name), false, true);
            co_await maybePrintKitchenTicketAutomatically();
            co_return;
        }
    } else if (route == print_dispatch::PosRoute::PdfOffice) {
        toast(print_dispatch::msg::officePrinter(printer->name));
    }
    // The preview document already carries the kitchen ticket as its second
    // page whenever the automatic kitchen ticket applies, so no separate
    // kitchen job follows here: it would print the kitchen ticket twice.
    co_await printPdfSmart();
}

QCoro::Task<void> FacturaScreen::printPdfSmart()
{
    QPointer<FacturaScreen> self(this);
    const QByteArray pdf = buildPrintPreviewPdf();
    QString failure;
    try {
        const std::optional<SystemPrinter> printer = co_await resolvePrinter();
        if (!self)
            co_return;
        if (printer) {
            const bool printed = co_await m_deps.platform->printPdf(pdf, printer->name, jobName);
            if (!self)
                co_return;
            if (printed)
                toast(print_dispatch::msg::pdfSent(printer->name), false, true);
            else
                toast(print_dispatch::msg::pdfFailed(), true);
            co_return;
        }
    } catch (...) {
        failure = currentFailure();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        toast(print_dispatch::msg::directFailed(failure), true);
    co_await m_deps.platform->showPrintDialog(pdf, jobName);
}

QCoro::Task<void> FacturaScreen::reprintKitchenTicket()
{
    if (!isLoaded())
        co_return;
    QPointer<FacturaScreen> self(this);
    QString failure;
    try {
        co_await printKitchenTicket(false);
    } catch (...) {
        failure = currentFailure();
    }
    if (self && !failure.isEmpty())
        toast(print_dispatch::msg::kitchenReprintFailed(failure), true);
}

QCoro::Task<void> FacturaScreen::printKitchenTicket(bool silentSuccess)
{
    QPointer<FacturaScreen> self(this);
    if (!hasKitchenItems()) {
        if (!silentSuccess)
            toast(print_dispatch::msg::noKitchenItems(), true);
        co_return;
    }
    const PrinterSettings settings = co_await PrinterSettingsService(m_deps.prefs).load();
    if (!self)
        co_return;
    std::optional<SystemPrinter> printer;
    try {
        printer = co_await resolvePrinter();
    } catch (...) {
        // As no printer: the kitchen PDF path opens the print dialog.
    }
    if (!self)
        co_return;
    if (printer && print_dispatch::looksLikeThermalPrinter(printer->name)) {
        const QByteArray bytes = kitchenTicketBytes(settings.autoCut, settings.feedLines);
        co_await m_deps.transports.queue(bytes, print_dispatch::kitchenJobTitle(ventaIdText()), printer->name);
        if (self && !silentSuccess)
            toast(print_dispatch::msg::kitchenSent(printer->name), false, true);
        co_return;
    }
    co_await printKitchenPdfSmart(silentSuccess);
}

QCoro::Task<void> FacturaScreen::printKitchenPdfSmart(bool silentSuccess)
{
    if (!hasKitchenItems())
        co_return;
    QPointer<FacturaScreen> self(this);
    const QByteArray pdf = buildKitchenTicketPdf();
    try {
        const std::optional<SystemPrinter> printer = co_await resolvePrinter();
        if (!self)
            co_return;
        if (printer) {
            const bool printed = co_await m_deps.platform->printPdf(pdf, printer->name, jobName);
            if (!self)
                co_return;
            if (!silentSuccess) {
                if (printed)
                    toast(print_dispatch::msg::kitchenSent(printer->name), false, true);
                else
                    toast(print_dispatch::msg::kitchenPdfFailed(), true);
            }
            co_return;
        }
    } catch (...) {
        // Falls through to the print dialog without a message.
    }
    if (!self)
        co_return;
    co_await m_deps.platform->showPrintDialog(pdf, jobName);
}

QCoro::Task<void> FacturaScreen::maybePrintKitchenTicketAutomatically()
{
    if (!m_options.autoPrintKitchenTicket || !hasKitchenItems())
        co_return;
    QPointer<FacturaScreen> self(this);
    QString failure;
    try {
        co_await printKitchenTicket(true);
    } catch (...) {
        failure = currentFailure();
    }
    if (self && !failure.isEmpty())
        toast(print_dispatch::msg::autoKitchenFailed(failure), true);
}

QCoro::Task<void> FacturaScreen::printEscPos()
{
    if (!isLoaded())
        co_return;
    QPointer<FacturaScreen> self(this);
    const PrinterSettings settings = co_await PrinterSettingsService(m_deps.prefs).load();
    if (!self)
        co_return;
    print_dispatch::NetworkTarget target { settings.ip.trimmed(), settings.port };
    if (target.host.isEmpty()) {
        auto *dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("networkPrinterDialog"));
        dialog->setWindowTitle(QStringLiteral("Impresora térmica (IP:Puerto)"));
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(wrappedLabel(
            QStringLiteral("Configura la impresora en Configuración > Impresoras para no volver a pedir estos datos."),
            dialog));
        layout->addWidget(new QLabel(QStringLiteral("IP"), dialog));
        auto *ip = new QLineEdit(dialog);
        ip->setObjectName(QStringLiteral("ipField"));
        layout->addWidget(ip);
        layout->addWidget(new QLabel(QStringLiteral("Puerto"), dialog));
        auto *port = new QLineEdit(QString::number(settings.port), dialog);
        port->setObjectName(QStringLiteral("portField"));
        port->setInputMethodHints(Qt::ImhDigitsOnly);
        layout->addWidget(port);
        auto *buttons = new QHBoxLayout;
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"), dialog);
        auto *print = new QPushButton(QStringLiteral("Imprimir"), dialog);
        print->setDefault(true);
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        connect(print, &QPushButton::clicked, dialog, &QDialog::accept);
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(print);
        layout->addLayout(buttons);
        const int result = co_await openAndWait(dialog);
        if (!self)
            co_return;
        const QString ipText = ip->text();
        const QString portText = port->text();
        dialog->deleteLater();
        if (result != QDialog::Accepted)
            co_return;
        // Used for this print only: the stored settings stay as they are.
        target = print_dispatch::networkTarget(ipText, portText);
        if (target.host.isEmpty())
            co_return;
    }

    QString failure;
    try {
        const QByteArray bytes = saleTicketBytes(settings.autoCut, settings.feedLines);
        co_await m_deps.transports.network(target.host, target.port, bytes);
    } catch (...) {
        failure = currentFailure();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        toast(print_dispatch::msg::networkFailed(failure), true);
        co_return;
    }
    toast(print_dispatch::msg::networkSent(), false, true);
    if (!m_options.autoPrintKitchenTicket || !hasKitchenItems())
        co_return;
    try {
        const QByteArray bytes = kitchenTicketBytes(settings.autoCut, settings.feedLines);
        co_await m_deps.transports.network(target.host, target.port, bytes);
    } catch (...) {
        failure = currentFailure();
    }
    if (self && !failure.isEmpty())
        toast(print_dispatch::msg::networkKitchenFailed(failure), true);
}

QCoro::Task<void> FacturaScreen::sharePdf()
{
    if (!m_venta)
        co_return;
    QPointer<FacturaScreen> self(this);
    QString failure;
    QString path;
    bool opened = true;
    try {
        const QByteArray pdf = co_await buildPdf();
        if (!self)
            co_return;
        // The name comes from the route's integer id, never from the reply,
        // so no text of the backend chooses where the file goes.
        const QString folder = documentsFolder();
        if (folder.isEmpty())
            throw PlainError(QStringLiteral("No hay carpeta temporal"));
        path = QDir(folder).filePath(QStringLiteral("factura_") + ventaIdText() + QStringLiteral(".pdf"));
        writeWholeFile(path, pdf);
        opened = co_await m_deps.platform->openFile(path);
    } catch (...) {
        failure = currentFailure();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        toast(QStringLiteral("Error al abrir PDF: ") + failure, true);
    else if (!opened)
        toast(QStringLiteral("PDF generado en: ") + path, false, true);
}

QCoro::Task<void> FacturaScreen::printRutaDelivery()
{
    if (!isLoaded())
        co_return;
    QPointer<FacturaScreen> self(this);
    if (!m_deps.rutaDeliveryPdf) {
        toast(QStringLiteral("La guía de ruta no está disponible"), true);
        co_return;
    }
    const QByteArray pdf = co_await m_deps.rutaDeliveryPdf(m_ventaId);
    if (!self)
        co_return;
    co_await m_deps.platform->showPrintDialog(pdf, jobName);
}

// ---------------------------------------------------------------------------
// Print options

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
    if (m_sheetTemplateLine) {
        m_sheetTemplateLine->setText(
            QStringLiteral("Aplica a la vista previa POS, impresión PDF ticket y ESC/POS. Plantilla actual: ")
            + ticketTemplateLabel(m_options.posTemplate) + u'.');
    }
    launch([this] { return refreshPreviews(); });
    launch([this] { return savePrintOptions(); });
}

QCoro::Task<void> FacturaScreen::savePrintOptions()
{
    const DocumentPrintOptions o = m_options;
    DocumentPrintOptionsExtra extra;
    extra.posTemplate = o.posTemplate;
    extra.printLogo = o.printLogo;
    extra.autoPrintKitchenTicket = o.autoPrintKitchenTicket;
    extra.mostrarPreciosConIsv = o.mostrarPreciosConIsv;
    try {
        co_await DocumentPrintOptionsService(m_deps.prefs).save(o.showCodigoBarra, o.showDescripcion, extra);
    } catch (...) {
        // The change stays in force in this view; a failed save is not reported.
    }
}

void FacturaScreen::openPrintOptionsSheet()
{
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("printOptionsSheet"));
    sheet->setWindowTitle(QStringLiteral("Opciones de impresión POS"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(sheet);
    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto *heading = new QLabel(QStringLiteral("Opciones de impresión POS"), content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_sheetTemplateLine = wrappedLabel(QString(), content);
    m_sheetTemplateLine->setObjectName(QStringLiteral("templateLine"));
    m_sheetTemplateLine->setText(
        QStringLiteral("Aplica a la vista previa POS, impresión PDF ticket y ESC/POS. Plantilla actual: ")
        + ticketTemplateLabel(m_options.posTemplate) + u'.');
    layout->addWidget(m_sheetTemplateLine);

    const auto addSwitch = [&](const QString &label, const QString &line, bool value, std::function<void(bool)> apply) {
        auto *box = new QCheckBox(label, content);
        box->setObjectName(QStringLiteral("switch:") + label);
        box->setChecked(value);
        connect(box, &QCheckBox::toggled, this, [apply](bool on) { apply(on); });
        layout->addWidget(box);
        if (!line.isEmpty())
            layout->addWidget(wrappedLabel(line, content));
    };
    addSwitch(QStringLiteral("Mostrar código de barra"), QString(), m_options.showCodigoBarra,
        [this](bool on) { applyOptions(optionChange(&OptionChange::showCodigoBarra, on)); });
    addSwitch(QStringLiteral("Mostrar descripción del producto"), QStringLiteral("Se muestra debajo del nombre."),
        m_options.showDescripcion, [this](bool on) { applyOptions(optionChange(&OptionChange::showDescripcion, on)); });
    addSwitch(QStringLiteral("Imprimir ticket de cocina automático"),
        QStringLiteral("Al imprimir la factura POS también saldrá un ticket compacto para cocina."),
        m_options.autoPrintKitchenTicket,
        [this](bool on) { applyOptions(optionChange(&OptionChange::autoPrintKitchenTicket, on)); });
    addSwitch(QStringLiteral("Precios de fila con ISV incluido"),
        QStringLiteral("Si activa esta opción, los productos en la tabla mostrarán su precio unitario y total con el "
                       "ISV incluido. Si la desactiva, se mostrarán sin ISV (el ISV se refleja aparte en el resumen)."),
        m_options.mostrarPreciosConIsv,
        [this](bool on) { applyOptions(optionChange(&OptionChange::mostrarPreciosConIsv, on)); });

    if (isAdmin()) {
        auto *divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        layout->addWidget(divider);
        auto *templateHeading = new QLabel(QStringLiteral("Plantilla de encabezado por dispositivo"), content);
        templateHeading->setFont(bold);
        layout->addWidget(templateHeading);
        layout->addWidget(wrappedLabel(QStringLiteral("Solo usuarios con rol Admin pueden cambiarla."), content));
        auto *group = new QButtonGroup(sheet);
        const struct {
            int value;
            const char *label;
            const char *line;
        } choices[] = {
            { 1, "Plantilla 1", "Usa el mismo diseño POS elegante y oculta los datos de la sucursal." },
            { 2, "Plantilla 2", "Usa el mismo diseño POS elegante y además muestra los datos de la sucursal." },
        };
        for (const auto &choice : choices) {
            auto *radio = new QRadioButton(QString::fromUtf8(choice.label), content);
            radio->setObjectName(QStringLiteral("template:") + QString::number(choice.value));
            radio->setChecked(m_options.posTemplate == choice.value);
            group->addButton(radio, choice.value);
            layout->addWidget(radio);
            layout->addWidget(wrappedLabel(QString::fromUtf8(choice.line), content));
        }
        connect(group, &QButtonGroup::idClicked, this,
            [this](int value) { applyOptions(optionChange(&OptionChange::ticketTemplate, value)); });
    }
    layout->addStretch();

    const QWidget *win = window();
    sheet->setMaximumHeight(static_cast<int>(win->height() * 0.88));
    sheet->resize(std::min(win->width(), 560), std::min(sheet->sizeHint().height(), sheet->maximumHeight()));
    m_sheet = sheet;
    sheet->show();
    // Rises from the bottom of the window, as a sheet does.
    const QPoint bottom
        = win->mapToGlobal(QPoint((win->width() - sheet->width()) / 2, win->height() - sheet->height()));
    sheet->move(bottom);
}

// ---------------------------------------------------------------------------
// Corrections

QCoro::Task<void> FacturaScreen::revertirVenta()
{
    if (!isAdmin() || !isLoaded())
        co_return;
    QPointer<FacturaScreen> self(this);

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("revertirDialog"));
    dialog->setWindowTitle(QStringLiteral("Revertir venta"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(wrappedLabel(
        QStringLiteral("Esta acción anulará la venta actual y devolverá los productos al inventario. Luego se abrirá "
                       "el POS con los productos precargados para crear una nueva venta."),
        dialog));
    layout->addWidget(new QLabel(QStringLiteral("Motivo de anulación"), dialog));
    auto *motivo = new QPlainTextEdit(dialog);
    motivo->setObjectName(QStringLiteral("motivoField"));
    motivo->setFixedHeight(motivo->fontMetrics().lineSpacing() * 2 + 14);
    layout->addWidget(motivo);
    layout->addWidget(new QLabel(QStringLiteral("Contraseña de administrador"), dialog));
    auto *password = new QLineEdit(dialog);
    password->setObjectName(QStringLiteral("passwordField"));
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    layout->addWidget(password);
    // Shown in the dialog itself: a message of the window would sit behind it.
    auto *passwordError = new QLabel(dialog);
    passwordError->setObjectName(QStringLiteral("passwordError"));
    passwordError->setStyleSheet(QStringLiteral("color: #F44336;"));
    passwordError->hide();
    layout->addWidget(passwordError);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), dialog);
    auto *revert = new QPushButton(QStringLiteral("Revertir"), dialog);
    revert->setStyleSheet(QStringLiteral("QPushButton { background-color: #F44336; color: white; }"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(revert, &QPushButton::clicked, dialog, [dialog, password, passwordError] {
        if (password->text().trimmed().isEmpty()) {
            passwordError->setText(QStringLiteral("Ingrese su contraseña"));
            passwordError->show();
            return;
        }
        dialog->accept();
    });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(revert);
    layout->addLayout(buttons);

    const int result = co_await openAndWait(dialog);
    if (!self)
        co_return;
    const QString reason = motivo->toPlainText();
    const QString secret = password->text().trimmed();
    password->clear();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;

    const QString failurePrefix = QStringLiteral("Error al anular la venta: ");
    QString failure;
    try {
        const Json body { { "password", secret.toStdString() } };
        co_await m_deps.ventas->client()->post(QStringLiteral("/auth/verify-password"), body);
    } catch (...) {
        failure = currentFailure();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        toast(failurePrefix + failure, true);
        co_return;
    }
    const QString notas = factura_corrections::reversalNotas(reason);
    try {
        co_await m_deps.ventas->anularVenta(m_ventaId, notas);
    } catch (...) {
        failure = currentFailure();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        toast(failurePrefix + failure, true);
        co_return;
    }
    toast(QStringLiteral("Venta anulada. Abriendo POS..."), false, true);
    const QVariantMap cart = factura_corrections::reversalCart(venta());
    // Not awaited: the navigation replaces this view, so nothing of it may
    // run once the new page is up.
    if (m_deps.router)
        m_deps.router->go(QStringLiteral("/ventas/pos"), cart);
}

QCoro::Task<void> FacturaScreen::openAjustePagosDialog()
{
    if (!canAjustar() || !isLoaded())
        co_return;
    QPointer<FacturaScreen> self(this);
    const Json pagos = factura_corrections::pagoObjects(venta());
    if (const auto refusal = factura_corrections::ajusteRefusal(pagos)) {
        toast(*refusal, true);
        co_return;
    }
    QList<factura_corrections::AjusteRow> rows = factura_corrections::ajusteRows(pagos);

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("ajustePagosDialog"));
    dialog->setWindowTitle(QStringLiteral("Ajustar pagos de la factura"));
    dialog->resize(520, 480);
    auto *outer = new QVBoxLayout(dialog);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    scroll->setWidget(list);
    outer->addWidget(scroll);

    struct RowWidgets {
        QComboBox *metodo;
        QLineEdit *monto;
        QLineEdit *entregado;
        QLineEdit *referencia;
    };
    QList<RowWidgets> widgets;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &row = rows.at(i);
        const QString n = QString::number(i + 1);
        auto *card = new QFrame(list);
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardLayout = new QVBoxLayout(card);
        auto *heading = new QLabel(QStringLiteral("Pago #") + n, card);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        cardLayout->addWidget(heading);
        auto *metodo = new QComboBox(card);
        metodo->setObjectName(QStringLiteral("metodo_") + n);
        metodo->addItems(factura_corrections::metodoChoices());
        metodo->setCurrentText(row.metodo);
        cardLayout->addWidget(metodo);
        const auto field = [&](const QString &label, const QString &name, const QString &text) {
            auto *caption = new QLabel(label, card);
            auto *edit = new QLineEdit(text, card);
            edit->setObjectName(name + n);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            edit->setPlaceholderText(label);
            cardLayout->addWidget(caption);
            cardLayout->addWidget(edit);
            return std::pair { caption, edit };
        };
        auto [montoCaption, monto] = field(QStringLiteral("Monto"), QStringLiteral("monto_"), row.monto);
        (void)montoCaption;
        auto [entregadoCaption, entregado]
            = field(QStringLiteral("Monto entregado"), QStringLiteral("entregado_"), row.montoEntregado);
        auto [referenciaCaption, referencia]
            = field(QStringLiteral("Referencia"), QStringLiteral("referencia_"), row.referencia);
        referencia->setInputMethodHints(Qt::ImhNone);
        // Each field keeps its text while the method changes which one shows.
        const auto showFor = [entregadoCaption, entregado, referenciaCaption, referencia](const QString &m) {
            const bool cash = m == QLatin1String("Efectivo");
            entregadoCaption->setVisible(cash);
            entregado->setVisible(cash);
            referenciaCaption->setVisible(!cash);
            referencia->setVisible(!cash);
        };
        showFor(row.metodo);
        connect(metodo, &QComboBox::currentTextChanged, dialog, showFor);
        listLayout->addWidget(card);
        widgets.append({ metodo, monto, entregado, referencia });
    }
    listLayout->addStretch();
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), dialog);
    auto *save = new QPushButton(QStringLiteral("Guardar ajustes"), dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    outer->addLayout(buttons);

    const int result = co_await openAndWait(dialog);
    if (!self)
        co_return;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RowWidgets &w = widgets.at(i);
        rows[i].metodo = w.metodo->currentText().isEmpty() ? QStringLiteral("Efectivo") : w.metodo->currentText();
        rows[i].monto = w.monto->text();
        rows[i].montoEntregado = w.entregado->text();
        rows[i].referencia = w.referencia->text();
    }
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;

    const auto body = factura_corrections::ajusteBody(rows);
    if (const auto *message = std::get_if<QString>(&body)) {
        toast(*message, true);
        co_return;
    }
    QString failure;
    try {
        co_await m_deps.ventas->ajustarPagos(m_ventaId, std::get<Json>(body));
    } catch (...) {
        failure = currentFailure();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        toast(QStringLiteral("Error al ajustar pagos: ") + failure, true);
        co_return;
    }
    toast(QStringLiteral("Pagos ajustados"), false, true);
    co_await loadFactura();
}
