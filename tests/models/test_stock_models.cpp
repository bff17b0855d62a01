// Reading and writing the damaged-stock, purchase, expense, supplier and
// fiscal authorisation records: their strictness key by key and the values
// the screens derive from them.
#include "data/app_error.h"
#include "models/cai.h"
#include "models/compras.h"
#include "models/damaged_stock.h"
#include "models/gastos.h"
#include "models/proveedor.h"
#include "support/json_text.h"

#include <QTest>

namespace {

// The printed text of what reading throws; empty when it reads.
template<typename F> QString failureOf(F read)
{
    // The value that read returns is dropped, since only success or failure matters here. Only
    // AppError is turned into text; another kind of exception passes on to the caller.
    try {
        read();
    } catch (const AppError &e) {
        return e.printed();
    }
    return QString();
}

// Keys come out in the order the object iterates, so a comparison with a QStringList pins the
// written order as well as the set of keys.
QStringList keys(const Json &object)
{
    QStringList out;
    for (const auto &item : object.items())
        out << QString::fromStdString(item.key());
    return out;
}

} // namespace

// QtTest finds the tests through the private slots. A slot ending in _data fills the rows for the
// slot of the same name without the suffix, which then runs once per row. The class has no fields,
// so a test passes nothing on to the next one.
class TestStockModels : public QObject {
    Q_OBJECT

private slots:
    void derivesTheDamagedStockActionsAndChips_data();
    void derivesTheDamagedStockActionsAndChips();
    void readsDamagedStockTolerantly();
    void showsNoInventedDateForDamagedStock();
    void refusesNestedDamagedStockValuesOfTheWrongKind();

    void readsAPurchaseStrictly_data();
    void readsAPurchaseStrictly();
    void opensAPurchaseOfIngredients();
    void readsAPurchaseWithoutDateAsNow();
    void writesAPurchaseBack();

    void readsAnExpenseLeniently();
    void writesOnlyThePresentExpenseKeys();

    void readsASupplier();
    void refusesASupplierOfTheWrongShape_data();
    void refusesASupplierOfTheWrongShape();
    void comparesSuppliersWithoutTheirLists();

    void readsAnAuthorisationWithoutFailing();
    void writesTheBranchOfAnAuthorisationOnlyWithAName();
};

void TestStockModels::derivesTheDamagedStockActionsAndChips_data()
{
    // The column names are repeated as strings in the QFETCH and QTEST calls of the test slot, so
    // renaming one here means renaming it there as well.
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("finalizado");
    QTest::addColumn<bool>("editar");
    QTest::addColumn<bool>("resolver");
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<QString>("etapaColor");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<QString>("resultadoColor");
    QTest::newRow("defaults") << "{}" << false << true << true << "Recibido"
                              << "#FFA500"
                              << "Pendiente"
                              << "#FFC107";
    // A finished stage closes both actions by itself: the result is still pending, yet neither
    // editing nor resolving is allowed.
    QTest::newRow("finished but pending")
        << R"({"etapa":"FINALIZADO","resultado":"PENDIENTE"})" << true << false << false << "Finalizado"
        << "#4CAF50"
        << "Pendiente"
        << "#FFC107";
    // The two actions depend on different things. Editing stays open because the stage is not
    // finished, while resolving is closed because the result is no longer pending.
    QTest::newRow("claimed and recovered")
        << R"({"etapa":"EN_RECLAMO","resultado":"RECUPERADO"})" << false << true << false << "En Reclamo"
        << "#2196F3"
        << "Recuperado"
        << "#4CAF50";
    QTest::newRow("discarded") << R"({"etapa":"FINALIZADO","resultado":"DESECHADO"})" << true << false << false
                               << "Finalizado"
                               << "#4CAF50"
                               << "Desechado"
                               << "#F44336";
    // Unknown codes are shown as they came, in grey. An unknown stage does not count as finished,
    // so editing stays open; an unknown result does not count as pending, so resolving is closed.
    QTest::newRow("unknown texts") << R"({"etapa":"EN_BODEGA","resultado":"vendido"})" << false << true << false
                                   << "EN_BODEGA"
                                   << "#9E9E9E"
                                   << "vendido"
                                   << "#9E9E9E";
    // Codes are matched by exact case, so "finalizado" does not finish the record. The absent
    // result falls back to pending, which keeps resolving open too.
    QTest::newRow("lower-case stage is unknown") << R"({"etapa":"finalizado"})" << false << true << true << "finalizado"
                                                 << "#9E9E9E"
                                                 << "Pendiente"
                                                 << "#FFC107";
}

