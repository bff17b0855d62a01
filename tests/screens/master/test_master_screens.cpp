// The operator's tenant console and notification sender on scripted
// replies: what each press sends (one request, the body in order), and how
// a refused or unknown outcome is told.
#include "screens/master/master_ntfy_notifications_screen.h"
#include "screens/master/master_tenants_screen.h"

#include "runner/test_registry.h"
#include "services/master_tenants_service.h"
#include "support/in_view.h"
#include "support/testbed.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace master_screens_test {

// Parent window for a screen under test and the place toasts are shown in. The constructor
// dismisses a toast left over from an earlier test, so toast() reads what this test caused. The
// destructor body runs before the window member is destroyed, so ToastService is told to let go of
// the window while it still exists. Screens are made with new and this window as parent, so it
// deletes them and their pointers must not outlive the Host.
struct Host {
    QWidget window;
    Host()
    {
        window.resize(900, 700);
        ToastService::setMessengerHost(&window);
        ToastService::dismiss();
    }
    ~Host() { ToastService::setMessengerHost(nullptr); }
    // Gives an empty string when no toast is showing, so comparing with a non-empty text also
    // proves that a toast exists.
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
};

// The gaps in these records are deliberate inputs for the tests: tenant 2 has no "estado", which
// the screen shows as "Activo", and the names are out of alphabetical order, which the sender's
// sorting has to put right.
const char *const kTenants = R"({"data": [
    {"id": 1, "name": "Plataforma", "domain": "master", "database": "t_master", "estado": "Activo", "super_tenant": true},
    {"id": 2, "name": "Comercial La Ceiba", "domain": "demo", "database": "t_demo", "email": "a@demo.test"},
    {"id": 3, "name": "El Sol", "domain": "elsol", "estado": "Suspendido"}]})";
// The second plan has no id, and the create dialog is expected to list it as "Sin id (#0)".
const char *const kPlans = R"({"data": [{"id": 2, "nombre": "Negocio"}, {"nombre": "Sin id"}]})";
// Priorities 3 and 5 become the two entries of the priority choice, and the default click address
// is what the sender's form starts with and returns to on clearing.
const char *const kConfig = R"({"brand_name": "Avisos Velto", "target_role": "Admin",
    "priority_options": [{"value": 3, "label": "Normal"}, {"value": 5, "label": "Urgente"}],
    "default_click_url": "https://velto.test/app", "default_icon_url": ""})";

// Acts as a user choosing an entry. QComboBox emits activated for user choices and not for
// setCurrentIndex, so the signal is emitted by hand after the index is set. Choosing the entry
// already shown therefore still reaches the screen, which the filter test relies on. The text must
// match an entry exactly.
void pick(QComboBox *choice, const QString &text)
{
    const int index = choice->findText(text);
    QVERIFY(index >= 0);
    choice->setCurrentIndex(index);
    emit choice->activated(index);
}

// Builds a reply that arrives after a delay. The delay keeps a request open long enough to look at
// the disabled controls and to try a second press before the answer comes. Other settings of the
// reply keep their defaults, and the caller may change them before scripting it.
FakeBackend::ScriptedReply held(int status, const std::string &body, std::chrono::milliseconds delay)
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = body;
    r.delay = delay;
    return r;
}

} // namespace master_screens_test

using namespace master_screens_test;

// Each test opens a new window and screen over the one shared bed, resets the bed, sets the
// replies and then counts requests. Results are awaited through the screens' signals or the
// request counts. A press is proved to send once by trying it again while the first answer is
// still held and then finding a count of 1.
class TestMasterScreens : public QObject {
    Q_OBJECT
    Testbed bed;

    // The order matters: the reset comes first because tests compare absolute request counts, and
    // the replies are set before the screen exists so that its first loads find them. Callers
    // still have to wait for tenants() or plans() to fill, since both arrive later.
    MasterTenantsScreen *openTenants(Host &host)
    {
        bed.reset();
        bed.reply("GET", "/api/master/tenants", 200, j(kTenants));
        bed.reply("GET", "/api/master/planes", 200, j(kPlans));
        auto *screen = new MasterTenantsScreen(std::make_shared<MasterTenantsService>(bed.client), &host.window);
        host.window.show();
        return screen;
    }

private slots:
    // Signs in once for the whole class with an empty permission list; the tests reset the bed but
    // do not sign in again.
    void initTestCase() { QVERIFY(bed.signInHolding({}, QStringLiteral("Admin"), true)); }

