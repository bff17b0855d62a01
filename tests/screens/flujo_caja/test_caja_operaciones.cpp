// Opening, counting and closing a register as a cashier does it, against
// scripted replies: which register is preselected, what each press sends
// (once), how a refusal and an unknown outcome are told, the amounts read
// leniently and sent with two decimals, the reconciliation's rows and
// colours, and the flow's ticket.
#include "screens/flujo_caja/abrir_caja_screen.h"
#include "screens/flujo_caja/cerrar_caja_screen.h"
#include "screens/flujo_caja/conteo_caja_screen.h"
#include "screens/flujo_caja/flujo_caja_ticket_screen.h"
#include "screens/flujo_caja/saldo_field.h"

#include "pdf_support/pdf_read.h"
#include "screens/flujo_caja/cash_screen_host.h"
#include "services/cajas_service.h"
#include "services/flujo_caja_service.h"
#include "support/testbed.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/key_rules.h"
#include "ui/layout_screen.h"
#include "ui/pdf_preview_widget.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace caja_ops_test {

// Register 1 is the cashier's through responsable_id 2, register 2 has nobody, and register 3
// belongs to another user and has no name. Tests rely on there being three, on their order and on
// that missing name.
const char *const kCajas = R"({"data": [
    {"id": 1, "nombre": "Caja 1", "responsable_id": 2},
    {"id": 2, "nombre": "Caja 2", "responsable_id": null},
    {"id": 3, "responsable": {"usuario_id": 9}}], "meta": {}})";

// The connection breaks without an answer, so the screen cannot tell whether the register was
// opened or not.
FakeBackend::ScriptedReply dropped()
{
    FakeBackend::ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

// The 300 ms keep the request pending, so a second press made at once falls while the first is
// still unanswered.
FakeBackend::ScriptedReply slow(const char *body)
{
    FakeBackend::ScriptedReply reply;
    reply.body = body;
    reply.delay = 300ms;
    return reply;
}

// Goes through the save action itself. QAction ignores a trigger while it is disabled, so a second
// press behaves as it would for the user.
void press(FormView *form)
{
    form->saveAction()->trigger();
}

} // namespace caja_ops_test

using namespace caja_ops_test;

// Each test builds a host window, puts the screen in it and reads three things back: the requests
// the bed recorded, the moves of the host's Navigator and the toast. The bed lives as long as the
// class, so requests, scripts and preferences pass from one test to the next unless init clears
// them.
class TestAbrirCaja : public QObject {
    Q_OBJECT
    Testbed bed;

