/*
 * Checks the cart's plain rules without opening a dialog or a panel: reading typed quantities,
 * prices, percentages and amounts, stepping a line up and down, and the texts shown on a card.
 * Many tests are tables: a slot ending in _data adds the rows, and the slot of the same name runs
 * once per row and fetches the columns by name. Several readers return either a number or a
 * message, and answer() turns both into one string so that a single column can hold either
 * outcome. Tests that change a cart build their own SaleModel, so no cart carries over from one to
 * the next.
 */
#include "pos_products.h"
#include "screens/ventas/pos/cart_lines_state.h"
#include "screens/ventas/pos/cart_panel_state.h"
#include "screens/ventas/pos/sale_model.h"

#include <QTest>

#include <variant>

namespace {

// Product 1 at 100 with the stock under test. The stock may be negative or fractional, and with
// sinLimite set it no longer limits the quantity.
Producto withStock(double existencias, bool sinLimite = false)
{
    Producto p = product(1, 100);
    p.existencias = existencias;
    p.sinLimite = sinLimite;
    return p;
}

// The answer of a reader as one text: the value, or "!" and the message.
template<typename T> QString answer(const std::variant<T, QString> &read)
{
    // get_if gives null when the variant holds the number, so std::get below cannot throw.
    if (const QString *why = std::get_if<QString>(&read))
        return QStringLiteral("!") + *why;
    // Four fixed decimals give every number type the same form ("3.0000") and still show the last
    // digit of a fraction such as 0.1235.
    return QString::number(std::get<T>(read), 'f', 4);
}

} // namespace

// Qt Test runs the private slots as tests. The class has Q_OBJECT inside a .cpp, so its .moc has
// to be included after it.
class CartLinesRulesTest : public QObject {
    Q_OBJECT
private slots:
    void typedQuantities_data()
    {
        QTest::addColumn<double>("existencias");
        QTest::addColumn<bool>("sinLimite");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString positive = QStringLiteral("!Ingrese un número positivo");
        QTest::newRow("within the stock") << 5.0 << false << "3"
                                          << "3.0000";
        QTest::newRow("the whole stock") << 5.0 << false << "5"
                                         << "5.0000";
        QTest::newRow("above the stock") << 5.0 << false << "6"
                                         << "!No puede superar el stock (5)";
        QTest::newRow("blanks around") << 5.0 << false << " 2 "
                                       << "2.0000";
        QTest::newRow("zero") << 5.0 << false << "0" << positive;
        QTest::newRow("empty") << 5.0 << false << "" << positive;
        QTest::newRow("negative") << 5.0 << false << "-3" << positive;
        QTest::newRow("decimals") << 5.0 << false << "2.5" << positive;
        QTest::newRow("letters") << 5.0 << false << "abc" << positive;
        // Too large for a 64-bit integer, yet still a whole positive number: the answer must name
        // the stock, not claim that the text is no number.
        QTest::newRow("more digits than a number holds") << 5.0 << false << "99999999999999999999999"
                                                         << "!No puede superar el stock (5)";
        // A negative stock counts as 0, so even 1 is too many, and the message shows 0 rather than
        // -3.
        QTest::newRow("negative stock refuses everything") << -3.0 << false << "1"
                                                           << "!No puede superar el stock (0)";
        // The stock is cut to its whole part, not rounded: 4.6 allows 4, and 5 is refused although
        // 4.6 would round to it.
        QTest::newRow("part of a unit is not a unit") << 4.6 << false << "5"
                                                      << "!No puede superar el stock (4)";
        QTest::newRow("fractional stock, whole part") << 4.6 << false << "4"
                                                      << "4.0000";
        QTest::newRow("service, any whole number") << 0.0 << true << "1000"
                                                   << "1000.0000";
        QTest::newRow("service, six digits") << 0.0 << true << "999999"
                                             << "999999.0000";
        // Without a stock limit there is still a ceiling of 999999, with a message of its own.
        QTest::newRow("service, seven digits") << 0.0 << true << "1000000"
                                               << "!La cantidad no puede pasar de 999999.";
        QTest::newRow("service, zero") << 0.0 << true << "0" << positive;
    }
    void typedQuantities()
    {
        QFETCH(double, existencias);
        QFETCH(bool, sinLimite);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(answer(cart_lines::readCantidad(text, withStock(existencias, sinLimite))), expected);
    }

