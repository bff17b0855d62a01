/*
 * Runs the customers-with-credit report against scripted backend replies and checks both its plain
 * helpers and the live screen. The data-driven tests feed JSON text to the money formatter and the
 * reply reader, while the others open a screen, let it make its first request, and compare what it
 * shows with the reply. One Testbed serves the whole class: it is signed in once and reset before
 * each test, so request counts start again from zero. Replies must be scripted before the screen
 * opens or a button is pressed, because the request follows at once.
 */
#include "screens/saldo_favor/clientes_saldo_favor_screen.h"
#include "screens/saldo_favor/clientes_saldo_favor_state.h"
#include "screens/saldo_favor/saldo_card_delegate.h"
#include "services/reportes_service.h"
#include "support/testbed.h"
#include "ui/frames/json_table_model.h"
#include "ui/toast_service.h"

#include "runner/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

using namespace std::chrono_literals;
using namespace saldo_favor;

namespace {

const char *const saldoPath = "/api/reportes/clientes-saldo-favor";

// The second customer has no DNI, phone or email and carries its amounts as text, so one fixture
// covers both the dashes and the text-to-number path. The summary agrees with the rows: 150.5 +
// 1200 = 1350.5.
const char *const twoCustomers = R"({"data": [
    {"id": 2, "nombre": "María López", "dni": "0801", "telefono": "9988", "email": "m@x.hn", "tipo_cliente": "Persona",
     "credito": 0, "saldo": 150.5},
    {"id": 5, "nombre": "Distribuidora El Sol", "tipo_cliente": "Empresa", "credito": "3000", "saldo": "1200"}],
    "resumen": {"total_clientes": 2, "total_saldo_favor": 1350.5}})";

// The query is compared as it was sent, percent-encoding included, so expected values have to be
// written in encoded form.
QString saldoQuery(const FakeBackend::RecordedRequest &request)
{
    return QString::fromStdString(request.rawQuery);
}

} // namespace

class TestClientesSaldoFavor : public QObject {
    Q_OBJECT

    Testbed bed;

    // The caller owns the screen, which has no parent and goes when the pointer does. It loads the
    // report without being asked, so that request is number 1 in the counts below. The width
    // matters: 1000 gives the table, 700 the cards.
    std::unique_ptr<ClientesSaldoFavorScreen> open(int width = 1000)
    {
        auto screen = std::make_unique<ClientesSaldoFavorScreen>(std::make_shared<ReportesService>(bed.client));
        screen->resize(width, 600);
        screen->show();
        return screen;
    }

private slots:
    void initTestCase() { QVERIFY(bed.signInHolding({ "reportes.ver" })); }
    void init() { bed.reset(); }
    // Toasts are reached through static calls rather than through a screen, so one left showing
    // could be read by the next test.
    void cleanup() { ToastService::dismiss(); }