    // The window owns the screen, so the returned pointer is good only while the host is in scope.
    // Callers must script their replies first, since the screen asks for its registers on its own.
    AbrirCajaScreen *make(CashScreenHost &host)
    {
        auto *screen = new AbrirCajaScreen(std::make_shared<FlujoCajaService>(bed.client),
            std::make_shared<CajasService>(bed.client), bed.session.get(), host.nav(), bed.prefs, &host.window);
        host.window.show();
        return screen;
    }

private slots:
    // Runs before each test and each data row. The reset comes after the sign-in so that the
    // recorded requests begin with the screen's own; tests that read the first request depend on
    // it.
    void init()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        // The pending register is kept in the preferences, which the reset is not relied on to
        // clear. One left by an earlier test would preselect a register in the next.
        bed.prefs->remove(QStringLiteral("pending_open_caja_id"));
        bed.reply("GET", "/api/cajas", 200, j(kCajas));
        // An empty object means the register has no open flow, so the screen stays and can open
        // one.
        bed.reply("GET", "/api/flujo-caja/actual", 200, j("{}"));
    }

    void administratorGetsThePendingRegisterOnce()
    {
        // The inner block closes the first screen before the second is made. The first uses up the
        // pending register; the second must find nothing to preselect.
        bed.prefs->setString(QStringLiteral("pending_open_caja_id"), QStringLiteral("2"));
        {
            CashScreenHost host(800, 600);
            AbrirCajaScreen *screen = make(host);
            QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja/actual"));
            QCOMPARE(bed.last().rawQuery, std::string("caja_id=2"));
            QCOMPARE(screen->state().seleccion(), std::optional<QString>(QStringLiteral("2")));
            QCOMPARE(screen->cajaField()->currentText(), QStringLiteral("Caja 2"));
            // The pending register is removed once it is used. Were it kept, each later visit
            // would preselect it again.
            QVERIFY(!bed.prefs->contains(QStringLiteral("pending_open_caja_id")));
            QCOMPARE(bed.requestsTo("GET", "/api/cajas"), 1);
            // The list is the first request; the flow is asked for only after a register has been
            // chosen.
            QCOMPARE(bed.backend.requests().front().rawQuery, std::string("page=1&per_page=100"));
        }
        bed.reset();
        bed.reply("GET", "/api/cajas", 200, j(kCajas));
        CashScreenHost host(800, 600);
        AbrirCajaScreen *screen = make(host);
        QVERIFY(bed.waitForSettled("GET", "/api/cajas"));
        // Waiting lets a wrong late request arrive before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!screen->state().seleccion());
        QCOMPARE(bed.requestsTo("GET", "/api/flujo-caja/actual"), 0);
    }

    // The column asked tells whether the screen looks up the current flow of the register it
    // preselected; selected is empty when nothing is preselected.
    void preselectsForEachKindOfUser_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("cajas");
        QTest::addColumn<QString>("selected"); // "" for none
        QTest::addColumn<bool>("asked");
        QTest::newRow("administrator's own register before the pending one")
            << "admin"
            << R"({"data": [{"id": 4, "responsable": {"empleado_id": 1}}, {"id": 2}]})"
            << "4" << false;
        QTest::newRow("administrator with a single register") << "admin"
                                                              << R"({"data": [{"id": 8, "nombre": "Única"}]})"
                                                              << "8" << true;
        // With several registers, none of them his, an administrator gets no preselection: picking
        // one for him could open the wrong register.
        QTest::newRow("administrator with two registers") << "admin" << kCajas << "" << false;
        QTest::newRow("cashier's register by employee") << "cajero" << kCajas << "1" << true;
        // responsable_id 40 does not match the cashier, but the nested usuario_id does, and it
        // comes as the text "2". Both the place and the type of the id must be tolerated.
        QTest::newRow("cashier's register by user id")
            << "cajero"
            << R"({"data": [{"id": 5, "responsable_id": 40, "responsable": {"usuario_id": "2"}}]})"
            << "5" << true;
        QTest::newRow("cashier without a register") << "cajero"
                                                    << R"({"data": [{"id": 2}]})"
                                                    << "" << false;
    }
    void preselectsForEachKindOfUser()
    {
        QFETCH(QString, login);
        QFETCH(QString, cajas);
        QFETCH(QString, selected);
        QFETCH(bool, asked);
        // Replaces the administrator that init signed in. The scripts are set again after the
        // reset because this row has its own registers.
        QVERIFY(bed.signInAs(login.toStdString()));
        bed.reset();
        bed.reply("GET", "/api/cajas", 200, j(cajas));
        bed.reply("GET", "/api/flujo-caja/actual", 200, j("{}"));
        CashScreenHost host(800, 600);
        AbrirCajaScreen *screen = make(host);
        QVERIFY(bed.waitForSettled("GET", "/api/cajas"));
        if (asked)
            QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja/actual"));
        QTRY_COMPARE(screen->state().seleccion().value_or(QString()), selected);
        QTest::qWait(20);
        // An exact count covers both faults: a lookup that should not happen and one that happens
        // twice.
        QCOMPARE(bed.requestsTo("GET", "/api/flujo-caja/actual"), asked ? 1 : 0);
        // Only the administrator has a picker. For a cashier cajaField is null and must not be
        // used.
        QCOMPARE(screen->cajaField() != nullptr, login == QLatin1String("admin"));
        if (login == QLatin1String("cajero")) {
            // A cashier's list is narrowed to his branch, while the administrator's query carries
            // no sucursal_id.
            QCOMPARE(bed.backend.requests().front().rawQuery, std::string("page=1&per_page=100&sucursal_id=1"));
            if (selected.isEmpty()) {
                // Without a register the press is answered by a toast and stops before any
                // request.
                press(screen->form());
                QCOMPARE(host.toast(), QStringLiteral("No tienes una caja asignada"));
                QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/abrir"), 0);
            }
        }
    }

    // The cashier's own register is preselected, its flow is looked up, and the state "Abierta"
    // sends him away before he can press anything.
    void anOpenRegisterSendsTheUserToTheList()
    {
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
        bed.reply("GET", "/api/cajas", 200, j(kCajas));
        bed.reply("GET", "/api/flujo-caja/actual", 200, j(R"({"id": 31, "estado": "Abierta"})"));
        CashScreenHost host(800, 600);
        make(host);
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /flujo-caja" });
        QCOMPARE(host.toast(), QStringLiteral("La caja ya está abierta."));
    }

    // Typed text gives two results. The request carries a plain number with two decimals, so
    // "1,500.00" goes out as "1500.00" with the grouping comma gone. The ticket carries the same
    // amount after "L. ".
    void opensWithTheAmountReadOnceForRecordAndTicket_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("ticket");
        QTest::newRow("grouped") << "1,500.00"
                                 << "1500.00"
                                 << "Saldo inicial: L. 1500.00";
        // An empty field is sent as "0" without decimals, yet the ticket still prints 0.00.
        QTest::newRow("empty sends 0") << ""
                                       << "0"
                                       << "Saldo inicial: L. 0.00";
        QTest::newRow("counted") << "150.5"
                                 << "150.50"
                                 << "Saldo inicial: L. 150.50";
        QTest::newRow("with the currency") << "L. 2,000"
                                           << "2000.00"
                                           << "Saldo inicial: L. 2000.00";
    }
    void opensWithTheAmountReadOnceForRecordAndTicket()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, ticket);
        // Set after init, which removes it. With a pending register the administrator has a
        // selection without touching the picker.
        bed.prefs->setString(QStringLiteral("pending_open_caja_id"), QStringLiteral("2"));
        bed.reply("POST", "/api/flujo-caja/abrir", 201, j(R"({"message": "Caja abierta", "data": {"id": 40}})"));
        CashScreenHost host(800, 600);
        AbrirCajaScreen *screen = make(host);
        // Once this lookup is answered register 2 is chosen, so the ticket and the request below
        // can name it.
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja/actual"));
        screen->saldoField()->setText(typed);
        // The ticket is printed before the register is opened. Its lines travel in the move's
        // extra, and nothing has been posted yet.
        screen->printAction()->trigger();
        QCOMPARE(host.moves->moves, QStringList { "open /flujo-caja/abrir/ticket" });
        const QStringList lines = host.moves->lastExtra.toMap().value(QStringLiteral("lines")).toStringList();
        QVERIFY2(lines.contains(ticket), qPrintable(lines.join('|')));
        QVERIFY(lines.contains(QStringLiteral("Caja: Caja 2")));
        QCOMPARE(lines.first(), QStringLiteral("APERTURA DE CAJA"));
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList { QString(), QString() }));

        press(screen->form());
        QVERIFY(bed.waitForSettled("POST", "/api/flujo-caja/abrir"));
        // The whole body is compared as text, so the key order and the quotes matter: the
        // register's id and the amount both go as strings, as in
        // {"caja_id":"2","saldo_inicial":"1500.00"}.
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"caja_id":"2","saldo_inicial":"%1"})").arg(sent));
        QTRY_COMPARE(host.moves->moves.last(), QStringLiteral("replace /flujo-caja"));
        QCOMPARE(host.toast(), QStringLiteral("Caja abierta"));
    }

    void refusesAnUnreadableAmountUnderTheField()
    {
        bed.prefs->setString(QStringLiteral("pending_open_caja_id"), QStringLiteral("2"));
        CashScreenHost host(800, 600);
        AbrirCajaScreen *screen = make(host);
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja/actual"));
        screen->saldoField()->setText(QStringLiteral("mil"));
        press(screen->form());
        // The error hangs on the field's key, saldo_inicial, and uses the text shared with the
        // closing screen.
        QCOMPARE(screen->form()->errorOf(QStringLiteral("saldo_inicial")), saldo_caja::noValido);
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/abrir"), 0);
    }

    void administratorMustChooseARegister()
    {
        CashScreenHost host(800, 600);
        AbrirCajaScreen *screen = make(host);
        QVERIFY(bed.waitForSettled("GET", "/api/cajas"));
        // Three entries for three registers: the picker adds no blank one of its own, and filling
        // it chooses nothing, as the press below shows.
        QTRY_COMPARE(screen->cajaField()->count(), 3);
        QCOMPARE(screen->cajaField()->itemText(2), QStringLiteral("3")); // no name: its id
        press(screen->form());
        QCOMPARE(host.toast(), QStringLiteral("Seleccione una caja"));
        screen->cajaField()->setCurrentIndex(2);
        screen->printAction()->trigger();
        // A register without a name is printed by its id, with the label "Caja ID" in place of
        // "Caja".
        QVERIFY(host.moves->lastExtra.toMap().value("lines").toStringList().contains(QStringLiteral("Caja ID: 3")));
    }

    void oneRequestPerPressAndAnUnknownOutcomeIsNotResent()
    {
        bed.prefs->setString(QStringLiteral("pending_open_caja_id"), QStringLiteral("2"));
        // Scripted after init's replies, so the lookups succeed and only the opening itself loses
        // its answer.
        bed.backend.script("POST", "/api/flujo-caja/abrir", dropped());
        CashScreenHost host(800, 600);
        AbrirCajaScreen *screen = make(host);
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja/actual"));
        screen->saldoField()->setText(QStringLiteral("500"));
        press(screen->form());
        // The second press comes before the event loop has run, so the first request is still out
        // and must hold it back.
        press(screen->form());
        QVERIFY(bed.waitForSettled("POST", "/api/flujo-caja/abrir"));
        // The toast says the register may have been opened. Calling it a plain failure would
        // invite a second opening.
        QTRY_VERIFY(host.toast().contains(QStringLiteral("la caja pudo haberse abierto")));
        QTest::qWait(50);
        QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/abrir"), 1);
        QVERIFY(host.moves->moves.isEmpty());
        QCOMPARE(screen->saldoField()->text(), QStringLiteral("500"));
        // The guard stays armed after an unknown outcome, and the typed amount and the screen stay
        // too, so the user can check before sending again.
        QVERIFY(screen->form()->resendGuard().armed());
    }

    void aRefusalIsToldInTheBackendsWords()
    {
        bed.prefs->setString(QStringLiteral("pending_open_caja_id"), QStringLiteral("2"));
        bed.reply("POST", "/api/flujo-caja/abrir", 422, j(R"({"message": "La caja ya está abierta."})"));
        CashScreenHost host(800, 600);
        AbrirCajaScreen *screen = make(host);
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja/actual"));
        press(screen->form());
        QVERIFY(bed.waitForSettled("POST", "/api/flujo-caja/abrir"));
        // The backend's message follows the screen's own prefix. A 422 is a certain refusal, so
        // the wording differs from that of a lost answer.
        QTRY_COMPARE(host.toast(), QStringLiteral("Error al abrir caja: La caja ya está abierta."));
        QVERIFY(host.moves->moves.isEmpty());
    }

    // In the shell, as the program shows it: Tab from "Saldo inicial" goes
    // through the page's own buttons, round to its first field and its app
    // bar, before the title bar's icons (the balance hands its focus to its
    // line, beside a button of its own).
    void tabFromTheBalanceReachesAbrirBeforeTheShellsIcons()
    {
        // The key rules act on the whole application, not on the screen, so they must be in place
        // before the first Tab.
        key_rules::install(qApp);
        bed.prefs->setString(QStringLiteral("pending_open_caja_id"), QStringLiteral("2"));
        CashScreenHost host(1000, 700);
        // No parent is given here because the shell below receives the screen as its content.
        auto *screen = new AbrirCajaScreen(std::make_shared<FlujoCajaService>(bed.client),
            std::make_shared<CajasService>(bed.client), bed.session.get(), host.nav(), bed.prefs);
        auto *shell = new LayoutScreen(bed.session.get(), nullptr, screen, nullptr, AppShared(), &host.window);
        shell->resize(host.window.size());
        host.window.show();
        host.window.activateWindow();
        // Focus is only handed out in an active window. Without this wait focusWidget could be
        // null and the key would have nowhere to go.
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QVERIFY(bed.waitForSettled("GET", "/api/flujo-caja/actual"));
        auto *saldo = screen->findChild<QWidget *>(QStringLiteral("saldoInicial"));
        QVERIFY(saldo);
        saldo->setFocus(Qt::TabFocusReason);
        // The focus may sit on the balance widget or on a line inside it; both count.
        QTRY_VERIFY(saldo->hasFocus() || saldo->isAncestorOf(QApplication::focusWidget()));
        QStringList order;
        // Stops at the drawer button, which comes seventh, or after 12 presses. A broken order
        // thus fails the comparison below instead of looping without end.
        for (int i = 0; i < 12 && !order.contains(QStringLiteral("drawerButton")); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        // The balance's own "contar" button, "Abrir" and "Volver", then the bar.
        QCOMPARE(order,
            QStringList(
                { "contarDinero", "saveButton", "volver", "caja", "backButton", "imprimirButton", "drawerButton" }));
    }
};

