// The expense screens: a list reply as a page, the form's checks and its
// request on create and on edit, the list's branch and rights, the create
// and edit forms over the fake backend (lookups first, one request per
// press, an edit that saves nothing after a failed read), the detail, and
// the receipt read back from its PDF with its height following the
// description.
#include "documents/recibo_roll_pdf.h"
#include "pdf_support/pdf_read.h"
#include "screens/compras/recibo_screen.h"
#include "screens/gastos/gasto_form_screen.h"
#include "screens/gastos/gastos_screens.h"
#include "screens/gastos/gastos_state.h"
#include "services/clientes_service.h"
#include "services/gastos_service.h"
#include "support/testbed.h"
#include "ui/date_fields.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

using namespace gastos;

namespace {

using Items = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Gives an empty string when no toast is up, so a comparison with an expected text fails as a
// plain mismatch instead of reading through an empty optional.
QString toastText()
{
    const auto toast = ToastService::current();
    return toast ? toast->text : QString();
}

// Flattens the recorded multipart parts into pairs in the order they were sent, so one comparison
// covers names, values and order. A part with a filename gives "file:" and that filename in place
// of its bytes, as in {"comprobante", "file:RECIBO.PDF"}.
std::vector<std::pair<std::string, std::string>> fieldsOf(const FakeBackend::RecordedRequest &request)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &part : request.parts)
        out.emplace_back(part.name, part.filename.empty() ? part.content : "file:" + part.filename);
    return out;
}

// Works on a form that has not been sent. Here the "file:" mark goes before the field name, giving
// "file:comprobante", whereas fieldsOf() puts it before the filename.
QStringList namesOf(const MultipartForm &form)
{
    QStringList names;
    for (const MultipartForm::Part &part : form.parts())
        names << (part.isFile() ? QStringLiteral("file:") + part.name : part.name);
    return names;
}

// The stored expense the tests share. It has a null cliente_id and no "cliente" object, which the
// receipt test relies on to expect no customer line, and its supplier's category "Servicios" is
// the one the edit form must ask for.
Json expense(long long id)
{
    Json e = j(R"({"fecha": "2024-03-05", "descripcion": "Gas para la cocina", "monto": 150, "metodo_pago": "Efectivo",
        "usuario_id": 4, "proveedor_id": 2, "cliente_id": null, "sucursal_id": 1, "comprobante": "recibo-gas.pdf",
        "proveedor": {"id": 2, "nombre": "Gas del Norte", "categoria": "Servicios"},
        "sucursal": {"id": 1, "nombre": "Casa Matriz"}, "created_at": "2024-03-05T15:00:00.000000Z"})");
    // Set after parsing because the raw string cannot take the parameter. Id 0 is used on purpose
    // by one list test as a row without a usable id.
    e["id"] = id;
    return e;
}

// Scripts the two lists the form needs before it lets anyone save. "Acme" carries no category, so
// it is the supplier that falls out when the category "Servicios" is chosen.
void scriptLookups(Testbed &bed)
{
    bed.reply("GET", "/api/gastos/sucursales", 200,
        j(R"([{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}])"));
    bed.reply("GET", "/api/gastos/proveedores", 200,
        j(R"([{"id": 2, "nombre": "Gas del Norte", "categoria": "Servicios"}, {"id": 3, "nombre": "Acme"}])"));
}

} // namespace

// Checks the state code directly, with no backend, session or widget: reading a reply, the cell
// texts, and the form's checks and multipart fields.
class TestGastosState : public QObject {
    Q_OBJECT

private slots:
    // A bare array and an object with "data" both go through pagina() and come out in the same
    // shape. The total is counted from the rows in hand: 7 rows give 7, and an empty page gives 0
    // although its meta says 90.
    void readsAReplyAsAPageOfItsOwnRows()
    {
        Json list = Json::array();
        for (int i = 1; i <= 7; ++i)
            list.push_back(expense(i));
        const Json bare = pagina(list);
        QCOMPARE(bare["data"].size(), size_t(7));
        QCOMPARE(bare["meta"]["total"], Json(7));
        // The page number arrives as the string "2" and must come out as the number 2, since the
        // comparison is between Json values and tells the two apart.
        const Json paged = pagina(j(R"({"data": [], "meta": {"current_page": "2", "last_page": 5, "total": 90}})"));
        QCOMPARE(paged["meta"]["current_page"], Json(2));
        QCOMPARE(paged["meta"]["last_page"], Json(5));
        QCOMPARE(paged["meta"]["total"], Json(0)); // the rows on the page shown
        // A nested supplier that is no object fails the page.
        QVERIFY_THROWS_EXCEPTION(TypeFailure, pagina(j(R"([{"id": 1, "proveedor": "Gas"}])")));
    }

