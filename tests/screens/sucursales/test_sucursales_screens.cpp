// The branch list, forms and detail on scripted replies: what the list asks
// for and shows while the search narrows the page on screen, the page size,
// the CAI dialog, the commands each user is offered, what the forms send, and
// the detail's tiles.
#include "screens/sucursales/sucursales_screens.h"

#include "runner/test_registry.h"
#include "screens/sucursales/cai_detalle_dialog.h"
#include "services/sucursales_service.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace sucursales_test {

// A window for the screens under test, with a recorder in place of real navigation. Screens are
// created with this window as parent, so it deletes them and the tests need no delete of their
// own.
struct Host {
    QWidget window;
    // Shared with each Navigator handed out, so a test can read here the moves a screen made
    // through its own copy.
    std::shared_ptr<RecordingNavigation> moves = std::make_shared<RecordingNavigation>();

    // Makes this window the place where toasts appear and drops one left by an earlier test, so
    // toast() starts out empty.
    explicit Host(int width = 1100, int height = 700)
    {
        window.resize(width, height);
        ToastService::setMessengerHost(&window);
        ToastService::dismiss();
    }
    // Runs before the window member is destroyed, so the toast service does not keep a pointer to
    // a window that is gone.
    ~Host() { ToastService::setMessengerHost(nullptr); }
    Navigator nav() const { return Navigator(moves); }
    // An empty string means that no toast is showing, which lets tests compare without checking
    // for a value first.
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
};

// Gives the raw queries in the order they were made. The path must match exactly, so reads of one
// branch, such as /api/sucursales/4, are not counted.
QStringList listQueries(const Testbed &bed)
{
    QStringList out;
    for (const auto &r : bed.backend.requests()) {
        if (r.method == "GET" && r.path == "/api/sucursales")
            out << QString::fromStdString(r.rawQuery);
    }
    return out;
}

// The three rows differ in "cai": a list of two, a plain text, and none at all. The list's first
// entry has a zero and an empty text, which the dialog has to tell apart. The totals describe the
// whole set, not this page: 25 branches at 10 a page make 3 pages.
const char *const kPage = R"({"data": [
    {"id": 1, "nombre": "Casa Matriz", "direccion": "Centro", "telefono": "2237-1000", "email": "matriz@demo.test",
     "cai": [{"codigo": "CAI-1", "numero_actual": 0, "prefijo": ""}, {"cai": "CAI-2"}]},
    {"id": 2, "nombre": "Norte", "direccion": "San Pedro Sula", "telefono": null, "cai": "sin objeto"},
    {"id": 3, "nombre": "Norte Uno", "direccion": "La Ceiba"}],
    "meta": {"current_page": 1, "last_page": 3, "total": 25}})";

const QStringList kAll { "sucursales.ver", "sucursales.crear", "sucursales.editar" };

} // namespace sucursales_test

using namespace sucursales_test;

// The tests share one Testbed but sign in one by one, because the permissions differ. Each then
// resets the bed before scripting its replies, so counts and replies belong to that test alone.
class TestSucursalesScreens : public QObject {
    Q_OBJECT
    Testbed bed;