    // The list request is counted through the whole test: opening is the first, the search the
    // second, the state filter the third and clearing the fourth. Waiting for each number before
    // going on keeps lastTo pointing at the request that is meant.
    void listsAndFiltersTheTenants()
    {
        Host host;
        MasterTenantsScreen *screen = openTenants(host);
        QTRY_COMPARE(screen->tenants().size(), size_t(3));
        QCOMPARE(bed.lastTo("GET", "/api/master/tenants").rawQuery, std::string("page=1&per_page=100"));
        // A tenant without a state shows "Activo"; picking it again sends nothing.
        QComboBox *demo = screen->stateChoiceOf(2);
        QVERIFY(demo);
        QCOMPARE(demo->currentText(), QStringLiteral("Activo"));
        pick(demo, QStringLiteral("Activo"));
        QCOMPARE(bed.requestsTo("POST", "/api/master/tenants/2/estado"), 0);

        // The typed text is trimmed before it is sent, and it stays in force when the state filter
        // changes: the third request carries both "estado=Suspendido" and "busqueda=ceiba".
        screen->searchField()->setText(QStringLiteral("  ceiba "));
        screen->search();
        QVERIFY(bed.waitForRequests("GET", "/api/master/tenants", 2));
        pick(screen->stateFilter(), QStringLiteral("Suspendido"));
        QVERIFY(bed.waitForRequests("GET", "/api/master/tenants", 3));
        QCOMPARE(bed.lastTo("GET", "/api/master/tenants").rawQuery,
            std::string("page=1&per_page=100&estado=Suspendido&busqueda=ceiba"));
        screen->clearFilters();
        QVERIFY(bed.waitForRequests("GET", "/api/master/tenants", 4));
        QCOMPARE(bed.lastTo("GET", "/api/master/tenants").rawQuery, std::string("page=1&per_page=100"));
        QCOMPARE(screen->stateFilter()->currentText(), QStringLiteral("Todos los estados"));
        QVERIFY(screen->searchField()->text().isEmpty());
    }

