// The register list, forms and detail: whose registers each user is shown
// and what is asked for, the cells, and what the forms send (ids as text,
// the responsible left out or null, a stored choice kept).
#include "screens/cajas/cajas_screens.h"

#include "screens/flujo_caja/cash_screen_host.h"
#include "support/testbed.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace cajas_screens_test {

// Whole paths are compared, so a record read such as /api/cajas/4 does not count. The queries come
// back in the order the backend recorded them, and the tests compare the full list, so an extra or
// repeated request fails them just as a wrong one does.
QStringList cajasQueries(const Testbed &bed)
{
    QStringList out;
    for (const auto &r : bed.backend.requests()) {
        if (r.method == "GET" && r.path == "/api/cajas")
            out << QString::fromStdString(r.rawQuery);
    }
    return out;
}

// Takes the first POST to the path. When nothing was sent the result is a null string, so the
// comparison with the expected JSON fails instead of reading a missing request.
QString sentBody(const Testbed &bed, const std::string &path)
{
    for (const auto &r : bed.backend.requests()) {
        if (r.method == "POST" && r.path == path)
            return QString::fromStdString(r.body);
    }
    return QString();
}

// The order matters: the create test picks index 1 and expects the id 2 in the body.
const char *const kSucursales = R"({"data": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Norte"}]})";
// The second employee carries "name" instead of "nombre", so finding "Marta" in a form shows that
// both keys are read.
const char *const kEmpleados = R"({"data": [{"id": 2, "nombre": "Carlos"}, {"id": 5, "name": "Marta"}]})";

} // namespace cajas_screens_test

using namespace cajas_screens_test;

// The tests share one bed unless they build their own. Each signs in first and then calls reset(),
// which drops the requests recorded so far; the exact query lists and request counts below depend
// on that order.
class TestCajasScreens : public QObject {
    Q_OBJECT
    Testbed bed;

