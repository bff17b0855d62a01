/*
 * Fixes the text form of doubles in two variants that differ only in small ways. ecmaNumberText
 * follows the JavaScript number-to-string rule, and decimalNumberText adds ".0" to whole values in
 * plain notation and keeps the sign of negative zero. One table feeds both functions, so a row
 * shows at a glance where they agree. Values that are not finite are tested apart from the table.
 */
#include "data/number_text.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void numbersAreWrittenByTheEcmaScriptRule_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("ecma");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("whole") << 5.0 << "5"
                               << "5.0";
        QTest::newRow("negative whole") << -12.0 << "-12"
                                        << "-12.0";
        QTest::newRow("zero") << 0.0 << "0"
                              << "0.0";
        // The variants differ in sign as well as in the fraction: the first drops the minus of
        // -0.0, the second keeps it.
        QTest::newRow("negative zero") << -0.0 << "0"
                                       << "-0.0";
        QTest::newRow("a tenth") << 0.1 << "0.1"
                                 << "0.1";
        QTest::newRow("a quarter") << 0.25 << "0.25"
                                   << "0.25";
        QTest::newRow("one and a half") << 1.5 << "1.5"
                                        << "1.5";
        // 0.1 + 0.2 is not the double nearest to 0.3, so 17 digits are needed to tell it from its
        // neighbours; fewer would read back as another value.
        QTest::newRow("sum that is no tenth") << 0.1 + 0.2 << "0.30000000000000004"
                                              << "0.30000000000000004";
        // The lower limit of plain notation is 1e-6 itself. 1e-7, further down, switches to an
        // exponent, written without zero padding as "1e-7" and not "1e-07".
        QTest::newRow("smallest plain") << 0.000001 << "0.000001"
                                        << "0.000001";
        QTest::newRow("1e-5 stays plain") << 0.00001 << "0.00001"
                                          << "0.00001";
        QTest::newRow("1.5e-6 stays plain") << 1.5e-6 << "0.0000015"
                                            << "0.0000015";
        QTest::newRow("below 1e-6") << 1e-7 << "1e-7"
                                    << "1e-7";
        QTest::newRow("digits below 1e-6") << 1.5e-7 << "1.5e-7"
                                           << "1.5e-7";
        QTest::newRow("negative below 1e-6") << -2.5e-8 << "-2.5e-8"
                                             << "-2.5e-8";
        QTest::newRow("three-digit exponent") << 5e-324 << "5e-324"
                                              << "5e-324";
        // Still below 1e21, so it is written out in 21 digits, with zeros after the significant
        // ones, and the second variant adds ".0".
        QTest::newRow("largest plain") << 123456789012345680000.0 << "123456789012345680000"
                                       << "123456789012345680000.0";
        // From 1e21 on, both variants use an exponent with an explicit plus sign, and no ".0" is
        // added even though the value is whole.
        QTest::newRow("1e21") << 1e21 << "1e+21"
                              << "1e+21";
        QTest::newRow("digits from 1e21") << 1.2345e+22 << "1.2345e+22"
                                          << "1.2345e+22";
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << "1.7976931348623157e+308"
                                        << "1.7976931348623157e+308";
        QTest::newRow("whole thousands") << 15000.0 << "15000"
                                         << "15000.0";
        QTest::newRow("fraction of a large number") << 1234.5 << "1234.5"
                                                    << "1234.5";
    }
    void numbersAreWrittenByTheEcmaScriptRule()
    {
        QFETCH(double, value);
        QFETCH(QString, ecma);
        QFETCH(QString, decimal);
        QCOMPARE(ecmaNumberText(value), ecma);
        // Runs before the read-back below, which converts the expected text; once the two are
        // known to be equal, the read-back holds for the function's output too.
        QCOMPARE(decimalNumberText(value), decimal);
        // Whatever the form, the text reads back as the same value.
        QCOMPARE(decimal.toDouble(), value);
    }

    void valuesThatAreNoNumberAreNamed()
    {
        QCOMPARE(ecmaNumberText(std::nan("")), QStringLiteral("NaN"));
        QCOMPARE(ecmaNumberText(std::numeric_limits<double>::infinity()), QStringLiteral("Infinity"));
        // Negative infinity keeps its sign, and the named values get no ".0" in the decimal
        // variant.
        QCOMPARE(decimalNumberText(-std::numeric_limits<double>::infinity()), QStringLiteral("-Infinity"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestNumberText)
#include "test_number_text.moc"
