// The role list, the permission catalogue and the role forms on scripted
// replies: the search on screen, the commands each user is offered, the
// name and description sent, and the permissions assigned whole and only
// after the role itself was stored.
#include "screens/roles/roles_screens.h"

#include "core/preferences.h"
#include "core/theme_notifier.h"
#include "runner/test_registry.h"
#include "services/roles_permisos_service.h"
#include "support/testbed.h"
#include "ui/app_shared.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace roles_test {

// Gives a test its window, a navigation that records moves and the toast currently shown. The
// screen is built as a child of the window, so it is deleted with it. The destructor body runs
// before the members are destroyed, so the toast service lets go of the window while it still
// exists. The moves are held by shared pointer because the Navigator handed to the screen and the
// test must look at the same record.
struct Host {
    QWidget window;
    std::shared_ptr<RecordingNavigation> moves = std::make_shared<RecordingNavigation>();

    explicit Host(int width = 1100, int height = 700)
    {
        window.resize(width, height);
        ToastService::setMessengerHost(&window);
        // The toast service is static and outlives a test, so an earlier message is dismissed
        // here; otherwise toast() could match text the current screen never raised.
        ToastService::dismiss();
    }
    ~Host() { ToastService::setMessengerHost(nullptr); }
    Navigator nav() const { return Navigator(moves); }
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
};

// Searching "7" must find role 7 by its id and role 17 by the digit in "Turno 7". The null
// description checks that a role without one still loads and can be searched.
const char *const kRoles = R"({"data": [
    {"id": 1, "nombre": "Admin", "descripcion": "Todo el sistema"},
    {"id": 7, "nombre": "Cajero", "descripcion": null},
    {"id": 17, "nombre": "Turno 7", "descripcion": "Noche"}]})";

// Here "12" is both an id and part of the name "reporte.12". Entries 2 and 40 have a null and an
// empty description, so a search that hits descriptions must pass over both.
const char *const kCatalogo = R"({"data": [
    {"id": 1, "nombre": "ventas.ver", "descripcion": "Ver ventas"},
    {"id": 2, "nombre": "ventas.crear", "descripcion": null},
    {"id": 3, "nombre": "compras.ver", "descripcion": "Ver compras"},
    {"id": 12, "nombre": "inventario.ver", "descripcion": "Ver el inventario"},
    {"id": 40, "nombre": "reporte.12", "descripcion": ""}]})";

// The permissions come as 12 then 3, neither sorted nor in catalogue order, so a form that
// reorders the selection is caught.
const char *const kRol = R"({"data": {"rol": {"id": 5, "nombre": "Bodega", "descripcion": "Inventario"},
    "permisos": [{"id": 12, "nombre": "inventario.ver"}, {"id": 3, "nombre": "compras.ver"}],
    "usuarios": [{"id": 2, "name": "Carlos", "email": "c@demo.test"}]}})";

// Reads column 0 of the rows the model currently holds, which is how the tests see the effect of a
// search.
QStringList ids(const PagedListView *list)
{
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        out << list->model()->data(list->model()->index(row, 0)).toString();
    return out;
}

// An item's text may carry more lines after the name; only the part before the first newline is
// kept, and a text without a newline comes back whole.
QStringList shownPermisos(const RolFormScreen *form)
{
    QStringList out;
    for (int row = 0; row < form->checklist()->count(); ++row)
        out << form->checklist()->item(row)->text().section(QLatin1Char('\n'), 0, 0);
    return out;
}

} // namespace roles_test

using namespace roles_test;

// The tests share one testbed, so each signs in with just the permissions it needs, resets the bed
// and scripts its replies before building the screen. Replies arrive through the event loop: what
// depends on one is awaited with QTRY, while plain QCOMPARE marks what must already hold when the
// call returns.
class TestRolesScreens : public QObject {
    Q_OBJECT
    Testbed bed;

    std::shared_ptr<RolesPermisosService> service() { return std::make_shared<RolesPermisosService>(bed.client); }

