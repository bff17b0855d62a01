/*
 * Feeds JSON records to User::fromJson and checks the User that comes back, or that DataError is
 * thrown. Each check is split in two: a slot ending in _data fills a table, and Qt Test then runs
 * the slot of the same name once per row. Two kinds of strictness are pinned down. Ids are
 * optional, so an unreadable one becomes an empty optional, while a mistyped name, role or
 * permission makes the whole record fail.
 */
#include "core/user.h"
#include "data/app_error.h"
#include "support/json_text.h"

#include <QTest>

namespace {

// Takes null-terminated text; the slots pass QByteArray::constData(), which ends in a null byte
// and stays valid while their local record lives.
Json parse(const char *text)
{
    return j(text);
}

// None as a null QVariant, so a table can hold both.
QVariant asVariant(const std::optional<qint64> &value)
{
    // An empty optional becomes an invalid QVariant, which does not compare equal to one holding
    // 0, so a missing id and an id of 0 stay apart.
    return value ? QVariant(*value) : QVariant();
}

} // namespace

class TestUser : public QObject {
    Q_OBJECT

private slots:
    void readsIntegersLeniently_data();
    void readsIntegersLeniently();
    void takesEmployeeAndBranchFromTheRightPlace_data();
    void takesEmployeeAndBranchFromTheRightPlace();
    void takesTheNameFromNombreThenName_data();
    void takesTheNameFromNombreThenName();
    void readsRolesAndTheirPermissions();
    void treatsAbsentOrNullRolesAsNone_data();
    void treatsAbsentOrNullRolesAsNone();
    void rejectsMissingOrMistypedRequiredValues_data();
    void rejectsMissingOrMistypedRequiredValues();
};

void TestUser::readsIntegersLeniently_data()
{
    // Columns are declared before any row, and each row must stream one value per column, in this
    // order and of exactly these types. That is why the expected ids are wrapped in QVariant.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QVariant>("id");

    QTest::newRow("integer") << QByteArray(R"({"id": 7})") << QVariant(qint64(7));
    QTest::newRow("negative integer") << QByteArray(R"({"id": -3})") << QVariant(qint64(-3));
    QTest::newRow("decimal text") << QByteArray(R"({"id": "15"})") << QVariant(qint64(15));
    // Bad text yields no id and no exception; compare the rows for a mistyped nombre, which must
    // throw.
    QTest::newRow("text that is not a number") << QByteArray(R"({"id": "x"})") << QVariant();
    QTest::newRow("text with a fraction") << QByteArray(R"({"id": "1.5"})") << QVariant();
    QTest::newRow("empty text") << QByteArray(R"({"id": ""})") << QVariant();
    // The way the number is written decides, not its value: 7.0 is a floating-point number in
    // JSON, so it gives none although it equals 7.
    QTest::newRow("number with a fraction") << QByteArray(R"({"id": 7.0})") << QVariant();
    QTest::newRow("boolean") << QByteArray(R"({"id": true})") << QVariant();
    QTest::newRow("null") << QByteArray(R"({"id": null})") << QVariant();
    QTest::newRow("absent") << QByteArray(R"({})") << QVariant();
    // 18446744073709551615 is 2^64 - 1, above the qint64 maximum of 9223372036854775807. It must
    // give none and not wrap round to -1.
    QTest::newRow("beyond 64 bits") << QByteArray(R"({"id": 18446744073709551615})") << QVariant();
}

void TestUser::readsIntegersLeniently()
{
    QFETCH(QByteArray, record);
    QFETCH(QVariant, id);
    const User user = User::fromJson(parse(record.constData()));
    QCOMPARE(asVariant(user.id), id);
}

