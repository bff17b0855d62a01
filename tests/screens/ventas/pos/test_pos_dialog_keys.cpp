// Enter and Escape in the point of sale's dialogs: Enter runs the main
// action once it may run (and nothing before), from the field the dialog
// opens on; Escape does what "Cancelar" or "Cerrar" does and changes nothing.
#include "core/file_picker.h"
#include "core/run_task.h"
#include "pos_dialog_probe.h"
#include "pos_keyboard.h"
#include "screens/common/abonar_venta_dialog.h"
#include "screens/common/agregar_pago_dialog.h"
#include "screens/ventas/ajuste_pagos_dialog.h"
#include "screens/ventas/network_printer_dialog.h"
#include "screens/ventas/pos/buscar_cliente_dialog.h"
#include "screens/ventas/pos/cart_lines_cantidad_dialog.h"
#include "screens/ventas/pos/cart_lines_precio_dialog.h"
#include "screens/ventas/pos/combos_dialog.h"
#include "screens/ventas/pos/crear_cliente_rapido_dialog.h"
#include "screens/ventas/pos/descuento_dialog.h"
#include "screens/ventas/pos/envio_dialog.h"
#include "screens/ventas/pos/pago_dialog.h"
#include "screens/ventas/pos/pago_excess_dialogs.h"
#include "screens/ventas/pos/propina_dialog.h"
#include "screens/ventas/pos/propina_venta_dialog.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/seleccionar_insumos_dialog.h"
#include "screens/ventas/revertir_venta_dialog.h"
#include "services/clientes_service.h"
#include "services/insumos_service.h"
#include "services/ventas_service.h"
#include "support/json_text.h"
#include "ui/confirm_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>

using namespace pos_probe;

namespace {

// Cost 10 and stock 50 leave room for what the cases type: a price of 95 stays above the cost and
// a quantity of 4 stays within the stock.
Producto capuchino(double precio)
{
    Producto p;
    p.id = 1;
    p.nombre = QStringLiteral("Capuchino");
    p.precio = precio;
    p.precioMayorista = precio;
    p.precioCompra = 10;
    p.existencias = 50;
    return p;
}

// Two fixed decimals, so 12.5 reads "12.50". An empty optional reads "none", which keeps a
// cancelled dialog apart from an answer of zero, "0.00".
QString moneyOrNone(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("none");
}

// An opened dialog and how to read its answer once it has closed.
struct Opened {
    // Becomes null by itself if the dialog is deleted on closing, which closes() counts as closed.
    QPointer<QDialog> dialog;
    // May be called once, since it moves the task out of its holder, and only after the dialog has
    // closed.
    std::function<QString()> answer;
};

// Packs a running task with the function that turns its result into text. std::function needs a
// copyable callable and a QCoro task can only be moved, so the task sits behind a shared pointer
// that the copies of the lambda share. The task is waited for when the answer is asked, not here,
// which leaves the test free to press keys in between.
template<typename T, typename Write> std::function<QString()> answerOf(QCoro::Task<T> task, Write write)
{
    auto held = std::make_shared<QCoro::Task<T>>(std::move(task));
    return [held, write] { return write(runTask(std::move(*held))); };
}

// What the dialogs open over: a host window, a sale of one line, the test bed.
struct Till {
    // Both references point at members of the test object, which outlive the Till made inside a
    // test function.
    QWidget &host;
    Testbed &bed;
    // A new sale for each Till, so a payment or tip left by one row can't reach the next.
    SaleModel sale { SalePolicy::editor() };
    std::shared_ptr<FilePicker> files = std::make_shared<RecordingFilePicker>();

    Till(QWidget &window, Testbed &testbed)
        : host(window)
        , bed(testbed)
    {
        // One unit at 100, so the payment of 100 typed in "Agregar pago" matches the sale's total.
        sale.setItems({ CartItem { capuchino(100), 1, 100, false } });
    }