    // The record holds just an id, an amount and a description. The whole number 80 gains two
    // decimals, and each missing value reads "-" rather than an empty cell.
    void showsDashesForWhatIsMissing()
    {
        const Gastos g = Gastos::fromMap(j(R"({"id": 12, "monto": 80, "descripcion": "Agua"})"));
        QCOMPARE(montoText(g), QStringLiteral("80.00"));
        QCOMPARE(fechaText(g), QStringLiteral("-"));
        QCOMPARE(proveedorText(g), QStringLiteral("-"));
        QCOMPARE(clienteText(g), QStringLiteral("-"));
        QCOMPARE(sucursalText(g), QStringLiteral("-"));
        QCOMPARE(metodoText(g), QStringLiteral("-"));
    }

    // Qt Test runs the function below once per row, and QFETCH finds a column by the name given
    // here. "1,500" and "abc" both expect no message: the form asks that an amount is there and
    // leaves its validity to the server.
    void checksOnlyWhatMustBeThere_data()
    {
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("message");
        QTest::newRow("grouped") << "1,500"
                                 << "";
        QTest::newRow("letters") << "abc"
                                 << "";
        // Three spaces count as nothing typed, so the check has to trim before it looks.
        QTest::newRow("blank") << "   "
                               << "Requerido";
    }
    // Fills one form step by step so that each check meets a single missing thing. In the "blank"
    // row check() still passes once a method is set, so a missing amount is reported by validate()
    // alone and a caller needs both.
    void checksOnlyWhatMustBeThere()
    {
        QFETCH(QString, monto);
        GastoForm form;
        form.descripcion = QStringLiteral("Agua");
        form.sucursalId = 1;
        form.monto = monto;
        QTEST(fieldErrorOf(form.validate(), QStringLiteral("monto")), "message");
        // Blanks are refused like an empty method, and the refusal names its field so that it can
        // be tied to the input.
        form.metodoPago = QStringLiteral("  ");
        QCOMPARE(form.check(false).message, QStringLiteral("Seleccione el método de pago"));
        QCOMPARE(form.check(false).field, QStringLiteral("metodo_pago"));
        form.metodoPago = QStringLiteral("Cheque"); // any method typed goes
        QCOMPARE(form.check(false).message, QString());
        // With true, the check also wants the user id, which this form was never given. The field
        // comes back empty because no input on the form could be marked for it.
        QCOMPARE(form.check(true).message, QStringLiteral("No se pudo determinar el usuario actual"));
        QCOMPARE(form.check(true).field, QString());
    }

