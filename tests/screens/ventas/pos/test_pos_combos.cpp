/*
 * Checks how a combo, a named set of products read from backend JSON, becomes cart lines, and how
 * the picker around it loads, searches and reports. The first class calls the rules as plain
 * functions on a fixed catalogue, one data row per case. The second works the real dialog against
 * a scripted backend: a press loads the list into a CombosCache, a tap adds the combo to the
 * SaleModel, and the changed cart goes to check-combos, whose answer sets the discount. Its tests
 * share one Testbed and one host window, so the bed is reset before each test and dialogs are
 * closed after it.
 */
#include "core/run_task.h"
#include "pos_dialog_probe.h"
#include "screens/ventas/pos/combos_dialog.h"
#include "screens/ventas/pos/combos_picker.h"
#include "screens/ventas/pos/combos_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/combos_service.h"
#include "services/ventas_service.h"
#include "support/testbed.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace pos_probe;

namespace {

// The wholesale price is fixed at 5 below the list price, so Café at 25 costs a wholesale customer
// 20. The wholesale test below relies on that difference.
Producto producto(qint64 id, const QString &nombre, double precio, double existencias, bool sinLimite = false)
{
    Producto p;
    p.id = id;
    p.nombre = nombre;
    p.precio = precio;
    p.precioMayorista = precio - 5;
    p.existencias = existencias;
    p.sinLimite = sinLimite;
    return p;
}

// Café (stock 10), Baleada (stock 1), Pollo (no limit), Flan (stock 3).
const QList<Producto> catalogo = {
    producto(1, QStringLiteral("Café"), 25, 10),
    producto(2, QStringLiteral("Baleada"), 30, 1),
    producto(3, QStringLiteral("Pollo"), 160, 0, true),
    producto(4, QStringLiteral("Flan"), 50, 3),
};

// "items" of a combo: [product id, quantity as JSON, product name or none].
Json combo(const char *name, const char *items)
{
    // Parsed as any JSON value, not only a list, so a case can put plain text where the items
    // belong.
    Json c = j(items);
    return Json { { "name", name }, { "items", c } };
}

QString line(const CartItem &item)
{
    return QStringLiteral("%1 x%2 @%3%4")
        .arg(item.producto.nombre)
        .arg(item.cantidad)
        .arg(item.precio, 0, 'f', 2)
        .arg(item.precioManual ? QStringLiteral(" manual") : QString());
}

// Keeps the cart's order, so comparing the result also checks where a new line was put.
QStringList lines(const QList<CartItem> &items)
{
    QStringList out;
    for (const CartItem &item : items)
        out << line(item);
    return out;
}

QStringList shownLines(QWidget *tile)
{
    return { child<QLabel>(tile, "comboName")->text(), child<QLabel>(tile, "comboItems")->text(),
        child<QLabel>(tile, "comboDiscount")->text() };
}

// Mixes good and broken entries on purpose of the picker test: ids and quantities come as numbers
// and as text, one combo has no name and text for its items, and one entry is no combo at all.
// "Cena" holds a stray text and an item of quantity 0 without a product name.
const char *posCombos = R"({"data": [
    {"name": "Desayuno", "description": "Con café de altura", "discount_type": "percentage", "discount_value": 10,
     "items": [{"product_id": 1, "quantity": "2", "product": {"nombre": "Café"}},
               {"product_id": "2", "product": {"nombre": "Baleada"}}]},
    {"description": "Sin nombre", "discount_type": "fixed", "discount_value": "25.50", "items": "ninguno"},
    "no es un combo",
    {"name": "Cena", "discount_value": 5, "items": [{"product_id": 3, "quantity": 1, "product": {"nombre": "Pollo"}},
               "roto", {"product_id": 4, "quantity": 0, "product": {}}]}
]})";

} // namespace