void TestStockModels::derivesTheDamagedStockActionsAndChips()
{
    QFETCH(QString, record);
    // The one parsed record serves all the checks, which shows that the flags, labels and colours
    // follow from the stage and result alone in these rows.
    const DamagedStock d = DamagedStock::fromJson(j(record.toStdString()));
    QTEST(d.estaFinalizado(), "finalizado");
    QTEST(d.puedeEditar(), "editar");
    QTEST(d.puedeResolver(), "resolver");
    QTEST(d.etapaDisplay(), "etapa");
    QTEST(d.etapaColor(), "etapaColor");
    QTEST(d.resultadoDisplay(), "resultado");
    QTEST(d.resultadoColor(), "resultadoColor");
}

void TestStockModels::readsDamagedStockTolerantly()
{
    // Each value has a kind other than the expected one or an odd form: numbers as text, one of
    // them padded with blanks, a real for an id and a number for a note. None of them makes the
    // read throw.
    const DamagedStock d = DamagedStock::fromJson(j(R"({"id":"12","item_id":3.0,"item_type":"INGREDIENTE",
        "cantidad":"2.5","sucursal_id":" 4 ","notas":5,"item_data":{"proveedor":{"nombre":"X"}},
        "sucursal":{"id":4,"nombre":"Centro"}})"));
    QCOMPARE(d.id, 12);
    QCOMPARE(d.itemId, 0); // 3.0 is no integer
    QCOMPARE(d.cantidad, 2.5);
    QCOMPARE(d.sucursalId, 4);
    QCOMPARE(d.notas, std::optional<QString>(QStringLiteral("5")));
    QCOMPARE(d.itemTypeDisplay(), QStringLiteral("Ingrediente"));
    // The only name inside item_data belongs to the supplier, and it must not be taken for the
    // name of the item.
    QCOMPARE(d.itemNombreDisplay(), QStringLiteral("N/A"));
    QCOMPARE(d.sucursalDisplay(), QStringLiteral("Centro"));
    QCOMPARE(d.itemData->at("proveedor").at("nombre"), Json("X"));

    const DamagedStock bare = DamagedStock::fromJson(Json::object());
    QCOMPARE(bare.itemType, QStringLiteral("PRODUCTO"));
    QCOMPARE(bare.itemTypeDisplay(), QStringLiteral("Producto"));
    QCOMPARE(bare.sucursalDisplay(), QStringLiteral("N/A"));
    // Even an empty record writes its full set of keys, so a reader of the output need not tell a
    // missing key from an empty value.
    QCOMPARE(keys(bare.toJson()),
        (QStringList { "id", "item_id", "item_type", "cantidad", "sucursal_id", "etapa", "resultado", "notas",
            "item_nombre", "item_data", "sucursal", "created_at", "updated_at" }));
}

void TestStockModels::showsNoInventedDateForDamagedStock()
{
    // A text that is no date and a number both leave the date unset and do not fall back to the
    // current time. An unset date is written as null.
    const DamagedStock unreadable = DamagedStock::fromJson(j(R"({"created_at":"ayer","updated_at":17})"));
    QVERIFY(!unreadable.createdAt);
    QVERIFY(!unreadable.updatedAt);
    QCOMPARE(unreadable.toJson()["created_at"], Json());

    const DamagedStock dated = DamagedStock::fromJson(
        j(R"({"created_at":"2024-03-04T15:20:00.000000Z","updated_at":"2024-03-05 09:00:00"})"));
    // Comparing in UTC keeps the check independent of the time zone of the machine. The six
    // fractional digits that are read become three when written.
    QCOMPARE(dated.createdAt->toUTC(), QDateTime(QDate(2024, 3, 4), QTime(15, 20), Qt::UTC));
    QCOMPARE(dated.toJson()["created_at"], Json("2024-03-04T15:20:00.000Z"));
    // Without a zone the text is the machine's local time, written back without "Z".
    QCOMPARE(dated.updatedAt->timeSpec(), Qt::LocalTime);
    QCOMPARE(dated.toJson()["updated_at"], Json("2024-03-05T09:00:00.000"));
}

void TestStockModels::refusesNestedDamagedStockValuesOfTheWrongKind()
{
    // Tolerance ends at the nested values: a list or a text where an object belongs throws. An
    // explicit null is accepted.
    QVERIFY(failureOf([] { DamagedStock::fromJson(j(R"({"item_data":[1]})")); }).startsWith("TypeError"));
    QVERIFY(failureOf([] { DamagedStock::fromJson(j(R"({"sucursal":"Centro"})")); }).startsWith("TypeError"));
    QVERIFY(failureOf([] { DamagedStock::fromJson(j(R"({"item_data":null,"sucursal":null})")); }).isEmpty());
}

