/*
 * Checks the catalogue rules of the sale screen without any widget: the pos_catalogo functions are
 * called on hand-built products and their return values compared. Filtering, categories, stock
 * labels and column counts need no state. The tap checks build a local SaleModel, pass it to
 * addToCart and read its items back; an empty answer means the unit was added, a text is the
 * refusal to show. Where a slot has a partner ending in _data, Qt Test runs it once per row of
 * that table. The combo check alone goes over the Testbed, which is signed in and reset before the
 * model is built on its client.
 */
#include "pos_products.h"
#include "screens/ventas/pos/catalogo_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/ventas_service.h"
#include "support/testbed.h"

#include <QTest>

using pos_catalogo::StockColor;

// Table columns are typed through Qt's metatype system; this makes the optional category usable in
// addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Starts from the common test product and overrides the three fields the filters look at. An empty
// codigo gives a product without a barcode.
Producto item(qint64 id, const QString &nombre, const QString &codigo, qint64 categoria)
{
    Producto p = product(id, 10);
    p.nombre = nombre;
    p.codigoBarra = codigo;
    p.categoriaId = categoria;
    return p;
}

// Reduces a result to its ids in the order received, so one comparison checks both which products
// came back and how they are ordered.
QList<qint64> ids(const QList<Producto> &productos)
{
    QList<qint64> out;
    for (const Producto &p : productos)
        out << p.id;
    return out;
}

// With the defaults the stock figure alone decides; tipo and sinLimite are the two other ways for
// a product to have no limit.
Producto stockedOfTipo(double existencias, const QString &tipo = QString(), bool sinLimite = false)
{
    Producto p = product(5, 20);
    p.existencias = existencias;
    p.tipo = tipo;
    p.sinLimite = sinLimite;
    return p;
}

// The mayorista flag is what makes addToCart take the wholesale price for a new line.
Cliente stateCliente(qint64 id, const QString &nombre, bool mayorista)
{
    Cliente c;
    c.id = id;
    c.nombre = nombre;
    c.mayorista = mayorista;
    return c;
}

} // namespace