    // Looks the dialog up by its type, so it has to come after the call that opens it. A null
    // result is caught by the test's first check.
    template<typename T> QPointer<QDialog> shown() { return openDialog<T>(host); }
};

// One entry gives two test rows, one for Enter and one for Escape. Entries are filled by position,
// and the two expected answers have the same type: swapping them still compiles, so keep the one
// for Enter first.
struct DialogCase {
    const char *name;
    // The reader it returns may hold a reference to the Till, so the Till has to live until the
    // answer has been read.
    std::function<Opened(Till &)> open;
    // Keys (or the one step no key gives) that let the main action run.
    std::function<void(QDialog *)> fill;
    // Enter before `fill` leaves the dialog open.
    bool enterWaitsForFill;
    QString entered; // the answer after fill and Enter
    QString escaped; // the answer after Escape
};

// A key to the focus; the test fails when nothing has it.
void pressKey(Qt::Key key)
{
    // A failed check returns from this helper alone. The test therefore asks currentTestFailed()
    // after the filling before it goes on.
    QVERIFY2(pos_keyboard::press(key), "no widget has the focus");
}

// The text goes to whatever has the focus, not to a named field, so a dialog that opens on the
// wrong field gives a wrong answer here.
void typeKeys(const QString &text)
{
    QVERIFY2(pos_keyboard::type(text), "no widget has the focus");
}

// Whether the dialog closes (a request it sends may come first).
bool closes(const QPointer<QDialog> &dialog)
{
    // Returns as soon as the dialog is hidden or gone, and false after five seconds. Events are
    // processed meanwhile, so the reply to a request can arrive and close the dialog.
    return QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); }, 5000);
}

// The dialog argument is ignored on purpose: the keys must land in the field that got the focus on
// opening, which is part of what the case tests.
std::function<void(QDialog *)> typing(const QString &text)
{
    return [text](QDialog *) { typeKeys(text); };
}

// Two combos are needed so that a second Down has somewhere to go. The one expected is the last,
// "Cena", which the first Down alone can't reach.
const char *twoCombos = R"([
    {"id": 1, "nombre": "Desayuno", "tipo_descuento": "porcentaje", "valor_descuento": 10,
     "productos": [{"id": 1, "nombre": "Café", "pivot": {"cantidad": 2}}]},
    {"id": 2, "nombre": "Cena", "tipo_descuento": "monto", "valor_descuento": 5, "productos": []}])";

