// The commission movements: the labels of a row, the search over the
// loaded rows with its total and count, the employee banner, and the screen
// over the fake backend (what it asks, what it shows, a failed load).
#include "screens/relaciones/comisiones_screen.h"
#include "screens/relaciones/comisiones_state.h"
#include "services/comisiones_service.h"
#include "support/screen_host.h"
#include "ui/frames/json_table_model.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

// Checks the label functions and ComisionesState on literal JSON, with no host, client or event
// loop. Qt Test pairs each slot ending in _data with the slot of the same name and runs that one
// once for every row the table adds.
class TestComisionesRules : public QObject {
    Q_OBJECT
private slots:
    // The column names are the link to labelsARow: QTEST looks the expected text up by name, so
    // renaming a column here means renaming it there too.
    void labelsARow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("empleado");
        QTest::addColumn<QString>("producto");
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("monto");
        // Two sources for the sale disagree on purpose: the nested id 7 wins over venta_id 9. The
        // padded names are trimmed and then joined with a single blank.
        QTest::addRow("full") << R"({"empleado": {"nombre": " Ana ", "apellido": "Martínez "}, "producto":
            {"nombre": " Café "}, "venta": {"id": 7}, "venta_id": 9, "fecha": "2024-03-05", "monto": 25.5})"
                              << "Ana Martínez"
                              << "Café"
                              << "#7"
                              << "05/03/2024"
                              << "25.50";
        // With no name the employee falls back to its id. The date keeps the day as written: 23:30
        // at -06:00 is already 6 March in UTC, so converting it would show 06/03/2024.
        QTest::addRow("only an id") << R"({"empleado": {"id": 4}, "venta_id": 9, "monto": "12.25",
            "fecha": "2024-03-05T23:30:00-06:00"})"
                                    << "Empleado #4"
                                    << "-"
                                    << "#9"
                                    << "05/03/2024"
                                    << "12.25";
        // An employee with neither name nor id gives an empty text, while a missing product or
        // sale gives a dash. A date that can't be read is shown trimmed, and an amount that isn't
        // a number counts as zero.
        QTest::addRow("nothing") << R"({"empleado": {"nombre": " "}, "producto": {"nombre": ""}, "venta": {},
            "fecha": " ayer ", "monto": "doce"})"
                                 << ""
                                 << "-"
                                 << "-"
                                 << "ayer"
                                 << "0.00";
        // 0.125 has an exact binary form, so this is a true tie; rounding half to even would give
        // -0.12 instead.
        QTest::addRow("half a cent rounds away from zero") << R"({"monto": "-0.125"})"
                                                           << ""
                                                           << "-"
                                                           << "-"
                                                           << ""
                                                           << "-0.13";
        // A sale that is plain text is shown after the "#" as it is, but an employee that is plain
        // text gives no label. 30 February doesn't exist, so the date falls back to its own text.
        QTest::addRow("plain sale, not a record") << R"({"empleado": "Ana", "venta": "F-1", "fecha": "2024-02-30"})"
                                                  << ""
                                                  << "-"
                                                  << "#F-1"
                                                  << "2024-02-30"
                                                  << "0.00";
    }
    void labelsARow()
    {
        QFETCH(QString, row);
        const Json record = j(row.toStdString());
        // A key the row lacks arrives as a null Json, so these calls also cover the labels of
        // null.
        QTEST(comisiones::empleadoLabel(record.value("empleado", Json())), "empleado");
        QTEST(comisiones::productoLabel(record.value("producto", Json())), "producto");
        // The sale label takes the whole record because it has to choose between "venta" and
        // "venta_id".
        QTEST(comisiones::ventaLabel(record), "venta");
        QTEST(comisiones::fechaTexto(record.value("fecha", Json())), "fecha");
        QTEST(comisiones::montoTexto(comisiones::monto(record)), "monto");
    }

    void searchesTheLoadedRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("total");
        // 40.50 + 500.25 + 1000.00, and nothing from row 4, which has no amount: 1540.75.
        QTest::addRow("blanks only show all") << "   " << QList<int> { 1, 2, 3, 4 } << "1540.75";
        // The match may fall inside a word: "ana" also finds Mariana, so the total is 40.50 +
        // 1000.00.
        QTest::addRow("a name, any case") << "ana" << QList<int> { 1, 3 } << "1040.50";
        // The blank matches the one that joins first and last name, so the search runs over the
        // label as shown and not over the separate fields.
        QTest::addRow("a blank before the word is kept") << " martínez" << QList<int> { 1 } << "40.50";
        QTest::addRow("a date as shown") << "06/03/2024" << QList<int> { 2 } << "500.25";
        // 500.25 is the amount of row 2, yet the row isn't found; with no rows left the total is
        // still a formatted zero.
        QTest::addRow("the amount is not searched") << "500.25" << QList<int> {} << "0.00";
        QTest::addRow("the sale label") << "#12" << QList<int> { 3 } << "1000.00";
        // Matches "Bono" in the type of row 4; without an amount that row adds 0.00 to the total
        // but still counts as a record.
        QTest::addRow("type and description") << "bono" << QList<int> { 4 } << "0.00";
    }
    void searchesTheLoadedRows()
    {
        QFETCH(QString, search);
        QFETCH(QList<int>, ids);
        ComisionesState state;
        // The 7 and the "x" are not records and must be dropped on load, or the blank search would
        // list more than four rows and reading an id from them would fail.
        state.apply(j(R"([
            {"id": 1, "empleado": {"nombre": "Ana", "apellido": "Martínez"}, "monto": 40.5, "fecha": "2024-03-05"},
            {"id": 2, "empleado": {"nombre": "Luis"}, "monto": "500.25", "fecha": "2024-03-06"},
            7,
            {"id": 3, "empleado": {"nombre": "Mariana"}, "venta_id": 12, "monto": 1000},
            "x",
            {"id": 4, "tipo": "Bono", "descripcion": "sin monto"}])"));
        state.setSearch(search);
        QList<int> shown;
        for (const Json &row : state.visibles())
            shown << int(row["id"].get<qint64>());
        // Lists are compared in order, so the filter must keep the rows in the order they were
        // loaded.
        QCOMPARE(shown, ids);
        QTEST(state.totalVisible(), "total");
        // The count follows the filtered rows, not the loaded ones.
        QCOMPARE(state.registrosVisibles(), int(ids.size()));
    }

    // Amounts are rounded one by one before they are added, whether they come as numbers or as
    // text.
    void totalsTheAmountsAsShown()
    {
        // Each 10.005 shows as 10.01: the total is what the shown cells add up to.
        ComisionesState state;
        state.apply(j(R"([{"monto": 10.005}, {"monto": "10.005"}, {"monto": 0.1}, {"monto": 0.2}])"));
        QCOMPARE(comisiones::montoTexto(comisiones::monto(state.rows()[0])), QStringLiteral("10.01"));
        // 10.01 + 10.01 + 0.10 + 0.20 makes 20.32; adding first and rounding once would give
        // 20.31.
        QCOMPARE(state.totalVisible(), QStringLiteral("20.32"));
    }

    void namesTheFilteredEmployee()
    {
        // The first two rows both answer to employee 3, one through its own "empleado_id" in text
        // form and one through the nested id. The nested 9 of the first row is ignored.
        const Json rows = j(R"([{"empleado_id": "3", "empleado": {"id": 9, "nombre": "Otra"}},
            {"empleado": {"id": 3, "nombre": "Ana", "apellido": "Reyes"}},
            {"empleado_id": 5, "empleado": {"nombre": " "}}])");
        // Each pair holds the filter and the banner expected for it. Without a filter the banner
        // is absent, which is not the same as an empty text.
        const QList<std::pair<std::optional<qint64>, std::optional<QString>>> cases = {
            { std::nullopt, std::nullopt },
            { 3, QStringLiteral("Filtrado por empleado: Otra") }, // "empleado_id" first, then the first match
            { 5, QStringLiteral("Filtrado por empleado: #5") }, // a match without a name
            { 8, QStringLiteral("Filtrado por empleado: #8") }, // no match
        };
        for (const auto &[empleado, banner] : cases) {
            ComisionesState state(empleado);
            state.apply(rows);
            QCOMPARE(state.banner(), banner);
        }
        // An "empleado_id" that is present but unreadable gives no id at all; the nested id 2 is
        // not used in its place.
        QCOMPARE(comisiones::empleadoIdFromRow(j(R"({"empleado_id": "x", "empleado": {"id": 2}})")), std::nullopt);
        QCOMPARE(comisiones::empleadoIdFromRow(j(R"({"empleado": {"id": "2"}})")), std::optional<qint64>(2));
    }
};

