/*
 * Checks the money side of a sale: rounding to cents, reading typed amounts, taxes, discounts,
 * combos, tips, payments, customer prices and the request lines built from a discounted cart.
 * Tests with a _data twin run once per row of that table; the others build a SaleModel under the
 * editor or new-sale policy and drive it directly. Totals are compared as integer cents, so their
 * expected values are exact. The model keeps its state between calls, so within a test the order
 * of setters and checks matters. Server replies are JSON texts handed straight to the model.
 */
#include "documents/pos_money.h"
#include "pos_products.h"
#include "screens/ventas/pos/sale_model.h"
#include "support/json_text.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace pos_money;

namespace {

// Without precio the line takes the product's list price. The last field, precioManual, stays
// false even with an overridden price, so such a line remains open to repricing when the customer
// changes.
CartItem cartLine(const Producto &p, int cantidad, std::optional<double> precio = std::nullopt)
{
    return CartItem { p, cantidad, precio.value_or(p.precio), false };
}

// The tax figures depend on mode, document type and items together, so all three are set here.
// items is taken by value and moved on, which lets taxGroupsOnARecibo fill two models from one
// list.
void fillSale(SaleModel &model, QList<CartItem> items, const QString &tipo, const QString &modo)
{
    model.applyCompanySettings(QString(), false, modo);
    model.setTipoDocumento(tipo);
    model.setItems(std::move(items));
}

} // namespace

