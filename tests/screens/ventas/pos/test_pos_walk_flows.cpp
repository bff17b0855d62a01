// What a cashier met at the till: a question to discard a sale already
// stored with a tip, "Facturar" sliding away when the first payment came,
// and a sale that could not be made with the keyboard alone.
#include "app/routes/program_routes.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "pos_keyboard.h"
#include "pos_replies.h"
#include "screens/ventas/pos/cart_lines_cantidad_dialog.h"
#include "screens/ventas/pos/cart_lines_view.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/catalogo_grid.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/pago_dialog.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_saver.h"
#include "screens/ventas/pos_frame.h"
#include "screens/ventas/pos_screen.h"
#include "screens/ventas/venta_rapida_screen.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/bottom_sheet.h"
#include "ui/confirm_dialog.h"
#include "ui/leave_guard.h"
#include "ui/route_pages.h"
#include "ui/router.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using namespace pos_keyboard;

// A click on the n-th card the catalogue shows, once the products have come.
bool tapCardAt(CatalogoPane *catalogo, int position)
{
    if (!QTest::qWaitFor([&] { return catalogo->shownProducts().size() > position; }, 5000))
        return false;
    CatalogoGrid *grid = catalogo->grid();
    grid->scrollTo(grid->gridModel()->indexOfShown(position));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(position).center());
    return true;
}

// Where a button stands in the window, as the pointer would find it.
QPoint placeOf(const QWidget *button)
{
    return button->mapTo(button->window(), QPoint(0, 0));
}

// Where it stands once the layout has come to rest: the same for a while.
QPoint settledPlaceOf(const QWidget *button)
{
    QPoint last = placeOf(button);
    for (int still = 0; still < 5;) {
        QTest::qWait(20);
        const QPoint now = placeOf(button);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

// Tab until `target` has the focus, pressing Enter on `opener` when the
// focus meets it on the way (the cart's button opens the cart's window);
// false when the focus goes round without meeting it.
bool tabTo(QWidget *target, QWidget *opener = nullptr)
{
    for (int presses = 0; presses < 40; ++presses) {
        if (focused() == target)
            return true;
        if (opener && focused() == opener && opener->isVisible()) {
            press(Qt::Key_Return);
            if (!QTest::qWaitFor([&] { return focused() != opener; }, 5000))
                return false;
            continue;
        }
        if (!press(Qt::Key_Tab))
            return false;
    }
    return focused() == target;
}

// Where the focus goes on `count - 1` presses of Tab (with `modifiers`),
// from where it is.
QList<QWidget *> tabWalk(Qt::KeyboardModifiers modifiers, int count)
{
    QList<QWidget *> seen { focused() };
    for (int i = 1; i < count; ++i) {
        press(Qt::Key_Tab, modifiers);
        seen << focused();
    }
    return seen;
}

// The walk of `stops` from its first one, backwards round to it again.
QList<QWidget *> backwards(const QList<QWidget *> &stops)
{
    QList<QWidget *> back { stops.first() };
    for (auto it = stops.crbegin(); it != stops.crend(); ++it)
        back << *it;
    return back;
}

// The visible dialog of this type, once it has the focus.
template<typename T> T *dialogWithFocus()
{
    T *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                for (T *dialog : top->findChildren<T *>()) {
                    if (dialog->isVisible() && dialog->isAncestorOf(focused()))
                        found = dialog;
                }
            }
            return found != nullptr;
        },
        5000);
    return found;
}

struct TillProgram {
    ThemeNotifier theme;
    std::unique_ptr<Router> router;

    TillProgram(Testbed &bed, QSize size)
        : theme(bed.prefs)
    {
        bed.prefs->setBool(route_locations::tourViewedKey, true);
        auto ventas = std::make_shared<VentasService>(bed.client);
        router = std::make_unique<Router>(bed.session.get(), bed.prefs);
        router->setSharedClient(bed.client);
        router->setRoutes(programRouteTable({ ventas, bed.print, &theme }).routes());
        router->view()->resize(size);
        router->view()->show();
    }

