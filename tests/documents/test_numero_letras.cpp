/*
 * Checks how an amount of money becomes Spanish words followed by two-digit cents. Three of the
 * tests are table-driven: Qt Test calls the slot ending in _data first, then runs the slot of the
 * same name once per row, and QFETCH picks up the columns by name. Column names and types in both
 * slots therefore have to match. The remaining test has no table, because its special doubles
 * share one expected text. The tests share no state, so their order does not matter.
 */
#include "documents/numero_letras.h"

#include <QTest>

#include <limits>

class TestNumeroLetras : public QObject {
    Q_OBJECT

private slots:
    void writesAmountsWithDefaultNames_data();
    void writesAmountsWithDefaultNames();
    void usesTheGivenCurrencyNames_data();
    void usesTheGivenCurrencyNames();
    void roundsCentsHalfAwayFromZero_data();
    void roundsCentsHalfAwayFromZero();
    void treatsUnusableAmountsAsZero();
};

void TestNumeroLetras::writesAmountsWithDefaultNames_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    // The double parameter converts whole numbers such as 9 or 1000000 before they reach the row;
    // streaming an int into a column declared as double would fail at run time. The texts hold
    // accents, hence the explicit UTF-8 decoding.
    const auto row = [](const char *name, double amount, const char *text) {
        QTest::newRow(name) << amount << QString::fromUtf8(text);
    };
    row("example", 1250.50, "mil doscientos cincuenta lempiras con 50 centavos");
    row("zero", 0.0, "cero lempiras con 00 centavos");
    row("one", 1.00, "un lempira con 00 centavos");
    // The cent noun is singular only at exactly 01; both 00 and 50 take "centavos".
    row("one and a cent", 1.01, "un lempira con 01 centavo");
    row("cents only take the plural", 0.50, "cero lempiras con 50 centavos");
    row("one cent", 0.01, "cero lempiras con 01 centavo");
    row("nine", 9, "nueve lempiras con 00 centavos");
    row("ten", 10, "diez lempiras con 00 centavos");
    row("fifteen", 15, "quince lempiras con 00 centavos");
    row("sixteen", 16, "dieciséis lempiras con 00 centavos");
    row("nineteen", 19, "diecinueve lempiras con 00 centavos");
    row("twenty", 20, "veinte lempiras con 00 centavos");
    // Before the noun "uno" is shortened, giving "veintiún" with its accent, while the noun stays
    // plural because the whole amount is not 1.
    row("twenty-one", 21.00, "veintiún lempiras con 00 centavos");
    row("twenty-two", 22, "veintidós lempiras con 00 centavos");
    row("twenty-three", 23, "veintitrés lempiras con 00 centavos");
    row("twenty-six", 26, "veintiséis lempiras con 00 centavos");
    row("thirty", 30, "treinta lempiras con 00 centavos");
    row("thirty-one", 31.00, "treinta y un lempiras con 00 centavos");
    row("forty-one", 41.00, "cuarenta y un lempiras con 00 centavos");
    row("ninety-nine", 99, "noventa y nueve lempiras con 00 centavos");
    // "Cien" stands for exactly one hundred; from 101 on the word becomes "ciento". The same
    // switch happens again before "mil", as the 100000 and 101000 rows show.
    row("hundred", 100.10, "cien lempiras con 10 centavos");
    row("hundred and one", 101, "ciento un lempiras con 00 centavos");
    row("hundred and fifteen", 115.75, "ciento quince lempiras con 75 centavos");
    row("hundred twenty-one", 121, "ciento veintiún lempiras con 00 centavos");
    row("two hundred", 200, "doscientos lempiras con 00 centavos");
    row("five hundred", 500, "quinientos lempiras con 00 centavos");
    row("nine hundred ninety-nine", 999.99, "novecientos noventa y nueve lempiras con 99 centavos");
    row("thousand", 1000, "mil lempiras con 00 centavos");
    row("thousand and one", 1001, "mil un lempiras con 00 centavos");
    row("two thousand", 2000, "dos mil lempiras con 00 centavos");
    // The thousands group uses the same shortened forms as the units, so 21000 reads "veintiún
    // mil". One thousand alone is "mil", without a leading "un".
    row("twenty-one thousand", 21000, "veintiún mil lempiras con 00 centavos");
    row("thirty-one thousand", 31000, "treinta y un mil lempiras con 00 centavos");
    row("hundred thousand", 100000, "cien mil lempiras con 00 centavos");
    row("hundred and one thousand", 101000, "ciento un mil lempiras con 00 centavos");
    row("under a million", 999999,
        "novecientos noventa y nueve mil novecientos noventa y nueve lempiras con 00 centavos");
    // "De" comes before the currency only when nothing follows the millions: 1000000 gives "un
    // millón de lempiras", but 1500000 goes straight from "quinientos mil" to "lempiras".
    row("million", 1000000, "un millón de lempiras con 00 centavos");
    row("million and a half", 1500000, "un millón quinientos mil lempiras con 00 centavos");
    // The singular noun depends on the whole amount being 1, not on its last digit, so 1000001
    // ends in "un lempiras".
    row("million and one", 1000001, "un millón un lempiras con 00 centavos");
    row("two millions", 2000000, "dos millones de lempiras con 00 centavos");
    row("thirty-one millions", 31000000, "treinta y un millones de lempiras con 00 centavos");
    // A single decimal digit must come out as two: .9 is 90 cents, not 9.
    row("twenty-one millions and change", 21345678.9,
        "veintiún millones trescientos cuarenta y cinco mil seiscientos setenta y ocho lempiras con 90 centavos");
    row("thousand millions", 1000000000, "mil millones de lempiras con 00 centavos");
}

