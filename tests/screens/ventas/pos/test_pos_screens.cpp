/*
 * Drives the sale screens (new sale, editor, quick sale) as a user would, with real clicks, keys
 * and resizes against a scripted backend, and checks both what they show and what they send.
 * Layout and lock tests build a screen directly through PosBed, while navigation tests build a
 * Program, which puts the route table on a router and lets it make the page. Replies that differ
 * from the common ones are scripted just before the step that asks for them. Much of the work
 * finishes in the event loop, so results are mostly polled, and a check that nothing was sent
 * first waits a while.
 */
#include "app/routes/program_routes.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "pos_products.h"
#include "pos_replies.h"
#include "screens/ventas/cotizacion_pdf_screen.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/catalogo_grid.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_loaders.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_saver.h"
#include "screens/ventas/pos_frame.h"
#include "screens/ventas/pos_screen.h"
#include "screens/ventas/poseditar_screen.h"
#include "screens/ventas/venta_rapida_screen.h"
#include "services/clientes_service.h"
#include "services/combos_service.h"
#include "services/insumos_service.h"
#include "services/productos_service.h"
#include "services/puntos_service.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/bottom_sheet.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/load_state_stack.h"
#include "ui/leave_guard.h"
#include "ui/route_pages.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The screens' services on the bed's client; the heartbeat fires only when
// a test fires it.
struct PosBed {
    // Borrowed: the bed must outlive this object and the screens built from its deps.
    Testbed &bed;
    // Null until a screen asks for its timer, then a plain pointer to a timer that was handed over
    // to the caller. It must not be used once that screen is gone, and a second screen on the same
    // deps replaces it.
    ManualHeartbeatTimer *heartbeat = nullptr;

    // Hands out new services on each call, all over the one client, so that requests of any of
    // them land in the bed's record. Without a router the screen stands alone, as in the layout
    // and lock tests.
    PosScreenDeps deps(Router *router = nullptr)
    {
        PosScreenDeps d;
        auto ventas = std::make_shared<VentasService>(bed.client);
        d.services = PosServices { bed.client, ventas, std::make_shared<ProductosService>(bed.client),
            std::make_shared<ClientesService>(bed.client), std::make_shared<PuntosService>(bed.client),
            std::make_shared<InsumosService>(bed.client) };
        d.combos = std::make_shared<CombosService>(bed.client);
        d.session = bed.session.get();
        d.router = router;
        d.files = bed.files;
        d.lockClock = std::make_shared<SystemLockClock>();
        // The lambda keeps a pointer to this PosBed, so the object must stay in place as long as a
        // screen may still ask for a timer. Tests therefore declare it before the screen, which is
        // then destroyed first.
        d.heartbeat = [this] {
            auto timer = std::make_unique<ManualHeartbeatTimer>();
            heartbeat = timer.get();
            return timer;
        };
        return d;
    }
};

// The width the frame gets inside the screen's 12-pixel padding on each side.
void showWithAvailableWidth(QWidget *screen, int available)
{
    // An available width of 799 makes the screen 823 wide. Waiting for exposure lets the first
    // layout run before a test reads any geometry.
    screen->resize(available + 24, 700);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen));
}

// The one price goes both to the product and to its line, so a total is that price times the
// units: quantities 3 and 2 at 20 make 100.
QList<CartItem> cartLines(std::initializer_list<std::pair<qint64, int>> idsAndQuantities, double precio = 100)
{
    QList<CartItem> out;
    for (const auto &[id, cantidad] : idsAndQuantities)
        out.append(CartItem { product(id, precio), cantidad, precio, false });
    return out;
}

// A click on the n-th card the catalogue shows, once the products have come.
bool tapProduct(CatalogoPane *catalogo, int position)
{
    // Positions count from 0, so more than `position` products must be shown before the card
    // exists. After five seconds the answer is false, which callers check with QVERIFY.
    if (!QTest::qWaitFor([&] { return catalogo->shownProducts().size() > position; }, 5000))
        return false;
    CatalogoGrid *grid = catalogo->grid();
    // The scroll takes the index in the grid's model, while cardRect takes the position among the
    // shown cards. The scroll has to come first: the click goes to a point of the viewport, so the
    // card must be in sight when its rectangle is asked for.
    grid->scrollTo(grid->gridModel()->indexOfShown(position));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(position).center());
    return true;
}

// The JSON body of the first request to `path`.
Json firstBodyTo(const Testbed &bed, const std::string &path)
{
    // The first match in the recorded order wins, whatever its method. When nothing went to the
    // path the result is a null Json, so callers wait for the request before they ask for its
    // body.
    for (const auto &request : bed.backend.requests()) {
        if (request.path == path)
            return j(request.body);
    }
    return nullptr;
}

// Every window other than `main` that is shown while it lives, by its class
// and object name.
class WindowsShown : public QObject {
public:
    explicit WindowsShown(QWidget *main)
        : m_main(main)
    {
        // On the application object the filter sees the events of every widget, including those
        // created later, which is what catches a window nobody holds a pointer to.
        qApp->installEventFilter(this);
    }
    ~WindowsShown() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Child widgets get Show events as well, hence the isWindow test. The name is taken at the
        // moment of showing, so a window that is hidden or deleted right after is still on the
        // list.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget != m_main)
                names << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(':')
                        + widget->objectName();
        }
        // False lets the event go on to its widget; true would swallow the show and change what is
        // being watched.
        return false;
    }

private:
    // Used for comparison alone and never dereferenced.
    QWidget *m_main;
};

// True once the stored sale behind the editor has been read.
bool waitForLoaded(PosEditarScreen &screen)
{
    // Nothing but Loaded ends the wait early, so a load that fails takes the full five seconds and
    // then gives false.
    return QTest::qWaitFor([&] { return screen.model()->saleLoad() == SaleModel::SaleLoad::Loaded; }, 5000);
}

} // namespace