    // Each screen gets its own service, but they share the bed's client, so all requests reach the
    // same scripted backend.
    std::shared_ptr<SucursalesService> service() { return std::make_shared<SucursalesService>(bed.client); }

private slots:
    // At the narrowest width that shows the table, the row commands are
    // whole inside it, without scrolling sideways to reach them.
    void theCommandsShowWholeAt800()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kPage));
        Host host(800, 600);
        auto *screen = new SucursalesScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        screen->resize(800, 600);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        QTableView *table = screen->list()->table();
        QTRY_VERIFY(table->isVisible());
        QHeaderView *header = table->horizontalHeader();
        // The overflow check looks at the last column only, so the heading is compared first to be
        // sure that column holds the commands.
        const int last = header->count() - 1;
        QCOMPARE(screen->list()->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("Acciones"));
        // The helper returns an empty text when the column fits and otherwise a description, which
        // doubles as the failure message. The check is retried because the layout may still be
        // settling.
        QTRY_VERIFY2(
            testsupport::lastColumnOverflow(table).isEmpty(), qPrintable(testsupport::lastColumnOverflow(table)));
    }

    // The search works on two levels: typing filters the rows already loaded, and the text travels
    // to the backend only with the next page request.
    void theSearchNarrowsThePageWithoutAsking()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kPage));
        Host host;
        auto *screen = new SucursalesScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        // Comparing the whole list also proves that opening the screen asks once. With no search,
        // the parameter is left out.
        QCOMPARE(listQueries(bed), QStringList { "page=1&per_page=10" });
        QCOMPARE(screen->list()->totalLabel()->text(), QStringLiteral("Total: 25 sucursales"));
        QCOMPARE(screen->list()->pageLabel()->text(), QStringLiteral("1 / 3"));
        QVERIFY(!screen->list()->previousButton()->isEnabled());
        QVERIFY(screen->list()->nextButton()->isEnabled());

        screen->searchField()->setText(QStringLiteral("NORTE"));
        // Case is ignored, so both "Norte" and "Norte Uno" match.
        QCOMPARE(screen->list()->model()->rowCount(), 2);
        screen->searchField()->setText(QStringLiteral("norte "));
        // The trailing blank counts as part of the search: only "Norte Uno" has a blank after
        // "Norte". Row 0 of the filtered model is therefore the branch with id 3.
        QCOMPARE(screen->list()->model()->rowCount(), 1);
        QCOMPARE(screen->list()->model()->record(0)["id"].get<int>(), 3);
        // The backend's total stays, and typing asked for nothing.
        QCOMPARE(screen->list()->totalLabel()->text(), QStringLiteral("Total: 25 sucursales"));
        // A short pause gives an unwanted request time to show up before the count is checked.
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("GET", "/api/sucursales"), 1);

        // A text of blanks shows every row and goes to the backend as typed with the next page.
        screen->searchField()->setText(QStringLiteral("  "));
        QCOMPARE(screen->list()->model()->rowCount(), 3);
        screen->list()->nextButton()->click();
        QVERIFY(!screen->list()->nextButton()->isEnabled()); // off while the page loads
        QVERIFY(bed.waitForSettled("GET", "/api/sucursales", 2));
        // Each typed blank becomes %20, so the text was not trimmed, although the same blanks
        // filter nothing on screen.
        QCOMPARE(listQueries(bed).last(), QStringLiteral("page=2&per_page=10&busqueda=%20%20"));

        // The page size loads page 1 with it.
        screen->pageSizeMenu()->setCurrentIndex(2);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it by hand. Index 2 stands for 50 rows, as the next query
        // shows.
        emit screen->pageSizeMenu()->activated(2);
        QVERIFY(bed.waitForSettled("GET", "/api/sucursales", 3));
        QCOMPARE(listQueries(bed).last(), QStringLiteral("page=1&per_page=50&busqueda=%20%20"));
    }

    // Two kinds of trouble end differently. A reply of status 200 whose data is not a list leaves
    // the page as it was and shows a toast, while a status 500 becomes an empty page without one.
    void aFailedRequestIsAnEmptyPageAndAnUnreadableOneKeepsTheRows()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        // The one-time replies are used up first and in order: the good page, then the unreadable
        // one. The standing 500 answers whatever comes after them.
        bed.backend.replyOnce("GET", "/api/sucursales", 200, j(kPage));
        bed.backend.replyOnce("GET", "/api/sucursales", 200, j(R"({"data": {"id": 1}})"));
        bed.reply("GET", "/api/sucursales", 500, j(R"({"message": "Error interno"})"));
        Host host;
        auto *screen = new SucursalesScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        host.window.show();
        screen->resize(1000, 600);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);

        screen->list()->nextButton()->click();
        QVERIFY(bed.waitForSettled("GET", "/api/sucursales", 2));
        QTRY_VERIFY(host.toast().startsWith(QStringLiteral("Error al obtener sucursales: ")));
        QCOMPARE(screen->list()->model()->rowCount(), 3);
        // The page number did not move either, so the next press asks for page 2 again.
        QCOMPARE(screen->list()->pageLabel()->text(), QStringLiteral("1 / 3"));

        // Clears the toast of the unreadable reply, so the empty toast checked below speaks for
        // the failed request alone.
        ToastService::dismiss();
        screen->list()->nextButton()->click();
        QVERIFY(bed.waitForSettled("GET", "/api/sucursales", 3));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 0);
        QCOMPARE(screen->list()->totalLabel()->text(), QStringLiteral("Total: 0 sucursales"));
        // The current page is the one asked for, 2, while the last page falls back to 1 because a
        // failed request brings no totals.
        QCOMPARE(screen->list()->pageLabel()->text(), QStringLiteral("2 / 1"));
        QCOMPARE(host.toast(), QString());
        // Wide, an empty page keeps the table's heading.
        QTRY_VERIFY(screen->list()->table()->isVisible());
    }

    void theCaiCellOpensTheFirstAuthorisation()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kPage));
        Host host;
        auto *screen = new SucursalesScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        QCOMPARE(screen->list()->model()->text(0, SucursalesScreen::caiColumn), QStringLiteral("Ver CAI"));
        QTableView *table = screen->list()->table();
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            table->visualRect(screen->list()->model()->index(0, SucursalesScreen::caiColumn)).center());
        CaiDetalleDialog *dialog = nullptr;
        // The assignment inside the condition is intended: the search for the dialog is repeated
        // until it is found, and the pointer is kept for the checks below.
        QTRY_VERIFY((dialog = screen->findChild<CaiDetalleDialog *>()));
        QCOMPARE(dialog->valueOf(QStringLiteral("CAI")), QStringLiteral("CAI-1"));
        // A zero is a value and is shown, while the empty prefix on the next line becomes a dash.
        QCOMPARE(dialog->valueOf(QStringLiteral("Número actual")), QStringLiteral("0"));
        QCOMPARE(dialog->valueOf(QStringLiteral("Prefijo")), QStringLiteral("—"));
        dialog->close();
        // The closed dialog must be gone from the screen's children, or the last check of this
        // test would find it again.
        QTRY_VERIFY(!screen->findChild<CaiDetalleDialog *>());
        // A "cai" of another shape opens nothing.
        screen->verCai(1);
        // Row 1 has a text under "cai" and row 2 has nothing, so neither has a first entry to
        // show.
        screen->verCai(2);
        QVERIFY(!screen->findChild<CaiDetalleDialog *>());
    }

    // With only the view permission, the add command exists but is hidden, whereas the edit
    // command is not created for the rows at all.
    void offersWhatThePermissionsAllow()
    {
        QVERIFY(bed.signInHolding({ "sucursales.ver" }));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kPage));
        Host host;
        auto *screen = new SucursalesScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        QVERIFY(!screen->addAction()->isVisible());
        QVERIFY(screen->list()->rowAction(QStringLiteral("Ver")));
        QVERIFY(!screen->list()->rowAction(QStringLiteral("Editar")));
        screen->list()->selectRow(1);
        screen->list()->rowAction(QStringLiteral("Ver"))->trigger();
        // Row 1 holds the branch with id 2: the route is built from the id, not from the row's
        // position.
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /sucursales/ver/2" });
    }

    // The limit is the list's own width: 800 still shows the table and 799 the cards. The window
    // starts a little wider so that the first resize is a real change.
    void theTableFromEightHundredAndCardsBelow()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kPage));
        Host host(800 + 24, 600);
        auto *screen = new SucursalesScreen(service(), bed.session.get(), host.nav(), {}, &host.window);
        screen->resize(800 + 24, 600);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        // Host puts no layout on its window, so the screen is sized directly.
        screen->resize(800, 500);
        QTRY_COMPARE(screen->list()->width(), 800);
        QTRY_VERIFY(!screen->list()->showsCards());
        screen->resize(799, 500);
        QTRY_VERIFY(screen->list()->showsCards());
        screen->searchField()->setText(QStringLiteral("nada"));
        // In card form an empty result shows a label, since there is no table heading to stay on
        // screen. Here it is the search that removes the rows, not the backend.
        QTRY_VERIFY(screen->list()->emptyLabel()->isVisible());
        QCOMPARE(screen->list()->emptyLabel()->text(), QStringLiteral("Sin sucursales"));
    }

    void createSendsTrimmedFieldsAndLeavesOutBlankOnes()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("POST", "/api/sucursales/store", 201, j(R"({"message": "Sucursal creada", "data": {"id": 9}})"));
        Host host;
        auto *form = new CrearSucursalScreen(service(), host.nav(), &host.window);
        host.window.show();
        // Saving the untouched form reports both required fields at once and sends nothing.
        form->form()->saveAction()->trigger();
        QCOMPARE(form->form()->errorOf(QStringLiteral("direccion")), QStringLiteral("Ingrese dirección"));
        QCOMPARE(form->form()->errorOf(QStringLiteral("telefono")), QStringLiteral("Ingrese teléfono"));
        QCOMPARE(bed.requestsTo("POST", "/api/sucursales/store"), 0);

        // Three blanks in an optional field count as not filled in, so the name must not appear in
        // the body.
        qobject_cast<QLineEdit *>(form->field(QStringLiteral("nombre")))->setText(QStringLiteral("   "));
        qobject_cast<QPlainTextEdit *>(form->field(QStringLiteral("direccion")))
            ->setPlainText(QStringLiteral("  Col. Kennedy "));
        qobject_cast<QLineEdit *>(form->field(QStringLiteral("telefono")))->setText(QStringLiteral(" 2230-0000"));
        qobject_cast<QLineEdit *>(form->field(QStringLiteral("email")))->setText(QStringLiteral("  "));
        // Two presses, one request.
        form->form()->saveAction()->trigger();
        form->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/sucursales/store"));
        // The second press came while the first request was still under way. Sending both would
        // create the branch twice.
        QCOMPARE(bed.requestsTo("POST", "/api/sucursales/store"), 1);
        // Name and email are left out rather than sent as empty texts, and the other two are
        // trimmed. The comparison is on exact text, so the order of the keys matters too.
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"direccion":"Col. Kennedy","telefono":"2230-0000"})"));
        QTRY_COMPARE(host.moves->moves.size(), 1);
        QCOMPARE(host.moves->moves.first(), QStringLiteral("replace /sucursales"));
        QCOMPARE(host.toast(), QStringLiteral("Sucursal creada"));
    }

    // Wider than 900: "Nombre" and "Dirección *" on the left, "Teléfono *"
    // and "Email" on the right; at 900 and less one column in that order.
    void theFormStandsInTwoColumnsAbove900()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        Host host(1300, 700);
        auto *form = new CrearSucursalScreen(service(), host.nav(), &host.window);
        form->resize(1300, 700);
        host.window.show();
        FormView *view = form->form();
        // Positions are mapped into the form view, so fields can be compared even if they sit in
        // different containers.
        const auto place = [&](const char *key) { return form->field(QLatin1String(key))->mapTo(view, QPoint(0, 0)); };
        QTRY_VERIFY(view->width() > 900);
        QTRY_VERIFY(view->showsTwoColumns());
        // An equal top edge means the two fields share a row.
        QTRY_COMPARE(place("telefono").y(), place("nombre").y());
        // "Email" beside "Dirección *", which is taller (three lines).
        QWidget *direccion = form->field(QStringLiteral("direccion"));
        QVERIFY(place("email").y() >= place("direccion").y());
        // Together with the check above, this says that the email starts somewhere within the
        // height of the address box, without fixing the exact pixel.
        QVERIFY(place("email").y() < place("direccion").y() + direccion->height());
        QCOMPARE(place("email").x(), place("telefono").x());
        QVERIFY(place("telefono").x() > place("nombre").x());
        QVERIFY(place("direccion").y() > place("nombre").y());

        // The narrow layout is reached by resizing the same form, so this also checks that the
        // fields are rearranged while it is open.
        form->resize(800, 700);
        QTRY_VERIFY(view->width() <= 900);
        QTRY_VERIFY(!view->showsTwoColumns());
        QTRY_COMPARE(place("telefono").x(), place("nombre").x());
        QVERIFY(place("direccion").y() > place("nombre").y());
        QVERIFY(place("telefono").y() > place("direccion").y());
        QVERIFY(place("email").y() > place("telefono").y());
    }

    void aRefusedCreateShowsTheFirstValidationMessage()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        // The field has two messages, and only the first may reach the user.
        bed.reply("POST", "/api/sucursales/store", 422,
            j(R"({"errors": {"telefono": ["El teléfono ya está registrado.", "Otro"]}})"));
        Host host;
        auto *form = new CrearSucursalScreen(service(), host.nav(), &host.window);
        host.window.show();
        qobject_cast<QPlainTextEdit *>(form->field(QStringLiteral("direccion")))
            ->setPlainText(QStringLiteral("Centro"));
        qobject_cast<QLineEdit *>(form->field(QStringLiteral("telefono")))->setText(QStringLiteral("2237-1000"));
        form->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/sucursales/store"));
        QTRY_COMPARE(host.toast(), QStringLiteral("El teléfono ya está registrado."));
        // The message appears twice, in the toast and at the field it is about, which is found by
        // its key in "errors".
        QCOMPARE(form->form()->errorOf(QStringLiteral("telefono")), QStringLiteral("El teléfono ya está registrado."));
        QVERIFY(host.moves->moves.isEmpty());
        // After a refusal the form stays open with the typed text, so the user can correct it and
        // save again.
        QCOMPARE(
            qobject_cast<QLineEdit *>(form->field(QStringLiteral("telefono")))->text(), QStringLiteral("2237-1000"));
    }

    void editLeavesOutWhatTheUserCleared()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/sucursales/4", 200,
            j(R"({"id": 4, "nombre": "Sur", "direccion": "Choluteca", "telefono": "2782-0000", "email": null})"));
        bed.reply("POST", "/api/sucursales/update/4", 200, j(R"({"message": "ok"})"));
        Host host;
        auto *form = new EditarSucursalScreen(service(), 4, host.nav(), &host.window);
        host.window.show();
        // The fields are filled from the reply, so the test waits for the content state before it
        // reads or changes them.
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        auto *nombre = qobject_cast<QLineEdit *>(form->field(QStringLiteral("nombre")));
        QCOMPARE(nombre->text(), QStringLiteral("Sur"));
        // A null email becomes an empty field, not the word null.
        QCOMPARE(qobject_cast<QLineEdit *>(form->field(QStringLiteral("email")))->text(), QString());
        nombre->clear();
        qobject_cast<QLineEdit *>(form->field(QStringLiteral("email")))->setText(QStringLiteral(" sur@demo.test "));
        form->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/sucursales/update/4"));
        // The cleared name is left out of the body, so the backend is not told that it was
        // emptied. Untouched fields are sent again with their loaded values, and the new email is
        // trimmed.
        QCOMPARE(bed.lastBody(),
            QStringLiteral(R"({"direccion":"Choluteca","telefono":"2782-0000","email":"sur@demo.test"})"));
        // The screen shows its own text here, not the "ok" that came in the reply.
        QTRY_COMPARE(host.toast(), QStringLiteral("Sucursal actualizada"));
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /sucursales" });
    }

    void anEditFormThatCouldNotReadItsBranchSavesNothing()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/sucursales/4", 404, j(R"({"message": "No encontrado."})"));
        Host host;
        auto *form = new EditarSucursalScreen(service(), 4, host.nav(), &host.window);
        host.window.show();
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(host.toast().startsWith(QStringLiteral("Error cargando sucursal: ")));
        // Triggering the action directly must not get through: with nothing loaded, a save would
        // send fields that do not come from the branch.
        form->form()->saveAction()->trigger();
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/sucursales/update/4"), 0);
    }

    void theDetailShowsTilesAndTheAuthorisation()
    {
        QVERIFY(bed.signInHolding({ "sucursales.ver" }));
        bed.reset();
        // Three entries, two of them empty: the tile counts entries whether or not they hold
        // anything, hence "(3) registros".
        bed.reply("GET", "/api/sucursales/1", 200,
            j(R"({"id": 1, "nombre": "Casa Matriz", "direccion": "Centro", "telefono": "2237-1000",
                "cai": [{"estado": "Activo"}, {}, {}]})"));
        Host host;
        auto *screen = new VerSucursalScreen(service(), bed.session.get(), 1, host.nav(), &host.window);
        host.window.show();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->tileText(QStringLiteral("Nombre")), QStringLiteral("Casa Matriz"));
        QCOMPARE(screen->tileText(QStringLiteral("Email")), QString());
        QCOMPARE(screen->tileText(QStringLiteral("CAI")), QStringLiteral("(3) registros"));
        // Without the edit permission there is no edit action at all, so the pointer itself is
        // null.
        QVERIFY(!screen->editAction());
        QVERIFY(screen->verCaiButton());
        screen->verCaiButton()->click();
        CaiDetalleDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<CaiDetalleDialog *>()));
        // The dialog shows the first entry. That entry has a state but no code, so the code
        // appears as a dash.
        QCOMPARE(dialog->valueOf(QStringLiteral("Estado")), QStringLiteral("Activo"));
        QCOMPARE(dialog->valueOf(QStringLiteral("CAI")), QStringLiteral("—"));
    }

    void theDetailAfterAFailedReadAndForAnEditor()
    {
        QVERIFY(bed.signInHolding(kAll));
        bed.reset();
        bed.reply("GET", "/api/sucursales/5", 500, j(R"({"message": "Error interno"})"));
        Host host(1000, 600);
        auto *screen = new VerSucursalScreen(service(), bed.session.get(), 5, host.nav(), &host.window);
        screen->resize(1000, 600);
        host.window.show();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(host.toast().startsWith(QStringLiteral("Error cargando sucursal: ")));
        QCOMPARE(screen->tileText(QStringLiteral("ID")), QString());
        QCOMPARE(screen->tileText(QStringLiteral("CAI")), QStringLiteral("—"));
        QVERIFY(!screen->verCaiButton());
        QVERIFY(screen->editAction() && screen->editAction()->isVisible());
        // The branch was not read, so the id in the route can only come from the 5 given to the
        // constructor. Editing stays possible after a failed read.
        screen->editAction()->trigger();
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /sucursales/editar/5" });
        // Two tiles a row on a wide body, one column on a narrow one.
        QTRY_VERIFY(screen->twoColumns());
        screen->resize(700, 600);
        QTRY_VERIFY(!screen->twoColumns());
    }
};

// The class lives in this .cpp file, so its moc output has to be included here for the Q_OBJECT
// code to be built.
MARVA_TEST_MAIN(TestSucursalesScreens)
#include "test_sucursales_screens.moc"
