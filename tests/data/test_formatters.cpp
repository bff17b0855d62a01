/*
 * Pins the texts made for money, quantities and number patterns: comma between thousands, dot
 * before decimals, halves rounded away from zero, and a zero text for input that is not a finite
 * number. Three tables feed the slots named without _data. The money and pattern slots send
 * numbers through both the double and the Json overloads, which must agree. The last test changes
 * the process-wide default locale and puts it back.
 */
#include "data/formatters.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

class TestFormatters : public QObject {
    Q_OBJECT

private slots:
    void money_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("groups thousands") << Json(1234.5) << "1,234.50";
        // Blanks around the number are accepted, but a grouping comma, as in the row "grouped text
        // does not parse", makes the text count as no number.
        QTest::newRow("text with blanks") << Json(" 12.5 ") << "12.50";
        QTest::newRow("text not a number") << Json("abc") << "0.00";
        QTest::newRow("null") << Json() << "0.00";
        QTest::newRow("negative half") << Json(-0.5) << "-0.50";
        QTest::newRow("zero") << Json(0) << "0.00";
        QTest::newRow("grouped text does not parse") << Json("1,234.50") << "0.00";
        QTest::newRow("integer") << Json(12) << "12.00";
        QTest::newRow("millions") << Json(1234567.891) << "1,234,567.89";
        // 0.125 is exact in binary and so a true half. Rounding half to even would give 0.12.
        QTest::newRow("exact half rounds up") << Json(0.125) << "0.13";
        QTest::newRow("negative half rounds away") << Json(-0.125) << "-0.13";
        // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
        // 1.00. The expected 1.01 needs rounding on the decimal digits as typed; 2.675 is the same
        // case.
        QTest::newRow("1.005 as typed") << Json(1.005) << "1.01";
        QTest::newRow("2.675 as typed") << Json(2.675) << "2.68";
        // The carry runs through all the nines, adding a digit and with it a comma.
        QTest::newRow("carry into a new group") << Json(999.995) << "1,000.00";
        // The sum is 0.30000000000000004 as a double.
        QTest::newRow("sum with binary error") << Json(0.1 + 0.2) << "0.30";
        // The sign is dropped once no digit other than zero is left.
        QTest::newRow("rounds to zero without sign") << Json(-0.001) << "0.00";
        QTest::newRow("large") << Json(1e15) << "1,000,000,000,000,000.00";
        QTest::newRow("exponent text") << Json("1e3") << "1,000.00";
        // true does not count as 1.
        QTest::newRow("boolean") << Json(true) << "0.00";
        QTest::newRow("object") << Json::object() << "0.00";
        QTest::newRow("tiny") << Json(1e-300) << "0.00";
    }
    void money()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::formatMoney(value), expected);
        // Only number rows have a double to read, so text, null and the other kinds stay with the
        // Json overload.
        if (value.is_number())
            QCOMPARE(Formatters::formatMoney(value.get<double>()), expected);
    }

    void qty_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        // Quantities show at most two decimals and drop trailing zeros: 2.0 gives 2 and 1234.5
        // gives 1,234.5.
        QTest::newRow("whole real") << Json(2.0) << "2";
        QTest::newRow("half up") << Json(0.125) << "0.13";
        QTest::newRow("one decimal") << Json(1234.5) << "1,234.5";
        QTest::newRow("integer") << Json(12) << "12";
        // Rounds to 0.00, which then loses its decimals and the point.
        QTest::newRow("below a hundredth") << Json(0.001) << "0";
        QTest::newRow("negative") << Json(-1234.567) << "-1,234.57";
        QTest::newRow("thousand") << Json(1000) << "1,000";
        QTest::newRow("text") << Json("3.10") << "3.1";
        QTest::newRow("null") << Json() << "0";
    }
    void qty()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::formatQty(value), expected);
    }

    void pattern_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // In a pattern, 0 is a digit that must appear, # one that may, and a comma asks for groups
        // of three. Here 1234.5 has no decimals to show and its half rounds up.
        QTest::newRow("no decimals") << 1234.5 << "#,##0"
                                     << "1,235";
        // Half to even would give 2, both here and, with a minus, in the next row.
        QTest::newRow("half away, positive") << 2.5 << "#,##0"
                                             << "3";
        QTest::newRow("half away, negative") << -2.5 << "#,##0"
                                             << "-3";
        QTest::newRow("no grouping") << 1234.5 << "0.00"
                                     << "1234.50";
        QTest::newRow("leading zero kept") << 0.5 << "0.00"
                                           << "0.50";
        // One decimal is required and a second allowed, so 1.2345 stops at 1.23, while 1.2 and 1.0
        // in the next rows keep just one.
        QTest::newRow("optional second decimal") << 1.2345 << "#,##0.0#"
                                                 << "1.23";
        QTest::newRow("optional decimal unused") << 1.2 << "#,##0.0#"
                                                 << "1.2";
        QTest::newRow("required decimal") << 1.0 << "#,##0.0#"
                                          << "1.0";
        QTest::newRow("three decimals") << 1234.56789 << "#,##0.000"
                                        << "1,234.568";
        QTest::newRow("minimum integer digits") << 5.0 << "000"
                                                << "005";
        // The percent sign multiplies by 100 before rounding: 0.256 becomes 25.6, then 26.
        QTest::newRow("percent") << 0.256 << "0%"
                                 << "26%";
        QTest::newRow("prefix") << 12.0 << "L #,##0.00"
                                << "L 12.00";
        // The sign goes ahead of the literal text, not next to the digits.
        QTest::newRow("minus before prefix") << -12.0 << "L #,##0.00"
                                             << "-L 12.00";
        // What follows the semicolon is not used: the minus sign stays and no parentheses appear.
        QTest::newRow("negative subpattern ignored") << -3.0 << "#,##0;(#,##0)"
                                                     << "-3";
        // Behaves like a pattern without decimals or a required width.
        QTest::newRow("empty pattern") << 5.4 << ""
                                       << "5";
        QTest::newRow("millions no decimals") << 1234567.0 << "#,##0"
                                              << "1,234,567";
        QTest::newRow("nan") << std::nan("") << "#,##0.00"
                             << "0.00";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "#,##0.00"
                                  << "0.00";
        // The 17 shortest digits followed by 292 zeros make the 309 digits of
        // 1.7976931348623157e308. The exact binary value would show other digits in place of those
        // zeros.
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << "0"
                                        << "17976931348623157" + QString(292, QLatin1Char('0'));
    }
    void pattern()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::formatNumber(value, pattern), expected);
        // For NaN and infinity the Json overload is held to the fixed text 0.00, not to the row's
        // own expectation.
        QCOMPARE(
            Formatters::formatNumber(Json(value), pattern), std::isfinite(value) ? expected : QStringLiteral("0.00"));
    }

    void noneIsZero()
    {
        // An empty optional prints like zero.
        QCOMPARE(Formatters::formatMoney(std::optional<double>()), QStringLiteral("0.00"));
        QCOMPARE(Formatters::formatQty(std::optional<double>(2.5)), QStringLiteral("2.5"));
    }

    void ignoresTheDefaultLocale()
    {
        const QLocale saved;
        // German writes 1.234,50, so any use of the default locale would show in the result.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Both texts are made before the locale is restored and compared after it. A failing
        // QCOMPARE returns at once and would otherwise leave German set for later tests.
        const QString money = Formatters::formatMoney(Json("1234.5"));
        const QString qty = Formatters::formatQty(1234.5);
        QLocale::setDefault(saved);
        QCOMPARE(money, QStringLiteral("1,234.50"));
        QCOMPARE(qty, QStringLiteral("1,234.5"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestFormatters)
#include "test_formatters.moc"
