// The purchase screens over the fake backend: what the list asks for and
// offers per purchase, the void from the list and from the detail (one
// request, each outcome told), the detail of a purchase of ingredients, the
// entry form's lookups, checks and one multipart request per press, and the
// receipt read back from its PDF.
#include "core/clock.h"
#include "pdf_support/pdf_read.h"
#include "screens/common/venta_accion_dialog.h"
#include "screens/compras/compra_linea_row.h"
#include "screens/compras/compras_screen.h"
#include "screens/compras/crear_compra_screen.h"
#include "screens/compras/item_search_dialog.h"
#include "screens/compras/recibo_screen.h"
#include "screens/compras/ver_compra_screen.h"
#include "services/compras_service.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/date_fields.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace {

using Items = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Returns an empty text when no toast is shown, which is how the tests below assert that nothing
// was said.
QString toastText()
{
    const auto toast = ToastService::current();
    return toast ? toast->text : QString();
}

// A purchase of one ingredient line, 10 × 150 = 1500, with an empty proof and a date that carries
// a time. Tests change single fields of the copy they receive to make their own case.
Json purchase(long long id, const char *estado)
{
    Json p = j(R"({"proveedor_id": 2, "sucursal_id": 1, "fecha": "2024-03-05T18:30:00.000000Z", "total": 1500,
        "comprobante": "", "proveedor": {"id": 2, "nombre": "Lácteos del Valle"},
        "sucursal": {"id": 1, "nombre": "Casa Matriz"},
        "detalle": [{"id": 1, "compra_id": 1, "ingrediente_id": 2, "cantidad": 10, "precio": 150, "subtotal": 1500}]})");
    p["id"] = id;
    p["estado"] = estado;
    return p;
}

// Wraps rows as the one and only page, with the total taken from the rows given, so the list has
// no further page to ask for.
Json pageOf(const Json &rows)
{
    return Json { { "data", rows },
        { "meta", { { "current_page", 1 }, { "last_page", 1 }, { "total", rows.size() } } } };
}

std::string partOf(const FakeBackend::RecordedRequest &request, const std::string &name)
{
    for (const auto &part : request.parts) {
        if (part.name == name)
            return part.filename.empty() ? part.content : part.filename;
    }
    return "<none>";
}

// The entry form's lookups: two suppliers, two branches and a restaurant.
void scriptLookups(Testbed &bed)
{
    // The blanks around the activity are deliberate data: the form must still recognise a
    // restaurant and offer ingredients in its lines.
    bed.reply("GET", "/api/empresa", 200, j(R"({"empresa": {"actividad_economica": " Restaurante "}})"));
    bed.reply("GET", "/api/compras/proveedores", 200,
        j(R"([{"id": 1, "nombre": "Café Montaña S.A."}, {"id": 2, "nombre": "Lácteos del Valle"}])"));
    bed.reply("GET", "/api/productos/foraneas", 200,
        j(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})"));
}

} // namespace

