#include "screens/ventas/pos_screen_parts.h"

#include "core/guarded_launch.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/sale_loaders.h"
#include "screens/ventas/pos/sale_saver.h"
#include "screens/ventas/pos_frame.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos_screen {

QWidget *makeCatalogo(SaleModel *, SalePolicy::Screen, const PosScreenDeps &, QWidget *parent)
{
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("catalogo"));
    auto *column = new QVBoxLayout(pane);
    column->addWidget(new QLabel(QStringLiteral("Catálogo"), pane));
    column->addStretch();
    return pane;
}

void feedCatalogo(QWidget *, SaleEditorLoader *, PosFrame *) { }

void showMessages(QWidget *screen, SaleEditorLoader *loader, SaleSaver *saver, QWidget *)
{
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
    QObject::connect(cart->saveButton(), &QPushButton::clicked, cart, [cart, guard] {
        if (guard && cart->saveButton()->isEnabled())
            launchGuarded(cart, guard->crearVenta(), [](Outcome<void>) {});
    });
    cart->invoiceButton()->hide();
    cart->addPagoButton()->hide();
    cart->suppliesButton()->hide();
}

void followSaver(QWidget *screen, SaleSaver *saver, Router *router)
{
    if (!router)
        return;
    QPointer<Router> guard(router);
    QObject::connect(saver, &SaleSaver::navigate, screen, [screen, guard](const QString &route) {
        if (guard)
            launchGuarded(screen, guard->push(route), [](Outcome<void>) {});
    });
}

} // namespace pos_screen
