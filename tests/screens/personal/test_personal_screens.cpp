// The personnel screens over scripted replies: the whole lists searched on
// the client and narrowed to one employee, the bodies the forms send (keys
// left out, "fecha_fin" left out on create and null on edit), the checks of
// the deduction form, edit forms that could not read their record, the
// contract and attendance forms reading what they edit, the payroll's
// generation and its detail.
#include "core/auth_service.h"
#include "screens/personal/personal_campos.h"
#include "screens/personal/personal_screens.h"
#include "support/card_menu.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

using Describe = ModuleDescription (*)(const PersonalServicios &, const PersonalContexto &);

} // namespace

// One Testbed, signed in once as admin, serves the cases, and most of them follow one path: script
// the replies, build a screen or a module description, wait with QTRY for the load, act, then
// compare the last request body, the toast or the recorded moves. Replies are scripted before the
// screen is built because the lists and forms load without being shown. nav() swaps m_moves on
// each call, so a move has to be checked before the next screen is built.
class TestPersonalScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the cases. The sign-in outlives the reset done in init(), since later cases
    // still read the user from m_bed.session. A failed QVERIFY returns at once, so the toast host
    // is then not set.
    void initTestCase()
    {
        QVERIFY(m_bed.signInAs("admin"));
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    // The host pointer is withdrawn while the widget still exists; m_host is destroyed only with
    // the test object.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // QtTest calls this before each case and again before each data row. Dismissing the toast
    // matters because many cases read ToastService::current(), and one left from the row before
    // could satisfy them.
    void init()
    {
        m_bed.reset();
        ToastService::dismiss();
    }

    void searchesTheWholeListOnTheClient()
    {
        // The second record has a text id and a text department, the third a blank name, and the
        // last entry is a bare number, so one reply covers the malformed shapes the list has to
        // survive.
        m_bed.reply("GET", "/api/puestos", 200, j(R"({"data": [
            {"id": 1, "nombre": "Gerente", "descripcion": null, "departamento": {"id": 1, "nombre": "Ventas"}},
            {"id": "x", "nombre": "Café", "descripcion": "Barra", "departamento": "Ventas"},
            {"id": 3, "nombre": "", "descripcion": "Sin nombre", "departamento": {"id": 2, "nombre": "Cocina"}},
            7]})"));
        PuestosScreen screen(servicios(), m_bed.session.get(), nav());
        PagedListView *list = screen.list();
        QTRY_COMPARE(list->model()->rowCount(), 3); // what is not an object is skipped
        QCOMPARE(list->model()->text(1, 0), QStringLiteral("-")); // no whole-number id
        QCOMPARE(list->model()->text(1, 2), QStringLiteral("-")); // a department that is no object
        QCOMPARE(list->model()->text(2, 1), QStringLiteral("-"));

        // "VENTAS" finds only the first row, through the name inside its department object,
        // although the second row carries the same word as plain text. "cafe" does not find
        // "Café", and a search of blanks trims to nothing and keeps all three rows.
        const QList<std::pair<QString, int>> searches = {
            { QStringLiteral("  VENTAS "), 1 }, // trimmed, either case; the text department is not searched
            { QStringLiteral("barra"), 1 },
            { QStringLiteral("cafe"), 0 }, // accents count
            { QStringLiteral("   "), 3 },
        };
        for (const auto &[typed, rows] : searches) {
            // The count is compared straight after setText, without a wait, so the narrowing has
            // to happen synchronously; a delayed search would fail here.
            list->searchField()->setText(typed);
            QCOMPARE(list->model()->rowCount(), rows);
        }
        list->searchField()->setText(QStringLiteral("nada"));
        QCOMPARE(list->emptyLabel()->text(), QStringLiteral("Sin puestos"));
        // The one request is the first load, after five different searches.
        QCOMPARE(m_bed.requestsTo("GET", "/api/puestos"), 1); // searching asks nothing
        // The delete question takes the name from the record it is given, so it can be checked on
        // the module description without a screen.
        QCOMPARE(departamentosModulo(servicios()).texts.confirmFor(j(R"({"nombre": "Ventas"})")),
            QStringLiteral("¿Seguro que deseas eliminar \"Ventas\"?"));
    }

    void titlesANamelessCardByItsId()
    {
        // Three titles are covered: no name with an id gives "Departamento #4", a name is used as
        // it is, and no name with an unreadable id leaves nothing after the "#".
        m_bed.reply("GET", "/api/departamentos", 200,
            j(R"([{"id": 4, "nombre": ""}, {"id": 5, "nombre": "Ventas"}, {"id": "x", "nombre": ""}])"));
        m_bed.reply("GET", "/api/puestos", 200, j(R"([{"id": 8, "nombre": ""}])"));
        DepartamentosScreen departamentos(servicios(), m_bed.session.get(), nav());
        PuestosScreen puestos(servicios(), m_bed.session.get(), nav());
        QTRY_COMPARE(departamentos.list()->model()->rowCount(), 3);
        QTRY_COMPARE(puestos.list()->model()->rowCount(), 1);
        // Asks the card delegate directly for the title of a row, through the index of its first
        // column, so the cards need not be on screen.
        const auto title = [](ModuleListScreen &screen, int row) {
            return screen.list()->cardDelegate()->titleOf(screen.list()->model()->index(row, 0));
        };
        QCOMPARE(title(departamentos, 0), QStringLiteral("Departamento #4"));
        QCOMPARE(title(departamentos, 1), QStringLiteral("Ventas"));
        QCOMPARE(title(departamentos, 2), QStringLiteral("Departamento #"));
        QCOMPARE(departamentos.list()->model()->text(0, 1), QStringLiteral("-")); // the table keeps its dash
        QCOMPARE(title(puestos, 0), QStringLiteral("Puesto #8"));
    }

    // At the narrowest width that shows the tables, every list's row
    // commands are whole inside it, without scrolling sideways to reach them.
    void theCommandsShowWholeAt800()
    {
        // Resizes and shows the screen, then waits until all the conditions hold together: the
        // table is visible, its single row has loaded, nothing overflows sideways and the footer
        // is hidden. It gives false when the wait runs out, so the QVERIFY at the call names the
        // screen that failed.
        const auto reachable = [](ModuleListScreen &screen) {
            screen.resize(800, 600);
            screen.show();
            QTableView *table = screen.list()->table();
            return QTest::qWaitFor([&] {
                return table->isVisible() && screen.list()->model()->rowCount() == 1
                    && testsupport::sidewaysOverflow(table).isEmpty() && !screen.list()->footer()->isVisible();
            });
        };
        m_bed.reply("GET", "/api/contratos", 200,
            j(R"([{"id": 1, "empleado": {"id": 7, "nombre": "Ana", "apellido": "Paz"}, "salario": "15000.00"}])"));
        m_bed.reply("GET", "/api/asistencias", 200, j(R"([{"id": 1, "empleado": {"id": 7, "nombre": "Ana"}}])"));
        m_bed.reply("GET", "/api/vacaciones", 200, j(R"([{"id": 1, "empleado": {"id": 7, "nombre": "Ana"}}])"));
        m_bed.reply("GET", "/api/planillas", 200, j(R"([{"id": 1, "fecha_inicio": "2026-12-01"}])"));
        ContratosScreen contratos(servicios(), m_bed.session.get(), nav());
        QVERIFY(reachable(contratos));
        AsistenciasScreen asistencias(servicios(), m_bed.session.get(), nav());
        QVERIFY(reachable(asistencias));
        VacacionesScreen vacaciones(servicios(), m_bed.session.get(), nav());
        QVERIFY(reachable(vacaciones));
        PlanillasScreen planillas(servicios(), m_bed.session.get(), nav());
        QVERIFY(reachable(planillas));
        // Narrower still, the records stay a table.
        contratos.resize(600, 600);
        // The filters panel leaving its wide form shows that the 600 pixel layout has been
        // applied; only then does it mean something that the table is still visible and the cards
        // are not.
        QTRY_VERIFY(!contratos.list()->filtersPanel()->isWide());
        QVERIFY(contratos.list()->table()->isVisible() && !contratos.list()->cards()->isVisible());
    }

    // "Editar" stays in the department and position tables, greyed for a
    // user who may not edit, and is left out of their card menus; a record
    // without an id has every command greyed, in the table and the menu.
    void theCardMenusLeaveOutWhatTheUserMayNotDo_data()
    {
        // Each module is run with and without the edit permission. The module name is also the
        // last part of the API path and the prefix of the permission names.
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("edit");
        QTest::newRow("departments, may edit") << "departamentos" << true;
        QTest::newRow("departments, may not edit") << "departamentos" << false;
        QTest::newRow("positions, may edit") << "puestos" << true;
        QTest::newRow("positions, may not edit") << "puestos" << false;
    }
    void theCardMenusLeaveOutWhatTheUserMayNotDo()
    {
        QFETCH(QString, module);
        QFETCH(bool, edit);
        // A separate Testbed is signed in with just these permissions, which leaves the admin
        // session of m_bed untouched for the other cases.
        Testbed bed;
        // For "departamentos" this gives "departamentos.ver" and "departamentos.eliminar";
        // "departamentos.editar" is added only in the rows that may edit.
        QStringList permissions { module + QStringLiteral(".ver"), module + QStringLiteral(".eliminar") };
        if (edit)
            permissions << module + QStringLiteral(".editar");
        QVERIFY(bed.signInHolding(permissions));
        bed.reply("GET", "/api/" + module.toStdString(), 200,
            j(R"([{"id": 4, "nombre": "Ventas"}, {"id": "x", "nombre": "Caja"}])"));
        const PersonalServicios s = PersonalServicios::sobre(bed.client);
        std::unique_ptr<ModuleListScreen> screen;
        if (module == QLatin1String("departamentos"))
            screen = std::make_unique<DepartamentosScreen>(s, bed.session.get(), nav());
        else
            screen = std::make_unique<PuestosScreen>(s, bed.session.get(), nav());
        screen->resize(1000, 600);
        screen->show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        const QStringList commands { QStringLiteral("Ver"), QStringLiteral("Editar"), QStringLiteral("Eliminar") };
        // Row 0 has the id 4, so its commands are enabled except "Editar" without the permission.
        // Row 1 has the id "x", so all of them are disabled whatever the user holds. The action
        // must exist in either case, because the table greys a command rather than dropping it.
        for (int row = 0; row < 2; ++row) {
            list->selectRow(row);
            for (const QString &command : commands) {
                QAction *action = list->rowAction(command);
                QVERIFY2(action, qPrintable(command));
                QCOMPARE(action->isEnabled(), row == 0 && (edit || command != QLatin1String("Editar")));
            }
        }

        // At 600 pixels these two modules change from the table to cards, and the card menus can
        // only be read once the cards are visible.
        screen->resize(600, 600);
        QTRY_VERIFY(list->cards()->isVisible());
        using Entries = QList<std::pair<QString, bool>>;
        // Each entry pairs a command with whether it is enabled. A missing permission removes
        // "Editar" from the list, while a missing id keeps the entry and turns its flag to false.
        const Entries withId = edit ? Entries { { "Ver", true }, { "Editar", true }, { "Eliminar", true } }
                                    : Entries { { "Ver", true }, { "Eliminar", true } };
        const Entries withoutId = edit ? Entries { { "Ver", false }, { "Editar", false }, { "Eliminar", false } }
                                       : Entries { { "Ver", false }, { "Eliminar", false } };
        QCOMPARE(testsupport::cardMenuEntries(list, 0), withId);
        QCOMPARE(testsupport::cardMenuEntries(list, 1), withoutId);
        // Reading the menus and selecting rows must not navigate. nav() was called once in this
        // case, so m_moves belongs to this screen.
        QVERIFY(m_moves->moves.isEmpty());
    }

    // A record list's row without an id has an empty "Acciones" cell: its
    // commands are neither drawn nor run.
    void aRecordWithoutAnIdHasAnEmptyActionsCell()
    {
        m_bed.reply("GET", "/api/beneficios", 200,
            j(R"([{"id": 1, "nombre": "Bono", "monto": "100"}, {"id": "uno", "nombre": "Prima", "monto": "50"}])"));
        BeneficiosScreen screen(servicios(), m_bed.session.get(), nav());
        screen.resize(1000, 600);
        screen.show();
        PagedListView *list = screen.list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QTableView *table = list->table();
        QTRY_VERIFY(table->isVisible());
        // "Acciones" is the last column of the model, whatever number of data columns stands
        // before it.
        const int actions = list->model()->columnCount() - 1;
        // The colours drawn inside a row's "Acciones" cell.
        const auto inks = [table, list, actions](int row) {
            const QRect cell = table->visualRect(list->model()->index(row, actions)).adjusted(2, 2, -2, -2);
            const QImage image = table->viewport()->grab(cell).toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            return colours.size();
        };
        QVERIFY(inks(0) > 1); // "Ver", "Editar" and "Eliminar" are drawn there
        QCOMPARE(inks(1), 1);
        list->selectRow(1);
        // Selecting the row makes the row actions apply to it; without a whole-number id each of
        // them must be disabled.
        for (QAction *action : list->rowActionList())
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        // Return on the selected row is tried as well, since the keyboard could otherwise open a
        // record that has no id to open.
        QTest::keyClick(table, Qt::Key_Return);
        // The check that follows expects nothing to have happened and would pass at once, so
        // pending events get 50 ms to produce a wrong move first.
        QTest::qWait(50);
        QVERIFY(m_moves->moves.isEmpty());
    }

    void narrowsAListToOneEmployee()
    {
        // For employee 7 the first contract matches by its text id "7", and the second, which has
        // no "empleado_id", by the id inside "empleado". The third is dropped because its
        // "empleado_id" is present but unreadable, even though its nested id is 7. The fourth
        // belongs to employee 8, so two rows remain.
        m_bed.reply("GET", "/api/contratos", 200, j(R"([
            {"id": 1, "empleado_id": "7", "empleado": {"id": 7, "nombre": "Ana", "apellido": "Paz"},
             "puesto": {"name": "Cajera"}, "fecha_inicio": "2024-05-01", "fecha_fin": null},
            {"id": 2, "empleado": {"id": 7, "nombre": "Ana"}, "fecha_inicio": "2024-06-01T10:00:00Z",
             "fecha_final": "2024-12-31"},
            {"id": 3, "empleado_id": "x", "empleado": {"id": 7}},
            {"id": 4, "empleado_id": 8, "empleado": {"id": 8, "nombre": "Luis"}}])"));
        ContratosScreen screen(servicios(), m_bed.session.get(), nav(), 7);
        PagedListView *list = screen.list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // The full name shown for the filter is found in the loaded contracts; the screen was
        // given only the number 7.
        QCOMPARE(screen.filtro()->text(), QStringLiteral("Filtrado por empleado: Ana Paz"));
        QCOMPARE(list->model()->text(0, 1), QStringLiteral("Ana Paz"));
        QCOMPARE(list->model()->text(0, 2), QStringLiteral("Cajera"));
        // A null end date shows as "Indefinido". The second contract has its end under
        // "fecha_final", which is read too, and the time part of its start is dropped.
        QCOMPARE(list->model()->text(0, 3), QStringLiteral("01/05/2024\nIndefinido"));
        QCOMPARE(list->model()->text(1, 3), QStringLiteral("01/06/2024\n31/12/2024"));
        // The start date is searched as the backend wrote it.
        list->searchField()->setText(QStringLiteral("2024-05"));
        QCOMPARE(list->model()->rowCount(), 1);
        list->searchField()->setText(QStringLiteral("05/2024"));
        QCOMPARE(list->model()->rowCount(), 0);

        // Adding from a filtered list carries the employee into the new contract's route. Removing
        // the filter replaces the route instead of opening another one. Both are compared here
        // because the next nav() call starts a new record.
        screen.addAction()->trigger();
        screen.quitarFiltro()->click();
        QCOMPARE(m_moves->moves,
            (QStringList {
                QStringLiteral("open /contratos/nuevo?empleado_id=7"), QStringLiteral("replace /contratos") }));

        // None of the contracts belongs to employee 12, so there is no name to show and the label
        // falls back to the number.
        ContratosScreen nobody(servicios(), m_bed.session.get(), nav(), 12);
        // The first screen made one request, so the second settled reply is this screen's. Without
        // the wait, the check for zero rows could pass before anything had loaded.
        QTRY_COMPARE(m_bed.settled("GET", "/api/contratos"), 2);
        QTRY_COMPARE(nobody.filtro()->text(), QStringLiteral("Filtrado por empleado: #12"));
        QCOMPARE(nobody.list()->model()->rowCount(), 0);
        QCOMPARE(nobody.list()->emptyLabel()->text(), QStringLiteral("No hay contratos para mostrar."));
    }

    // "module" is an index into the array of describe functions in the test below, and "edit"
    // chooses update on record 4 over create. "body" is compared as text, so the order of the keys
    // and the form of the numbers, such as 15000.0, count as well.
    void sendsTheBodiesOfTheForms_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("values"); // the form's values as typed, as JSON
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addRow("department, blank description left out")
            << 0 << false << R"({"nombre": "  Bodega ", "descripcion": "   ", "activo": false})"
            << "/api/departamentos/store"
            << R"({"nombre":"Bodega","activo":false})";
        // The same empty "fecha_fin" gives different bodies: here the key is left out, while in
        // the edited contract below it is sent as null. The ids typed as text go out as numbers.
        QTest::addRow("contract created without an end")
            << 2 << false << R"({"empleado_id": "5", "puesto_id": "2", "moneda_id": "1", "fecha_inicio": "2025-03-07",
                  "fecha_fin": "", "salario": "15000", "tipo_contrato": "Indefinido", "jornada": "Completa"})"
            << "/api/contratos/store"
            << R"({"empleado_id":5,"puesto_id":2,"fecha_inicio":"2025-03-07","salario":15000.0,)"
               R"("tipo_contrato":"Indefinido","jornada":"Completa","moneda_id":1})";
        QTest::addRow("contract edited without an end: null, no employee")
            << 2 << true << R"({"empleado_id": "5", "puesto_id": "2", "moneda_id": "1", "fecha_inicio": "2025-03-07",
                  "fecha_fin": "", "salario": "15000.5", "tipo_contrato": "Plazo", "jornada": "Media"})"
            << "/api/contratos/update/4"
            << R"({"puesto_id":2,"fecha_inicio":"2025-03-07","fecha_fin":null,"salario":15000.5,)"
               R"("tipo_contrato":"Plazo","jornada":"Media","moneda_id":1})";
        // Empty times are left out of the body altogether, neither sent as empty text nor as null.
        QTest::addRow("attendance without times")
            << 3 << false << R"({"empleado_id": "5", "fecha": "2025-03-07", "hora_entrada": "", "hora_salida": "",
                  "estado": "presente"})"
            << "/api/asistencias/store"
            << R"({"empleado_id":5,"fecha":"2025-03-07","estado":"presente"})";
        QTest::addRow("attendance edited with an entry only")
            << 3 << true << R"({"empleado_id": "5", "fecha": "2025-03-07", "hora_entrada": "08:05",
                  "hora_salida": "", "estado": "otro"})"
            << "/api/asistencias/update/4"
            << R"({"fecha":"2025-03-07","hora_entrada":"08:05","estado":"otro"})";
        // The end lies before the start and is still sent as typed; building the body does not
        // compare the dates.
        QTest::addRow("vacation, blank comments left out")
            << 4 << false << R"({"empleado_id": "5", "fecha_inicio": "2025-03-07", "fecha_fin": "2025-03-01",
                  "estado": "Solicitada", "comentarios": "  "})"
            << "/api/vacaciones/store"
            << R"({"empleado_id":5,"fecha_inicio":"2025-03-07","fecha_fin":"2025-03-01","estado":"Solicitada"})";
        QTest::addRow("vacation edited, comments trimmed")
            << 4 << true << R"({"fecha_inicio": "2025-03-07", "fecha_fin": "2025-03-09", "estado": "Aprobada",
                  "comentarios": " viaje "})"
            << "/api/vacaciones/update/4"
            << R"({"fecha_inicio":"2025-03-07","fecha_fin":"2025-03-09","estado":"Aprobada","comentarios":"viaje"})";
        QTest::addRow("deduction with a percentage only")
            << 5 << false << R"({"nombre": "Cuota", "porcentaje": "12.5", "monto_fijo": "", "activo": true})"
            << "/api/deducciones/store"
            << R"({"nombre":"Cuota","porcentaje":12.5,"activo":true})";
        // A percentage of one blank counts as empty and its key is left out, not sent as null. The
        // amount " 25 " is trimmed and becomes 25.0.
        QTest::addRow("deduction edited, the emptied percentage left out")
            << 5 << true << R"({"nombre": "Cuota", "porcentaje": " ", "monto_fijo": " 25 ", "activo": false})"
            << "/api/deducciones/update/4"
            << R"({"nombre":"Cuota","monto_fijo":25.0,"activo":false})";
        QTest::addRow("benefit with a negative amount")
            << 6 << false << R"({"nombre": "Ajuste", "monto": "-1", "activo": true})"
            << "/api/beneficios/store"
            << R"({"nombre":"Ajuste","monto":-1.0,"activo":true})";
    }
    // Calls create or update of the module description directly, with no form in between. The
    // checks a form runs before saving therefore play no part, and a row shows only how values
    // become a request.
    void sendsTheBodiesOfTheForms()
    {
        QFETCH(int, module);
        QFETCH(bool, edit);
        QFETCH(QString, values);
        QFETCH(QString, path);
        // The order is what the "module" numbers of the data rows refer to, from 0 for departments
        // to 7 for payrolls. Moving an entry would silently run rows against another module.
        const Describe describe[] = { departamentosModulo, puestosModulo, contratosModulo, asistenciasModulo,
            vacacionesModulo, deduccionesModulo, beneficiosModulo, planillasModulo };
        const ModuleDescription m
            = describe[module](servicios(), { .id = edit ? std::optional<qint64>(4) : std::nullopt });
        ModuleValues v;
        const Json typed = j(values.toStdString());
        // Booleans are passed on as booleans, as a check box would give them, and everything else
        // is read as a string. Numbers in the "values" column therefore have to be written in
        // quotes.
        for (auto it = typed.begin(); it != typed.end(); ++it)
            v.set(QString::fromStdString(it.key()),
                it->is_boolean() ? QVariant(it->get<bool>())
                                 : QVariant(QString::fromStdString(it->get<std::string>())));
        m_bed.reply("POST", path.toStdString(), 200, j(R"({"data": {"id": 4}})"));
        runTask(edit ? m.calls.update(4, v) : m.calls.create(v));
        // The path is compared before the body, so a request sent to the wrong address is reported
        // as such.
        QCOMPARE(QString::fromStdString(m_bed.last().path), path);
        QTEST(m_bed.lastBody(), "body");
    }

    // The typed percentage and amount come first, then the expected error under each field and the
    // expected toast. Three empty expectations mean that the form must be sent.
    void checksTheDeductionBeforeSending_data()
    {
        QTest::addColumn<QString>("porcentaje");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("porcentajeError");
        QTest::addColumn<QString>("montoError");
        QTest::addColumn<QString>("toast");
        // Both ends of the range are accepted: 0 here and 100 in the next row, while 100.01 and
        // -0.5 are refused further down.
        QTest::addRow("0 passes") << "0"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
        QTest::addRow("100 passes") << "100"
                                    << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::addRow("both sent") << "12.5"
                                   << "3"
                                   << ""
                                   << ""
                                   << "";
        QTest::addRow("above 100") << "100.01"
                                   << ""
                                   << "Debe estar entre 0 y 100"
                                   << ""
                                   << "";
        QTest::addRow("below 0") << "-0.5"
                                 << ""
                                 << "Debe estar entre 0 y 100"
                                 << ""
                                 << "";
        // A decimal comma makes the text unreadable as a number, which has its own message,
        // different from the one for a number out of range.
        QTest::addRow("comma") << "12,5"
                               << ""
                               << "Porcentaje inválido"
                               << ""
                               << "";
        QTest::addRow("negative amount") << ""
                                         << "-1"
                                         << ""
                                         << "Debe ser >= 0"
                                         << "";
        QTest::addRow("amount not a number") << ""
                                             << "abc"
                                             << ""
                                             << "Monto inválido"
                                             << "";
        // Having neither value is no fault of a single field, so it is told in a toast and both
        // field errors stay empty.
        QTest::addRow("neither") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "Debe definir porcentaje o monto fijo";
        QTest::addRow("blanks only") << "  "
                                     << " "
                                     << ""
                                     << ""
                                     << "Debe definir porcentaje o monto fijo";
    }
    // Goes through the form's save action, so the field checks, the check of the whole form and
    // the sending run in the order the user meets them.
    void checksTheDeductionBeforeSending()
    {
        QFETCH(QString, porcentaje);
        QFETCH(QString, monto);
        QFETCH(QString, porcentajeError);
        QFETCH(QString, montoError);
        QFETCH(QString, toast);
        m_bed.reply("POST", "/api/deducciones/store", 201, j(R"({"data": {"id": 9}})"));
        ModuleFormScreen screen(deduccionesModulo(servicios()), std::nullopt, nav());
        line(screen, "nombre")->setText(QStringLiteral("Cuota"));
        line(screen, "porcentaje")->setText(porcentaje);
        line(screen, "monto_fijo")->setText(monto);
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("porcentaje")), porcentajeError);
        QCOMPARE(screen.form()->errorOf(QStringLiteral("monto_fijo")), montoError);
        // Derived from the expectations of the row: with no field error and no toast expected, the
        // deduction has to reach the server.
        const bool sent = porcentajeError.isEmpty() && montoError.isEmpty() && toast.isEmpty();
        if (!toast.isEmpty()) {
            QVERIFY(ToastService::current());
            QCOMPARE(ToastService::current()->text, toast);
        }
        // The success toast comes only after the reply, so the request is awaited first. The
        // conditional gives an empty text while there is no toast, which keeps the retried
        // comparison from using a null pointer.
        if (sent) {
            QVERIFY(m_bed.waitForSettled("POST", "/api/deducciones/store"));
            QTRY_COMPARE(ToastService::current() ? ToastService::current()->text : QString(),
                QStringLiteral("Deducción creada"));
        }
        // Counts both ways: exactly one request for a valid form, and none for a refused one.
        QCOMPARE(m_bed.requestsTo("POST", "/api/deducciones/store"), sent ? 1 : 0);
    }

    // Each row gives the module's index, the path its record is read from and the start of the
    // message shown when that reading fails.
    void anEditFormThatCouldNotReadSavesNothing_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addRow("department") << 0 << "/api/departamentos/5"
                                    << "Error cargando departamento: ";
        QTest::addRow("position") << 1 << "/api/puestos/5"
                                  << "Error cargando puesto: ";
        QTest::addRow("deduction") << 5 << "/api/deducciones/5"
                                   << "Error cargando deducción: ";
        QTest::addRow("benefit") << 6 << "/api/beneficios/5"
                                 << "Error cargando beneficio: ";
        QTest::addRow("payroll") << 7 << "/api/planillas/5"
                                 << "Error cargando planilla: ";
    }
    void anEditFormThatCouldNotReadSavesNothing()
    {
        QFETCH(int, module);
        QFETCH(QString, path);
        QFETCH(QString, message);
        const Describe describe[] = { departamentosModulo, puestosModulo, contratosModulo, asistenciasModulo,
            vacacionesModulo, deduccionesModulo, beneficiosModulo, planillasModulo };
        // The position form fills its department list from this reply, so in that row only the
        // reading of the record fails.
        m_bed.reply("GET", "/api/departamentos", 200, j(R"([{"id": 1, "nombre": "Ventas"}])"));
        m_bed.reply("GET", path.toStdString(), 500, j(R"({"message": "caído"})"));
        ModuleFormScreen screen(describe[module](servicios(), { .id = 5 }), 5, nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        // Only the beginning is compared, as the reason for the failure follows the colon.
        QVERIFY(screen.stack()->failureMessage().startsWith(message));
        QVERIFY(screen.stack()->retryButton()->isVisibleTo(screen.stack()));
        QVERIFY(!screen.form()->saveAction()->isEnabled());
        // The action is triggered although it is disabled, to show that no update goes out even
        // then. Saving here would send a form that was never filled with the record.
        screen.form()->saveAction()->trigger();
        // Sections 0 to 2 of "/api/puestos/5" are the empty part before the first slash, "api" and
        // "puestos". The result is "/api/puestos/update/5".
        const QString update = path.section(QLatin1Char('/'), 0, 2) + QStringLiteral("/update/5");
        QCOMPARE(m_bed.requestsTo("POST", update.toStdString()), 0);

        // Read at last: the form is filled and can be saved.
        m_bed.reply("GET", path.toStdString(), 200,
            j(R"({"data": {"id": 5, "nombre": "Leído", "departamento_id": 1, "porcentaje": 3.5,
                "fecha_inicio": "2025-01-01", "fecha_fin": "2025-01-31"}})"));
        // The retry gets the reply scripted last for this path, which carries the fields of the
        // different modules together so that one body serves every row.
        screen.stack()->retryButton()->click();
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QVERIFY(screen.form()->saveAction()->isEnabled());
    }

    void editsAPositionWhoseDepartmentIsNotOffered()
    {
        // Only the ids 1 and 2 can be offered. The department with id 2 has no name and is listed
        // as "-".
        m_bed.reply("GET", "/api/departamentos", 200,
            j(R"([{"id": 1, "nombre": "Ventas"}, {"id": "x"}, {"id": 0, "nombre": "Cero"}, {"id": 2}])"));
        // "departamento_id" is null, so the department comes from the nested object, where its id
        // is the text "7".
        m_bed.reply("GET", "/api/puestos/3", 200,
            j(R"({"id": 3, "nombre": "Cajero", "departamento_id": null, "departamento": {"id": "7"}})"));
        m_bed.reply("POST", "/api/puestos/update/3", 200, j(R"({"data": {"id": 3}})"));
        ModuleFormScreen screen(puestosModulo(servicios(), { .id = 3 }), 3, nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QComboBox *depto = combo(screen, "departamento_id");
        QCOMPARE(depto->count(), 2); // a missing, unreadable or 0 id is not offered
        QCOMPARE(depto->itemText(1), QStringLiteral("-"));
        // Department 7 is not among the choices, so nothing is selected. The form must still
        // remember it, because the body below sends 7 back although the user never touched this
        // field.
        QCOMPARE(depto->currentIndex(), -1);
        line(screen, "nombre")->setText(QStringLiteral(" Cajero principal "));
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/puestos/update/3"));
        QCOMPARE(m_bed.lastBody(), QStringLiteral(R"({"nombre":"Cajero principal","departamento_id":7})"));
        // Once saved, the form replaces its own route with the list.
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("replace /puestos") });
    }

    void editsAContractThroughItsChecks()
    {
        // The three lists have to be scripted before the form is built, because it loads them
        // together with the contract.
        lookupsDeContrato();
        // The record lies two levels down, in "data" and then "contrato". Its position 99 is not
        // in the list, its currency id is text, and it has no start date and no working day, which
        // prepares the checks that follow.
        m_bed.reply("GET", "/api/contratos/4", 200,
            j(R"({"data": {"contrato": {"id": 4, "empleado": {"id": 5}, "puesto_id": 99, "moneda": {"id": "1"},
                "salario": "15000.00", "tipo_contrato": "Plazo fijo"}}})"));
        m_bed.reply("POST", "/api/contratos/update/4", 200, j(R"({"data": {"id": 4}})"));
        ModuleFormScreen screen(contratosModulo(servicios(), { .id = 4 }), 4, nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QComboBox *empleado = combo(screen, "empleado_id");
        // The employee of an existing contract cannot be changed, and the update body leaves that
        // key out. The record gives only the id 5; the name "Ana" comes from the employee list.
        QVERIFY(!empleado->isEnabled());
        QCOMPARE(empleado->currentText(), QStringLiteral("Ana (#5)"));
        QCOMPARE(combo(screen, "puesto_id")->currentIndex(), -1); // no longer among the positions
        // The record says nothing of "jornada", so the form falls back to "Completa", and that
        // value is sent on saving.
        QCOMPARE(combo(screen, "jornada")->currentText(), QStringLiteral("Completa"));
        auto *inicio = static_cast<FechaRegistro *>(screen.field(QStringLiteral("fecha_inicio")));
        QCOMPARE(inicio->boton()->text(), QStringLiteral("Seleccione"));

        // Each step removes the obstacle the previous save ran into. The untouched form lacks a
        // position, choosing one leaves the start date missing, and setting the date makes the
        // form ready to send.
        const QList<std::function<void()>> steps = {
            [] {},
            [&] { combo(screen, "puesto_id")->setCurrentIndex(0); },
            [&] { inicio->setFecha(QDate(2025, 3, 7)); },
        };
        const QStringList toasts
            = { QStringLiteral("Complete puesto y moneda"), QStringLiteral("Seleccione fecha inicio") };
        // Only the first two steps expect a refusal. Each toast must take the place of the one
        // before, so the texts also prove the order of the checks.
        for (int i = 0; i < 2; ++i) {
            steps[i]();
            screen.form()->saveAction()->trigger();
            QVERIFY(ToastService::current());
            QCOMPARE(ToastService::current()->text, toasts[i]);
        }
        steps[2]();
        // Saved twice in a row, before the first reply can arrive; the second trigger must not
        // send another update.
        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/contratos/update/4"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/contratos/update/4"), 1);
        // Index 0 of the positions is id 2 from the scripted list. The salary read as "15000.00"
        // goes out as 15000.0, and the missing end date as null.
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"puesto_id":2,"fecha_inicio":"2025-03-07","fecha_fin":null,"salario":15000.0,)"
                           R"("tipo_contrato":"Plazo fijo","jornada":"Completa","moneda_id":1})"));
        // The toast asking for the start date may still be showing when the reply arrives, so the
        // text itself is awaited and not merely the presence of a toast.
        QTRY_VERIFY(ToastService::current() && ToastService::current()->text == QStringLiteral("Contrato actualizado"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Plain);
    }

    // Employee 5 is the second of the two that can be offered, hence index 1. Employee 99 is not
    // in the reply, so nothing is selected.
    void startsANewContractOnTheEmployeeAsked_data()
    {
        QTest::addColumn<int>("empleado");
        QTest::addColumn<int>("index");
        QTest::addRow("offered") << 5 << 1;
        QTest::addRow("outside the first 200") << 99 << -1;
    }
    void startsANewContractOnTheEmployeeAsked()
    {
        QFETCH(int, empleado);
        lookupsDeContrato();
        RegistroCreateScreen screen(contratosModulo(servicios()), empleado, nav());
        QComboBox *empleados = combo(screen, "empleado_id");
        // The reply holds three employees, but the one without an id is left out.
        QTRY_COMPARE(empleados->count(), 2);
        // The whole list comes from a single request for one page of 200, newest first. The query
        // is compared as sent, with its spaces encoded.
        QCOMPARE(m_bed.lastTo("GET", "/api/empleados").rawQuery,
            std::string("page=1&orden=Fecha%20creado%20Desc&per_page=200"));
        QCOMPARE(empleados->itemText(1), QStringLiteral("Ana  (#5)")); // the joined name is not trimmed
        QCOMPARE(empleados->itemText(0), QStringLiteral("Empleado #3"));
        QTEST(empleados->currentIndex(), "index");
        // Choosing the employee in advance belongs to the form's starting state. If it counted as
        // a change, an untouched form would look edited.
        QVERIFY(!screen.form()->hasChanges());
    }

    void readsAndSendsBackAnAttendance()
    {
        m_bed.reply("GET", "/api/empleados", 200, j(R"({"data": [{"id": 5, "nombre": "Ana"}]})"));
        // The entry time carries seconds, the exit "8" is not a readable time, the date has a time
        // part, and the state is outside the offered ones.
        m_bed.reply("GET", "/api/asistencias/6", 200,
            j(R"({"id": 6, "empleado_id": 5, "fecha": "2025-02-03T00:00:00Z", "hora_entrada": "08:30:00",
                "hora_salida": "8", "estado": "tarde"})"));
        m_bed.reply("POST", "/api/asistencias/update/6", 200, j(R"({"id": 6})"));
        ModuleFormScreen screen(asistenciasModulo(servicios(), { .id = 6 }), 6, nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        auto *entrada = static_cast<HoraRegistro *>(screen.field(QStringLiteral("hora_entrada")));
        auto *salida = static_cast<HoraRegistro *>(screen.field(QStringLiteral("hora_salida")));
        QCOMPARE(entrada->boton()->text(), QStringLiteral("08:30"));
        QCOMPARE(salida->boton()->text(), QStringLiteral("-"));
        // Although no exit time was read, the field keeps 17:00 as its initial time. That value is
        // not sent, as the body below shows.
        QCOMPARE(salida->inicial(), QTime(17, 0));
        QCOMPARE(combo(screen, "estado")->currentIndex(), -1);
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/asistencias/update/6"));
        // Saved without any edit, the record goes back with the date and entry time shortened, the
        // unreadable exit left out, and the state "tarde" kept although the combo box shows no
        // selection. The employee is not part of an update.
        QCOMPARE(m_bed.lastBody(), QStringLiteral(R"({"fecha":"2025-02-03","hora_entrada":"08:30","estado":"tarde"})"));
    }

    // Covers two separate actions of the edit screen: saving the form, and generating the details
    // from what the server already holds.
    void generatesThePayrollAsStored()
    {
        m_bed.reply("GET", "/api/planillas/3", 200,
            j(R"({"data": {"id": 3, "fecha_inicio": "2025-01-15T00:00:00.000000Z", "fecha_fin": "2025-01-31",
                "tipo": "quincenal", "estado": "Borrador"}})"));
        m_bed.reply("POST", "/api/planillas/generar-detalles/3", 200,
            j(R"({"resumen": {"detalles_creados": 3, "detalles_actualizados": 0, "total": 3}})"));
        m_bed.reply("POST", "/api/planillas/update/3", 200, j(R"({"data": {"id": 3}})"));
        EditarPlanillaScreen screen(servicios(), 3, nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        auto *inicio = static_cast<FechaRegistro *>(screen.field(QStringLiteral("fecha_inicio")));
        QCOMPARE(inicio->boton()->text(), QStringLiteral("2025-01-15"));
        QCOMPARE(combo(screen, "tipo")->currentIndex(), -1); // outside the offered types

        // Saved as read: the type outside the list goes back unchanged.
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/planillas/update/3"));
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"fecha_inicio":"2025-01-15","fecha_fin":"2025-01-31","tipo":"quincenal",)"
                           R"("estado":"Borrador"})"));

        // An edit not saved is neither saved nor sent by the generation.
        m_moves->moves.clear();
        combo(screen, "estado")->setCurrentIndex(2);
        // Clicked twice on purpose: while the first generation is pending, the second click must
        // not start another.
        screen.generarButton()->click();
        screen.generarButton()->click();
        QVERIFY(m_bed.waitForSettled("POST", "/api/planillas/generar-detalles/3"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/planillas/generar-detalles/3"), 1);
        QCOMPARE(m_bed.lastBody(), QStringLiteral(R"({"reemplazar":false})"));
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("replace /planillas/ver/3") });
        // The figures of the message come from "resumen" in the reply: 3 created, 0 updated, 3 in
        // total.
        QCOMPARE(
            ToastService::current()->text, QStringLiteral("Detalles generados. Creados: 3, actualizados: 0, total: 3"));
        // Still the one update from the save above, so the generation did not store the changed
        // state on its way.
        QCOMPARE(m_bed.requestsTo("POST", "/api/planillas/update/3"), 1);
    }

    // Works on the module description without a screen. check() returns the message of the first
    // rule that fails, or an empty string when the values may be sent.
    void asksForTheDatesAndTheResponsibleUser()
    {
        // Described without a session, the module has no user to name as responsible. That rule
        // comes after the dates, so it shows only once both are set.
        const ModuleDescription alone = planillasModulo(servicios());
        ModuleValues v;
        v.set(QStringLiteral("fecha_inicio"), QStringLiteral("2025-03-07"));
        QCOMPARE(alone.check(v), QStringLiteral("Seleccione la fecha de inicio y la fecha de fin."));
        v.set(QStringLiteral("fecha_fin"), QStringLiteral("2025-03-01")); // before the start: accepted
        QCOMPARE(alone.check(v), QStringLiteral("No se pudo obtener el usuario responsable."));
        const ModuleDescription signedIn = planillasModulo(servicios(), { .session = m_bed.session.get() });
        QCOMPARE(signedIn.check(v), QString());
        m_bed.reply("POST", "/api/planillas/store", 201, j(R"({"data": {"id": 4}})"));
        // Type and state are set only now, for the body; the check above passed without them.
        v.set(QStringLiteral("tipo"), QStringLiteral("Mensual"));
        v.set(QStringLiteral("estado"), QStringLiteral("Borrador"));
        runTask(signedIn.calls.create(v));
        // Both dereferences need a signed-in user with an id, which initTestCase() provides. The
        // expected number is read from the session, so the case does not depend on a fixed id.
        const qint64 user = *m_bed.session->user()->id;
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"fecha_inicio":"2025-03-07","fecha_fin":"2025-03-01","tipo":"Mensual",)"
                           R"("estado":"Borrador","usuario_id":%1})")
                .arg(user));
    }

    void showsThePayrollAsReceived()
    {
        m_bed.reply("GET", "/api/planillas/3", 200,
            j(R"({"data": {"id": 3, "fecha_inicio": "2025-01-15T00:00:00Z", "tipo": "Mensual",
                "usuario": {"nombre": "Admin", "name": "admin"},
                "detalles": [{"empleado": {"nombre": "Ana"}, "salario_base": 15000, "comisiones": "0.00",
                    "propinas": null, "total_ingresos": 1500.5, "total_deducciones": "10", "salario_neto": "15000.00"},
                    5, {"salario_neto": "1"}]}})"));
        ModuleDetailScreen screen(planillasModulo(servicios(), { .id = 3 }), m_bed.session.get(), 3, nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        // The detail shows the date exactly as received, time part included, whereas the edit form
        // shortens it.
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Inicio: ")), QStringLiteral("2025-01-15T00:00:00Z"));
        // The user has both "nombre" and "name", and "nombre" is the one shown.
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Usuario: ")), QStringLiteral("Admin"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Fin: ")), QString());
        auto *table = screen.below()->findChild<QTableWidget *>(QStringLiteral("lineasTabla"));
        QVERIFY(table);
        // The bare 5 among the three details is no object and gets no row.
        QCOMPARE(table->rowCount(), 2);
        // Amounts are not reformatted: the number 15000 stays "15000", the text "0.00" keeps its
        // decimals, and a null leaves the cell empty.
        const QStringList first = { QStringLiteral("Ana"), QStringLiteral("15000"), QStringLiteral("0.00"), QString(),
            QStringLiteral("1500.5"), QStringLiteral("10"), QStringLiteral("15000.00") };
        for (int column = 0; column < first.size(); ++column)
            QCOMPARE(table->item(0, column)->text(), first[column]);
        // The second detail has no employee, which leaves an empty cell and not a dash.
        QCOMPARE(table->item(1, 0)->text(), QString());
        QVERIFY2(table->horizontalHeader()->styleSheet().contains(QStringLiteral("background-color: #2196f3")),
            qPrintable(table->horizontalHeader()->styleSheet()));

        // None of these details is an object, so no line is left to show.
        m_bed.reply("GET", "/api/planillas/4", 200, j(R"({"data": {"id": 4, "detalles": [1, "x"]}})"));
        ModuleDetailScreen empty(planillasModulo(servicios(), { .id = 4 }), m_bed.session.get(), 4, nav());
        QTRY_COMPARE(empty.stack()->state(), LoadStateStack::State::Content);
        // The screen was never shown, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the part below would appear if the screen did.
        QVERIFY(!empty.below()->isVisibleTo(&empty));
    }