// Needs no window or backend. Qt runs each test slot once for every row that the slot of the same
// name ending in _data has added.
class ComboRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each case starts from a cart holding 2 Flan at a hand-set 45.00 (with
    // stock 3) and adds one combo; the customer is retail.
    void addsAComboUnderTheStockRule_data()
    {
        // QFETCH looks the columns up by name and type, so a change here has to be made in the
        // test slot too.
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("cart"); // empty: unchanged
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        // Has to stay the text of the cart that the test slot builds by hand; rows that add
        // something list it first because new lines go after it.
        const QStringList start = { "Flan x2 @45.00 manual" };
        const int ok = int(ToastKind::Success), plain = int(ToastKind::Plain), error = int(ToastKind::Error);
        // Baleada has no quantity and counts as 1, which is exactly its stock, so reaching the
        // limit is still allowed.
        QTest::newRow("all added, quantity as text, missing quantity is 1")
            << R"([{"product_id": 1, "quantity": "2", "product": {"nombre": "Café"}},
                   {"product_id": "2", "product": {"nombre": "Baleada"}}])"
            << QStringList { start[0], "Café x2 @25.00", "Baleada x1 @30.00" }
            << QString::fromUtf8("Combo \"Combo X\" agregado al carrito.") << ok;
        // A missing product is named from the combo's own data, or by its id when that holds no
        // name, as with 78. One line was still added, so the kind is Plain and not Error.
        QTest::newRow("a product missing from the catalogue: the rest is added")
            << R"([{"product_id": 1, "quantity": 1, "product": {"nombre": "Café"}},
                   {"product_id": 77, "quantity": 1, "product": {"nombre": "Horchata"}},
                   {"product_id": 78, "quantity": 1, "product": {}}])"
            << QStringList { start[0], "Café x1 @25.00" }
            << QString::fromUtf8("Combo \"Combo X\" agregado parcialmente. Horchata no está disponible en el POS. "
                                 "Producto #78 no está disponible en el POS.")
            << plain;
        QTest::newRow("only item above the stock: nothing added")
            << R"([{"product_id": 2, "quantity": 2, "product": {"nombre": "Baleada"}}])" << QStringList()
            << QStringLiteral("No se pudo agregar el combo. Baleada: solicitado 2, disponible 1.") << error;
        // The cart already holds 2 Flan, and 2 + 2 = 4 is over the stock of 3. The message gives
        // the quantity asked and the whole stock, not the 1 unit still free.
        QTest::newRow("the cart's units count against the stock")
            << R"([{"product_id": 4, "quantity": 2, "product": {"nombre": "Flan"}}])" << QStringList()
            << QStringLiteral("No se pudo agregar el combo. Flan: solicitado 2, disponible 3.") << error;
        // 2 + 1 = 3 just meets the stock. The line keeps 45.00 instead of taking the catalogue's
        // 50.00, and no second Flan line appears.
        QTest::newRow("a line already in the cart grows and keeps its hand-set price")
            << R"([{"product_id": 4, "quantity": 1, "product": {"nombre": "Flan"}}])"
            << QStringList { "Flan x3 @45.00 manual" } << QString::fromUtf8("Combo \"Combo X\" agregado al carrito.")
            << ok;
        // Pollo has a stock of 0 in the catalogue, so these 500 units pass only because of its
        // sinLimite flag.
        QTest::newRow("a no-limit product is always added")
            << R"([{"product_id": 3, "quantity": 500, "product": {"nombre": "Pollo"}}])"
            << QStringList { start[0], "Pollo x500 @160.00" }
            << QString::fromUtf8("Combo \"Combo X\" agregado al carrito.") << ok;
        // The entries add up in order: 6 fits in 10, 6 + 3 = 9 fits, and 9 + 2 = 11 does not. The
        // refused entry leaves the 9 units before it in place.
        QTest::newRow("one product twice is one line checked as a whole")
            << R"([{"product_id": 1, "quantity": 6, "product": {"nombre": "Café"}},
                   {"product_id": 1, "quantity": 3, "product": {"nombre": "Café"}},
                   {"product_id": 1, "quantity": 2, "product": {"nombre": "Café"}}])"
            << QStringList { start[0], "Café x9 @25.00" }
            << QString::fromUtf8("Combo \"Combo X\" agregado parcialmente. Café: solicitado 2, disponible 10.")
            << plain;
        // Zero, negative, without product data, with an id that is no number, and not a map. Café
        // is in the catalogue, yet its entry without "product" is skipped, whereas an empty
        // "product" map in the row with id 78 is enough to be reported.
        QTest::newRow("items skipped without a word")
            << R"([{"product_id": 1, "quantity": 0, "product": {"nombre": "Café"}},
                   {"product_id": 1, "quantity": -2, "product": {"nombre": "Café"}},
                   {"product_id": 1, "quantity": 1}, {"product_id": "uno", "product": {}}, 5])"
            << QStringList() << QStringLiteral("No se pudo agregar el combo seleccionado.") << error;
        // An empty list has its own message, different from a list whose entries were all skipped.
        QTest::newRow("no items") << "[]" << QStringList()
                                  << QString::fromUtf8("El combo \"Combo X\" no tiene productos configurados.")
                                  << error;
        QTest::newRow("items that are not a list")
            << R"("dos cafés")" << QStringList()
            << QString::fromUtf8("El combo \"Combo X\" no tiene productos configurados.") << error;
    }
    void addsAComboUnderTheStockRule()
    {
        QFETCH(QString, items);
        QFETCH(QStringList, cart);
        QFETCH(QString, message);
        QFETCH(int, kind);
        // The fields are product, quantity, price and the hand-set flag. The price differs from
        // the catalogue's 50 so that a lost hand-set price would show.
        const QList<CartItem> start = { CartItem { catalogo[3], 2, 45, true } };
        // The rule takes the price of a new line from the function passed in; here it returns the
        // list price, as for a retail customer.
        const auto result = pos_combos::agregarCombo(
            start, combo("Combo X", items.toUtf8().constData()), catalogo, [](const Producto &p) { return p.precio; });
        // A result without items means that nothing was added, which the rows write as an empty
        // list. Any cart returned would hold at least the Flan line.
        QCOMPARE(result.items ? lines(*result.items) : QStringList(), cart);
        QCOMPARE(result.message, message);
        QCOMPARE(int(result.kind), kind);
    }

    // Here the price function asks the model, which looks at the chosen customer. No call chooses
    // one: applying the list to a new sale selects its first customer, so Café comes out at 25 - 5
    // = 20.
    void aNewLineTakesTheWholesalePriceOfAWholesaleCustomer()
    {
        SaleModel model(SalePolicy::newSale());
        Cliente mayorista;
        mayorista.id = 5;
        mayorista.nombre = QStringLiteral("Distribuidora");
        mayorista.mayorista = true;
        model.applyClientes({ mayorista });
        const auto result = pos_combos::agregarCombo({},
            combo("Combo X", R"([{"product_id": 1, "quantity": 1, "product": {"nombre": "Café"}}])"), catalogo,
            [&model](const Producto &p) { return model.precioBaseProducto(p); });
        QCOMPARE(result.items ? lines(*result.items) : QStringList(), QStringList { "Café x1 @20.00" });
    }

    // The labels describe the combo as written and apply none of the rules for adding it, so an
    // item of quantity 0 is still listed.
    void namesItemsAndDiscountOfEachCombo_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("discount");
        QTest::newRow("percentage") << R"({"discount_type": "percentage", "discount_value": 10, "items": [
                {"product_id": 1, "quantity": "2", "product": {"nombre": "Café"}},
                {"product_id": 2, "quantity": 0, "product": {"nombre": "Baleada"}}]})"
                                    << "2 x Café | 0 x Baleada"
                                    << "10% desc.";
        // Any type but a percentage reads as an amount, and the text "25.50" keeps its last zero.
        // An item without a product name becomes "Producto", a missing or unreadable quantity
        // becomes 1, and the 7, which is no map, is left out.
        QTest::newRow("another type, value as written")
            << R"({"discount_type": "fixed", "discount_value": "25.50", "items": [
                   {"product_id": 1}, 7, {"product_id": 2, "quantity": "dos", "product": {"precio": 1}}]})"
            << "1 x Producto | 1 x Producto"
            << "L. 25.50 desc.";
        // Without a discount value the label keeps its frame around nothing, which is why two
        // spaces follow "L.".
        QTest::newRow("no items") << R"({"items": []})"
                                  << "Sin productos"
                                  << "L.  desc.";
        QTest::newRow("items not a list") << R"({"items": {"a": 1}})"
                                          << "Sin productos"
                                          << "L.  desc.";
    }
    void namesItemsAndDiscountOfEachCombo()
    {
        QFETCH(QString, combo);
        QFETCH(QString, items);
        QFETCH(QString, discount);
        const Json c = j(combo.toStdString());
        QCOMPARE(pos_combos::itemsLabel(c), items);
        QCOMPARE(pos_combos::discountLabel(c), discount);
    }
};