    void stockLines_data()
    {
        QTest::addColumn<double>("existencias");
        QTest::addColumn<bool>("sinLimite");
        QTest::addColumn<QString>("dialogLine");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("five") << 5.0 << false << "Máximo en stock: 5"
                              << "No hay existencias suficientes. Disponible: 5";
        QTest::newRow("negative") << -3.0 << false << "Máximo en stock: 0"
                                  << "No hay existencias suficientes. Disponible: 0";
        QTest::newRow("fractional") << 4.6 << false << "Máximo en stock: 4"
                                    << "No hay existencias suficientes. Disponible: 4";
        QTest::newRow("no limit") << 0.0 << true << "Sin límite de stock"
                                  << "";
    }
    void stockLines()
    {
        QFETCH(double, existencias);
        QFETCH(bool, sinLimite);
        QFETCH(QString, dialogLine);
        QFETCH(QString, refusal);
        const Producto p = withStock(existencias, sinLimite);
        QCOMPARE(cart_lines::stockLine(p), dialogLine);
        // An empty refusal marks the product without a limit, which has no such message to
        // compare.
        if (!refusal.isEmpty())
            QCOMPARE(cart_lines::sinExistencias(p), refusal);
    }

    void steppingUpStaysWithinTheStock_data()
    {
        QTest::addColumn<double>("existencias");
        QTest::addColumn<bool>("sinLimite");
        QTest::addColumn<int>("cantidad");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("toast");
        QTest::newRow("room left") << 5.0 << false << 4 << 5 << "";
        QTest::newRow("at the stock") << 5.0 << false << 5 << 5 << "No hay existencias suficientes. Disponible: 5";
        // A line already above the stock is refused another unit but is not cut back: it stays at
        // 1 although 0 are available.
        QTest::newRow("negative stock") << -3.0 << false << 1 << 1 << "No hay existencias suficientes. Disponible: 0";
        QTest::newRow("service") << 0.0 << true << 10 << 11 << "";
    }
    void steppingUpStaysWithinTheStock()
    {
        QFETCH(double, existencias);
        QFETCH(bool, sinLimite);
        QFETCH(int, cantidad);
        QFETCH(int, after);
        QFETCH(QString, toast);
        SaleModel model(SalePolicy::editor());
        model.setItems({ CartItem { withStock(existencias, sinLimite), cantidad, 100, false } });
        const std::optional<QString> refused = cart_lines::increment(model, 0);
        // No refusal becomes an empty string, which equals the "" in the toast column, so one
        // comparison covers both outcomes.
        QCOMPARE(refused.value_or(QString()), toast);
        QCOMPARE(model.items().at(0).cantidad, after);
        QVERIFY(!cart_lines::increment(model, 3)); // outside the cart: nothing
    }

    void steppingDownToZeroRemovesTheLine()
    {
        SaleModel model(SalePolicy::newSale());
        model.setItems({ CartItem { product(1, 10), 3, 10, false }, CartItem { product(2, 20), 1, 20, false } });
        cart_lines::decrement(model, 0);
        QCOMPARE(model.items().at(0).cantidad, 2);
        // This line holds one unit, so stepping down removes it instead of leaving a line with
        // quantity 0.
        cart_lines::decrement(model, 1);
        QCOMPARE(model.items().size(), 1);
        QCOMPARE(model.items().at(0).producto.id, qint64(1));
    }

