#include "screens/ventas/poseditar_screen.h"

#include "core/guarded_launch.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/combos_picker.h"
#include "screens/ventas/pos/pago_dialog.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_saver.h"
#include "screens/ventas/pos_frame.h"
#include "screens/ventas/pos_screen_parts.h"
#include "screens/ventas/pos_screen_state.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_wait.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/leave_guard.h"
#include "ui/router.h"

#include <QAction>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// "Venta en edición": the backend gave the sale's lock to someone else.
// `parent` is read only before the wait.
QCoro::Task<void> avisarVentaEnEdicion(QWidget *parent, QString message)
{
    auto *box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Venta en edición"), message, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("ventaEnEdicion"));
    box->addButton(QStringLiteral("Entendido"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    co_await openAndWait(box);
}

cart_panel::Flags cartFlags(const PosEditarScreen::Flags &flags, const AuthService *session)
{
    cart_panel::Flags out;
    out.esApartado = flags.esApartado;
    out.esVentaRapida = flags.esVentaRapida;
    out.puedeDarDescuento = pos_screen::puedeDarDescuento(session);
    out.esAdmin = pos_screen::esAdmin(session);
    return out;
}

} // namespace

PosEditarScreen::PosEditarScreen(PosScreenDeps deps, qint64 ventaId, Flags flags, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_flags(flags)
{
    setObjectName(QStringLiteral("posEditar"));
    const std::shared_ptr<VentasService> ventas = m_deps.services.ventas;
    m_model = new SaleModel(SalePolicy::editor(), ventas, this);
    std::shared_ptr<LockClock> clock = m_deps.lockClock ? m_deps.lockClock : std::make_shared<SystemLockClock>();
    std::unique_ptr<HeartbeatTimer> timer
        = m_deps.heartbeat ? m_deps.heartbeat() : std::make_unique<QtHeartbeatTimer>();
    m_lock = new SaleEditLock(ventas, ventaId, std::move(clock), std::move(timer), this);
    m_lock->setLostLockPresenter([this](const QString &message) { return avisarVentaEnEdicion(this, message); });
    m_loader = new SaleEditorLoader(m_model, m_lock, m_deps.services, pos_screen::userIdOf(m_deps.session), this);
    m_saver = new SaleSaver(m_model, m_lock, ventas, flags.esApartado, this);
    m_saver->setConfirmer([this](QString title, QString text, QString cancel, QString ok) {
        return confirm(this, ConfirmTexts { std::move(title), std::move(text), std::move(ok), std::move(cancel) });
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QString(), this);
    m_cotizacion = m_bar->addCommand(
        QStringLiteral("picture_as_pdf"), QStringLiteral("Imprimir cotización (carta)"), QStringLiteral("cotizacion"));
    m_cotizacion->setToolTip(QStringLiteral("Imprimir cotización (carta)"));
    connect(m_cotizacion, &QAction::triggered, this, &PosEditarScreen::abrirCotizacion);
    standard_actions::bindShortcut(m_cotizacion, StandardCommand::Imprimir, this);
    // A layaway is opened from the layaways' list, also in place of it
    // ("Agregar Apartado"): its way back returns to the page below, else to the list.
    if (flags.esApartado && m_deps.router) {
        QPointer<Router> router = m_deps.router;
        m_bar->setBackAction([router] {
            if (router)
                router->back(QStringLiteral("/apartados"));
        });
    }
    column->addWidget(m_bar);

    m_catalogo = pos_screen::makeCatalogo(m_model, SalePolicy::Screen::Editor, m_deps, this);
    m_cart = new CartPanel(m_model, m_lock, m_saver, cartFlags(m_flags, m_deps.session));
    m_cart->setImages(m_deps.images);
    m_frame = new PosFrame(m_model, m_catalogo, m_cart);
    m_stack = new LoadStateStack(this);
    m_stack->setContent(m_frame);
    m_stack->setRetry([this] { reintentarCarga(); });
    column->addWidget(m_stack, 1);

    pos_screen::feedCatalogo(m_catalogo, m_loader, m_frame);
    pos_screen::reserveTaxRows(m_cart, m_loader);
    pos_screen::showMessages(this, m_loader, m_saver, m_catalogo);
    pos_screen::followSaver(this, m_saver, m_deps.router, m_frame);
    pos_screen::bindCommands(this, m_frame, m_catalogo, m_cart);
    m_combos = new CombosCache(m_deps.combos, this);
    pos_screen::openDialogs(this, m_model, m_catalogo, m_loader, m_combos, m_deps);
    connect(m_cart, &CartPanel::addPagoRequested, this, &PosEditarScreen::agregarPago);
    pos_screen::openSupplies(this, m_cart, m_loader, m_lock, m_deps.services.insumos);
    connect(m_lock, &SaleEditLock::changed, this, &PosEditarScreen::refreshBar);
    connect(m_lock, &SaleEditLock::leaveRequested, this, &PosEditarScreen::leave);
    connect(m_model, &SaleModel::changed, this, &PosEditarScreen::refreshLoadState);
    // Back in the foreground: one heartbeat at once, as the lock's time may have run on.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_lock->appResumed();
    });
    refreshBar();
    refreshLoadState();

    // Leaving with lines or payments typed and not saved asks first; the
    // sale as read, or as just saved, is the starting point.
    m_cleanSale = pos_screen::typedSale(*m_model);
    connect(m_model, &SaleModel::changed, this, [this, seen = m_model->saleLoad()]() mutable {
        if (m_model->saleLoad() != seen && m_model->saleLoad() == SaleModel::SaleLoad::Loaded)
            m_cleanSale = pos_screen::typedSale(*m_model);
        seen = m_model->saleLoad();
    });
    // What a press sends is the sale as it stood when pressed; once the
    // backend confirmed it, that is what leaving compares against.
    connect(m_saver, &SaleSaver::busyChanged, this, [this](bool busy) {
        if (busy)
            m_sentSale = pos_screen::typedSale(*m_model);
    });
    connect(m_saver, &SaleSaver::stored, this, [this] { m_cleanSale = m_sentSale; });
    connect(m_saver, &SaleSaver::navigate, this, [this] { m_cleanSale = pos_screen::typedSale(*m_model); });
    leave_guard::watch(
        this, [this] { return !m_closing && m_model->mayWrite() && pos_screen::typedSale(*m_model) != m_cleanSale; });

    launchGuarded(this, m_loader->start(), [](Outcome<void>) {});
}

PosEditarScreen::~PosEditarScreen()
{
    m_closing = true;
    disconnect(qApp, nullptr, this, nullptr);
    m_saver->close();
    // Stops the heartbeat and gives a held lock up once, without waiting.
    m_lock->close();
}

void PosEditarScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The quick sale is for the next customer: back on it after its sale was
    // invoiced (its own button, or back from the invoice), it starts empty.
    if (event->spontaneous() || !m_flags.esVentaRapida || !m_model->facturada() || !m_deps.router)
        return;
    QPointer<Router> router = m_deps.router;
    QTimer::singleShot(0, router, [router] {
        if (router)
            router->requestReplace(QStringLiteral("/ventas/rapida"));
    });
}