void TestStockModels::readsAPurchaseStrictly_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("failure"); // the start of the printed failure, empty when it reads
    // The base has no braces, so that rec can add a key before closing the object:
    // rec(R"("id":7.0)") gives the three base keys followed by "id":7.0. With an empty extra no
    // comma is added, which would break the JSON.
    const QString base = QStringLiteral(R"("proveedor_id":1,"sucursal_id":2,"fecha":"2024-03-05")");
    const auto rec = [&](const QString &extra) { return "{" + base + (extra.isEmpty() ? "" : "," + extra) + "}"; };
    QTest::newRow("minimal") << rec("") << "";
    // This record has no date either, but a missing date is accepted on its own, so the failure
    // comes from the supplier.
    QTest::newRow("supplier missing") << R"({"sucursal_id":2})"
                                      << "TypeError";
    QTest::newRow("supplier as text") << R"({"proveedor_id":"1","sucursal_id":2})"
                                      << "TypeError";
    // 7.0 is a whole number in value but a real in JSON, and ids here must be integers.
    QTest::newRow("id as real") << rec(R"("id":7.0)") << "TypeError";
    QTest::newRow("receipt as number") << rec(R"("comprobante":5)") << "TypeError";
    QTest::newRow("nested supplier as text") << rec(R"("proveedor":"Café")") << "TypeError";
    QTest::newRow("nested name as number") << rec(R"("sucursal":{"id":2,"nombre":9})") << "TypeError";
    QTest::newRow("lines not a list") << rec(R"("detalle":{})") << "TypeError";
    QTest::newRow("line not an object") << rec(R"("detalle":[1])") << "TypeError";
    // The purchase id is required on each line, whereas a line may lack its product or its
    // ingredient.
    QTest::newRow("line without purchase id") << rec(R"("detalle":[{"producto_id":4}])") << "TypeError";
    QTest::newRow("line product as text") << rec(R"("detalle":[{"compra_id":1,"producto_id":"4"}])") << "TypeError";
    // The date rows spell out the whole record because the base already holds a valid "fecha". A
    // date of the wrong kind, such as the number below, fails as a format error and not as a type
    // error.
    QTest::newRow("thirteenth month") << R"({"proveedor_id":1,"sucursal_id":2,"fecha":"2024-13-05"})"
                                      << "FormatException";
    QTest::newRow("date as number") << R"({"proveedor_id":1,"sucursal_id":2,"fecha":20240305})"
                                    << "FormatException";
}

void TestStockModels::readsAPurchaseStrictly()
{
    QFETCH(QString, record);
    QFETCH(QString, failure);
    const QString printed = failureOf([&] { Compras::fromJson(j(record.toStdString())); });
    // A record that should read is compared with the empty text, so that an unexpected failure
    // shows up in the report. For the others only the start is checked, which leaves the rest of
    // the message free to change.
    if (failure.isEmpty())
        QCOMPARE(printed, QString());
    else
        QVERIFY2(printed.startsWith(failure), qPrintable(printed));
}

void TestStockModels::opensAPurchaseOfIngredients()
{
    // Amounts are read more leniently than ids: the price "4.5" becomes 4.5, and the unreadable
    // total "1,5" becomes zero where a text id would throw.
    const Compras c = Compras::fromJson(j(R"({"id":3,"proveedor_id":1,"sucursal_id":2,"fecha":"2024-03-05",
        "total":"1,5","comprobante":null,
        "detalle":[{"id":1,"compra_id":3,"ingrediente_id":9,"cantidad":2,"precio":"4.5","subtotal":9},
                   {"compra_id":3,"producto_id":4}]})"));
    QCOMPARE(c.total, 0.0); // a decimal comma does not parse
    QCOMPARE(c.comprobante, QString());
    QCOMPARE(c.detalle.size(), 2);
    // The product is unset rather than 0, so a line for an ingredient cannot be mistaken for one
    // with product 0.
    QCOMPARE(c.detalle[0].productoId, std::nullopt);
    QCOMPARE(c.detalle[0].ingredienteId, std::optional<qint64>(9));
    QCOMPARE(c.detalle[0].precio, 4.5);
    // Unset ids are left out of the written line instead of being written as null. The quantity 2
    // comes back as 2.0 because amounts are written as reals.
    QCOMPARE(compact(c.detalle[0].toJson()),
        QStringLiteral(R"({"id":1,"compra_id":3,"ingrediente_id":9,"cantidad":2.0,"precio":4.5,"subtotal":9.0})"));
    // This line came without an id and without amounts: the id stays out, while the three amounts
    // are written as zero.
    QCOMPARE(compact(c.detalle[1].toJson()),
        QStringLiteral(R"({"compra_id":3,"producto_id":4,"cantidad":0.0,"precio":0.0,"subtotal":0.0})"));
}