// Closing differs from opening in one step: a zero or empty balance must be confirmed first. The
// tests replace that question with a counter and a set answer, then look at the request, the move
// and the toast.
class TestCerrarCaja : public QObject {
    Q_OBJECT
    Testbed bed;
    // Counts how often the confirmation was asked in the current test or row; init sets it back to
    // 0.
    int m_asked = 0;
    bool m_answer = true;

    CerrarCajaScreen *make(CashScreenHost &host)
    {
        auto *screen = new CerrarCajaScreen(
            std::make_shared<FlujoCajaService>(bed.client), 31, bed.session.get(), host.nav(), &host.window);
        // Takes the place of the confirmation dialog. It answers without waiting for anything,
        // which is what lets a test read m_asked straight after the press.
        screen->setConfirm([this](QWidget *) -> QCoro::Task<bool> {
            ++m_asked;
            co_return m_answer;
        });
        host.window.show();
        return screen;
    }

private slots:
    void init()
    {
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
        m_asked = 0;
        m_answer = true;
        // 31 is the flow's id that make gives the screen, and it goes in the path. A test that
        // wants another answer resets the bed first.
        bed.reply("POST", "/api/flujo-caja/cerrar/31", 200, j(R"({"message": "Caja cerrada"})"));
    }

    void closesWithTheAmountReadLeniently_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("sent"); // "" when nothing is sent
        QTest::addColumn<int>("asked");
        QTest::newRow("grouped comma") << "1,500.00" << true << "1500.00" << 0;
        QTest::newRow("blanks around") << "  980.5 " << true << "980.50" << 0;
        QTest::newRow("empty, confirmed") << "" << true << "0" << 1;
        // Blanks read as empty, so the question is asked; refused, it ends there with no request.
        QTest::newRow("empty, not confirmed") << "  " << false << "" << 1;
        // A typed zero is asked about like an empty field, but goes out as "0.00" where the empty
        // one goes out as "0".
        QTest::newRow("zero, confirmed") << "0,00" << true << "0.00" << 1;
    }
    void closesWithTheAmountReadLeniently()
    {
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(QString, sent);
        QFETCH(int, asked);
        m_answer = answer;
        CashScreenHost host(800, 600);
        CerrarCajaScreen *screen = make(host);
        screen->saldoField()->setText(typed);
        press(screen->form());
        // Amounts other than zero must leave the count at 0: nobody is asked to confirm an
        // ordinary closing.
        QCOMPARE(m_asked, asked);
        // The row without a request: after a short wait there must be neither a POST nor a move,
        // and the user is still on the screen.
        if (sent.isEmpty()) {
            QTest::qWait(30);
            QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/cerrar/31"), 0);
            QVERIFY(host.moves->moves.isEmpty());
            return;
        }
        QVERIFY(bed.waitForSettled("POST", "/api/flujo-caja/cerrar/31"));
        // Only the amount is in the body, since the flow is already named by the path.
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"saldo_final":"%1"})").arg(sent));
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /flujo-caja" });
        QCOMPARE(host.toast(), QStringLiteral("Caja cerrada"));
    }

    void refusesUnreadableTextUnderTheField()
    {
        CashScreenHost host(800, 600);
        CerrarCajaScreen *screen = make(host);
        // The commas do not group thousands, so the text is refused and not read as 123.
        screen->saldoField()->setText(QStringLiteral("1,2,3"));
        press(screen->form());
        QCOMPARE(screen->form()->errorOf(QStringLiteral("saldo_final")), saldo_caja::noValido);
        // Text that cannot be read is refused before the confirmation, so the question is not
        // asked about an amount that would not be sent.
        QCOMPARE(m_asked, 0);
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/cerrar/31"), 0);
    }

    void oneRequestPerDoublePressAndAnUnknownOutcome()
    {
        // Clears the successful reply of init, which would otherwise stand for the same path.
        bed.reset();
        FakeBackend::ScriptedReply reply = slow("{}");
        // Slow and then dropped: both presses fall within the 300 ms, and afterwards the outcome
        // is unknown.
        reply.dropConnection = true;
        bed.backend.script("POST", "/api/flujo-caja/cerrar/31", reply);
        CashScreenHost host(800, 600);
        CerrarCajaScreen *screen = make(host);
        screen->saldoField()->setText(QStringLiteral("1200"));
        press(screen->form());
        press(screen->form());
        QVERIFY(bed.waitForSettled("POST", "/api/flujo-caja/cerrar/31"));
        QTRY_VERIFY(host.toast().contains(QStringLiteral("la caja pudo haberse cerrado")));
        QTest::qWait(50);
        QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/cerrar/31"), 1);
        // The counted amount must survive, or the cashier would have to count the drawer again.
        QCOMPARE(screen->saldoField()->text(), QStringLiteral("1200"));
        QVERIFY(host.moves->moves.isEmpty());
    }

    void aRefusalKeepsTheAmount()
    {
        bed.reset();
        bed.reply("POST", "/api/flujo-caja/cerrar/31", 422, j(R"({"message": "La caja ya está cerrada."})"));
        CashScreenHost host(800, 600);
        CerrarCajaScreen *screen = make(host);
        screen->saldoField()->setText(QStringLiteral("10"));
        press(screen->form());
        QVERIFY(bed.waitForSettled("POST", "/api/flujo-caja/cerrar/31"));
        QTRY_COMPARE(host.toast(), QStringLiteral("Error al cerrar caja: La caja ya está cerrada."));
        QCOMPARE(screen->saldoField()->text(), QStringLiteral("10"));
    }

    void ticketAndCountAreOpenedOverTheScreen()
    {
        CashScreenHost host(800, 600);
        CerrarCajaScreen *screen = make(host);
        screen->printAction()->trigger();
        // With an empty field the key is left out of the extra, which is not the same as a count
        // of zero.
        QVERIFY(!host.moves->lastExtra.toMap().contains(QStringLiteral("monto_contado")));
        QCOMPARE(host.moves->lastExtra.toMap().value(QStringLiteral("tipo")).toString(), QStringLiteral("cierre"));
        screen->saldoField()->setText(QStringLiteral("  1,250.00 "));
        screen->printAction()->trigger();
        // The blanks around are cut but the text is otherwise passed on as typed, grouping comma
        // included. The count screen's ticket differs there: it receives the amount with two
        // decimals and no grouping.
        QCOMPARE(host.moves->lastExtra.toMap().value(QStringLiteral("monto_contado")).toString(),
            QStringLiteral("1,250.00"));
        screen->conteoAction()->trigger();
        // Both tickets use the same path and differ only in their extra. None of the three moves
        // closes the register.
        QCOMPARE(host.moves->moves,
            (QStringList { "open /flujo-caja/ticket/31", "open /flujo-caja/ticket/31", "open /flujo-caja/conteo/31" }));
        QCOMPARE(bed.requestsTo("POST", "/api/flujo-caja/cerrar/31"), 0);
    }
};