    // A status of 0 together with drop stands for a connection that ends without an answer. Its
    // toast column is blank because the test compares just the opening words in that case. The
    // list is read again after a success and not after the other two outcomes.
    void changesAStateOncePerChoice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("reloads");
        QTest::newRow("success") << 200 << false << "Estado de tenant actualizado" << 1;
        QTest::newRow("refused") << 422 << false << "No se pudo actualizar tenant: No se puede suspender." << 0;
        QTest::newRow("unknown") << 0 << true << "" << 0;
    }

    void changesAStateOncePerChoice()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, toast);
        QFETCH(int, reloads);
        Host host;
        MasterTenantsScreen *screen = openTenants(host);
        QTRY_COMPARE(screen->tenants().size(), size_t(3));
        // The count before the change is the base for the check at the end: with one load so far,
        // the success row waits for 2 list requests and the other rows expect 1.
        const int listed = bed.requestsTo("GET", "/api/master/tenants");
        // A scripted reply needs a real status, so the row with 0 borrows 200; the dropped
        // connection is what makes its outcome unknown. The 422 row carries the message that must
        // appear after the screen's own prefix in the toast.
        FakeBackend::ScriptedReply answer
            = held(status ? status : 200, status == 422 ? R"({"message": "No se puede suspender."})" : "{}", 200ms);
        answer.dropConnection = drop;
        bed.backend.scriptOnce("POST", "/api/master/tenants/2/estado", answer);
        QComboBox *demo = screen->stateChoiceOf(2);
        pick(demo, QStringLiteral("Suspendido"));
        // While the answer is awaited the choice takes no second change.
        QVERIFY(!demo->isEnabled());
        // Emitting the signal by hand gets past the disabled widget, so it is the screen itself
        // that has to ignore the second choice. The single POST whose body says "Suspendido", not
        // "Inactivo", proves that it did.
        emit demo->activated(demo->findText(QStringLiteral("Inactivo")));
        QSignalSpy finished(screen, &MasterTenantsScreen::writeFinished);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(bed.requestsTo("POST", "/api/master/tenants/2/estado"), 1);
        QCOMPARE(bed.lastTo("POST", "/api/master/tenants/2/estado").body, std::string(R"({"estado":"Suspendido"})"));
        if (drop)
            QVERIFY(host.toast().startsWith(QStringLiteral("No llegó la confirmación del servidor")));
        else
            QCOMPARE(host.toast(), toast);
        QTRY_COMPARE(bed.requestsTo("GET", "/api/master/tenants"), listed + reloads);
        // With no reload nothing redraws the row from the backend, so the choice still shows the
        // picked state, both after a refusal and after an unknown outcome.
        if (!reloads)
            QCOMPARE(screen->stateChoiceOf(2)->currentText(), QStringLiteral("Suspendido"));
    }

    // Follows one create from the action to the toast. The dialog is reached through the widget
    // carried by createDialogOpened, and its fields are found by object name, so renaming those
    // objects breaks this test. The plans are awaited first because the dialog offers them as its
    // entries.
    void createsATenantOnce()
    {
        Host host;
        MasterTenantsScreen *screen = openTenants(host);
        QTRY_COMPARE(screen->plans().size(), size_t(2));
        QSignalSpy opened(screen, &MasterTenantsScreen::createDialogOpened);
        screen->createAction()->trigger();
        QCOMPARE(opened.count(), 1);
        auto *dialog = qobject_cast<QDialog *>(opened[0][0].value<QWidget *>());
        QVERIFY(dialog);
        QComboBox *plan = dialog->findChild<QComboBox *>(QStringLiteral("tenantPlan"));
        // No plan is chosen for the user: the index starts at -1, so a plan has to be picked
        // before the form is complete.
        QCOMPARE(plan->currentIndex(), -1);
        QCOMPARE(plan->itemText(1), QStringLiteral("Sin id (#0)"));
        // The name is sent trimmed, the domain trimmed and in lower case ("  FerreSur " becomes
        // "ferresur"), and the blank phone and the untouched e-mail are left out of the body.
        // Entry 0 is "Negocio" with id 2, hence plan_id 2.
        dialog->findChild<QLineEdit *>(QStringLiteral("tenantName"))->setText(QStringLiteral(" Ferretería Sur "));
        dialog->findChild<QLineEdit *>(QStringLiteral("tenantDomain"))->setText(QStringLiteral("  FerreSur "));
        dialog->findChild<QLineEdit *>(QStringLiteral("tenantPhone"))->setText(QStringLiteral(" "));
        plan->setCurrentIndex(0);
        bed.backend.scriptOnce(
            "POST", "/api/master/tenants/store", held(200, R"({"output": "Base creada\nMigrada"})", 200ms));
        QSignalSpy finished(screen, &MasterTenantsScreen::writeFinished);
        dialog->accept();
        // A second press while the first create runs opens nothing.
        QVERIFY(!screen->createAction()->isEnabled());
        // The direct call goes round the disabled action and must still open nothing, so the guard
        // cannot live in the action alone.
        screen->openCreateDialog();
        QCOMPARE(opened.count(), 1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(bed.requestsTo("POST", "/api/master/tenants/store"), 1);
        QCOMPARE(bed.lastTo("POST", "/api/master/tenants/store").body,
            std::string(R"({"name":"Ferretería Sur","domain":"ferresur","plan_id":2})"));
        // The toast takes just the first line of the output: from "Base creada" and "Migrada" on
        // two lines, "Base creada" is shown.
        QCOMPARE(host.toast(), QStringLiteral("Tenant creado. Base creada"));
    }

    // Name, domain and plan are all valid here, so the address without an @ is the one thing that
    // can stop the create. The check runs when the dialog is accepted and answers with a toast
    // instead of a request.
    void refusesAnIncompleteTenantWithoutSending()
    {
        Host host;
        MasterTenantsScreen *screen = openTenants(host);
        QTRY_COMPARE(screen->plans().size(), size_t(2));
        QSignalSpy opened(screen, &MasterTenantsScreen::createDialogOpened);
        screen->openCreateDialog();
        auto *dialog = qobject_cast<QDialog *>(opened[0][0].value<QWidget *>());
        dialog->findChild<QLineEdit *>(QStringLiteral("tenantName"))->setText(QStringLiteral("Sur"));
        dialog->findChild<QLineEdit *>(QStringLiteral("tenantDomain"))->setText(QStringLiteral("sur"));
        dialog->findChild<QLineEdit *>(QStringLiteral("tenantEmail"))->setText(QStringLiteral("sur.hn"));
        dialog->findChild<QComboBox *>(QStringLiteral("tenantPlan"))->setCurrentIndex(0);
        dialog->accept();
        QCOMPARE(host.toast(), QStringLiteral("Ingrese un correo valido"));
        QCOMPARE(bed.requestsTo("POST", "/api/master/tenants/store"), 0);
    }

    // Refused by its checks from the end of the page, the sender puts the
    // keyboard on the first field with a message in the page's order, and
    // that field and its message stand in view, clear of the app bar.
    void aRefusedSendFocusesTheFirstBadFieldInView_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("first");
        QTest::newRow("no message, bad addresses") << ""
                                                   << "velto.test"
                                                   << "icono.png"
                                                   << "message";
        QTest::newRow("a bad click address") << "Cierre"
                                             << "velto.test"
                                             << "icono.png"
                                             << "click";
        QTest::newRow("a bad icon address") << "Cierre"
                                            << "https://velto.test"
                                            << "icono.png"
                                            << "icon";
    }
    void aRefusedSendFocusesTheFirstBadFieldInView()
    {
        QFETCH(QString, message);
        QFETCH(QString, click);
        QFETCH(QString, icon);
        QFETCH(QString, first);
        Host host;
        // Lower than the 700 pixels Host starts with, so less of the page is in sight at once. The
        // screen has no layout above it to size it, so it is resized to the window by hand.
        host.window.resize(800, 420);
        bed.reset();
        bed.reply("GET", "/api/master/tenants", 200, j(kTenants));
        bed.reply("GET", "/api/master/notifications/ntfy/config", 200, j(kConfig));
        auto *screen
            = new MasterNtfyNotificationsScreen(std::make_shared<MasterTenantsService>(bed.client), &host.window);
        screen->resize(host.window.size());
        host.window.show();
        QSignalSpy loaded(screen, &MasterNtfyNotificationsScreen::loaded);
        // The fields are written after loading has finished because loading puts the default click
        // address into its field.
        QTRY_COMPARE(loaded.count(), 1);
        screen->messageField()->setPlainText(message);
        screen->clickField()->setText(click);
        screen->iconField()->setText(icon);
        // From the button at the page's end, as Tab reaches it.
        screen->sendButton()->setFocus();
        in_view::scrollTo(screen->sendButton());
        QTest::keyClick(screen->sendButton(), Qt::Key_Space);
        const QHash<QString, std::pair<QWidget *, QLabel *>> fields {
            { QStringLiteral("message"), { screen->messageField(), screen->messageError() } },
            { QStringLiteral("click"), { screen->clickField(), screen->clickError() } },
            { QStringLiteral("icon"), { screen->iconField(), screen->iconError() } },
        };
        // The names in the "first" column must match the keys above: for an unknown key, value()
        // gives a pair of null pointers, which the checks below would then use.
        const auto [field, line] = fields.value(first);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QVERIFY(!line->text().isEmpty());
        // Lets events already queued run once, so that positions are measured after pending layout
        // and scrolling.
        QTest::qWait(0);
        QVERIFY2(in_view::inSight(field), qPrintable(in_view::whyNot(field)));
        QVERIFY2(in_view::inSight(line), qPrintable(in_view::whyNot(line)));
        QCOMPARE(bed.requestsTo("POST", "/api/master/notifications/ntfy/send"), 0);
    }

    // One long pass through the sender's form: loading, local checks, a held send, a refusal, a
    // reload and clearing. The steps build on each other, since the form keeps its contents
    // between sends, so moving one changes the bodies and counts expected later.
    void sendsANotificationOnce()
    {
        Host host;
        bed.reset();
        bed.reply("GET", "/api/master/tenants", 200, j(kTenants));
        bed.reply("GET", "/api/master/notifications/ntfy/config", 200, j(kConfig));
        auto *screen
            = new MasterNtfyNotificationsScreen(std::make_shared<MasterTenantsService>(bed.client), &host.window);
        host.window.show();
        QSignalSpy loaded(screen, &MasterNtfyNotificationsScreen::loaded);
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(bed.lastTo("GET", "/api/master/tenants").rawQuery, std::string("page=1&per_page=200"));
        // Sorted by name: "Comercial La Ceiba" first and chosen.
        QCOMPARE(screen->selectedTenant(), std::optional<qint64>(2));
        QCOMPARE(screen->tenantChoice()->currentText(), QStringLiteral("Comercial La Ceiba (demo)"));
        QCOMPARE(screen->clickField()->text(), QStringLiteral("https://velto.test/app"));
        QCOMPARE(screen->priorityChoice()->count(), 2);

        // Checks first: nothing is sent.
        screen->clickField()->setText(QStringLiteral("velto.test/app"));
        screen->send();
        QCOMPARE(screen->messageError()->text(), QStringLiteral("Escribe el mensaje a enviar."));
        QCOMPARE(screen->clickError()->text(), QStringLiteral("Escribe una URL válida."));
        screen->messageField()->setPlainText(QStringLiteral("Cierre a las 6"));
        // A blank address is allowed, so this removes the address error and leaves the actions as
        // the one thing wrong: valid JSON, but an object where an array is required.
        screen->clickField()->clear();
        screen->actionsField()->setPlainText(QStringLiteral(R"({"action": "view"})"));
        screen->send();
        QCOMPARE(host.toast(),
            QStringLiteral("No se pudo interpretar el JSON de acciones: El JSON de acciones debe ser un arreglo."));
        QCOMPARE(bed.requestsTo("POST", "/api/master/notifications/ntfy/send"), 0);

        // An empty array counts as no actions, so the body has no "actions" key. The blank tag
        // between the commas is dropped, leaving "warning" and "office". The title, click and icon
        // are blank and are left out as well.
        screen->actionsField()->setPlainText(QStringLiteral("[]"));
        screen->tagsField()->setText(QStringLiteral("warning, ,office"));
        pick(screen->priorityChoice(), QStringLiteral("5 - Urgente"));
        screen->markdownSwitch()->setChecked(true);
        bed.backend.scriptOnce("POST", "/api/master/notifications/ntfy/send",
            held(200,
                R"({"message": "Enviada", "tenant": {"name": "Comercial La Ceiba", "domain": "demo"},
                   "published": {"topic": "velto-demo-admin", "status": 200}})",
                200ms));
        QSignalSpy finished(screen, &MasterNtfyNotificationsScreen::sendFinished);
        screen->send();
        QVERIFY(!screen->sendButton()->isEnabled());
        QCOMPARE(screen->sendButton()->text(), QStringLiteral("Enviando..."));
        // Called directly, not through the disabled button, so the screen's own guard has to hold
        // back the second send while the first is open.
        screen->send();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(bed.requestsTo("POST", "/api/master/notifications/ntfy/send"), 1);
        QCOMPARE(bed.lastTo("POST", "/api/master/notifications/ntfy/send").body,
            std::string(R"({"tenant_id":2,"message":"Cierre a las 6","priority":5,"markdown":true,)"
                        R"("tags":["warning","office"]})"));
        QCOMPARE(host.toast(), QStringLiteral("Enviada"));
        QVERIFY(screen->lastResult());
        // The form keeps its contents.
        QCOMPARE(screen->messageField()->toPlainText(), QStringLiteral("Cierre a las 6"));

        // A refusal is told in the backend's words and the last result stays.
        bed.backend.scriptOnce("POST", "/api/master/notifications/ntfy/send",
            held(422, R"({"message": "Tenant sin administradores"})", 0ms));
        screen->send();
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(host.toast(), QStringLiteral("Tenant sin administradores"));
        QVERIFY(screen->lastResult());

        // After "Actualizar" the chosen tenant and a typed address stay.
        pick(screen->tenantChoice(), QStringLiteral("El Sol (elsol)"));
        screen->clickField()->setText(QStringLiteral("https://otro.test"));
        screen->load();
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(screen->selectedTenant(), std::optional<qint64>(3));
        QCOMPARE(screen->clickField()->text(), QStringLiteral("https://otro.test"));
        // Clearing drops the typed address for the configured default, returns the priority from 5
        // to 3 and forgets the last result, which the refusal before had left in place.
        screen->clearForm();
        QCOMPARE(screen->clickField()->text(), QStringLiteral("https://velto.test/app"));
        QCOMPARE(screen->priority(), 3);
        QVERIFY(!screen->lastResult());
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included here,
// after the declaration.
MARVA_TEST_MAIN(TestMasterScreens)
#include "test_master_screens.moc"