// The flat keys empleado_id and sucursal_id come first, then the nested empleado object, and for
// the branch also the sucursal record inside that employee. Employee and branch are looked up
// separately, so they may come from different places.
void TestUser::takesEmployeeAndBranchFromTheRightPlace_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QVariant>("empleadoId");
    QTest::addColumn<QVariant>("sucursalId");

    const QVariant none;
    QTest::newRow("flat keys as text") << QByteArray(R"({"empleado_id": "12", "sucursal_id": "3"})")
                                       << QVariant(qint64(12)) << QVariant(qint64(3));
    QTest::newRow("flat key not a number") << QByteArray(R"({"empleado_id": "x"})") << none << none;
    // A flat key that is present but null already settles the answer: 9 and 5 are there to be
    // found, yet both ids stay empty. Only a missing flat key opens the way to the nested
    // employee.
    QTest::newRow("flat null hides the nested employee") << QByteArray(R"({"empleado_id": null, "sucursal_id": null,
                          "empleado": {"id": 9, "sucursal_id": 5}})")
                                                         << none << none;
    QTest::newRow("nested employee") << QByteArray(R"({"empleado": {"id": 9, "sucursal_id": 5}})")
                                     << QVariant(qint64(9)) << QVariant(qint64(5));
    QTest::newRow("branch record of the employee") << QByteArray(R"({"empleado": {"id": "9", "sucursal": {"id": 4}}})")
                                                   << QVariant(qint64(9)) << QVariant(qint64(4));
    // Inside the employee the rule is softer than for a flat null: "x" cannot be read, so the
    // search goes on to the branch record and finds 4. The employee id is none because this
    // employee has no id key.
    QTest::newRow("unreadable branch id falls back to the branch record")
        << QByteArray(R"({"empleado": {"sucursal_id": "x", "sucursal": {"id": 4}}})") << none << QVariant(qint64(4));
    QTest::newRow("employee's branch id wins over its branch record")
        << QByteArray(R"({"empleado": {"sucursal_id": 2, "sucursal": {"id": 4}}})") << none << QVariant(qint64(2));
    // A wrongly shaped employee counts as no employee and does not throw, since both ids are
    // optional.
    QTest::newRow("employee that is not an object")
        << QByteArray(R"({"empleado": [{"id": 9, "sucursal_id": 5}]})") << none << none;
    QTest::newRow("employee given as its id") << QByteArray(R"({"empleado": 9})") << none << none;
    QTest::newRow("branch record that is not an object")
        << QByteArray(R"({"empleado": {"id": 9, "sucursal": 4}})") << QVariant(qint64(9)) << none;
    QTest::newRow("a top-level branch record is not read") << QByteArray(R"({"sucursal": {"id": 4}})") << none << none;
    // The flat 8 beats the nested 5 for the branch, while the employee id, with no flat key of its
    // own, still comes from the nested object as 9.
    QTest::newRow("flat branch key beside the nested employee")
        << QByteArray(R"({"sucursal_id": 8, "empleado": {"id": 9, "sucursal_id": 5}})") << QVariant(qint64(9))
        << QVariant(qint64(8));
}

void TestUser::takesEmployeeAndBranchFromTheRightPlace()
{
    QFETCH(QByteArray, record);
    QFETCH(QVariant, empleadoId);
    QFETCH(QVariant, sucursalId);
    const User user = User::fromJson(parse(record.constData()));
    QCOMPARE(asVariant(user.empleadoId), empleadoId);
    QCOMPARE(asVariant(user.sucursalId), sucursalId);
}

// A null nombre counts as absent and passes the choice on to name. With neither, the name is
// empty; QString equality does not tell a null string from an empty one, so these rows do not
// either.
void TestUser::takesTheNameFromNombreThenName_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("name");

    QTest::newRow("nombre") << QByteArray(R"({"nombre": "Ana", "name": "ana@x.hn"})") << QStringLiteral("Ana");
    QTest::newRow("name only") << QByteArray(R"({"name": "Luis"})") << QStringLiteral("Luis");
    QTest::newRow("null nombre") << QByteArray(R"({"nombre": null, "name": "Luis"})") << QStringLiteral("Luis");
    QTest::newRow("neither") << QByteArray(R"({})") << QString();
    QTest::newRow("both null") << QByteArray(R"({"nombre": null, "name": null})") << QString();
    // The record carries the name as UTF-8 bytes and the expected value is UTF-16, so this row
    // fails if the bytes are read in another encoding.
    QTest::newRow("unicode") << QByteArray(R"({"nombre": "José Núñez"})") << QStringLiteral("José Núñez");
}

void TestUser::takesTheNameFromNombreThenName()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, name);
    QCOMPARE(User::fromJson(parse(record.constData())).name, name);
}