    // Lists the POSTs in the order sent, each as path, blank and raw body. Comparing the exact
    // text also catches an extra key, such as a description that should have been left out. GETs
    // are skipped, so loading a screen adds nothing.
    QStringList writes() const
    {
        QStringList out;
        for (const auto &r : bed.backend.requests()) {
            if (r.method == "POST")
                out << QString::fromStdString(r.path + " " + r.body);
        }
        return out;
    }

private slots:
    void theRoleListSearchesOnScreen()
    {
        QVERIFY(bed.signInHolding({ "roles.ver", "roles.crear", "roles.editar" }));
        bed.reset();
        bed.reply("GET", "/api/rol-permisos/roles", 200, j(kRoles));
        Host host;
        auto *screen = new RolesScreen(service(), bed.session.get(), host.nav(), &host.window);
        host.window.show();
        PagedListView *list = screen->list();
        // The only wait before the searches: once the rows are in, each search below is checked
        // without waiting.
        QTRY_COMPARE(ids(list), (QStringList { "1", "7", "17" }));
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 3 roles"));
        // The rows' "Ver rol" and "Editar rol" stand in a column of their own.
        const int last = list->model()->columnCount() - 1;
        QCOMPARE(list->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("Acciones"));

        screen->searchField()->setText(QStringLiteral("7"));
        QCOMPARE(ids(list), (QStringList { "7", "17" }));
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 2 roles"));
        // The text is not read as a number: "07" is not id 7, and no name or description contains
        // it. With no rows left, the empty label takes the place of the total.
        screen->searchField()->setText(QStringLiteral("07"));
        QCOMPARE(ids(list), QStringList());
        QVERIFY(list->emptyLabel()->isVisibleTo(list));
        QCOMPARE(list->emptyLabel()->text(), QStringLiteral("Sin roles"));
        QVERIFY(!list->totalLabel()->isVisibleTo(list));
        // Found in the description "Noche" of role 17, whatever the letter case.
        screen->searchField()->setText(QStringLiteral("NOCHE"));
        QCOMPARE(ids(list), QStringList { "17" });
        // One request after three searches shows that they filter the rows already loaded and
        // don't ask the server again.
        QCOMPARE(bed.requestsTo("GET", "/api/rol-permisos/roles"), 1);

        // A failed reload keeps the roles and the search.
        bed.reply("GET", "/api/rol-permisos/roles", 500, j(R"({"message": "Caído"})"));
        list->refreshAction()->trigger();
        QTRY_COMPARE(host.toast(), QStringLiteral("Error al obtener roles: ApiException(500): Caído"));
        QCOMPARE(ids(list), QStringList { "17" });

        screen->addAction()->trigger();
        // Row 0 is counted in the filtered list. The "NOCHE" search still stands, so it is role
        // 17, and the paths below must carry 17 and not 1, the first role loaded.
        list->selectRow(0);
        list->rowAction(QStringLiteral("Editar rol"))->trigger();
        list->rowAction(QStringLiteral("Ver rol"))->trigger();
        QTRY_COMPARE(
            host.moves->moves, (QStringList { "open /roles/nuevo", "open /roles/editar/17", "open /roles/ver/17" }));
    }

