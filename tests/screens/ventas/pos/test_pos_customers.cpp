/*
 * Checks the two ways a cashier gives a sale its customer: picking one already loaded, or creating
 * one with a short form. Each test calls a function that opens the dialog and returns a task, acts
 * on the dialog as a user would, then runs the task to its end and reads the SaleModel. The search
 * works on the model's own list and sends no customer request, while the form posts to the backend
 * and puts the returned record into the model. Choosing a customer can reprice the cart, which is
 * then checked for combos again. The tests of a class share one Testbed and one host window, reset
 * or cleared around each test.
 */
#include "core/run_task.h"
#include "pos_dialog_probe.h"
#include "screens/ventas/pos/buscar_cliente_dialog.h"
#include "screens/ventas/pos/crear_cliente_rapido_dialog.h"
#include "screens/ventas/pos/crear_cliente_rapido_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/clientes_service.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace pos_probe;

namespace {

// The tax number and the phone stay absent unless given, which differs from an empty text and
// decides what the search dialog shows under the name.
Cliente posCliente(qint64 id, const QString &nombre, std::optional<QString> rtn = std::nullopt,
    std::optional<QString> telefono = std::nullopt, bool mayorista = false)
{
    Cliente c;
    c.id = id;
    c.nombre = nombre;
    c.rtn = std::move(rtn);
    c.telefono = std::move(telefono);
    c.mayorista = mayorista;
    return c;
}

// Each customer serves a search case: "ana" is also inside "Mariana", Mariana has both RTN and
// phone, Ángela has neither and starts with an accent, and José's RTN has blanks around it. The
// order matters, because the rows below refer to the entries by position.
const QList<Cliente> loaded = {
    posCliente(1, QStringLiteral("Ana López"), std::nullopt, QStringLiteral("9988-7766")),
    posCliente(2, QStringLiteral("Mariana Cruz"), QStringLiteral("08011990123456"), QStringLiteral("3322-1100")),
    posCliente(3, QStringLiteral("Ángela Ruiz")),
    posCliente(4, QStringLiteral("José Pérez"), QStringLiteral("  0501 "), QStringLiteral("2233")),
};

// The stock of 100 is far above the quantities used, so only the prices matter. A wholesale price
// of 0 stands for a product without one.
Producto posProducto(qint64 id, double precio, double mayorista)
{
    Producto p;
    p.id = id;
    p.nombre = QStringLiteral("P%1").arg(id);
    p.precio = precio;
    p.precioMayorista = mayorista;
    p.existencias = 100;
    return p;
}

// The entries of the search dialog as shown, one text each.
QStringList shownEntries(BuscarClienteDialog *dialog)
{
    QStringList out;
    for (int row = 0; row < dialog->list()->count(); ++row)
        out << dialog->list()->item(row)->text();
    return out;
}

// Clicks the row as a user would, so the dialog's own reaction to a tap is tested and not just a
// changed selection.
void tapEntry(BuscarClienteDialog *dialog, int row)
{
    QListWidget *list = dialog->list();
    QVERIFY(list->item(row));
    // The rectangle is in the coordinates of the viewport, so the click has to go to the viewport
    // and not to the list widget around it.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Returns the first part of that name. The "<absent>" text keeps a field that was left out apart
// from one sent empty.
QString part(const FakeBackend::RecordedRequest &request, const std::string &name)
{
    for (const auto &p : request.parts) {
        if (p.name == name)
            return QString::fromStdString(p.content);
    }
    return QStringLiteral("<absent>");
}

// Lists the parts in the order sent, so a comparison notices a missing field, an extra one and a
// changed order.
QStringList partNames(const FakeBackend::RecordedRequest &request)
{
    QStringList names;
    for (const auto &p : request.parts)
        names << QString::fromStdString(p.name);
    return names;
}

} // namespace

// The customers are put into the model directly, so the dialog has its whole list when it opens
// and can be looked up without a retry.
class PosCustomerSearchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(pos_probe::openHost(host, bed)); }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init() { pos_probe::resetBed(bed); }
    // A test that stops at a failed check leaves its dialog open; closing it here keeps it from
    // being found by the next row.
    void cleanup() { closeDialogs(host); }

    void findsLoadedCustomersByNameRtnOrPhone_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        // The second line of an entry is the RTN if there is one, else the phone, else nothing.
        // Mariana and José have both and show only the RTN, and José's "  0501 " is shown trimmed.
        const QStringList all
            = { QStringLiteral("Ana López\nTel: 9988-7766"), QStringLiteral("Mariana Cruz\nRTN: 08011990123456"),
                  QStringLiteral("Ángela Ruiz"), QStringLiteral("José Pérez\nRTN: 0501") };
        QTest::newRow("opening lists everyone in loaded order") << QString() << all;
        // The match may be anywhere in the name, so "ANA" finds both "Ana López" and "Mariana
        // Cruz".
        QTest::newRow("capitals find both names holding it") << "ANA" << QStringList { all[0], all[1] };
        // The query is trimmed first, so blanks alone are the same as no query.
        QTest::newRow("spaces only find everyone") << "   " << all;
        QTest::newRow("digits of an RTN") << "0801" << QStringList { all[1] };
        // Ana's phone is stored as "9988-7766", and the digits before the dash are enough.
        QTest::newRow("digits of a phone") << "9988" << QStringList { all[0] };
        // Case is ignored for accented letters too: "ángela" finds "Ángela".
        QTest::newRow("blanks around the query") << "  ángela  " << QStringList { all[2] };
        // Accents are not folded, so a plain "a" does not match "Á" and nobody is found.
        QTest::newRow("accents count") << "angela" << QStringList();
    }
    void findsLoadedCustomersByNameRtnOrPhone()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        SaleModel model(SalePolicy::newSale());
        // Also selects the first customer of the list, id 1, which is why that id is expected
        // after the dialog is closed.
        model.applyClientes(loaded);
        auto task = buscarCliente(&host, &model);
        auto *dialog = openDialog<BuscarClienteDialog>(host);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Seleccionar cliente"));
        QCOMPARE(dialog->searchBox()->placeholderText(), QStringLiteral("Nombre / RTN / teléfono..."));
        type(dialog->searchBox(), query);
        QCOMPARE(shownEntries(dialog), shown);
        // The empty text and the entries exclude each other; only the row "angela" expects the
        // text.
        QCOMPARE(dialog->showsEmptyText(), shown.isEmpty());
        QTest::mouseClick(child<QPushButton>(dialog, "cerrar"), Qt::LeftButton);
        runTask(std::move(task));
        QCOMPARE(model.clienteId(), std::optional<qint64>(1)); // closing chose nobody
        QCOMPARE(bed.requestsTo("GET", "/api/clientes"), 0); // the search never asks the backend
    }

    void anEmptyCustomerListShowsNoResults()
    {
        // No customers are applied, so the model starts without a chosen customer, and closing the
        // dialog must leave it that way.
        SaleModel model(SalePolicy::editor());
        auto task = buscarCliente(&host, &model);
        auto *dialog = openDialog<BuscarClienteDialog>(host);
        QVERIFY(dialog);
        QVERIFY(dialog->showsEmptyText());
        QCOMPARE(child<QLabel>(dialog, "emptyText")->text(), QStringLiteral("Sin resultados"));
        dialog->reject();
        runTask(std::move(task));
        QVERIFY(!model.clienteId());
    }

    // The line: list price 100, wholesale price `mayorista`, at `antes`, set
    // by hand or not; the cart first belongs to the retail customer 1 or the
    // wholesale customer 2, then the cashier chooses `elegido`.
    void choosingACustomerRepricesTheLinesNotSetByHand_data()
    {
        // The ids 1 and 2 double as positions in the customer list of the test slot, where 1 is
        // retail and 2 is wholesale.
        QTest::addColumn<qint64>("inicial");
        QTest::addColumn<qint64>("elegido");
        QTest::addColumn<double>("mayorista");
        QTest::addColumn<double>("antes");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<double>("despues");
        // Not set by hand, so the line follows the customer: 100 becomes 80 here, and the next row
        // takes it back to 100.
        QTest::newRow("wholesale customer takes the wholesale price")
            << qint64(1) << qint64(2) << 80.0 << 100.0 << false << 80.0;
        QTest::newRow("retail customer goes back to the list price")
            << qint64(2) << qint64(1) << 80.0 << 80.0 << false << 100.0;
        // The 95 is neither of the product's two prices, so repricing in either direction would
        // show.
        QTest::newRow("hand-set price kept for a wholesale customer")
            << qint64(1) << qint64(2) << 80.0 << 95.0 << true << 95.0;
        QTest::newRow("hand-set price kept for a retail customer")
            << qint64(2) << qint64(1) << 80.0 << 70.0 << true << 70.0;
        // A wholesale price of 0 is not taken as a price; otherwise the line would drop from 100
        // to 0.
        QTest::newRow("no wholesale price keeps the list price")
            << qint64(1) << qint64(2) << 0.0 << 100.0 << false << 100.0;
        QTest::newRow("the customer already chosen changes nothing")
            << qint64(2) << qint64(2) << 80.0 << 80.0 << false << 80.0;
    }
    void choosingACustomerRepricesTheLinesNotSetByHand()
    {
        QFETCH(qint64, inicial);
        QFETCH(qint64, elegido);
        QFETCH(double, mayorista);
        QFETCH(double, antes);
        QFETCH(bool, manual);
        QFETCH(double, despues);
        SaleModel model(SalePolicy::editor(), std::make_shared<VentasService>(bed.client));
        const QList<Cliente> clientes
            = { posCliente(1, QStringLiteral("Minorista")), posCliente(2, QStringLiteral("Mayorista"), {}, {}, true) };
        model.applyClientes(clientes);
        // Has to come before the lines are set. Choosing a customer reprices them, so a later call
        // could change the price the row starts from. Ids start at 1 and positions at 0, hence the
        // subtraction.
        model.seleccionarCliente(clientes[int(inicial) - 1]);
        // The second line costs 10 at both prices, so it must stay the same whatever customer is
        // chosen.
        model.setItems({ CartItem { posProducto(7, 100, mayorista), 2, antes, manual },
            CartItem { posProducto(8, 10, 10), 1, 10, false } });
        // Setting the lines sends a combo check of its own. Waiting for it here means that a
        // second one further down can only come from the repricing.
        QVERIFY(bed.waitForSettled("POST", "/api/pos/check-combos", 1));
        // Created after the setup, so it counts only the changes made by choosing the customer.
        QSignalSpy linesChanged(&model, &SaleModel::itemsChanged);

        auto task = buscarCliente(&host, &model);
        auto *dialog = openDialog<BuscarClienteDialog>(host);
        QVERIFY(dialog);
        // Neither name contains the other, so the full name leaves exactly one entry to tap.
        QTest::keyClicks(dialog->searchBox(), clientes[int(elegido) - 1].nombre);
        QCOMPARE(dialog->list()->count(), 1);
        tapEntry(dialog, 0);
        runTask(std::move(task));

        QCOMPARE(model.clienteId(), std::optional<qint64>(elegido));
        QCOMPARE(model.items()[0].precio, despues);
        // Repricing changes the price only; whether it was set by hand stays as it was.
        QCOMPARE(model.items()[0].precioManual, manual);
        QCOMPARE(model.items()[1].precio, 10.0);
        // A move from 100 to 80 must be announced once, while a line that stays at 95 must not be
        // announced at all. The exact comparison of doubles works because the rows use whole
        // numbers.
        const bool moved = despues != antes;
        QCOMPARE(linesChanged.count(), moved ? 1 : 0);
        if (moved) // the moved cart is checked for combos again
            QVERIFY(bed.waitForSettled("POST", "/api/pos/check-combos", 2));
    }

