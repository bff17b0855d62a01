// The supplies pages over the fake backend: the list's query and commands by
// permission, the page loaded after a deletion, a refusal told in the
// backend's words, and the supply map the forms send from their catalogs.
#include "screens/insumos/insumos_screens.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/row_actions.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <memory>

namespace {

// Tests that are not about permissions sign in with this whole list, so a missing right cannot be
// the cause of a failure.
const QStringList everything
    = { "insumos.ver", "insumos.crear", "insumos.editar", "insumos.eliminar", "categorias.ver", "unidades.ver" };

// The list's paging values sit under "meta", whereas the catalog replies below carry theirs at the
// top level.
Json listReply(const Json &rows, int current, int last, int total)
{
    return Json { { "data", rows },
        { "meta", { { "current_page", current }, { "last_page", last }, { "total", total } } } };
}

// The items keep the order in which they were sent, and a key without a value reads as "key=". The
// checks compare the whole text, so the order of the parameters counts too.
QString queryOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// The order matters: 4 comes first and is what the create form picks by default, while 9 is there
// for a record whose choice is not the first.
const char *const categorias = R"({"data": [{"id": 4, "nombre": "Desechables"}, {"id": 9, "nombre": "Limpieza"}],
    "current_page": 1, "last_page": 1, "total": 2})";
// "Caja" has an empty symbol, so its entry in the combo box must appear without brackets.
const char *const unidades = R"({"data": [{"id": 3, "nombre": "Kilogramo", "simbolo": "kg"},
    {"id": 5, "nombre": "Caja", "simbolo": ""}], "current_page": 1, "last_page": 1, "total": 2})";
const char *const vacio = R"({"data": [], "current_page": 1, "last_page": 1, "total": 0})";

} // namespace