// The tests start abrirSelectorCombos, act on the dialog it opens and then run the returned task
// to its end; the task is not done while the dialog is open.
class ComboPickerTest : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, Qt skips the tests of the class, which could not work without a host
    // window.
    void initTestCase() { QVERIFY(pos_probe::openHost(host, bed)); }
    // The host widget dies with this object, so the toast service has to let go of its messenger
    // host first.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init() { pos_probe::resetBed(bed); }
    // A failed check returns from its test at once and can leave a dialog open, which the next
    // test would then find.
    void cleanup() { closeDialogs(host); }

    void loadsOnceSearchesAndAddsTheTappedCombo()
    {
        bed.reply("GET", "/api/pos/combos", 200, j(posCombos));
        bed.reply("POST", "/api/pos/check-combos", 200,
            j(R"({"combos_applied": [{"name": "Desayuno", "discount": "7.50", "times": 1}]})"));
        auto combos = std::make_shared<CombosService>(bed.client);
        CombosCache cache(combos);
        // Has to exist before the first press, since loading starts within that call.
        QSignalSpy loading(&cache, &CombosCache::loadingChanged);
        // The VentasService is what lets the model send its cart to check-combos.
        SaleModel model(SalePolicy::newSale(), std::make_shared<VentasService>(bed.client));

        // The call runs up to its first wait before it returns, so the cache is already loading on
        // the next line.
        auto task = abrirSelectorCombos(&host, &model, &cache, catalogo);
        QVERIFY(cache.loading());
        runTask(abrirSelectorCombos(&host, &model, &cache, catalogo)); // a second press meanwhile does nothing
        QTRY_VERIFY(openDialog<CombosDialog>(host));
        auto *dialog = openDialog<CombosDialog>(host);
        // One change to true and one to false; a second load started by the extra press would have
        // added more.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(0).at(0).toBool(), true);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
        QCOMPARE(bed.requestsTo("GET", "/api/pos/combos"), 1);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Seleccionar combo"));
        // The text entry is dropped and the unnamed combo is shown as "Combo". Tile numbers follow
        // this list, so tile 2 is the fourth entry of the data.
        QCOMPARE(dialog->listedNames(), QStringList({ "Desayuno", "Combo", "Cena" }));
        QCOMPARE(shownLines(dialog->tile(0)), QStringList({ "Desayuno", "2 x Café | 1 x Baleada", "10% desc." }));
        QCOMPARE(shownLines(dialog->tile(1)), QStringList({ "Combo", "Sin productos", "L. 25.50 desc." }));
        QCOMPARE(shownLines(dialog->tile(2)), QStringList({ "Cena", "1 x Pollo | 0 x Producto", "L. 5 desc." }));

        // Name, description and product names, in any case.
        type(dialog->searchBox(), QStringLiteral("  ALTURA "));
        // The query is trimmed and matched without regard to case against the description "Con
        // café de altura".
        QCOMPARE(dialog->listedNames(), QStringList({ "Desayuno" }));
        type(dialog->searchBox(), QStringLiteral("poll"));
        QCOMPARE(dialog->listedNames(), QStringList({ "Cena" }));
        type(dialog->searchBox(), QStringLiteral("nada de esto"));
        QVERIFY(dialog->showsEmptyText());
        QCOMPARE(child<QLabel>(dialog, "emptyText")->text(), QStringLiteral("No se encontraron combos"));
        type(dialog->searchBox(), QStringLiteral("desayuno"));
        // Tiles are counted among the combos found, so tile 0 is right only because the search has
        // narrowed the list to one.
        QTest::mouseClick(dialog->tile(0), Qt::LeftButton);
        runTask(std::move(task));

        QCOMPARE(lines(model.items()), QStringList({ "Café x2 @25.00", "Baleada x1 @30.00" }));
        QCOMPARE(toastText(), QString::fromUtf8("Combo \"Desayuno\" agregado al carrito."));
        QCOMPARE(toastKind(), ToastKind::Success);
        QVERIFY(bed.waitForSettled("POST", "/api/pos/check-combos"));
        // The combo wrote one id and one quantity as text and left a quantity out; the request
        // carries whole numbers for all of them.
        QCOMPARE(compact(bed.last().json()->at("items")),
            QStringLiteral(R"([{"product_id":1,"quantity":2},{"product_id":2,"quantity":1}])"));
        // The discount arrives as the text "7.50" and is kept as 750 cents. The answer is applied
        // through the event loop, hence the retry.
        QTRY_COMPARE(model.comboDiscountCents(), qint64(750));

        // The cached list opens at once the next time, with an empty search.
        auto again = abrirSelectorCombos(&host, &model, &cache, catalogo);
        // Looked up without a retry: with the list in the cache there is nothing to wait for.
        dialog = openDialog<CombosDialog>(host);
        QVERIFY(dialog);
        QVERIFY(dialog->searchBox()->text().isEmpty());
        QTest::mouseClick(child<QPushButton>(dialog, "cerrar"), Qt::LeftButton);
        runTask(std::move(again));
        QCOMPARE(bed.requestsTo("GET", "/api/pos/combos"), 1);
        QCOMPARE(model.items().size(), 2);
    }

    void aFailedLoadIsToldAndTheNextPressAsksAgain()
    {
        bed.reply("GET", "/api/pos/combos", 500, j(R"({"message": "Sin conexión a la base"})"));
        CombosCache cache(std::make_shared<CombosService>(bed.client));
        SaleModel model(SalePolicy::newSale());
        // A failed load opens no dialog, so the task can be run to its end right here.
        runTask(abrirSelectorCombos(&host, &model, &cache, catalogo));
        QVERIFY(toastText().startsWith(QStringLiteral("Error al cargar combos: ")));
        QCOMPARE(toastKind(), ToastKind::Error);
        QVERIFY(!openDialog<CombosDialog>(host));
        // If loading stayed on after a failure, later presses would be ignored like the second
        // press in the test above.
        QVERIFY(!cache.loading());

        bed.reply("GET", "/api/pos/combos", 200, j(R"({"data": []})"));
        auto task = abrirSelectorCombos(&host, &model, &cache, catalogo);
        QTRY_VERIFY(openDialog<CombosDialog>(host));
        QVERIFY(openDialog<CombosDialog>(host)->showsEmptyText());
        openDialog<CombosDialog>(host)->reject();
        runTask(std::move(task));
        // The failed request is counted too, so the failure itself was not cached.
        QCOMPARE(bed.requestsTo("GET", "/api/pos/combos"), 2);
        // An empty list is not kept: the next press asks once more.
        auto third = abrirSelectorCombos(&host, &model, &cache, catalogo);
        QTRY_VERIFY(openDialog<CombosDialog>(host));
        openDialog<CombosDialog>(host)->reject();
        runTask(std::move(third));
        QCOMPARE(bed.requestsTo("GET", "/api/pos/combos"), 3);
    }

    // Each scripted answer serves one request, in the order written: the first check gets 9 after
    // 600 ms, the second gets 2 at once.
    void aStaleComboCheckIsDropped()
    {
        // The check of the combo's cart answers late; the cart changes
        // meanwhile and its own check answers first.
        bed.backend.scriptOnce("POST", "/api/pos/check-combos",
            lateReply(
                200, R"({"combos_applied": [{"name": "Desayuno", "discount": 9}]})", std::chrono::milliseconds(600)));
        bed.backend.scriptOnce("POST", "/api/pos/check-combos",
            lateReply(200, R"({"combos_applied": [{"name": "Otro", "discount": 2}]})", std::chrono::milliseconds(0)));
        bed.reply("GET", "/api/pos/combos", 200, j(posCombos));
        CombosCache cache(std::make_shared<CombosService>(bed.client));
        SaleModel model(SalePolicy::newSale(), std::make_shared<VentasService>(bed.client));
        auto task = abrirSelectorCombos(&host, &model, &cache, catalogo);
        QTRY_VERIFY(openDialog<CombosDialog>(host));
        QTest::mouseClick(openDialog<CombosDialog>(host)->tile(0), Qt::LeftButton);
        runTask(std::move(task));
        // The first check has to reach the backend before the cart changes; otherwise the two
        // scripted answers would not meet the checks they are meant for.
        QVERIFY(bed.waitForRequests("POST", "/api/pos/check-combos", 1));
        model.setCantidad(0, 1);
        QVERIFY(bed.waitForSettled("POST", "/api/pos/check-combos", 2));
        QTRY_COMPARE(model.comboDiscountCents(), qint64(200));
        // Gives the late answer time to reach the model. Had it been applied, the discount would
        // read 900 instead of 200.
        QTest::qWait(100);
        QCOMPARE(model.comboDiscountCents(), qint64(200));
        QCOMPARE(compact(model.combosApplied()), QStringLiteral(R"([{"name":"Otro","discount":2}])"));
    }

private:
    // Members are destroyed in reverse order, so the host and any dialog left in it go before the
    // bed.
    Testbed bed;
    QWidget host;
};

#include "runner/test_registry.h"
// Both classes carry Q_OBJECT inside a source file, so the generated .moc has to be included after
// them or their meta-objects would be missing when linking.
MARVA_TEST_MAIN(ComboRulesTest)
MARVA_TEST_MAIN(ComboPickerTest)
#include "test_pos_combos.moc"
