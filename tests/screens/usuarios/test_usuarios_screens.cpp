// The user list, detail and forms on scripted replies: the paging the list
// shows and refuses, the commands each user is offered, what each form
// sends, and the edit form that cannot save what it did not read.
#include "screens/usuarios/usuarios_screens.h"

#include "runner/test_registry.h"
#include "services/users_service.h"
#include "support/card_menu.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace usuarios_test {

// The surroundings of a screen: a window that is its parent and so deletes it, a record of the
// navigation it asks for, and the place where toasts are shown. A screen made in a Host must not
// be used after that Host is gone.
struct Host {
    QWidget window;
    std::shared_ptr<RecordingNavigation> moves = std::make_shared<RecordingNavigation>();

    explicit Host(int width = 1100, int height = 700)
    {
        window.resize(width, height);
        ToastService::setMessengerHost(&window);
        // The toast service is reached through static calls and outlives a Host, so a toast left
        // by an earlier test is dismissed. Otherwise toast() could report a message this test
        // never caused.
        ToastService::dismiss();
    }
    // Runs before the window member is destroyed, so the toast service is not left with a pointer
    // to a dead window.
    ~Host() { ToastService::setMessengerHost(nullptr); }
    Navigator nav() const { return Navigator(moves); }
    // Empty text when no toast is showing, which lets a test poll it until the expected one
    // appears.
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
};

// User 4 has every value, while user 9 has an empty name, a null username and no employee, for the
// dashes and fallback titles. The totals agree with the page size the list asks for: 40 users at
// 15 a page make 3 pages.
const char *const kPage = R"({"data": [
    {"id": 4, "name": "Ana Martínez", "username": "ana", "email": "ana@demo.test",
     "empleado": {"id": 1, "nombre": "Ana", "apellido": "Martínez"}},
    {"id": 9, "name": "", "username": null, "email": "nadie@demo.test", "empleado": null}],
    "meta": {"current_page": 1, "last_page": 3, "total": 40}})";

// The same user as the first row of kPage, with the two roles the edit tests start from, 2 and 8.
// Tests offer or withhold these roles through the lookup reply.
const char *const kUser = R"({"id": 4, "name": "Ana Martínez", "username": "ana", "email": "ana@demo.test",
    "empleado": {"id": 1, "nombre": "Ana", "apellido": "Martínez"},
    "roles": [{"id": 2, "nombre": "Cajero"}, {"id": 8, "nombre": "Auditor"}]})";

// The full set of permissions. The permission test takes names away from it to see which commands
// go.
const QStringList kAll { "usuarios.ver", "usuarios.crear", "usuarios.editar" };

} // namespace usuarios_test

using namespace usuarios_test;

// QtTest runs every slot on one object, so the testbed is shared by the tests. Each therefore
// begins by signing in and resetting it, then scripts its replies before it makes the screen that
// asks for them. A reply set again later serves the next load on the same path. Since answers come
// through the event loop, results are awaited with the QTRY macros.
class TestUsuariosScreens : public QObject {
    Q_OBJECT
    Testbed bed;

    // A new service on each call, but always over the testbed's client, so the requests of all
    // screens end up in the same record.
    std::shared_ptr<UsersService> service() { return std::make_shared<UsersService>(bed.client); }

    // A create form in `host`, shown once its lookup offers one employee
    // free to link; null when the lookup never ends.
    CrearUsuarioScreen *createWithOneEmployee(Host &host)
    {
        // Set before the screen exists, so the lookup finds its answer. The null "usuario_id" is
        // what makes this employee free to link.
        bed.reply("GET", "/api/users/empleados", 200,
            j(R"([{"id": 12, "nombre": "Luis", "apellido": "Ortega", "identidad": "0801", "usuario_id": null}])"));
        auto *screen = new CrearUsuarioScreen(service(), host.nav(), &host.window);
        host.window.show();
        // Waits at most 5 seconds and reports failure with null, because a failed QVERIFY in a
        // helper would only leave the helper. Callers have to check the result before they use it.
        return QTest::qWaitFor([screen] { return !screen->empleadosLoading(); }, 5000) ? screen : nullptr;
    }