// Drives the real screen over the fake backend. Sign-in happens once for the class, and startTest
// runs before each test on the same host.
class TestComisionesScreen : public QObject {
    Q_OBJECT
private slots:
    // A failed check here makes Qt Test skip the tests of this class, so none of them runs without
    // a signed-in user.
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    void showsTheTotalsOfWhatIsSearched()
    {
        // The closing 3 is not a record, so two rows are expected from three entries.
        m_bed.reply("GET", "/api/movimientos-comisiones", 200, j(R"({"data": [
            {"fecha": "2024-03-05", "empleado": {"nombre": "Ana"}, "producto": {"nombre": "Café"},
             "venta_id": 4, "tipo": "venta", "monto": "25.5"},
            {"fecha": "2024-03-06", "empleado": {"nombre": "Luis"}, "monto": 40}, 3]})"));
        ComisionesScreen screen(service(), std::nullopt, m_host.nav());
        // The load is asynchronous: this spins the event loop until the rows are in, and the
        // checks below rely on it.
        QTRY_COMPARE(screen.model()->rowCount(), 2);
        // With no employee the parameter is still sent, as a bare key without "=".
        QCOMPARE(m_bed.last().rawQuery, std::string("empleado_id"));
        // The screen is never shown, so isVisible() would be false for every child; isVisibleTo()
        // tells whether the card itself is hidden.
        QVERIFY(!screen.bannerCard()->isVisibleTo(&screen));
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("65.50"));
        QCOMPARE(screen.countLabel()->text(), QStringLiteral("2"));
        QCOMPARE(screen.model()->text(0, 0), QStringLiteral("05/03/2024"));
        QCOMPARE(screen.model()->text(0, 3), QStringLiteral("#4"));
        QCOMPARE(screen.model()->text(1, 6), QStringLiteral("-"));

        // Taken before the first search, so that the last check can prove the searches added no
        // request.
        const int asked = m_bed.requestsTo("GET", "/api/movimientos-comisiones");
        screen.searchField()->setText(QStringLiteral("luis"));
        QCOMPARE(screen.model()->rowCount(), 1);
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("40.00"));
        QCOMPARE(screen.countLabel()->text(), QStringLiteral("1"));
        screen.searchField()->setText(QStringLiteral("nadie"));
        QCOMPARE(screen.content()->currentIndex(), 2); // "No hay comisiones para mostrar."
        QCOMPARE(m_bed.requestsTo("GET", "/api/movimientos-comisiones"), asked); // never asks the backend
    }

    void narrowsToTheRoutesEmployee()
    {
        m_bed.reply("GET", "/api/movimientos-comisiones", 200,
            j(R"([{"empleado_id": 2, "empleado": {"nombre": "Carlos", "apellido": "Reyes"}, "monto": 1}])"));
        ComisionesScreen screen(service(), 2, m_host.nav());
        QTRY_COMPARE(screen.model()->rowCount(), 1);
        QCOMPARE(m_bed.last().rawQuery, std::string("empleado_id=2"));
        QVERIFY(screen.bannerCard()->isVisibleTo(&screen));
        QCOMPARE(screen.bannerLabel()->text(), QStringLiteral("Filtrado por empleado: Carlos Reyes"));
        // The filter belongs to the route: the button doesn't reload in place but replaces the
        // route with the unfiltered one.
        screen.clearFilterButton()->click();
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /comisiones") });
    }

    void aFailedLoadKeepsTheRows()
    {
        // No reply is set before this load, so the screen starts with the rows the fake backend
        // has by itself.
        ComisionesScreen screen(service(), std::nullopt, m_host.nav());
        // The action is enabled again once a load has ended, which makes it the signal to wait for
        // here and below.
        QTRY_VERIFY(screen.refreshAction()->isEnabled());
        const int shown = screen.model()->rowCount();
        QVERIFY(shown > 0); // the demo's movements
        m_bed.reply("GET", "/api/movimientos-comisiones", 500, j(R"({"message": "Servidor caído"})"));
        screen.refreshAction()->trigger();
        QVERIFY(!screen.refreshAction()->isEnabled()); // off while loading
        QTRY_VERIFY(screen.refreshAction()->isEnabled());
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al cargar comisiones: ")));
        QCOMPARE(screen.model()->rowCount(), shown);

        // Neither a list nor a "data" list: no movements.
        m_bed.reply("GET", "/api/movimientos-comisiones", 200, j(R"({"total": 3})"));
        screen.refreshAction()->trigger();
        QTRY_COMPARE(screen.model()->rowCount(), 0);
        QCOMPARE(screen.content()->currentIndex(), 2);
        QCOMPARE(screen.countLabel()->text(), QStringLiteral("0"));
    }

private:
    // Each call makes a new service, but they share the client of the one test bed, so replies set
    // on m_bed reach every screen.
    std::shared_ptr<ComisionesService> service() { return std::make_shared<ComisionesService>(m_bed.client); }
    ScreenHost m_host;
    // Bound to a member of m_host, so it must stay declared after it: members are initialised in
    // the order of declaration.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
// The Q_OBJECT classes live in this .cpp, so the .moc include below has to stay, after the classes
// it describes.
MARVA_TEST_MAIN(TestComisionesRules)
MARVA_TEST_MAIN(TestComisionesScreen)
#include "test_comisiones.moc"