void TestStockModels::readsAPurchaseWithoutDateAsNow()
{
    // The lower limit lies one second early, so a date cut to whole seconds still passes. The
    // upper limit is taken after the read, so the date must fall between the two.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Compras c = Compras::fromJson(j(R"({"proveedor_id":1,"sucursal_id":2,"total":7})"));
    QVERIFY(c.fecha >= before && c.fecha <= QDateTime::currentDateTime());
    QCOMPARE(c.total, 7.0);
    QVERIFY(c.detalle.isEmpty());
    // The text holds the current time in its middle, so only the parts before and after it can be
    // compared.
    QVERIFY(c.toString().endsWith(QStringLiteral(", detalleCount: 0)")));
    QVERIFY(c.toString().startsWith(QStringLiteral("Compras(id: null, proveedorId: 1, fecha: ")));
}

void TestStockModels::writesAPurchaseBack()
{
    const Compras c = Compras::fromJson(j(R"({"proveedor_id":1,"sucursal_id":2,"fecha":"2024-03-05T14:30:00Z",
        "proveedor":{"nombre":"Café"},"sucursal":{"id":2}})"));
    // The whole text is compared, which fixes the key order too. The unset id is left out, but the
    // receipt and the lines are written even when empty, and the nested records carry only the
    // keys they were given.
    QCOMPARE(compact(c.toJson()),
        QStringLiteral(
            R"({"proveedor_id":1,"fecha":"2024-03-05T14:30:00.000Z","total":0.0,"comprobante":"","sucursal_id":2,)"
            R"("proveedor":{"nombre":"Café"},"sucursal":{"id":2},"detalle":[]})"));
}