// The list of purchases. Each test builds its own bed and screen and judges them by the requests
// recorded, the rows shown and the moves that the navigation noted down.
class TestComprasScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The toasts live on a widget of the test class, not on the screen, so their text can
        // still be read after a dialog or a screen has closed.
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // A toast left by one test would be read as the outcome of the next.
    void init() { ToastService::dismiss(); }

    void asksForEveryFilterAtOpening()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver") }));
        bed.reply("GET", "/api/compras", 200, pageOf(Json::array({ purchase(5, "Completada") })));
        auto nav = std::make_shared<RecordingNavigation>();
        ComprasScreen screen(
            std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), Navigator(nav));
        QVERIFY(bed.waitForSettled("GET", "/api/compras"));
        // Compares names, values and order. Someone with just the right to view starts with all
        // branches, and no search word is sent while the field is empty.
        QCOMPARE(bed.backend.requestsTo("GET", "/api/compras").front().queryItems(),
            (Items { { "page", "1" }, { "per_page", "20" }, { "sucursal", "all" }, { "orden", "Fecha creado Desc" },
                { "estado", "all" } }));
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QCOMPARE(screen.list()->model()->text(0, 1), QStringLiteral("Lácteos del Valle"));
        // The list cuts the timestamp "2024-03-05T18:30:00.000000Z" to its day and shows the total
        // as it came, without decimals.
        QCOMPARE(screen.list()->model()->text(0, 2), QStringLiteral("2024-03-05"));
        QCOMPARE(screen.list()->model()->text(0, 3), QStringLiteral("1500"));
        QCOMPARE(screen.list()->model()->text(0, 5), QStringLiteral("-"));
        QVERIFY2(screen.nuevoButton()->isHidden(), "no right to create purchases");
        // Without the right to void, the command does not exist at all. With the right it exists
        // and is enabled or disabled by row, as a later test checks.
        QVERIFY(!screen.list()->rowAction(QStringLiteral("Anular compra")));

        // Blanks around a word send the word; a state chosen goes as it is.
        screen.searchField()->setText(QStringLiteral("  leche "));
        screen.estadoBox()->setCurrentIndex(3);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it itself.
        emit screen.estadoBox()->activated(3);
        // Waits for the second request to the list. The word is sent trimmed and takes its place
        // between per_page and sucursal.
        QVERIFY(bed.waitForSettled("GET", "/api/compras", 2));
        QCOMPARE(bed.backend.requestsTo("GET", "/api/compras").back().queryItems(),
            (Items { { "page", "1" }, { "per_page", "20" }, { "busqueda", "leche" }, { "sucursal", "all" },
                { "orden", "Fecha creado Desc" }, { "estado", "Anulada" } }));

        QTRY_VERIFY(!screen.list()->isBusy());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        screen.list()->selectRow(0);
        // The row's commands follow the selection once the page in view is the last one asked for.
        QTRY_VERIFY(screen.list()->rowAction(QStringLiteral("Ver"))->isEnabled());
        screen.list()->rowAction(QStringLiteral("Ver"))->trigger();
        screen.list()->rowAction(QStringLiteral("Imprimir recibo"))->trigger();
        QTRY_COMPARE(nav->moves, (QStringList { "open /compras/ver/5", "open /compras/recibo/5" }));
    }

    void startsAnAdministratorOnHisBranch()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin")); // the demo's administrator works at branch 1
        bed.reply("GET", "/api/compras", 200, pageOf(Json::array()));
        ComprasScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), Navigator());
        QVERIFY(bed.waitForSettled("GET", "/api/compras"));
        // Position 2 holds the branch because no search word is sent. The same opening by someone
        // without a branch of his own sends "all" there.
        QCOMPARE(bed.backend.requestsTo("GET", "/api/compras").front().queryItems()[2],
            (std::pair<std::string, std::optional<std::string>>("sucursal", "1")));
        QTRY_COMPARE(screen.list()->emptyLabel()->text(), QStringLiteral("Sin compras"));
        QVERIFY(!screen.nuevoButton()->isHidden());
    }

    // Five rows cover what counts as voided. The state is read without regard to case, so
    // "anulada" closes the command, and so does the flag set to true beside a state of
    // "Completada". The text "1" in that flag does not count.
    void offersTheVoidOnlyOnAStandingPurchase()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver"), QStringLiteral("compras.anular") }));
        Json flagged = purchase(6, "Completada");
        flagged["anulada"] = true;
        Json textFlag = purchase(7, "Completada");
        textFlag["anulada"] = "1";
        // The row without a usable id still has its command enabled, since its state allows it.
        // What must stop it is the command itself, which is tried further down.
        Json noId = purchase(0, "Completada");
        bed.reply("GET", "/api/compras", 200,
            pageOf(Json::array({ purchase(5, "Completada"), purchase(4, "anulada"), flagged, textFlag, noId })));
        auto nav = std::make_shared<RecordingNavigation>();
        ComprasScreen screen(
            std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), Navigator(nav));
        QTRY_COMPARE(screen.list()->model()->rowCount(), 5);
        const QList<bool> offered { true, false, false, true, true };
        for (int row = 0; row < 5; ++row) {
            screen.list()->selectRow(row);
            QCOMPARE(screen.list()->rowAction(QStringLiteral("Anular compra"))->isEnabled(), offered[row]);
        }
        // An id that cannot be read opens nothing at all.
        screen.list()->rowAction(QStringLiteral("Imprimir recibo"))->trigger();
        screen.list()->rowAction(QStringLiteral("Anular compra"))->trigger();
        screen.list()->selectRow(0); // and a readable one does open
        screen.list()->rowAction(QStringLiteral("Imprimir recibo"))->trigger();
        // The loop left the selection on the last row, whose id is 0, so its two commands must
        // have added nothing: the receipt of purchase 5 is the single move recorded.
        QTRY_COMPARE(nav->moves, QStringList { "open /compras/recibo/5" });
        QVERIFY(!screen.findChild<VentaAccionDialog *>());
    }

    // In the smallest window every command of a row is in sight without scrolling sideways.
    void keepsEveryCommandInSightAt800By600()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver"), QStringLiteral("compras.anular") }));
        bed.reply("GET", "/api/compras", 200, pageOf(Json::array({ purchase(5, "Completada") })));
        ComprasScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), Navigator());
        screen.resize(800, 600);
        // The table receives its real widths once it is shown, so measuring the overflow before
        // this would say nothing about an 800 by 600 window.
        screen.show();
        QTableView *table = screen.list()->table();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QTRY_VERIFY(table->isVisible());
        // An empty text means that nothing sticks out sideways. It is retried because the columns
        // may still be settling when the row arrives.
        QTRY_VERIFY2(testsupport::sidewaysOverflow(table).isEmpty(), qPrintable(testsupport::sidewaysOverflow(table)));
    }

    // The column "closes" says whether the dialog goes away and the list is read again. A refusal
    // keeps the dialog open for another try; an answer that never confirmed closes it like a
    // success does, because the user has to look at the list before repeating.
    void voidsOnceAndTellsEachOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("closes");
        QTest::newRow("voided") << 200 << R"({"message": "Compra anulada."})"
                                << "Compra anulada correctamente" << true;
        QTest::newRow("refused") << 422 << R"({"message": "La compra ya está anulada."})"
                                 << "Error al anular: La compra ya está anulada." << false;
        // A 504 leaves open whether the purchase was voided, so the text sends the user to the
        // list and the message of the reply itself is not shown.
        QTest::newRow("gateway time-out")
            << 504 << R"({"message": "Gateway Time-out"})"
            << "No llegó la confirmación del servidor y la compra pudo haberse anulado: revisa la lista de compras "
               "antes de intentarlo de nuevo."
            << true;
    }
    void voidsOnceAndTellsEachOutcome()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, closes);
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver"), QStringLiteral("compras.anular") }));
        bed.reply("GET", "/api/compras", 200, pageOf(Json::array({ purchase(5, "Completada") })));
        bed.reply("POST", "/api/compras/anular/5", status, j(body.toStdString()));
        ComprasScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), Navigator());
        QVERIFY(bed.waitForSettled("GET", "/api/compras"));

        // Held in a QPointer because two of the three outcomes close the dialog, which may destroy
        // it while the test still looks at it.
        QPointer<VentaAccionDialog> dialog = screen.showAnularModal(5, QStringLiteral("Lácteos del Valle"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Anular compra #5"));
        QVERIFY(dialog->findChildren<QLabel *>().size() >= 2);
        dialog->field()->setPlainText(QStringLiteral("   "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The second click arrives before the first request has been answered and must not send
        // another; the count of one below depends on it.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(bed.waitForSettled("POST", "/api/compras/anular/5"));
        QTRY_VERIFY(!toastText().isEmpty());
        // Compares with the value of the data column named "toast", which is why that column is
        // not fetched with the others above.
        QTEST(toastText(), "toast");
        QCOMPARE(bed.requestsTo("POST", "/api/compras/anular/5"), 1);
        // Notes of blanks only send an empty object.
        QCOMPARE(bed.lastTo("POST", "/api/compras/anular/5").json(), std::optional<Json>(Json::object()));
        // A dialog that is gone and one that is merely hidden both count as closed.
        QCOMPARE(dialog && dialog->isVisible(), !closes);
        if (closes)
            QCOMPARE(bed.requestsTo("GET", "/api/compras"), 2);
        else
            QVERIFY(dialog->confirmButton()->isEnabled());
    }

private:
    std::unique_ptr<QWidget> m_host;
};

// The detail of one purchase: what it shows, when it offers the void, and where the user ends
// after a void or a failed reading.
class TestVerCompraScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init() { ToastService::dismiss(); }

    // The two flags have different causes: the right decides whether the void is shown and the
    // state of the purchase whether it is enabled. With no right, "enabled" is not looked at.
    void showsAPurchaseOfIngredientsAndItsVoidByState_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("standing") << QStringList { "compras.ver", "compras.anular" } << "Completada" << true << true;
        QTest::newRow("voided") << QStringList { "compras.ver", "compras.anular" } << "Anulada" << true << false;
        QTest::newRow("no right") << QStringList { "compras.ver" } << "Completada" << false << false;
    }
    void showsAPurchaseOfIngredientsAndItsVoidByState()
    {
        QFETCH(QStringList, rights);
        QFETCH(QString, estado);
        Testbed bed;
        QVERIFY(bed.signInHolding(rights));
        Json p = purchase(9, estado.toStdString().c_str());
        // A purchase may come without its supplier, in which case the card must show "-" instead
        // of failing.
        p["proveedor"] = nullptr;
        bed.reply("GET", "/api/compras/9", 200, p);
        VerCompraScreen screen(
            std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), 9, Navigator());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.heading()->text(), QStringLiteral("Compra #9"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Fecha")), QStringLiteral("2024-03-05"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Proveedor")), QStringLiteral("-"));
        // The detail gives the total two decimals, whereas the list shows the same 1500 bare.
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Total")), QStringLiteral("1500.00"));
        QVERIFY2(screen.comprobanteButton()->isHidden(), "no proof stored");
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        QCOMPARE(screen.anularAction()->isVisible(), shown);
        if (shown)
            QCOMPARE(screen.anularAction()->isEnabled(), enabled);
        // The method is held to the same rule as the command: called directly on a voided purchase
        // or without the right, it must return null and open nothing.
        QCOMPARE(screen.showAnularModal() != nullptr,
            screen.anularAction()->isVisible() && screen.anularAction()->isEnabled());
    }

    void endsOnTheListAfterAVoid()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver"), QStringLiteral("compras.anular") }));
        Json p = purchase(9, "Completada");
        p["comprobante"] = "factura-9.pdf";
        // Here the purchase comes inside "data", while the test above sends it bare. The screen
        // has to read both forms.
        bed.reply("GET", "/api/compras/9", 200, Json { { "data", p } });
        bed.reply("POST", "/api/compras/anular/9", 200, j(R"({"message": "ok"})"));
        auto nav = std::make_shared<RecordingNavigation>();
        VerCompraScreen screen(
            std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), 9, Navigator(nav));
        // The state that decides on the void comes with the purchase, so the dialog can be asked
        // for only once the content is shown.
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QVERIFY(!screen.comprobanteButton()->isHidden());
        QPointer<VentaAccionDialog> dialog = screen.showAnularModal();
        dialog->field()->setPlainText(QStringLiteral("  Mercadería dañada "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Recorded as "replace", where the list's own commands record "open": the detail of the
        // voided purchase gives up its place to the list.
        QTRY_COMPARE(nav->moves, QStringList { "replace /compras" });
        QCOMPARE(toastText(), QStringLiteral("Compra anulada"));
        // Blanks around the notes are trimmed but the notes are sent, unlike notes made of blanks
        // alone, which the list's test expects to be left out.
        QCOMPARE(bed.lastTo("POST", "/api/compras/anular/9").json(),
            std::optional<Json>(j(R"({"notas": "Mercadería dañada"})")));
    }

    void saysWhenThePurchaseCannotBeRead()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver"), QStringLiteral("compras.anular") }));
        bed.reply("GET", "/api/compras/9", 404, j(R"({"message": "Compra no encontrada."})"));
        VerCompraScreen screen(
            std::make_shared<ComprasService>(bed.client), bed.client, bed.session.get(), 9, Navigator());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        // The page shows its own sentence, without the full stop of the backend's message, and the
        // cause goes to the toast behind a fixed opening.
        QCOMPARE(screen.stack()->failureMessage(), QStringLiteral("Compra no encontrada"));
        QVERIFY(toastText().startsWith(QStringLiteral("Error al cargar compra: ")));
        QVERIFY(!screen.anularAction()->isVisible());
    }