    // The value column holds JSON text, which is why a text amount needs its own quotes inside the
    // raw string and an absent one is written as null.
    void writesMoneyWithTwoDecimalsAndNoGrouping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("money");
        QTest::newRow("whole") << "1500"
                               << "L. 1500.00";
        QTest::newRow("negative") << "-2.5"
                                  << "L. -2.50";
        QTest::newRow("no thousands separator") << "1234.5"
                                                << "L. 1234.50";
        QTest::newRow("text") << R"("250.5")"
                              << "L. 250.50";
        QTest::newRow("text that is no number") << R"("mucho")"
                                                << "L. 0.00";
        // A grouped amount is not read in part: the result is 0.00, neither 1.00 nor 1500.00.
        QTest::newRow("grouped text is no number") << R"("1,500.00")"
                                                   << "L. 0.00";
        QTest::newRow("absent") << "null"
                                << "L. 0.00";
        // 0.125 is exact in binary, so this is a true tie. It must go up to 0.13, where rounding
        // half to even would give 0.12.
        QTest::newRow("rounded") << "0.125"
                                 << "L. 0.13";
    }
    void writesMoneyWithTwoDecimalsAndNoGrouping()
    {
        QFETCH(QString, value);
        QTEST(fmtMoney(j(value)), "money");
    }

    // Absent or null parts count as empty, but a part of the wrong kind rejects the whole reply.
    // The summary case shows that a good list does not rescue a bad summary.
    void readsTheReplyStrictlyByKind_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("rows");
        QTest::newRow("both") << twoCustomers << true << 2;
        QTest::newRow("both absent") << "{}" << true << 0;
        QTest::newRow("null data") << R"({"data": null})" << true << 0;
        QTest::newRow("data not a list") << R"({"data": {"id": 1}})" << false << 0;
        QTest::newRow("summary not an object") << R"({"data": [], "resumen": [1]})" << false << 0;
        QTest::newRow("no object") << "[]" << false << 0;
    }
    void readsTheReplyStrictlyByKind()
    {
        QFETCH(QString, reply);
        QFETCH(bool, read);
        const std::optional<Reporte> reporte = readReporte(j(reply));
        QCOMPARE(reporte.has_value(), read);
        // A rejected reply has no report to count, so the 0 in the rows column of those cases is
        // only a filler.
        if (reporte)
            QTEST(int(reporte->rows.size()), "rows");
    }

    void showsTheCustomersAndTheirTotals()
    {
        bed.reply("GET", saldoPath, 200, j(twoCustomers));
        auto screen = open(1000);
        QVERIFY(bed.waitForSettled("GET", saldoPath));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(saldoQuery(bed.last()), QString()); // the first load has no search
        QCOMPARE(screen->clientesValue()->text(), QStringLiteral("2"));
        QCOMPARE(screen->saldoValue()->text(), QStringLiteral("L. 1350.50"));
        // The stack's page is the widget around the table, so the table itself would not compare
        // equal here.
        QCOMPARE(screen->content()->currentWidget(), screen->table()->parentWidget());
        JsonTableModel *model = screen->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->text(0, 7), QStringLiteral("L. 150.50"));
        QCOMPARE(model->text(1, 2), QStringLiteral("-")); // no DNI
        QCOMPARE(model->text(1, 3), QStringLiteral("-")); // no phone
        // Credit and balance arrive as the texts "3000" and "1200" for this customer and still
        // come out as money.
        QCOMPARE(model->text(1, 6), QStringLiteral("L. 3000.00"));
        QCOMPARE(model->text(1, 7), QStringLiteral("L. 1200.00"));
    }

    void narrowAreasListOneCardPerCustomer()
    {
        bed.reply("GET", saldoPath, 200, j(twoCustomers));
        auto screen = open(700);
        // This wait relies on loading() being true already when open() returns. Otherwise it would
        // pass before the rows arrive.
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->content()->currentWidget(), screen->list());
        QVERIFY(!screen->filterInOneRow());
        const QModelIndex second = screen->model()->index(1, 0);
        QCOMPARE(screen->cards()->titleOf(second), QStringLiteral("Distribuidora El Sol"));
        QCOMPARE(screen->cards()->figureOf(second), QStringLiteral("L. 1200.00"));
        QCOMPARE(cardLines(screen->model()->record(1)),
            (QStringList { "DNI: -", "Teléfono: -", "Email: -", "Tipo: Empresa", "Crédito: L. 3000.00" }));
    }

    // Each limit is checked at its exact pixel and one below: 720 for the filter row, 900 for the
    // table. Both are measured on the inner area, not on the screen, so the matching screen width
    // is worked out first.
    void theWidthsDecideTheArrangement()
    {
        bed.reply("GET", saldoPath, 200, j(twoCustomers));
        auto screen = open(1000);
        QTRY_VERIFY(!screen->loading());
        QVERIFY(screen->filterInOneRow());
        QWidget *inner = screen->findChild<QWidget *>(QStringLiteral("filterCard"))->layout()->itemAt(0)->widget();
        // The screen's width that gives an area exactly `width` wide.
        const auto widthFor = [&](QWidget *area, int width) {
            // Measures how much the surroundings take at a width of 1000 and adds that to the
            // target. If the area were 950 wide, the surroundings would take 50 and a target of
            // 720 would need a screen of 770. This holds as long as the surroundings keep the same
            // width at both sizes.
            screen->resize(1000, 600);
            screen->layout()->activate();
            QApplication::processEvents();
            return 1000 - area->width() + width;
        };
        const auto at = [&](int screenWidth) {
            screen->resize(screenWidth, 600);
            // Without settling the layout first, the widths read afterwards could still be those
            // of the previous size.
            screen->layout()->activate();
            QApplication::processEvents();
        };
        const int filter720 = widthFor(inner, 720);
        at(filter720);
        QCOMPARE(inner->width(), 720);
        QVERIFY(screen->filterInOneRow());
        at(filter720 - 1);
        QVERIFY(!screen->filterInOneRow());
        const int content900 = widthFor(screen->content(), 900);
        at(content900);
        QCOMPARE(screen->content()->width(), 900);
        QCOMPARE(screen->content()->currentWidget(), screen->table()->parentWidget());
        at(content900 - 1);
        QCOMPARE(screen->content()->currentWidget(), screen->list());
    }

    void sendsTheSearchTrimmedAndOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query");
        // The í is two bytes in UTF-8, C3 AD, hence the two escapes. The outer spaces are gone
        // before encoding.
        QTest::newRow("surrounding spaces") << "  maría "
                                            << "q=mar%C3%ADa";
        // Blank text leaves the parameter out altogether instead of sending an empty q.
        QTest::newRow("only spaces") << "   "
                                     << "";
    }
    void sendsTheSearchTrimmedAndOnlyWhenGiven()
    {
        QFETCH(QString, typed);
        bed.reply("GET", saldoPath, 200, j(R"({"data": []})"));
        auto screen = open();
        QVERIFY(bed.waitForSettled("GET", saldoPath));
        // Typing alone asks for nothing; Enter does.
        screen->searchField()->setText(typed);
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("GET", saldoPath), 1);
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        // The last argument is a running total that includes the first load, so 2 means one
        // request from Enter.
        QVERIFY(bed.waitForSettled("GET", saldoPath, 2));
        QTEST(saldoQuery(bed.last()), "query");
    }

    void theClearButtonLoadsOnlyWhenThereWasText()
    {
        bed.reply("GET", saldoPath, 200, j(R"({"data": []})"));
        auto screen = open();
        QVERIFY(bed.waitForSettled("GET", saldoPath));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->clearAction()->toolTip(), QStringLiteral("Limpiar búsqueda"));
        // The field is still empty here, so the count has to stay at 1.
        screen->clearAction()->trigger();
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("GET", saldoPath), 1);
        screen->searchField()->setText(QStringLiteral("sol"));
        screen->clearAction()->trigger();
        QCOMPARE(screen->searchField()->text(), QString());
        QVERIFY(bed.waitForSettled("GET", saldoPath, 2));
        QCOMPARE(saldoQuery(bed.last()), QString());
        // The button is disabled during a load, and a click on a disabled button does nothing, so
        // the load has to end first.
        QTRY_VERIFY(!screen->loading());
        screen->generarButton()->click();
        QVERIFY(bed.waitForSettled("GET", saldoPath, 3));
    }

    void aFailedLoadEmptiesTheReport_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("server error") << 500 << R"({"message": "Caído"})";
        // Status 200 is not enough: a body that cannot be read takes the same path as a server
        // error.
        QTest::newRow("data of the wrong kind") << 200 << R"({"data": "nada", "resumen": {}})";
        QTest::newRow("no object") << 200 << "[]";
    }
    void aFailedLoadEmptiesTheReport()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        // A good load comes first, so that there are rows and totals for the failure to clear.
        bed.reply("GET", saldoPath, 200, j(twoCustomers));
        auto screen = open();
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->model()->rowCount(), 2);
        screen->searchField()->setText(QStringLiteral("sol"));
        bed.replyText("GET", saldoPath, status, body.toStdString());
        screen->generarButton()->click();
        QVERIFY(bed.waitForSettled("GET", saldoPath, 2));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(ToastService::current(screen.get())->text, errorCarga);
        QCOMPARE(ToastService::current(screen.get())->kind, ToastKind::Plain);
        QCOMPARE(screen->model()->rowCount(), 0);
        QCOMPARE(screen->content()->currentWidget(), screen->emptyLabel());
        QCOMPARE(screen->clientesValue()->text(), QStringLiteral("0"));
        QCOMPARE(screen->saldoValue()->text(), QStringLiteral("L. 0.00"));
        // The search text outlives the failure, so the same search can be tried again.
        QCOMPARE(screen->searchField()->text(), QStringLiteral("sol"));
    }

    // Two loads overlap and the older one answers last. The screen has to keep the newer answer
    // and ignore the late one.
    void theLatestLoadWins()
    {
        bed.reply("GET", saldoPath, 200, j(R"({"data": []})"));
        auto screen = open();
        QTRY_VERIFY(!screen->loading());
        FakeBackend::ScriptedReply slow;
        slow.body = twoCustomers;
        slow.delay = 400ms;
        // One-time replies are used in the order they were scripted: the button's request gets the
        // slow one, the Enter key's the quick one.
        bed.backend.scriptOnce("GET", saldoPath, slow);
        FakeBackend::ScriptedReply quick;
        quick.body = R"({"data": [{"id": 9, "nombre": "Único", "saldo": 5}], "resumen": {"total_clientes": 1}})";
        bed.backend.scriptOnce("GET", saldoPath, quick);
        screen->generarButton()->click();
        QVERIFY(!screen->generarButton()->isEnabled());
        // Waits only until the slow request has reached the backend, not for its answer. This
        // fixes which request takes which reply before Enter sends the next.
        QVERIFY(bed.waitForRequests("GET", saldoPath, 2));
        // The search stays usable during a load: Enter starts the one that counts.
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        // Waiting for all three requests matters: checking after the quick one alone would not
        // show that the slow one is ignored.
        QVERIFY(bed.waitForSettled("GET", saldoPath, 3));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->model()->rowCount(), 1);
        QCOMPARE(screen->clientesValue()->text(), QStringLiteral("1"));
        QVERIFY(screen->generarButton()->isEnabled());
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
MARVA_TEST_MAIN(TestClientesSaldoFavor)
#include "test_clientes_saldo_favor.moc"
