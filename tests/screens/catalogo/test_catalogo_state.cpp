// The catalog master lists without a window: the catalog flag rule, the
// reading of a list page, and the form's values from a record.
#include "data/app_error.h"
#include "screens/catalogo/catalogo_state.h"
#include "support/testbed.h"

#include <QTest>

class TestCatalogoState : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(CatalogoFormState::fromRecord(value, categoriasModulo()).publicado, shown);
    }

    void readsAListPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected"); // the meta, or "fails"
        QTest::newRow("paging given") << QString::fromUtf8(
            R"({"data": [{"id": 1}], "meta": {"current_page": 2, "last_page": 4, "total": 76}})")
                                      << QString::fromUtf8(R"({"current_page":2,"last_page":4,"total":76})");
        QTest::newRow("paging missing: one page of the rows")
            << QString::fromUtf8(R"({"data": [{"id": 1}, {"id": 2}], "meta": {"data": []}})")
            << QString::fromUtf8(R"({"current_page":1,"last_page":1,"total":2})");
        QTest::newRow("no meta at all") << QString::fromUtf8(R"({"data": [{"id": 1}]})")
                                        << QString::fromUtf8(R"({"current_page":1,"last_page":1,"total":1})");
        QTest::newRow("paging as text") << QString::fromUtf8(
            R"({"data": [], "meta": {"current_page": "2", "last_page": 3, "total": 9}})")
                                        << QString::fromUtf8("fails");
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
            QVERIFY_THROWS_EXCEPTION(DataError, catalogo::pagina(body));
            return;
        }
        const Json read = catalogo::pagina(body);
        QCOMPARE(compact(read["meta"]), expected);
        QCOMPARE(compact(read["data"]), compact(body["data"]));
    }

    void fillsTheFormFromARecord()
    {
        const Json categoria = j(
            R"({"id": 3, "nombre": "Postres", "descripcion": null, "publicado_catalogo": false, "catalogo_slug": "Dulces-Finos"})");
        const CatalogoFormState c = CatalogoFormState::fromRecord(categoria, categoriasModulo());
        QCOMPARE(c.nombre, QStringLiteral("Postres"));
        QCOMPARE(c.segundo, QString());
        QCOMPARE(c.slug, QStringLiteral("Dulces-Finos"));
        QVERIFY(!c.publicado);
        const CatalogoFormState u = CatalogoFormState::fromRecord(j(R"({"id": 2, "simbolo": "lb"})"), unidadesModulo());
        QCOMPARE(u.nombre, QString());
        QCOMPARE(u.segundo, QStringLiteral("lb"));
        QVERIFY(u.publicado);
    }

    void refusesABlankNameAndSendsBlankOptionalsAsNone()
    {
        CatalogoFormState state;
        state.nombre = QStringLiteral("   ");
        QCOMPARE(state.validate().size(), 1);
        QCOMPARE(state.validate().front().message, QStringLiteral("Requerido"));
        state.nombre = QStringLiteral("  Bebidas ");
        state.segundo = QStringLiteral(" \n ");
        state.slug = QStringLiteral("  Mi Slug  ");
        QVERIFY(state.validate().isEmpty());
        QCOMPARE(state.nombreEnviado(), QStringLiteral("Bebidas"));
        QCOMPARE(state.segundoEnviado(), std::nullopt);
        QCOMPARE(state.slugEnviado(), std::optional<QString>(QStringLiteral("Mi Slug")));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCatalogoState)
#include "test_catalogo_state.moc"
