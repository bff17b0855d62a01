// The catalog master lists without a window: the catalog flag rule, the
// reading of a list page, and the form's values from a record.
#include "data/app_error.h"
#include "screens/catalogo/catalogo_maestro.h"
#include "screens/catalogo/categorias_screens.h"
#include "screens/catalogo/unidades_screens.h"
#include "support/testbed.h"

#include <QTest>

// Checks the value rules behind the category and unit master lists from JSON text alone, with no
// window, session or server. Qt Test runs a method once for each row its "_data" partner adds, and
// QFETCH takes the row's columns by name. Records pass through publicadoEnCatalogo or
// module_frame::valuesOf, list replies through catalogo::pagina, and the last test sets
// ModuleValues by hand to read them as a save would. The tests share no members, so they can run
// in any order.
class TestCatalogoState : public QObject {
    Q_OBJECT
private slots:
    // Only the JSON boolean false hides a category. The rows for 0 and null would fail under a
    // plain truth test, and the row for the text "false" under a lenient conversion.
    void onlyAFalseFlagHidesACategory_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("shown");
        QTest::newRow("false") << QString::fromUtf8(R"({"publicado_catalogo": false})") << false;
        QTest::newRow("true") << QString::fromUtf8(R"({"publicado_catalogo": true})") << true;
        QTest::newRow("0") << QString::fromUtf8(R"({"publicado_catalogo": 0})") << true;
        QTest::newRow("1") << QString::fromUtf8(R"({"publicado_catalogo": 1})") << true;
        QTest::newRow("text false") << QString::fromUtf8(R"({"publicado_catalogo": "false"})") << true;
        QTest::newRow("null") << QString::fromUtf8(R"({"publicado_catalogo": null})") << true;
        QTest::newRow("missing") << QString::fromUtf8(R"({})") << true;
    }
    void onlyAFalseFlagHidesACategory()
    {
        QFETCH(QString, record);
        QFETCH(bool, shown);
        const Json value = j(record.toStdString());
        QCOMPARE(catalogo::publicadoEnCatalogo(value), shown);
        // The same record also goes through the form's field list, so the form's flag and the list
        // rule cannot drift apart.
        const ModuleValues values = module_frame::valuesOf(value, categoriasModulo(nullptr).fields, true);
        QCOMPARE(values.flag(QStringLiteral("publicado_catalogo")), shown);
    }

    void readsAListPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected"); // the meta, or "fails"
        QTest::newRow("paging given") << QString::fromUtf8(
            R"({"data": [{"id": 1}], "meta": {"current_page": 2, "last_page": 4, "total": 76}})")
                                      << QString::fromUtf8(R"({"current_page":2,"last_page":4,"total":76})");
        // A meta without paging counts is read as page 1 of 1, with the rows as the total: two
        // rows give a total of 2.
        QTest::newRow("paging missing: one page of the rows")
            << QString::fromUtf8(R"({"data": [{"id": 1}, {"id": 2}], "meta": {"data": []}})")
            << QString::fromUtf8(R"({"current_page":1,"last_page":1,"total":2})");
        QTest::newRow("no meta at all") << QString::fromUtf8(R"({"data": [{"id": 1}]})")
                                        << QString::fromUtf8(R"({"current_page":1,"last_page":1,"total":1})");
        QTest::newRow("paging as text") << QString::fromUtf8(
            R"({"data": [], "meta": {"current_page": "2", "last_page": 3, "total": 9}})")
                                        << QString::fromUtf8("fails");
        // The counts must be stored as integers: 2.0 is a whole number but a JSON real, so the
        // page is refused rather than rounded.
        QTest::newRow("paging as a real")
            << QString::fromUtf8(R"({"data": [], "meta": {"current_page": 1, "last_page": 2.0, "total": 9}})")
            << QString::fromUtf8("fails");
        QTest::newRow("data not a list") << QString::fromUtf8(R"({"data": {"id": 1}, "meta": {}})")
                                         << QString::fromUtf8("fails");
    }
    void readsAListPage()
    {
        QFETCH(QString, page);
        QFETCH(QString, expected);
        const Json body = j(page.toStdString());
        if (expected == QLatin1String("fails")) {
            // The return below matters, because reading the body again after this check would
            // throw out of the test.
            QVERIFY_THROWS_EXCEPTION(DataError, catalogo::pagina(body));
            return;
        }
        const Json read = catalogo::pagina(body);
        QCOMPARE(compact(read["meta"]), expected);
        // The rows must come through untouched; only the meta is filled in.
        QCOMPARE(compact(read["data"]), compact(body["data"]));
    }

    void fillsTheFormFromARecord()
    {
        const Json categoria = j(
            R"({"id": 3, "nombre": "Postres", "descripcion": null, "publicado_catalogo": false, "catalogo_slug": "Dulces-Finos"})");
        const ModuleValues c = module_frame::valuesOf(categoria, categoriasModulo(nullptr).fields, true);
        QCOMPARE(c.raw(QStringLiteral("nombre")), QStringLiteral("Postres"));
        // A JSON null becomes an empty text. QString compares null and empty as equal, so either
        // would pass here.
        QCOMPARE(c.raw(QStringLiteral("descripcion")), QString());
        QCOMPARE(c.raw(QStringLiteral("catalogo_slug")), QStringLiteral("Dulces-Finos"));
        QVERIFY(!c.flag(QStringLiteral("publicado_catalogo")));
        const ModuleValues u
            = module_frame::valuesOf(j(R"({"id": 2, "simbolo": "lb"})"), unidadesModulo(nullptr).fields, true);
        // A key missing from the record reads as an empty text too, just like a null one.
        QCOMPARE(u.raw(QStringLiteral("nombre")), QString());
        QCOMPARE(u.raw(QStringLiteral("simbolo")), QStringLiteral("lb"));
    }

    // Values are stored as typed and cleaned on reading: text() trims, while optional() trims and
    // turns a blank into nullopt. Spaces inside stay, as in "Mi Slug", and a key never set reads
    // like a blank one.
    void sendsBlankOptionalsAsNoneAndTrimsTheRest()
    {
        ModuleValues values;
        values.set(QStringLiteral("nombre"), QStringLiteral("  Bebidas "));
        values.set(QStringLiteral("descripcion"), QStringLiteral(" \n "));
        values.set(QStringLiteral("catalogo_slug"), QStringLiteral("  Mi Slug  "));
        QCOMPARE(values.text(QStringLiteral("nombre")), QStringLiteral("Bebidas"));
        QCOMPARE(values.optional(QStringLiteral("descripcion")), std::nullopt);
        QCOMPARE(values.optional(QStringLiteral("catalogo_slug")), std::optional<QString>(QStringLiteral("Mi Slug")));
        QCOMPARE(values.optional(QStringLiteral("ausente")), std::nullopt);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCatalogoState)
#include "test_catalogo_state.moc"