void TestUser::readsRolesAndTheirPermissions()
{
    const User user = User::fromJson(parse(R"({
        "id": 1, "nombre": "Admin",
        "roles": [
            {"nombre": "Admin", "permisos": [{"nombre": "ventas.ver"}, {"nombre": "cajas.flujo.abrir"}]},
            {"nombre": "Cajero", "permisos": []}
        ]})"));
    // QCOMPARE leaves the slot when it fails, so checking each size first keeps the indexes that
    // follow in range. Roles and permissions must keep the order of the JSON lists.
    QCOMPARE(user.roles.size(), 2);
    QCOMPARE(user.roles[0].nombre, QStringLiteral("Admin"));
    QCOMPARE(user.roles[0].permisos.size(), 2);
    QCOMPARE(user.roles[0].permisos[0].nombre, QStringLiteral("ventas.ver"));
    QCOMPARE(user.roles[0].permisos[1].nombre, QStringLiteral("cajas.flujo.abrir"));
    QCOMPARE(user.roles[1].nombre, QStringLiteral("Cajero"));
    // An empty permisos list is valid; a role with the key missing or null is rejected.
    QVERIFY(user.roles[1].permisos.isEmpty());
}

// Leniency about null holds for the roles list itself, not for what is inside it: a role's own
// permisos may not be null.
void TestUser::treatsAbsentOrNullRolesAsNone_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("absent") << QByteArray(R"({"nombre": "Ana"})");
    QTest::newRow("null") << QByteArray(R"({"nombre": "Ana", "roles": null})");
    QTest::newRow("empty list") << QByteArray(R"({"nombre": "Ana", "roles": []})");
}

void TestUser::treatsAbsentOrNullRolesAsNone()
{
    QFETCH(QByteArray, record);
    QVERIFY(User::fromJson(parse(record.constData())).roles.isEmpty());
}

// Every row is well-formed JSON of the wrong shape. It has to be, because the text is parsed
// inside the checked expression and the throw should come from User::fromJson.
void TestUser::rejectsMissingOrMistypedRequiredValues_data()
{
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("record is a list") << QByteArray(R"([{"nombre": "Ana"}])");
    QTest::newRow("record is a text") << QByteArray(R"("Ana")");
    QTest::newRow("record is null") << QByteArray("null");
    QTest::newRow("nombre is a number") << QByteArray(R"({"nombre": 5})");
    // Only a null or absent nombre hands over to name. A value of the wrong type throws even
    // though a usable name stands beside it.
    QTest::newRow("nombre is a number even beside a name") << QByteArray(R"({"nombre": 5, "name": "Ana"})");
    QTest::newRow("name is an object") << QByteArray(R"({"name": {"first": "Ana"}})");
    QTest::newRow("roles is a text") << QByteArray(R"({"roles": "Admin"})");
    QTest::newRow("roles is an object") << QByteArray(R"({"roles": {"nombre": "Admin", "permisos": []}})");
    QTest::newRow("role is a text") << QByteArray(R"({"roles": ["Admin"]})");
    QTest::newRow("role without nombre") << QByteArray(R"({"roles": [{"permisos": []}]})");
    QTest::newRow("role nombre null") << QByteArray(R"({"roles": [{"nombre": null, "permisos": []}]})");
    QTest::newRow("role without permisos") << QByteArray(R"({"roles": [{"nombre": "Admin"}]})");
    QTest::newRow("role permisos null") << QByteArray(R"({"roles": [{"nombre": "Admin", "permisos": null}]})");
    QTest::newRow("role permisos an object")
        << QByteArray(R"({"roles": [{"nombre": "Admin", "permisos": {"nombre": "ventas.ver"}}]})");
    QTest::newRow("permission is a text")
        << QByteArray(R"({"roles": [{"nombre": "Admin", "permisos": ["ventas.ver"]}]})");
    QTest::newRow("permission nombre a number")
        << QByteArray(R"({"roles": [{"nombre": "Admin", "permisos": [{"nombre": 3}]}]})");
    // One bad entry fails the whole record: role A is complete, but the empty permission in role B
    // must still throw, so no partly filled user is returned.
    QTest::newRow("bad permission after good ones")
        << QByteArray(R"({"roles": [{"nombre": "A", "permisos": [{"nombre": "x"}]},
                                    {"nombre": "B", "permisos": [{}]}]})");
}

void TestUser::rejectsMissingOrMistypedRequiredValues()
{
    QFETCH(QByteArray, record);
    // Passes only for DataError or a type derived from it; no exception, or one of another type,
    // fails the row.
    QVERIFY_THROWS_EXCEPTION(DataError, User::fromJson(parse(record.constData())));
}

#include "runner/test_registry.h"
// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file, so
// its generated code must be compiled here.
MARVA_TEST_GUILESS_MAIN(TestUser)
#include "test_user.moc"