class SaleAmountsTest : public QObject {
    Q_OBJECT
private slots:
    // Rounding applies to the double product value * 100, not to the decimal text. 1.005 * 100
    // gives 100.49999999999999 and rounds down to 100, while 2.675 * 100 gives exactly 267.5 and
    // rounds up to 268. A decimal-based method would change the first row.
    void toCentsRoundsTheProductHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("1.005 is below the half") << 1.005 << qint64(100);
        QTest::newRow("2.675 is exactly a half") << 2.675 << qint64(268);
        QTest::newRow("4.35") << 4.35 << qint64(435);
        QTest::newRow("-0.125 away from zero") << -0.125 << qint64(-13);
        // NaN, the infinities and 1e300 have no cent count that fits 64 bits. They must become 0
        // before any cast, because converting such a double to an integer is undefined in C++.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("too large for 64 bits") << 1e300 << qint64(0);
    }
    void toCentsRoundsTheProductHalfAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(qint64, cents);
        QCOMPARE(toCents(value), cents);
        QCOMPARE(round2(value), static_cast<double>(cents) / 100.0);
    }

    void moneyHasTwoDecimalsAndNoGrouping()
    {
        QCOMPARE(money(1234.5), QStringLiteral("L. 1234.50"));
        QCOMPARE(money(-5), QStringLiteral("L. -5.00"));
        QCOMPARE(money(0.004), QStringLiteral("L. 0.00"));
        // A value that rounds to zero cents must also lose its minus sign, so the text is not "L.
        // -0.00".
        QCOMPARE(money(-0.001), QStringLiteral("L. 0.00"));
        QCOMPARE(moneyCents(-7), QStringLiteral("L. -0.07"));
    }

    // A refused text gives value 0.0 and a message; empty and accepted texts give no message.
    // Blanks at the ends are dropped before the text is judged, so three blanks count as empty,
    // not invalid.
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("commaAsPoint");
        QTest::addColumn<int>("status"); // 0 empty, 1 ok, 2 invalid
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Ingrese un monto válido: solo números y un punto decimal.");
        QTest::newRow("plain") << "300" << false << 1 << 300.0 << "";
        QTest::newRow("blanks around") << "  12.5 " << false << 1 << 12.5 << "";
        QTest::newRow("empty") << "   " << false << 0 << 0.0 << "";
        QTest::newRow("comma read as point") << "12,5" << true << 1 << 12.5 << "";
        QTest::newRow("comma refused")
            << "12,5" << false << 2 << 0.0
            << "Use el punto como separador decimal, sin separador de miles (por ejemplo 1234.50).";
        QTest::newRow("grouping refused")
            << "1,234.50" << false << 2 << 0.0
            << "Use el punto como separador decimal, sin separador de miles (por ejemplo 1234.50).";
        // With commas read as points this becomes "1.234.50" and fails on its second point, so a
        // thousands separator is refused instead of being read as 1.23.
        QTest::newRow("grouping read as two points")
            << "1,234.50" << true << 2 << 0.0 << "El monto tiene más de un punto decimal.";
        QTest::newRow("several dots") << "1.2.3" << false << 2 << 0.0 << "El monto tiene más de un punto decimal.";
        QTest::newRow("inner blank") << "1 000" << false << 2 << 0.0 << invalid;
        QTest::newRow("letters") << "12abc" << false << 2 << 0.0 << invalid;
        // NaN, Infinity and 1e3 are refused although general parsers such as strtod read them as
        // numbers.
        QTest::newRow("NaN") << "NaN" << false << 2 << 0.0 << invalid;
        QTest::newRow("Infinity") << "Infinity" << false << 2 << 0.0 << invalid;
        QTest::newRow("exponent") << "1e3" << false << 2 << 0.0 << invalid;
        QTest::newRow("negative") << "-1" << true << 2 << 0.0 << "El monto no puede ser negativo.";
        QTest::newRow("minus zero is zero") << "-0" << false << 1 << 0.0 << "";
        // The limit lies between 999999999.99, still taken, and 1000000000, refused.
        QTest::newRow("huge") << "1000000000" << false << 2 << 0.0 << "El monto es demasiado grande.";
        QTest::newRow("largest taken") << "999999999.99" << false << 1 << 999999999.99 << "";
        QTest::newRow("leading point") << ".5" << false << 1 << 0.5 << "";
    }
    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, commaAsPoint);
        QFETCH(int, status);
        QFETCH(double, value);
        QFETCH(QString, error);
        // The status is compared by number, so the table's 0, 1 and 2 depend on the numeric values
        // of the enumerators.
        const AmountInput input = parseAmount(text, commaAsPoint ? Comma::AsPoint : Comma::Refused);
        QCOMPARE(static_cast<int>(input.status), status);
        QCOMPARE(input.value, value);
        QCOMPARE(input.error, error);
    }

    // Both screens side by side: the same cart, the editor's rules and the new-sale screen's.
    void totalsByDocumentAndMode_data()
    {
        QTest::addColumn<QList<CartItem>>("items");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("newSale");
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<qint64>("subtotal");
        QTest::addColumn<qint64>("total");

        const Producto p115 = product(1, 115.00, 15);
        // These rows hold for both policies and are built twice; the prefix keeps their names
        // distinct.
        for (const bool newSale : { false, true }) {
            const char *who = newSale ? "new sale: " : "editor: ";
            // Inclusive takes the tax out of the price: 115.00 * 15 / 115 = 15.00, leaving a
            // subtotal of 100.00. Exclusive, in the next row, adds 115.00 * 0.15 = 17.25 on top.
            QTest::newRow(qPrintable(QString(who) + "115 inclusive"))
                << QList<CartItem> { cartLine(p115, 1) } << "Factura"
                << "inclusivo" << newSale << qint64(1500) << qint64(10000) << qint64(11500);
            QTest::newRow(qPrintable(QString(who) + "115 exclusive"))
                << QList<CartItem> { cartLine(p115, 1) } << "Factura"
                << "exclusivo" << newSale << qint64(1725) << qint64(11500) << qint64(13225);
            QTest::newRow(qPrintable(QString(who) + "10.01 x3 exclusive"))
                << QList<CartItem> { cartLine(product(2, 10.01, 15), 3) } << "Factura"
                << "exclusivo" << newSale << qint64(450) << qint64(3003) << qint64(3453);
            // The tax comes from the line amount, not the unit: 30.03 * 15 / 115 = 3.917, so 392
            // cents. Rounding per unit would give 131 * 3 = 393. The subtotal is the rest, 3003 -
            // 392 = 2611, so both parts add up to the total.
            QTest::newRow(qPrintable(QString(who) + "10.01 x3 inclusive"))
                << QList<CartItem> { cartLine(product(2, 10.01, 15), 3) } << "Factura"
                << "inclusivo" << newSale << qint64(392) << qint64(2611) << qint64(3003);
            // Each line owes 0.45 of a cent, which rounds to 0. Adding first and rounding once
            // would give 1.35, hence 1 cent of tax.
            QTest::newRow(qPrintable(QString(who) + "each line rounded alone"))
                << QList<CartItem> { cartLine(product(3, 0.03, 15), 1), cartLine(product(4, 0.03, 15), 1),
                       cartLine(product(5, 0.03, 15), 1) }
                << "Factura"
                << "exclusivo" << newSale << qint64(0) << qint64(9) << qint64(9);
            QTest::newRow(qPrintable(QString(who) + "recibo carries no tax, full prices"))
                << QList<CartItem> { cartLine(p115, 1) } << "Recibo"
                << "inclusivo" << newSale << qint64(0) << qint64(11500) << qint64(11500);
            // Four lines of 10.00 without tax. The first two do have a rate of 15, but it is not
            // applied because the argument after it is false or empty.
            QTest::newRow(qPrintable(QString(who) + "inactive, absent and zero taxes"))
                << QList<CartItem> { cartLine(product(6, 10, 15, false), 1),
                       cartLine(product(7, 10, 15, std::nullopt), 1), cartLine(product(8, 10, 0), 1),
                       cartLine(product(9, 10), 1) }
                << "Factura"
                << "exclusivo" << newSale << qint64(0) << qint64(4000) << qint64(4000);
        }
        // Where the two differ: a document type that is neither.
        QTest::newRow("editor: another type is untaxed")
            << QList<CartItem> { cartLine(p115, 1) } << "Ticket"
            << "exclusivo" << false << qint64(0) << qint64(11500) << qint64(11500);
        // The mode is ignored here: the row says inclusivo, yet 17.25 is added on top.
        QTest::newRow("new sale: another type is taxed on top")
            << QList<CartItem> { cartLine(p115, 1) } << "Ticket"
            << "inclusivo" << true << qint64(1725) << qint64(11500) << qint64(13225);
    }
    void totalsByDocumentAndMode()
    {
        QFETCH(QList<CartItem>, items);
        QFETCH(QString, tipo);
        QFETCH(QString, modo);
        QFETCH(bool, newSale);
        QFETCH(qint64, tax);
        QFETCH(qint64, subtotal);
        QFETCH(qint64, total);
        SaleModel model(newSale ? SalePolicy::newSale() : SalePolicy::editor());
        fillSale(model, items, tipo, modo);
        QCOMPARE(model.taxCents(), tax);
        QCOMPARE(model.subtotalCents(), subtotal);
        QCOMPARE(model.totalCents(), total);
    }

    // Lines with the same rate join one group: 100.00 and 10.00 at 15 % give 15.00 + 1.50 = 16.50,
    // and two units of 50.00 at 18 % give 18.00. On a Recibo the editor lists the groups with zero
    // totals, while the new-sale policy shows these amounts and still charges no tax.
    void taxGroupsOnARecibo()
    {
        const QList<CartItem> items { cartLine(product(1, 100, 15, true, 1), 1),
            cartLine(product(2, 50, 18, true, 2), 2), cartLine(product(3, 10, 15, true, 1), 1) };
        SaleModel editor(SalePolicy::editor());
        SaleModel newSale(SalePolicy::newSale());
        fillSale(editor, items, "Recibo", "exclusivo");
        fillSale(newSale, items, "Recibo", "exclusivo");
        QCOMPARE(compact(editor.impuestosDetalle()),
            QStringLiteral(
                R"([{"nombre":"ISV 15%","porcentaje":15.0,"total":0.0},{"nombre":"ISV 18%","porcentaje":18.0,"total":0.0}])"));
        QCOMPARE(compact(newSale.impuestosDetalle()),
            QStringLiteral(
                R"([{"nombre":"ISV 15%","porcentaje":15.0,"total":16.5},{"nombre":"ISV 18%","porcentaje":18.0,"total":18.0}])"));
        QCOMPARE(newSale.taxCents(), 0);
        // Changing only the document type must refresh the groups from the items already held.
        editor.setTipoDocumento("Factura");
        QCOMPARE(compact(editor.impuestosDetalle()), compact(newSale.impuestosDetalle()));
    }

    // Without lines the average must not divide by zero. Shipping and combos still count, so the
    // total is 20.00 - 5.50 = 14.50 rather than 0. The combo's 5.50 stays out of
    // discountTotalCents.
    void emptyCartAndTheRestOfTheFigures()
    {
        SaleModel model(SalePolicy::editor());
        model.setCostoEnvio(20);
        model.applyComboReply(j(R"({"combos_applied": [{"discount": "5.5", "name": "X", "times": 1}]})"));
        QCOMPARE(model.subtotalProductosCents(), 0);
        QCOMPARE(model.taxCents(), 0);
        QCOMPARE(model.discountTotalCents(), 0);
        QCOMPARE(model.itemsCount(), 0);
        QCOMPARE(model.avgTicket(), 0.0);
        QCOMPARE(model.totalCents(), 2000 - 550);

        // The new-sale screen has no shipping.
        SaleModel newSale(SalePolicy::newSale());
        newSale.setCostoEnvio(20);
        QCOMPARE(newSale.totalCents(), 0);
    }

    // One sale is built up step by step, and the expected values reuse earlier figures. The lines
    // make 2 * 450.00 + 100.05 = 1000.05, against 1100.00 at list prices.
    void discountsOverridesTipAndPayments()
    {
        SaleModel model(SalePolicy::editor());
        const Producto a = product(1, 500.00);
        const Producto b = product(2, 100.00);
        fillSale(model, { cartLine(a, 2, 450.00), cartLine(b, 1, 100.05) }, "Recibo", "exclusivo");
        // 100005 cents of lines; 10 % rounds half away.
        model.setDescuentoGlobal(0.1);
        QCOMPARE(model.subtotalProductosCents(), 100005);
        QCOMPARE(model.discountCents(), 10001);
        // Below and above list price offset each other as wholes.
        QCOMPARE(model.overrideDiscountCents(), 110000 - 100005);
        // The first line is 100.00 under list and the second 0.05 over. Netted, that is 9995 cents
        // of discount and no extra; counted line by line it would be 10000 and 5.
        QCOMPARE(model.overrideExtraCents(), 0);
        // Both discounts are reported together as 199.96, but only the global 100.01 is subtracted
        // from the lines below, because the override is already inside their prices.
        QCOMPARE(model.discountTotalCents(), 10001 + 9995);
        model.setPropina(12.345);
        QCOMPARE(model.propinaCents(), 1235);
        // 1000.05 - 100.01 + 12.35 = 912.39. The tip is collected but does not enter the average,
        // which is 900.04 over 2 lines, not 3 units: 450.02.
        QCOMPARE(model.totalCobroCents(), 100005 - 10001 + 1235);
        QCOMPARE(model.itemsCount(), 3);
        QCOMPARE(model.avgTicket(), (100005 - 10001) / 100.0 / 2);

        Pago pago;
        pago.metodo = "Efectivo";
        pago.monto = 2000;
        model.addPago(pago);
        QCOMPARE(model.totalPagosCents(), 200000);
        QVERIFY(model.faltante() < 0); // nothing clamps it
        QCOMPARE(model.faltanteCents(), 100005 - 10001 + 1235 - 200000);

        // A discount larger than the rest goes negative: nothing is clamped.
        model.applyComboReply(j(R"({"combos_applied": [{"discount": 1000}, {"discount": "x"}, {}]})"));
        // An unreadable or absent discount counts as 0, so the combos give 1000.00, more than the
        // 900.04 left after the global discount.
        QCOMPARE(model.comboDiscountCents(), 100000);
        QVERIFY(model.totalCents() < 0);
    }

    // 10.125 becomes 1013 cents and the text "2.5" adds 250, so 1263 in all. In the last row one
    // entry that is no object discards the whole list, the valid 5 included.
    void comboReplyShapes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<int>("combos");
        QTest::newRow("sum of discounts")
            << R"({"combos_applied": [{"discount": 10.125}, {"discount": "2.5"}]})" << qint64(1013 + 250) << 2;
        QTest::newRow("none is an empty list") << R"({"combos_applied": null})" << qint64(0) << 0;
        QTest::newRow("not a list clears") << R"({"combos_applied": "x"})" << qint64(0) << 0;
        QTest::newRow("an entry that is no map clears")
            << R"({"combos_applied": [{"discount": 5}, 3]})" << qint64(0) << 0;
    }
    void comboReplyShapes()
    {
        QFETCH(QString, reply);
        QFETCH(qint64, cents);
        QFETCH(int, combos);
        SaleModel model(SalePolicy::editor());
        // A combo of 99 goes in first, so the rows expecting 0 show that a reply without usable
        // combos clears the old ones instead of leaving them.
        model.applyComboReply(j(R"({"combos_applied": [{"discount": 99}]})"));
        model.applyComboReply(j(reply));
        QCOMPARE(model.comboDiscountCents(), cents);
        QCOMPARE(int(model.combosApplied().size()), combos);
    }

    // The three lines cover a usable wholesale price, one of 0, and a price entered by hand.
    // Selecting a customer reprices the cart by itself, without a call to aplicarPrecioCliente.
    void customerPriceRule()
    {
        SaleModel model(SalePolicy::editor());
        Producto withWholesale = product(1, 100);
        withWholesale.precioMayorista = 80.004;
        Producto noWholesale = product(2, 50);
        noWholesale.precioMayorista = 0;
        Producto manual = product(3, 30);
        manual.precioMayorista = 20;

        Cliente retail;
        retail.id = 1;
        retail.nombre = "Consumidor Final";
        Cliente wholesale;
        wholesale.id = 2;
        wholesale.nombre = "Distribuidora";
        wholesale.mayorista = true;
        model.applyClientes({ retail, wholesale });
        QCOMPARE(*model.clienteId(), 1);

        model.setItems({ cartLine(withWholesale, 1), cartLine(noWholesale, 1), CartItem { manual, 1, 33.0, true } });
        QVERIFY(!model.aplicarPrecioCliente()); // a retail customer pays the list prices already held

        model.seleccionarCliente(wholesale);
        QCOMPARE(model.items()[0].precio, 80.0); // through cents
        QCOMPARE(model.items()[1].precio, 50.0); // a wholesale price of 0 is not a price
        QCOMPARE(model.items()[2].precio, 33.0); // a manual price is never repriced
        QVERIFY(!model.items()[0].precioManual);

        model.seleccionarCliente(retail);
        // The way back reads the list price from the product held in the line, so repricing to
        // 80.00 must not overwrite that product's own price.
        QCOMPARE(model.items()[0].precio, 100.0);
    }

    // The sale's customer, id 9, is not in the loaded list. In either order of arrival it must end
    // up first in the list and selected; otherwise reopening a sale could move it to another
    // customer.
    void keptCustomerSurvivesTheListWhicheverComesFirst()
    {
        Cliente stored;
        stored.id = 9;
        stored.nombre = "Cliente de la venta";
        Cliente other;
        other.id = 1;
        other.nombre = "Consumidor Final";
        StoredSale sale;
        sale.cliente = stored;

        SaleModel listFirst(SalePolicy::editor());
        listFirst.applyClientes({ other });
        listFirst.applyStoredSale(sale);
        SaleModel saleFirst(SalePolicy::editor());
        saleFirst.applyStoredSale(sale);
        saleFirst.applyClientes({ other });
        for (SaleModel *model : { &listFirst, &saleFirst }) {
            QCOMPARE(model->clientes().size(), 2);
            QCOMPARE(model->clientes().first().id, 9);
            QCOMPARE(*model->clienteId(), 9);
        }
    }

    void clearCartKeepsTheTipAndDropsCombos()
    {
        SaleModel model(SalePolicy::editor());
        model.setItems({ cartLine(product(1, 10), 2) });
        model.setDescuentoGlobal(0.5);
        model.setCostoEnvio(5);
        model.setPropina(3);
        model.applyComboReply(j(R"({"combos_applied": [{"discount": 1}]})"));
        model.clearCart();
        QVERIFY(model.items().isEmpty());
        QCOMPARE(model.descuentoGlobal(), 0.0);
        QCOMPARE(model.costoEnvio(), 0.0);
        QCOMPARE(model.comboDiscountCents(), 0);
        QCOMPARE(model.propina(), 3.0);
        QCOMPARE(model.totalCobroCents(), 300);
    }

    // The global discount travels inside the unit prices: whatever the cart,
    // the lines as sent total what the cashier collects, to the cent.
    void discountSpreadTotalsWhatIsCollected_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("modo");
        QTest::newRow("recibo") << "Recibo"
                                << "exclusivo";
        QTest::newRow("factura inclusive") << "Factura"
                                           << "inclusivo";
        QTest::newRow("factura exclusive") << "Factura"
                                           << "exclusivo";
    }
    void discountSpreadTotalsWhatIsCollected()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, modo);
        // The fixed seed draws the same carts on each run with a given standard library, so a
        // failing cart can be reproduced.
        std::mt19937 random(20240305);
        // The ranges reach the hard edges: one line, one unit, a price of 0.01 and a discount of
        // 100 %.
        std::uniform_int_distribution<int> lines(1, 6), quantity(1, 7), cents(1, 50000), percent(1, 100), tax(0, 2);
        const double rates[] = { 0, 15, 18 };
        int inexact = 0;
        for (int run = 0; run < 400; ++run) {
            QList<CartItem> items;
            const int n = lines(random);
            for (int i = 0; i < n; ++i) {
                const int r = tax(random);
                const Producto p = product(
                    i + 1, cents(random) / 100.0, rates[r] > 0 ? std::optional(rates[r]) : std::nullopt, true, r);
                items.append(cartLine(p, quantity(random)));
            }
            SaleModel model(SalePolicy::editor());
            fillSale(model, items, tipo, modo);
            model.setDescuentoGlobal(percent(random) / 100.0);
            // Positive when the request lines total more than the cashier collects, negative when
            // they total less, in cents.
            const qint64 off = model.requestLinesTotalCents() - model.collectedLinesTotalCents();
            if (modo == QLatin1String("exclusivo") && tipo == QLatin1String("Factura")) {
                // A cart of one taxed line cannot reach every total (a cent
                // on a price may add two); at most that cent is left. Two
                // lines or more always cancel out.
                QVERIFY2(std::abs(off) <= (n == 1 ? 1 : 0), qPrintable(QString::number(off)));
                inexact += off != 0;
            } else {
                QCOMPARE(off, qint64(0));
            }
            const Json sent = model.requestItems();
            qint64 units = 0;
            for (const Json &item : sent) {
                // At 100 % off a price may reach 0 but not pass below it. It must also be whole
                // cents already, so that rounding it again changes nothing.
                QVERIFY(item["precio"].get<double>() >= 0);
                QCOMPARE(item["precio"].get<double>(), round2(item["precio"].get<double>()));
                units += item["cantidad"].get<qint64>();
            }
            // Splitting a line adds entries to the request, so the units are compared with the
            // cart, not the number of lines.
            QCOMPARE(units, qint64(model.itemsCount()));
        }
        // The cent allowed above must stay rare: at most 12 of the 400 carts. In the other two
        // table rows the count stays 0, since a miss there has already failed.
        QVERIFY2(inexact <= 12, qPrintable(QString::number(inexact)));
    }

    void discountSpreadSplitsALineOnlyWhenItMust()
    {
        SaleModel model(SalePolicy::editor());
        const Producto cafe = product(1, 25);
        const Producto agua = product(2, 15);
        fillSale(model, { cartLine(cafe, 3), cartLine(agua, 1) }, "Recibo", "exclusivo");
        QCOMPARE(compact(model.requestItems()),
            QStringLiteral(
                R"([{"producto_id":1,"cantidad":3,"precio":25.0},{"producto_id":2,"cantidad":1,"precio":15.0}])"));
        // 10 % of 90.00 is 9.00: 7.50 for the coffee line (2.50 a cup) and 1.50 for the water.
        model.setDescuentoGlobal(0.1);
        QCOMPARE(compact(model.requestItems()),
            QStringLiteral(
                R"([{"producto_id":1,"cantidad":3,"precio":22.5},{"producto_id":2,"cantidad":1,"precio":13.5}])"));
        // 12.5 % is 11.25: the coffee's 9.38 does not divide by three cups.
        model.setDescuentoGlobal(0.125);
        // The coffee keeps 75.00 - 9.38 = 65.62, which is 2 * 21.87 + 21.88. The water takes the
        // rest of the discount, 11.25 - 9.38 = 1.87, hence 13.13. Rounding its own 1.875 up to
        // 1.88 would put the sum a cent off.
        QCOMPARE(compact(model.requestItems()),
            QStringLiteral(
                R"([{"producto_id":1,"cantidad":2,"precio":21.87},{"producto_id":1,"cantidad":1,"precio":21.88},{"producto_id":2,"cantidad":1,"precio":13.13}])"));
        QCOMPARE(model.requestLinesTotalCents(), 9000 - 1125);
    }

    // A fresh model may write at once. While a sale loads, or after that failed, writing is
    // barred, which keeps an unloaded cart from replacing the stored sale. applyStoredSale lifts
    // the bar without another setSaleLoad.
    void saleLoadGatesWriting()
    {
        SaleModel model(SalePolicy::editor());
        QVERIFY(model.mayWrite());
        model.setSaleLoad(SaleModel::SaleLoad::Loading);
        QVERIFY(!model.mayWrite());
        model.setSaleLoad(SaleModel::SaleLoad::Failed, "x");
        QVERIFY(!model.mayWrite());
        QCOMPARE(model.saleLoadError(), QStringLiteral("x"));
        model.applyStoredSale(StoredSale {});
        QVERIFY(model.mayWrite());
    }
};

#include "runner/test_registry.h"
// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included here, after the
// class definition.
MARVA_TEST_MAIN(SaleAmountsTest)
#include "test_sale_amounts.moc"