void PosEditarScreen::refreshBar()
{
    m_bar->setTitle(cart_panel::title(*m_model, *m_lock, cartFlags(m_flags, nullptr)));
    m_cotizacion->setVisible(pos_screen::offersQuotation(m_lock->ventaIdOperativo()));
}

void PosEditarScreen::refreshLoadState()
{
    switch (m_model->saleLoad()) {
    case SaleModel::SaleLoad::Loading:
        if (m_stack->state() != LoadStateStack::State::Loading)
            m_stack->showLoading();
        break;
    case SaleModel::SaleLoad::Failed:
        if (m_stack->state() != LoadStateStack::State::Failed)
            m_stack->showFailed(m_model->saleLoadError());
        break;
    case SaleModel::SaleLoad::NotNeeded:
    case SaleModel::SaleLoad::Loaded:
        if (m_stack->state() != LoadStateStack::State::Content)
            m_stack->showContent();
        break;
    }
}

void PosEditarScreen::reintentarCarga()
{
    launchGuarded(this, m_loader->cargarVenta(), [](Outcome<void>) {});
}

void PosEditarScreen::abrirCotizacion()
{
    const qint64 id = m_lock->ventaIdOperativo();
    if (!pos_screen::offersQuotation(id) || !m_deps.router)
        return;
    m_frame->closeCartSheet();
    // The editor's sales service, and no currency choice: the sale's own currency.
    launchGuarded(
        this, m_deps.router->push(pos_screen::quotationRoute(id), pos_screen::quotationExtra()), [](Outcome<void>) {});
}

void PosEditarScreen::leave()
{
    if (m_closing || !m_deps.router)
        return;
    m_deps.router->back(QStringLiteral("/ventas"));
}

void PosEditarScreen::agregarPago()
{
    launchGuarded(this, PagoDialog::ask(this, m_model, m_deps.files), [this](Outcome<bool> outcome) {
        // Paid in full: the next step of the sale is the invoice.
        QPushButton *invoice = m_cart->invoiceButton();
        if (outcome.ok() && outcome.get() && m_model->faltanteCents() <= 0 && invoice->isVisible()
            && invoice->isEnabled())
            invoice->setFocus(Qt::OtherFocusReason);
    });
}
