// The cash-flow list: whose flows each user is shown and what it asks for,
// "Abrir Caja" only while nothing is open in that scope, the cells of a
// flow, its actions, and the correction of its balances.
#include "screens/flujo_caja/flujo_caja_screen.h"
#include "screens/flujo_caja/flujo_caja_state.h"
#include "screens/flujo_caja/flujo_edit_dialog.h"
#include "screens/flujo_caja/saldo_caja.h"

#include "screens/flujo_caja/cash_screen_host.h"
#include "services/cajas_service.h"
#include "services/flujo_caja_service.h"
#include "support/testbed.h"
#include "ui/field_error_line.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace flujo_list_test {

// Gives the raw queries in the order they were sent, so the tests fix the order of parameters and
// requests as well. The path must match whole: "/api/flujo-caja/update/6" is not counted under
// "/api/flujo-caja".
QStringList queriesTo(const Testbed &bed, const std::string &path)
{
    QStringList out;
    for (const auto &r : bed.backend.requests()) {
        if (r.method == "GET" && r.path == path)
            out << QString::fromStdString(r.rawQuery);
    }
    return out;
}

// Three grades of completeness: 7 is open with a null final balance, 6 is closed with a loose
// date, a numeric balance and no opening one, and 5 has nothing but its id. The page numbers in
// "meta" come as texts, which the list must also read.
const char *const kFlujos = R"({"data": [
    {"id": 7, "caja": {"nombre": "Caja 1"}, "created_at": "2024-05-02T03:30:00.000000Z",
     "updated_at": "2024-05-02T04:00:00Z", "saldo_inicial": "1000.00", "saldo_final": null, "estado": "Abierta"},
    {"id": 6, "fecha": "2024-05-01", "hora_apertura": "8:5", "saldo_final": 950, "estado": "Cerrada"},
    {"id": 5}],
    "meta": {"current_page": "1", "last_page": "2", "total": "23"}})";

} // namespace flujo_list_test

using namespace flujo_list_test;

// The slots share one Testbed, so each that uses it signs in and resets it first; otherwise
// requests and replies of the slot before would be counted.
class TestFlujoCajaList : public QObject {
    Q_OBJECT
    Testbed bed;

    // Call it after signing in and setting the replies, since the screen takes the session and
    // starts loading. The window owns the screen, so `host` must outlive the pointer.
    FlujoCajaScreen *make(CashScreenHost &host)
    {
        auto *screen = new FlujoCajaScreen(std::make_shared<FlujoCajaService>(bed.client),
            std::make_shared<CajasService>(bed.client), bed.session.get(), Navigator(host.moves), &host.window);
        host.window.show();
        return screen;
    }

private slots:
    void readsTheOpeningMomentOfAFlow_data()
    {
        QTest::addColumn<QString>("flujo");
        QTest::addColumn<QString>("apertura");
        QTest::addColumn<QString>("actualizacion");
        // The stamp ending in Z is UTC: 03:30 becomes 21:30 of the day before, so the tests must
        // run six hours behind UTC. The second stamp names no zone and keeps its 04:00.
        QTest::newRow("UTC stamp in local time")
            << R"({"created_at": "2024-05-02T03:30:00.000000Z", "updated_at": "2024-05-02 04:00:00"})"
            << "01/05/2024 09:30:00 PM"
            << "02/05/2024 04:00:00 AM";
        // Single digits are padded and missing seconds count as zero: "8:5" becomes 08:05:00.
        QTest::newRow("date and a loose hour") << R"({"fecha": "2024-05-01", "hora_apertura": "8:5"})"
                                               << "01/05/2024 08:05:00 AM"
                                               << "-";
        // Without a date the day handed in as today is used, here 15 March 2024.
        QTest::newRow("only the hour is today") << R"({"hora_apertura": "13:00:07"})"
                                                << "15/03/2024 01:00:07 PM"
                                                << "-";
        QTest::newRow("noon and midnight on the 12-hour clock")
            << R"({"fecha": "2024-05-01", "hora_apertura": "00:00:00", "updated_at": "2024-05-01T12:00:00"})"
            << "01/05/2024 12:00:00 AM"
            << "01/05/2024 12:00:00 PM";
        // Unreadable texts are shown as they came, joined by a blank, so the user still sees what
        // the server sent.
        QTest::newRow("unreadable texts as they came")
            << R"({"created_at": "ayer", "hora_apertura": "x", "updated_at": "luego"})"
            << "ayer x"
            << "luego";
        QTest::newRow("nothing") << R"({})"
                                 << "-"
                                 << "-";
    }
    void readsTheOpeningMomentOfAFlow()
    {
        QFETCH(QString, flujo);
        QFETCH(QString, apertura);
        QFETCH(QString, actualizacion);
        const Json f = Json::parse(flujo.toStdString());
        // Today is passed in, so the row holding only an hour does not depend on the day the test
        // runs.
        QCOMPARE(flujo_caja::aperturaCell(f, QDate(2024, 3, 15)), apertura);
        QCOMPARE(flujo_caja::actualizacionCell(f), actualizacion);
    }