    // The four rows combine create or edit with and without a new file. The expected names are
    // compared in order, so moving a field in toForm() fails here.
    void buildsTheRequestOfEachForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QStringList>("names");
        const QStringList create { "fecha", "descripcion", "monto", "proveedor_id", "cliente_id", "sucursal_id",
            "metodo_pago" };
        QStringList edit = create;
        // Index 6 falls after sucursal_id, at index 5, and before metodo_pago. The edit test
        // further down reads the user from the same index of the sent request.
        edit.insert(6, QStringLiteral("usuario_id"));
        QTest::newRow("create") << false << false << create;
        // The list is copied first because operator<< appends in place, and the base list is
        // needed again for other rows.
        QTest::newRow("create with a file") << false << true << (QStringList(create) << "file:comprobante");
        QTest::newRow("edit") << true << false << edit;
        QTest::newRow("edit with a new file") << true << true << (QStringList(edit) << "file:comprobante");
    }
    // Starts from the stored expense so that the edit rows have a user to send, then changes what
    // matters: no supplier, a padded amount, and a file when the row asks for one.
    void buildsTheRequestOfEachForm()
    {
        QFETCH(bool, edit);
        QFETCH(bool, file);
        GastoForm form = GastoForm::fromGasto(Gastos::fromMap(expense(9)));
        form.proveedorId.reset();
        // The padding must go and the comma must stay: " 1,500 " is sent as "1,500", not turned
        // into a number.
        form.monto = QStringLiteral(" 1,500 ");
        if (file)
            form.adjunto = ComprobanteAdjunto { QStringLiteral("RECIBO.PDF"), "%PDF" };
        const MultipartForm sent = form.toForm(edit);
        QTEST(namesOf(sent), "names");
        QCOMPARE(sent.value(QStringLiteral("fecha")), std::optional<QByteArray>("2024-03-05"));
        QCOMPARE(sent.value(QStringLiteral("monto")), std::optional<QByteArray>("1,500"));
        // value() returns an optional, so this tells a field sent empty from a field left out. A
        // supplier or customer that is not chosen must still be sent, as an empty value.
        QCOMPARE(sent.value(QStringLiteral("proveedor_id")), std::optional<QByteArray>(""));
        QCOMPARE(sent.value(QStringLiteral("cliente_id")), std::optional<QByteArray>(""));
        if (edit)
            QCOMPARE(sent.value(QStringLiteral("usuario_id")), std::optional<QByteArray>("4"));
    }

    // Checks what an edit begins with: the amount 150 becomes the text "150.00", the category
    // comes from the nested supplier, and the stored proof is kept by name, apart from a newly
    // picked file.
    void startsTheEditFormFromTheStoredExpense()
    {
        const GastoForm form = GastoForm::fromGasto(Gastos::fromMap(expense(9)));
        QCOMPARE(form.monto, QStringLiteral("150.00"));
        QCOMPARE(form.categoria, QStringLiteral("Servicios"));
        QCOMPARE(form.comprobanteGuardado, QStringLiteral("recibo-gas.pdf"));
        // Without a supplier there is no category to take, so the form falls back to "all", the
        // same value a new form shows in its category box.
        Json sinProveedor = expense(9);
        sinProveedor["proveedor"] = nullptr;
        QCOMPARE(GastoForm::fromGasto(Gastos::fromMap(sinProveedor)).categoria, QStringLiteral("all"));
        // The extension is compared without regard to case, so a file named in capitals still
        // counts as a PDF.
        QVERIFY(esPdf(QStringLiteral("RECIBO.PDF")));
        QVERIFY(!esPdf(QStringLiteral("foto.png")));
    }

    // Loading a new supplier list also checks the current choice against it. Id 2 survives a list
    // that holds it and is cleared by one that holds 3 alone, so a supplier no longer offered is
    // not sent.
    void dropsASupplierTheNewListLacks()
    {
        GastoForm form;
        form.proveedorId = 2;
        // The list gives the id as the string "2", and it must still match the number 2 held by
        // the form.
        form.setProveedores(j(R"([{"id": "2"}])"));
        QCOMPARE(form.proveedorId, std::optional<qint64>(2));
        form.setProveedores(j(R"([{"id": 3}])"));
        QVERIFY(!form.proveedorId);
    }
};

