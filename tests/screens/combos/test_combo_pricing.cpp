// The combo pricing: cents rounded from the double's exact value with halves
// away from zero, the typed texts and product prices as they read, the
// percentage, fixed and manual line prices with the worked examples, and the
// totals with their saving.
#include "screens/combos/combo_pricing.h"
#include "support/json_text.h"

#include <QTest>

using namespace combo_pricing;

// Checks the pricing functions of a combo, from the small text and number readers up to the whole
// preview. The cases are built as JSON products and typed texts by line() and inputs(), go through
// buildPricingPreview, and come back as totals that are compared with the figures in the tables. A
// slot whose name ends in _data fills the table that Qt Test runs, row by row, through the slot of
// the same name. The tests share nothing but the constant catalogue. ItemInput is made a metatype
// because a table column holds lists of it.
Q_DECLARE_METATYPE(combo_pricing::ItemInput)

namespace {

// Numbers and texts are mixed so that lookups go through the lenient readers: the id "2" is found
// as 2, and 8.9 is cut to 8. Product 5 has a price that does not read and product 7 has none; both
// price at 0. The expected totals below rest on these prices.
const char *const catalogo = R"([{"id": 1, "nombre": "A", "precio": 50}, {"id": "2", "nombre": "B", "precio": "30.00"},
    {"id": 3, "nombre": "C", "precio": 20}, {"id": 4, "nombre": "Coma", "precio": "12,50"},
    {"id": 5, "nombre": "Raro", "precio": "caro"}, {"id": 6, "nombre": "Medio", "precio": 21.25},
    {"id": 7, "nombre": "Sin precio"}, {"id": 8.9, "nombre": "Id real", "precio": 10}])";

// A null price, the default, leaves the line automatic, so the combo's discount applies to it. A
// price text such as "15" makes the line manual and keeps it out of the discount.
ItemInput line(std::optional<qint64> product, const QString &quantity, const QString &price = QString())
{
    return ItemInput { product, quantity, price };
}

// The products come as JSON text so that a test can bring its own catalogue, as the 1.005 case
// does.
Inputs inputs(QList<ItemInput> items, const QString &type, const QString &discount, const char *products = catalogo)
{
    Inputs in;
    in.products = j(products);
    in.items = std::move(items);
    in.discountType = type;
    in.discountText = discount;
    return in;
}

// The worked example's lines: A 50 × 1, B 30 × 2, C 20 × 1 at the manual 15.
QList<ItemInput> ejemplo()
{
    return { line(1, "1"), line(2, "2"), line(3, "1", "15") };
}

} // namespace