    void typedPrices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString invalid = QStringLiteral("!Ingrese un precio válido");
        QTest::newRow("comma") << "12,5"
                               << "12.5000";
        QTest::newRow("rounded half away") << "12.345"
                                           << "12.3500";
        QTest::newRow("equal to the cost") << "10"
                                           << "10.0000";
        QTest::newRow("above the list price") << "150"
                                              << "150.0000";
        // The cost passed in is 10.00. The limit is inclusive: 10 passes, 9.99 does not. The list
        // price is not an argument, so 150 is no problem.
        QTest::newRow("below the cost") << "9.99"
                                        << "!No puede ser menor al costo (L. 10.00)";
        QTest::newRow("zero") << "0" << invalid;
        QTest::newRow("negative") << "-3" << invalid;
        QTest::newRow("letters") << "abc" << invalid;
        QTest::newRow("empty") << "" << invalid;
        QTest::newRow("not a number") << "NaN" << invalid;
        QTest::newRow("exponent") << "1e3" << invalid;
    }
    void typedPrices()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(answer(cart_lines::readPrecio(text, 10.0)), expected);
    }

    void percentageOffTheListPrice_data()
    {
        QTest::addColumn<double>("lista");
        QTest::addColumn<QString>("porcentaje");
        QTest::addColumn<QString>("precio"); // "-": the field stays as it is
        QTest::newRow("chip 10") << 100.0 << "10"
                                 << "90.00";
        QTest::newRow("comma") << 100.0 << "10,5"
                               << "89.50";
        QTest::newRow("none off") << 100.0 << "0"
                                  << "100.00";
        // The result is a text for the price field and is not checked here: 0.00 comes out
        // although readPrecio refuses a price of zero.
        QTest::newRow("all off") << 100.0 << "100"
                                 << "0.00";
        // 33.33 less 15 % is 28.3305, shown as 28.33.
        QTest::newRow("rounded to cents") << 33.33 << "15"
                                          << "28.33";
        QTest::newRow("above 100") << 100.0 << "150"
                                   << "-";
        QTest::newRow("negative") << 100.0 << "-5"
                                  << "-";
        QTest::newRow("letters") << 100.0 << "abc"
                                 << "-";
        QTest::newRow("empty") << 100.0 << ""
                               << "-";
    }
    void percentageOffTheListPrice()
    {
        QFETCH(double, lista);
        QFETCH(QString, porcentaje);
        QFETCH(QString, precio);
        QCOMPARE(cart_lines::precioDesdePorcentaje(porcentaje, lista).value_or(QStringLiteral("-")), precio);
    }

    // precioManual means "differs from what this customer would pay", not "differs from the list
    // price". For a wholesale customer the list price of 100 is therefore manual and 80 is not.
    void aManualPriceIsOneAwayFromTheCustomersPrice()
    {
        SaleModel model(SalePolicy::editor());
        Producto p = product(1, 100);
        p.precioMayorista = 80;
        Cliente mayorista;
        mayorista.id = 4;
        mayorista.nombre = QStringLiteral("Distribuidora");
        mayorista.mayorista = true;
        model.applyClientes({ mayorista });
        model.setItems({ CartItem { p, 2, 80, false } });

        // The arguments are the line's index, the product id expected there and the new price. The
        // quantity of 2 must survive the change.
        QVERIFY(cart_lines::aplicarPrecio(model, 0, 1, 100));
        QCOMPARE(model.items().at(0).precio, 100.0);
        QVERIFY(model.items().at(0).precioManual);
        QCOMPARE(model.items().at(0).cantidad, 2);
        QVERIFY(cart_lines::aplicarPrecio(model, 0, 1, 80));
        QCOMPARE(model.items().at(0).precio, 80.0);
        QVERIFY(!model.items().at(0).precioManual);

        // The cart was replaced while a dialog was open: its answer lands nowhere.
        model.setItems({ CartItem { product(2, 30), 1, 30, false } });
        // Index 0 still exists but now holds product 2, so the expected id 1 does not match.
        // Checking the index alone would put the old answer on the wrong product.
        QVERIFY(!cart_lines::aplicarPrecio(model, 0, 1, 55));
        QVERIFY(!cart_lines::aplicarCantidad(model, 0, 1, 4));
        QCOMPARE(model.items().at(0).precio, 30.0);
        QCOMPARE(model.items().at(0).cantidad, 1);
    }

    void cardTexts()
    {
        Producto p = product(1, 12.5);
        p.nombre = QStringLiteral("Café molido");
        // A barcode made of blanks counts as none, so the title has no " - " in front of the name.
        p.codigoBarra = QStringLiteral("  ");
        QCOMPARE(cart_lines::lineTitle(p), QStringLiteral("Café molido"));
        p.codigoBarra = QStringLiteral("7501");
        QCOMPARE(cart_lines::lineTitle(p), QStringLiteral("7501 - Café molido"));
        QCOMPARE(cart_lines::lineTotal(CartItem { p, 3, 12.5, false }), QStringLiteral("L. 37.50"));
        // 12.5005 is less than a cent away from the list price of 12.5, so the two count as equal;
        // 12.49 is a whole cent away and the list price is shown.
        QVERIFY(!cart_lines::showsListPrice(CartItem { p, 3, 12.5005, false }));
        QVERIFY(cart_lines::showsListPrice(CartItem { p, 3, 12.49, true }));
    }

    void discountTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString refused = QStringLiteral("!Ingrese un porcentaje entre 0 y 100");
        QTest::newRow("ten") << "10"
                             << "0.1000";
        // The percentage is rounded to two decimals before it becomes a fraction: 12.345 gives
        // 12.35, then 0.1235.
        QTest::newRow("two decimals, rounded") << "12.345"
                                               << "0.1235";
        QTest::newRow("comma") << "12,5"
                               << "0.1250";
        QTest::newRow("zero") << "0"
                              << "0.0000";
        QTest::newRow("all") << "100"
                             << "1.0000";
        QTest::newRow("above 100") << "100.01" << refused;
        QTest::newRow("negative") << "-1" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("letters") << "abc" << refused;
    }
    void discountTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(answer(cart_panel::readDescuento(text)), expected);
    }

    // The same text goes to two readers that differ on bad input: the new-sale tip falls back to 0
    // and has no message, while the shipping cost is refused with one.
    void tipAndShippingTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("propina"); // the new-sale screen's tip
        QTest::addColumn<QString>("envio");
        const QString refused = QStringLiteral("!Ingrese un monto válido");
        QTest::newRow("comma") << "15,5" << 15.5 << "15.5000";
        // The double nearest to 2.675 lies slightly below it, so printing it with two decimals
        // would give 2.67. The readers must still reach 2.68.
        QTest::newRow("rounded half away") << "2.675" << 2.68 << "2.6800";
        QTest::newRow("zero") << "0" << 0.0 << "0.0000";
        QTest::newRow("negative") << "-5" << 0.0 << refused;
        QTest::newRow("letters") << "abc" << 0.0 << refused;
        QTest::newRow("empty") << "" << 0.0 << refused;
    }
    void tipAndShippingTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, propina);
        QFETCH(QString, envio);
        QCOMPARE(cart_panel::readPropinaVenta(text), propina);
        QCOMPARE(answer(cart_panel::readEnvio(text)), envio);
    }

    void fieldsStartFromTheCurrentValue()
    {
        QCOMPARE(cart_panel::descuentoText(0.1), QStringLiteral("10.00"));
        // The way back from readDescuento: the stored fraction 0.1235 shows as the percentage
        // 12.35.
        QCOMPARE(cart_panel::descuentoText(0.1235), QStringLiteral("12.35"));
        // Zero means "not set", so the field starts empty instead of showing 0.00.
        QCOMPARE(cart_panel::descuentoText(0), QString());
        QCOMPARE(cart_panel::montoText(15.5), QStringLiteral("15.50"));
        QCOMPARE(cart_panel::montoText(0), QString());
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(CartLinesRulesTest)
#include "test_cart_lines_state.moc"