// Runs the list screen over the fake backend. The tests check the query it sends, the rows it
// shows and the actions it offers for the rights of the signed-in user.
class TestGastosScreen : public QObject {
    Q_OBJECT

private slots:
    // The toast service is reached through static calls and needs a widget to show on, so one bare
    // widget serves the whole class.
    void initTestCase()
    {
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    // Takes the host away while the widget still exists, since m_host is destroyed with this
    // object and the service must not go on pointing to it.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // A toast can outlast the test that raised it. Without this, a text left by one test could
    // satisfy or break a comparison in the next.
    void init() { ToastService::dismiss(); }

    // Each row pairs a kind of user with the branch its requests must carry. The admin flag also
    // decides further down whether the button for a new expense is expected.
    void asksForTheBranchOfTheUser_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("branch");
        QTest::newRow("administrator of branch 1") << true << QStringLiteral("1");
        QTest::newRow("anyone else") << false << QStringLiteral("all");
    }
    void asksForTheBranchOfTheUser()
    {
        QFETCH(bool, admin);
        QFETCH(QString, branch);
        const std::string sucursal = branch.toStdString();
        Testbed bed;
        if (admin)
            QVERIFY(bed.signInAs("admin"));
        else
            QVERIFY(bed.signInHolding({ QStringLiteral("gastos.ver") }));
        // The reply is a bare array without meta, so the "Total: 2 gastos" checked below can come
        // from nowhere but the rows.
        bed.reply("GET", "/api/gastos", 200, Json::array({ expense(3), expense(4) }));
        GastosScreen screen(
            { std::make_shared<GastosService>(bed.client), bed.client, bed.print }, bed.session.get(), Navigator());
        // Waiting first matters because front() on an empty list of requests would be undefined
        // behaviour.
        QVERIFY(bed.waitForSettled("GET", "/api/gastos"));
        // No "busqueda" is expected while the search field is empty: the parameter is left out,
        // not sent blank.
        QCOMPARE(bed.backend.requestsTo("GET", "/api/gastos").front().queryItems(),
            (Items { { "page", "1" }, { "sucursal", sucursal } }));
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 2 gastos"));
        QCOMPARE(screen.list()->model()->text(0, 2), QStringLiteral("150.00"));
        // The screen is never shown in this test, so isVisible() would be false for both users.
        // isHidden() tells whether the button itself was hidden.
        QCOMPARE(screen.nuevoButton()->isHidden(), !admin);

        // The search goes trimmed, to page 1.
        screen.list()->searchField()->setText(QStringLiteral("  gas "));
        // setText() does not emit returnPressed, so the signal that starts the search is sent by
        // hand.
        emit screen.list()->searchField()->returnPressed();
        // The count includes the first load, so 2 means the request made by the search.
        QVERIFY(bed.waitForSettled("GET", "/api/gastos", 2));
        QCOMPARE(bed.backend.requestsTo("GET", "/api/gastos").back().queryItems(),
            (Items { { "page", "1" }, { "busqueda", "gas" }, { "sucursal", sucursal } }));
    }

    // Works with two rows, expense 3 with a proof and a row with id 0 without one, for a user who
    // may view but not edit.
    void offersEachRowWhatTheUserMay()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.ver") }));
        Json sinComprobante = expense(0);
        // An empty string must count as no proof, just as a missing one would.
        sinComprobante["comprobante"] = "";
        bed.reply("GET", "/api/gastos", 200, Json { { "data", Json::array({ expense(3), sinComprobante }) } });
        auto nav = std::make_shared<RecordingNavigation>();
        GastosScreen screen(
            { std::make_shared<GastosService>(bed.client), bed.client, bed.print }, bed.session.get(), Navigator(nav));
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        // Without the right to edit, the action does not exist at all, whereas "Comprobante"
        // exists and is enabled or disabled by the selected row.
        QVERIFY(!screen.list()->rowAction(QStringLiteral("Editar")));
        screen.list()->selectRow(0);
        QVERIFY(screen.list()->rowAction(QStringLiteral("Comprobante"))->isEnabled());
        screen.list()->rowAction(QStringLiteral("Recibo"))->trigger();
        screen.list()->rowAction(QStringLiteral("Ver"))->trigger();
        // Row actions work on the current selection, so the row has to change before the same
        // actions are tried for the second expense.
        screen.list()->selectRow(1);
        QVERIFY(!screen.list()->rowAction(QStringLiteral("Comprobante"))->isEnabled());
        screen.list()->rowAction(QStringLiteral("Recibo"))->trigger(); // id 0: nothing
        QTRY_COMPARE(nav->moves, (QStringList { "open /gastos/recibo/3", "open /gastos/ver/3" }));
        // Runs whatever is still queued, so that a late move for the row with id 0 would show up
        // before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(nav->moves.size(), 2);
    }

private:
    // The toast host for the class; initTestCase() makes it and cleanupTestCase() detaches it from
    // the service.
    std::unique_ptr<QWidget> m_host;
};

