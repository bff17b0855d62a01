// The combo list: the price summary of a stored combo (item prices or the
// discount over the whole normal total), the flags, the labels, the search
// on screen, the rights, and a deletion told in the backend's words.
#include "screens/combos/combos_list_state.h"
#include "screens/combos/combos_screen.h"
#include "services/combos_service.h"
#include "support/screen_host.h"
#include "support/toast_text.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace combos;

// Checks the combo list at two levels: the functions that turn one stored combo into totals and
// labels, and the CombosScreen itself run against canned HTTP replies. The first kind only passes
// JSON in and compares the result. The second sets a reply for a method and path, builds a screen
// on the test bed's client and session, waits for the rows, then acts and looks at the model, the
// toast or the number of requests sent. Replies must be set before the screen is built, because it
// loads its list without being asked. Json is made a metatype so that it can be a table column.
Q_DECLARE_METATYPE(Json)

namespace {

// Lines priced 100 × 1 and 50 × 2, with their own prices where given.
Json combo(const QString &type, const QString &value, const QString &price1 = "null", const QString &price2 = "null")
{
    return j(QStringLiteral(R"({"id": 1, "name": "Promo", "discount_type": %1, "discount_value": %2,
        "items": [{"quantity": 1, "combo_unit_price": %3, "product": {"precio": 100}},
                  {"quantity": "2", "combo_unit_price": %4, "product": {"precio": "50"}}]})")
                 .arg(type, value, price1, price2));
}

} // namespace