class TestComboPricing : public QObject {
    Q_OBJECT
private slots:
    // 0.125 and 10.625 are held exactly, so they are true halves of a cent and go away from zero.
    // 2.675 is held as about 2.6749999999999998 and must give 2.67. Multiplying first would lose
    // that: 2.675 * 100 comes out as exactly 267.5, which would round to 2.68.
    void roundsCentsFromTheExactValue_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("cents");
        QTest::addRow("an exact half goes up") << 10.625 << 10.63;
        QTest::addRow("an exact half of a cent") << 0.125 << 0.13;
        QTest::addRow("a negative half goes down") << -0.125 << -0.13;
        QTest::addRow("-10.625") << -10.625 << -10.63;
        QTest::addRow("1.005 is held below the half") << 1.005 << 1.00;
        QTest::addRow("2.675 is held below the half") << 2.675 << 2.67;
        QTest::addRow("0.005 is held above the half") << 0.005 << 0.01;
        QTest::addRow("a third") << 100.0 / 3.0 << 33.33;
        QTest::addRow("whole") << 130.0 << 130.0;
        QTest::addRow("zero") << 0.0 << 0.0;
        QTest::addRow("large") << 123456789.125 << 123456789.13;
    }
    // QCOMPARE on two doubles accepts a tiny relative difference. Seventeen significant digits
    // tell any two different doubles apart, so comparing the texts is the stricter check.
    void roundsCentsFromTheExactValue()
    {
        QFETCH(double, amount);
        QFETCH(double, cents);
        // Exactly the double nearest to the two-decimal text.
        QCOMPARE(QString::number(roundMoney(amount), 'g', 17), QString::number(cents, 'g', 17));
    }

    void readsTypedTextsAndIds()
    {
        QCOMPARE(toDouble(QStringLiteral(" 12,5 ")), std::optional<double>(12.5));
        // A comma is read as the decimal separator, not as a thousands mark, so a text with both
        // does not read at all.
        QCOMPARE(toDouble(QStringLiteral("1,234.50")), std::nullopt);
        QCOMPARE(toDouble(QStringLiteral("")), std::nullopt);
        QCOMPARE(toDouble(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(toInt(j("7")), std::optional<qint64>(7));
        // A real number is cut toward zero, where rounding down would give -8. In a text only a
        // whole number reads, so "12.5" gives nothing.
        QCOMPARE(toInt(j("-7.9")), std::optional<qint64>(-7));
        QCOMPARE(toInt(j(R"(" 12 ")")), std::optional<qint64>(12));
        QCOMPARE(toInt(j(R"("12.5")")), std::nullopt);
        QCOMPARE(toInt(j("null")), std::nullopt);
        QCOMPARE(itemQuantity(line(1, " 3 ")), 3);
        // A quantity that is empty, negative, fractional or not a number counts 0, so its line
        // adds nothing to either total.
        for (const char *bad : { "", "abc", "-2", "2.5" })
            QCOMPARE(itemQuantity(line(1, QString::fromLatin1(bad))), 0);
    }

    void readsProductPrices_data()
    {
        QTest::addColumn<int>("id"); // 0: no product
        QTest::addColumn<double>("price");
        QTest::addRow("a number") << 1 << 50.0;
        QTest::addRow("a text id and price") << 2 << 30.0;
        QTest::addRow("a decimal comma") << 4 << 12.5;
        QTest::addRow("a price that does not read") << 5 << 0.0;
        QTest::addRow("no price") << 7 << 0.0;
        QTest::addRow("an id given as a real number") << 8 << 10.0;
        QTest::addRow("no such product") << 99 << 0.0;
        QTest::addRow("no product") << 0 << 0.0;
    }
    void readsProductPrices()
    {
        QFETCH(int, id);
        QTEST(productPrice(j(catalogo), id ? std::optional<qint64>(id) : std::nullopt), "price");
    }

    void pricesTheWorkedExamples_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QList<double>>("lineTotals"); // the combo line totals
        QTest::addColumn<double>("comboTotal");
        QTest::addColumn<double>("saving");
        // The manual line already saves 20 - 15 = 5, so 20 of the 25 is left to spread over the
        // automatic 110, a factor of 90 / 110. Unit prices are rounded before they are multiplied:
        // B is 24.55 × 2 = 49.10, not 49.09, and the total ends at 105.01.
        QTest::addRow("fixed 25: one cent less than the discount")
            << fixed << "25" << QList<double> { 40.91, 49.10, 15.00 } << 105.01 << 24.99;
        // The percentage touches the automatic lines only: 50 and 30 become 44.00 and 26.40, while
        // C stays at its manual 15.
        QTest::addRow("percentage 12") << percentage << "12" << QList<double> { 44.00, 52.80, 15.00 } << 111.80
                                       << 18.20;
    }
    void pricesTheWorkedExamples()
    {
        QFETCH(QString, type);
        QFETCH(QString, discount);
        const Preview preview = buildPricingPreview(inputs(ejemplo(), type, discount));
        QCOMPARE(preview.normalTotal, 130.00);
        QFETCH(QList<double>, lineTotals);
        QCOMPARE(preview.lines.size(), 3);
        const QList<double> normals { 50.00, 60.00, 20.00 };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(preview.lines[i].normalTotal, normals[i]);
            QCOMPARE(preview.lines[i].comboTotal, lineTotals[i]);
            QCOMPARE(preview.lines[i].manual, i == 2);
        }
        QTEST(preview.comboTotal, "comboTotal");
        QTEST(preview.saving, "saving");
    }

    void pricesTheEdgeCases_data()
    {
        QTest::addColumn<QList<ItemInput>>("items");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<double>("normalTotal");
        QTest::addColumn<double>("comboTotal");
        QTest::addColumn<double>("saving");
        const QList<ItemInput> two { line(1, "1"), line(2, "2") }; // 50 + 60
        QTest::addRow("no products chosen") << QList<ItemInput> { line(std::nullopt, "1"), line(std::nullopt, "2") }
                                            << percentage << "10" << 0.0 << 0.0 << 0.0;
        QTest::addRow("quantities that count 0") << QList<ItemInput> { line(1, ""), line(2, "abc"), line(3, "-1") }
                                                 << percentage << "0" << 0.0 << 0.0 << 0.0;
        for (const char *nothing : { "", "abc", "-5", "0" })
            QTest::addRow("percentage %s: full price", nothing)
                << two << percentage << QString::fromLatin1(nothing) << 110.0 << 110.0 << 0.0;
        QTest::addRow("percentage 100: free") << two << percentage << "100" << 110.0 << 0.0 << 110.0;
        QTest::addRow("percentage above 100: free") << two << percentage << "150" << 110.0 << 0.0 << 110.0;
        // There is no automatic line to take the 500, so the typed prices stand: 45 + 28 × 2 =
        // 101.
        QTest::addRow("fixed with every line manual changes no price")
            << QList<ItemInput> { line(1, "1", "45"), line(2, "2", "28") } << fixed << "500" << 110.0 << 101.0 << 9.0;
        // The manual line saves 5 and the remaining 50 uses up the whole automatic price, which
        // leaves just the manual 15.
        QTest::addRow("fixed beyond the automatic total and the manual saving")
            << QList<ItemInput> { line(1, "1"), line(3, "1", "15") } << fixed << "55" << 70.0 << 15.0 << 55.0;
        // The manual saving of 5 covers the discount in full, so the factor stays 1 and A keeps
        // its 50.
        QTest::addRow("fixed within the manual saving keeps the other prices")
            << QList<ItemInput> { line(1, "1"), line(3, "1", "15") } << fixed << "5" << 70.0 << 65.0 << 5.0;
        // The manual 30 is 10 above the normal 20, but that extra is not added to the discount: A
        // drops by 5 to 45, not by 15 to 35. The total of 75 is above the normal 70, and the
        // saving stops at 0.
        QTest::addRow("a manual price above the product's saves nothing, never below 0")
            << QList<ItemInput> { line(1, "1"), line(3, "1", "30") } << fixed << "5" << 70.0 << 75.0 << 0.0;
        QTest::addRow("a manual price with a decimal comma")
            << QList<ItemInput> { line(4, "2", "10,5"), line(1, "1") } << percentage << "0" << 75.0 << 71.0 << 4.0;
        // 10.625 rounds to 10.63, and the saving is taken from the rounded total: 21.25 - 10.63 =
        // 10.62. Product 7 has no price and adds 0.
        QTest::addRow("an exact half rounds up: 21.25 at half price")
            << QList<ItemInput> { line(6, "1"), line(7, "1") } << percentage << "50" << 21.25 << 10.63 << 10.62;
        // The line falls back to automatic pricing, so the ten percent applies to the whole 80.
        QTest::addRow("a negative manual price counts as none")
            << QList<ItemInput> { line(1, "1", "-3"), line(2, "1") } << percentage << "10" << 80.0 << 72.0 << 8.0;
    }
    void pricesTheEdgeCases()
    {
        QFETCH(QList<ItemInput>, items);
        QFETCH(QString, type);
        QFETCH(QString, discount);
        const Preview preview = buildPricingPreview(inputs(items, type, discount));
        QTEST(preview.normalTotal, "normalTotal");
        QTEST(preview.comboTotal, "comboTotal");
        QTEST(preview.saving, "saving");
    }

    void spreadsAFixedDiscountOverTheAutomaticLines()
    {
        const Inputs in = inputs(ejemplo(), fixed, "25");
        QCOMPARE(autoComboFactor(in), 90.0 / 110.0);
        QCOMPARE(resolvedComboUnitPrice(in, in.items[0]), 40.91);
        QCOMPARE(resolvedComboUnitPrice(in, in.items[1]), 24.55);
        QCOMPARE(resolvedComboUnitPrice(in, in.items[2]), 15.00);
        // A price with more than two decimals: the base is rounded, the factor's amounts are not.
        const Preview preview = buildPricingPreview(inputs({ line(1, "3"), line(2, "1") }, percentage, "0",
            R"([{"id": 1, "precio": 1.005}, {"id": 2, "precio": 1}])"));
        // 1.005 is held just below the half, so the base is 1.00 and three of them make 3.00.
        // Multiplying the raw price first would give about 3.015.
        QCOMPARE(preview.lines[0].baseUnitPrice, 1.00);
        QCOMPARE(preview.lines[0].normalTotal, 3.00);
        QCOMPARE(preview.lines[0].comboTotal, 3.00);
    }
};

#include "runner/test_registry.h"
// The class is declared in a source file, so the moc output for it has to be included after it, or
// the code that Q_OBJECT promises has no definition.
MARVA_TEST_MAIN(TestComboPricing)
#include "test_combo_pricing.moc"