// Runs the form on create and on edit. The screen takes an optional id, where std::nullopt means a
// new expense and 9 means the stored one, and navigation goes into a recorder so that the tests
// can see where a save leads.
class TestGastoForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init() { ToastService::dismiss(); }

    // Follows a creation from the empty form to the sent request: the lookups arrive, a first save
    // is refused for want of a payment method, a file is picked and previewed, and two quick
    // presses must send one request.
    void createsOneExpense()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.crear") }));
        scriptLookups(bed);
        FakeBackend::ScriptedReply stored = FakeBackend::json(201, j(R"({"message": "ok", "data": {"id": 12}})"));
        // The delay keeps the first request unanswered while the second press arrives. With an
        // instant reply the test could not show that a press during a running save is ignored.
        stored.delay = std::chrono::milliseconds(200);
        bed.backend.scriptOnce("POST", "/api/gastos/store", stored);
        // Queued now and handed over when the proof button is clicked, so no file dialog of the
        // system opens.
        bed.files->queue(PickedFile { QStringLiteral("/tmp/RECIBO.PDF"), QByteArray("%PDF-1.4") });
        // A fixed clock makes the default date predictable. At 18:00 UTC it is still 5 March six
        // hours behind, so a local zone like that gives the same date.
        const auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(18, 0), QTimeZone::utc()));
        auto nav = std::make_shared<RecordingNavigation>();
        GastoFormScreen screen(std::make_shared<GastosService>(bed.client), nullptr, bed.client, std::nullopt,
            Navigator(nav), bed.files, clock);
        QCOMPARE(screen.fechaField()->text(), QStringLiteral("2024-03-05"));
        QCOMPARE(screen.clienteLabel()->text(), QStringLiteral("Sin cliente seleccionado"));
        QCOMPARE(screen.clienteButton()->text(), QStringLiteral("Seleccionar cliente"));
        QVERIFY(screen.quitarClienteButton()->isHidden());
        QCOMPARE(screen.categoriaBox()->currentData().toString(), QStringLiteral("all"));
        // Nothing has run the event loop yet, so the scripted replies cannot have arrived and the
        // action must still be off. The QTRY on the next line runs the loop until it turns on.
        QVERIFY(!screen.form()->saveAction()->isEnabled()); // until the lookups arrived
        QTRY_VERIFY(screen.form()->saveAction()->isEnabled());
        // No supplier is chosen for the user, which is why "proveedor_id" is expected empty in the
        // request.
        QCOMPARE(screen.proveedorBox()->currentIndex(), -1);

        screen.sucursalBox()->setCurrentIndex(0);
        // QComboBox emits activated for a choice made by the user and not for setCurrentIndex(),
        // so the test sends it. Index 0 is "Casa Matriz", hence "sucursal_id" 1 below.
        emit screen.sucursalBox()->activated(0);
        screen.descripcionField()->setText(QStringLiteral(" Gas para la cocina "));
        screen.montoField()->setText(QStringLiteral("1,500"));
        // This first press must stop at the local check. The count of one request at the end
        // proves that it sent nothing.
        screen.form()->saveAction()->trigger();
        QCOMPARE(toastText(), QStringLiteral("Seleccione el método de pago"));
        screen.metodoBox()->setEditText(QStringLiteral("Efectivo"));
        screen.comprobanteButton()->click();
        QTRY_COMPARE(screen.archivoLabel()->text(), QStringLiteral("RECIBO.PDF"));
        // QPointer turns null by itself if the dialog is deleted, so the test holds no dangling
        // pointer after closing it.
        QPointer<QDialog> preview = screen.openSelectedPreview();
        QCOMPARE(preview->windowTitle(), QStringLiteral("Comprobante seleccionado"));
        QVERIFY(preview->findChild<QLabel *>(QStringLiteral("contenido"))->text()
            == QStringLiteral("PDF seleccionado (no previsualizable)."));
        preview->close();

        // Both presses come before the delayed reply, and the second must do nothing.
        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/gastos/store"));
        QTRY_COMPARE(nav->moves, QStringList { "replace /gastos" });
        QCOMPARE(bed.requestsTo("POST", "/api/gastos/store"), 1);
        // The id is read from the nested "data" object of the reply.
        QCOMPARE(toastText(), QStringLiteral("Gasto creado (ID 12)"));
        // The description is trimmed, the amount keeps its comma, the empty supplier and customer
        // are sent as blanks, and the file comes last.
        QCOMPARE(fieldsOf(bed.lastTo("POST", "/api/gastos/store")),
            (std::vector<std::pair<std::string, std::string>> { { "fecha", "2024-03-05" },
                { "descripcion", "Gas para la cocina" }, { "monto", "1,500" }, { "proveedor_id", "" },
                { "cliente_id", "" }, { "sucursal_id", "1" }, { "metodo_pago", "Efectivo" },
                { "comprobante", "file:RECIBO.PDF" } }));
    }

    // The method box is editable, and a click on the text of such a box normally just places the
    // cursor. The screen must open the list from there as well, without losing the free typing.
    void thePaymentMethodOpensFromAnywhereOnItsField()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.crear") }));
        scriptLookups(bed);
        auto nav = std::make_shared<RecordingNavigation>();
        GastoFormScreen screen(std::make_shared<GastosService>(bed.client), nullptr, bed.client, std::nullopt,
            Navigator(nav), bed.files,
            std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(18, 0), QTimeZone::utc())));
        screen.resize(800, 600);
        screen.show();
        // A popup and a mouse click need a window that is really on screen, which is why this test
        // shows the form while others leave it hidden.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QComboBox *metodo = screen.metodoBox();
        QVERIFY(!metodo->view()->isVisible());
        // On its text, away from the arrow.
        QTest::mouseClick(metodo->lineEdit(), Qt::LeftButton, {}, QPoint(8, metodo->lineEdit()->height() / 2));
        QTRY_VERIFY(metodo->view()->isVisible());
        metodo->hidePopup();
        // A method typed by hand still stands.
        metodo->setEditText(QStringLiteral("Cheque"));
        QCOMPARE(metodo->currentText(), QStringLiteral("Cheque"));
    }

    // Chooses a supplier, then a category whose list lacks it. The box must be reloaded and the
    // choice dropped from the state too, or the save would send a supplier the user no longer
    // sees.
    void clearsASupplierOutsideTheChosenCategory()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.crear") }));
        scriptLookups(bed);
        GastoFormScreen screen(
            std::make_shared<GastosService>(bed.client), nullptr, bed.client, std::nullopt, Navigator(), bed.files);
        QTRY_VERIFY(screen.form()->saveAction()->isEnabled());
        const int acme = screen.proveedorBox()->findText(QStringLiteral("Acme"));
        screen.proveedorBox()->setCurrentIndex(acme);
        emit screen.proveedorBox()->activated(acme);
        // Scripted after the first lookups arrived, so the full list fed the form at the start and
        // this shorter one answers the filtered request.
        bed.reply("GET", "/api/gastos/proveedores", 200, j(R"([{"id": 2, "nombre": "Gas del Norte"}])"));
        const int servicios = screen.categoriaBox()->findData(QStringLiteral("Servicios"));
        screen.categoriaBox()->setCurrentIndex(servicios);
        emit screen.categoriaBox()->activated(servicios);
        QVERIFY(bed.waitForSettled("GET", "/api/gastos/proveedores", 2));
        QTRY_COMPARE(screen.proveedorBox()->count(), 1);
        // Looks at the state, not just the box, because the request is built from the state.
        QVERIFY(!screen.state().proveedorId);
        QCOMPARE(bed.backend.requestsTo("GET", "/api/gastos/proveedores").back().queryItems(),
            (Items { { "categoria", "Servicios" } }));
    }

    // Saves the stored expense untouched and checks that what goes back matches what was read,
    // including the user who is not shown among the inputs.
    void editsTheStoredExpense()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.editar") }));
        scriptLookups(bed);
        bed.reply("GET", "/api/gastos/9", 200, expense(9));
        bed.reply("POST", "/api/gastos/update/9", 200, j(R"({"message": "ok"})"));
        auto nav = std::make_shared<RecordingNavigation>();
        GastoFormScreen screen(
            std::make_shared<GastosService>(bed.client), nullptr, bed.client, 9, Navigator(nav), bed.files);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.montoField()->text(), QStringLiteral("150.00"));
        QCOMPARE(screen.categoriaBox()->currentText(), QStringLiteral("Servicios"));
        // The very first supplier request already carries the category, so the expense has to be
        // read before the suppliers are asked for. Loading both at once would break this.
        QCOMPARE(bed.backend.requestsTo("GET", "/api/gastos/proveedores").front().queryItems(),
            (Items { { "categoria", "Servicios" } }));
        QCOMPARE(screen.proveedorBox()->currentText(), QStringLiteral("Gas del Norte"));
        QVERIFY(!screen.verActualButton()->isHidden());
        screen.form()->saveAction()->trigger();
        QTRY_COMPARE(nav->moves, QStringList { "replace /gastos/ver/9" });
        QCOMPARE(toastText(), QStringLiteral("Gasto actualizado"));
        const auto sent = fieldsOf(bed.lastTo("POST", "/api/gastos/update/9"));
        // The seven fields of a creation and usuario_id make eight; a ninth would be the file.
        QCOMPARE(sent.size(), size_t(8)); // the stored proof is not sent again
        QCOMPARE(sent[6], (std::pair<std::string, std::string>("usuario_id", "4")));
    }

    // "abc" passes the local check, so the refusal comes from the server. The message must reach
    // both the toast and the error under the amount, the typed text must stay, and the user must
    // not be moved away.
    void tellsARefusedUpdateAndKeepsTheForm()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.editar") }));
        scriptLookups(bed);
        bed.reply("GET", "/api/gastos/9", 200, expense(9));
        bed.reply("POST", "/api/gastos/update/9", 422,
            j(R"({"message": "El monto debe ser un número.", "errors": {"monto": ["El monto debe ser un número."]}})"));
        auto nav = std::make_shared<RecordingNavigation>();
        GastoFormScreen screen(
            std::make_shared<GastosService>(bed.client), nullptr, bed.client, 9, Navigator(nav), bed.files);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        screen.montoField()->setText(QStringLiteral("abc"));
        screen.form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/gastos/update/9"));
        QTRY_COMPARE(toastText(), QStringLiteral("No se pudo actualizar: El monto debe ser un número."));
        QCOMPARE(screen.form()->errorOf(QStringLiteral("monto")), QStringLiteral("El monto debe ser un número."));
        QCOMPARE(screen.montoField()->text(), QStringLiteral("abc"));
        QVERIFY(nav->moves.isEmpty());
    }

    // Two ways for an edit to lack what it needs: the read fails, or it succeeds without a user.
    // The toast column holds a beginning, since the text after "Error al cargar datos: " depends
    // on the failure.
    void savesNothingUnlessTheExpenseWasRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("read failed") << 500 << R"({"message": "Server Error"})"
                                     << "Error al cargar datos: ";
        // All else the form requires is present, so the missing usuario_id is the one thing that
        // can stop the save.
        QTest::newRow("no user") << 200 << R"({"id": 9, "descripcion": "Agua", "monto": 5, "sucursal_id": 1,
            "metodo_pago": "Efectivo"})"
                                 << "No se pudo determinar el usuario actual";
    }
    void savesNothingUnlessTheExpenseWasRead()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, toast);
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.editar") }));
        scriptLookups(bed);
        bed.reply("GET", "/api/gastos/9", status, j(body));
        GastoFormScreen screen(
            std::make_shared<GastosService>(bed.client), nullptr, bed.client, 9, Navigator(), bed.files);
        QVERIFY(bed.waitForSettled("GET", "/api/gastos/9"));
        // The rows end in different states, so the test waits for loading to be over rather than
        // for one given state.
        QTRY_VERIFY(screen.stack()->state() != LoadStateStack::State::Loading);
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(toastText().startsWith(toast));
        // Whatever the reason, an expense that was not fully read must not be overwritten, so no
        // update may have been sent.
        QCOMPARE(bed.requestsTo("POST", "/api/gastos/update/9"), 0);
    }

