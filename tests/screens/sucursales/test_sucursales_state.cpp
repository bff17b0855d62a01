// The branch screens' rules without a window: the page a list reply gives,
// the list's local filter, and the authorisation shown for a branch's "cai".
#include "screens/sucursales/sucursales_state.h"

#include "data/app_error.h"
#include "runner/test_registry.h"
#include "support/json_text.h"

#include <QTest>

using namespace sucursales;

// These tests check plain functions over JSON, each fed from literal text through j(). A slot
// ending in _data fills a table, and Qt Test runs the slot of the same name once for each row. The
// paging rows go through pagina and the search rows through pasaFiltro. The rows on a branch's
// "cai" go through caiMostrado and caiResumen, which take the same raw value, while caiFilas has a
// test without a table. The slots share no state, so they can run in any order.
class TestSucursalesState : public QObject {
    Q_OBJECT
private slots:
    void readsThePagingLeniently_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("meta"); // current/last/total
        QTest::newRow("integers") << R"({"data": [{}], "meta": {"current_page": 2, "last_page": 3, "total": 25}})" << 2
                                  << "2/3/25";
        // Numbers sent as text are read too, blanks around them included: " 4 " gives 4.
        QTest::newRow("texts holding numbers")
            << R"({"data": [{}], "meta": {"current_page": "2", "last_page": " 4 ", "total": "31"}})" << 1 << "2/4/31";
        // Two rows in "data" give a total of 2, and a missing last_page becomes 1.
        QTest::newRow("missing total counts the rows")
            << R"({"data": [{}, {}], "meta": {"current_page": 1}})" << 1 << "1/1/2";
        // "x" can't be read, so the page asked for, 3, is kept. It may therefore lie past the last
        // page, which falls back to 1.
        QTest::newRow("nothing readable: the page asked for")
            << R"({"data": [{}], "meta": {"current_page": "x"}})" << 3 << "3/1/1";
        // An empty "meta" object is accepted and "data" has no rows, so the total is 0, not 1.
        QTest::newRow("an empty page of a failed request")
            << R"({"data": [], "meta": {}, "links": {}})" << 2 << "2/1/0";
    }
    void readsThePagingLeniently()
    {
        QFETCH(QString, reply);
        QFETCH(int, asked);
        QFETCH(QString, meta);
        const Json page = pagina(j(reply), asked);
        const Json &m = page["meta"];
        // get<qint64>() throws on a text, so this also proves that pagina hands back real numbers,
        // whatever the reply held.
        QCOMPARE(QStringLiteral("%1/%2/%3")
                     .arg(m["current_page"].get<qint64>())
                     .arg(m["last_page"].get<qint64>())
                     .arg(m["total"].get<qint64>()),
            meta);
    }

    void refusesAReplyOfAnotherShape()
    {
        QVERIFY_THROWS_EXCEPTION(DataError, pagina(j(R"({"data": "x"})"), 1));
        QVERIFY_THROWS_EXCEPTION(DataError, pagina(j(R"({"data": [], "meta": []})"), 1));
    }

    void filtersThePageByTheTextAsTyped_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("passes");
        // {"nombre": "Casa Matriz", "direccion": null, "telefono": "2237-1000", "email": "matriz@demo.test"}
        QTest::newRow("empty") << "" << true;
        // Blanks are dropped only to decide whether there is anything to search for. The needle
        // itself keeps them, as the "matriz " row shows.
        QTest::newRow("only blanks pass everything") << "   " << true;
        QTest::newRow("any case") << "MATRIZ" << true;
        QTest::newRow("telephone") << "2237" << true;
        QTest::newRow("e-mail") << "@demo" << true;
        // "Casa Matriz" ends right after the word and the e-mail goes on with "@", so "matriz " is
        // found in neither.
        QTest::newRow("a trailing blank is part of the needle") << "matriz " << false;
        QTest::newRow("a blank inside still matches") << "casa m" << true;
        // The null "direccion" must not be turned into the text "null", or this search would find
        // the branch.
        QTest::newRow("an absent value counts as empty") << "null" << false;
    }
    void filtersThePageByTheTextAsTyped()
    {
        QFETCH(QString, search);
        QFETCH(bool, passes);
        const Json branch = j(
            R"({"nombre": "Casa Matriz", "direccion": null, "telefono": "2237-1000", "email": "matriz@demo.test"})");
        QCOMPARE(pasaFiltro(branch, search), passes);
    }

    void summarisesTheAuthorisation_data()
    {
        QTest::addColumn<QString>("cai");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("summary");
        // The text is parsed first, so this row is a JSON null, not a word.
        QTest::newRow("absent") << "null" << false << "";
        QTest::newRow("code alone") << R"({"cai": "ABC-1"})" << true << "ABC-1";
        QTest::newRow("date alone") << R"({"fecha_limite": "2026-12-31"})" << true << "Límite: 2026-12-31";
        QTest::newRow("both") << R"({"cai": "ABC-1", "fecha_limite": "2026-12-31"})" << true
                              << "ABC-1  •  Límite: 2026-12-31";
        QTest::newRow("the code under codigo") << R"({"codigo": "XYZ"})" << true << "XYZ";
        // Being shown and having a summary are separate answers: an object with neither code nor
        // date is still shown, with an empty summary.
        QTest::newRow("neither: nothing to summarise") << R"({"estado": "Activo"})" << true << "";
        // The count, 3, stands in only when the first entry gives neither code nor date; the next
        // row shows the first entry's code winning over it.
        QTest::newRow("a list of three without code or date")
            << R"([{"estado": "Activo"}, {}, {}])" << true << "(3) registros";
        QTest::newRow("a list whose first has a code") << R"([{"cai": "A"}, {"cai": "B"}])" << true << "A";
        QTest::newRow("an empty list") << "[]" << false << "";
        // The entries must be objects: a list of texts is treated like no authorisation at all.
        QTest::newRow("a list of texts") << R"(["A"])" << false << "";
        QTest::newRow("a text") << R"("ABC")" << false << "";
        QTest::newRow("a number") << "7" << false << "";
    }
    void summarisesTheAuthorisation()
    {
        QFETCH(QString, cai);
        QFETCH(bool, shown);
        QFETCH(QString, summary);
        QCOMPARE(caiMostrado(j(cai)).has_value(), shown);
        QCOMPARE(caiResumen(j(cai)), summary);
    }

    void listsTheDialogRowsWithADashForEmptyValues()
    {
        // The row order is fixed. The number 0 is a value and shows as "0"; only the empty text
        // and null become a dash.
        const auto rows
            = caiFilas(j(R"({"codigo": "C-9", "fecha_limite": "2026-01-31", "prefijo": "", "numero_inicial": 1,
                "numero_final": "500", "numero_actual": 0, "estado": null})"));
        const QList<QPair<QString, QString>> expected {
            { "CAI", "C-9" },
            { "Fecha límite", "2026-01-31" },
            { "Prefijo", "—" },
            { "Número inicial", "1" },
            { "Número final", "500" },
            { "Número actual", "0" },
            { "Estado", "—" },
        };
        QCOMPARE(rows, expected);
        // "cai" wins over "codigo" when both are there, even when empty.
        QCOMPARE(caiFilas(j(R"({"cai": "", "codigo": "C-9"})")).first().second, QStringLiteral("—"));
    }
};

// The functions under test take JSON and text only, so no GUI application is needed.
MARVA_TEST_GUILESS_MAIN(TestSucursalesState)
#include "test_sucursales_state.moc"
