// The operative inventory screen over the fake backend: the filters' query,
// the row buttons by permission, the lookups' failure, the deletion, and the
// item form, entry/exit and movements dialogs with what they send.
#include "screens/inventario_operativo/ajuste_operativo_dialog.h"
#include "screens/inventario_operativo/inventario_operativo_screen.h"
#include "screens/inventario_operativo/item_operativo_dialog.h"
#include "screens/inventario_operativo/movimientos_operativo_dialog.h"
#include "services/inventario_operativo_service.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/form_view.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Drives a real screen and its dialogs against canned replies, then checks the requests recorded,
// the widgets' texts and the toast on show. Before each test the bed is reset, signed in and given
// default replies for the lookups and the list; a test may replace a reply, which has to happen
// before the step that sends the request. showScreen then builds the screen on the bed's client
// and session. The numbers given to waitForSettled are running totals for one method and path
// since the reset, not counts since the last step, so adding a request in the middle shifts the
// later ones.
const QStringList everything = { "inventario_operativo.ver", "inventario_operativo.crear",
    "inventario_operativo.editar", "inventario_operativo.eliminar", "inventario_operativo.ajustar" };

// The ids matter to the tests. Categories 1 and 2 land at combo indexes 1 and 2, behind the entry
// for all, while the supplier has id 3 at index 1, so a body with "proveedor_id":3 proves that the
// id is sent and not the index.
const char *const foraneas = R"({"categorias": [{"id": 1, "nombre": "Desechables"}, {"id": 2, "nombre": "Limpieza"}],
    "proveedores": [{"id": 3, "nombre": "Distribuidora Sula"}], "sucursales": [{"id": 1, "nombre": "Casa Matriz"}]})";

// The second item is sparse on purpose: its category is a bare number, it has no supplier, branch
// or quantities, and its alert is on. Row 0 is the complete case, row 1 shows what missing values
// turn into.
const char *const items = R"({"data": [
    {"id": 1, "nombre": "Vasos", "presentacion": "Paquete de 50", "cantidad_actual": 8, "stock_minimo": 5,
     "categoria": {"id": 1, "nombre": "Desechables"}, "proveedor": {"id": 3, "nombre": "Distribuidora Sula"},
     "sucursal": {"id": 1, "nombre": "Casa Matriz"}, "alerta_activa": false, "activo": true},
    {"id": 2, "nombre": "Detergente", "categoria": 2, "alerta_activa": true}],
    "meta": {"current_page": 1, "last_page": 1, "total": 2}})";

// Joins the query in the order it was sent, so comparing the result also fixes the order of the
// parameters. A key without a value reads the same as one with an empty value: both give "key=".
QString queryOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// Polls until a descendant of type T exists, for dialogs that open some time after the call that
// asks for them. On a timeout the failure is recorded and the result is null.
template<typename T> T *waitForChild(QWidget *parent)
{
    T *found = nullptr;
    // QTRY_VERIFY leaves its function with a plain return when it fails, which a function
    // returning T* can't compile. The void lambda takes that return instead.
    [&] { QTRY_VERIFY((found = parent->findChild<T *>()) != nullptr); }();
    return found;
}

} // namespace

class TestInventarioOperativoScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again for each data row, so request totals
    // start from zero every time.
    void init()
    {
        m_bed.reset();
        QVERIFY(m_bed.signInHolding(everything));
        m_bed.reply("GET", "/api/inventario-operativo/foraneas", 200, j(foraneas));
        m_bed.reply("GET", "/api/inventario-operativo", 200, j(items));
    }
    // The toast host is cleared while the screen still exists, so the service isn't left with a
    // widget that the next line destroys. Dialogs parented to the screen go with it.
    void cleanup()
    {
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    void theFiltersMakeTheQuery()
    {
        InventarioOperativoScreen *screen = showScreen();
        PagedListView *list = screen->list();
        // Three entries are "Todas" and the two categories. Waiting here also matters for later,
        // since choosing index 2 needs a filled box.
        QTRY_COMPARE(screen->categoriaBox()->count(), 3);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo"));
        // The lookups go out with the first page, in either order.
        QCOMPARE(queryOf(m_bed.lastTo("GET", "/api/inventario-operativo")), QStringLiteral("page=1"));
        // A settled request doesn't promise that the model is filled yet, hence the retrying
        // comparison.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("Página 1 de 1 · 2 registros"));
        QVERIFY(!list->previousButton()->isEnabled() && !list->nextButton()->isEnabled());

        // Typing alone loads nothing; blanks are no search.
        list->searchField()->setText(QStringLiteral("   "));
        // Return is what submits the search; the blank text leaves no busqueda parameter in the
        // second request.
        QTest::keyClick(list->searchField(), Qt::Key_Return);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 2));
        QCOMPARE(queryOf(m_bed.lastTo("GET", "/api/inventario-operativo")), QStringLiteral("page=1"));

        // On page 4, each filter change asks for page 1 with everything set.
        m_bed.reply("GET", "/api/inventario-operativo", 200,
            j(R"({"data": [{"id": 9, "nombre": "Cloro"}], "meta": {"current_page": 4, "last_page": 5, "total": 60}})"));
        // Starting from page 4 makes the page=1 below a real reset and not just the default. The
        // canned reply names page 4 whatever is asked, and it goes on answering the later filter
        // requests too.
        list->load(4);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 3));
        QTRY_COMPARE(list->pageLabel()->text(), QStringLiteral("Página 4 de 5 · 60 registros"));
        // No Return follows, so the text waits in the field and goes out with the category change,
        // trimmed from " clo " to "clo".
        list->searchField()->setText(QStringLiteral(" clo "));
        choose(screen->categoriaBox(), 2);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 4));
        QCOMPARE(queryOf(m_bed.lastTo("GET", "/api/inventario-operativo")),
            QStringLiteral("page=1&busqueda=clo&categoria=2"));
        choose(screen->sucursalBox(), 1);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 5));
        QCOMPARE(queryOf(m_bed.lastTo("GET", "/api/inventario-operativo")),
            QStringLiteral("page=1&busqueda=clo&categoria=2&sucursal=1"));
        screen->alertasChip()->click();
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 6));
        QCOMPARE(queryOf(m_bed.lastTo("GET", "/api/inventario-operativo")),
            QStringLiteral("page=1&busqueda=clo&categoria=2&sucursal=1&solo_alertas=true"));
        // "Todas" again and alerts off: only the page and the search.
        choose(screen->categoriaBox(), 0);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 7));
        choose(screen->sucursalBox(), 0);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 8));
        // The second click switches the chip off, and solo_alertas disappears from the query
        // rather than being sent as false.
        screen->alertasChip()->click();
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 9));
        QCOMPARE(queryOf(m_bed.lastTo("GET", "/api/inventario-operativo")), QStringLiteral("page=1&busqueda=clo"));
    }

    // Checks the same two records in the table's cells and in the card layout, where missing
    // values are treated differently from line to line.
    void aRowShowsTheBackendsAlertAndItsRelations()
    {
        InventarioOperativoScreen *screen = showScreen();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->text(0, 7), QStringLiteral("✓ OK"));
        // Row 1 carries no quantities, so the warning comes from alerta_activa and not from
        // comparing stock with its minimum, which would be 0 against 0.
        QCOMPARE(list->model()->text(1, 7), QStringLiteral("⚠ Stock bajo"));
        QCOMPARE(list->model()->text(1, 1), QString()); // a bare id names nothing
        // A missing number shows as "0", whereas a missing relation shows as empty text.
        QCOMPARE(list->model()->text(1, 3), QStringLiteral("0"));
        QCOMPARE(list->model()->text(1, 6), QString());
        CardDelegate *cards = list->cardDelegate();
        QCOMPARE(cards->lines(list->model()->index(0, 0)),
            (QStringList { "Categoría: Desechables", "Cantidad: 8 / mínimo 5", "Proveedor: Distribuidora Sula" }));
        // Without a supplier the card drops that line altogether, but the category line stays with
        // nothing after its label.
        QCOMPARE(cards->lines(list->model()->index(1, 0)), (QStringList { "Categoría: ", "Cantidad: 0 / mínimo 0" }));
    }

    // The enabled labels are compared as an ordered list, so the order written here must match the
    // order of the row actions. Movimientos needs no more than the permission to see.
    void whatAUserMayDo_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("nuevo");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("everything") << everything << true
                                    << QStringList { "Entrada", "Salida", "Movimientos", "Editar", "Eliminar" };
        QTest::newRow("only seeing") << QStringList { "inventario_operativo.ver" } << false
                                     << QStringList { "Movimientos" };
    }
    void whatAUserMayDo()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, nuevo);
        QFETCH(QStringList, enabled);
        // Replaces the session that init signed in with everything. It has to come before
        // showScreen, which hands the bed's current session to the screen.
        QVERIFY(m_bed.signInHolding(permissions));
        InventarioOperativoScreen *screen = showScreen();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QCOMPARE(screen->nuevoAction()->isVisible(), nuevo);
        // With a row selected, an action found disabled is so because of the permissions and not
        // for want of a selection.
        screen->list()->selectRow(0);
        QStringList got;
        for (QAction *action : screen->list()->rowActionList()) {
            if (action->isEnabled())
                got << action->text();
        }
        QCOMPARE(got, enabled);
    }

    // The list must still fill when the lookups answer 500; the failure shows up as a toast and as
    // boxes holding just their first entry.
    void withoutLookupsTheFiltersOfferOnlyAll()
    {
        m_bed.reply("GET", "/api/inventario-operativo/foraneas", 500, j(R"({"message": "Error interno"})"));
        InventarioOperativoScreen *screen = showScreen();
        QSignalSpy loaded(screen, &InventarioOperativoScreen::foraneasLoaded);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        // The spy is made after the screen is shown, so the wait also accepts a settled request in
        // case the signal isn't seen.
        QTRY_VERIFY(loaded.count() > 0 || m_bed.settled("GET", "/api/inventario-operativo/foraneas") > 0);
        QTRY_VERIFY(ToastService::current(screen).has_value());
        QCOMPARE(screen->categoriaBox()->count(), 1);
        QCOMPARE(screen->categoriaBox()->itemText(0), QStringLiteral("Todas"));
        QCOMPARE(screen->sucursalBox()->count(), 1);
    }

    void aDeletionAsksThenLoadsTheSamePage_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    // Three list requests are expected when confirmed: the first page, the move to page 3, and the
    // reload after the deletion. Cancelling stops at two and sends no DELETE.
    void aDeletionAsksThenLoadsTheSamePage()
    {
        QFETCH(bool, confirm);
        m_bed.reply("GET", "/api/inventario-operativo", 200,
            j(R"({"data": [{"id": 9, "nombre": "Cloro"}], "meta": {"current_page": 3, "last_page": 3, "total": 31}})"));
        m_bed.reply("DELETE", "/api/inventario-operativo/9", 200, j(R"({"message": "Eliminado"})"));
        InventarioOperativoScreen *screen = showScreen();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        screen->list()->load(3);
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 2));
        QSignalSpy finished(screen, &InventarioOperativoScreen::actionFinished);
        // Called directly with the record instead of through the row's button. It returns while
        // the question is still open, which lets the test find the dialog and answer it.
        screen->eliminar(screen->list()->model()->record(0));
        auto *dialog = waitForChild<ConfirmDialog>(screen);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Eliminar item"));
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        // The signal may already have fired during the click, and wait() counts only new
        // emissions, so the spy's count is checked as well. Cancelling emits it too.
        QVERIFY(finished.wait() || finished.count() > 0);
        if (!confirm) {
            QCOMPARE(m_bed.requestsTo("DELETE", "/api/inventario-operativo/9"), 0);
            return;
        }
        QVERIFY(m_bed.waitForSettled("GET", "/api/inventario-operativo", 3));
        // last() takes the latest request of any path, so this also shows that nothing was sent
        // after the reload.
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=3"));
        // The toast is the screen's own text, not the reply's "Eliminado".
        QTRY_COMPARE(ToastService::current(screen)->text, QStringLiteral("Item eliminado"));
    }

    void creatingAnItemReloadsTheLookupsAndThePage()
    {
        InventarioOperativoScreen *screen = showScreen();
        QTRY_COMPARE(screen->categoriaBox()->count(), 3);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        screen->nuevoAction()->trigger();
        auto *dialog = waitForChild<ItemOperativoDialog>(screen);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nuevo item operativo"));
        // The first entry of each box stands for no choice; left selected, it's sent as null in
        // the body below.
        QCOMPARE(
            dialog->choice(QStringLiteral("categoria_operativa_id"))->itemText(0), QStringLiteral("Sin categoría"));
        QCOMPARE(dialog->choice(QStringLiteral("sucursal_id"))->itemText(0), QStringLiteral("General"));
        QVERIFY(dialog->activoSwitch()->isChecked());

        // A refusal keeps the dialog and everything typed; the next press sends again.
        m_bed.reply("POST", "/api/inventario-operativo/store", 422,
            j(R"({"message": "El nombre ya existe.", "errors": {"nombre": ["El nombre ya existe."]}})"));
        dialog->field(QStringLiteral("nombre"))->setText(QStringLiteral(" Cloro "));
        // A decimal comma is accepted and goes out as the JSON number 2.5.
        dialog->field(QStringLiteral("stock_minimo"))->setText(QStringLiteral("2,5"));
        dialog->field(QStringLiteral("categoria_nombre"))->setText(QStringLiteral("Químicos"));
        dialog->choice(QStringLiteral("proveedor_id"))->setCurrentIndex(1);
        dialog->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/inventario-operativo/store"));
        QTRY_COMPARE(ToastService::current(screen)->text, QStringLiteral("Error guardando item: El nombre ya existe."));
        QVERIFY(dialog->isVisible());
        // The field keeps its outer blanks after the refusal: trimming applies to the body sent,
        // not to what the user typed.
        QCOMPARE(dialog->field(QStringLiteral("nombre"))->text(), QStringLiteral(" Cloro "));

        m_bed.reply("POST", "/api/inventario-operativo/store", 201, j(R"({"message": "Item creado"})"));
        // Made after the refusal, so it counts just what the second press brings about.
        QSignalSpy finished(screen, &InventarioOperativoScreen::actionFinished);
        // Triggering a disabled action does nothing in Qt, so the test waits until saving is
        // possible again before the second press.
        QTRY_VERIFY(dialog->form()->saveAction()->isEnabled());
        dialog->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/inventario-operativo/store", 2));
        // The whole body is compared as text, key order included. Untouched quantities become 0,
        // unchosen relations null and empty texts "", while the typed category name travels beside
        // a null category id.
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"nombre":"Cloro","presentacion":"","cantidad_actual":0,"consumo_diario_promedio":0,)"
                           R"("stock_minimo":2.5,"categoria_operativa_id":null,"proveedor_id":3,"sucursal_id":null,)"
                           R"("notas":"","activo":true,"categoria_nombre":"Químicos"})"));
        QVERIFY(finished.wait());
        // These counts are read right after the signal without waiting, so both reloads must have
        // been requested before actionFinished is emitted.
        QCOMPARE(m_bed.requestsTo("GET", "/api/inventario-operativo/foraneas"), 2);
        QCOMPARE(m_bed.requestsTo("GET", "/api/inventario-operativo"), 2);
        QCOMPARE(ToastService::current(screen)->text, QStringLiteral("Inventario actualizado"));
    }

    // Opening the form with a record puts it in edit mode, with the stored values filled in and
    // another title.
    void aWordInAQuantityIsRefusedUnderItsField()
    {
        InventarioOperativoScreen *screen = showScreen();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        screen->abrirFormulario(screen->list()->model()->record(0));
        auto *dialog = waitForChild<ItemOperativoDialog>(screen);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Editar item"));
        QCOMPARE(dialog->field(QStringLiteral("cantidad_actual"))->text(), QStringLiteral("8"));
        dialog->field(QStringLiteral("stock_minimo"))->setText(QStringLiteral("cinco"));
        dialog->field(QStringLiteral("nombre"))->setText(QStringLiteral("   "));
        dialog->form()->saveAction()->trigger();
        // Both errors are expected from a single press, so checking doesn't stop at the first bad
        // field. They are read without waiting because they are set while the action is being
        // triggered.
        QCOMPARE(dialog->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Ingrese un nombre"));
        QCOMPARE(dialog->form()->errorOf(QStringLiteral("stock_minimo")), QStringLiteral("Ingrese un número válido"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/inventario-operativo/update/1"), 0);
        // Closes the dialog, still open after the refusal, before cleanup destroys the screen
        // under it.
        dialog->reject();
    }

    // Two presses are made: a zero quantity stops in the form, then 2,5 goes through. The single
    // POST counted at the end shows that the first press sent nothing.
    void anExitIsBookedThenThePageReloads()
    {
        InventarioOperativoScreen *screen = showScreen();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        m_bed.reply("POST", "/api/inventario-operativo/1/ajustar-stock", 200, j(R"({"message": "ok"})"));
        QSignalSpy finished(screen, &InventarioOperativoScreen::actionFinished);
        screen->abrirAjuste(screen->list()->model()->record(0), QStringLiteral("salida"));
        auto *dialog = waitForChild<AjusteOperativoDialog>(screen);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Registrar salida"));
        // The reason comes filled in for an exit and is sent as it stands, since the test doesn't
        // touch it.
        QCOMPARE(dialog->motivoField()->text(), QStringLiteral("Consumo operativo"));
        dialog->cantidadField()->setText(QStringLiteral("0"));
        dialog->form()->saveAction()->trigger();
        QCOMPARE(
            dialog->form()->errorOf(QStringLiteral("cantidad")), QStringLiteral("Ingrese una cantidad mayor a cero"));
        dialog->cantidadField()->setText(QStringLiteral("2,5"));
        // A detail of blanks is left out of the body altogether, unlike the item form's notes,
        // which are sent as an empty string.
        dialog->detalleField()->setPlainText(QStringLiteral("   "));
        dialog->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/inventario-operativo/1/ajustar-stock"));
        QCOMPARE(m_bed.lastBody(), QStringLiteral(R"({"tipo":"salida","cantidad":2.5,"motivo":"Consumo operativo"})"));
        QVERIFY(finished.wait());
        QCOMPARE(m_bed.requestsTo("POST", "/api/inventario-operativo/1/ajustar-stock"), 1);
        QCOMPARE(m_bed.requestsTo("GET", "/api/inventario-operativo"), 2);
        QCOMPARE(ToastService::current(screen)->text, QStringLiteral("Movimiento registrado"));
    }

    void aRefusedExitKeepsTheDialog()
    {
        InventarioOperativoScreen *screen = showScreen();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        m_bed.reply("POST", "/api/inventario-operativo/1/ajustar-stock", 422,
            j(R"({"message": "Stock insuficiente para registrar la salida."})"));
        screen->abrirAjuste(screen->list()->model()->record(0), QStringLiteral("salida"));
        auto *dialog = waitForChild<AjusteOperativoDialog>(screen);
        // 80 is well above the 8 in stock, yet the form sends it: the refusal comes from the
        // backend's 422 and not from a check in the dialog.
        dialog->cantidadField()->setText(QStringLiteral("80"));
        dialog->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/inventario-operativo/1/ajustar-stock"));
        QTRY_COMPARE(ToastService::current(screen)->text,
            QStringLiteral("Error registrando movimiento: Stock insuficiente para registrar la salida."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->cantidadField()->text(), QStringLiteral("80"));
        // Still the first load alone, as a refused movement doesn't reload the page.
        QCOMPARE(m_bed.requestsTo("GET", "/api/inventario-operativo"), 1);
        dialog->reject();
    }

    void theMovementsTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("rows"); // -1: no dialog
        // The second movement has nothing but its type, to show how missing values are displayed.
        QTest::newRow("two movements")
            << 200 << R"([{"fecha": "2024-03-05 14:30:00", "tipo": "entrada", "cantidad": 5, "stock_anterior": 3,
                "stock_nuevo": 8, "usuario_nombre": "Ana", "motivo": "Reposición de stock"}, {"tipo": "salida"}])"
            << 2;
        QTest::newRow("none") << 200 << "[]" << 0;
        // A successful reply of the wrong shape is expected to look like an empty history, not
        // like an error.
        QTest::newRow("not a list") << 200 << R"({"data": "x"})" << 0;
        QTest::newRow("refused") << 404 << R"({"message": "Item no encontrado."})" << -1;
    }
    // Here actionFinished arrives while the dialog is still open, so a plain findChild after the
    // signal is enough. A refused request emits it as well, with a toast and no dialog.
    void theMovementsTable()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(int, rows);
        InventarioOperativoScreen *screen = showScreen();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        m_bed.reply("GET", "/api/inventario-operativo/1/movimientos", status, j(reply));
        QSignalSpy finished(screen, &InventarioOperativoScreen::actionFinished);
        screen->verMovimientos(screen->list()->model()->record(0));
        QVERIFY(finished.wait());
        auto *dialog = screen->findChild<MovimientosOperativoDialog *>();
        if (rows < 0) {
            QVERIFY(!dialog);
            QVERIFY(ToastService::current(screen)->text.startsWith(QStringLiteral("Error cargando movimientos: ")));
            return;
        }
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Movimientos de Vasos"));
        if (rows == 0) {
            // With no movements the table isn't created at all and a label takes its place, so
            // table() may be null.
            QVERIFY(!dialog->table());
            QCOMPARE(dialog->emptyLabel()->text(), QStringLiteral("Sin movimientos registrados"));
        } else {
            QCOMPARE(dialog->table()->rowCount(), rows);
            QCOMPARE(dialog->table()->item(0, 2)->text(), QStringLiteral("5"));
            // The sparse movement shows "0" for a number it doesn't have.
            QCOMPARE(dialog->table()->item(1, 4)->text(), QStringLiteral("0"));
            QCOMPARE(dialog->table()->horizontalHeaderItem(3)->text(), QStringLiteral("Anterior"));
        }
        dialog->reject();
    }

private:
    // Builds the screen on the bed's client and session, so replies and permissions must be set
    // before calling it. m_screen owns the result; the pointer returned is good until cleanup. The
    // toast host is set before show() so that messages have this screen to appear on.
    InventarioOperativoScreen *showScreen()
    {
        auto *screen = new InventarioOperativoScreen(
            std::make_shared<InventarioOperativoService>(m_bed.client), m_bed.session.get());
        m_screen.reset(screen);
        screen->resize(1000, 600);
        ToastService::setMessengerHost(screen);
        screen->show();
        return screen;
    }
    // Imitates a user's choice. Setting the index in code doesn't emit activated in Qt, so it is
    // emitted by hand, after the index has changed, for handlers that read the box.
    static void choose(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Declared before m_screen and therefore destroyed after it: the screen holds a plain pointer
    // to the bed's session.
    Testbed m_bed;
    std::unique_ptr<QWidget> m_screen;
};

#include "runner/test_registry.h"
// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// whose generated code has to be compiled along with it.
MARVA_TEST_MAIN(TestInventarioOperativoScreen)
#include "test_inventario_operativo_screen.moc"
