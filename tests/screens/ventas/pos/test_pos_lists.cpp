/*
 * Checks how two readers of the sale pages take their JSON: the table list of a new sale, and the
 * supplies picker with its search results and typed quantities. The table test is data driven,
 * with -1 standing for a reply that gives no list at all. The picker test is one sequence on a
 * single object, so each step builds on the results and quantities left by the ones before it.
 */
#include "screens/ventas/pos/pos_lists.h"
#include "support/json_text.h"

#include <QTest>

using namespace pos_lists;

class PosListsTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheNewSaleTables_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("count"); // -1: a failure ("Error al obtener mesas")
        const QString mesa = R"({"id": 1, "nombre": "M1", "capacidad": 4, "estado": "Libre", "sucursal_id": 1})";
        QTest::newRow("data list") << QStringLiteral(R"({"data": [%1]})").arg(mesa) << 1;
        QTest::newRow("empty list") << R"({"data": []})" << 0;
        QTest::newRow("no data") << R"({"mesas": []})" << -1;
        QTest::newRow("a bare list") << QStringLiteral("[%1]").arg(mesa) << -1;
        // One table that cannot be read does not hide the others.
        QTest::newRow("one bad table") << QStringLiteral(
            R"({"data": [%1, {"id": "2", "nombre": "M2", "capacidad": 2, "estado": "Libre", "sucursal_id": 1}]})")
                                              .arg(mesa)
                                       << 1;
    }
    void readsTheNewSaleTables()
    {
        QFETCH(QString, body);
        QFETCH(int, count);
        const auto mesas = readNewSaleMesas(j(body.toStdString()));
        QCOMPARE(mesas ? int(mesas->size()) : -1, count);
    }

    void keepsTheLatestSearchAndTheChosenQuantities()
    {
        InsumosPicker picker;
        const quint64 first = picker.search(QStringLiteral("va"));
        const quint64 second = picker.search(QStringLiteral("vas"));
        picker.apply(second, j(R"({"data": [{"id_insumo": 1, "nombre": "Vaso", "unidad_medida": "u"}]})"));
        // The older search is answered last and must be dropped. The count would be 1 either way;
        // the name Vaso in the answer below shows which reply was kept.
        picker.apply(first, j(R"({"data": [{"id_insumo": 9, "nombre": "Tapa"}]})"));
        QCOMPARE(picker.insumos().size(), size_t(1));

        // The comma is a decimal mark here: the answer below carries 1.5.
        picker.setCantidad(1, QStringLiteral("1,5"));
        picker.setCantidad(3, QStringLiteral("2"));
        // Neither zero nor text that is no number leaves an entry, so just 1 and 3 are chosen.
        picker.setCantidad(4, QStringLiteral("0"));
        picker.setCantidad(5, QStringLiteral("muchos"));
        QCOMPARE(picker.chosen().keys(), QList<qint64>({ 1, 3 }));
        picker.setCantidad(3, QString());
        picker.setCantidad(3, QStringLiteral("2"));
        // A supply hidden by the current list keeps its quantity, without name or unit.
        QCOMPARE(QString::fromStdString(picker.answer().dump()),
            QStringLiteral(R"([{"id_insumo":1,"cantidad":1.5,"nombre":"Vaso","unidad_medida":"u"},)"
                           R"({"id_insumo":3,"cantidad":2.0,"nombre":null,"unidad_medida":null}])"));

        // A reply without data empties the list, while the search text, blank as it is, and both
        // quantities stay.
        picker.apply(picker.search(QStringLiteral(" ")), j(R"({"message": "x"})"));
        QVERIFY(picker.insumos().empty());
        QCOMPARE(picker.searchText(), QStringLiteral(" "));
        QCOMPARE(picker.chosen().size(), 2);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(PosListsTest)
#include "test_pos_lists.moc"