private:
    Testbed bed;
    QWidget host;
};

// Covers the form from the fields it sends to the replies it can get. The flag passed to
// crearClienteRapido is the right to create customers, and the callback is how it asks for the
// customer list to be read again.
class QuickCustomerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(pos_probe::openHost(host, bed)); }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init()
    {
        pos_probe::resetBed(bed);
        // Qt runs the tests and rows of a class on one object, so without this the count would
        // carry over from the row before.
        reloads = 0;
    }
    void cleanup() { closeDialogs(host); }

    void sendsTheQuickFormsFields_data()
    {
        QTest::addColumn<bool>("touched"); // dropdowns and switch changed
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        // The form is typed with blanks around the values. They are trimmed, but the two spaces
        // inside "Doña Inés  Mejía" stay. The "dni" field holds only blanks and so is missing from
        // the names, while "puntos" goes out as 0 without being typed.
        QTest::newRow("blanks left out, defaults sent")
            << false << QStringList { "nombre", "tipo_dni", "telefono", "tipo_cliente", "mayorista", "rtn", "puntos" }
            << QStringList { "Doña Inés  Mejía", "DNI", "9999-0000", "Persona", "0", "0801 ABC", "0" };
        // Only three values differ from the row above: "Pasaporte", "Empresa" and the wholesale
        // switch, which is sent as "1" instead of "0".
        QTest::newRow("every choice changed")
            << true << QStringList { "nombre", "tipo_dni", "telefono", "tipo_cliente", "mayorista", "rtn", "puntos" }
            << QStringList { "Doña Inés  Mejía", "Pasaporte", "9999-0000", "Empresa", "1", "0801 ABC", "0" };
    }
    void sendsTheQuickFormsFields()
    {
        QFETCH(bool, touched);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        SaleModel model(SalePolicy::newSale());
        model.applyClientes({ posCliente(1, QStringLiteral("Consumidor Final")) });
        // The dialog is open when the call returns, but the task ends only once the form has
        // closed, so it is kept and run after the press on "guardar".
        auto task = crearClienteRapido(
            &host, &model, std::make_shared<ClientesService>(bed.client), true, [this] { ++reloads; });
        auto *dialog = openDialog<CrearClienteRapidoDialog>(host);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nuevo cliente"));
        type(child<QLineEdit>(dialog, "nombre"), QStringLiteral("  Doña Inés  Mejía  "));
        type(child<QLineEdit>(dialog, "dni"), QStringLiteral("   "));
        type(child<QLineEdit>(dialog, "telefono"), QStringLiteral(" 9999-0000 "));
        type(child<QLineEdit>(dialog, "rtn"), QStringLiteral(" 0801 ABC "));
        if (touched) {
            child<QComboBox>(dialog, "tipoDni")->setCurrentText(QStringLiteral("Pasaporte"));
            child<QComboBox>(dialog, "tipoCliente")->setCurrentText(QStringLiteral("Empresa"));
            QTest::keyClick(child<QCheckBox>(dialog, "mayorista"), Qt::Key_Space);
        }
        QTest::mouseClick(child<QPushButton>(dialog, "guardar"), Qt::LeftButton);
        runTask(std::move(task));

        QCOMPARE(bed.requestsTo("POST", "/api/clientes/store"), 1);
        const auto request = bed.last();
        // Compares the whole list, so a blank "dni" that was sent after all would fail here.
        QCOMPARE(partNames(request), names);
        QStringList sent;
        for (const QString &name : names)
            sent << part(request, name.toStdString());
        QCOMPARE(sent, values);
        // The created customer is first in the list and chosen.
        QCOMPARE(model.clientes().first().nombre, QStringLiteral("Doña Inés  Mejía"));
        // The id is given by the backend, so it is compared with the model's first customer and
        // not with a fixed number.
        QCOMPARE(model.clienteId(), std::optional<qint64>(model.clientes().first().id));
        // The switch has to survive the trip to the backend and back, so the row's flag is also
        // the expected value.
        QCOMPARE(model.clientes().first().mayorista, touched);
        QCOMPARE(toastText(), pos_cliente_rapido::creado);
    }

    void tellsEachOutcomeOfTheCreate_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<qint64>("chosen");
        QTest::addColumn<int>("reloads");
        // Used by every row whose status is a success, even when the record in the reply cannot be
        // used.
        const QString creado = pos_cliente_rapido::creado;
        // "mayorista" is the text "1" here, as the form itself sends it.
        const QString record = QStringLiteral(R"({"id": 41, "nombre": "Nuevo", "mayorista": "1"})");
        QTest::newRow("record under cliente")
            << 201 << QStringLiteral(R"({"cliente": %1})").arg(record) << true << creado << qint64(41) << 0;
        // A null under "cliente" does not end the search for the record; the one under "data" is
        // used.
        QTest::newRow("record under data") << 200 << QStringLiteral(R"({"cliente": null, "data": %1})").arg(record)
                                           << true << creado << qint64(41) << 0;
        // The record may also be the reply itself, with nothing wrapped around it.
        QTest::newRow("bare record") << 200 << record << true << creado << qint64(41) << 0;
        // Stored although its record cannot be read: closed, nothing chosen, the list reloaded.
        QTest::newRow("record without a whole id")
            << 201 << R"({"data": {"id": "cuarenta", "nombre": "Nuevo"}})" << true << creado << qint64(1) << 1;
        // The entry is there but is only text, so there is no id to choose. Customer 1 stays
        // chosen and one reload is expected.
        QTest::newRow("entry that is not a map")
            << 201 << R"({"cliente": "guardado"})" << true << creado << qint64(1) << 1;
        QTest::newRow("reply that is not a map") << 200 << R"(["ok"])" << true << creado << qint64(1) << 1;
        // The toast is the backend's own message, not the list under "errors". Nothing was stored,
        // so the dialog stays open and no reload is asked for.
        QTest::newRow("refused") << 422 << R"({"message": "El RTN ya está registrado.", "errors": {"rtn": ["x"]}})"
                                 << false << QString::fromUtf8("El RTN ya está registrado.") << qint64(1) << 0;
    }
    void tellsEachOutcomeOfTheCreate()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(bool, closed);
        QFETCH(QString, toast);
        QFETCH(qint64, chosen);
        // Hides the member of the same name, which is why the callback and the last checks write
        // this->reloads.
        QFETCH(int, reloads);
        bed.reply("POST", "/api/clientes/store", status, j(reply.toStdString()));
        // Applying the list below selects customer 1, so a row that expects 1 means the choice was
        // left alone.
        SaleModel model(SalePolicy::editor());
        model.applyClientes({ posCliente(1, QStringLiteral("Consumidor Final")) });
        auto task = crearClienteRapido(
            &host, &model, std::make_shared<ClientesService>(bed.client), true, [this] { ++this->reloads; });
        // A closed dialog deletes itself.
        QPointer<CrearClienteRapidoDialog> dialog = openDialog<CrearClienteRapidoDialog>(host);
        QVERIFY(dialog);
        type(child<QLineEdit>(dialog, "nombre"), QStringLiteral("Nuevo"));
        QTest::mouseClick(child<QPushButton>(dialog, "guardar"), Qt::LeftButton);
        QVERIFY(bed.waitForSettled("POST", "/api/clientes/store"));
        // The backend may be done before the dialog has handled the reply, so the toast is waited
        // for.
        QTRY_COMPARE(toastText(), toast);
        QCOMPARE(toastKind(), closed ? ToastKind::Success : ToastKind::Error);
        // Closed means either already deleted, where the QPointer has become null, or just hidden
        // and waiting for deletion.
        QCOMPARE(!dialog || !dialog->isVisible(), closed);
        if (!closed) {
            // Everything typed stays for a correction and a new press.
            QCOMPARE(child<QLineEdit>(dialog, "nombre")->text(), QStringLiteral("Nuevo"));
            QVERIFY(child<QPushButton>(dialog, "guardar")->isEnabled());
            // A refused form is still open, and the task could not end without closing it.
            QTest::mouseClick(child<QPushButton>(dialog, "cancelar"), Qt::LeftButton);
        }
        runTask(std::move(task));
        QCOMPARE(model.clienteId(), std::optional<qint64>(chosen));
        // A created customer goes to the front of the list. In the other rows the list still
        // begins with customer 1, so one expected id fits both cases.
        QCOMPARE(model.clientes().first().id, chosen);
        QCOMPARE(this->reloads, reloads);
        QCOMPARE(bed.requestsTo("POST", "/api/clientes/store"), 1);
    }

    // The request count is taken once at the end, so it covers both the refused press with a blank
    // name and the extra press during saving.
    void aBlankNameIsRequiredAndADoublePressSendsOnce()
    {
        SaleModel model(SalePolicy::newSale());
        auto task = crearClienteRapido(
            &host, &model, std::make_shared<ClientesService>(bed.client), true, [this] { ++reloads; });
        auto *dialog = openDialog<CrearClienteRapidoDialog>(host);
        QVERIFY(dialog);
        type(child<QLineEdit>(dialog, "nombre"), QStringLiteral("    "));
        type(child<QLineEdit>(dialog, "telefono"), QStringLiteral("9999"));
        auto *guardar = child<QPushButton>(dialog, "guardar");
        QTest::mouseClick(guardar, Qt::LeftButton);
        QCOMPARE(child<QLabel>(dialog, "nombreError")->text(), QStringLiteral("Requerido"));
        QVERIFY(child<QLabel>(dialog, "nombreError")->isVisible());
        QVERIFY(dialog->isVisible());

        // The answer takes 300 ms, which leaves time to look at the dialog while it is saving.
        bed.backend.script("POST", "/api/clientes/store",
            lateReply(201, R"({"data": {"id": 90, "nombre": "Rosa"}})", std::chrono::milliseconds(300)));
        type(child<QLineEdit>(dialog, "nombre"), QStringLiteral("Rosa"));
        QTest::mouseClick(guardar, Qt::LeftButton);
        // Checked straight after the click without a retry: the buttons have to be disabled before
        // the event loop runs again, or a quick second press could send the form twice.
        QVERIFY(!guardar->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "cancelar")->isEnabled());
        QTest::mouseClick(guardar, Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape); // nothing closes it while saving
        QVERIFY(dialog->isVisible());
        runTask(std::move(task));
        QCOMPARE(bed.requestsTo("POST", "/api/clientes/store"), 1);
        // No customers were applied before, so the id 90 can only come from the reply.
        QCOMPARE(model.clienteId(), std::optional<qint64>(90));
    }

    void aCreateWithoutAnswerIsToldAsUnknownAndNotResent()
    {
        // Uses a bed of its own, because its short limit of 400 ms would also affect the other
        // tests.
        Testbed slow;
        QVERIFY(slow.start(Testbed::Data::Demo, std::chrono::milliseconds(400)));
        QVERIFY(slow.signInAs("admin"));
        // The answer takes 1500 ms and the client gives up after 400, so the request reaches the
        // backend but the form never learns the outcome.
        slow.backend.script("POST", "/api/clientes/store",
            lateReply(201, R"({"data": {"id": 90, "nombre": "Rosa"}})", std::chrono::milliseconds(1500)));
        SaleModel model(SalePolicy::newSale());
        model.applyClientes({ posCliente(1, QStringLiteral("Consumidor Final")) });
        auto task = crearClienteRapido(
            &host, &model, std::make_shared<ClientesService>(slow.client), true, [this] { ++reloads; });
        auto *dialog = openDialog<CrearClienteRapidoDialog>(host);
        QVERIFY(dialog);
        type(child<QLineEdit>(dialog, "nombre"), QStringLiteral("Rosa"));
        QTest::mouseClick(child<QPushButton>(dialog, "guardar"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), pos_cliente_rapido::sinRespuesta, 5000);
        QVERIFY(dialog->isVisible());
        // The form keeps what was typed, as after a refusal, because the cashier may have to send
        // it again.
        QCOMPARE(child<QLineEdit>(dialog, "nombre")->text(), QStringLiteral("Rosa"));
        QTest::qWait(1500); // past the backend's late answer: nothing went again
        QCOMPARE(slow.requestsTo("POST", "/api/clientes/store"), 1);
        // Another press asks first; "Cancelar" sends nothing.
        QTest::mouseClick(child<QPushButton>(dialog, "guardar"), Qt::LeftButton);
        ConfirmDialog *question = nullptr;
        // The question is a child of the dialog and appears through the event loop. The search is
        // repeated inside the macro until it finds one, and the pointer is then kept for the lines
        // below.
        QTRY_VERIFY((question = dialog->findChild<ConfirmDialog *>()));
        QCOMPARE(question->windowTitle(), QStringLiteral("¿Enviar de nuevo?"));
        question->cancelButton()->click();
        // The form can be used again after the question is declined; until then it is not ready
        // for another press.
        QTRY_VERIFY(child<QPushButton>(dialog, "guardar")->isEnabled());
        QCOMPARE(slow.requestsTo("POST", "/api/clientes/store"), 1);
        QTest::mouseClick(child<QPushButton>(dialog, "cancelar"), Qt::LeftButton);
        runTask(std::move(task));
        QCOMPARE(model.clienteId(), std::optional<qint64>(1));
        QCOMPARE(reloads, 1); // the customer may exist: the list is read again
    }

    // Covers both ways to end without a customer: the right is missing, or the form is cancelled.
    // Neither may send a request, ask for a reload or touch the model.
    void withoutTheRightNothingOpensAndCancellingChangesNothing()
    {
        SaleModel model(SalePolicy::newSale());
        model.applyClientes(loaded);
        auto clientes = std::make_shared<ClientesService>(bed.client);
        // Without the right no dialog opens, so the task can be run to its end at once instead of
        // being kept.
        runTask(crearClienteRapido(&host, &model, clientes, false, [this] { ++reloads; }));
        QCOMPARE(toastText(), QStringLiteral("No tiene permisos para crear clientes"));
        QCOMPARE(toastKind(), ToastKind::Error);
        QVERIFY(!openDialog<CrearClienteRapidoDialog>(host));

        auto task = crearClienteRapido(&host, &model, clientes, true, [this] { ++reloads; });
        auto *dialog = openDialog<CrearClienteRapidoDialog>(host);
        QVERIFY(dialog);
        type(child<QLineEdit>(dialog, "nombre"), QStringLiteral("Nadie"));
        QTest::mouseClick(child<QPushButton>(dialog, "cancelar"), Qt::LeftButton);
        runTask(std::move(task));
        // The typed name is thrown away: the list keeps its 4 customers, and the first one, chosen
        // when the list was applied, stays chosen.
        QCOMPARE(model.clientes().size(), loaded.size());
        QCOMPARE(model.clienteId(), std::optional<qint64>(1));
        QCOMPARE(reloads, 0);
        QCOMPARE(bed.requestsTo("POST", "/api/clientes/store"), 0);
    }

private:
    Testbed bed;
    QWidget host;
    // Counts the calls of the reload callback. A customer that may be stored but could not be read
    // from a reply gives 1; a clear result gives 0.
    int reloads = 0;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(PosCustomerSearchTest)
MARVA_TEST_MAIN(QuickCustomerTest)
#include "test_pos_customers.moc"