// One signed-in host serves the whole class. Tests that need other rights build a bed of their
// own, which leaves the shared session as it was.
class TestCombosList : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs no test function when this check fails, so the others can rely on the session.
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    // Runs before every test and every data row. The exact request counts need this fresh start:
    // the deletion test runs three rows and expects one DELETE in each.
    void init() { m_host.startTest(); }

    void summarisesAStoredCombo_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<double>("normal");
        QTest::addColumn<double>("combo");
        QTest::addColumn<double>("saving");
        QTest::addColumn<QString>("mode");
        QTest::addRow("ten percent off the whole")
            << combo("\"percentage\"", "10") << 200.0 << 180.0 << 20.0 << "Descuento global: 10%";
        // The discount is capped at the normal total, so the combo price stops at 0 and the saving
        // at 200, while the label still shows the stored 250.
        QTest::addRow("a fixed amount above the total")
            << combo("\"fixed\"", "250") << 200.0 << 0.0 << 200.0 << "Descuento global: L 250";
        // A negative discount takes nothing off and does not raise the price, but the label shows
        // it as stored.
        QTest::addRow("a negative fixed amount")
            << combo("\"fixed\"", "-30") << 200.0 << 200.0 << 0.0 << "Descuento global: L -30";
        QTest::addRow("no type counts as fixed")
            << combo("null", "\"25.5\"") << 200.0 << 174.5 << 25.5 << "Descuento global: L 25.5";
        // Once every line has its own price, the prices alone make the total: 120 + 2 × 30 = 180.
        // The discount is only named in the label, where the stored text "10.00" keeps its
        // decimals.
        QTest::addRow("every line priced, whatever the discount") << combo("\"percentage\"", "\"10.00\"", "120",
            "30") << 200.0 << 180.0 << 20.0 << "Precio por item con 10.00% como base";
        // 150 + 2 × 60 = 270 is above the normal 200, and the saving stops at 0. With a discount
        // of 0 the label names no base.
        QTest::addRow("priced lines dearer than normal")
            << combo("\"fixed\"", "0", "150", "60") << 200.0 << 270.0 << 0.0 << "Precio por item ajustado manualmente";
        QTest::addRow("a 0 price counts as a price")
            << combo("\"fixed\"", "5", "0", "0") << 200.0 << 0.0 << 200.0 << "Precio por item con L 5 como base";
        // The single price of 20 is left out altogether: ten percent comes off the normal 200, not
        // just off the line without a price.
        QTest::addRow("only one line priced: the discount applies to all")
            << combo("\"percentage\"", "10", "20") << 200.0 << 180.0 << 20.0 << "Descuento global: 10%";
        // A stored quantity that does not read as a positive whole number counts 1, whereas the
        // typed quantities in the pricing tests count 0. Even the text "2.0" counts 1, so the sum
        // is 12.5 + 4 × 1 = 16.5. The null product and the bare 7 add nothing.
        QTest::addRow("bad quantities count 1, a comma price reads")
            << j(R"({"discount_type": "fixed", "discount_value": 0, "items": [
                   {"quantity": "0", "product": {"precio": "12,5"}}, {"quantity": -3, "product": {"precio": 1}},
                   {"quantity": "abc", "product": {"precio": 1}}, {"product": {"precio": 1}},
                   {"quantity": "2.0", "product": {"precio": 1}}, {"quantity": 2, "product": null}, 7]})")
            << 16.5 << 16.5 << 0.0 << "Descuento global: L 0";
        // Items that are not a list give zero totals. Having no lines does not pass for having
        // every line priced, so the label stays with the global discount.
        QTest::addRow("no lines") << j(R"({"discount_type": "percentage", "discount_value": 10, "items": "x"})") << 0.0
                                  << 0.0 << 0.0 << "Descuento global: 10%";
    }
    void summarisesAStoredCombo()
    {
        QFETCH(Json, stored);
        const ComboPricingSummary summary = pricingSummary(stored);
        QTEST(summary.normalTotal, "normal");
        QTEST(summary.comboTotal, "combo");
        QTEST(summary.saving, "saving");
        QTEST(pricingModeLabel(stored), "mode");
    }

    void readsFlagsAndTheWindow()
    {
        // The list's own flag rule: the text "true" reads as off here.
        for (const char *on : { "true", "1", "\"1\"" })
            QCOMPARE(statusText(j(QStringLiteral(R"({"is_active": %1})").arg(on))), QStringLiteral("Activo"));
        // The integer 1 is on, but the real number 1.0 is off.
        for (const char *off : { "false", "0", "\"true\"", "null", "1.0" })
            QCOMPARE(statusText(j(QStringLiteral(R"({"is_active": %1})").arg(off))), QStringLiteral("Inactivo"));
        QCOMPARE(scheduleLabel(j(R"({"is_limited_time": false, "starts_at": "2025-01-01T00:00:00"})")),
            QStringLiteral("Sin vigencia limitada"));
        // A missing date shows as a dash.
        QCOMPARE(scheduleLabel(j(R"({"is_limited_time": 1})")), QStringLiteral("Desde - hasta -"));
        // A date that does not read is shown as it stands, and one that does is written day first:
        // 2025-03-01 becomes 01/03/2025.
        QCOMPARE(
            scheduleLabel(j(R"({"is_limited_time": "1", "starts_at": "pronto", "ends_at": "2025-03-01T14:30:00"})")),
            QStringLiteral("Desde pronto hasta 01/03/2025 14:30"));
        // Each element of the list counts, even those that are not objects.
        QCOMPARE(itemsCount(j(R"({"items": [{}, 3, "x"]})")), 3);
        QCOMPARE(comboTitle(j("{}")), QStringLiteral("Combo"));
    }

    void searchesOnScreenWithoutARequest()
    {
        m_bed.reply("GET", "/api/combos", 200,
            j(R"([{"id": 1, "name": "Promo familiar"}, {"id": 2, "name": "Dúo", "description": "La PROMO de hoy"},
                  {"id": 3, "name": "Postre", "description": null}])"));
        CombosScreen screen(std::make_shared<CombosService>(m_bed.client), m_bed.session.get(), m_nav);
        QTRY_COMPARE(screen.list()->model()->rowCount(), 3);
        // The search text is trimmed and letter case is ignored. It looks in the name and the
        // description, so it finds combos 1 and 2; the null description of combo 3 matches
        // nothing.
        screen.searchField()->setText(QStringLiteral("  PROMO "));
        QCOMPARE(screen.list()->model()->rowCount(), 2);
        screen.searchField()->setText(QStringLiteral("nada"));
        QCOMPARE(screen.list()->model()->rowCount(), 0);
        screen.searchField()->clear();
        QCOMPARE(screen.list()->model()->rowCount(), 3);
        // The one request is the first load; filtering and clearing work on the rows already held.
        QCOMPARE(m_bed.requestsTo("GET", "/api/combos"), 1);
        QCOMPARE(screen.list()->model()->text(1, 0), QStringLiteral("Dúo"));
    }

    void offersOnlyTheUsersRights()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ "combos.ver" }));
        bed.reply("GET", "/api/combos", 200, j(R"([{"id": 1, "name": "Promo"}])"));
        CombosScreen screen(std::make_shared<CombosService>(bed.client), bed.session.get(), m_nav);
        // Waiting for the row first means that the checks below look at a loaded list, not at one
        // that is still empty.
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QVERIFY(!screen.addAction()->isVisible());
        QVERIFY(screen.list()->rowActionList().isEmpty());

        Testbed editor;
        QVERIFY(editor.signInHolding({ "productos.ver", "productos.editar", "combos.eliminar" }));
        editor.reply("GET", "/api/combos", 200, j("[]"));
        CombosScreen other(std::make_shared<CombosService>(editor.client), editor.session.get(), m_nav);
        // None of these three rights brings the add action. The two row actions are there although
        // the reply has no rows, so they depend on the rights and not on the data.
        QVERIFY(!other.addAction()->isVisible());
        QCOMPARE(other.list()->rowActionList().size(), 2);
    }

    // The toast takes the reply's message when there is one. An object without it, or a body that
    // is not an object, falls back to the screen's own text.
    void deletesAndTellsTheBackendsWords_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addRow("its message") << R"({"message": "Combo desactivado"})"
                                     << "Combo desactivado";
        QTest::addRow("an empty object") << "{}"
                                         << "Combo eliminado";
        QTest::addRow("no object") << "[1]"
                                   << "Combo eliminado";
    }
    void deletesAndTellsTheBackendsWords()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/combos", 200, j(R"([{"id": 4, "name": "Promo"}])"));
        m_bed.replyText("DELETE", "/api/combos/4", 200, reply.toStdString());
        CombosScreen screen(std::make_shared<CombosService>(m_bed.client), m_bed.session.get(), m_nav);
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        // The call returns while its dialog still waits for an answer, so the test can go on to
        // find the dialog and click it.
        auto done = screen.eliminar(4, QStringLiteral("Promo"));
        ConfirmDialog *dialog = nullptr;
        // The search is repeated until the dialog turns up. It looks only below the screen, so the
        // dialog must have the screen as an ancestor.
        QTRY_VERIFY((dialog = screen.findChild<ConfirmDialog *>()) != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirmar eliminación"));
        dialog->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("DELETE", "/api/combos/4"));
        QFETCH(QString, toast);
        QTRY_COMPARE(toastText(), toast);
        QVERIFY(m_bed.waitForRequests("GET", "/api/combos", 2)); // loaded again
        QCOMPARE(m_bed.requestsTo("DELETE", "/api/combos/4"), 1);
    }

    // The refusal's message is shown after the screen's own prefix. The toast is awaited before
    // the requests are counted, so the single GET shows that a refused deletion had not loaded the
    // list again by then.
    void keepsTheListWhenADeletionIsRefused()
    {
        m_bed.reply("GET", "/api/combos", 200, j(R"([{"id": 4, "name": "Promo"}])"));
        m_bed.reply("DELETE", "/api/combos/4", 409, j(R"({"message": "El combo tiene ventas."})"));
        CombosScreen screen(std::make_shared<CombosService>(m_bed.client), m_bed.session.get(), m_nav);
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        auto done = screen.eliminar(4, QStringLiteral("Promo"));
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen.findChild<ConfirmDialog *>()) != nullptr);
        dialog->confirmButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("Error al eliminar combo: El combo tiene ventas."));
        QCOMPARE(m_bed.requestsTo("GET", "/api/combos"), 1);
    }

private:
    ScreenHost m_host;
    // Refers into m_host, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    Testbed &m_bed = m_host.bed;
    // Shared by every screen in the class.
    Navigator m_nav { std::make_shared<RecordingNavigation>() };
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCombosList)
#include "test_combos_list.moc"
