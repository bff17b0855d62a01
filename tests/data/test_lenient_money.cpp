// The lenient amount reader of the cash screens and tickets: grouping commas,
// decimal commas, the currency sign, blanks and letters, and the two-decimal
// text the amount fields send.
#include "data/lenient_money.h"

#include <QTest>

#include <optional>

// Checks three steps an amount passes through: typed text to number, backend JSON to number, and
// number to two-decimal text.
class TestLenientMoney : public QObject {
    Q_OBJECT

private slots:
    void readsTypedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        // One comma followed by exactly three digits groups thousands, giving 1500; in "1,5" and
        // "1,50" below, fewer digits follow, so the comma is the decimal mark and both give 1.5.
        QTest::newRow("currency and grouping comma") << "L. 1,500" << std::optional(1500.0);
        // The point of "L." has to go together with the letter; dropping only the letter would
        // leave ".250.75", with two points.
        QTest::newRow("currency glued") << "L.250.75" << std::optional(250.75);
        QTest::newRow("grouped with decimals") << "1,500.00" << std::optional(1500.0);
        QTest::newRow("decimal comma") << "1,5" << std::optional(1.5);
        QTest::newRow("decimal comma, two digits") << "1,50" << std::optional(1.5);
        QTest::newRow("millions grouped") << "12,345,678" << std::optional(12345678.0);
        QTest::newRow("grouped, one decimal") << "1,234.5" << std::optional(1234.5);
        // Both marks: every comma goes, the point stays the decimal point.
        QTest::newRow("point grouping, comma decimals") << "1.500,00" << std::optional(1.5);
        // Dropping the comma leaves "1.23456", so the result is 1.23456 and not 1234.56.
        QTest::newRow("point grouping, comma cents") << "1.234,56" << std::optional(1.23456);
        // Several commas are accepted only as thousands groups, as in "12,345,678"; single digits
        // between them give no value.
        QTest::newRow("several decimal commas") << "1,2,3" << none;
        QTest::newRow("negative") << "-100" << std::optional(-100.0);
        QTest::newRow("negative with currency") << "L. -1,234.50" << std::optional(-1234.5);
        QTest::newRow("letters") << "abc" << none;
        QTest::newRow("letters around digits") << "cien 100 lempiras" << std::optional(100.0);
        QTest::newRow("blank") << "   " << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("trailing point") << "5." << std::optional(5.0);
        QTest::newRow("leading point") << ".5" << std::optional(0.5);
        QTest::newRow("lone minus") << "-" << none;
        // The minus counts only in front of the number. Inside it, the text is refused instead of
        // being joined to 12.
        QTest::newRow("minus inside") << "1-2" << none;
        QTest::newRow("blanks around") << "  1500  " << std::optional(1500.0);
        QTest::newRow("lower-case l is not the sign") << "l 20" << std::optional(20.0);
    }
    void readsTypedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, expected);
        const std::optional<double> read = lenient_money::readText(typed);
        // Must come before the values are read: a mismatch ends the slot here, so an empty
        // optional is never dereferenced below.
        QCOMPARE(read.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(*read, *expected);
        // parseText turns an unreadable text into 0.0, so only readText can tell "abc" from a
        // typed zero.
        QCOMPARE(lenient_money::parseText(typed), expected.value_or(0.0));
    }

    void readsBackendValues()
    {
        QCOMPARE(lenient_money::parse(Json(1500.5)), 1500.5);
        QCOMPARE(lenient_money::parse(Json(7)), 7.0);
        QCOMPARE(lenient_money::parse(Json("1,500.25")), 1500.25);
        // Empty text, null and words all become 0.0, which callers cannot tell from a real zero
        // amount.
        QCOMPARE(lenient_money::parse(Json("")), 0.0);
        QCOMPARE(lenient_money::parse(Json()), 0.0);
        QCOMPARE(lenient_money::parse(Json("n/d")), 0.0);
    }

    void writesTwoDecimalsWithoutGrouping_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << 150.5 << "150.50";
        QTest::newRow("thousands not grouped") << 1500.0 << "1500.00";
        QTest::newRow("negative") << -3.0 << "-3.00";
        // 0.125 is exact in binary and so a true tie; rounding half to even would give "0.12".
        QTest::newRow("exact half away from zero") << 0.125 << "0.13";
        // The sum is slightly above 0.3 in binary, and rounding to two decimals hides the excess.
        QTest::newRow("coins summed in binary") << 0.1 + 0.1 + 0.1 << "0.30";
        QTest::newRow("cents") << 1234567.891 << "1234567.89";
        QTest::newRow("zero") << 0.0 << "0.00";
    }
    void writesTwoDecimalsWithoutGrouping()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(lenient_money::twoDecimals(amount), expected);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestLenientMoney)
#include "test_lenient_money.moc"