// One bed, signed in once, serves all the tests, and its replies are scripted anew before each of
// them. A test that needs another reply sets it after init and before the screen or click that
// asks for it. Request counts start from zero in each test: both rows that invoice sale 41 expect
// exactly one such request.
class PosScreensTest : public QObject {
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
        // Releases sent as a screen closed must not reach the next test.
        QTest::qWait(30);
    }

    // The panes change at 800 alone. The rows at 1199 and 1200 show that the next breakpoint,
    // which gives the catalogue another column, leaves the arrangement as it is.
    void arrangesThePanesByTheAvailableWidth_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("sideBySide");
        for (const bool editor : { false, true }) {
            const char *name = editor ? "editor" : "new sale";
            QTest::addRow("%s 799", name) << editor << 799 << false;
            QTest::addRow("%s 800", name) << editor << 800 << true;
            QTest::addRow("%s 1199", name) << editor << 1199 << true;
            QTest::addRow("%s 1200", name) << editor << 1200 << true;
        }
    }
    void arrangesThePanesByTheAvailableWidth()
    {
        QFETCH(bool, editor);
        QFETCH(int, available);
        QFETCH(bool, sideBySide);
        PosBed pos { bed };
        // The two screens are held as a plain QWidget, so everything below goes through the
        // PosFrame found inside and holds for both.
        std::unique_ptr<QWidget> screen;
        if (editor)
            screen = std::make_unique<PosEditarScreen>(pos.deps(), 0, PosEditarScreen::Flags {});
        else
            screen = std::make_unique<PosScreen>(pos.deps());
        showWithAvailableWidth(screen.get(), available);
        auto *frame = screen->findChild<PosFrame *>();
        QVERIFY(frame);
        QCOMPARE(frame->availableWidth(), available);

        auto *cartScroll = frame->findChild<QScrollArea *>(QStringLiteral("cartScroll"));
        QCOMPARE(frame->sideBySide(), sideBySide);
        QCOMPARE(cartScroll->isVisible(), sideBySide);
        QCOMPARE(frame->summaryCard()->isVisible(), !sideBySide);
        QCOMPARE(frame->cartButton()->isVisible(), !sideBySide);
        QCOMPARE(frame->cart()->isVisible(), sideBySide);
        if (sideBySide) {
            // No button floats over the catalogue in this arrangement, so its cards need no room
            // kept free at the bottom.
            QCOMPARE(frame->findChild<CatalogoGrid *>()->bottomRoom(), 0);
            // Equal halves, 12 apart, both as high as the body; the cart's
            // buttons under its scrolling view.
            auto *cartColumn = frame->findChild<QWidget *>(QStringLiteral("cartColumn"));
            QVERIFY(cartColumn && cartColumn->isAncestorOf(cartScroll));
            // An odd remainder cannot be halved: 800 less the gap of 12 leaves 788, or 394 each,
            // but 1199 leaves 1187, or 593 and 594.
            QVERIFY(qAbs(frame->catalogo()->width() - cartColumn->width()) <= 1);
            // QRect's right() is the last pixel inside, one less than x plus width. With 800
            // available the catalogue ends at pixel 393 and the column starts at 406, and 406 -
            // 393 - 1 is the gap of 12.
            QCOMPARE(cartColumn->x() - frame->catalogo()->geometry().right() - 1, 12);
            QCOMPARE(frame->catalogo()->height(), cartColumn->height());
            const QWidget *actions = frame->cart()->actionsBox();
            QCOMPARE(actions->parentWidget(), cartColumn);
            QVERIFY(actions->y() >= cartScroll->geometry().bottom());
        } else {
            // The catalogue, then the summary 12 below it; the button over the catalogue's bottom left.
            QCOMPARE(frame->catalogo()->width(), available);
            QCOMPARE(frame->summaryCard()->y() - frame->catalogo()->geometry().bottom() - 1, 12);
            // Both rectangles are brought into the frame's coordinates, as positions relative to
            // different parents could not be compared.
            const QRect button(frame->cartButton()->mapTo(frame, QPoint(0, 0)), frame->cartButton()->size());
            const QRect summary(frame->summaryCard()->mapTo(frame, QPoint(0, 0)), frame->summaryCard()->size());
            QVERIFY(!button.intersects(summary));
            QVERIFY(button.left() < frame->width() / 4);
            // The cards stop above the button: it covers none of them (nor a price).
            auto *grid = frame->findChild<CatalogoGrid *>();
            QVERIFY(grid);
            // The mapped point is the first pixel row below the viewport, so it may equal the
            // button's top without any overlap. It is polled because the layout may still be
            // settling.
            QTRY_VERIFY(grid->viewport()->mapTo(frame, QPoint(0, grid->viewport()->height())).y() <= button.top());
        }

        // Chosen again when the width crosses the breakpoint, either way.
        screen->resize((sideBySide ? 799 : 800) + 24, 700);
        // The row at 799 has just gone to 800 and the others to 799, so each crosses the
        // breakpoint once and expects the opposite of its own arrangement.
        QTRY_COMPARE(frame->sideBySide(), !sideBySide);
        QCOMPARE(frame->cartButton()->isVisible(), sideBySide);
        QCOMPARE(cartScroll->isVisible(), !sideBySide);
    }

    void theCatalogueColumnsFollowTheWindowWidth_data()
    {
        // Two columns below 800, three from 800 and four from 1200, with a row on either side of
        // both limits.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("799") << 799 << 2;
        QTest::newRow("800") << 800 << 3;
        QTest::newRow("1199") << 1199 << 3;
        QTest::newRow("1200") << 1200 << 4;
    }
    void theCatalogueColumnsFollowTheWindowWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        PosBed pos { bed };
        // Inside a window wider than the screen (the shell's menu beside it).
        QWidget window;
        // The window owns the screen. It is declared after `pos`, so window and screen are gone
        // before the deps' owner is.
        auto *screen = new PosEditarScreen(pos.deps(), 0, PosEditarScreen::Flags {}, &window);
        window.resize(1300, 700);
        window.show();
        // The screen itself stays 700 wide inside a window of 1300. Four columns can then come
        // from the window's width alone; its own 700 would give two.
        screen->setGeometry(0, 0, 700, 700);
        QCOMPARE(screen->catalogo()->columns(), 4);
        // Only the window changes (the menu beside the screen took the rest).
        window.resize(windowWidth, 700);
        // No layout ties the screen to the window, so it gets no resize of its own here. The new
        // count has to come from following the window.
        QTRY_COMPARE(screen->catalogo()->columns(), columns);
    }

    void summaryAndButtonFollowTheCart_data()
    {
        QTest::addColumn<QList<CartItem>>("items");
        QTest::addColumn<double>("propina");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("total");
        QTest::newRow("empty cart") << QList<CartItem>() << 0.0 << "Carrito (0)"
                                    << "Artículos: 0"
                                    << "Total a cobrar: L. 0.00";
        // Lines for the button, units for the summary.
        QTest::newRow("quantities 3 and 2") << cartLines({ { 9001, 3 }, { 9002, 2 } }, 20) << 0.0 << "Carrito (2)"
                                            << "Artículos: 5"
                                            << "Total a cobrar: L. 100.00";
        // One unit at the default price of 100 plus a tip of 10 makes 110, and the tip adds
        // nothing to the units.
        QTest::newRow("a tip is collected too") << cartLines({ { 9001, 1 } }) << 10.0 << "Carrito (1)"
                                                << "Artículos: 1"
                                                << "Total a cobrar: L. 110.00";
        QTest::newRow("no tip") << cartLines({ { 9001, 1 } }) << 0.0 << "Carrito (1)"
                                << "Artículos: 1"
                                << "Total a cobrar: L. 100.00";
    }
    void summaryAndButtonFollowTheCart()
    {
        QFETCH(QList<CartItem>, items);
        QFETCH(double, propina);
        QFETCH(QString, button);
        QFETCH(QString, units);
        QFETCH(QString, total);
        PosBed pos { bed };
        PosScreen screen(pos.deps());
        showWithAvailableWidth(&screen, 799);
        // The products' reply is let through first, so that it does not arrive between setting the
        // cart and reading the texts.
        QVERIFY(bed.waitForSettled("GET", "/api/productos/productosPOS"));
        screen.model()->setItems(items);
        screen.model()->setPropina(propina);
        PosFrame *frame = screen.frame();
        // Compared without polling: the frame must follow the model's setters at once.
        QCOMPARE(frame->cartButton()->text(), button);
        QCOMPARE(frame->summaryUnits()->text(), units);
        QCOMPARE(frame->summaryTotal()->text(), total);
        QVERIFY(frame->summaryTotal()->font().bold());
    }

    // A cart that grows past the pane scrolls without narrowing it: the
    // buttons beside and under its lines stay where a click finds them.
    void theCartsButtonsStayPutWhenItsLinesScroll()
    {
        PosBed pos { bed };
        PosScreen screen(pos.deps());
        // Low enough that a few lines take the pane past its view.
        screen.resize(1366, 420);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(bed.waitForSettled("GET", "/api/productos/productosPOS"));
        auto *cartScroll = screen.frame()->findChild<QScrollArea *>(QStringLiteral("cartScroll"));
        QVERIFY(cartScroll);
        CartPanel *cart = screen.findChild<CartPanel *>();
        QVERIFY(cart);
        // Places are taken in the screen's coordinates, so they stay comparable however the panes
        // inside are nested or scrolled.
        const auto placeOf
            = [&](QWidget *widget) { return QRect(widget->mapTo(&screen, QPoint(0, 0)), widget->size()); };
        screen.model()->setItems(cartLines({ { 9001, 1 } }));
        QTRY_VERIFY(cart->saveButton()->isVisible());
        // Measured with a single line in the cart, as the state to compare the overflowing cart
        // with.
        const QRect vaciar = placeOf(cart->vaciarButton());
        const QRect save = placeOf(cart->saveButton());
        screen.model()->setItems(cartLines({ { 9001, 1 }, { 9002, 1 }, { 9003, 1 }, { 9004, 1 }, { 9005, 1 } }));
        // Proves that the five lines do overflow. Without it, the comparisons below could pass on
        // a cart that never scrolled.
        QTRY_VERIFY(cartScroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(placeOf(cart->vaciarButton()), vaciar);
        // Just the column and width are held for this button, since its height on the screen is
        // not part of the rule. The button above must keep its whole rectangle.
        QCOMPARE(placeOf(cart->saveButton()).x(), save.x());
        QCOMPARE(placeOf(cart->saveButton()).width(), save.width());
    }

    // At 800 by 600 the quick sale's cart opens in a sheet that shows its
    // tip, its total and both buttons at once, and however far the cart
    // scrolls the buttons stand over none of its rows: they are the sheet's
    // own, under its scrolling column. The same beside the catalogue.
    void theCartsButtonsCoverNoneOfItsRowsAndItsTotalShows_data()
    {
        // These are sizes of the whole screen, padding included. A width of 800 leaves 776 for the
        // frame and 700 leaves 676, both under the breakpoint, so the cart opens in a sheet; 1366
        // leaves 1342 and puts it beside the catalogue.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("sheet at 800 by 600") << 800 << 550;
        QTest::newRow("sheet at 700 by 500") << 700 << 480;
        QTest::newRow("beside the catalogue at 1366 by 768") << 1366 << 650;
    }
    void theCartsButtonsCoverNoneOfItsRowsAndItsTotalShows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        PosBed pos { bed };
        VentaRapidaScreen screen(pos.deps());
        screen.resize(width, height);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.model()->applyCompanySettings(QStringLiteral("restaurante"), true, QStringLiteral("inclusivo"));
        screen.model()->setItems(cartLines({ { 9001, 1 }, { 9002, 2 }, { 9003, 1 } }));
        PosFrame *frame = screen.frame();
        CartPanel *cart = screen.cartPanel();
        QScrollArea *column = nullptr;
        if (!frame->sideBySide()) {
            QTest::mouseClick(frame->cartButton(), Qt::LeftButton);
            QTRY_VERIFY(frame->cartSheet() && frame->cartSheet()->isVisible());
            // Direct children only: this must be the sheet's own scrolling column, not a scroll
            // area nested deeper inside the cart.
            column = frame->cartSheet()->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        } else {
            column = frame->findChild<QScrollArea *>(QStringLiteral("cartScroll"));
        }
        QVERIFY(column);
        QWidget *view = column->viewport();
        const QWidget *actions = cart->actionsBox();
        QTRY_VERIFY(actions->isVisible() && cart->saveButton()->isVisible());
        // Where `widget` shows in the view, in the window's coordinates (empty
        // when scrolled out of it).
        const auto seen = [view](const QWidget *widget) {
            // The part outside the view is cut off before mapping. A row 40 high that starts 10
            // above the view keeps 30; one wholly outside becomes an empty rectangle, which
            // intersects nothing.
            const QRect place(widget->mapTo(view, QPoint(0, 0)), widget->size());
            return QRect(view->mapTo(view->window(), place.intersected(view->rect()).topLeft()),
                place.intersected(view->rect()).size());
        };
        const auto whole = [](const QWidget *widget) {
            return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        };
        // Measured once for all scroll positions, because the buttons stand outside the scrolling
        // column and do not move with it.
        const QRect buttons = whole(actions);
        // Both buttons whole inside the sheet (or the pane).
        QVERIFY(actions->window()->rect().contains(buttons));
        // The tip and the total whole in the view from the start.
        QStringList shown = cart->shownRows();
        QVERIFY2(shown.filter(QStringLiteral("Propina")).size() == 1, qPrintable(shown.join(' ')));
        QWidget *last = cart->lastTotalsRow();
        QVERIFY(last);
        // The visible part is as large as the row itself, so no edge of it is cut off. This has to
        // be read before the loop below moves the scroll bar.
        QCOMPARE(seen(last).size(), last->size());
        // No row, field or button of the cart under the buttons, at any scroll.
        QScrollBar *bar = column->verticalScrollBar();
        // Half a page per step makes neighbouring views overlap, so that no row is skipped. The
        // step is capped at the maximum: with a page of 400 and a maximum of 450 the values are 0,
        // 200, 400 and 450. The loop has no condition of its own and ends after the maximum has
        // been checked, so a cart that fits gets one pass.
        for (int value = bar->minimum();; value = std::min(bar->maximum(), value + bar->pageStep() / 2)) {
            bar->setValue(value);
            QCoreApplication::processEvents();
            for (const QWidget *part : cart->findChildren<QWidget *>()) {
                // The buttons would overlap themselves, so their box and everything in it are left
                // out, as is any part not shown at present.
                if (actions->isAncestorOf(part) || part == actions || !part->isVisible())
                    continue;
                // Containers and other plain widgets are not counted; the check is about what a
                // user reads or presses.
                const bool control = qobject_cast<const QAbstractButton *>(part) || qobject_cast<const QLabel *>(part)
                    || qobject_cast<const QComboBox *>(part);
                if (control && seen(part).intersects(buttons))
                    QFAIL(qPrintable(QStringLiteral("%1 \"%2\" under the buttons at scroll %3")
                                         .arg(QString::fromLatin1(part->metaObject()->className()), part->objectName(),
                                             QString::number(value))));
            }
            if (value == bar->maximum())
                break;
        }
    }

    void theTipTakenAwayLeavesTheSaleTotal()
    {
        PosBed pos { bed };
        PosEditarScreen screen(pos.deps(), 0, PosEditarScreen::Flags {});
        showWithAvailableWidth(&screen, 700);
        screen.model()->setItems(cartLines({ { 9001, 1 } }));
        screen.model()->setPropina(10);
        QCOMPARE(screen.frame()->summaryTotal()->text(), QStringLiteral("Total a cobrar: L. 110.00"));
        // The total has to be worked out again when the tip falls back to zero, not just when one
        // is added.
        screen.model()->setPropina(0);
        QCOMPARE(screen.frame()->summaryTotal()->text(), QStringLiteral("Total a cobrar: L. 100.00"));
    }

    void theFloatingButtonMovesTheOneCartPaneIntoASheet()
    {
        PosBed pos { bed };
        PosEditarScreen screen(pos.deps(), 0, PosEditarScreen::Flags {});
        showWithAvailableWidth(&screen, 799);
        PosFrame *frame = screen.frame();
        auto *cartScroll = frame->findChild<QScrollArea *>(QStringLiteral("cartScroll"));
        CartPanel *cart = screen.cartPanel();

        QTest::mouseClick(frame->cartButton(), Qt::LeftButton);
        // The sheet deletes itself some time after closing. A QPointer turns null at that moment,
        // which is what the waits below look for.
        QPointer<BottomSheet> sheet = frame->cartSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(sheet->isAncestorOf(cart));
        QVERIFY(cart->isVisible());
        // The scroll area is left empty, so the pane was moved and not built a second time. The
        // count below confirms it: the sheet belongs to the screen, so a search from the screen
        // would find a pane in either place.
        QVERIFY(!cartScroll->widget());
        QCOMPARE(screen.findChildren<CartPanel *>().size(), 1);
        // The pane in the sheet is the live one: it follows the sale.
        screen.model()->setItems(cartLines({ { 9001, 2 } }));
        QVERIFY(cart->saveButton()->isEnabled());

        sheet->reject();
        // Deleting a widget deletes its children, so the pane must have left the sheet before the
        // sheet goes. Waiting for the deletion first makes the next comparison prove that the pane
        // outlived it.
        QTRY_VERIFY(!sheet);
        QCOMPARE(cartScroll->widget(), cart);
        QCOMPARE(screen.findChildren<CartPanel *>().size(), 1);

        // Opened again, then the window widens: the pane goes back beside the catalogue.
        QTest::mouseClick(frame->cartButton(), Qt::LeftButton);
        sheet = frame->cartSheet();
        QVERIFY(sheet);
        screen.resize(800 + 24, 700);
        // The available width is now exactly 800, the first one with both panes side by side. The
        // sheet must close by itself, as its button is no longer there to bring the cart up.
        QTRY_VERIFY(!sheet);
        QCOMPARE(cartScroll->widget(), cart);
        QVERIFY(cart->isVisible());
        QVERIFY(!frame->cartButton()->isVisible());
    }

    void closingWithTheSheetOpenLeavesNothingBehind()
    {
        PosBed pos { bed };
        auto screen = std::make_unique<PosEditarScreen>(pos.deps(), 0, PosEditarScreen::Flags {});
        showWithAvailableWidth(screen.get(), 700);
        QTest::mouseClick(screen->frame()->cartButton(), Qt::LeftButton);
        QPointer<BottomSheet> sheet = screen->frame()->cartSheet();
        QPointer<CartPanel> cart = screen->cartPanel();
        QVERIFY(sheet);
        // Sheet and pane must be gone as soon as the screen is, so both pointers are checked
        // without any wait.
        screen.reset();
        QVERIFY(!sheet);
        QVERIFY(!cart);
        // Gives calls still queued in the event loop a chance to run, so that one aimed at a
        // deleted object would show up in this test.
        QTest::qWait(20);
    }

    void theQuotationIsOfferedOnceTheLayawayIsStored()
    {
        Program program(bed);
        runTask(program.router->go(QStringLiteral("/apartados/nuevo")));
        auto *screen = qobject_cast<PosEditarScreen *>(program.router->currentPage());
        QVERIFY(screen);
        QVERIFY(screen->flags().esApartado);
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Nuevo Apartado"));
        QVERIFY(!screen->quotationAction()->isVisible());

        // The page's own client: wait for what its loaders fill.
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        QVERIFY(tapProduct(screen->catalogo(), 0));
        QTest::mouseClick(screen->cartPanel()->saveButton(), Qt::LeftButton);
        // The id is 0 as long as nothing is stored and takes the stored sale's id after the save.
        QTRY_VERIFY(screen->lock()->ventaIdOperativo() >= 1);
        const qint64 id = screen->lock()->ventaIdOperativo();
        QTRY_VERIFY(screen->quotationAction()->isVisible());
        // The page was not opened anew: the same screen turns from a new layaway into the editor
        // of a stored one, and the quotation action appears with it.
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Editar Apartado"));
        QCOMPARE(screen->quotationAction()->toolTip(), QStringLiteral("Imprimir cotización (carta)"));

        screen->quotationAction()->trigger();
        QTRY_COMPARE(program.router->depth(), 2);
        auto *quotation = qobject_cast<CotizacionPdfScreen *>(program.router->currentPage());
        QVERIFY(quotation);
        QCOMPARE(quotation->ventaId(), id);
        // The editor stays below, holding its stored layaway.
        program.router->pop();
        // The same page object has to come back, not a new one read from the server.
        QTRY_COMPARE(program.router->currentPage(), screen);
    }

    void escapeAsksBeforeDiscardingTheTypedSale()
    {
        Program program(bed);
        // A page is placed below first, so that Escape has somewhere to return to and the depth
        // can fall from 2 to 1.
        runTask(program.router->go(QStringLiteral("/ventas")));
        runTask(program.router->push(QStringLiteral("/apartados/nuevo")));
        auto *screen = qobject_cast<PosEditarScreen *>(program.router->currentPage());
        QVERIFY(screen);
        // Wait until the customers are in. Escape then also shows that what the loaders fill in
        // does not count as typed.
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        // Nothing typed: Escape leaves at once.
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_COMPARE(program.router->depth(), 1);

        runTask(program.router->push(QStringLiteral("/apartados/nuevo")));
        // The earlier page has been left, so the pointer must be taken again before use.
        screen = qobject_cast<PosEditarScreen *>(program.router->currentPage());
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        QVERIFY(tapProduct(screen->catalogo(), 0));
        QTest::keyClick(screen, Qt::Key_Escape);
        ConfirmDialog *question = nullptr;
        // The search is part of the polled condition, so the pointer holds the dialog found by the
        // last try. The double parentheses keep the assignment together inside the macro.
        QTRY_VERIFY((question = screen->findChild<ConfirmDialog *>()) != nullptr);
        QCOMPARE(question->windowTitle(), leave_guard::title);
        question->cancelButton()->click();
        // Cancelling has to end the router's question as well as the dialog; after that the page
        // and its one line are unchanged.
        QTRY_VERIFY(!program.router->isAskingToLeave());
        QCOMPARE(program.router->currentPage(), screen);
        QCOMPARE(screen->model()->items().size(), 1);
    }

    // A stored form holds nothing unsaved: leaving it asks nothing, until
    // something is typed again.
    void leavingAfterASaveAsksNothing()
    {
        // Scripted before the save so that the store is answered with id 41, which the editor must
        // take over as its own.
        pos_replies::scriptSaleWrites(bed, 41);
        Program program(bed);
        runTask(program.router->go(QStringLiteral("/apartados/nuevo")));
        auto *screen = qobject_cast<PosEditarScreen *>(program.router->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());
        QVERIFY(tapProduct(screen->catalogo(), 0));
        QVERIFY(leave_guard::hasChanges(screen));
        QTest::mouseClick(screen->cartPanel()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY2(screen->lock()->ventaIdOperativo() == 41, qPrintable(toastText(screen)));
        // The id alone does not mean that the save is over. The form is compared with its stored
        // state only after the saver has finished.
        QTRY_VERIFY(!screen->saver()->busy());
        QVERIFY(!leave_guard::hasChanges(screen));

        // Typed again after the save: leaving asks once more.
        QVERIFY(tapProduct(screen->catalogo(), 1));
        // The second card adds another line, so the cart differs from what was stored and the
        // guard must notice it although the sale already has an id.
        QVERIFY(leave_guard::hasChanges(screen));
        QTRY_VERIFY(screen->cartPanel()->saveButton()->isEnabled());
        QTest::mouseClick(screen->cartPanel()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY2(!leave_guard::hasChanges(screen), qPrintable(toastText(screen)));
        program.router->open(QStringLiteral("/ventas"));
        // An open question would hold the router on the editor, so arriving at the list shows that
        // nothing was asked.
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/ventas"));
    }

    // The quick sale after an invoice serves the next customer: its button,
    // or the way back from the invoice, shows an empty sale ready to store.
    void theQuickSaleStartsAfreshAfterItsInvoice_data()
    {
        // Both ways must end alike: opening the route again, and going back from the invoice,
        // where the used page would otherwise be what lies underneath.
        QTest::addColumn<bool>("byButton"); // else back from the invoice
        QTest::newRow("its button") << true;
        QTest::newRow("back") << false;
    }
    void theQuickSaleStartsAfreshAfterItsInvoice()
    {
        QFETCH(bool, byButton);
        pos_replies::scriptSaleWrites(bed, 41);
        Program program(bed);
        runTask(program.router->go(QStringLiteral("/ventas/rapida")));
        // Held weakly, because the test has to see this very page destroyed.
        QPointer<VentaRapidaScreen> invoiced = qobject_cast<VentaRapidaScreen *>(program.router->currentPage());
        QVERIFY(invoiced);
        QTRY_VERIFY(!invoiced->model()->clientes().isEmpty());
        QVERIFY(tapProduct(invoiced->catalogo(), 0));
        Pago efectivo;
        efectivo.metodo = QStringLiteral("Efectivo");
        // The payment covers exactly the amount to collect, so nothing is left owing when the
        // invoice is asked for.
        efectivo.monto = invoiced->model()->totalCobro();
        invoiced->model()->addPago(efectivo);
        QTest::mouseClick(invoiced->cartPanel()->invoiceButton(), Qt::LeftButton);
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = invoiced->findChild<ConfirmDialog *>()) != nullptr);
        question->confirmButton()->click();
        // The 41 in the address is the id given by the scripted store reply, so the sale was
        // stored before it was invoiced.
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/ventas/factura/41"));

        if (byButton)
            program.router->open(QStringLiteral("/ventas/rapida"));
        else
            program.router->requestBack();
        // The used page must be gone before the current one is read; until then the router could
        // still answer with the old page.
        QTRY_VERIFY(!invoiced);
        auto *fresh = qobject_cast<VentaRapidaScreen *>(program.router->currentPage());
        QVERIFY(fresh);
        QCOMPARE(program.router->currentLocation(), QStringLiteral("/ventas/rapida"));
        QVERIFY(fresh->model()->items().isEmpty());
        QVERIFY(fresh->model()->pagos().isEmpty());
        // An id of 0 makes the next save create a sale. If 41 were kept, the next customer's cart
        // would go into the invoiced sale.
        QCOMPARE(fresh->lock()->ventaIdOperativo(), 0);
        QTRY_VERIFY(!fresh->model()->clientes().isEmpty());
        QVERIFY(tapProduct(fresh->catalogo(), 0));
        QVERIFY(fresh->cartPanel()->saveButton()->isEnabled());
        QVERIFY(fresh->cartPanel()->invoiceButton()->isEnabled());
        // Counted at the very end, so it also shows that the fresh page has not sent the invoice
        // again.
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/facturar/41"), 1);
    }

    // Opening a sale page shows the page alone: no widget of it comes up
    // as a window of its own, not even for a moment.
    void opensTheSalePagesWithoutAnyOtherWindow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("point of sale") << QStringLiteral("/ventas/pos");
        QTest::addRow("quick sale") << QStringLiteral("/ventas/rapida");
    }
    void opensTheSalePagesWithoutAnyOtherWindow()
    {
        QFETCH(QString, path);
        Program program(bed);
        QTRY_VERIFY(program.router->view()->isVisible());
        // Installed before the navigation, so that windows shown while the page is being built are
        // caught too. The router's own window is the one exception.
        WindowsShown shown(program.router->view()->window());
        runTask(program.router->go(path));
        QWidget *page = program.router->currentPage();
        // Takes either page type. A failed cast gives a null pointer and so false, and the quick
        // sale is reached through its base, PosEditarScreen. Customers and products must both be
        // in, as widgets filled by the loaders might also come up as windows.
        const auto loaded = [page](auto *screen) {
            return screen && !screen->model()->clientes().isEmpty() && !screen->catalogo()->shownProducts().isEmpty();
        };
        QTRY_VERIFY(loaded(qobject_cast<PosScreen *>(page)) || loaded(qobject_cast<PosEditarScreen *>(page)));
        // Joined into one text and compared with an empty one, so that a failure prints which
        // windows appeared.
        QCOMPARE(shown.names.join(QStringLiteral(", ")), QString());
        // A second look from the other side: the filter tells what was shown in between, this list
        // what is still visible now, including a window that was up before the filter was
        // installed.
        QStringList visible;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top != program.router->view()->window())
                visible << QString::fromLatin1(top->metaObject()->className());
        }
        QCOMPARE(visible.join(QStringLiteral(", ")), QString());
    }

    void leavingTheNewSaleAsksWhileItsCartIsNotStored()
    {
        Program program(bed);
        // Gives null both when another page came up and when the customers do not arrive within
        // five seconds.
        const auto openPos = [&program] {
            runTask(program.router->go(QStringLiteral("/ventas/pos")));
            auto *pos = qobject_cast<PosScreen *>(program.router->currentPage());
            return pos && QTest::qWaitFor([pos] { return !pos->model()->clientes().isEmpty(); }, 5000) ? pos : nullptr;
        };
        // An empty cart: a menu entry leaves at once.
        QVERIFY(openPos());
        program.router->open(QStringLiteral("/ventas"));
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/ventas"));

        PosScreen *screen = openPos();
        QVERIFY(screen);
        QVERIFY(tapProduct(screen->catalogo(), 0));
        program.router->open(QStringLiteral("/ventas"));
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = screen->findChild<ConfirmDialog *>()) != nullptr);
        QCOMPARE(question->windowTitle(), leave_guard::title);
        question->cancelButton()->click();
        QTRY_VERIFY(!program.router->isAskingToLeave());
        // The cancelled question also drops the menu's request: the page stays and keeps its line.
        QCOMPARE(program.router->currentPage(), screen);
        QCOMPARE(screen->model()->items().size(), 1);

        pos_replies::scriptSaleWrites(bed, 50);
        // Stored: the cart empties and the list opens over it, unasked; the
        // menu then leaves both without a question.
        QTest::mouseClick(screen->cartPanel()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/ventas"));
        // The screen still lives under the list, so its model can be read although it is no longer
        // the current page.
        QVERIFY(screen->model()->items().isEmpty());
        QVERIFY(!screen->findChild<ConfirmDialog *>());
        program.router->open(QStringLiteral("/clientes"));
        QTRY_COMPARE(program.router->currentLocation(), QStringLiteral("/clientes"));
    }

    void closingTheEditorGivesItsLockUpOnce_data()
    {
        // Once the token is lost there is nothing to give back, so that row expects no release at
        // all.
        QTest::addColumn<qint64>("ventaId");
        QTest::addColumn<bool>("loseLock");
        QTest::addColumn<int>("releases");
        QTest::newRow("stored sale holding its lock") << qint64(3) << false << 1;
        QTest::newRow("stored layaway holding its lock") << qint64(4) << false << 1;
        QTest::newRow("after the lock was lost") << qint64(3) << true << 0;
    }
    void closingTheEditorGivesItsLockUpOnce()
    {
        QFETCH(qint64, ventaId);
        QFETCH(bool, loseLock);
        QFETCH(int, releases);
        PosBed pos { bed };
        const std::string release = "/api/ventas/" + std::to_string(ventaId) + "/edit-lock/release";
        // The screen asks for its lock while it opens, so the reply must be in place before it is
        // built.
        pos_replies::scriptLock(bed, ventaId);
        auto screen = std::make_unique<PosEditarScreen>(pos.deps(), ventaId, PosEditarScreen::Flags {});
        showWithAvailableWidth(screen.get(), 1000);
        QVERIFY(waitForLoaded(*screen));
        QVERIFY(screen->lock()->token());
        // A running heartbeat also means that the timer has been asked for, so `pos.heartbeat` is
        // set before the test fires it below.
        QVERIFY(screen->lock()->heartbeatRunning());
        if (loseLock) {
            // The 409 answers the next heartbeat, not the opening. On it the editor must drop its
            // token and stop the heartbeat, since the sale is now someone else's to edit.
            bed.reply("POST", "/api/ventas/" + std::to_string(ventaId) + "/edit-lock/heartbeat", 409,
                j(R"({"message": "La venta está siendo editada por otro usuario."})"));
            pos.heartbeat->fire();
            QTRY_VERIFY(!screen->lock()->token());
            QVERIFY(!screen->lock()->heartbeatRunning());
        }
        SaleEditLock *lock = screen->lock();
        // Connected while the lock still lives. The spy may be read after its sender is gone, and
        // a count of 1 directly after the reset shows that the lock went with the screen and was
        // not left behind.
        QSignalSpy gone(lock, &QObject::destroyed);
        screen.reset();
        QCOMPARE(gone.count(), 1);
        if (releases > 0)
            QVERIFY(bed.waitForSettled("POST", release, releases));
        // The wait above ends as soon as the expected release is there. This extra time lets a
        // second one, or an unwanted first one, arrive before the exact count is taken.
        QTest::qWait(100);
        QCOMPARE(bed.requestsTo("POST", release), releases);
    }

    void aNeverStoredSaleSendsNothingWhenClosed()
    {
        PosBed pos { bed };
        // Id 0 means that nothing is stored, so there is no sale to lock. A line is put in the
        // cart below so that the screen is closed with work in it.
        auto screen = std::make_unique<PosEditarScreen>(pos.deps(), 0, PosEditarScreen::Flags { false, true });
        showWithAvailableWidth(screen.get(), 1000);
        QVERIFY(bed.waitForSettled("GET", "/api/productos/productosPOS"));
        screen->model()->setItems({ CartItem { product(1, 25), 1, 25, false } });
        screen.reset();
        QTest::qWait(100);
        for (const auto &request : bed.backend.requests())
            QVERIFY2(request.path.find("edit-lock") == std::string::npos, request.path.c_str());
    }

    void aStoredSaleThatFailsToLoadOffersRetry()
    {
        PosBed pos { bed };
        pos_replies::scriptLock(bed, 3);
        // The lock is granted and the read of the sale itself fails, so the failure shown comes
        // from this reply and carries the server's own message.
        bed.reply("GET", "/api/ventas/3", 500, j(R"({"message": "Base de datos no disponible"})"));
        PosEditarScreen screen(pos.deps(), 3, PosEditarScreen::Flags {});
        showWithAvailableWidth(&screen, 1000);
        QTRY_COMPARE(screen.loadState()->state(), LoadStateStack::State::Failed);
        QCOMPARE(screen.loadState()->failureMessage(), QStringLiteral("Base de datos no disponible"));
        QVERIFY(!screen.frame()->isVisible());

        // The same address now answers with the stored sale. Retry has to read it again on the
        // same screen and bring back its two lines.
        bed.reply("GET", "/api/ventas/3", 200, pos_replies::reply("/api/ventas/3"));
        QTest::mouseClick(screen.loadState()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen.loadState()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.model()->items().size(), 2);
        QVERIFY(screen.frame()->isVisible());
    }

    void aLoaderFailureIsToldInOneToast()
    {
        PosBed pos { bed };
        bed.reply("GET", "/api/clientes/clientesPOS", 500, j(R"({"message": "Servidor ocupado"})"));
        PosScreen screen(pos.deps());
        showWithAvailableWidth(&screen, 1000);
        QTRY_VERIFY(ToastService::current(&screen));
        // Unlike a sale that fails to load, a failing list is told with a fixed text; the server's
        // message is not shown.
        QCOMPARE(ToastService::current(&screen)->text, QStringLiteral("Error al obtener clientes"));
        QCOMPARE(ToastService::current(&screen)->kind, ToastKind::Error);
        ToastService::dismiss(&screen);
    }

    void theQuickSaleStoresASaleAndTakesNoLockBefore()
    {
        PosBed pos { bed };
        VentaRapidaScreen screen(pos.deps());
        showWithAvailableWidth(&screen, 1000);
        QCOMPARE(screen.appBar()->title(), QStringLiteral("Venta rápida"));
        QVERIFY(!screen.quotationAction()->isVisible());
        QVERIFY(bed.waitForSettled("GET", "/api/clientes/clientesPOS"));
        // With nothing stored there is neither a token nor a need for one, so the sale can be
        // typed without asking the server.
        QVERIFY(!screen.lock()->token());
        QVERIFY(!screen.lock()->requiereLockEdicion());

        QVERIFY(tapProduct(screen.catalogo(), 0));
        QCOMPARE(screen.model()->items().size(), 1);
        // Checked before the save on purpose: the rule is that no lock is asked for up to this
        // point.
        for (const auto &request : bed.backend.requests())
            QVERIFY2(request.path.find("edit-lock") == std::string::npos, request.path.c_str());
        QTest::mouseClick(screen.cartPanel()->saveButton(), Qt::LeftButton);
        QVERIFY(bed.waitForSettled("POST", "/api/ventas/store"));
        const Json body = firstBodyTo(bed, "/api/ventas/store");
        QCOMPARE(QString::fromStdString(body.value("tipo_registro", std::string())), QStringLiteral("Venta"));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        // The request being out does not mean that its reply has been handled, so the id is
        // polled.
        QTRY_VERIFY(screen.lock()->ventaIdOperativo() >= 1);
        // The quick sale keeps its title after storing, whereas the layaway editor changes from
        // new to edit.
        QCOMPARE(screen.appBar()->title(), QStringLiteral("Venta rápida"));
    }

    // The catalogue's customer and combo buttons and the editor's supplies
    // button open their dialogs over the screen, in both screens.
    void theCatalogueButtonsOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("nueva venta") << QStringLiteral("/ventas/pos");
        QTest::newRow("editor") << QStringLiteral("/apartados/nuevo");
    }
    void theCatalogueButtonsOpenTheirDialogs()
    {
        QFETCH(QString, route);
        Program program(bed);
        runTask(program.router->go(route));
        QWidget *screen = program.router->currentPage();
        auto *catalogo = screen->findChild<CatalogoPane *>();
        QVERIFY(catalogo);
        // The two routes give different page classes, so the parts are found by type below the
        // page instead of through either class.
        auto *model = screen->findChild<SaleModel *>();
        // A second customer is needed, as the test picks one that is not chosen yet.
        QTRY_VERIFY(model->clientes().size() > 1);

        const auto openDialog = [&](QPushButton *button, const QString &name) -> QDialog * {
            QTest::mouseClick(button, Qt::LeftButton);
            QDialog *dialog = nullptr;
            const bool shown = QTest::qWaitFor(
                [&] {
                    // Searched again on each try, because the dialog may be created some time
                    // after the click. One that exists but is not visible does not count.
                    dialog = screen->findChild<QDialog *>(name);
                    return dialog && dialog->isVisible();
                },
                5000);
            return shown ? dialog : nullptr;
        };

        QDialog *buscar = openDialog(catalogo->buscarClienteButton(), QStringLiteral("buscarClienteDialog"));
        QVERIFY(buscar);
        auto *list = buscar->findChild<QListWidget *>(QStringLiteral("clienteList"));
        QVERIFY(list && list->count() > 1);
        const qint64 before = model->clienteId().value_or(0);
        // Row 1 when the first customer is already chosen, otherwise row 0, so the click always
        // changes the choice. This relies on the list keeping the order of the model's customers.
        const int other = model->clientes().first().id == before ? 1 : 0;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(other)).center());
        QTRY_VERIFY(model->clienteId().value_or(0) != before);

        // The button may still be disabled at this point, and a click on a disabled button does
        // nothing.
        QTRY_VERIFY(catalogo->comboButton()->isEnabled());
        QDialog *combos = openDialog(catalogo->comboButton(), QStringLiteral("combosDialog"));
        QVERIFY(combos);
        QVERIFY(bed.requestsTo("GET", "/api/pos/combos") >= 1);
        combos->reject();

        QDialog *nuevo = openDialog(catalogo->nuevoClienteButton(), QStringLiteral("crearClienteRapidoDialog"));
        QVERIFY(nuevo);
        nuevo->reject();
    }

    void theNewSaleScreenCreatesTheSaleWithoutALock()
    {
        Program program(bed);
        runTask(program.router->go(QStringLiteral("/ventas/pos")));
        auto *screen = qobject_cast<PosScreen *>(program.router->currentPage());
        QVERIFY(screen);
        QCOMPARE(screen->appBar()->title(), QStringLiteral("POS"));
        QVERIFY(screen->appBar()->actions().isEmpty());
        CartPanel *cart = screen->cartPanel();
        // isHidden() is true for a widget hidden on purpose. Using !isVisible() would also pass
        // just because a parent is not shown.
        QVERIFY(cart->invoiceButton()->isHidden());
        QVERIFY(cart->addPagoButton()->isHidden());
        QVERIFY(cart->suppliesButton()->isHidden());
        QVERIFY(cart->findChild<QWidget *>(QStringLiteral("pagosBox"))->isHidden());
        QTRY_VERIFY(!screen->model()->clientes().isEmpty());

        QVERIFY(tapProduct(screen->catalogo(), 0));
        QVERIFY(tapProduct(screen->catalogo(), 1));
        QCOMPARE(screen->model()->items().size(), 2);
        screen->model()->setPropina(5);
        QTest::mouseClick(cart->saveButton(), Qt::LeftButton);
        // The second click comes before the first save has been answered. It must not store the
        // sale twice, which the count of 1 below checks.
        QTest::mouseClick(cart->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(program.router->depth(), 2);
        QCOMPARE(program.router->currentLocation(), QStringLiteral("/ventas"));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        const Json body = firstBodyTo(bed, "/api/ventas/store");
        // The new-sale body: no record type, no payments, the tip.
        QVERIFY(!body.contains("tipo_registro"));
        QVERIFY(!body.contains("pagos"));
        QVERIFY(body.contains("notas"));
        QCOMPARE(body["propina"].get<double>(), 5.0);
        // Storing empties the lines but leaves the tip of 5 in the model.
        QVERIFY(screen->model()->items().isEmpty());
        QCOMPARE(screen->model()->propina(), 5.0);
        for (const auto &request : bed.backend.requests())
            QVERIFY2(request.path.find("edit-lock") == std::string::npos, request.path.c_str());
    }

    void theRoutesOpenTheScreens_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen"); // the class, or "" for the not-found page
        QTest::addColumn<qint64>("ventaId");
        QTest::addColumn<bool>("apartado");
        QTest::newRow("new sale") << "/ventas/pos"
                                  << "PosScreen" << qint64(0) << false;
        QTest::newRow("new layaway") << "/apartados/nuevo"
                                     << "PosEditarScreen" << qint64(0) << true;
        QTest::newRow("quick sale") << "/ventas/rapida"
                                    << "VentaRapidaScreen" << qint64(0) << false;
        QTest::newRow("stored sale") << "/ventas/pos/editar/3"
                                     << "PosEditarScreen" << qint64(3) << false;
        QTest::newRow("stored layaway") << "/apartados/editar/4"
                                        << "PosEditarScreen" << qint64(4) << true;
        QTest::newRow("sale id not a number") << "/ventas/pos/editar/abc"
                                              << "" << qint64(0) << false;
        // Digits with a letter after them must not be read as 4: the whole part has to be a
        // number, or the not-found page opens.
        QTest::newRow("layaway id not a number") << "/apartados/editar/4x"
                                                 << "" << qint64(0) << false;
    }
    void theRoutesOpenTheScreens()
    {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(qint64, ventaId);
        QFETCH(bool, apartado);
        // Done before the program exists, since opening a stored sale asks for its lock straight
        // away.
        if (ventaId > 0)
            pos_replies::scriptLock(bed, ventaId);
        Program program(bed);
        runTask(program.router->go(location));
        QWidget *page = program.router->currentPage();
        QVERIFY(page);
        if (screen.isEmpty()) {
            QVERIFY2(qobject_cast<RouteFailurePage *>(page), page->metaObject()->className());
            return;
        }
        // Compares the exact class. A cast would not do, as the quick sale would also pass for the
        // editor it derives from.
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), screen);
        if (auto *editor = qobject_cast<PosEditarScreen *>(page)) {
            QCOMPARE(editor->lock()->ventaIdOperativo(), ventaId);
            QCOMPARE(editor->flags().esApartado, apartado);
            // For a stored sale the right page with the right id is not enough; its contents must
            // arrive too.
            if (ventaId > 0)
                QTRY_COMPARE(editor->model()->saleLoad(), SaleModel::SaleLoad::Loaded);
        }
    }

    void theNewSaleRouteStartsWithTheHandedOverCart()
    {
        Program program(bed);
        // The cart travels as plain maps with these keys, so they are a contract between the page
        // that hands it over and the new sale that reads it.
        const QVariantList items { QVariantMap { { "producto_id", 2 }, { "cantidad", 3 }, { "precio", 40.5 } } };
        runTask(
            program.router->go(QStringLiteral("/ventas/pos"), QVariantMap { { "cliente_id", 1 }, { "items", items } }));
        auto *screen = qobject_cast<PosScreen *>(program.router->currentPage());
        QVERIFY(screen);
        QTRY_COMPARE(screen->model()->items().size(), 1);
        const CartItem &line = screen->model()->items().first();
        QCOMPARE(line.producto.id, 2);
        QCOMPARE(line.cantidad, 3);
        QCOMPARE(line.precio, 40.5);
        // The price handed over counts as set by hand, which marks 40.5 as the line's own price
        // and not the product's.
        QVERIFY(line.precioManual);
    }