private:
    std::unique_ptr<QWidget> m_host;
};

// Runs the detail screen for one expense and checks its heading, its card and whether the edit
// action is offered.
class TestVerGasto : public QObject {
    Q_OBJECT

private slots:
    void showsTheExpense_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("edit");
        QTest::newRow("may edit") << QStringList { "gastos.ver", "gastos.editar" } << true;
        QTest::newRow("may not") << QStringList { "gastos.ver" } << false;
    }
    void showsTheExpense()
    {
        QFETCH(QStringList, rights);
        Testbed bed;
        QVERIFY(bed.signInHolding(rights));
        // Here the record comes wrapped in "data" and has no supplier, so the screen must unwrap
        // it and show "-" in that row.
        bed.reply("GET", "/api/gastos/12", 200,
            j(R"({"data": {"id": 12, "monto": 80, "descripcion": "Agua", "comprobante": ""}})"));
        VerGastoScreen screen(
            { std::make_shared<GastosService>(bed.client), bed.client, bed.print }, bed.session.get(), 12, Navigator());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.heading()->text(), QStringLiteral("Gasto #12"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Monto")), QStringLiteral("80.00"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Proveedor")), QStringLiteral("-"));
        QVERIFY(screen.below()->isHidden()); // no "Ver comprobante" without a proof
        // The action may be absent altogether, so the pointer is tested before it is used. An
        // action's own visibility does not depend on the screen being shown.
        QTEST(screen.editarAction() && screen.editarAction()->isVisible(), "edit");
    }
};