void TestNumeroLetras::writesAmountsWithDefaultNames()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(NumeroALetras::numeroALetras(amount), expected);
}

void TestNumeroLetras::usesTheGivenCurrencyNames_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    // These rows repeat the singular and plural choice with a masculine noun that has different
    // forms, proving that neither name is fixed in the wording.
    QTest::newRow("singular") << 1.00 << QString::fromUtf8("un dólar con 00 centavos");
    QTest::newRow("plural") << 2.00 << QString::fromUtf8("dos dólares con 00 centavos");
    QTest::newRow("zero takes the plural") << 0.99 << QString::fromUtf8("cero dólares con 99 centavos");
    QTest::newRow("twenty-one takes the plural") << 21.00 << QString::fromUtf8("veintiún dólares con 00 centavos");
}

void TestNumeroLetras::usesTheGivenCurrencyNames()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(NumeroALetras::numeroALetras(amount, QString::fromUtf8("dólar"), QString::fromUtf8("dólares")), expected);
}

void TestNumeroLetras::roundsCentsHalfAwayFromZero_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.004 is no cent") << 0.004 << QStringLiteral("cero lempiras con 00 centavos");
    QTest::newRow("0.005 is one cent") << 0.005 << QStringLiteral("cero lempiras con 01 centavo");
    // 0.999 is 99.9 cents, which rounds to 100. That must carry and turn zero into one, singular
    // noun included, instead of printing 100 cents.
    QTest::newRow("0.999 carries into the whole part") << 0.999 << QStringLiteral("un lempira con 00 centavos");
    // The sum is slightly above 0.3 in binary floating point; rounding to cents has to absorb the
    // excess.
    QTest::newRow("float noise below a cent") << 0.1 + 0.2 << QStringLiteral("cero lempiras con 30 centavos");
    QTest::newRow("negative") << -1.25 << QStringLiteral("menos un lempira con 25 centavos");
    // The sign survives although the whole part is zero, so the words "menos cero" are expected
    // here.
    QTest::newRow("negative cents only") << -0.50 << QStringLiteral("menos cero lempiras con 50 centavos");
}

void TestNumeroLetras::roundsCentsHalfAwayFromZero()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(NumeroALetras::numeroALetras(amount), expected);
}

void TestNumeroLetras::treatsUnusableAmountsAsZero()
{
    const QString zero = QStringLiteral("cero lempiras con 00 centavos");
    QCOMPARE(NumeroALetras::numeroALetras(std::numeric_limits<double>::quiet_NaN()), zero);
    QCOMPARE(NumeroALetras::numeroALetras(std::numeric_limits<double>::infinity()), zero);
    QCOMPARE(NumeroALetras::numeroALetras(-std::numeric_limits<double>::infinity()), zero);
    // 1e300 is finite, so a check for NaN and infinity alone would let it through, yet it is far
    // beyond any 64-bit integer. Negative infinity likewise yields plain zero, without "menos".
    QCOMPARE(NumeroALetras::numeroALetras(1e300), zero);
}

#include "runner/test_registry.h"
MARVA_TEST_APPLESS_MAIN(TestNumeroLetras)
#include "test_numero_letras.moc"