private:
    // Builds the services over the client of m_bed, so every call they make is answered by the
    // scripted replies and counted there.
    PersonalServicios servicios() { return PersonalServicios::sobre(m_bed.client); }
    // Starts a new, empty record and makes it the current one. Moves of screens built earlier no
    // longer reach m_moves, so a case with several screens sees only those of the last.
    Navigator nav()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        return Navigator(m_moves);
    }
    // Lists for the contract form. Employee 3 has no name, employee 5 has its id as text and the
    // last has none, and the position is named under "name" instead of "nombre". Of the employees
    // only the first two can be offered.
    void lookupsDeContrato()
    {
        m_bed.reply("GET", "/api/empleados", 200,
            j(R"({"data": [{"id": 3}, {"id": "5", "nombre": "Ana"}, {"nombre": "Sin id"}], "meta": {}})"));
        m_bed.reply("GET", "/api/puestos", 200, j(R"([{"id": 2, "name": "Cajero"}])"));
        m_bed.reply("GET", "/api/monedas", 200, j(R"({"data": [{"id": 1, "nombre": "Lempira"}]})"));
    }
    // The cast is unchecked, so the key must belong to a field whose widget really is a QLineEdit.
    static QLineEdit *line(ModuleFormScreen &screen, const char *key)
    {
        return static_cast<QLineEdit *>(screen.field(QString::fromLatin1(key)));
    }
    // As with line(), the key must name a field that is a QComboBox; nothing verifies it at run
    // time.
    static QComboBox *combo(ModuleFormScreen &screen, const char *key)
    {
        return static_cast<QComboBox *>(screen.field(QString::fromLatin1(key)));
    }

    // Null until nav() is first called, so it may be read only after a screen or another Navigator
    // has been set up.
    std::shared_ptr<RecordingNavigation> m_moves;
    Testbed m_bed;
    // Owns the widget that ToastService is given as a plain pointer.
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPersonalScreens)
#include "test_personal_screens.moc"