// Builds the receipt through its screen and directly, then reads the PDF back for its page size
// and plain text.
class TestReciboGasto : public QObject {
    Q_OBJECT

private slots:
    // Heights are in points and grow by 14 a line from 534 for one line. At 32 characters a line,
    // 40 take two lines: 534 + 14 = 548. 590 is 534 + 56, or five lines, and 161 characters, one
    // past five full lines, still gets that height.
    void growsWithTheDescription_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<double>("height");
        QTest::newRow("empty") << 0 << 534.0;
        QTest::newRow("40 characters") << 40 << 548.0;
        QTest::newRow("161 characters") << 161 << 590.0;
    }
    void growsWithTheDescription()
    {
        QFETCH(int, chars);
        QFETCH(double, height);
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("gastos.ver") }));
        Json gasto = expense(7);
        gasto["descripcion"] = QString(chars, QLatin1Char('x')).toStdString();
        // The comma is read as the decimal mark, so "1234,5" must print as "1,234.50".
        gasto["monto"] = "1234,5";
        bed.reply("GET", "/api/gastos/7", 200, gasto);
        // The empty "rtn" is there to show that its line is left out rather than printed without a
        // number.
        bed.reply("GET", "/api/empresa", 200, j(R"({"empresa": {"razon_social": "Cafetería La Ceiba", "rtn": ""}})"));
        std::unique_ptr<ReciboRollScreen> screen(
            reciboGastoScreen(7, std::make_shared<GastosService>(bed.client), bed.client, bed.print));
        QCOMPARE(screen->title(), QStringLiteral("Recibo gasto #7"));
        // The PDF is built from what the screen has read, so building it before the replies are in
        // would leave the record out.
        QTRY_VERIFY(screen->isRead());
        const QByteArray pdf = screen->buildPdf();
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0).height(), height);
        const QString text = pdftest::pdfPlainText(pdf);
        for (const char *expected :
            { "Cafetería La Ceiba", "RECIBO DE GASTO #7", "Proveedor: Gas del Norte", "Sucursal: Casa Matriz",
                "Método: Efectivo", "Comprobante: recibo-gas.pdf", "Descripción:", "1,234.50" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains(QStringLiteral("RTN:")));
        QVERIFY(!text.contains(QStringLiteral("Cliente:"))); // no customer object
    }

    // Calls the builder directly with awkward input: a very long description, an empty customer
    // object, no creation time and no company.
    void keepsAVeryLongDescriptionWhole()
    {
        // Past five lines of 32 characters the page grows rather than clip the text.
        QStringList words;
        // The 200 words with their spaces make 2089 characters, about 66 lines at 32 a line, far
        // past the five lines the height allows for at first.
        for (int i = 0; i < 200; ++i)
            words << QStringLiteral("palabra%1").arg(i);
        Json gasto = expense(7);
        gasto["descripcion"] = words.join(QLatin1Char(' ')).toStdString();
        // An object that is present but empty prints "Cliente: -", whereas the test above has no
        // such object and expects no line at all.
        gasto["cliente"] = Json::object();
        gasto["created_at"] = nullptr;
        const QByteArray pdf = recibo_roll::buildGastoPdf(gasto, Json());
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        QVERIFY(pdftest::pdfPageSizePt(pdf, 0).height() > 590.0);
        const QString text = pdftest::pdfPlainText(pdf);
        // The last word proves that the text was not cut, and the closing line checked next proves
        // that it was not pushed off the page.
        QVERIFY(text.contains(QStringLiteral("palabra199")));
        QVERIFY(text.contains(QStringLiteral("Recibo generado por Velto OXA")));
        QVERIFY(text.contains(QStringLiteral("Cliente: -")));
    }
};

#include "runner/test_registry.h"
// A new test class needs its own line here. The .moc include has to stay at the end of the file,
// because classes with Q_OBJECT defined in a .cpp file need the code moc generates for them
// compiled with it.
MARVA_TEST_MAIN(TestGastosState)
MARVA_TEST_MAIN(TestGastosScreen)
MARVA_TEST_MAIN(TestGastoForm)
MARVA_TEST_MAIN(TestVerGasto)
MARVA_TEST_MAIN(TestReciboGasto)
#include "test_gastos_screens.moc"