// The count screen closes nothing: it loads the flow's summary, compares it with what the user
// counted and prints a ticket. Each test signs in its own user, scripts the summary and then makes
// the screen.
class TestConteoCaja : public QObject {
    Q_OBJECT
    Testbed bed;

    ConteoCajaScreen *make(CashScreenHost &host)
    {
        auto *screen = new ConteoCajaScreen(
            std::make_shared<FlujoCajaService>(bed.client), 31, bed.session.get(), host.nav(), &host.window);
        host.window.show();
        return screen;
    }

private slots:
    // No sign-in here, because what the screen shows depends on the user and each test picks its
    // own.
    void init() { bed.reset(); }

    void showsTheRowsEachUserMaySee_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("texts");
        // The texts run in screen order, headings, labels and amounts in one flat list. A balance
        // that arrives as the text "1000" is shown as L. 1,000.00.
        const QStringList cashier { "Resumen del flujo (no cierra caja)", "Saldo inicial", "L. 1,000.00",
            "Cuadre final", "Debe tener en caja", "L. 0.00" };
        QTest::newRow("cashier") << "cajero" << cashier;
        // The administrator sees the cashier's rows and more. Of the reply's top-level totals only
        // the cash, 250, and the total collected, 99, reach a row; total_ventas is 5 and its row
        // still shows 0.00.
        QTest::newRow("administrator") << "admin"
                                       << cashier
                + QStringList { "Cobros", "Efectivo", "L. 250.00", "Transferencia", "L. 0.00", "Tarjeta", "L. 0.00",
                      "Total cobrado", "L. 99.00", "Ventas (referencia)", "Total ventas", "L. 0.00", "Ventas contado",
                      "L. 0.00", "Ventas credito", "L. 0.00", "Egresos (si aplica)", "Gastos", "L. 0.00",
                      "Gastos efectivo", "L. 0.00", "Compras", "L. 0.00", "Compras efectivo", "L. 0.00" };
    }
    void showsTheRowsEachUserMaySee()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, texts);
        QVERIFY(bed.signInAs(login.toStdString()));
        bed.reset();
        // No summary: only the top-level fall-backs show.
        bed.reply("GET", "/api/flujo-caja/conteo/31", 200,
            j(R"({"saldo_inicial": "1000", "efectivo_total": 250, "total_ingresos": 99, "total_ventas": 5})"));
        CashScreenHost host(800, 600);
        ConteoCajaScreen *screen = make(host);
        // Connected right after the screen is made, before the event loop runs again, so the end
        // of the load cannot slip by unseen.
        QSignalSpy loaded(screen, &ConteoCajaScreen::loadFinished);
        QVERIFY(loaded.wait());
        QCOMPARE(screen->summaryTexts(), texts);
        screen->contadoField()->setText(QStringLiteral("300"));
        // Without a summary the expected cash is 0, so 300 counted gives a difference of 300 - 0.
        // The top-level efectivo_total of 250 does not stand in for it.
        QCOMPARE(screen->diferenciaLabel()->text(), QStringLiteral("Diferencia: L. 300.00"));
    }

    // The expected cash is 100.00. A count of 100.004 is 0.004 over, less than half a cent, and
    // counts as balanced; 100.01 and 99.99 are a whole cent off and do not.
    void colourFollowsTheDifference_data()
    {
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("balanced");
        QTest::newRow("within half a cent") << "100.004"
                                            << "Diferencia: L. 0.00" << true;
        QTest::newRow("a cent over") << "100.01"
                                     << "Diferencia: L. 0.01" << false;
        QTest::newRow("a cent short") << "99.99"
                                      << "Diferencia: L. -0.01" << false;
        QTest::newRow("grouped and exact") << "L. 100"
                                           << "Diferencia: L. 0.00" << true;
    }
    void colourFollowsTheDifference()
    {
        QFETCH(QString, counted);
        QFETCH(QString, text);
        QFETCH(bool, balanced);
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
        bed.reply("GET", "/api/flujo-caja/conteo/31", 200, j(R"({"resumen": {"efectivo_esperado": "100.00"}})"));
        CashScreenHost host(800, 600);
        ConteoCajaScreen *screen = make(host);
        QSignalSpy loaded(screen, &ConteoCajaScreen::loadFinished);
        QVERIFY(loaded.wait());
        screen->contadoField()->setText(counted);
        QCOMPARE(screen->diferenciaLabel()->text(), text);
        const QColor ink = screen->diferenciaLabel()->palette().color(QPalette::WindowText);
        // The tone is resolved against the window's palette, so the test follows the theme and
        // names no colour of its own.
        const QColor want = style_roles::color(
            balanced ? style_roles::Tone::Success : style_roles::Tone::Danger, host.window.palette());
        // The label may carry its colour in a style sheet or in its palette; either one satisfies
        // the check.
        QVERIFY2(screen->diferenciaLabel()->styleSheet().contains(want.name(), Qt::CaseInsensitive) || ink == want,
            qPrintable(screen->diferenciaLabel()->styleSheet()));
        QVERIFY(screen->state().cuadra() == balanced);
    }

    void printsTheCountTicketWithWhatWasCounted()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/flujo-caja/conteo/31", 200, j(R"({"resumen": {"efectivo_esperado": 0}})"));
        CashScreenHost host(800, 600);
        ConteoCajaScreen *screen = make(host);
        QSignalSpy loaded(screen, &ConteoCajaScreen::loadFinished);
        QVERIFY(loaded.wait());
        // Nothing has been counted yet, so the print is refused with a message and no ticket
        // opens, even though the expected cash is 0.
        screen->printAction()->trigger();
        QCOMPARE(host.toast(), ConteoCajaState::rechazo);
        QVERIFY(host.moves->moves.isEmpty());

        // The total is set by hand and must agree with the notes: 3 of 500 make 1500.
        ContarDineroResult count;
        count.total = 1500;
        count.setCantidad(QStringLiteral("500"), 3);
        // What the count dialog hands back.
        const_cast<ConteoCajaState &>(screen->state()).setUltimoConteo(count);
        // The state has the count's notes and the field now gets its total, written with two
        // decimals. The ticket needs both.
        screen->contadoField()->takeCount(count);
        QCOMPARE(screen->contadoField()->text(), QStringLiteral("1500.00"));
        // The field now says 1490 while the notes still add up to 1500. The ticket opens with a
        // warning, taking the amount from the field and the notes from the count.
        screen->contadoField()->setText(QStringLiteral("1490"));
        screen->printAction()->trigger();
        QCOMPARE(host.toast(), ConteoCajaState::aviso);
        QCOMPARE(host.moves->moves, QStringList { "open /flujo-caja/ticket/31" });
        const QVariantMap extra = host.moves->lastExtra.toMap();
        QCOMPARE(extra.value("tipo").toString(), QStringLiteral("conteo"));
        QCOMPARE(extra.value("monto_contado").toString(), QStringLiteral("1490.00"));
        QVERIFY(extra.value("cantidades").toString().contains(QStringLiteral("\"500\":3")));
        // The loaded flow travels with the move, so the ticket screen can build the ticket without
        // asking the backend again.
        QVERIFY(extra.value("flujo").toString().contains(QStringLiteral("efectivo_esperado")));

        // An emptied field falls back to the count: no warning then.
        ToastService::dismiss();
        screen->contadoField()->setText(QString());
        // The count is remembered apart from the field, so clearing the text brings back 1500,
        // which agrees with the notes.
        QCOMPARE(screen->state().efectivoContado(), 1500.0);
        screen->printAction()->trigger();
        QVERIFY(host.toast().isEmpty());
        QCOMPARE(host.moves->lastExtra.toMap().value("monto_contado").toString(), QStringLiteral("1500.00"));
    }

    void aFailedLoadOffersRetryAndARefreshKeepsTheCount()
    {
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
        bed.reply("GET", "/api/flujo-caja/conteo/31", 500, j(R"({"message": "caído"})"));
        CashScreenHost host(800, 600);
        ConteoCajaScreen *screen = make(host);
        QSignalSpy loaded(screen, &ConteoCajaScreen::loadFinished);
        QVERIFY(loaded.wait());
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        // The screen shows its own fixed text here, not the backend's "caído".
        QCOMPARE(screen->stack()->failureMessage(), QStringLiteral("No se pudo cargar el flujo"));
        // A failed load does not block the print action.
        QVERIFY(screen->printAction()->isEnabled());
        bed.reset();
        bed.reply("GET", "/api/flujo-caja/conteo/31", 200, j(R"({"resumen": {"efectivo_esperado": 50}})"));
        // Typed while the load has failed, to see that the refresh does not wipe it.
        screen->contadoField()->setText(QStringLiteral("60"));
        screen->refreshAction()->trigger();
        // The refresh is disabled for as long as its load runs, so a second press cannot start
        // another.
        QVERIFY(!screen->refreshAction()->isEnabled());
        QVERIFY(loaded.wait());
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->contadoField()->text(), QStringLiteral("60"));
        // The difference is worked out again from the new summary and the kept count: 60 - 50 =
        // 10.
        QCOMPARE(screen->diferenciaLabel()->text(), QStringLiteral("Diferencia: L. 10.00"));
    }
};

