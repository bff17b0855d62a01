/*
 * Joins the screens' objects by signals and keeps no state outside the lambdas it connects. Loaded
 * lists flow from the loader into the panes, button presses start coroutines through
 * launchGuarded, and the saver's results go out to toasts and the router. Several functions also
 * apply the current value right after connecting, since a signal tells only of later changes.
 * Captured QPointers are tested before use, because a loader, lock or router may be gone by the
 * time a button is pressed.
 */
#include "screens/ventas/pos_screen_parts.h"

#include "core/guarded_launch.h"
#include "screens/ventas/pos/buscar_cliente_dialog.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/combos_picker.h"
#include "screens/ventas/pos/crear_cliente_rapido_dialog.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_loaders.h"
#include "screens/ventas/pos/sale_saver.h"
#include "screens/ventas/pos/supplies_actions.h"
#include "screens/ventas/pos_frame.h"
#include "ui/frames/standard_actions.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QPushButton>

namespace {

// Gives openSupplies a task to return when the loader is gone; the co_return is what makes this a
// coroutine that ends with nothing done.
QCoro::Task<void> noReload()
{
    co_return;
}

} // namespace

namespace pos_screen {

// Builds a text meant for comparing, not for parsing. Two units of product 7 and a payment of 50
// by "efectivo" without a reference give "l7x2;pefectivo=50.00/;0;0;0". The order of lines and
// payments counts: the same lines in another order read as a change.
QString typedSale(const SaleModel &model)
{
    QStringList parts;
    for (const CartItem &item : model.items())
        parts << QStringLiteral("l%1x%2").arg(item.producto.id).arg(item.cantidad);
    // Two fixed decimals make 50 and 50.001 the same amount, and a missing reference reads the
    // same as an empty one.
    for (const Pago &pago : model.pagos())
        parts << QStringLiteral("p") + pago.metodo + QLatin1Char('=') + QString::number(pago.monto, 'f', 2)
                + QLatin1Char('/') + pago.referencia.value_or(QString());
    parts << QString::number(model.descuentoGlobal()) << QString::number(model.costoEnvio())
          << QString::number(model.propina());
    return parts.join(QLatin1Char(';'));
}

CatalogoPane *makeCatalogo(SaleModel *model, SalePolicy::Screen screen, const PosScreenDeps &deps, QWidget *parent)
{
    CatalogoPaneConfig config;
    config.screen = screen;
    // Read once, when the pane is built: a permission granted later does not reach this pane.
    config.puedeCrearClientes = puedeCrearClientes(deps.session);
    config.images = deps.images;
    config.backendOrigin = deps.backendOrigin;
    auto *pane = new CatalogoPane(model, std::move(config), parent);
    pane->setObjectName(QStringLiteral("catalogo"));
    return pane;
}

void feedCatalogo(CatalogoPane *pane, SaleEditorLoader *loader, PosFrame *frame)
{
    // The loader tells of any list's change; only the lists that changed
    // are handed on, so a new seller list does not filter the whole
    // catalogue again.
    struct Sent {
        QList<Producto> productos;
        QList<Categoria> categorias;
        QList<mesa_pos::Mesa> mesas;
        Json vendedores;
    };
    // Shared, so that what was last handed on survives from one signal to the next.
    auto sent = std::make_shared<Sent>();
    QPointer<CatalogoPane> guard(pane);
    QObject::connect(loader, &SaleEditorLoader::listsChanged, pane, [guard, loader, sent] {
        if (!guard)
            return;
        // isSharedWith compares storage, not contents, so the test costs the same for a catalogue
        // of any size. Keeping a copy in `sent` makes it reliable: a loader that edits its list in
        // place must detach from the shared storage first. A list read again with equal contents
        // has new storage and is handed on again.
        if (!sent->productos.isSharedWith(loader->productos())) {
            sent->productos = loader->productos();
            guard->setProductos(sent->productos);
        }
        if (!sent->categorias.isSharedWith(loader->categorias())) {
            sent->categorias = loader->categorias();
            guard->setCategorias(sent->categorias);
        }
        if (!sent->mesas.isSharedWith(loader->mesas())) {
            sent->mesas = loader->mesas();
            guard->setMesas(sent->mesas);
        }
        // Json has no such storage test, so the seller list is compared by value. `sent` starts as
        // null, so a list that is still null is not handed on.
        if (sent->vendedores != loader->vendedores()) {
            sent->vendedores = loader->vendedores();
            guard->setVendedores(sent->vendedores);
        }
    });
    QObject::connect(frame, &PosFrame::windowWidthChanged, pane, &CatalogoPane::setWindowWidth);
    // The signal speaks only of later changes, so the pane gets its starting width here.
    pane->setWindowWidth(frame->window()->width());
}

void reserveTaxRows(CartPanel *cart, SaleEditorLoader *loader)
{
    // The loader can be captured as a plain pointer because it is the sender: the connection ends
    // with it.
    QObject::connect(loader, &SaleEditorLoader::listsChanged, cart,
        [cart, loader] { cart->setTaxRowsRoom(cart_panel::taxKinds(loader->productos())); });
    cart->setTaxRowsRoom(cart_panel::taxKinds(loader->productos()));
}

void showMessages(QWidget *screen, SaleEditorLoader *loader, SaleSaver *saver, CatalogoPane *catalogo)
{
    // The screen is the context of all four connections, so they end with it and no toast is
    // requested over a destroyed screen.
    QObject::connect(catalogo, &CatalogoPane::toast, screen, [screen](const QString &text, bool error) {
        ToastService::show(screen, text, error ? ToastKind::Error : ToastKind::Plain);
    });
    QObject::connect(loader, &SaleEditorLoader::errorMessage, screen,
        [screen](const QString &text) { ToastService::show(screen, text, ToastKind::Error); });
    QObject::connect(loader, &SaleEditorLoader::successMessage, screen,
        [screen](const QString &text) { ToastService::show(screen, text, ToastKind::Success); });
    QObject::connect(saver, &SaleSaver::message, screen, [screen](const QString &text, SaleSaver::Tone tone) {
        // An unknown outcome is neither: its text tells the cashier to check the sales list.
        const ToastKind kind = tone == SaleSaver::Tone::Error ? ToastKind::Error
            : tone == SaleSaver::Tone::Success                ? ToastKind::Success
                                                              : ToastKind::Plain;
        ToastService::show(screen, text, kind);
    });
}

void useForNewSale(CartPanel *cart, SaleSaver *saver)
{
    // The panel's own "Guardar" stores an editor's sale; here it creates one.
    QObject::disconnect(cart->saveButton(), &QPushButton::clicked, cart, nullptr);
    QPointer<SaleSaver> guard(saver);
    // Must follow the disconnect above: that call drops every clicked connection whose receiver is
    // the cart, and this one has the cart as its context too.
    QObject::connect(cart->saveButton(), &QPushButton::clicked, cart, [cart, guard] {
        if (guard && cart->saveButton()->isEnabled())
            launchGuarded(cart, guard->crearVenta(), [](Outcome<void>) {});
    });
    // An explicit hide() outlasts the parent's show(), so these buttons do not come back when the
    // page appears.
    cart->invoiceButton()->hide();
    cart->addPagoButton()->hide();
    cart->suppliesButton()->hide();
}

void openDialogs(QWidget *screen, SaleModel *model, CatalogoPane *catalogo, SaleEditorLoader *loader,
    CombosCache *combos, const PosScreenDeps &deps)
{
    QObject::connect(combos, &CombosCache::loadingChanged, catalogo, &CatalogoPane::setCombosLoading);
    catalogo->setCombosLoading(combos->loading());
    QObject::connect(catalogo, &CatalogoPane::buscarClienteRequested, screen,
        [screen, model] { launchGuarded(screen, buscarCliente(screen, model), [](Outcome<void>) {}); });
    // The service and the permission are copied into the lambda below, since `deps` is a reference
    // that the presses may outlive.
    const std::shared_ptr<ClientesService> clientes = deps.services.clientes;
    const bool allowed = puedeCrearClientes(deps.session);
    QPointer<SaleEditorLoader> guardLoader(loader);
    QObject::connect(
        catalogo, &CatalogoPane::nuevoClienteRequested, screen, [screen, model, clientes, allowed, guardLoader] {
            // A customer the backend stored but whose record could not be read
            // (or an unknown outcome) is found by reading the list again.
            auto reload = [screen, guardLoader] {
                // Tested when the reload is asked for, not when the dialog opens: the loader may
                // have gone while the dialog waited.
                if (guardLoader)
                    launchGuarded(screen, guardLoader->obtenerClientes(), [](Outcome<void>) {});
            };
            launchGuarded(screen, crearClienteRapido(screen, model, clientes, allowed, reload), [](Outcome<void>) {});
        });
    QObject::connect(catalogo, &CatalogoPane::agregarComboRequested, screen, [screen, model, combos, guardLoader] {
        if (!guardLoader)
            return;
        // The products are read at the press, so the picker gets the catalogue as it stands then,
        // not as it was when the screen was built.
        launchGuarded(
            screen, abrirSelectorCombos(screen, model, combos, guardLoader->productos()), [](Outcome<void>) {});
    });
}

void openSupplies(QWidget *screen, CartPanel *cart, SaleEditorLoader *loader, SaleEditLock *lock,
    std::shared_ptr<InsumosService> insumos)
{
    QPointer<SaleEditorLoader> guardLoader(loader);
    QPointer<SaleEditLock> guardLock(lock);
    // A plain lambda that hands back another coroutine's task, so its own captures are not needed
    // once the call returns. The explicit return type lets both branches return a task.
    const supplies_actions::Reload reload = [guardLoader]() -> QCoro::Task<void> {
        if (guardLoader)
            return guardLoader->cargarInsumosEntregados();
        return noReload();
    };
    // The delivered list follows every read of it.
    QObject::connect(loader, &SaleEditorLoader::listsChanged, cart,
        [cart, loader] { cart->setInsumosEntregados(loader->insumosEntregados()); });
    cart->setInsumosEntregados(loader->insumosEntregados());
    QObject::connect(cart, &CartPanel::suppliesRequested, screen, [screen, guardLock, insumos, reload] {
        if (!guardLock)
            return;
        // The sale id is asked of the lock at each press rather than captured, so the dialog works
        // on the id the lock holds at that moment.
        launchGuarded(screen,
            supplies_actions::abrirDialogoInsumos(screen, insumos, guardLock->ventaIdOperativo(), reload),
            [](Outcome<void>) {});
    });
    QObject::connect(cart, &CartPanel::eliminarInsumoRequested, screen, [screen, insumos, reload](const Json &entry) {
        launchGuarded(
            screen, supplies_actions::eliminarInsumoEntregado(screen, insumos, entry, reload), [](Outcome<void>) {});
    });
}

void bindCommands(QWidget *screen, PosFrame *frame, CatalogoPane *catalogo, CartPanel *cart)
{
    QAction *buscar = standard_actions::make(StandardCommand::Buscar, screen);
    // The sheet is closed first because it is a window of its own; the search box would otherwise
    // take the focus behind it.
    QObject::connect(buscar, &QAction::triggered, catalogo, [frame, catalogo] {
        frame->closeCartSheet();
        catalogo->focusSearch();
    });
    QAction *guardar = standard_actions::make(StandardCommand::Guardar, screen, {}, cart->saveButton()->text());
    QObject::connect(guardar, &QAction::triggered, cart, [cart] {
        QPushButton *save = cart->saveButton();
        // isVisibleTo(cart) asks whether the button would show if the cart did, so the key still
        // works in the narrow layout while the cart pane is out of sight. click() runs whatever
        // the button is connected to: crearVenta on the new-sale screen, the panel's own save in
        // the editor.
        if (save->isVisibleTo(cart) && save->isEnabled())
            save->click();
    });
    frame->shareShortcuts(screen);
}

void followSaver(QWidget *screen, SaleSaver *saver, Router *router, PosFrame *frame)
{
    // Without a router nothing is connected, so the saver's navigate does not close the sheet
    // either.
    if (!router)
        return;
    QPointer<Router> guard(router);
    QPointer<PosFrame> guardFrame(frame);
    QObject::connect(saver, &SaleSaver::navigate, screen, [screen, guard, guardFrame](const QString &route) {
        if (guardFrame)
            guardFrame->closeCartSheet();
        if (guard)
            launchGuarded(screen, guard->push(route), [](Outcome<void>) {});
    });
}

} // namespace pos_screen