    // Gives the first matching request only, so the body of a repeated save has to be read from
    // bed.last(). With no match the text is null, and a comparison with a body fails.
    QString body(const std::string &method, const std::string &path) const
    {
        for (const auto &r : bed.backend.requests()) {
            if (r.method == method && r.path == path)
                return QString::fromStdString(r.body);
        }
        return QString();
    }

private slots:
    void theListPagesStrictlyAndKeepsItsRowsOnABadPage()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/users", 200, j(kPage));
        Host host;
        auto *screen = new UsuariosScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        host.window.show();
        PagedListView *list = screen->list();
        // The rows arrive with the reply, so the first check polls. Once they are in, the paging
        // texts and buttons below can be read at once.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(bed.last().rawQuery, std::string("page=1&per_page=15"));
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 40 usuarios"));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 3"));
        // Page 1 of 3: there is nothing before it, and there is a page after it.
        QVERIFY(!list->previousButton()->isEnabled());
        QVERIFY(list->nextButton()->isEnabled());
        const auto cell
            = [list](int row, int column) { return list->model()->data(list->model()->index(row, column)).toString(); };
        QCOMPARE(cell(0, 4), QStringLiteral("Ana Martínez"));
        // Empty text and null both show as a dash, in the same way as the missing employee in
        // column 4.
        QCOMPARE(cell(1, 1), QStringLiteral("-"));
        QCOMPARE(cell(1, 2), QStringLiteral("-"));
        QCOMPARE(cell(1, 4), QStringLiteral("-"));
        // With neither a name nor a username to show, the card's title is made from the id.
        QCOMPARE(list->cardDelegate()->titleOf(list->model()->index(1, 0)), QStringLiteral("Usuario #9"));
        // No "Empleado" chip for a user without one.
        QCOMPARE(list->cardDelegate()->lines(list->model()->index(1, 0)),
            QStringList { QStringLiteral("Email: nadie@demo.test") });

        // Paging values sent as text fail the load; the rows shown stay.
        bed.reply("GET", "/api/users", 200,
            j(R"({"data": [], "meta": {"current_page": "2", "last_page": "3", "total": "40"}})"));
        // Asks for the next page and gets one whose numbers are text. The load is refused as a
        // whole: its empty "data" does not clear the two rows, and the label stays at 1 / 3
        // instead of moving to 2.
        list->nextButton()->click();
        QTRY_VERIFY(host.toast().startsWith(QStringLiteral("Error al obtener usuarios: ")));
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 3"));

        // A reply without paging is one page of its rows.
        bed.reply("GET", "/api/users", 200, j(R"({"data": [{"id": 1}, {"id": 2}, {"id": 3}]})"));
        // The same screen recovers from the failed load. With no "meta" the total is counted from
        // the rows, so three rows give 3 users on page 1 of 1.
        screen->refreshAction()->trigger();
        QTRY_COMPARE(list->model()->rowCount(), 3);
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 3 usuarios"));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
    }

    // The heading row is the brand's indigo laid flat, top to bottom: the
    // style shades a fill without a border of its own into a lighter gradient.
    void theHeadingRowIsFlatIndigo()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/users", 200, j(kPage));
        Host host;
        auto *screen = new UsuariosScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        // The window has no layout, so the screen does not follow its size and has to be resized
        // by itself.
        screen->resize(1100, 700);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QHeaderView *header = screen->list()->table()->horizontalHeader();
        // The picture is only useful once the header is laid out. The minimum height also keeps
        // the three sample rows below apart and inside the image.
        QTRY_VERIFY(header->isVisible() && header->height() > 8);
        const QImage image = header->grab().toImage();
        // A few pixels inside the second column, clear of the line between sections.
        const int x = header->sectionViewportPosition(1) + 4;
        // Samples near the top, in the middle and near the bottom, a little in from the edges. A
        // vertical gradient would give at least one of them another shade.
        for (const int y : { 2, image.height() / 2, image.height() - 3 })
            QCOMPARE(QColor(image.pixel(x, y)), QColor(0x4B, 0x00, 0x82));
    }

    // At the narrowest width that shows the table, the row commands are
    // whole inside it, without scrolling sideways to reach them.
    void theCommandsShowWholeAt800()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/users", 200, j(kPage));
        Host host(800, 600);
        auto *screen = new UsuariosScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        screen->resize(800, 600);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QTableView *table = screen->list()->table();
        QTRY_VERIFY(table->isVisible());
        QHeaderView *header = table->horizontalHeader();
        const int last = header->count() - 1;
        // Makes sure the last column is the one with the commands, since the overflow check looks
        // only at the last column.
        QCOMPARE(screen->list()->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("Acciones"));
        // The helper describes what sticks out and returns empty text when nothing does. It is
        // polled because column widths can settle after the table is shown, and its text becomes
        // the failure message.
        QTRY_VERIFY2(
            testsupport::lastColumnOverflow(table).isEmpty(), qPrintable(testsupport::lastColumnOverflow(table)));
    }

    void theWideHeaderNamesTheList()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/users", 200, j(kPage));
        Host host;
        auto *screen = new UsuariosScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        screen->resize(1100, 700);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        auto *heading = screen->findChild<QLabel *>(QStringLiteral("listHeading"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("Listado de usuarios"));
        QVERIFY(heading->isVisibleTo(screen));
        // Before the commands, on the left.
        auto *add = screen->findChild<QToolButton *>(QStringLiteral("agregarButton"));
        QVERIFY(add && add->isVisibleTo(screen));
        // Both positions are mapped to the screen, because each widget's own x is relative to its
        // parent and the two parents may differ.
        QVERIFY(heading->mapTo(screen, QPoint()).x() < add->mapTo(screen, QPoint()).x());

        // Narrow, only the commands; wide again, the heading is back.
        host.window.resize(600, 700);
        // The heading is hidden and not deleted: the pointer found above is used again after each
        // resize.
        screen->resize(600, 700);
        QTRY_VERIFY(!heading->isVisibleTo(screen));
        host.window.resize(1100, 700);
        screen->resize(1100, 700);
        QTRY_VERIFY(heading->isVisibleTo(screen));
    }

    // Creating and editing are separate permissions: with view and edit the add command is still
    // missing.
    void theCommandsFollowThePermissions_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("edit");
        QTest::newRow("all") << kAll << true << true;
        QTest::newRow("view only") << QStringList { "usuarios.ver" } << false << false;
        QTest::newRow("view and edit") << QStringList { "usuarios.ver", "usuarios.editar" } << false << true;
    }
    void theCommandsFollowThePermissions()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, create);
        QFETCH(bool, edit);
        QVERIFY(bed.signInHolding(permissions));
        bed.reset();
        bed.reply("GET", "/api/users", 200, j(kPage));
        Host host;
        auto *screen = new UsuariosScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QCOMPARE(screen->addAction()->isVisible(), create);
        // The two differ without the permission: the action still exists but is hidden, while its
        // button is not there at all.
        QCOMPARE(screen->findChild<QToolButton *>(QStringLiteral("agregarButton")) != nullptr, create);
        // Row commands act on the selected row, so a row is selected before they are used. Row 0
        // is user 4, whose id appears in the expected moves.
        screen->list()->selectRow(0);
        // "Editar" is always listed; only a user who may edit can run it.
        QAction *editar = screen->list()->rowAction(QStringLiteral("Editar"));
        QVERIFY(editar);
        QCOMPARE(editar->isEnabled(), edit);
        // Triggering a disabled QAction does nothing, so without the edit permission this leaves
        // no move and only the one from "Ver" is recorded.
        editar->trigger();
        screen->list()->rowAction(QStringLiteral("Ver"))->trigger();
        const QStringList moves = edit ? QStringList { "replace /usuarios/editar/4", "replace /usuarios/ver/4" }
                                       : QStringList { "replace /usuarios/ver/4" };
        QTRY_COMPARE(host.moves->moves, moves);
        // A card's menu lists "Editar" only for a user who may edit.
        screen->resize(600, 700);
        // Below the table's width the list changes to cards, and their menu can only be read once
        // they are showing.
        QTRY_VERIFY(screen->list()->cards()->isVisible());
        using Entries = QList<std::pair<QString, bool>>;
        QCOMPARE(testsupport::cardMenuEntries(screen->list(), 0),
            edit ? (Entries { { "Ver", true }, { "Editar", true } }) : (Entries { { "Ver", true } }));
    }

    void theDetailShowsDashesAndTheEmployee()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        // The name is null and the username empty, so each has its own fallback: a phrase in the
        // heading and a dash in the card. The employee comes without an id, which is not needed to
        // join its two names.
        bed.reply("GET", "/api/users/9", 200, j(R"({"id": 9, "name": null, "username": "", "email": "x@y.z",
                 "empleado": {"nombre": "Luis", "apellido": "Ortega"}})"));
        Host host;
        auto *screen = new VerUsuarioScreen(service(), bed.session.get(), 9, host.nav(), &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->heading()->text(), QStringLiteral("Sin nombre"));
        QCOMPARE(screen->card()->valueOf(QStringLiteral("Usuario")), QStringLiteral("-"));
        QCOMPARE(screen->card()->valueOf(QStringLiteral("Empleado asociado")), QStringLiteral("Luis Ortega"));

        // A second screen in the same window, for a user who is not there. The failed state has
        // its own wording for a 404 and does not repeat the server's "No encontrado", while the
        // toast begins with the general load message.
        bed.reply("GET", "/api/users/10", 404, j(R"({"message": "No encontrado"})"));
        auto *missing = new VerUsuarioScreen(service(), bed.session.get(), 10, host.nav(), &host.window);
        QTRY_COMPARE(missing->stack()->state(), LoadStateStack::State::Failed);
        QCOMPARE(missing->stack()->failureMessage(), QStringLiteral("Usuario no encontrado"));
        QVERIFY(host.toast().startsWith(QStringLiteral("Error al cargar usuario: ")));
    }

    void theCreateFormChecksThenSendsOnce()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        Host host;
        CrearUsuarioScreen *screen = createWithOneEmployee(host);
        QVERIFY(screen);
        // A new user has no id to send, so the lookup goes without a query. The edit form sends
        // "usuario_id" instead.
        QCOMPARE(bed.last().rawQuery, std::string());
        // The first entry is "Ninguno" and the second the one free employee, so index 1 is Luis
        // and index 0 unlinks.
        QCOMPARE(screen->empleadoBox()->count(), 2);
        QCOMPARE(screen->empleadoBox()->itemText(1), QStringLiteral("Luis Ortega - 0801"));
        QVERIFY(!screen->sinEmpleadosNotice()->isVisible());

        // Nothing is sent while a check fails.
        screen->line("name")->setText(QStringLiteral("  "));
        // Each value breaks one rule: a name of spaces only counts as missing, the address has no
        // dot after the @, and the password has 5 characters where 6 are needed. All three errors
        // appear after a single press.
        screen->line("email")->setText(QStringLiteral("luis@demo"));
        screen->line("password")->setText(QStringLiteral("12345"));
        screen->form()->saveAction()->trigger();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("name")), QStringLiteral("Requerido"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("email")), QStringLiteral("Email inválido"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("password")), QStringLiteral("Mínimo 6 caracteres"));
        QCOMPARE(bed.requestsTo("POST", "/api/users/store"), 0);

        // A refusal keeps the form; one press, one request.
        bed.reply("POST", "/api/users/store", 422,
            j(R"({"message": "El correo ya está registrado.", "errors": {"email": ["El correo ya está registrado."]}})"));
        // The spaces around the name test both directions: the request carries it trimmed, while
        // the field keeps what was typed.
        screen->line("name")->setText(QStringLiteral(" Luis Ortega "));
        screen->line("email")->setText(QStringLiteral("luis@demo.test"));
        screen->line("password")->setText(QStringLiteral("secreto"));
        screen->empleadoBox()->setCurrentIndex(1);
        // QComboBox emits activated only when a user picks an entry, not for setCurrentIndex. The
        // test emits it by hand so that the form hears of the choice.
        emit screen->empleadoBox()->activated(1);
        screen->form()->saveAction()->trigger();
        // Pressed again before the event loop has run, so the first request is still unanswered.
        // The form has to ignore it: a second POST would make the count 2.
        screen->form()->saveAction()->trigger();
        QTRY_VERIFY(host.toast().startsWith(QStringLiteral("Error al crear usuario: ")));
        QCOMPARE(bed.requestsTo("POST", "/api/users/store"), 1);
        // The employee's id is sent as the text "12" although the lookup gave a number, whereas
        // the edit form sends a number. An untouched username goes as empty text and is not left
        // out.
        QCOMPARE(body("POST", "/api/users/store"),
            QStringLiteral(
                R"({"name":"Luis Ortega","username":"","email":"luis@demo.test","password":"secreto","empleado_id":"12"})"));
        // The error named "email" in the reply is put under that field, in addition to the toast.
        // The form stays open with its values and no navigation happens.
        QCOMPARE(screen->form()->errorOf(QStringLiteral("email")), QStringLiteral("El correo ya está registrado."));
        QCOMPARE(screen->line("name")->text(), QStringLiteral(" Luis Ortega "));
        QVERIFY(host.moves->moves.isEmpty());

        // Back to "Ninguno": no "empleado_id" at all.
        bed.reply("POST", "/api/users/store", 201, j(R"({"message": "Usuario creado", "data": {"id": 30}})"));
        screen->empleadoBox()->setCurrentIndex(0);
        emit screen->empleadoBox()->activated(0);
        screen->form()->saveAction()->trigger();
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /usuarios" });
        QCOMPARE(host.toast(), QStringLiteral("Usuario creado correctamente"));
        // Read from the last request, because body() would return the refused first POST, which
        // did carry the employee.
        QVERIFY(!QString::fromStdString(bed.last().body).contains(QStringLiteral("empleado_id")));
    }

    void theEditFormSendsTheWholeSelection()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/users/4", 200, j(kUser));
        // Role 8 is held but not offered: it stays selected, without a chip.
        bed.reply("GET", "/api/users/roles", 200,
            j(R"([{"id": 1, "nombre": "Admin"}, {"id": 2, "nombre": "Cajero"}, {"id": 5, "name": "Bodega"}])"));
        bed.reply("GET", "/api/users/empleados", 200, j(R"([])"));
        bed.reply("POST", "/api/users/update/4", 200, j(R"({"message": "ok"})"));
        Host host;
        auto *screen = new EditarUsuarioScreen(service(), 4, host.nav(), &host.window);
        host.window.show();
        QTRY_VERIFY(screen->isLoaded());
        // Two separate waits: the user with the roles, and the employee lookup, each end on their
        // own.
        QTRY_VERIFY(!screen->empleadosLoading());
        // The employee lookup is the last request, and it names the user being edited.
        QCOMPARE(bed.last().path, std::string("/api/users/empleados"));
        QCOMPARE(bed.last().rawQuery, std::string("usuario_id=4"));
        QCOMPARE(screen->line("name")->text(), QStringLiteral("Ana Martínez"));
        // The password starts empty, and an empty one is left out of the request below, so saving
        // other changes does not touch it.
        QCOMPARE(screen->line("password")->text(), QString());
        QVERIFY(screen->rolChip(2)->isChecked());
        // Role 1 is offered but not held, so its chip is there and unchecked.
        QVERIFY(!screen->rolChip(1)->isChecked());
        QCOMPARE(screen->rolChip(5)->text(), QStringLiteral("Bodega"));
        QVERIFY(!screen->rolChip(8));
        // No employee is offered, but the linked one stays chosen.
        QVERIFY(screen->sinEmpleadosNotice()->isVisible());
        QCOMPARE(screen->empleadoBox()->currentText(), QStringLiteral("Ana Martínez"));

        // The order of the clicks decides the list that is sent. From [2,8], adding 5 gives
        // [2,8,5], removing 2 gives [8,5], and adding 1 gives [8,5,1]. Role 8 has no chip to
        // click, so it can only come through if the form keeps it.
        screen->rolChip(5)->click();
        screen->rolChip(2)->click();
        screen->rolChip(1)->click();
        screen->form()->saveAction()->trigger();
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /usuarios" });
        QCOMPARE(bed.requestsTo("POST", "/api/users/update/4"), 1);
        // The whole selection is sent, not just the changes, so a role lost from the list would be
        // taken from the user. The linked employee goes along as the number 1 although nobody
        // touched it.
        QCOMPARE(body("POST", "/api/users/update/4"),
            QStringLiteral(
                R"({"name":"Ana Martínez","username":"ana","email":"ana@demo.test","roles":[8,5,1],"empleado_id":1})"));
        QCOMPARE(host.toast(), QStringLiteral("Usuario actualizado correctamente"));
    }

    void withoutARoleLookupTheUserOwnRolesAreOffered()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/users/4", 200, j(kUser));
        // Both lookups fail here, but only the user's own read is essential: the form still loads
        // and can be saved. The chips then come from the roles inside the user's reply, and the
        // failed employee lookup is told in a toast.
        bed.reply("GET", "/api/users/roles", 500, j(R"({"message": "Error"})"));
        bed.reply("GET", "/api/users/empleados", 500, j(R"({"message": "Sin empleados"})"));
        bed.reply("POST", "/api/users/update/4", 200, j(R"({"message": "ok"})"));
        Host host;
        auto *screen = new EditarUsuarioScreen(service(), 4, host.nav(), &host.window);
        host.window.show();
        QTRY_VERIFY(screen->isLoaded());
        QTRY_VERIFY(host.toast().startsWith(QStringLiteral("Error cargando empleados: ")));
        QVERIFY(screen->rolChip(2)->isChecked());
        QVERIFY(screen->rolChip(8)->isChecked());
        // Clearing every chip has to send an empty list. Leaving "roles" out would not say that
        // the user should have none.
        screen->rolChip(2)->click();
        screen->rolChip(8)->click();
        // "Ninguno" unlinks the employee.
        screen->empleadoBox()->setCurrentIndex(0);
        emit screen->empleadoBox()->activated(0);
        screen->line("password")->setText(QStringLiteral("nueva-clave"));
        screen->form()->saveAction()->trigger();
        QTRY_COMPARE(bed.requestsTo("POST", "/api/users/update/4"), 1);
        // In an edit, unlinking is an explicit null, unlike in the create form, where "Ninguno"
        // leaves the key out. The password is in the request because one was typed.
        QCOMPARE(body("POST", "/api/users/update/4"),
            QStringLiteral(
                R"({"name":"Ana Martínez","username":"ana","email":"ana@demo.test","roles":[],"password":"nueva-clave","empleado_id":null})"));
    }

    void aFailedReadOffersNothingToSave()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        // Only the user's reply is scripted, and it fails. The form then has no values of the user
        // to send back.
        bed.reply("GET", "/api/users/4", 500, j(R"({"message": "Error interno"})"));
        Host host;
        auto *screen = new EditarUsuarioScreen(service(), 4, host.nav(), &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(host.toast().startsWith(QStringLiteral("Error al cargar usuario: ")));
        QVERIFY(!screen->isLoaded());
        // Saving is tried by both routes, the action and Ctrl+S, since either could send an empty
        // form over the user's data.
        screen->form()->saveAction()->trigger();
        QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
        // Neither the roles nor the employee can be wiped, and no employee lookup ran.
        QCOMPARE(bed.requestsTo("POST", "/api/users/update/4"), 0);
        // The employee lookup starts only after the user has been read.
        QCOMPARE(bed.requestsTo("GET", "/api/users/empleados"), 0);

        // "Reintentar" reads again and then the form can be saved.
        bed.reply("GET", "/api/users/4", 200, j(kUser));
        bed.reply("GET", "/api/users/roles", 200, j(R"([])"));
        bed.reply("GET", "/api/users/empleados", 200, j(R"([])"));
        // The replies above are set before the click, as the retry starts the loading again. After
        // it the state changes from Failed to Content on the same screen.
        screen->stack()->retryButton()->click();
        QTRY_VERIFY(screen->isLoaded());
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Content);
    }

    void noFieldOrButtonMovesForTheMessagesOrTheEmployeeNotice()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        // Where each field and button of a create form stands, its lookup answered.
        const auto placesOf = [](UsuarioFormScreen *screen) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QHash<QString, QRect> places;
            for (const char *name :
                { "name", "username", "email", "password", "empleado_id", "saveButton", "volver" }) {
                auto *w = screen->findChild<QWidget *>(QString::fromLatin1(name));
                places.insert(QString::fromLatin1(name), QRect(w->mapTo(screen, QPoint(0, 0)), w->size()));
            }
            return places;
        };
        Host host;
        CrearUsuarioScreen *screen = createWithOneEmployee(host);
        QVERIFY(screen);
        QVERIFY(!screen->sinEmpleadosNotice()->isVisible());
        // The reference is taken with no error and no notice showing, and every later state has to
        // match it exactly in position and size.
        const QHash<QString, QRect> before = placesOf(screen);

        // The checks' messages under three fields, then one taken away by typing.
        screen->form()->saveAction()->trigger();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("password")), QStringLiteral("Requerido"));
        QCOMPARE(placesOf(screen), before);
        // Real key presses are used, as a user would type, and they clear the name's error at
        // once, without another save.
        QTest::keyClicks(screen->line("name"), QStringLiteral("Luis"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("name")), QString());
        QCOMPARE(placesOf(screen), before);

        // With nobody to link the notice shows in the room it had all along.
        bed.reply("GET", "/api/users/empleados", 200, j(R"([])"));
        // A Host of the same default size, so the second form's rectangles can be compared with
        // those of the first.
        Host other;
        auto *alone = new CrearUsuarioScreen(service(), other.nav(), &other.window);
        other.window.show();
        QTRY_VERIFY(alone->sinEmpleadosNotice()->isVisible());
        // The reference comes from another form whose notice was hidden. It matches only if the
        // hidden notice keeps its space.
        QCOMPARE(placesOf(alone), before);
    }
};

// As Q_OBJECT is used in a .cpp, the .moc below has to come after the class, which it needs to see
// in full.
MARVA_TEST_MAIN(TestUsuariosScreens)
#include "test_usuarios_screens.moc"