// The ticket screen gets its flow in one of two ways: it loads it by id, or it takes one handed
// over in its arguments. In both cases the print action depends on having a flow, and the text is
// read back from the PDF itself.
class TestFlujoCajaTicketScreen : public QObject {
    Q_OBJECT
    Testbed bed;

private slots:
    void init()
    {
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
    }

    void loadsTheFlowAndPrintsItsClosingTicket()
    {
        // closed_at is 01:30 on 2 May in UTC, while hora_cierre says 19:30. The ticket must read
        // 01/05/2024 07:30 PM, so the UTC date cannot be printed as it stands. The difference of
        // -10 is 1490 - 1500.
        bed.reply("GET", "/api/flujo-caja/31", 200,
            j(R"({"id": 31, "fecha": "2024-05-01", "hora_apertura": "07:45:00", "hora_cierre": "19:30:00",
                  "closed_at": "2024-05-02T01:30:00.000000Z", "caja": {"nombre": "Caja 1"}, "saldo_inicial": 1000,
                  "saldo_final": 1490, "resumen": {"efectivo_esperado": 1500, "diferencia_efectivo": -10}})"));
        CashScreenHost host(800, 600);
        FlujoCajaTicketScreen::Args args;
        args.flujoId = 31;
        args.tipo = FlujoCajaTicketTipo::cierre;
        auto *screen = new FlujoCajaTicketScreen(
            std::make_shared<FlujoCajaService>(bed.client), args, bed.print, {}, &host.window);
        host.window.show();
        QCOMPARE(screen->appBar() != nullptr, true);
        // Checked before the event loop can deliver the reply: with no flow there is nothing to
        // print.
        QVERIFY(!screen->printAction()->isVisible());
        QTRY_VERIFY(screen->hasFlow());
        QVERIFY(screen->printAction()->isVisible());
        QCOMPARE(screen->preview()->state(), PdfPreviewWidget::State::Ready);
        const QString text = pdftest::pdfPlainText(screen->preview()->pdf());
        for (const char *phrase :
            { "CIERRE DE CAJA", "Flujo #31", "Apertura: 01/05/2024 07:45 AM", "Cierre: 01/05/2024 07:30 PM",
                "Saldo final:", "L. 1,490.00", "CUADRE FINAL", "Debe tener en", "L. -10.00" })
            QVERIFY2(text.contains(QLatin1String(phrase)), phrase);
        // The answer to the print dialog must be set before the action is triggered.
        bed.print->setDialogResult(true);
        QSignalSpy printed(screen, &PdfTicketScreen::printFinished);
        screen->printAction()->trigger();
        QTRY_COMPARE(printed.size(), 1);
        QCOMPARE(bed.print->dialogs().size(), 1);
        // What goes to the printer has the same text as the preview, so the user gets the ticket
        // that was on screen.
        QCOMPARE(pdftest::pdfPlainText(bed.print->dialogs().first().pdf), text);
    }

