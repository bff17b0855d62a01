/*
 * Loads a stored sale with its company and shows it as a page of two preview cards and a list of
 * actions, arranged by the window's width. The constructor starts two independent loads, one for
 * the sale and one for the print options; each refreshes the previews when it succeeds and the
 * sale is there. Every outcome of the sale's load goes through m_loading, m_failed and m_venta,
 * from which showState() picks the loading, failure or content state. The page is built once, at
 * the first successful load, and kept across reloads. relayout() then rebuilds the actions only
 * when the window crosses the desktop limit, but passes the card height on at each call.
 */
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
    // A window 800 high gives 580; one of 600 would give 380 and is raised to 420; one of 1200
    // would give 980 and is cut to 860.
    return std::clamp(windowHeight - 220, 420, 860);
}

PreviewArrangement arrangePreviews(bool desktop, int panelWidth)
{
    PreviewArrangement out;
    out.gap = panelWidth >= 760 ? 12 : 10;
    // Both conditions count: a wide window can still leave the panel too narrow for two cards. The
    // width is half of what the gap leaves, so the pair never exceeds the panel: 640 gives (640 -
    // 10) / 2 = 315 each, while 900 gives 444, cut to 350.
    if (desktop && panelWidth >= 640) {
        out.sideBySide = true;
        out.cardMaxWidth = std::clamp((panelWidth - out.gap) / 2, 280, 350);
    } else {
        // Stacked, a panel of 430 or more gets cards of 390, and a narrower one gives them its
        // full width: 500 gives 390, 400 gives 400.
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
    // Takes both cards as its children. It has no layout, so their place and size come from
    // arrange() alone.
    PreviewsPanel(QWidget *first, QWidget *second, QWidget *parent)
        : QWidget(parent)
        , m_first(first)
        , m_second(second)
    {
        first->setParent(this);
        second->setParent(this);
        // The height is not negotiable for the surrounding layout: arrange() fixes it from the
        // cards it has just placed.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Must run again whenever the window's height changes, even with the same desktop value,
    // because the card height follows from it.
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
    // The plan depends on the panel's width alone, so the height that arrange() fixes here cannot
    // change the plan, and the resize it triggers settles at once.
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
            // Centres the pair. A panel of 900 has w = 350 and a gap of 12, so total = 712, x = 94
            // and the second card starts at 456.
            const int total = 2 * w + plan.gap;
            const int x = std::max(0, (width() - total) / 2);
            m_first->move(x, 0);
            m_second->move(x + w + plan.gap, 0);
            setFixedHeight(m_cardHeight);
        } else {
            const int x = std::max(0, (width() - w) / 2);
            m_first->move(x, 0);
            m_second->move(x, m_cardHeight + plan.gap);
            // With cards of 388 and a gap of 10 the panel becomes 786 high; the scroll area around
            // it takes what does not fit the window.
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

// Returns a card without a parent, which the caller has to place under one. The previewer becomes
// the card's child and is destroyed with it.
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
    // The 8 taken off are the top margin and the spacing, 4 each, so that label, margin and
    // spacing add up to the 28 of cardTitleHeight that relayout() adds to the preview height.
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
    // The coroutine holds its own share of the service, so the service outlives this wait even if
    // the screen is closed meanwhile. An exception from the request passes on to the caller; only
    // a wrong shape becomes an empty result.
    const Json reply = co_await ventas->obtenerFactura(ventaId);
    const Json &venta = valueAt(reply, "venta");
    const Json &empresa = valueAt(reply, "empresa");
    if (!venta.is_object() || !(empresa.is_null() || empresa.is_object()))
        co_return std::nullopt;
    // Both parts are copied out here, as the reply ends with this coroutine.
    co_return FacturaReply { venta, empresa };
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

    // The previewers exist before the page does, without a parent, so printPreview() and
    // pdfPreview() return a widget in every state. buildLoadedPage() later moves them into their
    // cards.
    m_printPreview = new PdfPreviewWidget;
    m_printPreview->setObjectName(QStringLiteral("printPreview"));
    m_pdfPreview = new PdfPreviewWidget;
    m_pdfPreview->setObjectName(QStringLiteral("pdfPreview"));
    // Sale 412 gives "factura_412.pdf", the same name for both previewers.
    const QString documentName = QStringLiteral("factura_") + QString::number(m_ventaId) + QStringLiteral(".pdf");
    m_printPreview->setDocumentName(documentName);
    m_pdfPreview->setDocumentName(documentName);
    // Needs m_bar and m_stack, so it comes after both are made.
    showState();
    // The returned tasks are dropped on purpose: a QCoro task starts running when called and goes
    // on without being awaited. The two loads may end in either order.
    loadFactura();
    loadPrintOptions();
}

FacturaScreen::~FacturaScreen()
{
    // The previews belong to the loaded page once it is built.
    if (!m_loadedPage) {
        // Until then they have no parent, so nothing else would delete them.
        delete m_printPreview;
        delete m_pdfPreview;
    }
}

QString FacturaScreen::ventaIdText() const
{
    return QString::number(m_ventaId);
}

// Only the exact text "Factura" gives that title; another value, or one that is not a string,
// gives "Comprobante". The number is the id in the loaded sale, not m_ventaId.
QString FacturaScreen::titleText() const
{
    const Json venta = m_venta.value_or(Json());
    const Json &tipo = valueAt(venta, "tipo_documento");
    const bool factura = tipo.is_string() && tipo.get<std::string>() == "Factura";
    return (factura ? QStringLiteral("Factura") : QStringLiteral("Comprobante")) + QStringLiteral(" #")
        + readString(valueAt(venta, "id"));
}

// Without a session the answer is no. It decides both whether the action is listed and whether
// openAjustePagosDialog() goes on.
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
    // Set before the request starts, so a reload also shows the loading state, and isLoaded() is
    // false until the answer comes, which holds back the corrections that check it.
    m_loading = true;
    m_failed = false;
    showState();
    // The callback puts the preview refresh into this holder, and thenNext() joins it to the load,
    // so the returned task covers both.
    const action_steps::Next next = action_steps::makeNext();
    auto load = m_loadLoader->run(
        fetchFactura(m_deps.ventas, m_ventaId), [this, next](Outcome<std::optional<FacturaReply>> outcome) {
            // A failed request and a reply of the wrong shape both end in the
            // failure page with its "Reintentar".
            if (outcome.ok() && outcome.get()) {
                // Sale and company are replaced together. After a failed reload the old pair stays
                // in memory, but m_failed keeps it from being shown or counted as loaded.
                m_venta = std::move(outcome.get()->venta);
                m_empresa = std::move(outcome.get()->empresa);
                m_failed = false;
            } else {
                m_failed = true;
            }
            // The flags must be final before showState() reads them, and showState() comes before
            // the refresh so that the page already exists when the previews are filled.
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
            // Converted before it is held, since printOptions() promises the template as 1 or 2.
            stored.posTemplate = heldTicketTemplate(stored.posTemplate);
            m_options = stored;
            // When the sale is not there yet, nothing is refreshed here: loadFactura() does it
            // later and finds these options already in m_options.
            if (isLoaded())
                *next = refreshPreviews();
        });
    return action_steps::thenNext(std::move(load), next);
}

void FacturaScreen::showState()
{
    // Loading is tested first, so a retry hides the earlier failure. The bar keeps its title
    // meanwhile.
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
    // The page may be built in a window that is already shown, where no resize or show event would
    // follow to arrange it.
    relayout();
}

// Runs once. It leaves the body without a layout, which the first relayout() supplies, so the two
// must follow each other. From here on the page owns the previewers, which is what the destructor
// tests.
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
    // The window's size, not this widget's, decides between desktop and narrow; the panel's own
    // width then decides whether the cards stand side by side.
    const QWidget *win = window();
    const bool desktop = factura_layout::isDesktop(win->width());
    const int cardHeight = factura_layout::previewHeight(desktop, win->height()) + cardTitleHeight;
    QWidget *body = m_loadedPage->findChild<QWidget *>(QStringLiteral("facturaBody"));
    // m_actionsBuilt forces the first pass: m_layoutDesktop starts as false, so a narrow window
    // would otherwise look unchanged and get no actions.
    if (!m_actionsBuilt || desktop != m_layoutDesktop) {
        m_actionsBuilt = true;
        m_layoutDesktop = desktop;
        // A widget takes one layout at a time, so the old one must go before a new one is set on
        // the body. Deleting a layout leaves its widgets alive, so the previews panel stays and is
        // placed again.
        delete body->layout();
        // Takes its buttons or its menu, and their connections, along. On the first pass the
        // pointer is null and nothing happens.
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
                // Copied out of the item, because the list is gone when this method returns while
                // the button may be clicked much later.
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
    // Outside the rebuild, because the height changes with the window even when the arrangement
    // stays. The cast holds as buildLoadedPage() is the one place that sets this pointer, to a
    // PreviewsPanel.
    static_cast<PreviewsPanel *>(m_previewsPanel)->setDesktop(desktop, cardHeight);
}

void FacturaScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Before the first show the widget may not yet be in its final window, so the sizes are read again
// here.
void FacturaScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

// The order here is the order on screen, for the desktop buttons and the narrow menu alike.
// Permissions are read at each call, so the list shown reflects them as of the last rebuild in
// relayout().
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