private:
    // The program's route table on a router, over the bed's session.
    struct Program {
        // Declared before the router because the routes keep its address: members are destroyed in
        // reverse order, so the router goes first.
        ThemeNotifier theme;
        std::unique_ptr<Router> router;

        explicit Program(Testbed &bed)
            : theme(bed.prefs)
        {
            // The tour is marked as seen before the router is built on the same preferences.
            bed.prefs->setBool(route_locations::tourViewedKey, true);
            auto ventas = std::make_shared<VentasService>(bed.client);
            router = std::make_unique<Router>(bed.session.get(), bed.prefs);
            router->setSharedClient(bed.client);
            router->setRoutes(programRouteTable({ ventas, bed.print, &theme }).routes());
            // Wide enough for both panes: 1100 less 24 of padding is 1076, above the 800
            // breakpoint, so tests can click the cart's buttons without opening a sheet.
            router->view()->resize(1100, 700);
            router->view()->show();
        }
    };

    // Outlives the screens and programs, which are locals of the tests and are gone when each one
    // returns.
    Testbed bed;
};

#include "runner/test_registry.h"
// The class with Q_OBJECT lives in a .cpp file, so the generated .moc has to be included here
// after it; without that the build lacks its meta object.
MARVA_TEST_MAIN(PosScreensTest)
#include "test_pos_screens.moc"