    std::shared_ptr<CajasServicios> services() { return std::make_shared<CajasServicios>(bed.client); }

private slots:
    void administratorStartsOnHisBranch()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kSucursales));
        // The second record has nothing but its id, so its row exercises the fallbacks: "-" for
        // branch and responsible, "Activa" for a missing state.
        bed.reply("GET", "/api/cajas", 200,
            j(R"({"data": [{"id": 1, "nombre": "Caja 1", "sucursales": {"nombre": "Casa Matriz"},
                "responsable": {"nombre": "Carlos"}}, {"id": 2}], "meta": {"current_page": 1, "last_page": 1, "total": 2}})"));
        CashScreenHost host;
        auto *screen = new CajasScreen(services(), bed.session.get(), Navigator(host.moves), {}, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        // Exactly one request may go out on opening, already narrowed to branch 1. A first
        // unfiltered read followed by a filtered one would fail here.
        QCOMPARE(cajasQueries(bed), QStringList { "page=1&per_page=20&sucursal_id=1" });
        QCOMPARE(screen->sucursalFilter()->currentText(), QStringLiteral("Casa Matriz"));
        JsonTableModel *model = screen->list()->model();
        QCOMPARE(model->text(0, 2), QStringLiteral("Casa Matriz"));
        QCOMPARE(model->text(0, 3), QStringLiteral("Carlos"));
        QCOMPARE(model->text(1, 2), QStringLiteral("-"));
        QCOMPARE(model->text(1, 3), QStringLiteral("-"));
        QCOMPARE(model->text(1, 4), QStringLiteral("Activa"));
        QVERIFY(screen->addAction()->isVisible());

        bed.reset();
        bed.reply("GET", "/api/cajas", 200, j(R"({"data": []})"));
        // Setting the index from code does not emit activated, which Qt reserves for a choice made
        // by the user, so the signal is emitted by hand. Entry 0 stands for no branch, and
        // sucursal_id then disappears from the query.
        screen->sucursalFilter()->setCurrentIndex(0);
        emit screen->sucursalFilter()->activated(0);
        QVERIFY(bed.waitForSettled("GET", "/api/cajas"));
        QCOMPARE(cajasQueries(bed), QStringList { "page=1&per_page=20" });
        screen->list()->searchField()->setText(QStringLiteral("Caja Norte"));
        // The count runs from the last reset: the filter change made the first request, the search
        // makes the second. The space in the text must arrive encoded as %20.
        QVERIFY(bed.waitForSettled("GET", "/api/cajas", 2));
        QCOMPARE(cajasQueries(bed).last(), QStringLiteral("page=1&per_page=20&q=Caja%20Norte"));
    }

    void theNarrowListFoldsItsAddButtonUnderTheFilterButton()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kSucursales));
        bed.reply("GET", "/api/cajas", 200, j(R"({"data": [{"id": 1, "nombre": "Caja 1"}]})"));
        CashScreenHost host;
        auto *screen = new CajasScreen(services(), bed.session.get(), Navigator(host.moves), {}, &host.window);
        host.window.show();
        // The screen itself is resized, not the window. The test fixes 600 as narrow and 1200 as
        // wide and leaves the width where the layout switches open.
        screen->resize(600, 600);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        FiltersPanel *panel = screen->list()->filtersPanel();
        QTRY_VERIFY(!panel->isWide());
        // The button is looked up once and the pointer is used in both layouts. The screen
        // therefore has to move this same button between its places; deleting and rebuilding it
        // would leave the pointer dangling.
        auto *add = screen->findChild<QToolButton *>(QStringLiteral("agregarButton"));
        QVERIFY(add);
        QCOMPARE(add->text(), QStringLiteral("Agregar Caja"));
        QToolButton *options = panel->optionsButton();
        // At first the search with the filter-list button, the add button under them.
        QVERIFY(screen->list()->searchField()->isVisible() && options->isVisible());
        QVERIFY(add->isVisible() && !panel->optionsSection()->isVisible());
        // The flag on: the button inside "Más opciones", closed at first.
        options->click();
        QVERIFY(panel->optionsSection()->isVisible() && !add->isVisible());
        QCOMPARE(panel->optionsSectionToggle()->text(), QStringLiteral("Más opciones"));
        panel->optionsSectionToggle()->click();
        // isVisible() also needs every ancestor to be shown, so it turns true once the section is
        // opened. The ancestor check proves that the button really sits inside the section and not
        // beside it.
        QVERIFY(add->isVisible() && panel->optionsSection()->isAncestorOf(add));
        add->click();
        QCOMPARE(host.moves->moves, QStringList { QStringLiteral("replace /cajas/nueva") });
        // Wide: one row, no filter-list button.
        screen->resize(1200, 700);
        QTRY_VERIFY(panel->isWide());
        QVERIFY(add->isVisible() && !options->isVisible());
    }

    void withoutTheCreatePermissionThereIsNoAddButton()
    {
        // A bed of its own keeps this limited sign-in away from the shared one. It is declared
        // before the host, so it is destroyed after it.
        Testbed own;
        QVERIFY(own.signInHolding({ "cajas.ver" }));
        own.reset();
        own.reply("GET", "/api/cajas", 200, j(R"({"data": []})"));
        CashScreenHost host;
        auto *screen = new CajasScreen(
            std::make_shared<CajasServicios>(own.client), own.session.get(), Navigator(host.moves), {}, &host.window);
        host.window.resize(600, 600);
        host.window.show();
        // The list is empty, so there is no row count to wait for; started() marks the point from
        // which the missing button means something.
        QTRY_VERIFY(screen->started());
        // The action must exist even without the permission, merely hidden, while the button is
        // not built at all.
        QVERIFY(!screen->addAction()->isVisible());
        QVERIFY(!screen->findChild<QToolButton *>(QStringLiteral("agregarButton")));
    }

    // Each row gives the reply to the cashier's first read and the id of the register that should
    // be found in it. The signed-in cashier is matched as employee 2, whether the id comes as text
    // or as a number.
    void aCashierSeesOnlyHisOwnRegister_data()
    {
        QTest::addColumn<QString>("cajas");
        QTest::addColumn<QString>("caja"); // "" when none is his
        QTest::newRow("responsible as text") << R"({"data": [{"id": 3, "responsable_id": "2"}]})"
                                             << "3";
        QTest::newRow("through the responsible's employee id")
            << R"({"data": [{"id": 1, "responsable_id": null, "responsable": {"empleado_id": 2}}]})"
            << "1";
        // The user id is deliberately the same number, 2, so a match on the wrong key would pick
        // register 4 and fail the row.
        QTest::newRow("the responsible's user id plays no part")
            << R"({"data": [{"id": 4, "responsable": {"usuario_id": 2}}]})"
            << "";
        QTest::newRow("another employee's") << R"({"data": [{"id": 5, "responsable_id": 9}]})"
                                            << "";
    }
    // The cashier's list works in two steps: one read of up to 500 registers of his branch to find
    // his own, then the paged list limited to that register by caja_id. With none found, the
    // second step must not happen.
    void aCashierSeesOnlyHisOwnRegister()
    {
        QFETCH(QString, cajas);
        QFETCH(QString, caja);
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
        // The single-use reply answers the lookup; the standing empty one answers the list
        // requests after it.
        bed.backend.replyOnce("GET", "/api/cajas", 200, j(cajas));
        bed.reply("GET", "/api/cajas", 200, j(R"({"data": [], "meta": {}})"));
        CashScreenHost host;
        auto *screen = new CajasScreen(services(), bed.session.get(), Navigator(host.moves), {}, &host.window);
        host.window.show();
        QTRY_VERIFY(screen->started());
        QVERIFY(!screen->sucursalFilter());
        if (caja.isEmpty()) {
            // A request that must not come cannot be waited for, so the event loop runs for 30 ms
            // to give a wrong one the chance to show up.
            QTest::qWait(30);
            QCOMPARE(cajasQueries(bed), QStringList { "page=1&per_page=500&sucursal_id=1" });
            QCOMPARE(screen->list()->totalLabel()->text(), QStringLiteral("Total: 0 cajas"));
            return;
        }
        screen->list()->searchField()->setText(QStringLiteral("x"));
        // Three requests in all: the lookup, the first page and the search. For the row with
        // register 3 the last is page=1&per_page=20&q=x&caja_id=3, so searching must not drop the
        // limit.
        QVERIFY(bed.waitForSettled("GET", "/api/cajas", 3));
        // The parentheses around the list are needed because the preprocessor would otherwise
        // split the macro's arguments at the commas inside the braces.
        QCOMPARE(cajasQueries(bed),
            (QStringList { "page=1&per_page=500&sucursal_id=1", "page=1&per_page=20&caja_id=" + caja,
                "page=1&per_page=20&q=x&caja_id=" + caja }));
    }

    void createSendsIdsAsTextAndLeavesOutNoResponsible()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kSucursales));
        bed.reply("GET", "/api/empleados", 200, j(kEmpleados));
        bed.reply("POST", "/api/cajas/store", 201, j(R"({"message": "Caja creada", "data": {"id": 9}})"));
        CashScreenHost host;
        auto *form = new CrearCajaScreen(services(), Navigator(host.moves), &host.window);
        host.window.show();
        auto *sucursal = qobject_cast<QComboBox *>(form->field(QStringLiteral("sucursal_id")));
        QTRY_COMPARE(sucursal->count(), 2);
        auto *responsable = qobject_cast<QComboBox *>(form->field(QStringLiteral("responsable_id")));
        auto *estado = qobject_cast<QComboBox *>(form->field(QStringLiteral("estado")));
        QCOMPARE(sucursal->count(), 2);
        // Entry 0 means nobody, which shifts the employees by one: Marta, second in the reply, is
        // at index 2. The branch box has no such entry, hence its count of 2.
        QCOMPARE(responsable->itemText(0), QStringLiteral("Sin responsable asignado"));
        QCOMPARE(responsable->itemText(2), QStringLiteral("Marta"));
        QCOMPARE(estado->currentText(), QStringLiteral("Activa"));
        QCOMPARE(bed.backend.requests().front().path, std::string("/api/sucursales"));

        auto *nombre = qobject_cast<QLineEdit *>(form->field(QStringLiteral("nombre")));
        // Blanks are not an empty string, so this error shows that the name is trimmed before it
        // is checked. The branch error shows that loading the branches does not preselect one.
        nombre->setText(QStringLiteral("   "));
        form->form()->saveAction()->trigger();
        QCOMPARE(form->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Requerido"));
        QCOMPARE(form->form()->errorOf(QStringLiteral("sucursal_id")), QStringLiteral("Seleccione una sucursal"));
        QCOMPARE(bed.requestsTo("POST", "/api/cajas/store"), 0);

        nombre->setText(QStringLiteral("  Caja Sur "));
        sucursal->setCurrentIndex(1);
        form->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/cajas/store"));
        // The body is compared as text, so key order counts too. The name arrives trimmed, index 1
        // becomes the id "2" as a string, and responsable_id is absent altogether, unlike in the
        // edit form.
        QCOMPARE(sentBody(bed, "/api/cajas/store"),
            QStringLiteral(R"({"nombre":"Caja Sur","sucursal_id":"2","estado":"Activa"})"));
        QTRY_COMPARE(host.moves->moves.size(), 1);
        QVERIFY(host.moves->moves.first().startsWith(QStringLiteral("replace /cajas")));
    }

    void editKeepsAStoredChoiceAndSendsNoResponsibleAsNull()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kSucursales));
        bed.reply("GET", "/api/empleados", 200, j(kEmpleados));
        // Its branch is not among the first ten; no state stored.
        bed.reply("GET", "/api/cajas/4", 200, j(R"({"id": 4, "nombre": "Caja 4", "sucursal": {"id": 33},
            "responsable_id": 5})"));
        bed.reply("POST", "/api/cajas/update/4", 200, j(R"({"message": "Caja actualizada"})"));
        CashScreenHost host;
        auto *form = new EditarCajaScreen(services(), 4, Navigator(host.moves), &host.window);
        host.window.show();
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        // The form reads its record by id and must not ask for the list of registers.
        QCOMPARE(cajasQueries(bed), QStringList {});
        auto *sucursal = qobject_cast<QComboBox *>(form->field(QStringLiteral("sucursal_id")));
        auto *responsable = qobject_cast<QComboBox *>(form->field(QStringLiteral("responsable_id")));
        auto *estado = qobject_cast<QComboBox *>(form->field(QStringLiteral("estado")));
        // Branch 33 is not among the loaded ones, so nothing is selected. The form still has to
        // remember it, because saving without touching the box must send "33" back and not an
        // empty branch.
        QCOMPARE(sucursal->currentIndex(), -1);
        QCOMPARE(responsable->currentText(), QStringLiteral("Marta"));
        QCOMPARE(estado->currentText(), QStringLiteral("Activa"));
        // Going back to entry 0 has to clear the stored responsible, so the update sends an
        // explicit null where the create form leaves the key out.
        responsable->setCurrentIndex(0);
        form->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/cajas/update/4"));
        QCOMPARE(sentBody(bed, "/api/cajas/update/4"),
            QStringLiteral(R"({"nombre":"Caja 4","sucursal_id":"33","estado":"Activa","responsable_id":null})"));
    }

    void editCannotBeSavedUntilItsRecordWasRead()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/sucursales", 200, j(kSucursales));
        // The employees fail, and the record is then never requested, as the last check shows: the
        // choices are read before the record. Saving in this state must send nothing, since the
        // form holds no stored values to send back.
        bed.reply("GET", "/api/empleados", 500, j(R"({"message": "caído"})"));
        CashScreenHost host;
        auto *form = new EditarCajaScreen(services(), 4, Navigator(host.moves), &host.window);
        host.window.show();
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(form->stack()->failureMessage().startsWith(QStringLiteral("Error al cargar: ")));
        form->form()->saveAction()->trigger();
        QCOMPARE(bed.requestsTo("POST", "/api/cajas/update/4"), 0);
        QCOMPARE(bed.requestsTo("GET", "/api/cajas/4"), 0);
    }

    void detailShowsTheRegister()
    {
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        bed.reply("GET", "/api/cajas/4", 200, j(R"({"id": 4, "nombre": "Caja 4", "sucursales": {"nombre": "Norte"},
            "responsable": {"name": "Marta"}})"));
        CashScreenHost host;
        auto *detail = new VerCajaScreen(services(), bed.session.get(), 4, Navigator(host.moves), &host.window);
        host.window.show();
        QTRY_COMPARE(detail->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(detail->heading()->text(), QStringLiteral("Caja 4"));
        QStringList texts;
        // The labels are gathered without regard to position. The search below compares whole
        // texts, so "4" needs a label of its own and is not satisfied by the heading text "Caja
        // 4"; the "-" stands for a value the record lacks.
        for (QLabel *label : detail->card()->findChildren<QLabel *>())
            texts << label->text();
        for (const char *text : { "4", "Norte", "Marta", "-" })
            QVERIFY2(texts.contains(QLatin1String(text)), qPrintable(texts.join('|')));
        QVERIFY(!detail->editAction() || !detail->editAction()->isVisible());

        bed.reset();
        bed.reply("GET", "/api/cajas/5", 404, j(R"({"message": "Caja no encontrada."})"));
        auto *missing = new VerCajaScreen(services(), bed.session.get(), 5, Navigator(host.moves), &host.window);
        // The window is already visible, and Qt does not show a child added to a visible parent by
        // itself, so this screen needs its own show().
        missing->show();
        QTRY_COMPARE(missing->stack()->state(), LoadStateStack::State::Failed);
        // The screen puts its own wording in place of the message the 404 reply carried.
        QCOMPARE(missing->stack()->failureMessage(), QStringLiteral("No se encontró la caja"));
    }
};

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in a source file, so its moc output has to be included below,
// after the definition it refers to.
MARVA_TEST_MAIN(TestCajasScreens)
#include "test_cajas_screens.moc"