    void theTablesHeadAndTotalStandOnTheSecondaryColour()
    {
        // The run's theme with a secondary colour of its own, changed while
        // the list is shown, in the dark theme as in the light one.
        ThemeNotifier theme(std::make_shared<MemoryPreferences>());
        // The colour is 0xAARRGGBB: FF is full opacity, and 00, 69, 5C are the red, green and blue
        // compared below.
        theme.setSecondaryColor(0xFF00695C);
        AppShared shared;
        shared.theme = &theme;
        AppShared::install(shared);
        // The run's theme goes with this test, even when a check fails.
        const std::unique_ptr<void, void (*)(void *)> uninstall(
            &theme, [](void *) { AppShared::install(AppShared {}); });
        QVERIFY(bed.signInHolding({ "roles.ver" }));
        bed.reset();
        bed.reply("GET", "/api/rol-permisos/roles", 200, j(kRoles));
        Host host;
        auto *screen = new RolesScreen(service(), bed.session.get(), host.nav(), &host.window);
        screen->resize(1100, 700);
        host.window.show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 3);
        QHeaderView *header = list->table()->horizontalHeader();
        // Samples a pixel three in from the corner of the second section, away from the centred
        // title, so the fill is read and not the text. The position is asked again on each call.
        const auto headerFill
            = [header] { return header->grab().toImage().pixelColor(header->sectionViewportPosition(1) + 3, 3); };
        const auto totalFill = [list] { return list->totalLabel()->grab().toImage().pixelColor(2, 2); };
        QCOMPARE(headerFill(), QColor(0x00, 0x69, 0x5C));
        QCOMPARE(totalFill(), QColor(0x00, 0x69, 0x5C));
        QCOMPARE(header->defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

        theme.toggleTheme();
        theme.setSecondaryColor(0xFFAD1457);
        // Grabbing paints the widget anew, so a header or total that kept its first colour would
        // fail here.
        QCOMPARE(headerFill(), QColor(0xAD, 0x14, 0x57));
        QCOMPARE(totalFill(), QColor(0xAD, 0x14, 0x57));
    }