    // The comma is read by what follows it: three digits make "1,500" a thousand and a half, two
    // make "980,50" a decimal. With a point after it, as in "1,234.56", it groups.
    void readsTheEditFieldsLeniently_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("final_");
        QTest::addColumn<QString>("body"); // "" when refused
        QTest::newRow("grouping comma is a thousand") << "1,500"
                                                      << ""
                                                      << R"({"saldo_inicial":1500.0,"estado":"Cerrada"})";
        // A blank balance is left out of the body, not sent as 0, which would overwrite the stored
        // one.
        QTest::newRow("only the final balance") << "  "
                                                << "980,50"
                                                << R"({"saldo_final":980.5,"estado":"Cerrada"})";
        QTest::newRow("both") << "L. 100"
                              << "1,234.56"
                              << R"({"saldo_inicial":100.0,"saldo_final":1234.56,"estado":"Cerrada"})";
        // One unreadable field refuses the whole correction, though the other reads well as 100.
        QTest::newRow("an unreadable field is refused") << "abc"
                                                        << "100"
                                                        << "";
        QTest::newRow("both blank is refused") << ""
                                               << ""
                                               << "";
    }
    void readsTheEditFieldsLeniently()
    {
        QFETCH(QString, inicial);
        QFETCH(QString, final_);
        QFETCH(QString, body);
        const flujo_caja::Edicion e = flujo_caja::editar(inicial, final_, QStringLiteral("Cerrada"));
        QCOMPARE(e.valid(), !body.isEmpty());
        if (!body.isEmpty())
            QCOMPARE(QString::fromStdString(e.body.dump()), body);
        // Only the row with "abc" may carry an error on the field; two blanks are reported apart,
        // through `ningunSaldo`.
        QCOMPARE(e.errorInicial.has_value(), inicial == QLatin1String("abc"));
        QCOMPARE(e.ningunSaldo, inicial.isEmpty() && final_.isEmpty());
    }

    void administratorStartsOnHisBranchAndChoosesAnother()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(R"({"data": [{"id": 1, "nombre": "Casa Matriz"},
            {"id": 2, "nombre": "Norte"}]})"));
        bed.reply("GET", "/api/flujo-caja", 200, j(kFlujos));
        CashScreenHost host;
        FlujoCajaScreen *screen = make(host);
        // Each load makes two requests: the page of flows, and a single row asking whether one is
        // open.
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja", 2));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        // The second query carries the scope but not the page size or state filter of the list, so
        // what the user filters by cannot bring "Abrir Caja" back.
        QCOMPARE(queriesTo(bed, "/api/flujo-caja"),
            (QStringList { "page=1&per_page=20&sucursal_id=1", "page=1&per_page=1&estado=Abierta&sucursal_id=1" }));
        QCOMPARE(screen->sucursalFilter()->currentText(), QStringLiteral("Casa Matriz"));
        // The two branches and a first entry that stands for no branch filter, chosen below.
        QCOMPARE(screen->sucursalFilter()->count(), 3);
        // One flow open in the scope: no "Abrir Caja", whatever the state filter.
        QVERIFY(!screen->abrirAction()->isVisible());
        // The total is the server's "23", not the three rows on this page.
        QCOMPARE(screen->list()->totalLabel()->text(), QStringLiteral("Total: 23 flujos"));

        // Forgets the requests so far, so the queries below are those of the change of branch
        // alone.
        bed.reset();
        bed.reply("GET", "/api/flujo-caja", 200, j(R"({"data": []})"));
        screen->sucursalFilter()->setCurrentIndex(0);
        // QComboBox sends activated() only for a choice by the user, so after setCurrentIndex() it
        // is sent by hand.
        emit screen->sucursalFilter()->activated(0);
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja", 2));
        QTRY_VERIFY(screen->abrirAction()->isVisible());
        // With the first entry chosen, `sucursal_id` is left out of both queries, not sent empty.
        QCOMPARE(queriesTo(bed, "/api/flujo-caja"),
            (QStringList { "page=1&per_page=20", "page=1&per_page=1&estado=Abierta" }));
        screen->abrirAction()->trigger();
        QCOMPARE(host.moves->moves, QStringList { "replace /flujo-caja/abrir" });
    }

    // The cashier matches on the id 2, which the replies hold in different places and as number or
    // text. Each row offers one way to match, so losing one fails one row.
    void cashierSeesOnlyHisRegister_data()
    {
        QTest::addColumn<QString>("cajas");
        QTest::addColumn<QString>("caja"); // "" when he has none
        QTest::newRow("by employee")
            << R"({"data": [{"id": 3, "responsable_id": 9}, {"id": 4, "responsable_id": "2"}]})"
            << "4";
        // The outer id 9 does not match, so the register is found only by looking inside
        // "responsable".
        QTest::newRow("by user id though the employee differs")
            << R"({"data": [{"id": 5, "responsable_id": 9, "responsable": {"id": 2, "usuario_id": 2}}]})"
            << "5";
        QTest::newRow("through the responsible's employee id")
            << R"({"data": [{"id": 6, "responsable": {"empleado_id": 2}}]})"
            << "6";
        // Holds another's register and an entry that is no object, which must be passed over
        // without stopping the search.
        QTest::newRow("none of the branch") << R"({"data": [{"id": 3, "responsable_id": 9}, "x"]})"
                                            << "";
    }
    void cashierSeesOnlyHisRegister()
    {
        QFETCH(QString, cajas);
        QFETCH(QString, caja);
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
        bed.reply("GET", "/api/cajas", 200, j(cajas));
        bed.reply("GET", "/api/flujo-caja", 200, j(R"({"data": [], "meta": {}})"));
        CashScreenHost host;
        FlujoCajaScreen *screen = make(host);
        QVERIFY(bed.waitForSettled("GET", "/api/cajas"));
        // The registers are asked for in one large page, within the cashier's branch.
        QCOMPARE(queriesTo(bed, "/api/cajas"), QStringList { "page=1&per_page=500&sucursal_id=1" });
        QTRY_VERIFY(screen->started());
        if (caja.isEmpty()) {
            // No request is expected, so there is nothing to wait for; the pause gives a stray one
            // time to show before the count of 0 is checked.
            QTest::qWait(30);
            QCOMPARE(bed.requestsTo("GET", "/api/flujo-caja"), 0);
            QVERIFY(!screen->abrirAction()->isVisible());
            QCOMPARE(screen->list()->totalLabel()->text(), QStringLiteral("Total: 0 flujos"));
            QVERIFY(!screen->list()->nextButton()->isEnabled());
            QVERIFY(!screen->list()->previousButton()->isEnabled());
            return;
        }
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja", 2));
        // His scope is his register: `caja_id` takes the place of the administrator's
        // `sucursal_id` in both queries.
        QCOMPARE(queriesTo(bed, "/api/flujo-caja"),
            (QStringList { "page=1&per_page=20&caja_id=" + caja, "page=1&per_page=1&estado=Abierta&caja_id=" + caja }));
        QTRY_VERIFY(screen->abrirAction()->isVisible());
        // A cashier has no branch to choose, so the filter is not built and the accessor gives
        // null.
        QVERIFY(!screen->sucursalFilter());
    }

    void showsTheCellsAndActionsOfEachFlow()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(R"({"data": []})"));
        bed.reply("GET", "/api/flujo-caja", 200, j(kFlujos));
        CashScreenHost host;
        FlujoCajaScreen *screen = make(host);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        JsonTableModel *model = screen->list()->model();
        // One cell holds the opening above the last update, both moved from UTC to local time:
        // 04:00 becomes 10:00 PM of the day before.
        QCOMPARE(model->text(0, 1), QStringLiteral("01/05/2024 09:30:00 PM\n01/05/2024 10:00:00 PM"));
        QCOMPARE(model->text(0, 2), QStringLiteral("Caja 1"));
        QCOMPARE(model->text(0, 3), QStringLiteral("1000.00"));
        QCOMPARE(model->text(0, 4), QStringLiteral("-"));
        // A missing opening balance shows as "0", while a null final one shows as "-" in the row
        // above.
        QCOMPARE(model->text(1, 3), QStringLiteral("0"));
        QCOMPARE(model->text(1, 4), QStringLiteral("950"));
        // The flow with only an id shows "Abierta" as a fallback. The actions do not go by that
        // fallback: "Cerrar" is refused for this same row below.
        QCOMPARE(model->text(2, 5), QStringLiteral("Abierta"));
        // Actions on a row: close and count only on an open one; the closing ticket only on a closed one.
        const auto offered = [&](int row, const QString &text) {
            screen->list()->selectRow(row);
            QAction *action = screen->list()->rowAction(text);
            return action && action->isEnabled();
        };
        QVERIFY(offered(0, QStringLiteral("Cerrar")));
        QVERIFY(offered(0, QStringLiteral("Conteo / Cuadre")));
        QVERIFY(!offered(0, QStringLiteral("Imprimir cierre")));
        QVERIFY(offered(1, QStringLiteral("Imprimir cierre")));
        QVERIFY(!offered(2, QStringLiteral("Cerrar")));
        QVERIFY(
            screen->list()->rowAction(QStringLiteral("Editar"))); // the demo administrator holds "cajas.flujo.editar"

        screen->list()->selectRow(0);
        screen->list()->rowAction(QStringLiteral("Cerrar"))->trigger();
        screen->list()->rowAction(QStringLiteral("Imprimir apertura"))->trigger();
        // Closing takes the place of the list, while the ticket opens over it.
        QTRY_COMPARE(host.moves->moves, (QStringList { "replace /flujo-caja/cerrar/7", "open /flujo-caja/ticket/7" }));
        QCOMPARE(host.moves->lastExtra.toMap().value("tipo").toString(), QStringLiteral("apertura"));
        QVERIFY(host.moves->lastExtra.toMap().value("is_admin").toBool());
    }

    void theEditDialogSendsOnceAndReloads()
    {
        // Hides the shared member on purpose of this slot alone: all below uses this bed, with its
        // own session and requests.
        Testbed bed;
        QVERIFY(bed.signInHolding({ "cajas.flujo.ver", "cajas.flujo.editar" }, QStringLiteral("Admin")));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(R"({"data": []})"));
        bed.reply("GET", "/api/flujo-caja", 200, j(kFlujos));
        bed.reply("POST", "/api/flujo-caja/update/6", 200, j(R"({"message": "ok"})"));
        CashScreenHost host;
        // Built here because make() would take the client and session of the member bed.
        auto *screen = new FlujoCajaScreen(std::make_shared<FlujoCajaService>(bed.client),
            std::make_shared<CajasService>(bed.client), bed.session.get(), Navigator(host.moves), &host.window);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        screen->list()->selectRow(1);
        QVERIFY(screen->list()->rowAction(QStringLiteral("Editar")));
        screen->list()->rowAction(QStringLiteral("Editar"))->trigger();
        FlujoEditDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<FlujoEditDialog *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Editar flujo #6"));
        // Flow 6 has no opening balance; the field stays blank instead of taking the "0" shown in
        // the list, so saving does not send a zero nobody typed.
        QCOMPARE(dialog->inicialField()->text(), QString());
        QCOMPARE(dialog->finalField()->text(), QStringLiteral("950"));
        QCOMPARE(dialog->estadoField()->currentText(), QStringLiteral("Cerrada"));

        dialog->inicialField()->setText(QStringLiteral("mil"));
        QTest::mouseClick(dialog->guardarButton(), Qt::LeftButton);
        QCOMPARE(dialog->inicialError()->text(), saldo_caja::noValido);
        QVERIFY(dialog->isVisible());
        // The refusal comes before anything is sent, so a wrong text costs no request.
        QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/update/6"), 0);

        // Taken before saving, because the reload is recognised by two more requests than this:
        // the page and the open-flow query.
        const int loadsBefore = bed.requestsTo("GET", "/api/flujo-caja");
        dialog->inicialField()->setText(QStringLiteral("1,500"));
        QTest::mouseClick(dialog->guardarButton(), Qt::LeftButton);
        // A second click straight after the first, before the reply is handled, must not send the
        // correction twice.
        QTest::mouseClick(dialog->guardarButton(), Qt::LeftButton);
        QVERIFY(bed.waitForSettled("POST", "/api/flujo-caja/update/6"));
        std::string sent;
        for (const auto &r : bed.backend.requests()) {
            if (r.method == "POST")
                sent = r.body;
        }
        // "1,500" goes out as 1500.0, and the 950 the dialog was prefilled with is sent along
        // untouched.
        QCOMPARE(QString::fromStdString(sent),
            QStringLiteral(R"({"saldo_inicial":1500.0,"saldo_final":950.0,"estado":"Cerrada"})"));
        QTRY_COMPARE(host.toast(), QStringLiteral("Flujo actualizado"));
        QVERIFY(bed.waitForRequests("GET", "/api/flujo-caja", loadsBefore + 2));
        // Counted last, after the reload, so a second sending that came late would show up too.
        QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/update/6"), 1);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestFlujoCajaList)
#include "test_flujo_caja_list.moc"