private:
    std::unique_ptr<QWidget> m_host;
};

// The entry form: its lookups, the order of its checks, the focus after a refused save, and the
// one request that carries lines and proof together. Tests wait for lookupsLoaded() before
// touching the boxes, which are filled from the backend.
class TestCrearCompraScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init() { ToastService::dismiss(); }

    void opensWithTodayAndOneLine()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.crear") }));
        scriptLookups(bed);
        // A fixed clock makes the date predictable. At 18:00 UTC it is noon in Honduras, so the
        // day is the 5th in either zone.
        const auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(18, 0), QTimeZone::utc()));
        CrearCompraScreen screen(
            std::make_shared<ComprasService>(bed.client), bed.client, Navigator(), bed.files, clock);
        QTRY_VERIFY(screen.lookupsLoaded());
        QCOMPARE(screen.fechaField()->text(), QStringLiteral("2024-03-05"));
        QCOMPARE(screen.totalField()->text(), QStringLiteral("0.00"));
        QCOMPARE(screen.lineRows().size(), 1);
        CompraLineaRow *row = screen.lineRows().first();
        QCOMPARE(row->tipoBox()->currentText(), QStringLiteral("Producto"));
        QCOMPARE(row->cantidadField()->text(), QStringLiteral("1"));
        QCOMPARE(row->precioField()->text(), QStringLiteral("0.00"));
        QCOMPARE(row->subtotalLabel()->text(), QStringLiteral("Subtotal: 0.0"));
        QCOMPARE(row->itemButton()->text(), QStringLiteral("Seleccione Producto"));
        // The demo company is a restaurant: its lines may be ingredients.
        QCOMPARE(row->tipoBox()->count(), 2);
        QVERIFY(screen.proveedorBox()->count() > 0);

        // Quantity and price recompute the line and the total.
        row->cantidadField()->setText(QStringLiteral("3"));
        // A text set from code does not emit textEdited, which Qt keeps for typing, and the sums
        // are redone on that signal.
        emit row->cantidadField()->textEdited(QStringLiteral("3"));
        row->precioField()->setText(QStringLiteral("2.5"));
        emit row->precioField()->textEdited(QStringLiteral("2.5"));
        // 3 × 2.5 = 7.5. The line writes it with the decimals it needs, the total field always
        // with two here, hence 7.50.
        QCOMPARE(screen.lineRows().first()->subtotalLabel()->text(), QStringLiteral("Subtotal: 7.5"));
        QCOMPARE(screen.totalField()->text(), QStringLiteral("7.50"));
    }

    void keepsTheListsWhenTheCompanyCannotBeRead()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.crear") }));
        scriptLookups(bed);
        // Scripted after the lookups, so this answer takes the place of the company given there.
        // The other two lookups still succeed, and one refusal must not empty their lists.
        bed.reply("GET", "/api/empresa", 403, j(R"({"message": "This action is unauthorized."})"));
        CrearCompraScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, Navigator(), bed.files);
        QTRY_VERIFY(screen.lookupsLoaded());
        QVERIFY(screen.proveedorBox()->count() > 0);
        QVERIFY(screen.sucursalBox()->count() > 0);
        QCOMPARE(toastText(), QStringLiteral("No tiene permisos para realizar esta acción."));
        QCOMPARE(screen.lineRows().first()->tipoBox()->count(), 1); // no restaurant as far as it knows
    }

    void asksForTheSupplierBeforeAnythingElse()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.crear") }));
        scriptLookups(bed);
        CrearCompraScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, Navigator(), bed.files);
        QTRY_VERIFY(screen.lookupsLoaded());
        screen.sucursalBox()->setCurrentIndex(0);
        emit screen.sucursalBox()->activated(0);
        // The total is wrong from the start, yet it must not be reported while the supplier is
        // missing: that check comes first and ends the save on its own.
        screen.totalField()->setText(QStringLiteral("abc"));
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("proveedor_id")), QStringLiteral("Requerido"));
        QCOMPARE(screen.form()->errorOf(QStringLiteral("sucursal_id")), QString());
        QCOMPARE(screen.form()->errorOf(QStringLiteral("total")), QString());
        QCOMPARE(toastText(), QStringLiteral("Complete los campos obligatorios"));

        // With the supplier the other checks speak, with no toast.
        ToastService::dismiss();
        screen.proveedorBox()->setCurrentIndex(0);
        emit screen.proveedorBox()->activated(0);
        screen.form()->saveAction()->trigger();
        // The same "abc" is reported now that a supplier is chosen, together with the line that
        // has no item.
        QCOMPARE(screen.form()->errorOf(QStringLiteral("total")), QStringLiteral("Monto inválido"));
        QCOMPARE(screen.lineRows().first()->errorOf(QStringLiteral("item")), QStringLiteral("Requerido"));
        QCOMPARE(toastText(), QString());

        // Without lines: the toast.
        screen.lineRows().first()->deleteButton()->click();
        // Removing the last line sums the lines again, which also replaces the invalid "abc" with
        // 0.00, so the next save fails for the lack of lines and for nothing else.
        QCOMPARE(screen.totalField()->text(), QStringLiteral("0.00"));
        screen.form()->saveAction()->trigger();
        QCOMPARE(toastText(), QStringLiteral("Agregue al menos un detalle válido"));
        QCOMPARE(bed.requestsTo("POST", "/api/compras/store"), 0);
    }

    // Saved from the focused "Guardar" by the keyboard: the first message
    // takes the focus, a line's when the header has none, never "Volver".
    void aRefusedSaveFocusesItsFirstMessage_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("focused");
        QTest::newRow("a header field") << "abc"
                                        << "total";
        // A total of "0" passes the header's check, so the first message left is the one for the
        // item that the line lacks.
        QTest::newRow("a line's item") << "0"
                                       << "item";
    }
    void aRefusedSaveFocusesItsFirstMessage()
    {
        QFETCH(QString, total);
        QFETCH(QString, focused);
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.crear") }));
        scriptLookups(bed);
        CrearCompraScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, Navigator(), bed.files);
        screen.resize(1000, 700);
        screen.show();
        screen.activateWindow();
        // Qt gives the keyboard focus to widgets of the active window, so without this the focus
        // checks would fail for reasons foreign to the form.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTRY_VERIFY(screen.lookupsLoaded());
        // Fills supplier and branch so that they raise no message; the total and the line are then
        // the sole candidates for the focus.
        for (QComboBox *box : { screen.proveedorBox(), screen.sucursalBox() }) {
            box->setCurrentIndex(0);
            emit box->activated(0);
        }
        screen.totalField()->setText(total);
        QPushButton *save = screen.form()->saveButton();
        save->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(save->hasFocus());
        // Space presses the focused button as a user of the keyboard would, which triggering the
        // action from code would not reproduce.
        QTest::keyClick(save, Qt::Key_Space);
        QWidget *expected = focused == QLatin1String("total")
            ? static_cast<QWidget *>(screen.totalField())
            : static_cast<QWidget *>(screen.lineRows().first()->itemButton());
        // Retried because the focus may move after the key press has been handled.
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        QCOMPARE(bed.requestsTo("POST", "/api/compras/store"), 0);
    }

    void searchesAnItemOnlyWithABranch()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.crear") }));
        scriptLookups(bed);
        CrearCompraScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, Navigator(), bed.files);
        QTRY_VERIFY(screen.lookupsLoaded());
        // Returns null when no branch is chosen, since the search sends the branch along with the
        // word.
        QVERIFY(!screen.buscarItem(0));
        QCOMPARE(toastText(), QStringLiteral("Seleccione primero la sucursal"));
    }

    // Follows one purchase from the first choice to the stored request: supplier, branch, kind of
    // line, item, amounts and proof, then two presses of which one is sent.
    void sendsOnePurchaseWithItsLinesAndProof()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.crear") }));
        scriptLookups(bed);
        bed.reply("GET", "/api/compras/ingredientes", 200, j(R"([{"id": 7, "nombre": "Harina kg"}])"));
        FakeBackend::ScriptedReply stored = FakeBackend::json(201, j(R"({"message": "ok", "data": {"id": 40}})"));
        // The delay keeps the first request on its way while the second press is made; an
        // immediate answer could hide a form that sends twice.
        stored.delay = std::chrono::milliseconds(200);
        bed.backend.scriptOnce("POST", "/api/compras/store", stored);
        // Queued before the button is clicked: the fake picker hands over this file in place of
        // opening a dialog.
        bed.files->queue(PickedFile { QStringLiteral("/tmp/factura.pdf"), QByteArray("%PDF-1.4 factura") });
        auto nav = std::make_shared<RecordingNavigation>();
        CrearCompraScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, Navigator(nav), bed.files);
        QTRY_VERIFY(screen.lookupsLoaded());
        // Looked up by its text and not by a fixed position, because the request is later expected
        // to carry this supplier's id, 2.
        const int proveedor = screen.proveedorBox()->findText(QStringLiteral("Lácteos del Valle"));
        screen.proveedorBox()->setCurrentIndex(proveedor);
        emit screen.proveedorBox()->activated(proveedor);
        screen.sucursalBox()->setCurrentIndex(0);
        emit screen.sucursalBox()->activated(0);

        // A kind chosen after the item drops the item: no product id goes as an ingredient's.
        CompraLineaRow *row = screen.lineRows().first();
        // Position 1 is the ingredient, a kind that the form offers because the company is a
        // restaurant. The button's text changes with it.
        row->tipoBox()->setCurrentIndex(1);
        emit row->tipoBox()->activated(1);
        QCOMPARE(row->itemButton()->text(), QStringLiteral("Seleccione Ingrediente"));
        QPointer<ItemSearchDialog> dialog = screen.buscarItem(0);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Buscar Ingrediente"));
        dialog->searchField()->setText(QStringLiteral("har"));
        // The search starts from the text typed, without a further press, so the test just waits
        // for the list to fill.
        QTRY_COMPARE(dialog->list()->count(), 1);
        QCOMPARE(bed.backend.requestsTo("GET", "/api/compras/ingredientes").back().queryItems(),
            (Items { { "sucursal_id", "1" }, { "q", "har" } }));
        emit dialog->list()->itemActivated(dialog->list()->item(0));
        // Choosing an item closes and destroys the dialog, which the QPointer reports by turning
        // null.
        QTRY_VERIFY(!dialog);
        // The row is asked for again after the item was chosen, so the test does not lean on the
        // earlier pointer still being the one in use.
        row = screen.lineRows().first();
        QCOMPARE(row->itemButton()->text(), QStringLiteral("Harina kg"));
        row->cantidadField()->setText(QStringLiteral("2"));
        emit row->cantidadField()->textEdited(QStringLiteral("2"));
        row->precioField()->setText(QStringLiteral("10"));
        emit row->precioField()->textEdited(QStringLiteral("10"));
        // 2 × 10, written with two decimals. The request must carry this very text in its "total"
        // part.
        QCOMPARE(screen.totalField()->text(), QStringLiteral("20.00"));
        screen.comprobanteButton()->click();
        QTRY_COMPARE(screen.comprobanteButton()->text(), QStringLiteral("factura.pdf"));

        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger(); // disabled while the first is on its way
        QVERIFY(bed.waitForSettled("POST", "/api/compras/store"));
        QTRY_COMPARE(nav->moves, QStringList { "replace /compras" });
        QCOMPARE(bed.requestsTo("POST", "/api/compras/store"), 1);
        QCOMPARE(toastText(), QStringLiteral("Compra registrada"));
        const FakeBackend::RecordedRequest sent = bed.lastTo("POST", "/api/compras/store");
        std::vector<std::string> names;
        for (const auto &part : sent.parts)
            names.push_back(part.name);
        // Lists all parts in their order, so a field left out, added or sent twice fails here
        // before the values are looked at.
        QCOMPARE(names,
            (std::vector<std::string> { "proveedor_id", "sucursal_id", "fecha", "total", "detalles", "comprobante" }));
        QCOMPARE(partOf(sent, "proveedor_id"), std::string("2"));
        QCOMPARE(partOf(sent, "sucursal_id"), std::string("1"));
        QCOMPARE(partOf(sent, "total"), std::string("20.00"));
        // The lines travel as JSON text inside one part. The id goes under "ingrediente_id", with
        // no product id beside it, as the kind was changed before the choice.
        QCOMPARE(j(partOf(sent, "detalles")), j(R"([{"ingrediente_id": 7, "cantidad": 2.0, "precio": 10.0}])"));
        // The name of the file, which partOf() returns for an upload; its content is not compared.
        QCOMPARE(partOf(sent, "comprobante"), std::string("factura.pdf"));
    }

    void showsTheRefusalsUnderTheirFields()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.crear") }));
        scriptLookups(bed);
        bed.reply("GET", "/api/compras/productos", 200, j(R"([{"id": 4, "nombre": "Agua purificada"}])"));
        // The backend blames a field of the header and the lines as a whole. The first must appear
        // under its own field, and the toast puts the field's label before the reason.
        bed.reply("POST", "/api/compras/store", 422,
            j(R"({"message": "Datos inválidos", "errors": {"fecha": ["La fecha no es válida."],
                "detalles": ["El producto no existe."]}})"));
        auto nav = std::make_shared<RecordingNavigation>();
        CrearCompraScreen screen(std::make_shared<ComprasService>(bed.client), bed.client, Navigator(nav), bed.files);
        QTRY_VERIFY(screen.lookupsLoaded());
        for (QComboBox *box : { screen.proveedorBox(), screen.sucursalBox() }) {
            box->setCurrentIndex(0);
            emit box->activated(0);
        }
        QPointer<ItemSearchDialog> dialog = screen.buscarItem(0);
        dialog->searchField()->setText(QStringLiteral("agua"));
        QTRY_COMPARE(dialog->list()->count(), 1);
        emit dialog->list()->itemActivated(dialog->list()->item(0));
        // The line still has quantity 1 and price 0.00, which the form's own checks let through,
        // so the refusal comes from the backend.
        screen.form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/compras/store"));
        QTRY_COMPARE(screen.form()->errorOf(QStringLiteral("fecha")), QStringLiteral("La fecha no es válida."));
        QCOMPARE(toastText(), QStringLiteral("Fecha: La fecha no es válida."));
        // A refusal must leave the user on the form; the move to the list belongs to a stored
        // purchase.
        QVERIFY(nav->moves.isEmpty());
        // Everything typed stays, and the next press sends again.
        QCOMPARE(screen.lineRows().first()->itemButton()->text(), QStringLiteral("Agua purificada"));
        QVERIFY(screen.form()->saveAction()->isEnabled());
    }

