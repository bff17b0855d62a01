// The damaged-stock screens over scripted replies: the list's query with
// every filter sent ("all" included), its page and texts, the actions a
// record offers, the edit that keeps its notes on a refusal, the deletion's
// outcomes; the intake's search, checks and body, a refusal that keeps the
// form; the resolution's texts and request; and the rules beneath them.
#include "screens/damaged_stock/crear_damaged_stock_screen.h"
#include "screens/damaged_stock/damaged_stock_dialogs.h"
#include "screens/damaged_stock/damaged_stock_screen.h"
#include "screens/damaged_stock/damaged_stock_state.h"
#include "screens/damaged_stock/resolver_damaged_stock_screen.h"
#include "services/damaged_stock_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the damaged-stock list, edit dialog, intake and resolution against a fake backend that
// answers with scripted replies and records the requests. Each test starts with a new bed, toast
// host and record of moves, made in init() and partly torn down in cleanup(). A test scripts a
// reply before the action that asks for it, waits for the screen's signal or state, then compares
// the query or body sent, the texts shown and the moves made. Choices in most selectors go through
// a helper that also emits activated, which Qt does not do for a change made by code.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The backend records the query still encoded. Decoding it, with "+" as a space, lets the expected
// strings be written as read, such as "orden=Fecha creado Desc".
QString queryOf(const FakeBackend::RecordedRequest &r)
{
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(r.rawQuery)).replace(u'+', u' ');
}

// Two branches, so the list's filter shows three entries with the one for all; the intake starts
// on the first.
const char *branches = R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})";

// Each record stands for one case: 12 is complete and pending; 13 is finished, with no name,
// branch or date and its quantity as text; 14 has an outcome but is not finished; 15 carries codes
// outside the usual ones. "last_page" comes as text on purpose.
const char *page = R"({"data": [
    {"id": 12, "item_type": "PRODUCTO", "item_nombre": "Jugo", "cantidad": 2, "etapa": "RECIBIDO",
     "resultado": "PENDIENTE", "sucursal": {"id": 1, "nombre": "Casa Matriz"}, "notas": "  golpeado ",
     "created_at": "2024-03-04T23:20:00Z"},
    {"id": 13, "item_type": "INGREDIENTE", "cantidad": "1.5", "etapa": "FINALIZADO", "resultado": "DESECHADO"},
    {"id": 14, "item_type": "PRODUCTO", "cantidad": 3, "etapa": "EN_RECLAMO", "resultado": "RECUPERADO"},
    {"id": 15, "item_type": "OTRO", "cantidad": 1, "etapa": "REVISION", "resultado": "RARO"}],
    "meta": {"current_page": 1, "last_page": "3", "total": 41}})";

} // namespace