// Each test signs in, registers the fake replies, and only then builds the screen, because the
// screen starts asking for data without a further call. It then acts on the widgets, waits for the
// request to settle and compares what was sent and shown. Changes in the widgets are awaited with
// the QTRY macros, since they may arrive through the event loop after the reply.
class TestInsumosScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before each test and each data row, so replies and recorded requests do not
    // carry over.
    void init() { m_bed.reset(); }
    // This also runs after a failed test. The toast host is cleared first because it points to the
    // screen that the next line destroys.
    void cleanup()
    {
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    void theListSearchesAsTypedTwentyAPage()
    {
        QVERIFY(m_bed.signInHolding(everything));
        m_bed.reply("GET", "/api/insumos", 200,
            listReply(j(R"([{"id_insumo": 7, "nombre": "Hielo", "stock_actual": 12.5,
                "unidad": {"nombre": "Kilogramo", "simbolo": "kg"}, "categoria": {"nombre": "Bebidas"}}])"),
                1, 1, 1));
        auto *screen = showList();
        PagedListView *list = screen->list();
        QVERIFY(m_bed.waitForSettled("GET", "/api/insumos"));
        // The first request carries no busqueda key; it is added once there is text to search for.
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&per_page=20"));
        QTRY_COMPARE(list->model()->rowCount(), 1);
        // Column 3 of the model holds the stock pill.
        QCOMPARE(list->model()->text(0, 3), QStringLiteral("Stock bajo: 12.50 kg"));
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 1 insumos"));
        // The text goes as typed, blanks and all.
        list->searchField()->setText(QStringLiteral(" hi"));
        // The first request has already settled, so the wait names the second one. Changing the
        // text is enough to send it, with no key press or button.
        QVERIFY(m_bed.waitForSettled("GET", "/api/insumos", 2));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&per_page=20&busqueda= hi"));
        // The record has no date of change, so the card shows the placeholder.
        QCOMPARE(
            list->cardDelegate()->subtitleOf(list->model()->index(0, 0)), QStringLiteral("Actualizado: --/--/----"));
    }

    // A card per supply however wide the window; the pagination bar, its
    // pager in the middle, only while the page has rows.
    void aCardPerSupplyAndABarOnlyWithRows()
    {
        QVERIFY(m_bed.signInHolding(everything));
        // The two replies are used up in order: one row for the first load and none for the
        // refresh, which is how the list becomes empty.
        m_bed.backend.replyOnce(
            "GET", "/api/insumos", 200, listReply(j(R"([{"id_insumo": 7, "nombre": "Hielo"}])"), 1, 1, 1));
        m_bed.backend.replyOnce("GET", "/api/insumos", 200, listReply(j("[]"), 1, 1, 0));
        auto *screen = showList();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        // The window is 1000 pixels wide here, and still the cards are shown and the table is not.
        QTRY_VERIFY(list->cards()->isVisible());
        QVERIFY(!list->table()->isVisible());
        QVERIFY(list->footer()->isVisible());
        list->refreshAction()->trigger();
        QTRY_COMPARE(list->model()->rowCount(), 0);
        QCOMPARE(list->emptyLabel()->text(), QStringLiteral("No hay insumos disponibles"));
        QVERIFY(!list->footer()->isVisible());
    }

    // Narrower than 640 pixels the bar stands in two rows, the total in bold
    // above the centred arrows; wider, one row with the arrows in its middle.
    void theBarStacksInANarrowWindow()
    {
        QVERIFY(m_bed.signInHolding(everything));
        // Page 1 of 3 makes the arrows differ: there is a next page but no previous one.
        m_bed.reply("GET", "/api/insumos", 200, listReply(j(R"([{"id_insumo": 7, "nombre": "Hielo"}])"), 1, 3, 41));
        auto *screen = showList();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QTRY_VERIFY(list->footer()->isVisible());
        QLabel *total = list->totalLabel();
        QWidget *pager = list->pager();
        // Where a widget stands in the footer, whichever row of it holds it.
        const auto inFooter
            = [list](QWidget *widget) { return QRect(widget->mapTo(list->footer(), QPoint(0, 0)), widget->size()); };
        const auto centreOf = [&](QWidget *widget) { return inFooter(widget).center().x(); };
        // Measures from the left edge of the previous button to the right edge of the next one, so
        // what must be centred is the pair of arrows themselves, whatever the pager's own width.
        const auto arrowsCentre
            = [&] { return (inFooter(list->previousButton()).left() + inFooter(list->nextButton()).right()) / 2; };
        // One row means three things at once: the footer does not say it is stacked, both parts
        // share a vertical centre, and the total ends before the pager starts.
        const auto oneRow = [&] {
            return !list->footerStacked() && inFooter(total).center().y() == inFooter(pager).center().y()
                && inFooter(total).right() < pager->x();
        };
        QTRY_VERIFY(oneRow());
        // Up to 8 pixels off centre are allowed in one row, against 2 when stacked. For a footer
        // 1000 wide the arrows' centre may lie from 492 to 508.
        QVERIFY(std::abs(arrowsCentre() - list->footer()->width() / 2) <= 8); // the arrows in the middle
        QVERIFY(!total->font().bold());

        screen->resize(600, 600);
        // The new layout comes through the event loop after the resize, so the condition is tried
        // again until it holds.
        QTRY_VERIFY(list->footerStacked() && pager->y() > inFooter(total).bottom());
        QCOMPARE(total->text(), QStringLiteral("Total: 41 insumos"));
        QVERIFY(total->font().bold());
        QVERIFY(std::abs(centreOf(total) - list->footer()->width() / 2) <= 2);
        QVERIFY(std::abs(arrowsCentre() - list->footer()->width() / 2) <= 2);
        QVERIFY(list->nextButton()->isEnabled() && !list->previousButton()->isEnabled());

        // Widening must bring the single row back, so the stacking is not a one-way change.
        screen->resize(1000, 600);
        QTRY_VERIFY(oneRow());
    }

    void whatAUserMayDo_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("nuevo");
        QTest::addColumn<bool>("editar");
        QTest::newRow("everything") << everything << true << true;
        QTest::newRow("only seeing") << QStringList { "insumos.ver" } << false << false;
    }
    void whatAUserMayDo()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, nuevo);
        QFETCH(bool, editar);
        QVERIFY(m_bed.signInHolding(permissions));
        m_bed.reply("GET", "/api/insumos", 200, listReply(j(R"([{"id_insumo": 7, "nombre": "Hielo"}])"), 1, 1, 1));
        auto *screen = showList();
        QVERIFY(m_bed.waitForSettled("GET", "/api/insumos"));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        // The two commands lose their right differently: the add command disappears, while the
        // edit command stays listed and is disabled.
        QCOMPARE(screen->addAction()->isVisible(), nuevo);
        // "Editar" is always listed, greyed without the permission; "Eliminar" is everyone's.
        QCOMPARE(screen->rowActionTexts(), (QStringList { "Editar", "Eliminar" }));
        // The row is selected first, so a disabled command below is due to the permission and not
        // to a missing selection.
        screen->list()->selectRow(0);
        QCOMPARE(screen->list()->rowAction(QStringLiteral("Editar"))->isEnabled(), editar);
        QVERIFY(screen->list()->rowAction(QStringLiteral("Eliminar"))->isEnabled());
    }

    // The page expected is the one before only when the deleted row was alone on a page after the
    // first. Page 3 with one row leads to 2, page 1 has nothing before it and stays, and page 2
    // with two rows keeps one and stays.
    void aDeletionLoadsThePageThatStillHasRows_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("then");
        QTest::newRow("the only row of page 3") << 3 << 1 << 2;
        QTest::newRow("the only row of page 1") << 1 << 1 << 1;
        QTest::newRow("one of several rows") << 2 << 2 << 2;
    }
    void aDeletionLoadsThePageThatStillHasRows()
    {
        QFETCH(int, page);
        QFETCH(int, rows);
        QFETCH(int, then);
        QVERIFY(m_bed.signInHolding(everything));
        Json list = Json::array();
        for (int i = 0; i < rows; ++i)
            list.push_back(Json { { "id_insumo", 30 + i }, { "nombre", "Vaso" } });
        // The same reply answers the reload too, whatever page is asked for. That is why the check
        // reads the page from the request and not from the rows shown.
        m_bed.reply("GET", "/api/insumos", 200, listReply(list, page, 3, 41));
        auto *screen = showList();
        QVERIFY(m_bed.waitForSettled("GET", "/api/insumos"));
        QTRY_COMPARE(screen->list()->state().page(), page);
        m_bed.reply("DELETE", "/api/insumos/30", 200, j(R"({"message": "Insumo eliminado"})"));
        // This only opens the question. The DELETE is sent after the confirm button is clicked, so
        // the dialog has to be found while it is open.
        screen->eliminar(30);
        confirmDialog(screen)->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("DELETE", "/api/insumos/30"));
        QVERIFY(m_bed.waitForSettled("GET", "/api/insumos", 2));
        // The "&" closes the number, so that page=2 does not also match page=20.
        QVERIFY(queryOf(m_bed.last()).startsWith(QStringLiteral("page=%1&").arg(then)));
        QTRY_VERIFY(ToastService::current(screen).has_value());
        QCOMPARE(ToastService::current(screen)->text, QStringLiteral("Insumo eliminado"));
    }

    // A 4xx is a refusal: told in the backend's words, never as done.
    void aRefusedDeletionIsNotToldAsDone()
    {
        QVERIFY(m_bed.signInHolding(everything));
        m_bed.reply("GET", "/api/insumos", 200, listReply(j(R"([{"id_insumo": 8, "nombre": "Vaso"}])"), 1, 1, 1));
        auto *screen = showList();
        QVERIFY(m_bed.waitForSettled("GET", "/api/insumos"));
        m_bed.reply("DELETE", "/api/insumos/8", 409,
            j(R"({"message": "No se puede eliminar un insumo con entregas registradas."})"));
        screen->eliminar(8);
        ConfirmDialog *dialog = confirmDialog(screen);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Eliminar Insumo"));
        dialog->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("DELETE", "/api/insumos/8"));
        QTRY_VERIFY(ToastService::current(screen).has_value());
        // The backend's message follows the screen's own prefix, whereas a successful deletion
        // shows the message alone.
        QCOMPARE(ToastService::current(screen)->text,
            QStringLiteral("Error al eliminar: No se puede eliminar un insumo con entregas registradas."));
        // Still one GET: a refused deletion does not reload the list.
        QCOMPARE(m_bed.requestsTo("GET", "/api/insumos"), 1);
    }

    // The map each form sends, from the catalogs it read and what was typed.
    void theFormsSendTheSupplyMap_data()
    {
        QTest::addColumn<QString>("record"); // empty: the create form
        QTest::addColumn<QString>("nombre"); // typed over the field
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("body");
        // The name loses its outer blanks. Nothing is picked in the combo boxes, so ids 4 and 3
        // come from the first entry of each catalog. The stock is sent as a decimal number, so "7"
        // becomes 7.0.
        QTest::newRow("create takes the first of each catalog")
            << ""
            << "  Bolsas plásticas  "
            << "7"
            << R"({"sucursal_id":1,"nombre":"Bolsas plásticas","categoria_id":4,"unidad_id":3,"stock_actual":7.0})";
        // The record's 9 and 5 are the second entries, so falling back to the first of each
        // catalog would show up here. Its stock is the text "15.50", shown unchanged in the field
        // and sent as the number 15.5.
        QTest::newRow("edit keeps the record's own choices")
            << R"({"insumo": {"nombre": "Hielo", "categoria_id": 9, "unidad_id": 5, "stock_actual": "15.50"}})"
            << "Hielo"
            << "15.50"
            << R"({"sucursal_id":1,"nombre":"Hielo","categoria_id":9,"unidad_id":5,"stock_actual":15.5})";
        // Neither 612 nor 77 is in the catalogs. They must be sent back as they were, because
        // replacing them with a listed entry would change the supply without the user choosing it.
        QTest::newRow("edit keeps ids the catalogs do not list")
            << R"({"nombre": "Vasos", "categoria_id": 612, "unidad_id": 77, "stock_actual": 3})"
            << "Vasos"
            << "3"
            << R"({"sucursal_id":1,"nombre":"Vasos","categoria_id":612,"unidad_id":77,"stock_actual":3.0})";
    }
    void theFormsSendTheSupplyMap()
    {
        QFETCH(QString, record);
        QFETCH(QString, nombre);
        QFETCH(QString, stock);
        QFETCH(QString, body);
        QVERIFY(m_bed.signInHolding(everything));
        m_bed.reply("GET", "/api/categorias", 200, j(categorias));
        m_bed.reply("GET", "/api/unidad", 200, j(unidades));
        const bool edit = !record.isEmpty();
        if (edit)
            m_bed.reply("GET", "/api/insumos/5", 200, j(record.toStdString().c_str()));
        // Updating is a POST to a path with the id, not a PUT. Create and edit differ in the path,
        // while the body has the same keys.
        m_bed.reply("POST", edit ? "/api/insumos/update/5" : "/api/insumos/store", 200, j(R"({"message": "ok"})"));
        ModuleFormScreen *form = showForm(edit);
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(m_bed.waitForSettled("GET", "/api/unidad"));
        // The catalog is asked for in one large page.
        QCOMPARE(queryOf(m_bed.lastTo("GET", "/api/categorias")), QStringLiteral("per_page=500"));
        // The count stays at 2 even for the record with unit 77, so an unlisted id is kept without
        // adding an entry for it.
        QTRY_COMPARE(combo(form, "unidad_id")->count(), 2);
        QCOMPARE(combo(form, "unidad_id")->itemText(0), QStringLiteral("Kilogramo (kg)"));
        QCOMPARE(combo(form, "unidad_id")->itemText(1), QStringLiteral("Caja"));
        // Read before anything is typed: the create form starts at 0 and the edit form shows the
        // record's stock.
        QCOMPARE(line(form, "stock_actual")->text(), edit ? stock : QStringLiteral("0"));
        line(form, "nombre")->setText(nombre);
        line(form, "stock_actual")->setText(stock);
        form->form()->saveAction()->trigger();
        const std::string path = edit ? "/api/insumos/update/5" : "/api/insumos/store";
        QVERIFY(m_bed.waitForSettled("POST", path));
        // The body is compared as text, so the order of the keys and the form of the numbers are
        // checked along with the values.
        QCOMPARE(m_bed.lastBody(), body);
        // A save that succeeds leaves the form by exactly one move, back to the list.
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("back /insumos") });
        // The toast uses the form's own words; the "ok" in the backend's reply is not shown.
        QCOMPARE(ToastService::current(form)->text,
            edit ? QStringLiteral("Insumo actualizado") : QStringLiteral("Insumo creado correctamente"));
    }

    // No catalog entry is ever made up: without catalogs the create form
    // cannot be saved; a name of blanks and a stock with a comma are refused.
    void theCreateFormRefusesWhatItCannotSend_data()
    {
        QTest::addColumn<int>("catalogStatus");
        QTest::addColumn<QString>("cats");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("stock");
        // Errors stand in the order of the keys list in the check below, and "" means that the
        // field is accepted.
        QTest::addColumn<QStringList>("errors"); // nombre, categoria_id, unidad_id, stock_actual
        QTest::newRow("empty catalogs") << 200 << vacio << vacio << "Vasos"
                                        << "3" << QStringList { "", "Campo requerido", "Campo requerido", "" };
        QTest::newRow("catalogs not read") << 500 << R"({"message": "Error interno"})" << vacio << "Vasos"
                                           << "3" << QStringList { "", "Campo requerido", "Campo requerido", "" };
        // A name of blanks is an empty name, so it is missing. The stock was filled in but cannot
        // be read, which gives a different message.
        QTest::newRow("blank name, comma")
            << 200 << categorias << unidades << "   "
            << "12,5" << QStringList { "Campo requerido", "", "", "Ingresa un número válido" };
        // A blank stock is reported as missing, not as an invalid number.
        QTest::newRow("no stock") << 200 << categorias << unidades << "Vasos"
                                  << " " << QStringList { "", "", "", "Campo requerido" };
    }
    void theCreateFormRefusesWhatItCannotSend()
    {
        QFETCH(int, catalogStatus);
        QFETCH(QString, cats);
        QFETCH(QString, units);
        QFETCH(QString, nombre);
        QFETCH(QString, stock);
        QFETCH(QStringList, errors);
        QVERIFY(m_bed.signInHolding(everything));
        m_bed.reply("GET", "/api/categorias", catalogStatus, j(cats));
        m_bed.reply("GET", "/api/unidad", 200, j(units));
        ModuleFormScreen *form = showForm(false);
        // The end of loading shows differently in each case: with good replies the units request
        // settles, while a failed catalog is told in a toast.
        if (catalogStatus == 200) {
            QVERIFY(m_bed.waitForSettled("GET", "/api/unidad"));
        } else {
            QTRY_VERIFY(ToastService::current(form).has_value());
            QVERIFY(ToastService::current(form)->text.startsWith(QStringLiteral("Error cargando catálogos: ")));
        }
        // Runs the events still waiting after the replies, so that the form has taken them in
        // before the test types and saves.
        QCoreApplication::processEvents();
        line(form, "nombre")->setText(nombre);
        line(form, "stock_actual")->setText(stock);
        form->form()->saveAction()->trigger();
        const QStringList keys { "nombre", "categoria_id", "unidad_id", "stock_actual" };
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(form->form()->errorOf(keys[i]), errors[i]);
        // Validation stops the save before a request is made, so the backend never sees the
        // refused values.
        QCOMPARE(m_bed.requestsTo("POST", "/api/insumos/store"), 0);
    }

    void aRefusedSaveKeepsTheFormAndWhatWasTyped_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("told");
        QTest::newRow("create") << false << "Error al crear insumo: El nombre ya existe.";
        QTest::newRow("update") << true << "Error al actualizar: El nombre ya existe.";
    }
    void aRefusedSaveKeepsTheFormAndWhatWasTyped()
    {
        QFETCH(bool, edit);
        QFETCH(QString, told);
        QVERIFY(m_bed.signInHolding(everything));
        m_bed.reply("GET", "/api/categorias", 200, j(categorias));
        m_bed.reply("GET", "/api/unidad", 200, j(unidades));
        // This reply is registered in both cases; only the edit form asks for the record. Category
        // 4 is the catalog's first entry, so both forms reach index 0 below.
        m_bed.reply("GET", "/api/insumos/5", 200, j(R"({"nombre": "Hielo", "categoria_id": 4, "unidad_id": 3})"));
        const std::string path = edit ? "/api/insumos/update/5" : "/api/insumos/store";
        // The refusal carries its text twice: the message is for the toast and the entry under
        // "errors" belongs to one field. Both places are checked.
        m_bed.reply("POST", path, 422,
            j(R"({"message": "El nombre ya existe.", "errors": {"nombre": ["El nombre ya existe."]}})"));
        ModuleFormScreen *form = showForm(edit);
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(m_bed.waitForSettled("GET", "/api/unidad"));
        // Waits until the category is filled in. Saving earlier could stop at the form's own
        // required check, and the POST would not be sent.
        QTRY_COMPARE(combo(form, "categoria_id")->currentIndex(), 0);
        line(form, "nombre")->setText(QStringLiteral("Servilletas"));
        form->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", path));
        QTRY_VERIFY(ToastService::current(form).has_value());
        QCOMPARE(ToastService::current(form)->text, told);
        QVERIFY(m_moves->moves.isEmpty());
        QCOMPARE(line(form, "nombre")->text(), QStringLiteral("Servilletas"));
        QCOMPARE(form->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("El nombre ya existe."));
        // The save command must come back after a refusal, or the user could not correct the name
        // and try again.
        QTRY_VERIFY(form->form()->saveAction()->isEnabled());
    }

    // An empty or unreadable record is never shown as a form to save over it.
    void anEditFormWithoutARecordSaysSo_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty object") << "{}";
        QTest::newRow("empty inner record") << R"({"insumo": {}})";
        QTest::newRow("unit id as text") << R"({"nombre": "Hielo", "unidad_id": "3"})";
    }
    void anEditFormWithoutARecordSaysSo()
    {
        QFETCH(QString, reply);
        QVERIFY(m_bed.signInHolding(everything));
        // The catalogs are answered well, so the failure can only come from the record.
        m_bed.reply("GET", "/api/categorias", 200, j(categorias));
        m_bed.reply("GET", "/api/unidad", 200, j(unidades));
        m_bed.reply("GET", "/api/insumos/5", 200, j(reply.toStdString().c_str()));
        ModuleFormScreen *form = showForm(true);
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(form->stack()->failureMessage().startsWith(QStringLiteral("Error al cargar insumo: ")));
        // Saving is disabled as well as the form being replaced by the message, so a blank form
        // cannot overwrite the record through the command.
        QVERIFY(!form->form()->saveAction()->isEnabled());
    }