class CatalogoStateTest : public QObject {
    Q_OBJECT
private slots:
    void filtersByNameOrBarcodeAndCategory_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<qint64>>("categoria");
        QTest::addColumn<QList<qint64>>("expected");
        // An empty optional switches the category filter off: rows using it can get products of
        // categories 1, 2 and 3 together.
        const std::optional<qint64> todos;
        QTest::newRow("nothing typed") << QString() << todos << QList<qint64>({ 1, 2, 3, 4 });
        QTest::newRow("blanks only") << QStringLiteral("   ") << todos << QList<qint64>({ 1, 2, 3, 4 });
        // Blanks count as no search text, but the category still applies, so the two products of
        // category 1 remain.
        QTest::newRow("blanks in a category")
            << QStringLiteral("  ") << std::optional<qint64>(1) << QList<qint64>({ 1, 3 });
        // "abc" meets "Jugo ABC" by name, whatever the case, and "77abc12" in the middle of the
        // barcode.
        QTest::newRow("name in capitals, barcode in the middle")
            << QStringLiteral("abc") << todos << QList<qint64>({ 1, 2 });
        QTest::newRow("typed in capitals with blanks") << QStringLiteral("  ABC ") << todos << QList<qint64>({ 1, 2 });
        // Both conditions must hold: the text alone finds products 1 and 2, and category 2 leaves
        // product 2.
        QTest::newRow("only the selected category")
            << QStringLiteral("abc") << std::optional<qint64>(2) << QList<qint64>({ 2 });
        QTest::newRow("a category nothing belongs to") << QString() << std::optional<qint64>(9) << QList<qint64>();
        QTest::newRow("no match") << QStringLiteral("zzz") << todos << QList<qint64>();
        // Case must be ignored beyond ASCII as well: lowering only A to Z would leave É and é
        // different and lose "Café molido".
        QTest::newRow("accented name") << QStringLiteral("CAFÉ") << todos << QList<qint64>({ 3 });
    }
    void filtersByNameOrBarcodeAndCategory()
    {
        QFETCH(QString, search);
        QFETCH(std::optional<qint64>, categoria);
        QFETCH(QList<qint64>, expected);
        // The list is in id order, so the expected ids also check that filtering keeps the
        // catalogue's order. Product 3 has no barcode and must still be found by its name.
        const QList<Producto> catalogo = {
            item(1, QStringLiteral("Jugo ABC"), QStringLiteral("750100"), 1),
            item(2, QStringLiteral("Leche"), QStringLiteral("77abc12"), 2),
            item(3, QStringLiteral("Café molido"), QString(), 1),
            item(4, QStringLiteral("Pan"), QStringLiteral("0001"), 3),
        };
        QCOMPARE(ids(pos_catalogo::filteredProducts(catalogo, search, categoria)), expected);
    }

    void offersOnlyCategoriesWithProducts()
    {
        auto cat = [](qint64 id, const QString &nombre) {
            Categoria c;
            c.id = id;
            c.nombre = nombre;
            return c;
        };
        // "Vacía" has no product and must drop out. One product below belongs to category 7, which
        // is not in this list, and must not bring an entry of its own.
        const QList<Categoria> categorias
            = { cat(1, QStringLiteral("Bebidas")), cat(2, QStringLiteral("Vacía")), cat(3, QStringLiteral("Panes")) };
        // The categories' order, whatever the products' order.
        const QList<Producto> productos = { item(1, QStringLiteral("Pan"), {}, 3),
            item(2, QStringLiteral("Jugo"), {}, 1), item(3, QStringLiteral("Otro"), {}, 7) };
        QStringList names;
        for (const Categoria &c : pos_catalogo::categoriasConProductos(categorias, productos))
            names << c.nombre;
        QCOMPARE(names, QStringList({ "Bebidas", "Panes" }));
        // Without products no category is offered, although three are defined.
        QVERIFY(pos_catalogo::categoriasConProductos(categorias, {}).isEmpty());
    }

    // The label is rounded to a whole number while the colour follows the exact stock, so the rows
    // near the limits check the two apart: 10.4 shows 10 in green, 10 shows 10 in orange, 2.5
    // shows 3 in orange and 2 shows 2 in red.
    void labelsAndColoursTheStock_data()
    {
        QTest::addColumn<double>("existencias");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("sinLimite");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("color");
        // The colours travel as int, a column type Qt already knows.
        const int green = int(StockColor::Green), orange = int(StockColor::Orange), red = int(StockColor::Red);
        // Exactly -1 is a marker for unlimited stock. Another negative value is a shortage: -4 in
        // the last row gives label 0 in red.
        QTest::newRow("stock -1 is unlimited") << -1.0 << QString() << false << "∞" << green;
        // A service is unlimited even at stock 0, and its type is recognised in either case.
        QTest::newRow("a service") << 0.0 << QStringLiteral("Servicio") << false << "∞" << green;
        QTest::newRow("a service in lower case") << 0.0 << QStringLiteral("servicio") << false << "∞" << green;
        // The flag is enough by itself; stock 0 without it gives 0 in red further down.
        QTest::newRow("the no-limit flag") << 0.0 << QStringLiteral("Estandar") << true << "∞" << green;
        QTest::newRow("11") << 11.0 << QString() << false << "11" << green;
        QTest::newRow("10.4 rounds to 10 but is above 10") << 10.4 << QString() << false << "10" << green;
        QTest::newRow("10") << 10.0 << QString() << false << "10" << orange;
        QTest::newRow("3") << 3.0 << QString() << false << "3" << orange;
        QTest::newRow("2.5 rounds half up") << 2.5 << QString() << false << "3" << orange;
        QTest::newRow("2") << 2.0 << QString() << false << "2" << red;
        QTest::newRow("0") << 0.0 << QString() << false << "0" << red;
        QTest::newRow("negative") << -4.0 << QString() << false << "0" << red;
    }
    void labelsAndColoursTheStock()
    {
        QFETCH(double, existencias);
        QFETCH(QString, tipo);
        QFETCH(bool, sinLimite);
        QFETCH(QString, label);
        QFETCH(int, color);
        const Producto p = stockedOfTipo(existencias, tipo, sinLimite);
        QCOMPARE(pos_catalogo::stockLabel(p), label);
        QCOMPARE(int(pos_catalogo::stockColor(p)), color);
    }

    // The rows sit on both sides of each limit. The limit itself belongs to the wider layout: 799
    // gives two columns, 800 three, and 1200 already four.
    void picksTheColumnsByWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("799") << 799 << 2;
        QTest::newRow("800") << 800 << 3;
        QTest::newRow("1199") << 1199 << 3;
        QTest::newRow("1200") << 1200 << 4;
    }
    void picksTheColumnsByWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(pos_catalogo::gridColumns(width), columns);
    }

    // The stock rule of a tap: (stock, units already in the cart) → refusal or the new quantity.
    void addsOneUnitUnderTheStockRule_data()
    {
        QTest::addColumn<double>("existencias");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("enCarrito");
        QTest::addColumn<QString>("refusal"); // empty: added
        QTest::newRow("first unit") << 3.0 << QString() << 0 << QString();
        // Reaching the stock is allowed, going past it is not: 2 in the cart plus 1 equals 3 and
        // passes, while the next row's 3 plus 1 is refused.
        QTest::newRow("the last unit") << 3.0 << QString() << 2 << QString();
        QTest::newRow("all units already in the cart")
            << 3.0 << QString() << 3 << QStringLiteral("No hay existencias suficientes. Disponible: 3");
        QTest::newRow("no stock") << 0.0 << QString() << 0
                                  << QStringLiteral("No hay existencias suficientes. Disponible: 0");
        // The message does not show a negative figure; what is available is given as 0.
        QTest::newRow("negative stock") << -3.0 << QString() << 0
                                        << QStringLiteral("No hay existencias suficientes. Disponible: 0");
        // The limit uses the exact stock while the message rounds it. 2 + 1 = 3 is more than 2.5,
        // so the tap is refused, yet the text says 3 are available.
        QTest::newRow("half a unit left")
            << 2.5 << QString() << 2 << QStringLiteral("No hay existencias suficientes. Disponible: 3");
        QTest::newRow("unlimited") << -1.0 << QString() << 40 << QString();
        QTest::newRow("a service without stock") << 0.0 << QStringLiteral("Servicio") << 5 << QString();
    }
    void addsOneUnitUnderTheStockRule()
    {
        QFETCH(double, existencias);
        QFETCH(QString, tipo);
        QFETCH(int, enCarrito);
        QFETCH(QString, refusal);
        SaleModel model(SalePolicy::newSale());
        const Producto p = stockedOfTipo(existencias, tipo);
        const Producto other = product(9, 4);
        // An unrelated line goes first. The tapped product is then at index 1, and a change made
        // to the wrong line shows up in items()[0].
        QList<CartItem> cart = { CartItem { other, 1, 4, false } };
        // With no units in the cart there is no line at all, which is a different case from a line
        // to be increased.
        if (enCarrito > 0)
            cart << CartItem { p, enCarrito, 20, false };
        model.setItems(cart);

        const std::optional<QString> answer = pos_catalogo::addToCart(model, p);
        // "Added" is an empty optional in the answer and an empty text in the table; value_or
        // brings the two together.
        QCOMPARE(answer.value_or(QString()), refusal);
        // Two lines are right if the product was there before or has just been added. One is right
        // only for a refused first tap, as in the "no stock" row, where the other product stays
        // alone.
        QCOMPARE(model.items().size(), enCarrito > 0 || !answer ? 2 : 1);
        if (!answer) {
            QCOMPARE(model.items()[1].producto.id, p.id);
            QCOMPARE(model.items()[1].cantidad, enCarrito + 1);
        } else if (enCarrito > 0) {
            // A refused tap must leave the quantity as it was.
            QCOMPARE(model.items()[1].cantidad, enCarrito);
        }
        QCOMPARE(model.items()[0].cantidad, 1);
    }

    // The first tap on a product creates a line at the price the customer is due; further taps
    // raise the quantity and leave the price alone, even one set by hand.
    void newLineAtTheCustomersPriceAnExistingLineKeepsItsPrice()
    {
        SaleModel model(SalePolicy::editor());
        Producto mayoreo = product(1, 100);
        mayoreo.existencias = 50;
        mayoreo.precioMayorista = 80;
        Producto sinMayoreo = product(2, 30);
        sinMayoreo.existencias = 50;
        sinMayoreo.precioMayorista = 0;
        // Applying a list of one customer also selects that customer. It is done before the taps
        // so that addToCart itself picks the price, rather than a later repricing of the lines.
        model.applyClientes({ stateCliente(7, QStringLiteral("Ferretería Sosa"), true) });

        QVERIFY(!pos_catalogo::addToCart(model, mayoreo));
        QVERIFY(!pos_catalogo::addToCart(model, sinMayoreo));
        QCOMPARE(model.items().size(), 2);
        QCOMPARE(model.items()[0].precio, 80.0);
        // The wholesale price counts as automatic, not as set by hand.
        QVERIFY(!model.items()[0].precioManual);
        QCOMPARE(model.items()[1].precio, 30.0); // wholesale price 0: the list price

        // A price set by hand stays when one more unit is tapped.
        QList<CartItem> cart = model.items();
        // The cart is a copy, so the change takes effect through setItems. An empty first argument
        // keeps the quantity at 1; the other two set the price to 95 and mark it as manual.
        cart[0] = cart[0].copyWith(std::nullopt, 95.0, true);
        model.setItems(cart);
        QVERIFY(!pos_catalogo::addToCart(model, mayoreo));
        QCOMPARE(model.items()[0].cantidad, 2);
        QCOMPARE(model.items()[0].precio, 95.0);
        QVERIFY(model.items()[0].precioManual);
        // yaEnCarrito only reports that the product has a line; as the tap above shows, addToCart
        // adds the unit regardless.
        QVERIFY(pos_catalogo::yaEnCarrito(model, mayoreo));
        QVERIFY(!pos_catalogo::yaEnCarrito(model, product(3, 1)));
    }

    void aTapRunsTheComboCheckAndARefusalSendsNothing()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        // Unlike the other models in this class, this one is given a service, without which it
        // would have nothing to send the combo check through.
        SaleModel model(SalePolicy::newSale(), std::make_shared<VentasService>(bed.client));
        Producto p = product(12, 10);
        // A stock of 1 lets the first tap through and makes the second a refusal.
        p.existencias = 1;
        QVERIFY(!pos_catalogo::addToCart(model, p));
        QVERIFY(bed.waitForRequests("POST", "/api/pos/check-combos"));
        // The check carries the quantity after the tap: the cart was empty and the body says 1.
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"items":[{"product_id":12,"quantity":1}]})"));

        QVERIFY(pos_catalogo::addToCart(model, p));
        QVERIFY(bed.waitForSettled("POST", "/api/pos/check-combos"));
        // The absence of a request cannot be waited for. The first check is settled, and this
        // pause gives a wrongly sent second one time to arrive before the count.
        QTest::qWait(50);
        QCOMPARE(bed.requestsTo("POST", "/api/pos/check-combos"), 1);
    }

    void namesTheSelectedCustomer()
    {
        // No separate selection call is made below: applying a single customer is enough to change
        // the text from "(ninguno)" to the name.
        SaleModel model(SalePolicy::editor());
        QCOMPARE(pos_catalogo::seleccionadoTexto(model), QStringLiteral("Seleccionado: (ninguno)"));
        model.applyClientes({ stateCliente(3, QStringLiteral("Ana Reyes"), false) });
        QCOMPARE(pos_catalogo::seleccionadoTexto(model), QStringLiteral("Seleccionado: Ana Reyes"));
        QCOMPARE(pos_catalogo::yaEnCarritoTexto(product(1, 1)),
            QStringLiteral("\"P1\" ya está en el carrito. ¿Desea agregarlo de nuevo?"));
    }

private:
    Testbed bed;
};

#include "runner/test_registry.h"
// The moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file.
MARVA_TEST_MAIN(CatalogoStateTest)
#include "test_catalogo_state.moc"