    void failedLoadOffersRetry()
    {
        bed.reply("GET", "/api/flujo-caja/31", 404, j(R"({"message": "No encontrado"})"));
        CashScreenHost host(800, 600);
        FlujoCajaTicketScreen::Args args;
        args.flujoId = 31;
        auto *screen = new FlujoCajaTicketScreen(
            std::make_shared<FlujoCajaService>(bed.client), args, bed.print, {}, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->loadState()->state(), LoadStateStack::State::Failed);
        QCOMPARE(screen->loadState()->failureMessage(), QStringLiteral("No se pudo cargar el ticket"));
        QVERIFY(!screen->printAction()->isVisible());
        // The new reply must be in place before the retry is clicked, or the second load would
        // meet the old 404.
        bed.reset();
        // A flow with nothing but an opening balance is enough to show a ticket; the other fields
        // may be missing.
        bed.reply("GET", "/api/flujo-caja/31", 200, j(R"({"saldo_inicial": 5})"));
        QTest::mouseClick(screen->loadState()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->hasFlow());
        QCOMPARE(screen->loadState()->state(), LoadStateStack::State::Content);
    }

    void aCountHandedOverIsNotFetched()
    {
        CashScreenHost host(800, 600);
        FlujoCajaTicketScreen::Args args;
        args.flujoId = 31;
        args.tipo = FlujoCajaTicketTipo::conteo;
        // A count of "0.00" is a real count, not a missing one: against an expected 20 it must
        // print a difference of -20.00.
        args.montoContado = QStringLiteral("0.00");
        args.flujo = j(R"({"resumen": {"efectivo_esperado": 20}})");
        auto *screen = new FlujoCajaTicketScreen(
            std::make_shared<FlujoCajaService>(bed.client), args, bed.print,
            [] { return QDateTime(QDate(2024, 5, 1), QTime(23, 59)); }, &host.window);
        // The flow is there as soon as the constructor returns, without waiting for the event
        // loop. The clock passed in fixes the printed time, 23:59 shown as 11:59 PM.
        QVERIFY(screen->hasFlow());
        QVERIFY(screen->buildLines().size() > 3);
        const QString text = pdftest::pdfPlainText(screen->buildPdf());
        QVERIFY(text.contains(QStringLiteral("Conteo: 01/05/2024 11:59 PM")));
        QVERIFY(text.contains(QStringLiteral("L. -20.00")));
        QTest::qWait(20);
        // No request of any kind may go out. No reply was scripted either, so a load could not
        // have supplied this ticket.
        QCOMPARE(bed.backend.requests().size(), size_t(0));
    }
};

#include "runner/test_registry.h"
// These classes build real widgets, so they use the plain macro and not the guiless one.
MARVA_TEST_MAIN(TestAbrirCaja)
MARVA_TEST_MAIN(TestCerrarCaja)
MARVA_TEST_MAIN(TestConteoCaja)
MARVA_TEST_MAIN(TestFlujoCajaTicketScreen)
#include "test_caja_operaciones.moc"