// Built on the first call and kept for the whole run, so references into it stay valid and an
// index means the same entry in the data function and in the test. Building it opens nothing: the
// lambdas run when their row does.
const QList<DialogCase> &cases()
{
    static const QList<DialogCase> all = {
        { "Agregar pago",
            [](Till &t) {
                auto task = PagoDialog::ask(&t.host, &t.sale, t.files);
                // The result is read from the sale and the task's bool is dropped: what counts is
                // whether a payment was added. After Escape the sale must still have none, even
                // though 100 had been typed.
                return Opened { t.shown<PagoDialog>(), answerOf(std::move(task), [&t](bool) {
                                   return QString::number(t.sale.pagos().size()) + QStringLiteral(" pagos");
                               }) };
            },
            typing(QStringLiteral("100")), true, QStringLiteral("1 pagos"), QStringLiteral("0 pagos") },
        { "Propina (editor)",
            [](Till &t) {
                auto task = PropinaDialog::ask(&t.host, &t.sale);
                // Reads the tip from the sale, which is why a cancelled dialog is expected to give
                // "0.00" and not "none". The text typed is "12,5", so the comma has to be taken as
                // the decimal mark to give 12.50.
                return Opened { t.shown<PropinaDialog>(),
                    answerOf(std::move(task), [&t](bool) { return moneyOrNone(t.sale.propina()); }) };
            },
            typing(QStringLiteral("12,5")), true, QStringLiteral("12.50"), QStringLiteral("0.00") },
        { "Propina (venta nueva)",
            [](Till &t) {
                auto task = PropinaVentaDialog::ask(&t.host, 0);
                // Unlike the editor's tip, this dialog hands the amount back, so the task's own
                // result is written out and Escape gives "none".
                return Opened { t.shown<PropinaVentaDialog>(), answerOf(std::move(task), moneyOrNone) };
            },
            typing(QStringLiteral("15")), false, QStringLiteral("15.00"), QStringLiteral("none") },
        { "Descuento",
            [](Till &t) {
                auto task = DescuentoDialog::ask(&t.host, 0, QStringLiteral("Subtotal: L. 100.00"));
                // The answer is a rate and not an amount: 10 typed has to come back as 0.10.
                return Opened { t.shown<DescuentoDialog>(), answerOf(std::move(task), moneyOrNone) };
            },
            typing(QStringLiteral("10")), true, QStringLiteral("0.10"), QStringLiteral("none") },
        { "Costo de envío",
            [](Till &t) {
                auto task = EnvioDialog::ask(&t.host, 0);
                // Opened with a cost of 0, where Enter must do nothing yet. With 30 typed it
                // answers 30.00.
                return Opened { t.shown<EnvioDialog>(), answerOf(std::move(task), moneyOrNone) };
            },
            typing(QStringLiteral("30")), true, QStringLiteral("30.00"), QStringLiteral("none") },
        { "Editar cantidad",
            [](Till &t) {
                // Opened on a quantity of 1. The expected answer is 4, not 14 or 41, so the typed
                // digit has to replace the quantity already there.
                auto task = CantidadItemDialog::ask(&t.host, capuchino(100), 1);
                return Opened { t.shown<CantidadItemDialog>(), answerOf(std::move(task), [](std::optional<int> q) {
                                   return q ? QString::number(*q) : QStringLiteral("none");
                               }) };
            },
            typing(QStringLiteral("4")), false, QStringLiteral("4"), QStringLiteral("none") },
        { "Editar precio",
            [](Till &t) {
                // As with the quantity, the typed price must take the place of the one shown:
                // 95.00 is expected from a field that opened for a price of 100.
                auto task = PrecioItemDialog::ask(&t.host, capuchino(100), 100, {});
                return Opened { t.shown<PrecioItemDialog>(), answerOf(std::move(task), moneyOrNone) };
            },
            typing(QStringLiteral("95")), false, QStringLiteral("95.00"), QStringLiteral("none") },
        { "Seleccionar cliente",
            [](Till &t) {
                Cliente ana;
                ana.id = 5;
                ana.nombre = QStringLiteral("Ana López");
                Cliente jose;
                jose.id = 6;
                jose.nombre = QStringLiteral("José Pérez");
                auto task = BuscarClienteDialog::choose(&t.host, { ana, jose });
                return Opened { t.shown<BuscarClienteDialog>(), answerOf(std::move(task), [](std::optional<Cliente> c) {
                                   return c ? c->nombre : QStringLiteral("none");
                               }) };
            },
            // The search marks its first match; Down marks the next.
            [](QDialog *) {
                // The letter is in both "López" and "Pérez", so both customers stay in the list
                // and Down has a second row to move to. A text matching one of them would leave
                // the arrow untested.
                typeKeys(QStringLiteral("p"));
                pressKey(Qt::Key_Down);
            },
            false, QStringLiteral("José Pérez"), QStringLiteral("none") },
        { "Seleccionar combo",
            [](Till &t) {
                auto task = CombosDialog::choose(&t.host, j(twoCombos));
                return Opened { t.shown<CombosDialog>(), answerOf(std::move(task), [](std::optional<Json> combo) {
                                   return combo ? QString::fromStdString(combo->at("nombre").get<std::string>())
                                                : QStringLiteral("none");
                               }) };
            },
            // Down from the search reaches the first tile, Down again the next.
            [](QDialog *) {
                // A single press would choose "Desayuno". The second shows that the arrow also
                // moves from tile to tile, not just out of the search.
                pressKey(Qt::Key_Down);
                pressKey(Qt::Key_Down);
            },
            true, QStringLiteral("Cena"), QStringLiteral("none") },
        { "Seleccionar insumos",
            [](Till &t) {
                // The reply is set before the dialog is opened, because the list is requested by
                // the dialog itself.
                t.bed.reply("GET", "/api/insumos", 200,
                    j(R"({"data": [{"id_insumo": 4, "nombre": "Hielo", "unidad_medida": "kg", "stock_actual": 12.5}]})"));
                auto task = SeleccionarInsumosDialog::ask(&t.host, std::make_shared<InsumosService>(t.bed.client));
                QPointer<QDialog> dialog = t.shown<SeleccionarInsumosDialog>();
                (void)QTest::qWaitFor(
                    [dialog] {
                        // The reply holds one supply, so one card means that the list has arrived.
                        // A dialog that is gone ends the wait instead of being dereferenced. The
                        // outcome of the wait is dropped: without a card, the check on the
                        // quantity field below fails the row.
                        return !dialog || static_cast<SeleccionarInsumosDialog *>(dialog.data())->cardCount() == 1;
                    },
                    5000);
                return Opened { dialog, answerOf(std::move(task), [](std::optional<Json> chosen) {
                                   // The whole JSON text is compared, so the order of the keys and
                                   // the number's form count: the typed 2 has to come out as 2.0.
                                   return chosen ? QString::fromStdString(chosen->dump()) : QStringLiteral("none");
                               }) };
            },
            // A quantity typed on the supply's card chooses it.
            [](QDialog *dialog) {
                QWidget *card = static_cast<SeleccionarInsumosDialog *>(dialog)->card(0);
                QWidget *cantidad = card ? card->findChild<QWidget *>(QStringLiteral("cantidad")) : nullptr;
                // Leaves just this lambda when it fails. The test sees the recorded failure and
                // stops before pressing Enter or Escape.
                QVERIFY(cantidad);
                // The focus is set directly because this case is about choosing by quantity, not
                // about how Tab travels to the card. The digit that follows is still sent as a
                // key.
                cantidad->setFocus(Qt::TabFocusReason);
                typeKeys(QStringLiteral("2"));
            },
            true, QStringLiteral(R"([{"id_insumo":4,"cantidad":2.0,"nombre":"Hielo","unidad_medida":"kg"}])"),
            QStringLiteral("none") },
        { "Nuevo cliente",
            [](Till &t) {
                // Enter sends this request before the dialog closes, so the reply has to be ready
                // by then. The Escape row sets it too and needs no request.
                t.bed.reply("POST", "/api/clientes/store", 201,
                    j(R"({"message": "Cliente creado", "cliente": {"id": 40, "nombre": "Nuevo"}})"));
                auto task = CrearClienteRapidoDialog::ask(&t.host, std::make_shared<ClientesService>(t.bed.client));
                return Opened { t.shown<CrearClienteRapidoDialog>(),
                    answerOf(std::move(task), [](CrearClienteRapidoDialog::Result r) {
                        // The result is a struct that is returned in either case; an empty
                        // customer inside it means that none was created.
                        return r.cliente ? r.cliente->nombre : QStringLiteral("none");
                    }) };
            },
            typing(QStringLiteral("Nuevo")), true, QStringLiteral("Nuevo"), QStringLiteral("none") },
        { "¿Facturar venta?",
            [](Till &t) {
                // Needs no filling: Enter has to answer yes as soon as the question is shown, and
                // Escape has to answer as the "Cancelar" button would.
                auto task = confirm(&t.host,
                    ConfirmTexts { QStringLiteral("¿Facturar venta?"),
                        QStringLiteral("Una vez facturada no podrá editarla."), QStringLiteral("Sí, facturar"),
                        QStringLiteral("Cancelar") });
                return Opened { t.shown<ConfirmDialog>(), answerOf(std::move(task), [](bool yes) {
                                   return yes ? QStringLiteral("sí") : QStringLiteral("no");
                               }) };
            },
            {}, false, QStringLiteral("sí"), QStringLiteral("no") },
        { "Cobrar / Abonar venta",
            [](Till &t) {
                // Two replies for two moments: the first loads the sale when the dialog opens, the
                // second takes the payment when Enter saves it. The balance of 100 leaves room for
                // the payment of 40.00 added below.
                t.bed.reply("GET", "/api/ventas/9", 200,
                    Json { { "id", 9 }, { "numero_factura", "F-9" }, { "total", 250 }, { "saldo_pendiente", 100 },
                        { "pagos", Json::array() } });
                t.bed.reply("POST", "/api/ventas/9/abonar", 200, Json { { "message", "ok" } });
                auto task = AbonarVentaDialog::ask(&t.host, std::make_shared<VentasService>(t.bed.client), 9, t.files);
                // The sale has to be loaded before anything is added or pressed, so the opener
                // waits here and returns a dialog that is ready.
                QPointer<QDialog> dialog = t.shown<AbonarVentaDialog>();
                (void)QTest::qWaitFor(
                    [dialog] { return !dialog || !static_cast<AbonarVentaDialog *>(dialog.data())->isLoading(); },
                    5000);
                // Three outcomes are told apart: saved, closed with false, and no answer at all.
                // No row expects "cerrado", so a dialog that closes that way fails with a word
                // that says so.
                return Opened { dialog, answerOf(std::move(task), [](std::optional<bool> saved) {
                                   return saved ? (*saved ? QStringLiteral("guardado") : QStringLiteral("cerrado"))
                                                : QStringLiteral("none");
                               }) };
            },
            // A payment composed as its own dialog hands it back. Enter
            // before that presses "Agregar pago", where the dialog opens, and
            // opens the payment's own dialog (the sales list's test walks it).
            [](QDialog *dialog) {
                abono::NuevoPago pago;
                // In cents: 40.00 against a balance of 100.
                pago.montoCents = 4000;
                static_cast<AbonarVentaDialog *>(dialog)->addComposed(pago);
            },
            false, QStringLiteral("guardado"), QStringLiteral("none") },
        { "Agregar pago (abono)",
            [](Till &t) {
                auto task = AgregarPagoDialog::ask(&t.host, 100, t.files);
                return Opened { t.shown<AgregarPagoDialog>(),
                    answerOf(std::move(task), [](std::optional<abono::NuevoPago> pago) {
                        // Gives the amount in cents, so the 40 typed is expected as 4000.
                        return pago ? QString::number(pago->montoCents) : QStringLiteral("none");
                    }) };
            },
            // The amount field follows the method's list.
            [](QDialog *) {
                pressKey(Qt::Key_Tab);
                typeKeys(QStringLiteral("40"));
            },
            true, QStringLiteral("4000"), QStringLiteral("none") },
        // The invoice's own dialogs, opened from the sale once it is made.
        { "Revertir venta",
            [](Till &t) {
                auto task = RevertirVentaDialog::ask(&t.host, {});
                return Opened { t.shown<RevertirVentaDialog>(),
                    answerOf(std::move(task), [](std::optional<RevertirVentaDialog::Answer> answer) {
                        // Reason and password are joined in one text, so a password that landed in
                        // the reason, or the other way round, shows in the comparison.
                        return answer ? answer->motivo + QStringLiteral("/") + answer->password
                                      : QStringLiteral("none");
                    }) };
            },
            // It opens on the reason, where Enter starts a new line; Tab
            // leaves it for the password.
            [](QDialog *) {
                // A Return pressed before this would go into the reason as a line break. That is
                // why the case doesn't ask for the check that Enter waits.
                typeKeys(QStringLiteral("Doble"));
                pressKey(Qt::Key_Tab);
                typeKeys(QStringLiteral("clave"));
            },
            false, QStringLiteral("Doble/clave"), QStringLiteral("none") },
        { "Impresora térmica (IP:Puerto)",
            [](Till &t) {
                // The address is typed without a port, so the 9100 passed here has to complete the
                // answer.
                auto task = NetworkPrinterDialog::ask(&t.host, 9100);
                return Opened { t.shown<NetworkPrinterDialog>(),
                    answerOf(std::move(task), [](std::optional<print_dispatch::NetworkTarget> target) {
                        return target ? target->host + QStringLiteral(":") + QString::number(target->port)
                                      : QStringLiteral("none");
                    }) };
            },
            typing(QStringLiteral("10.0.0.7")), true, QStringLiteral("10.0.0.7:9100"), QStringLiteral("none") },
        { "Ajustar pagos de la factura",
            [](Till &t) {
                factura_corrections::AjusteRow row;
                row.metodo = QStringLiteral("Efectivo");
                row.monto = QStringLiteral("100.00");
                auto task = AjustePagosDialog::ask(&t.host, { row });
                return Opened { t.shown<AjustePagosDialog>(),
                    answerOf(std::move(task), [](std::optional<QList<factura_corrections::AjusteRow>> rows) {
                        // value(0) gives a default row when the list is empty, so a lost row shows
                        // up as an empty amount instead of an access out of range. With nothing
                        // edited, the amount has to come back as it went in.
                        return rows ? rows->value(0).monto : QStringLiteral("none");
                    }) };
            },
            {}, false, QStringLiteral("100.00"), QStringLiteral("none") },
    };
    return all;
}

} // namespace

