/*
 * Checks how a cash count names its denominations, stores a quantity under each name and carries
 * those quantities through JSON. The text key links the parts: denomKey makes it from a value,
 * setCantidad and cantidad look quantities up by it, and it becomes the member name in the written
 * object. The list and JSON checks also fix the order of the keys.
 */
#include "models/contar_dinero_result.h"
#include "support/json_text.h"

#include <QTest>

class TestContarDineroResult : public QObject {
    Q_OBJECT

private slots:
    void writesDenominationKeys_data();
    void writesDenominationKeys();
    void listsNotesThenCoinsAscending();
    void readsQuantitiesByKey();
    void keepsQuantitiesThroughJson();
};

void TestContarDineroResult::writesDenominationKeys_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("key");

    QTest::newRow("note of one") << 1.0 << "1";
    QTest::newRow("note of five hundred") << 500.0 << "500";
    // Coins carry two decimals and notes carry none, so 0.1 must give "0.10" while 1.0 gives "1".
    QTest::newRow("ten cents keeps its zero") << 0.1 << "0.10";
    QTest::newRow("fifty cents") << 0.5 << "0.50";
    QTest::newRow("one cent") << 0.01 << "0.01";
    QTest::newRow("twenty cents from arithmetic") << 0.1 + 0.1 << "0.20";
}

void TestContarDineroResult::writesDenominationKeys()
{
    QFETCH(double, value);
    QFETCH(QString, key);
    QCOMPARE(ContarDineroResult::denomKey(value), key);
}

void TestContarDineroResult::listsNotesThenCoinsAscending()
{
    QStringList keys;
    for (double v : ContarDineroResult::denominaciones())
        keys << ContarDineroResult::denomKey(v);
    QCOMPARE(keys,
        QStringList(
            { "1", "2", "5", "10", "20", "50", "100", "200", "500", "0.01", "0.02", "0.05", "0.10", "0.20", "0.50" }));
}

void TestContarDineroResult::readsQuantitiesByKey()
{
    ContarDineroResult r;
    r.setCantidad("500", 2);
    r.setCantidad("0.50", 3);
    // Setting a key again replaces its quantity, so "500" ends at 4, not 6, and still counts once
    // in the size below.
    r.setCantidad("500", 4);
    QCOMPARE(r.cantidad("500"), 4);
    QCOMPARE(r.cantidad("0.50"), 3);
    QCOMPARE(r.cantidad("0.5"), 0); // not a key of the count
    QCOMPARE(r.cantidad("100"), 0);
    QCOMPARE(r.cantidades.size(), 2);
}

void TestContarDineroResult::keepsQuantitiesThroughJson()
{
    ContarDineroResult r;
    r.total = 1001.5;
    r.setCantidad("500", 2);
    r.setCantidad("1", 1);
    r.setCantidad("0.50", 1);
    const Json json = r.cantidadesJson();
    // Members keep the order in which they were set, and the total of 1001.5 is not among them.
    QCOMPARE(QString::fromStdString(json.dump()), QStringLiteral("{\"500\":2,\"1\":1,\"0.50\":1}"));
    QCOMPARE(ContarDineroResult::cantidadesFromJson(json), r.cantidades);

    // Whole numbers pass as a number or as text, so "3" gives 3. The fraction, the word and the
    // null lose their entries without a failure.
    const Json loose = j(R"({"20": "3", "10": 2.5, "5": "x", "2": null, "1": 7})");
    const QList<QPair<QString, qint64>> read = ContarDineroResult::cantidadesFromJson(loose);
    QCOMPARE(read, (QList<QPair<QString, qint64>> { { "20", 3 }, { "1", 7 } }));
    QVERIFY(ContarDineroResult::cantidadesFromJson(Json::array()).isEmpty());
}

#include "runner/test_registry.h"
MARVA_TEST_APPLESS_MAIN(TestContarDineroResult)
#include "test_contar_dinero_result.moc"