private:
    // The screen gets a plain pointer to the session, which stays owned by the testbed. show()
    // takes ownership of the screen.
    ModuleListScreen *showList()
    {
        auto *screen = new InsumosScreen(std::make_shared<InsumosServicios>(m_bed.client), m_bed.session.get(), go());
        show(screen);
        return screen;
    }
    // The edit form is opened for supply 5, the id in the paths the tests register. The cast gives
    // both branches of the conditional one type, since pointers to two sibling classes have no
    // common type of their own.
    ModuleFormScreen *showForm(bool edit)
    {
        auto services = std::make_shared<InsumosServicios>(m_bed.client);
        ModuleFormScreen *form = edit ? static_cast<ModuleFormScreen *>(new EditarInsumoScreen(services, 5, go()))
                                      : new CrearInsumoScreen(services, go());
        show(form);
        return form;
    }
    // Each screen gets a new record of moves, so m_moves holds those of the screen built last. It
    // is shared with the Navigator, which lets the test read it while the screen is alive.
    Navigator go()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        return Navigator(m_moves);
    }
    // Replaces and destroys any earlier screen. The toast host is set before the screen is shown,
    // so a load that fails early already has a place for its message.
    void show(QWidget *screen)
    {
        m_screen.reset(screen);
        screen->resize(1000, 600);
        ToastService::setMessengerHost(screen);
        screen->show();
    }
    // QTRY_VERIFY leaves the enclosing function with a bare return when it fails, which does not
    // compile in one that returns a pointer. The void lambda gives it a place to return from;
    // after a timeout the failure is recorded and the result is null.
    static ConfirmDialog *confirmDialog(QWidget *screen)
    {
        ConfirmDialog *dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = screen->findChild<ConfirmDialog *>()) != nullptr); }();
        return dialog;
    }
    // The key is the field's name in the body that is sent. The result is null if the field is not
    // a line edit.
    static QLineEdit *line(ModuleFormScreen *form, const char *key)
    {
        return qobject_cast<QLineEdit *>(form->field(QString::fromLatin1(key)));
    }
    static QComboBox *combo(ModuleFormScreen *form, const char *key)
    {
        return qobject_cast<QComboBox *>(form->field(QString::fromLatin1(key)));
    }

    // Declared before the screen so that it is destroyed after it: members go in reverse order,
    // and the screen uses the testbed's client and session.
    Testbed m_bed;
    std::unique_ptr<QWidget> m_screen;
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestInsumosScreens)
#include "test_insumos_screens.moc"