// The rows share one host window and one test bed, opened once. init() resets the bed before a
// row, and cleanup() closes what a failed row left open, so that the next lookup by type can't
// find an old dialog.
class PosDialogKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(openHost(host, bed)); }
    // Takes the host out of the toast service before the window is destroyed along with this
    // object.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init() { resetBed(bed); }
    void cleanup() { closeDialogs(host); }

    void enterRunsTheMainActionAndEscapeCancels_data()
    {
        // The rows carry an index into cases() and not the case itself, since a plain int needs no
        // registration with Qt's meta-type system.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("enter");
        for (int i = 0; i < cases().size(); ++i) {
            QTest::addRow("%s, Enter", cases()[i].name) << i << true;
            QTest::addRow("%s, Escape", cases()[i].name) << i << false;
        }
    }
    void enterRunsTheMainActionAndEscapeCancels()
    {
        QFETCH(int, index);
        QFETCH(bool, enter);
        const DialogCase &c = cases()[index];
        // Declared before the opened dialog's reader, and so destroyed after it: some readers hold
        // a reference to this sale.
        Till till(host, bed);
        Opened opened = c.open(till);
        QPointer<QDialog> dialog = opened.dialog;
        QVERIFY(dialog);
        // Key presses go to the focused widget, and the focus is settled once the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Catches a focus that stayed on the host window, and also a missing focus, since a null
        // widget has no ancestor.
        QVERIFY(dialog->isAncestorOf(pos_keyboard::focused()));
        if (enter) {
            if (c.enterWaitsForFill) {
                pressKey(Qt::Key_Return);
                // Lets events already queued run, so that a close requested by Enter has happened
                // before the dialog is checked.
                QTest::qWait(0);
                QVERIFY2(dialog && dialog->isVisible(), "Enter ran the main action before it could run");
            }
            // Some cases have no filling, and calling an empty std::function throws.
            if (c.fill)
                c.fill(dialog);
            if (QTest::currentTestFailed())
                return;
            pressKey(Qt::Key_Return);
            QVERIFY2(closes(dialog), "Enter left the dialog open");
            // Read after the dialog has closed, because the reader waits for a task that ends with
            // the dialog.
            QCOMPARE(opened.answer(), c.entered);
        } else {
            // Escape is pressed on a filled dialog too, so the row shows that entered data is
            // thrown away and not merely that an untouched dialog closes.
            if (c.fill)
                c.fill(dialog);
            if (QTest::currentTestFailed())
                return;
            pressKey(Qt::Key_Escape);
            QVERIFY2(closes(dialog), "Escape left the dialog open");
            QCOMPARE(opened.answer(), c.escaped);
        }
    }

    // The excess questions must be answered: Escape leaves them open, and
    // Enter gives the focused answer.
    void anExcessQuestionIsNotEscaped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        // The second column is the answer that Enter should give without moving the focus first:
        // "Devolver" for change, plain acceptance for the other question.
        QTest::newRow("Cambio") << int(ExcessDialog::Kind::Cambio) << int(ExcessDialog::Devolver);
        QTest::newRow("Excedente detectado") << int(ExcessDialog::Kind::Restaurante) << int(QDialog::Accepted);
    }
    void anExcessQuestionIsNotEscaped()
    {
        QFETCH(int, kind);
        QFETCH(int, answer);
        auto task = ExcessDialog::ask(&host, ExcessDialog::Kind(kind), 2000);
        QPointer<ExcessDialog> dialog = openDialog<ExcessDialog>(host);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        pressKey(Qt::Key_Escape);
        // Without this turn of the event loop a close that Escape had queued would go unseen by
        // the next check.
        QTest::qWait(0);
        QVERIFY(dialog && dialog->isVisible());
        pressKey(Qt::Key_Return);
        // No separate wait for closing is needed: runTask returns once the question has been
        // answered, with the chosen code.
        QCOMPARE(runTask(std::move(task)), answer);
    }

private:
    QWidget host;
    Testbed bed;
};

#include "runner/test_registry.h"
// A Q_OBJECT class declared in a .cpp needs its .moc included after the class, as on the next
// line, or its meta-object is missing at link time.
MARVA_TEST_MAIN(PosDialogKeysTest)
#include "test_pos_dialog_keys.moc"