    void aViewerIsOfferedNeitherCreateNorEdit()
    {
        QVERIFY(bed.signInHolding({ "roles.ver" }));
        bed.reset();
        bed.reply("GET", "/api/rol-permisos/roles", 200, j(kRoles));
        // At this width the list is expected as cards; the catalogue test expects a table at 800.
        Host host(700, 600);
        auto *screen = new RolesScreen(service(), bed.session.get(), host.nav(), &host.window);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        // Create is withheld twice: the action exists but is hidden, and the button is not there
        // at all. On the rows, "Ver rol" is the one action left.
        QVERIFY(!screen->addAction()->isVisible());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("agregarButton")));
        QCOMPARE(screen->list()->rowActionList().size(), 1);
        QVERIFY(screen->list()->rowAction(QStringLiteral("Ver rol")));
        QVERIFY(screen->list()->showsCards());
    }

    void theCatalogueSearchesNamesDescriptionsAndTheId()
    {
        QVERIFY(bed.signInHolding({ "permisos.ver" }));
        bed.reset();
        bed.reply("GET", "/api/rol-permisos/permisos", 200, j(kCatalogo));
        Host host(800, 600);
        auto *screen = new PermisosScreen(service(), &host.window);
        screen->resize(800, 600);
        host.window.show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 5);
        QVERIFY(!list->showsCards());
        // Keeps permission 12 by its id and 40 by its name, "reporte.12".
        screen->searchField()->setText(QStringLiteral("12"));
        QCOMPARE(ids(list), (QStringList { "12", "40" }));
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 2 permisos"));
        screen->searchField()->setText(QStringLiteral("012"));
        QCOMPARE(ids(list), QStringList());
        // The blank is not trimmed here, so it is searched for like any other character. It occurs
        // in "Ver ventas", "Ver compras" and "Ver el inventario", and so keeps 1, 3 and 12.
        screen->searchField()->setText(QStringLiteral(" "));
        QCOMPARE(ids(list), (QStringList { "1", "3", "12" }));
    }

    // Walks one form through three outcomes in turn: update refused, update stored but assignment
    // refused, and both stored. The selection made at the start must survive the two failures,
    // since the later requests are built from it.
    void theEditFormUpdatesThenAssignsTheWholeSelection()
    {
        QVERIFY(bed.signInHolding({ "roles.editar" }));
        bed.reset();
        bed.reply("GET", "/api/rol-permisos/roles/5", 200, j(kRol));
        bed.reply("GET", "/api/rol-permisos/permisos", 200, j(kCatalogo));
        bed.reply("POST", "/api/rol-permisos/roles/update/5", 422, j(R"({"message": "El nombre ya existe"})"));
        Host host;
        auto *screen = new EditarRolScreen(service(), 5, host.nav(), &host.window);
        host.window.show();
        QTRY_VERIFY(screen->isLoaded());
        QCOMPARE(screen->nombre()->text(), QStringLiteral("Bodega"));
        QCOMPARE(screen->descripcion()->toPlainText(), QStringLiteral("Inventario"));
        QCOMPARE(screen->countLabel()->text(), QStringLiteral("Mostrando 5 de 5"));

        // The search hides rows, never the selection.
        screen->searchField()->setText(QStringLiteral("  VENTAS "));
        QCOMPARE(shownPermisos(screen), (QStringList { "ventas.ver", "ventas.crear" }));
        QCOMPARE(screen->countLabel()->text(), QStringLiteral("Mostrando 2 de 5"));
        // setChecked takes a permission id, not a row: 2 is ticked here while only two rows are
        // shown.
        screen->setChecked(2, true);
        screen->searchField()->setText(QStringLiteral("compras"));
        screen->setChecked(3, false);
        screen->searchField()->clear();
        // The role came with 12 and 3. Ticking 2 gives 12, 3, 2 and unticking 3 leaves 12, 2: read
        // order first, later ticks at the end.
        QCOMPARE(screen->seleccion().ids(), (QList<qint64> { 12, 2 }));

        // The description cleared is left out; a refused update assigns nothing.
        screen->descripcion()->setPlainText(QStringLiteral("   "));
        screen->nombre()->setText(QStringLiteral(" Bodega central "));
        screen->form()->saveAction()->trigger();
        // The second press comes before the first reply has been handled and must do nothing,
        // which the single POST expected below confirms.
        screen->form()->saveAction()->trigger();
        QTRY_COMPARE(host.toast(), QStringLiteral("Error al actualizar rol: ApiException(422): El nombre ya existe"));
        QCOMPARE(writes(), QStringList { R"(/api/rol-permisos/roles/update/5 {"nombre":"Bodega central"})" });
        QVERIFY(host.moves->moves.isEmpty());

        // Stored name, failed assignment: the form stays for another press.
        bed.reset();
        bed.reply(
            "POST", "/api/rol-permisos/roles/update/5", 200, j(R"({"data": {"id": 5, "nombre": "Bodega central"}})"));
        bed.reply("POST", "/api/rol-permisos/roles/5/permisos/assign", 422, j(R"({"message": "Permiso inválido"})"));
        screen->form()->saveAction()->trigger();
        QTRY_COMPARE(host.toast(), QStringLiteral("Error al actualizar rol: ApiException(422): Permiso inválido"));
        // The update goes first and the assignment follows its success. The name is sent again
        // although the form was already submitted once, because nothing was stored then.
        QCOMPARE(writes(),
            (QStringList { R"(/api/rol-permisos/roles/update/5 {"nombre":"Bodega central"})",
                R"(/api/rol-permisos/roles/5/permisos/assign {"permisos":[12,2]})" }));

        // Unticking every permission sends an empty list.
        bed.reply("POST", "/api/rol-permisos/roles/5/permisos/assign", 200, j(R"({"message": "ok"})"));
        screen->setChecked(12, false);
        screen->setChecked(2, false);
        // This press repeats both requests; the update reply scripted above still answers, so only
        // the assignment's was replaced. Four POSTs are on record by now, hence the check on the
        // last one alone.
        screen->form()->saveAction()->trigger();
        QTRY_COMPARE(host.moves->moves, QStringList { "back /roles" });
        QCOMPARE(host.toast(), QStringLiteral("Rol actualizado correctamente"));
        QCOMPARE(writes().last(), QStringLiteral(R"(/api/rol-permisos/roles/5/permisos/assign {"permisos":[]})"));
    }

    // Two ways for the catalogue to be unusable: an error status, and a 200 whose data is an
    // object where a list is expected. Reading the second as an empty catalogue would open a form
    // with nothing to tick.
    void aCatalogueThatDidNotComeOffersNothingToSave_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("catalogo");
        QTest::newRow("failed") << 500 << R"({"message": "Caído"})";
        QTest::newRow("not a list") << 200 << R"({"data": {"total": 0}})";
    }
    void aCatalogueThatDidNotComeOffersNothingToSave()
    {
        QFETCH(int, status);
        QFETCH(QString, catalogo);
        QVERIFY(bed.signInHolding({ "roles.editar" }));
        bed.reset();
        bed.reply("GET", "/api/rol-permisos/roles/5", 200, j(kRol));
        bed.reply("GET", "/api/rol-permisos/permisos", status, j(catalogo));
        Host host;
        auto *screen = new EditarRolScreen(service(), 5, host.nav(), &host.window);
        host.window.show();
        // The role itself arrives well in both cases; the catalogue alone is enough to fail the
        // whole load.
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(host.toast().startsWith(QStringLiteral("Error al cargar rol: ")));
        // Saving is tried both through the action and through Ctrl+S. Since a save replaces the
        // role's whole permission set, neither may send anything from a form that never loaded.
        screen->form()->saveAction()->trigger();
        QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(writes(), QStringList());
    }

    // No catalogue is scripted, and the store request is the only POST expected: a new role is
    // created without assigning permissions.
    void theCreateFormSendsTheTrimmedNameAlone()
    {
        QVERIFY(bed.signInHolding({ "roles.crear" }));
        bed.reset();
        bed.reply("POST", "/api/rol-permisos/roles/store", 201, j(R"({"data": {"id": 9, "nombre": "Bodega"}})"));
        Host host;
        auto *screen = new CrearRolScreen(service(), host.nav(), &host.window);
        host.window.show();
        screen->nombre()->setText(QStringLiteral("   "));
        screen->form()->saveAction()->trigger();
        // A name of blanks only is stopped by the form's own check, before a request is made.
        QCOMPARE(screen->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("El nombre es obligatorio"));
        QCOMPARE(writes(), QStringList());
        screen->nombre()->setText(QStringLiteral(" Bodega "));
        screen->descripcion()->setPlainText(QStringLiteral(" \n "));
        screen->form()->saveAction()->trigger();
        QTRY_COMPARE(host.moves->moves, QStringList { "back /roles" });
        QCOMPARE(host.toast(), QStringLiteral("Rol creado correctamente"));
        QCOMPARE(writes(), QStringList { R"(/api/rol-permisos/roles/store {"nombre":"Bodega"})" });
    }

    void theFieldsStandSideBySideFrom720()
    {
        QVERIFY(bed.signInHolding({ "roles.editar" }));
        bed.reset();
        bed.reply("GET", "/api/rol-permisos/roles/5", 200, j(kRol));
        bed.reply("GET", "/api/rol-permisos/permisos", 200, j(kCatalogo));
        Host host;
        auto *screen = new EditarRolScreen(service(), 5, host.nav(), &host.window);
        // The screen sits in no layout, so its own width counts and not the window's 1100. The
        // limit is inclusive: 720 is side by side, 719 is not.
        screen->resize(720, 600);
        host.window.show();
        QTRY_VERIFY(screen->isLoaded());
        QTRY_VERIFY(screen->sideBySide());
        screen->resize(719, 600);
        QTRY_VERIFY(!screen->sideBySide());
    }

    void theRoleViewShowsItsPermissionsAndUsers()
    {
        QVERIFY(bed.signInHolding({ "roles.ver" }));
        bed.reset();
        // The role's reply carries its permissions and users, so this one request fills the card.
        // Names are joined in the order received, and each user reads as name and then email in
        // brackets.
        bed.reply("GET", "/api/rol-permisos/roles/5", 200, j(kRol));
        Host host;
        auto *screen = new VerRolScreen(service(), 5, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->card()->valueOf(QStringLiteral("Nombre")), QStringLiteral("Bodega"));
        QCOMPARE(screen->card()->valueOf(QStringLiteral("Permisos")), QStringLiteral("inventario.ver, compras.ver"));
        QCOMPARE(screen->card()->valueOf(QStringLiteral("Usuarios")), QStringLiteral("Carlos (c@demo.test)"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it, or
// the meta-object code would be missing at link time.
MARVA_TEST_MAIN(TestRolesScreens)
#include "test_roles_screens.moc"