private:
    std::unique_ptr<QWidget> m_host;
};

// The receipt, judged by reading back the PDF it builds: size, text, the logo it asks for, and
// what it does when the purchase cannot be loaded.
class TestReciboCompra : public QObject {
    Q_OBJECT

private slots:
    void printsThePurchaseOnARollPage()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver") }));
        // Each field tries a reading rule. "1234,5" and "12,5" are texts with a decimal comma and
        // must print as 1,234.50 and 12.50, the date without a time prints as midnight, and a line
        // that has no name at all falls back to "Producto #9".
        bed.reply("GET", "/api/compras/5", 200, j(R"({"id": 5, "fecha": "2024-03-05", "estado": "Anulada",
            "total": "1234,5", "comprobante": "factura-5.pdf",
            "proveedor": {"nombre": "Lácteos del Valle"}, "sucursal": {"nombre": "Casa Matriz"},
            "detalle": [
                {"cantidad": 2, "subtotal": 1500, "producto": {"nombre": "Queso seco"}},
                {"cantidad": 1.5, "subtotal": "12,5", "producto": null, "ingrediente": {"nombre": "Harina"}},
                {"cantidad": 1, "subtotal": 3, "producto_id": 9}]})"));
        bed.reply("GET", "/api/empresa", 200,
            j(R"({"empresa": {"razon_social": "Cafetería La Ceiba", "rtn": "08011999000123", "logo_light": ""}})"));
        std::unique_ptr<ReciboRollScreen> screen(
            reciboCompraScreen(5, std::make_shared<ComprasService>(bed.client), bed.client, bed.print));
        QCOMPARE(screen->title(), QStringLiteral("Recibo compra #5"));
        // The PDF is built from what was loaded, so the test waits for the reading to end before
        // asking for it.
        QTRY_VERIFY(screen->isRead());
        QVERIFY(screen->printAction()->isEnabled());
        const QByteArray pdf = screen->buildPdf();
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        // The width is compared after rounding to whole points. The height grows with the lines,
        // 34 points for each, so a fourth line would bring it to 716.
        QCOMPARE(qRound(pdftest::pdfPageSizePt(pdf, 0).width()), 213);
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0).height(), 682.0); // 580 + 3 × 34
        const QString text = pdftest::pdfPlainText(pdf);
        // Looks for each text by itself, wherever it stands on the page, so moving a field does
        // not break the test but losing it does.
        for (const char *expected : { "Cafetería La Ceiba", "RTN: 08011999000123", "RECIBO DE COMPRA #5",
                 "05/03/2024 12:00 AM", "Proveedor: Lácteos del Valle", "Sucursal: Casa Matriz", "Estado: Anulada",
                 "Comprobante: factura-5.pdf", "Queso seco", "1,500.00", "1.5", "Harina", "12.50", "Producto #9",
                 "1,234.50", "Recibo generado por Velto OXA" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // No logo named: nothing is asked for it.
        QCOMPARE(bed.backend.requests().size() > 0, true);
        // The check above makes sure that some requests were recorded, as this loop would pass
        // over an empty list without testing anything.
        for (const auto &request : bed.backend.requests())
            QVERIFY2(request.path.find("/imagenes/") == std::string::npos, request.path.c_str());
    }

    void asksForTheLogoOnTheBackendsOwnHostOnly()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver") }));
        bed.reply("GET", "/api/compras/5", 200, j(R"({"id": 5, "detalle": []})"));
        // The company comes without its "empresa" wrapper here and must be read all the same. The
        // logo's name tries to leave its folder with "..", add a query with "?" and a fragment
        // with "#".
        bed.reply("GET", "/api/empresa", 200, Json { { "razon_social", "X" }, { "logo_light", "../logo?x=1#y" } });
        std::unique_ptr<ReciboRollScreen> screen(
            reciboCompraScreen(5, std::make_shared<ComprasService>(bed.client), bed.client, bed.print));
        QTRY_VERIFY(screen->isRead());
        // Kept in a variable so that both ends of the search, and the request found, belong to one
        // list that lives until the end of the test.
        const auto requests = bed.backend.requests();
        const auto logo = std::find_if(requests.begin(), requests.end(),
            [](const auto &r) { return r.path.find("imagenes") != std::string::npos; });
        QVERIFY(logo != requests.end());
        // One segment under "/imagenes/": the name cannot climb out of it nor add a query.
        QVERIFY2(logo->path.rfind("/imagenes/", 0) == 0 && logo->rawQuery.empty(), logo->path.c_str());
        // A purchase without lines still yields a receipt, with a sentence where the lines would
        // be.
        QVERIFY(pdftest::pdfPlainText(screen->buildPdf()).contains(QStringLiteral("Sin detalle.")));
    }

    void saysWhenThePurchaseCannotBeRead()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("compras.ver") }));
        bed.reply("GET", "/api/compras/5", 500, j(R"({"message": "Server Error"})"));
        std::unique_ptr<ReciboRollScreen> screen(
            reciboCompraScreen(5, std::make_shared<ComprasService>(bed.client), bed.client, bed.print));
        QTRY_COMPARE(screen->loadState()->state(), LoadStateStack::State::Failed);
        // The screen tells its own sentence in place of the backend's "Server Error", and printing
        // stays disabled because there is nothing to print.
        QCOMPARE(screen->loadState()->failureMessage(), QStringLiteral("No se pudo cargar el recibo de compra"));
        QVERIFY(!screen->printAction()->isEnabled());
    }
};

#include "runner/test_registry.h"
// Every test class of this file has its own line here; one added to the file needs its own as
// well. The .moc is included below because classes with Q_OBJECT are defined in a .cpp, where
// their meta-object code has to be compiled along with them.
MARVA_TEST_MAIN(TestComprasScreen)
MARVA_TEST_MAIN(TestVerCompraScreen)
MARVA_TEST_MAIN(TestCrearCompraScreen)
MARVA_TEST_MAIN(TestReciboCompra)
#include "test_compras_screens.moc"