    // The quick sale opened in the program's window, made active; null when
    // it did not open or the window was not activated.
    VentaRapidaScreen *quickSale()
    {
        runTask(router->go(QStringLiteral("/ventas/rapida")));
        if (!activate(router->view()))
            return nullptr;
        return qobject_cast<VentaRapidaScreen *>(router->currentPage());
    }
};

} // namespace

class PosWalkFlowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    void init()
    {
        bed.reset();
        pos_replies::scriptLoads(bed);
    }
    void cleanup()
    {
        QTest::qWait(30);
        // The program's windows go now, not during the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A sale stored with a tip: the emptied cart keeps the tip, and that is
    // no unsaved input, so leaving it asks nothing; a new line asks again.
    void leavingAfterAStoreWithATipAsksNothing()
    {
        pos_replies::scriptSaleWrites(bed, 61);
        TillProgram program(bed, { 1100, 700 });
        runTask(program.router->go(QStringLiteral("/ventas/pos")));
        QPointer<PosScreen> screen = qobject_cast<PosScreen *>(program.router->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        QVERIFY(tapCardAt(screen->catalogo(), 0));
        screen->model()->setPropina(10.5);
        QTest::mouseClick(screen->cartPanel()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/ventas"));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);

        QVERIFY(screen->model()->items().isEmpty());
        QCOMPARE(screen->model()->propina(), 10.5);
        QVERIFY(!leave_guard::hasChanges(screen));
        QVERIFY(tapCardAt(screen->catalogo(), 1));
        QVERIFY(leave_guard::hasChanges(screen));
        screen->model()->clearCart();
        QVERIFY(!leave_guard::hasChanges(screen));
        program.router->open(QStringLiteral("/ventas/rapida"));
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/ventas/rapida"));
    }

    // The first payment of a sale with more lines than the pane shows at
    // once must not push "Facturar" from under the pointer.
    void theInvoiceButtonStaysPutWhenAPaymentIsAdded_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("two lines") << 2;
        QTest::newRow("three lines") << 3;
        QTest::newRow("five lines") << 5;
    }
    void theInvoiceButtonStaysPutWhenAPaymentIsAdded()
    {
        QFETCH(int, lines);
        TillProgram program(bed, { 1100, 560 });
        runTask(program.router->go(QStringLiteral("/ventas/rapida")));
        auto *screen = qobject_cast<VentaRapidaScreen *>(program.router->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        for (int i = 0; i < lines; ++i)
            QVERIFY(tapCardAt(screen->catalogo(), i));
        QTRY_COMPARE(screen->model()->items().size(), lines);
        QPushButton *invoice = screen->cartPanel()->invoiceButton();
        const QPoint before = settledPlaceOf(invoice);

        Pago efectivo;
        efectivo.metodo = QStringLiteral("Efectivo");
        efectivo.monto = screen->model()->totalCobro();
        screen->model()->addPago(efectivo);
        QCOMPARE(settledPlaceOf(invoice), before);
    }

    // Pressed, the buttons turn busy: the focus they would hold moves on
    // down the pane, and the pane then scrolled after it, so that a second
    // press at "Guardar" found "Facturar" under the pointer.
    void aPressedButtonDoesNotScrollThePane()
    {
        pos_replies::scriptSaleWrites(bed, 62);
        TillProgram program(bed, { 1100, 560 });
        QVERIFY(activate(program.router->view()));
        runTask(program.router->go(QStringLiteral("/ventas/rapida")));
        auto *screen = qobject_cast<VentaRapidaScreen *>(program.router->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        for (int i = 0; i < 3; ++i)
            QVERIFY(tapCardAt(screen->catalogo(), i));
        QPushButton *save = screen->cartPanel()->saveButton();
        QTRY_VERIFY(save->isEnabled());
        const QPoint before = settledPlaceOf(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(screen->lock()->ventaIdOperativo(), qint64(62));
        QTRY_VERIFY(save->isEnabled());
        QCOMPARE(settledPlaceOf(save), before);
    }

    // One whole sale by key events alone, from an empty quick sale to
    // "Factura generada": the search, a card, its quantity, a cash payment
    // and the invoice; in a wide window and in one whose cart is a window
    // of its own.
    void aWholeSaleIsMadeWithTheKeyboardAlone_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("800x600, the cart in its window") << QSize(800, 600);
    }
    void aWholeSaleIsMadeWithTheKeyboardAlone()
    {
        QFETCH(QSize, size);
        pos_replies::scriptSaleWrites(bed, 63);
        TillProgram program(bed, size);
        QPointer<VentaRapidaScreen> screen = program.quickSale();
        QVERIFY(screen);
        QStringList told;
        connect(screen->saver(), &SaleSaver::message, this,
            [&told](const QString &text, SaleSaver::Tone) { told << text; });
        CatalogoPane *catalogo = screen->catalogo();
        CartPanel *cart = screen->cartPanel();
        QTRY_VERIFY(catalogo->shownProducts().size() > 1);
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        // Opened, the page gives the focus to the cards (the window active
        // again if the previous program's windows, going, took it away).
        QVERIFY(windowBack(catalogo));
        QTRY_COMPARE(focused(), static_cast<QWidget *>(catalogo->grid()));

        // Ctrl+F: the search; a name typed; Down into the cards; Enter adds one.
        QVERIFY(press(Qt::Key_F, Qt::ControlModifier));
        QTRY_COMPARE(focused(), catalogo->searchField());
        QVERIFY(type(QStringLiteral("Capuch")));
        QTRY_COMPARE(catalogo->shownProducts().size(), 1);
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focused(), catalogo->grid());
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(screen->model()->items().size(), 1);
        QCOMPARE(screen->model()->items().front().producto.nombre, QStringLiteral("Capuchino"));
        QCOMPARE(screen->model()->items().front().cantidad, 1);

        // Tab to the cart's lines (through the cart's button where the cart
        // is a window); Enter asks for the quantity; 3 and Enter.
        QVERIFY(tabTo(cart->linesView(), screen->frame()->cartButton()));
        QVERIFY(press(Qt::Key_Return));
        auto *cantidad = dialogWithFocus<CantidadItemDialog>();
        QVERIFY(cantidad);
        QVERIFY(type(QStringLiteral("3")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(screen->model()->items().front().cantidad, 3);
        QVERIFY(windowBack(cart));
        QCOMPARE(focused(), static_cast<QWidget *>(cart->linesView()));

        // Tab to "Agregar forma de pago"; Enter; the cash handed over; Enter.
        QVERIFY(tabTo(cart->addPagoButton()));
        QVERIFY(press(Qt::Key_Return));
        auto *pago = dialogWithFocus<PagoDialog>();
        QVERIFY(pago);
        const qint64 faltante = screen->model()->faltanteCents();
        QVERIFY(faltante > 0);
        QVERIFY(type(QString::number(double(faltante) / 100.0, 'f', 2)));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(screen->model()->pagos().size(), 1);
        QCOMPARE(screen->model()->faltanteCents(), qint64(0));
        QVERIFY(windowBack(cart));

        // Nothing left to pay: the focus is on "Facturar"; Enter, and Enter
        // again answers "¿Facturar venta?".
        QTRY_COMPARE(focused(), static_cast<QWidget *>(cart->invoiceButton()));
        QVERIFY(press(Qt::Key_Return));
        auto *confirmar = dialogWithFocus<ConfirmDialog>();
        QVERIFY(confirmar);
        QCOMPARE(confirmar->windowTitle(), QStringLiteral("¿Facturar venta?"));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/ventas/factura/63"));
        QCOMPARE(told, QStringList({ "Venta creada", "Factura generada" }));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/facturar/63"), 1);
        // The cart's window does not stay over the invoice.
        if (screen)
            QVERIFY(!screen->frame()->cartSheet() || !screen->frame()->cartSheet()->isVisible());
    }

    // Tab walks the page in reading order, the catalogue then the cart, and
    // comes round; Shift+Tab walks it back. The parameters' controls are in
    // the walk while they are open, the category chips as one stop.
    void tabWalksThePageInReadingOrder_data()
    {
        QTest::addColumn<bool>("parametros");
        QTest::newRow("parameters closed") << false;
        QTest::newRow("parameters open") << true;
    }
    void tabWalksThePageInReadingOrder()
    {
        QFETCH(bool, parametros);
        TillProgram program(bed, { 1366, 768 });
        auto *screen = program.quickSale();
        QVERIFY(screen);
        CatalogoPane *catalogo = screen->catalogo();
        CartPanel *cart = screen->cartPanel();
        QTRY_VERIFY(catalogo->shownProducts().size() > 1);
        QTRY_VERIFY(!catalogo->chips().isEmpty());
        QVERIFY(tapCardAt(catalogo, 0));
        QTRY_VERIFY(cart->saveButton()->isEnabled());
        QVERIFY(windowBack(catalogo));
        catalogo->parametrosToggle()->setFocus(Qt::TabFocusReason);
        if (parametros) {
            QVERIFY(press(Qt::Key_Space));
            QTRY_VERIFY(catalogo->parametrosAbiertos());
        }

        QList<QWidget *> expected { catalogo->parametrosToggle() };
        if (parametros) {
            QAbstractButton *checkedChip = nullptr;
            for (QAbstractButton *chip : catalogo->chips()) {
                if (chip->isChecked())
                    checkedChip = chip;
            }
            QVERIFY(checkedChip);
            expected << catalogo->searchField() << catalogo->buscarClienteButton() << catalogo->nuevoClienteButton()
                     << catalogo->vendedorField() << catalogo->comboButton() << catalogo->mesaField()
                     << catalogo->tipoDocumentoField() << checkedChip;
        }
        expected << catalogo->grid() << cart->vaciarButton() << cart->linesView()
                 << cart->rowButton(QStringLiteral("envioButton")) << cart->rowButton(QStringLiteral("descuentoButton"))
                 << cart->rowButton(QStringLiteral("propinaButton")) << cart->saveButton() << cart->invoiceButton()
                 << cart->findChild<QComboBox *>() << cart->addPagoButton();
        QVERIFY(!expected.contains(nullptr));

        // Round once and back to the start.
        QCOMPARE(tabWalk(Qt::NoModifier, int(expected.size()) + 1), expected + QList<QWidget *> { expected.first() });
        QCOMPARE(tabWalk(Qt::ShiftModifier, int(expected.size()) + 1), backwards(expected));
    }

    // At 800 by 600 the page's walk ends on the cart's button; Enter on it
    // opens the cart's window, whose walk is the cart's controls alone and
    // comes round inside it.
    void tabWalksTheCartsWindowInOrder()
    {
        TillProgram program(bed, { 800, 600 });
        auto *screen = program.quickSale();
        QVERIFY(screen);
        CatalogoPane *catalogo = screen->catalogo();
        CartPanel *cart = screen->cartPanel();
        QPushButton *cartButton = screen->frame()->cartButton();
        QTRY_VERIFY(catalogo->shownProducts().size() > 1);
        QVERIFY(tapCardAt(catalogo, 0));
        QTRY_VERIFY(cart->saveButton()->isEnabled());
        QVERIFY(windowBack(catalogo));
        catalogo->parametrosToggle()->setFocus(Qt::TabFocusReason);

        const QList<QWidget *> page { catalogo->parametrosToggle(), catalogo->grid(), cartButton };
        QCOMPARE(tabWalk(Qt::NoModifier, int(page.size()) + 1), page + QList<QWidget *> { page.first() });

        cartButton->setFocus(Qt::TabFocusReason);
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(screen->frame()->cartSheet() && screen->frame()->cartSheet()->isVisible());
        QTRY_COMPARE(focused(), static_cast<QWidget *>(cart->linesView()));
        const QList<QWidget *> sheet { cart->linesView(), cart->rowButton(QStringLiteral("envioButton")),
            cart->rowButton(QStringLiteral("descuentoButton")), cart->rowButton(QStringLiteral("propinaButton")),
            cart->saveButton(), cart->invoiceButton(), cart->findChild<QComboBox *>(), cart->addPagoButton(),
            cart->vaciarButton() };
        QVERIFY(!sheet.contains(nullptr));
        QCOMPARE(tabWalk(Qt::NoModifier, int(sheet.size()) + 1), sheet + QList<QWidget *> { sheet.first() });
        QCOMPARE(tabWalk(Qt::ShiftModifier, int(sheet.size()) + 1), backwards(sheet));
    }

private:
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(PosWalkFlowsTest)
#include "test_pos_walk_flows.moc"