void TestStockModels::readsAnExpenseLeniently()
{
    // The values that would make a purchase fail are absorbed here: an unreadable date and the
    // real 15.0 as a user id become unset, and a receipt given as a number becomes text.
    const Gastos g = Gastos::fromMap(j(R"({"id":"15","fecha":"el martes","monto":"99.5","usuario_id":15.0,
        "comprobante":3,"proveedor":{"id":"2","nombre":"Luz","categoria":7},"sucursal":{"id":1}})"));
    QCOMPARE(g.id, std::optional<qint64>(15));
    QVERIFY(!g.fecha);
    QCOMPARE(g.descripcion, QString());
    QCOMPARE(g.monto, 99.5);
    QCOMPARE(g.usuarioId, std::nullopt);
    QCOMPARE(g.comprobante, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(g.proveedor->id, std::optional<qint64>(2));
    QCOMPARE(g.proveedor->categoria, std::optional<QString>(QStringLiteral("7")));
    QVERIFY(g.toString().startsWith(QStringLiteral("Gastos(id: 15, fecha: null, descripcion: , monto: 99.5, ")));

    // The text "15" is accepted as an id but the real 15.0 is not, although it has the same value.
    QCOMPARE(Gastos::fromMap(j(R"({"id":15.0})")).id, std::nullopt);
    // As with damaged stock, leniency covers plain values only; a supplier or client that is not
    // an object throws.
    QVERIFY(failureOf([] { Gastos::fromMap(j(R"({"proveedor":"Luz"})")); }).startsWith("TypeError"));
    QVERIFY(failureOf([] { Gastos::fromMap(j(R"({"cliente":[]})")); }).startsWith("TypeError"));
    const Gastos withCliente = Gastos::fromMap(j(R"({"cliente":{"id":4,"nombre":"Ana"}})"));
    QCOMPARE(withCliente.cliente->nombre, QStringLiteral("Ana"));
}

void TestStockModels::writesOnlyThePresentExpenseKeys()
{
    const Gastos bare = Gastos::fromMap(Json::object());
    // The description and the amount are not optional, so they are written with their defaults
    // when the record is empty. The other keys appear only when they hold a value.
    QCOMPARE(keys(bare.toMap()), (QStringList { "descripcion", "monto" }));
    QCOMPARE(bare.toJson(), QStringLiteral(R"({"descripcion":"","monto":0.0})"));

    const Gastos full = Gastos::fromMap(j(R"({"id":1,"fecha":"2024-03-05T10:00:00Z","descripcion":"Agua","monto":5,
        "proveedor_id":2,"sucursal_id":1,"proveedor":{"id":2},"sucursal":{"nombre":"Centro"}})"));
    // The user, receipt and client were not given, so their keys must be missing from the list.
    QCOMPARE(keys(full.toMap()),
        (QStringList {
            "id", "fecha", "descripcion", "monto", "proveedor_id", "sucursal_id", "proveedor", "sucursal" }));
    QCOMPARE(full.toMap()["fecha"], Json("2024-03-05T10:00:00.000Z"));
    QCOMPARE(compact(full.toMap()["sucursal"]), QStringLiteral(R"({"nombre":"Centro"})"));
}

void TestStockModels::readsASupplier()
{
    // The second expense has an amount that cannot be read. It becomes unset, not zero as the
    // total of a purchase would.
    const Proveedor p = Proveedor::fromMap(j(R"({"id":"3","categoria":12,"rtn":null,
        "gastos":[{"id":1,"monto":"12.5","descripcion":"Hielo","fecha":"2024-03-05"},{"monto":"mucho"}]})"));
    QCOMPARE(p.nombre, QString());
    QCOMPARE(p.id, std::optional<qint64>(3));
    QCOMPARE(p.categoria, std::optional<QString>(QStringLiteral("12")));
    // A list that was not sent stays unset, which differs from an empty list: it is written as
    // null below and printed as null by toString.
    QVERIFY(!p.compras);
    QCOMPARE(p.gastos->size(), 2);
    QCOMPARE(p.gastos->at(0).monto, std::optional<double>(12.5));
    QCOMPARE(p.gastos->at(1).monto, std::nullopt);
    const Json map = p.toMap();
    // Unlike an expense, a supplier writes all its keys, with null for what is unset. Its nested
    // expenses do the same.
    QCOMPARE(keys(map),
        (QStringList { "id", "nombre", "categoria", "rtn", "telefono", "email", "direccion", "compras", "gastos" }));
    QVERIFY(map["compras"].is_null());
    QCOMPARE(compact(map["gastos"][1]),
        QStringLiteral(R"({"id":null,"proveedor_id":null,"monto":null,"descripcion":null,"fecha":null})"));
    // A list that is present is printed as its number of entries, here 2, and not with its
    // contents.
    QCOMPARE(p.toString(),
        QStringLiteral("Proveedor(id: 3, nombre: , categoria: 12, rtn: null, telefono: null, email: null, "
                       "direccion: null, compras: null, gastos: 2)"));

    // The name and the telephone must be text, although the category above was accepted as the
    // number 12. A new field therefore needs a choice between the two treatments.
    QVERIFY(failureOf([] { Proveedor::fromMap(j(R"({"nombre":5})")); }).startsWith("TypeError"));
    QVERIFY(failureOf([] { Proveedor::fromMap(j(R"({"telefono":22334455})")); }).startsWith("TypeError"));
    QVERIFY(failureOf([] { Proveedor::fromMap(j(R"({"compras":{}})")); }).startsWith("TypeError"));
    QVERIFY(failureOf([] { Proveedor::fromMap(j(R"({"compras":[{"fecha":20240305}]})")); }).startsWith("TypeError"));
}

void TestStockModels::refusesASupplierOfTheWrongShape_data()
{
    QTest::addColumn<QString>("json");
    // This column holds the complete message, not just its start, so a change of wording in the
    // supplier's reading breaks these rows.
    QTest::addColumn<QString>("printed");
    QTest::newRow("not an object") << R"([{"id": 1}])"
                                   << "TypeError: Proveedor: expected an object, got array";
    QTest::newRow("name a number") << R"({"nombre": 5})"
                                   << "TypeError: nombre: expected a string, got number";
    QTest::newRow("purchases an object") << R"({"compras": {}})"
                                         << "TypeError: compras: expected a list, got object";
    QTest::newRow("expenses a text") << R"({"gastos": "ninguno"})"
                                     << "TypeError: gastos: expected a list, got string";
    // The first entry is valid, so the second one must be checked as well. The message names the
    // list and not the position in it.
    QTest::newRow("purchase a number") << R"({"compras": [{"id": 1}, 2]})"
                                       << "TypeError: compras: expected an object, got number";
    QTest::newRow("expense null") << R"({"gastos": [null]})"
                                  << "TypeError: gastos: expected an object, got null";
    // A wrong value inside an entry is reported under its own key, "fecha", and not under the list
    // that holds it.
    QTest::newRow("purchase date a number") << R"({"compras": [{"fecha": 20240305}]})"
                                            << "TypeError: fecha: expected a string, got number";
    QTest::newRow("expense text a list") << R"({"gastos": [{"descripcion": ["Hielo"]}]})"
                                         << "TypeError: descripcion: expected a string, got array";
}

void TestStockModels::refusesASupplierOfTheWrongShape()
{
    QFETCH(QString, json);
    QFETCH(QString, printed);
    QCOMPARE(failureOf([&] { Proveedor::fromMap(j(json.toStdString())); }), printed);
}

void TestStockModels::comparesSuppliersWithoutTheirLists()
{
    // Two differences must not count: only the first supplier has a list, and the second gives its
    // id as text, which reads as the same number 1.
    const Proveedor a = Proveedor::fromMap(j(R"({"id":1,"nombre":"Luz","compras":[{"id":1}]})"));
    const Proveedor b = Proveedor::fromMap(j(R"({"id":"1","nombre":"Luz"})"));
    const Proveedor c = Proveedor::fromMap(j(R"({"id":1,"nombre":"Luz","email":"x@y.hn"})"));
    QVERIFY(a == b);
    // Equal values must have equal hashes, or a lookup in a QHash or QSet would miss them. A field
    // added to one of the two functions has to respect the other.
    QCOMPARE(qHash(a), qHash(b));
    // The email is part of the comparison, so the same id and name are not enough.
    QVERIFY(!(a == c));
}

void TestStockModels::readsAnAuthorisationWithoutFailing()
{
    // Nothing in this record throws. Reals lose their fraction towards zero, so 1.9 gives 1 and
    // -3.5 gives -3 and not -4; null and true give 0.
    const Cai c = Cai::fromJson(j(R"({"id":"7","numero_inicial":1.9,"numero_final":null,"numero_actual":-3.5,
        "sucursal_id":true,"cai":123,"prefijo":["x"],"fecha_limite":"2025-12-31"})"));
    QCOMPARE(c.id, 7);
    QCOMPARE(c.numeroInicial, 1);
    QCOMPARE(c.numeroFinal, 0);
    QCOMPARE(c.numeroActual, -3);
    QCOMPARE(c.sucursalId, 0);
    QCOMPARE(c.cai, QStringLiteral("123"));
    // A value that is neither text nor number is kept as its JSON text instead of being dropped.
    QCOMPARE(c.prefijo, QStringLiteral(R"(["x"])"));
    QCOMPARE(c.fechaLimite, QStringLiteral("2025-12-31"));
    QCOMPARE(c.estado, QString());
    // 1e300 does not fit in an integer, so it gives 0 rather than the undefined result of a plain
    // cast.
    QCOMPARE(Cai::parseInt(Json(1e300)), 0);
    // Text must be a whole integer: "12.0" gives 0 and not 12, although a JSON real would be
    // truncated.
    QCOMPARE(Cai::parseInt(Json("12.0")), 0);
}

void TestStockModels::writesTheBranchOfAnAuthorisationOnlyWithAName()
{
    // A branch without a name is not written back as an object, but its id survives in
    // "sucursal_id".
    const Cai nameless = Cai::fromJson(j(R"({"id":1,"sucursal_id":4,"sucursal":{"id":4}})"));
    QVERIFY(!nameless.sucursalNombre);
    QCOMPARE(keys(nameless.toJson()),
        (QStringList { "id", "sucursal_id", "cai", "fecha_limite", "prefijo", "numero_inicial", "numero_final",
            "numero_actual", "estado" }));
    // The two ids disagree on purpose: the written branch takes 4 from "sucursal_id" and ignores
    // the nested 9.
    const Cai named = Cai::fromJson(j(R"({"id":1,"sucursal_id":4,"sucursal":{"id":9,"nombre":"Centro"}})"));
    QCOMPARE(compact(named.toJson()["sucursal"]), QStringLiteral(R"({"id":4,"nombre":"Centro"})"));
}

#include "runner/test_registry.h"
// The class is declared in a source file, so the moc output has to be included below for its
// Q_OBJECT code to be compiled.
MARVA_TEST_GUILESS_MAIN(TestStockModels)
#include "test_stock_models.moc"
