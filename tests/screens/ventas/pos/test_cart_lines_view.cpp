/*
 * Drives the list of cart cards with mouse, keyboard and paint events: stepping and removing
 * lines, the quantity and price dialogs, the card menu, the photos and a cart of 200 lines. Each
 * test builds a Pane, fills its SaleModel, acts on a part of a card chosen by index, and reads the
 * result back from the model, a dialog, the toast or the painted pixels. Steps and removals with
 * the mouse reach the model at once, whereas dialog answers come through the event loop and are
 * waited for. The Testbed, with its sign-in and fake backend, is shared by the tests, while each
 * cart is new.
 */
#include "cart_pane_fixture.h"
#include "screens/ventas/pos/cart_lines_cantidad_dialog.h"
#include "screens/ventas/pos/cart_lines_precio_dialog.h"

#include "services/image_loader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

class CartLinesViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }

    void plusAndMinusStepWithinTheStock()
    {
        Pane pane(bed, SalePolicy::newSale(), cashier());
        // The first line sits one below its stock (4 of 5), so the first + succeeds and the second
        // is refused. The other line has plenty left.
        pane.model.setItems(
            { CartItem { stocked(1, 10, 5), 4, 10, false }, CartItem { stocked(2, 20, 9), 1, 20, false } });
        QVERIFY(pane.lines()->isVisible());

        pane.click(0, CartLinesView::Part::Plus);
        QCOMPARE(pane.model.items().at(0).cantidad, 5);
        QVERIFY(toastText().isEmpty());
        pane.click(0, CartLinesView::Part::Plus);
        QCOMPARE(pane.model.items().at(0).cantidad, 5);
        QCOMPARE(toastText(), QStringLiteral("No hay existencias suficientes. Disponible: 5"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
        pane.click(0, CartLinesView::Part::Minus);
        QCOMPARE(pane.model.items().at(0).cantidad, 4);
        // The keyboard steps the current card too.
        pane.lines()->setCurrentIndex(pane.lines()->model()->index(1, 0));
        // The keys act on the current card, so the index has to be set first; the mouse clicks
        // name their card themselves.
        QTest::keyClick(pane.lines(), Qt::Key_Plus);
        QCOMPARE(pane.model.items().at(1).cantidad, 2);
        QTest::keyClick(pane.lines(), Qt::Key_Minus);
        QCOMPARE(pane.model.items().at(1).cantidad, 1);
        // Pressed on one card and let go on another: no step at all.
        QTest::mousePress(pane.lines()->viewport(), Qt::LeftButton, {},
            pane.lines()->partRect(0, CartLinesView::Part::Plus).center());
        QTest::mouseRelease(pane.lines()->viewport(), Qt::LeftButton, {},
            pane.lines()->partRect(1, CartLinesView::Part::Plus).center());
        QCOMPARE(pane.model.items().at(0).cantidad, 4);
        QCOMPARE(pane.model.items().at(1).cantidad, 1);
        // 4 x 10 + 1 x 20 = 60.00.
        QVERIFY(pane.panel->shownRows().contains(QStringLiteral("Subtotal: L. 60.00")));

        // − on a single unit drops the line; the delete icon drops the other.
        pane.click(1, CartLinesView::Part::Minus);
        // The second line goes first, so index 0 still names product 1 for the next click.
        QCOMPARE(pane.model.items().size(), 1);
        QCOMPARE(pane.model.items().at(0).producto.id, qint64(1));
        pane.click(0, CartLinesView::Part::Remove);
        QVERIFY(pane.model.items().isEmpty());
        // An empty cart hides the list itself, not just its cards.
        QVERIFY(!pane.lines()->isVisible());
    }

    void typedQuantityIsCheckedAgainstTheStock()
    {
        Pane pane(bed, SalePolicy::editor(), cashier());
        Producto p = stocked(1, 10, 5);
        p.nombre = QStringLiteral("Jugo de naranja");
        pane.model.setItems({ CartItem { p, 2, 10, false } });

        pane.click(0, CartLinesView::Part::Cantidad);
        auto *dialog = pane.dialog<CantidadItemDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Editar cantidad"));
        QCOMPARE(labelText(dialog, "nombre"), QStringLiteral("Jugo de naranja"));
        QCOMPARE(labelText(dialog, "stockLine"), QStringLiteral("Máximo en stock: 5"));
        QCOMPARE(fieldText(dialog, "cantidad"), QStringLiteral("2"));

        type(dialog, "cantidad", QStringLiteral("6"));
        press(dialog, "aplicar");
        // A refused quantity keeps the dialog open and puts the message beside the field, where
        // the discount, tip and shipping dialogs use a toast.
        QVERIFY(dialog->isVisible());
        QCOMPARE(labelText(dialog, "errorCampo"), QStringLiteral("No puede superar el stock (5)"));
        // The field takes digits only: letters, signs and points never get in.
        type(dialog, "cantidad", QStringLiteral("-a.b"));
        // type() replaces what was there, so the 6 is gone too and the field ends up empty. That
        // is why "Aplicar" then asks for a positive number.
        QCOMPARE(fieldText(dialog, "cantidad"), QString());
        press(dialog, "aplicar");
        QCOMPARE(labelText(dialog, "errorCampo"), QStringLiteral("Ingrese un número positivo"));
        type(dialog, "cantidad", QStringLiteral("0"));
        press(dialog, "aplicar");
        QCOMPARE(labelText(dialog, "errorCampo"), QStringLiteral("Ingrese un número positivo"));
        // None of the three refused attempts, 6, empty and 0, reached the model.
        QCOMPARE(pane.model.items().at(0).cantidad, 2);

        // Enter is "Aplicar".
        type(dialog, "cantidad", QStringLiteral("5"));
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("cantidad")), Qt::Key_Return);
        QTRY_COMPARE(pane.model.items().at(0).cantidad, 5);
        QTRY_VERIFY(!pane.dialog<CantidadItemDialog>());
        // Changing the quantity must not touch the price of the line.
        QCOMPARE(pane.model.items().at(0).precio, 10.0);

        // Cancelled: the line stays as it was.
        pane.click(0, CartLinesView::Part::Cantidad);
        dialog = pane.dialog<CantidadItemDialog>();
        QVERIFY(dialog);
        type(dialog, "cantidad", QStringLiteral("1"));
        press(dialog, "cancelar");
        QVERIFY(pane.gone<CantidadItemDialog>());
        QCOMPARE(pane.model.items().at(0).cantidad, 5);
    }

    void aServiceTakesAnyQuantity()
    {
        Pane pane(bed, SalePolicy::newSale(), cashier());
        Producto servicio = stocked(1, 50, 0);
        // The stock is 0, so without this flag even a single unit would be refused.
        servicio.sinLimite = true;
        pane.model.setItems({ CartItem { servicio, 1, 50, false } });
        pane.click(0, CartLinesView::Part::Cantidad);
        auto *dialog = pane.dialog<CantidadItemDialog>();
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, "stockLine"), QStringLiteral("Sin límite de stock"));
        type(dialog, "cantidad", QStringLiteral("1200"));
        press(dialog, "aplicar");
        QTRY_COMPARE(pane.model.items().at(0).cantidad, 1200);
    }

    void aCashierCannotSetPrices()
    {
        Pane pane(bed, SalePolicy::editor(), cashier());
        pane.model.setItems({ CartItem { stocked(1, 100, 5, 10), 1, 100, false } });
        QVERIFY(pane.lines()->partRect(0, CartLinesView::Part::Precio).isEmpty());
        // Goes past the missing icon: the view has to refuse the cashier by itself, whoever calls
        // it.
        pane.lines()->editarPrecio(0);
        // Gives a dialog that opens through the event loop the chance to appear before its absence
        // is checked.
        QTest::qWait(0);
        QVERIFY(!pane.dialog<PrecioItemDialog>());
    }

    void theEditorsPriceDialogWorksFromThePercentage()
    {
        Pane pane(bed, SalePolicy::editor(), admin());
        // List price 100 and cost 10: the two labels, the percentages and the lowest accepted
        // price below all follow from these.
        pane.model.setItems({ CartItem { stocked(1, 100, 5, 10), 2, 100, false } });
        const QPoint icon = pane.lines()->partRect(0, CartLinesView::Part::Precio).center();
        // A tooltip request built by hand saves waiting for a real hover. It goes to the viewport
        // because that is the widget an item view gets its mouse and help events on, and the
        // icon's rectangle is in its coordinates.
        QHelpEvent hover(QEvent::ToolTip, icon, pane.lines()->viewport()->mapToGlobal(icon));
        QCoreApplication::sendEvent(pane.lines()->viewport(), &hover);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Editar precio"));
        QToolTip::hideText();

        pane.click(0, CartLinesView::Part::Precio);
        auto *dialog = pane.dialog<PrecioItemDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Editar precio"));
        QVERIFY(dialog->findChild<QScrollArea *>(QStringLiteral("contenido")));
        QCOMPARE(labelText(dialog, "precioListaLine"), QStringLiteral("Precio lista: L. 100.00"));
        QCOMPARE(labelText(dialog, "precioCostoLine"), QStringLiteral("Precio costo: L. 10.00"));
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("100.00"));
        // The price equals the list price, so there is nothing to reset. The button is found
        // further down, once the price is 12.50.
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("reset")));

        press(dialog, "chip10");
        QCOMPARE(fieldText(dialog, "porcentaje"), QStringLiteral("10"));
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("90.00"));
        // Pasted in one go on purpose. Typed key by key, 150 would pass through 1 and 15, both
        // valid, and the price would move to 99.00 and then 85.00 before the refusal.
        paste(dialog, "porcentaje", QStringLiteral("150"));
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("90.00"));
        paste(dialog, "porcentaje", QStringLiteral("-5"));
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("90.00"));
        // Each keystroke recalculates: "2" gives 98.00, then "25" gives 75.00.
        type(dialog, "porcentaje", QStringLiteral("25"));
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("75.00"));

        // One cent below the cost of 10.00; a price equal to the cost would be accepted.
        type(dialog, "precio", QStringLiteral("9.99"));
        press(dialog, "aplicar");
        QVERIFY(dialog->isVisible());
        QCOMPARE(labelText(dialog, "errorCampo"), QStringLiteral("No puede ser menor al costo (L. 10.00)"));
        // A change of the percentage clears the message.
        type(dialog, "porcentaje", QStringLiteral("5"));
        QCOMPARE(labelText(dialog, "errorCampo"), QString());
        type(dialog, "precio", QStringLiteral("abc"));
        press(dialog, "aplicar");
        QCOMPARE(labelText(dialog, "errorCampo"), QStringLiteral("Ingrese un precio válido"));
        // Chips, percentages and refused prices stayed inside the dialog; the line changes only
        // through an accepted "Aplicar".
        QCOMPARE(pane.model.items().at(0).precio, 100.0);

        type(dialog, "precio", QStringLiteral("12,5"));
        press(dialog, "aplicar");
        QTRY_COMPARE(pane.model.items().at(0).precio, 12.5);
        // 12.5 is not what this customer would pay by default, so the line is marked as priced by
        // hand.
        QVERIFY(pane.model.items().at(0).precioManual);
        QCOMPARE(pane.model.items().at(0).cantidad, 2);
        QTRY_VERIFY(!pane.dialog<PrecioItemDialog>());

        // Away from the list price: "Reset" puts it back in the field and empties the percentage.
        pane.click(0, CartLinesView::Part::Precio);
        dialog = pane.dialog<PrecioItemDialog>();
        QVERIFY(dialog);
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("12.50"));
        type(dialog, "porcentaje", QStringLiteral("20"));
        press(dialog, "reset");
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("100.00"));
        QCOMPARE(fieldText(dialog, "porcentaje"), QString());
        press(dialog, "cancelar");
        QVERIFY(pane.gone<PrecioItemDialog>());
        // "Reset" filled the field but did not touch the line, so cancelling leaves 12.5 in place.
        QCOMPARE(pane.model.items().at(0).precio, 12.5);
    }

    void theNewSalePriceDialogHasNoPercentage()
    {
        Pane pane(bed, SalePolicy::newSale(), admin());
        Producto p = stocked(1, 100, 5, 10);
        p.precioMayorista = 80;
        Cliente mayorista;
        mayorista.id = 4;
        mayorista.nombre = QStringLiteral("Distribuidora");
        mayorista.mayorista = true;
        // With this wholesale customer the normal price of the line is 80, not the list price of
        // 100. The two checks of precioManual below depend on it.
        pane.model.applyClientes({ mayorista });
        pane.model.setItems({ CartItem { p, 1, 80, false } });

        pane.click(0, CartLinesView::Part::Precio);
        auto *dialog = pane.dialog<PrecioItemDialog>();
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("porcentaje")));
        // The scroll area comes with the editor's longer dialog; the new sale's has neither it nor
        // the percentage.
        QVERIFY(!dialog->findChild<QScrollArea *>());
        press(dialog, "precioLista");
        QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("100.00"));
        press(dialog, "aplicar");
        QTRY_COMPARE(pane.model.items().at(0).precio, 100.0);
        // The list price counts as manual here, since the customer's own price is 80. Typing 80
        // afterwards clears the mark again.
        QVERIFY(pane.model.items().at(0).precioManual);

        pane.click(0, CartLinesView::Part::Precio);
        dialog = pane.dialog<PrecioItemDialog>();
        QVERIFY(dialog);
        type(dialog, "precio", QStringLiteral("80"));
        press(dialog, "aplicar");
        QTRY_COMPARE(pane.model.items().at(0).precio, 80.0);
        QVERIFY(!pane.model.items().at(0).precioManual);
    }

    // The card's commands from the keyboard: what its icons do, at the
    // current card, the first ready for Enter; the price for the role
    // "Admin" only.
    void theMenuKeyOffersTheCurrentCardsCommands_data()
    {
        QTest::addColumn<bool>("esAdmin");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("admin, Menu") << true << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("admin, Shift+F10") << true << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("cashier, Menu") << false << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void theMenuKeyOffersTheCurrentCardsCommands()
    {
        QFETCH(bool, esAdmin);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Pane pane(bed, SalePolicy::newSale(), esAdmin ? admin() : cashier());
        pane.model.setItems(
            { CartItem { stocked(1, 10, 5), 1, 10, false }, CartItem { stocked(2, 20, 9), 2, 20, false } });
        CartLinesView *lines = pane.lines();
        lines->setFocus();
        // The second card is made current so that a menu acting on the first one by mistake would
        // be noticed.
        lines->setCurrentIndex(lines->model()->index(1, 0));

        // Presses the key and returns the menu, or null if none is showing. The menu must not
        // block: inside a nested exec() the key press would not return until the menu had closed.
        const auto openMenu = [&]() -> QMenu * {
            QTest::keyClick(lines, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            auto *menu = lines->findChild<QMenu *>(QStringLiteral("cartLineMenu"));
            return menu && menu->isVisible() ? menu : nullptr;
        };
        const auto texts = [](const QMenu *menu) {
            QStringList shown;
            for (const QAction *action : menu->actions()) {
                // Separators are actions too, with no text to compare.
                if (!action->isSeparator())
                    shown << action->text();
            }
            return shown;
        };

        QMenu *menu = openMenu();
        QVERIFY(menu);
        const QStringList expected = esAdmin
            ? QStringList { QStringLiteral("Editar cantidad"), QStringLiteral("Editar precio"),
                  QStringLiteral("Eliminar") }
            : QStringList { QStringLiteral("Editar cantidad"), QStringLiteral("Eliminar") };
        QCOMPARE(texts(menu), expected);
        // Guards the next line, which would crash on null if no entry were preselected.
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Editar cantidad"));
        // Beside the current card, not where the pointer happens to be.
        const QRect card = lines->visualRect(lines->model()->index(1, 0));
        // A popup's position is in screen coordinates, so the card's rectangle has to be mapped
        // from the viewport before the two can be compared.
        QVERIFY(QRect(lines->viewport()->mapToGlobal(card.topLeft()), card.size()).contains(menu->pos()));

        if (esAdmin) {
            // From the preselected "Editar cantidad", one step down is "Editar precio".
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            QTRY_VERIFY(pane.dialog<PrecioItemDialog>());
            PrecioItemDialog *dialog = pane.dialog<PrecioItemDialog>();
            // The second card's price, as its icon opens it.
            QCOMPARE(fieldText(dialog, "precio"), QStringLiteral("20.00"));
            type(dialog, "precio", QStringLiteral("18"));
            press(dialog, "aplicar");
            QTRY_COMPARE(pane.model.items().at(1).precio, 18.0);
            // The first line keeps its price: the dialog answered for the card that was current.
            QCOMPARE(pane.model.items().at(0).precio, 10.0);
            QTRY_VERIFY(pane.gone<PrecioItemDialog>());
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
            // The closed menu must be destroyed, not just hidden, or menus would pile up and the
            // next search by name could find an old one.
            QTRY_VERIFY(!lines->findChild<QMenu *>(QStringLiteral("cartLineMenu")));
        }

        // "Eliminar" from the menu drops the current card only.
        lines->setCurrentIndex(lines->model()->index(1, 0));
        menu = openMenu();
        QVERIFY(menu);
        // Up from the first entry wraps round to the last one, "Eliminar".
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Eliminar"));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(pane.model.items().size(), 1);
        QCOMPARE(pane.model.items().at(0).producto.id, qint64(1));
    }

    void vaciarKeepsTheTip_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("editor") << true;
        QTest::newRow("new sale") << false;
    }
    void vaciarKeepsTheTip()
    {
        QFETCH(bool, editor);
        Pane pane(bed, editor ? SalePolicy::editor() : SalePolicy::newSale(), admin());
        pane.model.setItems({ CartItem { stocked(1, 100, 5), 2, 100, false } });
        // Discount, tip and shipping all start away from zero, so the checks can tell what was
        // cleared from what was kept.
        pane.model.setDescuentoGlobal(0.1);
        pane.model.setPropina(15);
        pane.model.setCostoEnvio(30);
        QTest::mouseClick(pane.panel->vaciarButton(), Qt::LeftButton);
        QVERIFY(pane.model.items().isEmpty());
        QCOMPARE(pane.model.descuentoGlobal(), 0.0);
        QCOMPARE(pane.model.costoEnvio(), 0.0);
        // The tip outlives the emptied cart, while the discount and the shipping go back to 0 with
        // it. Both policies must behave alike.
        QCOMPARE(pane.model.propina(), 15.0);
        QVERIFY(!pane.lines()->isVisible());
    }

    void photosAreAskedOnceAndShownWhenTheyArrive()
    {
        bed.reset();
        // The cache is not tied to one loader. A picture left in it would be shown without a
        // request, and the count at the end would be 0.
        ImageLoader::clearCache();
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        FakeBackend::ScriptedReply slow;
        slow.body = png.toStdString();
        slow.contentType = "image/png";
        // The delay leaves time to paint and to check the cards while the photo is still on its
        // way.
        slow.delay = std::chrono::milliseconds(150);
        bed.backend.script("GET", "/imagenes/prod.png", slow);

        Pane pane(bed, SalePolicy::newSale(), cashier());
        pane.panel->setImages(std::make_shared<ImageLoader>(QString::fromStdString(bed.backend.baseUrl())));
        Producto a = stocked(1, 10, 5);
        a.imagen = QStringLiteral("prod.png");
        Producto b = stocked(2, 10, 5);
        b.imagen = QStringLiteral("prod.png");
        // Two cards share one photo and the third has none.
        pane.model.setItems({ CartItem { a, 1, 10, false }, CartItem { b, 1, 10, false },
            CartItem { stocked(3, 10, 5), 1, 10, false } });
        // repaint() paints at once instead of merging the requests, so the cards are drawn five
        // times while the reply is pending. Asking on each paint would show up in the request
        // count.
        for (int i = 0; i < 5; ++i)
            pane.lines()->viewport()->repaint();
        // The picture box of the first card: its centre turns red once the photo is in.
        const QPoint centre = pane.lines()->visualRect(pane.lines()->model()->index(0, 0)).topLeft() + QPoint(36, 35);
        const auto shown = [&pane, centre] { return pane.lines()->viewport()->grab().toImage().pixelColor(centre); };
        QVERIFY(shown() != QColor(Qt::red));
        QTRY_COMPARE(shown(), QColor(Qt::red));
        // Two cards and many paints, but a single request for the file they share.
        QCOMPARE(bed.requestsTo("GET", "/imagenes/prod.png"), 1);
    }

    void closingThePaneUnderAnOpenDialogChangesNothing()
    {
        auto pane = std::make_unique<Pane>(bed, SalePolicy::editor(), admin());
        pane->model.setItems({ CartItem { stocked(1, 10, 5), 2, 10, false } });
        pane->click(0, CartLinesView::Part::Cantidad);
        auto *dialog = pane->dialog<CantidadItemDialog>();
        QVERIFY(dialog);
        // Becomes null by itself when the dialog is destroyed. The plain pointer must not be used
        // after the panel is deleted.
        QPointer<CantidadItemDialog> watch(dialog);
        type(dialog, "cantidad", QStringLiteral("3"));
        // Just the panel goes; the Pane and its model live on, so the cart can still be read
        // afterwards.
        delete pane->panel;
        QTRY_VERIFY(!watch);
        // Runs whatever the closing dialog may have queued, so a late answer would still be caught
        // by the check below: the typed 3 must not replace the 2.
        QCoreApplication::processEvents();
        QCOMPARE(pane->model.items().at(0).cantidad, 2);
    }

    // A tap on a long cart repaints the cards; it does not build them again.
    void aTapOnALongCartStaysQuick()
    {
        Pane pane(bed, SalePolicy::editor(), admin());
        QList<CartItem> items;
        for (int i = 1; i <= 200; ++i)
            items.append(CartItem { stocked(i, 10 + i, 1000), 1, 10.0 + i, false });
        pane.model.setItems(items);
        // Lets the view lay out its cards before it is asked to scroll to one.
        QCoreApplication::processEvents();
        pane.lines()->scrollTo(pane.lines()->model()->index(150, 0));
        const int scrolled = pane.lines()->verticalScrollBar()->value();
        // If the list had not scrolled, the later check that it keeps its place would mean
        // nothing.
        QVERIFY(scrolled > 0);

        QElapsedTimer timer;
        timer.start();
        const int taps = 20;
        for (int i = 0; i < taps; ++i) {
            pane.click(150, CartLinesView::Part::Plus);
            // Forces the painting to happen inside the measured time; otherwise it would wait for
            // the event loop and not be counted.
            pane.lines()->viewport()->repaint();
        }
        const double perTap = double(timer.nsecsElapsed()) / 1e6 / taps;
        // The time is printed for information and not compared with a limit, so a slow machine
        // does not fail here.
        qInfo("tap on + with 200 lines: %.2f ms (click, model, totals and repaint)", perTap);
        // Each tap has to count: 1 + 20 = 21, well within the stock of 1000.
        QCOMPARE(pane.model.items().at(150).cantidad, 1 + taps);
        // Removing a line keeps the place in the list.
        pane.click(149, CartLinesView::Part::Remove);
        QCOMPARE(pane.model.items().size(), 199);
        // Ids start at 1 and indexes at 0, so index 149 held product 150. With it gone, product
        // 151 moves up into its place.
        QCOMPARE(pane.model.items().at(149).producto.id, qint64(151));
        QVERIFY(pane.lines()->verticalScrollBar()->value() > 0);
        // A line added at the end comes into sight.
        pane.lines()->scrollToTop();
        QList<CartItem> more = pane.model.items();
        more.append(CartItem { stocked(999, 5, 10), 1, 5, false });
        pane.model.setItems(more);
        QCoreApplication::processEvents();
        // The cart is back to 200 lines, so the new one is at index 199. The list was scrolled to
        // the top just before, so it must have moved by itself to show it.
        QVERIFY(pane.lines()->viewport()->rect().intersects(
            pane.lines()->visualRect(pane.lines()->model()->index(199, 0))));
    }

private:
    // Shared by all tests here, including the fake backend's scripted replies and its record of
    // requests. The photo test therefore resets it before it starts counting.
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(CartLinesViewTest)
#include "test_cart_lines_view.moc"
