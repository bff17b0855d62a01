/*
 * Builds the new-sale page in its constructor and then lets signals run it. One SaleModel is
 * shared by the loader, the saver and both panes, so a change made by one is seen by the others
 * through the model. Creation order matters: the model comes first, the panes need the saver, and
 * the helpers need the objects they connect. Loading starts last, once every connection that
 * listens to the loader is in place.
 */
#include "screens/ventas/pos_screen.h"

#include "core/guarded_launch.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/combos_picker.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_saver.h"
#include "screens/ventas/pos_frame.h"
#include "screens/ventas/pos_screen_parts.h"
#include "screens/ventas/pos_screen_state.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/leave_guard.h"

#include <memory>

#include <QPointer>
#include <QVBoxLayout>

PosScreen::PosScreen(PosScreenDeps deps, Start start, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("pos"));
    const std::shared_ptr<VentasService> ventas = m_deps.services.ventas;
    m_model = new SaleModel(SalePolicy::newSale(), ventas, this);
    // Only the cart pane is handed this lock; the loader and the saver get nullptr in its place.
    // Sale id 0 lies below 1, the first id that offersQuotation counts as a stored sale.
    m_noLock = new SaleEditLock(
        ventas, 0, std::make_shared<SystemLockClock>(), std::make_unique<ManualHeartbeatTimer>(), this);
    m_loader = new SaleEditorLoader(m_model, nullptr, m_deps.services, pos_screen::userIdOf(m_deps.session), this);
    // Either part is enough: a customer without lines, or lines without a customer. This has to
    // come before start(), and start.items is moved from here, so it must not be read afterwards.
    if (!start.items.is_null() || start.clienteId)
        m_loader->setStartingCart(std::move(start.items), start.clienteId);
    m_saver = new SaleSaver(m_model, nullptr, ventas, false, this);
    // The saver passes the cancel label before the ok label, while ConfirmTexts takes ok first;
    // keeping the arguments in the same order would swap the two buttons' texts.
    m_saver->setConfirmer([this](QString title, QString text, QString cancel, QString ok) {
        return confirm(this, ConfirmTexts { std::move(title), std::move(text), std::move(ok), std::move(cancel) });
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("POS"), this);
    column->addWidget(m_bar);

    m_catalogo = pos_screen::makeCatalogo(m_model, SalePolicy::Screen::NewSale, m_deps, this);
    cart_panel::Flags flags;
    flags.puedeDarDescuento = pos_screen::puedeDarDescuento(m_deps.session);
    flags.esAdmin = pos_screen::esAdmin(m_deps.session);
    // Created without a parent; the PosFrame made below takes ownership of it.
    m_cart = new CartPanel(m_model, m_noLock, m_saver, flags);
    m_cart->setImages(m_deps.images);
    pos_screen::useForNewSale(m_cart, m_saver);
    m_frame = new PosFrame(m_model, m_catalogo, m_cart, this);
    column->addWidget(m_frame, 1);

    pos_screen::feedCatalogo(m_catalogo, m_loader, m_frame);
    pos_screen::reserveTaxRows(m_cart, m_loader);
    pos_screen::showMessages(this, m_loader, m_saver, m_catalogo);
    pos_screen::followSaver(this, m_saver, m_deps.router, m_frame);
    pos_screen::bindCommands(this, m_frame, m_catalogo, m_cart);
    m_combos = new CombosCache(m_deps.combos, this);
    pos_screen::openDialogs(this, m_model, m_catalogo, m_loader, m_combos, m_deps);

    // Leaving a cart not yet stored asks first. A stored sale empties the
    // cart, and what the emptied cart keeps (its tip) was stored with it: the
    // page it opens next leaves this one without a question.
    auto clean = std::make_shared<QString>(pos_screen::typedSale(*m_model));
    // Both lambdas share one string, so the text set here is the one the guard compares with. An
    // emptied cart that keeps a tip of 20 gives "0;0;20" on both sides, and nothing is asked.
    connect(m_saver, &SaleSaver::navigate, this, [this, clean] { *clean = pos_screen::typedSale(*m_model); });
    leave_guard::watch(this,
        [model = QPointer<SaleModel>(m_model), clean] { return model && pos_screen::typedSale(*model) != *clean; });

    launchGuarded(this, m_loader->start(), [](Outcome<void>) {});
}

PosScreen::~PosScreen()
{
    // Done here because the saver and the model are child objects, deleted only later by the base
    // destructor, after m_deps is already gone.
    m_saver->close();
}