class TestDamagedStock : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        m_bed = std::make_unique<Testbed>();
        // The user holds all four permissions used here, so differences in what the rows offer
        // come from the records themselves.
        QVERIFY(m_bed->signInHolding(
            { "damaged_stock.ver", "damaged_stock.crear", "damaged_stock.editar", "damaged_stock.eliminar" }));
        m_bed->reset();
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(branches));
        m_bed->reply("GET", "/api/damaged-stock", 200, j(page));
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanup()
    {
        // The toast goes first and the service lets go of its host before the widget is destroyed;
        // the other order would leave it with a host that no longer exists.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_host.reset();
        m_bed.reset();
    }

    void readsAPageAndWordsItsRecords()
    {
        using namespace damaged;
        // Without "meta" the page asked for, 4, serves as both current and last page, and the
        // total is 0 even though a record came.
        const Json bare = pagina(j(R"({"data": [{"id": 1}]})"), 4);
        QCOMPARE(compact(bare["meta"]), QStringLiteral(R"({"current_page":4,"last_page":4,"total":0})"));
        QCOMPARE(pagina(j("[]"), 2)["data"].size(), size_t(0));
        // Numbers in "meta" are read leniently: "2" counts as 2, while "x" gives way to the page
        // asked for, here 1.
        QCOMPARE(compact(pagina(j(R"({"meta": {"current_page": "x", "last_page": "2", "total": 1}})"), 1)["meta"]),
            QStringLiteral(R"({"current_page":1,"last_page":2,"total":1})"));
        // Wrong shapes are refused rather than read as empty: an object for "data", a record that
        // is not an object, and a list for "meta".
        QVERIFY_THROWS_EXCEPTION(TypeFailure, pagina(j(R"({"data": {}})"), 1));
        QVERIFY_THROWS_EXCEPTION(TypeFailure, pagina(j(R"({"data": [1]})"), 1));
        QVERIFY_THROWS_EXCEPTION(TypeFailure, pagina(j(R"({"meta": []})"), 1));
        QCOMPARE(totalText(1), QStringLiteral("Total: 1 registro"));
        QCOMPARE(totalText(0), QStringLiteral("Total: 0 registros"));
        QCOMPARE(totalText(12), QStringLiteral("Total: 12 registros"));
        QCOMPARE(cantidad(2), QStringLiteral("2.00"));
        // Quantities get two decimals but no thousands separator.
        QCOMPARE(cantidad(1200), QStringLiteral("1200.00"));
        QCOMPARE(chipColor(QStringLiteral("#FFA500")), QColor(0xFF, 0xA5, 0x00));
        // A text that is no colour gives a neutral grey.
        QCOMPARE(chipColor(QStringLiteral("naranja")), QColor(0x9E, 0x9E, 0x9E));
        // No date from the backend: "-", never the moment of reading.
        const DamagedStock sinFecha = DamagedStock::fromJson(j(R"({"id": 1})"));
        QCOMPARE(fecha(sinFecha.createdAt), QStringLiteral("-"));
        QCOMPARE(fechaHora(sinFecha.updatedAt), QStringLiteral("-"));
        // The expected text keeps the 23:20 of the UTC stamp.
        QCOMPARE(fechaHora(DamagedStock::fromJson(j(R"({"created_at": "2024-03-04T23:20:00Z"})")).createdAt),
            QStringLiteral("04/03/2024 23:20"));
        QCOMPARE(proveedor(DamagedStock::fromJson(j(R"({"item_data": {"proveedor": {"nombre": "Lácteos"}}})"))),
            QStringLiteral("Lácteos"));
        // The same supplier data yields an empty text once the item is an ingredient.
        QCOMPARE(proveedor(DamagedStock::fromJson(
                     j(R"({"item_type": "INGREDIENTE", "item_data": {"proveedor": {"nombre": "Lácteos"}}})"))),
            QString());
    }

    void checksTheIntake_data()
    {
        // Each row gives the text typed, whether an item is chosen and the expected message; an
        // empty message means the quantity passes.
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<bool>("conItem");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << "  " << true << "Requerido";
        QTest::newRow("zero") << "0" << true << "Debe ser mayor a 0";
        // A decimal comma is not understood, so "1,5" gets the same message as zero instead of
        // counting as 1.5.
        QTest::newRow("a comma") << "1,5" << true << "Debe ser mayor a 0";
        // The bound is inclusive: with 12 in stock, 12 passes and 12.5 is refused.
        QTest::newRow("equal to the stock") << "12" << true << "";
        QTest::newRow("above the stock") << "12.5" << true << "Excede las existencias disponibles (12.00)";
        // The stock belongs to the chosen item, so without one there is nothing to compare with.
        QTest::newRow("no item: no bound") << "9999" << false << "";
    }
    void checksTheIntake()
    {
        QFETCH(QString, cantidad);
        QFETCH(bool, conItem);
        QFETCH(QString, error);
        damaged::Ingreso ingreso;
        ingreso.sucursalId = 1;
        // The stock comes as text here and must still work as the number 12.
        if (conItem)
            ingreso.item = damaged::itemDe(j(R"({"id": 5, "nombre": "Jugo", "existencias": "12"})"));
        ingreso.cantidad = cantidad;
        QCOMPARE(fieldErrorOf(ingreso.validate(), QStringLiteral("cantidad")), error);
        // Clearing the branch gives an error under its own key; validate() reports by field, so
        // the quantity's result does not hide it.
        ingreso.sucursalId.reset();
        QCOMPARE(
            fieldErrorOf(ingreso.validate(), QStringLiteral("sucursal_id")), QStringLiteral("Seleccione una sucursal"));
    }

    void listsWithEveryFilterSent()
    {
        DamagedStockScreen screen(service(), m_bed->session.get(), Navigator(m_moves));
        screen.resize(1000, 600);
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 4);
        // Waited for separately from the rows, since the branches come from another request.
        QTRY_COMPARE(screen.sucursalBox()->count(), 3);
        // The first request already carries "all" for every selector, and has no "busqueda" as
        // nothing was typed.
        QCOMPARE(queryOf(m_bed->backend.requestsTo("GET", "/api/damaged-stock").front()),
            QStringLiteral("page=1&per_page=20&sucursal_id=all&item_type=all&etapa=all&resultado=all&orden=Fecha "
                           "creado Desc"));
        const auto cell = [&](int row, int col) { return screen.list()->model()->index(row, col).data().toString(); };
        QCOMPARE(cell(0, 0), QStringLiteral("#12"));
        QCOMPARE(cell(0, 3), QStringLiteral("2.00"));
        QCOMPARE(cell(0, 7), QStringLiteral("04/03/2024"));
        // Missing texts and missing dates differ: the name and branch of record 13 read "N/A", its
        // date "-".
        QCOMPARE(cell(1, 2), QStringLiteral("N/A"));
        QCOMPARE(cell(1, 4), QStringLiteral("N/A"));
        QCOMPARE(cell(1, 7), QStringLiteral("-"));
        // Codes the screen does not know are shown as they came, not hidden or replaced.
        QCOMPARE(cell(3, 1), QStringLiteral("OTRO"));
        QCOMPARE(cell(3, 5), QStringLiteral("REVISION"));
        // The total is the 41 from "meta", not the four rows on this page.
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 41 registros"));

        // A filter loads page 1 with it; a blank search sends no "busqueda".
        screen.list()->searchField()->setText(QStringLiteral("   "));
        choose(screen.etapaBox(), 3);
        // The count includes the first load, so 2 means one request for the choice.
        QTRY_COMPARE(m_bed->requestsTo("GET", "/api/damaged-stock"), 2);
        QCOMPARE(queryOf(m_bed->last()),
            QStringLiteral("page=1&per_page=20&sucursal_id=all&item_type=all&etapa="
                           "FINALIZADO&resultado=all&orden=Fecha creado Desc"));
        // The search is sent trimmed, as "busqueda=12", and the stage chosen before stays in the
        // query: filters add up.
        screen.list()->searchField()->setText(QStringLiteral(" 12 "));
        choose(screen.sucursalBox(), 2);
        QTRY_COMPARE(m_bed->requestsTo("GET", "/api/damaged-stock"), 3);
        QCOMPARE(queryOf(m_bed->last()),
            QStringLiteral("page=1&per_page=20&busqueda=12&sucursal_id=2&item_type=all&"
                           "etapa=FINALIZADO&resultado=all&orden=Fecha creado Desc"));

        // What each record offers.
        const auto offered = [&](int row, const char *text) {
            // The actions are enabled according to the selected record, so the row must be
            // selected before asking.
            screen.list()->selectRow(row);
            return screen.list()->rowAction(QString::fromUtf8(text))->isEnabled();
        };
        // A pending record offers everything.
        QVERIFY(offered(0, "Resolver") && offered(0, "Editar") && offered(0, "Eliminar"));
        QVERIFY(offered(1, "Ver detalle"));
        // A finished record can only be looked at.
        QVERIFY(!offered(1, "Resolver") && !offered(1, "Editar") && !offered(1, "Eliminar"));
        // An outcome already set rules out resolving again, but until the stage is final the
        // record can still be edited or deleted.
        QVERIFY(!offered(2, "Resolver") && offered(2, "Editar") && offered(2, "Eliminar"));
        // The checks above left row 2 selected; the action uses the selection, and the path must
        // end in the id of row 0, 12.
        screen.list()->selectRow(0);
        screen.list()->rowAction(QStringLiteral("Resolver"))->trigger();
        QTRY_COMPARE(m_moves->moves, QStringList({ "open /damaged-stock/resolver/12" }));
    }

    // First, previous, next and last around "Página N de M"; each loads its page.
    void pagesWithFirstPreviousNextAndLast()
    {
        DamagedStockScreen screen(service(), m_bed->session.get(), Navigator(m_moves));
        screen.resize(1000, 600);
        // The screen has to be shown, because isVisible() is false for a widget whose window is
        // hidden, and the footer is checked below.
        screen.show();
        PagedListView *list = screen.list();
        QTRY_COMPARE(list->model()->rowCount(), 4);
        // Puts the pager into one text: the label, then a digit each for first, previous, next and
        // last. "0011" means that only next and last can be pressed, as on the first page.
        const auto bar = [list] {
            return list->pageLabel()->text() + QLatin1Char(' ')
                + QString::fromLatin1(list->firstButton()->isEnabled() ? "1" : "0")
                + QString::fromLatin1(list->previousButton()->isEnabled() ? "1" : "0")
                + QString::fromLatin1(list->nextButton()->isEnabled() ? "1" : "0")
                + QString::fromLatin1(list->lastButton()->isEnabled() ? "1" : "0");
        };
        QCOMPARE(bar(), QStringLiteral("Página 1 de 3 0011"));
        QVERIFY(list->footer()->isVisible());

        // Scripted before the click, since it answers the request the click sends.
        m_bed->reply(
            "GET", "/api/damaged-stock", 200, j(R"({"data": [{"id": 40, "etapa": "RECIBIDO", "resultado": "PENDIENTE"}],
                  "meta": {"current_page": 3, "last_page": 3, "total": 41}})"));
        list->lastButton()->click();
        QTRY_COMPARE(bar(), QStringLiteral("Página 3 de 3 1100"));
        // The last button takes its page from the "last_page" of the previous reply, 3.
        QVERIFY(queryOf(m_bed->last()).startsWith(QStringLiteral("page=3&")));

        // A reply without "meta": the page asked for, as the last one.
        m_bed->reply("GET", "/api/damaged-stock", 200, j(R"({"data": [{"id": 20}]})"));
        // Previous asks for 2. With no "meta" in the reply, 2 also becomes the last page, so next
        // and last are disabled and the total falls to 0 despite the one row.
        list->previousButton()->click();
        QTRY_COMPARE(bar(), QStringLiteral("Página 2 de 2 1100"));
        QVERIFY(queryOf(m_bed->last()).startsWith(QStringLiteral("page=2&")));
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 0 registros"));

        // An empty page shows its text alone: no total, no bar.
        m_bed->reply("GET", "/api/damaged-stock", 200, j(R"({"data": []})"));
        list->firstButton()->click();
        QTRY_VERIFY(!list->footer()->isVisible());
        QVERIFY(queryOf(m_bed->last()).startsWith(QStringLiteral("page=1&")));
        QVERIFY(list->emptyLabel()->isVisible());
    }

    void theEditKeepsItsNotesUntilTheBackendAccepts()
    {
        const DamagedStock record = DamagedStock::fromJson(j(R"({"id": 12, "etapa": "EN_RECLAMO", "notas": "viejo"})"));
        m_bed->reply("POST", "/api/damaged-stock/update/12", 422, j(R"({"message": "El registro ya fue finalizado"})"));
        int saved = 0;
        std::optional<QString> told;
        // Created on the heap without a parent because the dialog is expected to delete itself
        // once the save is accepted. The callback counts successes and keeps the message it was
        // given, if there was one.
        auto *dialog = new DamagedStockEditDialog(record, service(), [&](std::optional<QString> m) {
            ++saved;
            told = m;
        });
        // Turns null when the dialog is destroyed, so it can show both that a refusal keeps the
        // dialog and that a success removes it.
        QPointer<DamagedStockEditDialog> alive(dialog);
        dialog->show();
        QCOMPARE(dialog->etapaBox()->currentData().toString(), QStringLiteral("EN_RECLAMO"));
        dialog->notasField()->setPlainText(QStringLiteral("  nuevo texto  "));
        QSignalSpy finished(dialog, &DamagedStockEditDialog::saveFinished);
        dialog->saveButton()->click();
        // No event is processed between the two clicks, so the second comes while the first
        // request is still under way and must be ignored.
        dialog->saveButton()->click(); // one request per press
        QVERIFY(finished.wait());
        QCOMPARE(m_bed->requestsTo("POST", "/api/damaged-stock/update/12"), 1);
        // The notes are trimmed in the body only; the field, checked below, keeps its blanks after
        // the refusal so nothing typed is lost.
        QCOMPARE(m_bed->lastBody(), QStringLiteral(R"({"etapa":"EN_RECLAMO","notas":"nuevo texto"})"));
        QVERIFY(alive && dialog->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Error al actualizar: El registro ya fue finalizado"));
        QCOMPARE(dialog->notasField()->toPlainText(), QStringLiteral("  nuevo texto  "));
        // A refusal must not reach the callback, which stands for a completed save.
        QCOMPARE(saved, 0);

        // Accepted with an empty body: a success with nothing to say.
        m_bed->replyText("POST", "/api/damaged-stock/update/12", 200, "");
        dialog->saveButton()->click();
        QTRY_COMPARE(saved, 1);
        // The callback ran, but with no message, because the empty body had none to pass on.
        QVERIFY(!told);
        // Waited for, since the dialog may go away only once the event loop runs.
        QTRY_VERIFY(!alive);
    }

    void aDeletionTellsItsOutcome()
    {
        DamagedStockScreen screen(service(), m_bed->session.get(), Navigator(m_moves));
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 4);
        const DamagedStock record = DamagedStock::fromJson(j(R"({"id": 12})"));
        // Answers the confirmation on screen. It returns nothing because the Qt Test macros leave
        // the enclosing function with a plain return on failure; that ends only this lambda, and
        // the test goes on.
        const auto answer = [&](bool yes) {
            ConfirmDialog *dialog = nullptr;
            const auto shown = [&] {
                // Dialogs from earlier deletions may still be children of the screen, so only a
                // visible one counts.
                for (ConfirmDialog *d : screen.findChildren<ConfirmDialog *>())
                    if (d->isVisible())
                        dialog = d;
                return dialog != nullptr;
            };
            QTRY_VERIFY(shown());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirmar Eliminación"));
            (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
        };
        // Each wait() below needs a new emission, so one spy serves all three deletions.
        QSignalSpy finished(&screen, &DamagedStockScreen::writeFinished);
        m_bed->reply("DELETE", "/api/damaged-stock/12", 422, j(R"({"message": "Ya finalizado"})"));
        screen.eliminarItem(record);
        answer(true);
        QVERIFY(finished.wait());
        QCOMPARE(toastText(), QStringLiteral("Error al eliminar: Ya finalizado"));
        QCOMPARE(m_bed->requestsTo("GET", "/api/damaged-stock"), 1); // a refusal reloads nothing

        // An empty body with status 200 is enough for success, and only then is the list loaded
        // again: 2 requests in all.
        m_bed->replyText("DELETE", "/api/damaged-stock/12", 200, "");
        screen.eliminarItem(record);
        answer(true);
        QVERIFY(finished.wait());
        QTRY_COMPARE(m_bed->requestsTo("GET", "/api/damaged-stock"), 2);
        QCOMPARE(m_bed->requestsTo("DELETE", "/api/damaged-stock/12"), 2);

        // Declining also ends with writeFinished, so a waiting caller is released, but no third
        // DELETE is sent.
        screen.eliminarItem(record);
        answer(false);
        QVERIFY(finished.wait());
        QCOMPARE(m_bed->requestsTo("DELETE", "/api/damaged-stock/12"), 2);
    }

    void takesAnItemIn()
    {
        // The second product has no stock, barcode or supplier, to show how a result is worded
        // without them.
        m_bed->reply("GET", "/api/damaged-stock/productos", 200,
            j(R"([{"id": 5, "nombre": "Jugo", "existencias": 12, "codigo_barra": "750", "proveedor": {"nombre": "Lácteos"}},
                  {"id": 6, "nombre": "Té"}])"));
        m_bed->reply(
            "POST", "/api/damaged-stock/ingresar", 422, j(R"({"message": "Stock insuficiente en la sucursal"})"));
        CrearDamagedStockScreen screen(service(), Navigator(m_moves));
        screen.show();
        // The first branch is chosen without any action, and the search below is sent with its id,
        // 1.
        QTRY_COMPARE(screen.sucursalBox()->currentText(), QStringLiteral("Casa Matriz"));
        QVERIFY(screen.searchField()->isVisible());

        screen.searchField()->setText(QString());
        QTest::keyClicks(screen.searchField(), QStringLiteral("j"));
        // One letter is too short to search; the second one sends "q=ju".
        QCOMPARE(m_bed->requestsTo("GET", "/api/damaged-stock/productos"), 0);
        QSignalSpy searched(&screen, &CrearDamagedStockScreen::searched);
        QTest::keyClicks(screen.searchField(), QStringLiteral("u"));
        QVERIFY(searched.wait());
        QCOMPARE(queryOf(m_bed->last()), QStringLiteral("sucursal_id=1&q=ju"));
        QCOMPARE(screen.results()->count(), 2);
        QCOMPARE(
            screen.results()->item(0)->text(), QStringLiteral("Jugo\nProveedor: Lácteos\nStock: 12 | Código: 750"));
        // Missing stock reads as 0 and a missing supplier is said in words, while the barcode part
        // is left out.
        QCOMPARE(screen.results()->item(1)->text(), QStringLiteral("Té\nProveedor: Sin proveedor\nStock: 0"));
        // Choosing a result shows its card and empties the search field.
        screen.seleccionar(0);
        QVERIFY(screen.selectedCard()->isVisible());
        QVERIFY(screen.searchField()->text().isEmpty());

        // 13 exceeds the 12 in stock, so the form marks the field and sends nothing.
        screen.cantidadField()->setText(QStringLiteral("13"));
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("cantidad")),
            QStringLiteral("Excede las existencias disponibles (12.00)"));
        QCOMPARE(m_bed->requestsTo("POST", "/api/damaged-stock/ingresar"), 0);

        screen.cantidadField()->setText(QStringLiteral("3"));
        choose(screen.etapaBox(), 1);
        // Notes of blanks alone are sent as an empty text; the key stays in the body.
        screen.notasField()->setPlainText(QStringLiteral("   "));
        QSignalSpy saved(&screen, &CrearDamagedStockScreen::saveFinished);
        screen.form()->saveAction()->trigger();
        QVERIFY(saved.wait());
        // The body is compared as text, so the order of its keys and the form of the number, 3.0,
        // matter too. The outcome starts as "PENDIENTE" without being chosen.
        QCOMPARE(m_bed->lastBody(),
            QStringLiteral(
                R"({"item_id":5,"item_type":"PRODUCTO","cantidad":3.0,"sucursal_id":1,"etapa":"EN_RECLAMO","resultado":"PENDIENTE","notas":""})"));
        // A refusal: told in red, the form kept, no way back.
        QCOMPARE(toastText(), QStringLiteral("Error al guardar: Stock insuficiente en la sucursal"));
        QVERIFY(m_moves->moves.isEmpty());
        QCOMPARE(screen.cantidadField()->text(), QStringLiteral("3"));
        QVERIFY(screen.selectedCard()->isVisible());

        // The same form is saved again unchanged, which shows that a refusal leaves it ready for
        // another try.
        m_bed->reply("POST", "/api/damaged-stock/ingresar", 201, j(R"({"data": {"id": 9}})"));
        screen.form()->saveAction()->trigger();
        QVERIFY(saved.wait());
        QCOMPARE(toastText(), QStringLiteral("Item ingresado a inventario dañado correctamente"));
        QTRY_COMPARE(m_moves->moves, QStringList({ "back /damaged-stock" }));

        // Another type drops the selection and with it the bound.
        choose(screen.tipoBox(), 1);
        QVERIFY(!screen.ingreso().item);
        QVERIFY(!screen.selectedCard()->isVisible());
    }

    void resolvesARecord()
    {
        // The record has no name or branch, so some of its texts have to fall back to "N/A".
        m_bed->reply("GET", "/api/damaged-stock/7", 200,
            j(R"({"id": 7, "item_type": "INGREDIENTE", "cantidad": 5, "etapa": "EN_RECLAMO", "notas": "Humedad",
                  "created_at": "2024-03-04T15:20:00Z"})"));
        m_bed->reply("POST", "/api/damaged-stock/resolver/7", 200, j(R"({"data": {}})"));
        ResolverDamagedStockScreen screen(service(), QStringLiteral("7"), Navigator(m_moves));
        screen.show();
        QTRY_VERIFY(screen.record().has_value());
        QCOMPARE(screen.appBar()->title(), QStringLiteral("Resolver Item #7"));
        // The labels are found by object name, "info0" onwards, so renaming them or changing their
        // order breaks these checks.
        const auto info = [&](int i) { return screen.findChild<QLabel *>(QStringLiteral("info%1").arg(i))->text(); };
        QCOMPARE(info(0), QStringLiteral("Ingrediente"));
        QCOMPARE(info(1), QStringLiteral("N/A"));
        QCOMPARE(info(2), QStringLiteral("5.00"));
        QCOMPARE(info(3), QStringLiteral("N/A"));
        QCOMPARE(info(4), QStringLiteral("En Reclamo"));
        QCOMPARE(info(6), QStringLiteral("04/03/2024 15:20"));
        // The explanation repeats the record's quantity, so it can only be complete once the
        // record has loaded; hence the wait above.
        QVERIFY(screen.explicacionLabel()->text().contains(QStringLiteral("La cantidad (5.00) se SUMARÁ")));
        QCOMPARE(screen.resolverButton()->text(), QStringLiteral("Recuperar"));
        QCOMPARE(screen.notasField()->toPlainText(), QStringLiteral("Humedad"));

        // Setting the index is enough here, without activated: the button and the explanation
        // follow any change of the current entry.
        screen.resultadoBox()->setCurrentIndex(1);
        QCOMPARE(screen.resolverButton()->text(), QStringLiteral("Desechar"));
        QVERIFY(screen.explicacionLabel()->text().startsWith(QStringLiteral("✗ El item se marcará como pérdida")));
        // The notes come from the record and must survive a change of outcome.
        QCOMPARE(screen.notasField()->toPlainText(), QStringLiteral("Humedad"));
        QSignalSpy saved(&screen, &ResolverDamagedStockScreen::saveFinished);
        screen.resolverButton()->click();
        QVERIFY(saved.wait());
        QCOMPARE(m_bed->lastBody(), QStringLiteral(R"({"resultado":"DESECHADO","notas":"Humedad"})"));
        QCOMPARE(toastText(), QStringLiteral("Item marcado como desechado"));
        QTRY_COMPARE(m_moves->moves, QStringList({ "back /damaged-stock" }));
    }

    void aRefusedResolutionStaysAndABadIdGoesBack()
    {
        m_bed->reply("GET", "/api/damaged-stock/7", 200, j(R"({"id": 7, "cantidad": 2})"));
        m_bed->reply("POST", "/api/damaged-stock/resolver/7", 422, j(R"({"message": "Ya fue resuelto"})"));
        ResolverDamagedStockScreen screen(service(), QStringLiteral("7"), Navigator(m_moves));
        QTRY_VERIFY(screen.record().has_value());
        // As in the edit, the blanks are trimmed in the body and kept in the field.
        screen.notasField()->setPlainText(QStringLiteral(" listo "));
        QSignalSpy saved(&screen, &ResolverDamagedStockScreen::saveFinished);
        screen.resolverButton()->click();
        QVERIFY(saved.wait());
        // The outcome was never touched, so the body carries the default, "RECUPERADO".
        QCOMPARE(m_bed->lastBody(), QStringLiteral(R"({"resultado":"RECUPERADO","notas":"listo"})"));
        QCOMPARE(toastText(), QStringLiteral("Error al resolver: Ya fue resuelto"));
        QVERIFY(m_moves->moves.isEmpty());
        QCOMPARE(screen.notasField()->toPlainText(), QStringLiteral(" listo "));

        // An id that is not a number cannot be loaded, so the screen tells the error and goes back
        // by itself. Both screens share the record of moves, still empty at this point, so the
        // single move belongs to this one.
        ResolverDamagedStockScreen bad(service(), QStringLiteral("x7"), Navigator(m_moves));
        QTRY_COMPARE(m_moves->moves, QStringList({ "back /damaged-stock" }));
        QVERIFY(toastText().startsWith(QStringLiteral("Error cargando datos: ")));
    }

private:
    // Built anew on each call because init() replaces the bed, and a kept service would hold the
    // client of an earlier test.
    std::shared_ptr<DamagedStockService> service() { return std::make_shared<DamagedStockService>(m_bed->client); }

    std::unique_ptr<Testbed> m_bed;
    std::unique_ptr<QWidget> m_host;
    // Shared with the navigators given to the screens, so the test can read the moves they make.
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp, where
// no other unit can see it.
MARVA_TEST_MAIN(TestDamagedStock)
#include "test_damaged_stock.moc"
