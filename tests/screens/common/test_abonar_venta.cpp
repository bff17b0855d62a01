// The partial-payment dialog: the cents of composed payments (what is shown
// is what is sent), the JSON and multipart bodies, the answers of its
// buttons, and a save that is pressed twice or times out.
#include "screens/common/abonar_venta_dialog.h"

#include "core/file_picker.h"
#include "core/run_task.h"
#include "screens/common/agregar_pago_dialog.h"
#include "screens/common/comprobante_viewer.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace abono;

namespace {

// The total of 250.50 less the recorded 150.50 leaves the default balance of 100.00; another saldo
// changes neither the total nor the payments. The recorded monto is a string while total and
// saldo_pendiente are numbers, so reading the sale has to take both forms. The blank
// numero_factura is what makes documento() answer "Recibo".
Json saleWithBalance(double saldo = 100.0)
{
    return Json { { "id", 9 }, { "numero_factura", "  " }, { "cliente", { { "nombre", "Ana" } } },
        { "condicion_pago", "Credito" }, { "estado_cobro", "Parcial" }, { "total", 250.5 },
        { "saldo_pendiente", saldo },
        { "pagos",
            Json::array({ { { "metodo", "Tarjeta" }, { "monto", "150.50" }, { "referencia", "R-1" },
                { "created_at", "2024-03-05T14:30:00Z" } } }) } };
}

// Starts from whole cents, so a test that uses it skips the typing and cutting steps. The amount
// handed over, the reference and the proof keep their defaults until a test sets them.
NuevoPago pago(qint64 cents, QString metodo = QStringLiteral("Efectivo"))
{
    NuevoPago p;
    p.metodo = std::move(metodo);
    p.montoCents = cents;
    return p;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows of the slot it
// is named after, and init() and cleanup() run around every row, so the window also exists for
// tests that touch nothing but AbonoState.
class TestAbonarVenta : public QObject {
    Q_OBJECT
private slots:
    // The sent column is the text of the amount as it goes out: at least one decimal and no
    // padding to two, so 870 cents become "8.7" and 15000 become "150.0".
    void cutsTypedAmountsToCents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("sent");
        // In doubles 0.29 * 100 is 28.999999999999996, and 8.70 * 100 also falls just short of
        // 870. A bare truncation would lose a cent in this row and the next, so the cut has to
        // allow for binary error.
        QTest::newRow("two decimals kept") << "0.29" << qint64(29) << "0.29";
        QTest::newRow("trailing zero") << "8.70" << qint64(870) << "8.7";
        QTest::newRow("third decimal dropped") << "10.009" << qint64(1000) << "10.0";
        // Rounding to the nearest cent would give 3334 here, and 1001 in the row above.
        QTest::newRow("not rounded up") << "33.339" << qint64(3333) << "33.33";
        QTest::newRow("whole") << "150" << qint64(15000) << "150.0";
        // Text that is not a plain number reads as 0 as a whole: neither the 1 before the comma
        // nor the 12 before the letters is kept.
        QTest::newRow("grouping comma reads 0") << "1,500.00" << qint64(0) << "0.0";
        QTest::newRow("letters read 0") << "12abc" << qint64(0) << "0.0";
        QTest::newRow("blanks around") << " 5.5 " << qint64(550) << "5.5";
    }
    void cutsTypedAmountsToCents()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QFETCH(QString, sent);
        QCOMPARE(cutToCents(parseTyped(typed)), cents);
        // Takes the expected cents of the row and not the result of the cut, so the wording is
        // checked on its own.
        QCOMPARE(centsText(cents), sent);
    }

    void readsTheSaleAndItsRecordedPayments()
    {
        AbonoState state;
        state.setVenta(saleWithBalance());
        QCOMPARE(state.documento(), QStringLiteral("Recibo"));
        QCOMPARE(state.cliente(), QStringLiteral("Ana"));
        // 250.5 arrives as a double and has to become exactly 25050 cents.
        QCOMPARE(state.totalCents(), qint64(25050));
        QCOMPARE(registradoTitulo(state.pagosRegistrados().at(0)), QStringLiteral("Tarjeta  •  L. 150.50"));
        // Compared just up to the date label: the wording of created_at, which is given in UTC, is
        // not pinned here.
        QVERIFY(registradoSubtitulo(state.pagosRegistrados().at(0)).startsWith(QStringLiteral("Ref: R-1  •  Fecha: ")));
        // The same state is given a second sale with no client and a text where the list of
        // payments belongs. It must fall back to "-" and an empty list, and nothing of the first
        // sale may remain.
        state.setVenta(Json { { "pagos", "nada" } });
        QCOMPARE(state.cliente(), QStringLiteral("-"));
        QVERIFY(state.pagosRegistrados().empty());
    }

    // The payments column holds cents that are already cut, against a balance of 100.00. The abono
    // and saldoLuego texts are what money() shows, always with two decimals, unlike the amounts in
    // the body.
    void showsAndSendsTheSameAmounts_data()
    {
        QTest::addColumn<QList<qint64>>("payments");
        QTest::addColumn<QString>("abono");
        QTest::addColumn<QString>("saldoLuego");
        QTest::addColumn<bool>("canSave");
        // Each payment is cut when composed: three of 33.339 are 99.99 on screen and on the wire.
        QTest::newRow("three cut thirds") << QList<qint64> { 3333, 3333, 3333 } << "99.99"
                                          << "0.01" << true;
        // Uncut, the two would add up to 100.008 and pass the balance. Cut, they are exactly
        // 100.00, and paying the whole balance can be saved.
        QTest::newRow("two of 50.004") << QList<qint64> { 5000, 5000 } << "100.00"
                                       << "0.00" << true;
        // agregar() does not refuse a payment that goes too far: the state keeps it, shows 100.00
        // - 120.00 = -20.00 and blocks the save through puedeGuardar().
        QTest::newRow("above the balance") << QList<qint64> { 6000, 6000 } << "120.00"
                                           << "-20.00" << false;
        // An abono of zero is within the balance and still must not be saved.
        QTest::newRow("nothing composed") << QList<qint64> {} << "0.00"
                                          << "100.00" << false;
    }
    void showsAndSendsTheSameAmounts()
    {
        QFETCH(QList<qint64>, payments);
        QFETCH(QString, abono);
        QFETCH(QString, saldoLuego);
        QFETCH(bool, canSave);
        AbonoState state;
        state.setVenta(saleWithBalance());
        for (qint64 c : payments)
            state.agregar(pago(c));
        QCOMPARE(money(state.totalNuevoAbonoCents()), abono);
        QCOMPARE(money(state.saldoLuegoCents()), saldoLuego);
        QCOMPARE(state.puedeGuardar(), canSave);
        // std::get throws if the body holds the other alternative, so this line also requires that
        // payments without a proof give JSON, even for an empty list.
        const Json body = std::get<Json>(state.body());
        double sent = 0;
        for (const Json &p : body["pagos"])
            sent += p["monto"].get<double>();
        // The amounts are added as doubles, and the sum can land a hair beside 99.99. Cutting it
        // to cents again makes it comparable with the text on screen.
        QCOMPARE(money(cutToCents(sent)), abono);
    }

    // 60.00 twice is 120.00 against a balance of 100.00; with one removed, 60.00 is left and the
    // save opens again.
    void removingAPaymentBringsTheAbonoBackUnderTheBalance()
    {
        AbonoState state;
        state.setVenta(saleWithBalance());
        state.agregar(pago(6000));
        state.agregar(pago(6000));
        QVERIFY(state.excede());
        // The argument is a position among the composed payments. Both are equal here, so the test
        // shows the new total but not which of the two went.
        state.quitar(0);
        QVERIFY(!state.excede());
        QVERIFY(state.puedeGuardar());
    }

    // The limit handed to puedeAgregar() is a balance of 100.0 in lempiras, not in cents.
    void limitsWhatAPaymentMayTake_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the whole balance") << "100" << true;
        // The small excess does no harm to the balance, because 100.001 is cut to 10000 cents when
        // composed. The next row is a full cent above and is refused.
        QTest::newRow("within a thousandth") << "100.001" << true;
        QTest::newRow("above") << "100.01" << false;
        QTest::newRow("zero") << "0" << false;
        // Greater than zero as typed, but it cuts to 0 cents and would add an empty payment.
        QTest::newRow("less than a cent") << "0.004" << false;
        // Refused because it reads as 0, not because 1500 is above the balance.
        QTest::newRow("grouped") << "1,500.00" << false;
    }
    void limitsWhatAPaymentMayTake()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        QCOMPARE(puedeAgregar(typed, 100.0), allowed);
    }

    void wordsTheChangeAndShortNames()
    {
        // The change is the amount handed over, the second argument, less the amount to pay. An
        // empty field counts as 0, so 0 - 100 gives "-100.00" and not an empty text.
        QCOMPARE(cambioText(QStringLiteral("100"), QString()), QStringLiteral("-100.00"));
        QCOMPARE(cambioText(QStringLiteral("80"), QStringLiteral("100")), QStringLiteral("20.00"));
        QCOMPARE(shortenFilename(QStringLiteral("corto.pdf")), QStringLiteral("corto.pdf"));
        // Both shortened names come to 17 characters: 12 of the name, the ellipsis and ".pdf"
        // here, 16 and the ellipsis for the name without an extension. The ellipsis is a single
        // character.
        QCOMPARE(shortenFilename(QStringLiteral("comprobante_de_pago_marzo.pdf")), QStringLiteral("comprobante_….pdf"));
        QCOMPARE(shortenFilename(QStringLiteral("archivo_sin_extension")), QStringLiteral("archivo_sin_exte…"));
    }

    // The body is JSON until one payment carries bytes; then the whole list turns into a form,
    // including the payments that have no proof.
    void makesAFormOnlyWhenAProofIsAttached()
    {
        AbonoState state;
        state.setVenta(saleWithBalance());
        NuevoPago cash = pago(5000);
        cash.entregadoCents = 6000;
        state.agregar(cash);
        NuevoPago card = pago(2550, QStringLiteral("Transferencia"));
        card.referencia = QStringLiteral("T-77");
        state.agregar(card);
        // The whole text is compared, so the order of the keys and the form of the numbers count
        // too. Fields that were not filled in are left out: the cash payment has no referencia and
        // the transfer has no monto_entregado.
        QCOMPARE(QString::fromStdString(std::get<Json>(state.body()).dump()),
            QStringLiteral(R"({"pagos":[{"metodo":"Efectivo","monto":50.0,"monto_entregado":60.0},)"
                           R"({"metodo":"Transferencia","monto":25.5,"referencia":"T-77"}]})"));

        NuevoPago proof = pago(1000, QStringLiteral("Tarjeta"));
        // The bytes alone make this a payment with a proof; no file name is set, which leads to
        // the made-up name checked below.
        proof.bytes = QByteArray("%PDF-1.4");
        state.agregar(proof);
        const MultipartForm form = std::get<MultipartForm>(state.body());
        // The amounts of the first two payments must read the same in a form as they did in the
        // JSON: "50.0", "60.0" and "25.5".
        QCOMPARE(form.value(QStringLiteral("pagos[0][monto]")), QByteArray("50.0"));
        QCOMPARE(form.value(QStringLiteral("pagos[0][monto_entregado]")), QByteArray("60.0"));
        QCOMPARE(form.value(QStringLiteral("pagos[1][monto]")), QByteArray("25.5"));
        QVERIFY(!form.contains(QStringLiteral("pagos[0][recibo]")));
        QVERIFY(!form.contains(QStringLiteral("pagos[1][recibo]")));
        // Looks for the part itself, since the file name is checked along with the bytes.
        const auto file = std::find_if(form.parts().begin(), form.parts().end(),
            [](const MultipartForm::Part &p) { return p.name == QStringLiteral("pagos[2][recibo]"); });
        QVERIFY(file != form.parts().end());
        // The 2 is the position of the payment in the list, the same index as in pagos[2], not a
        // count of the proofs.
        QCOMPARE(file->fileName, QStringLiteral("recibo_2.bin"));
        QCOMPARE(file->value, QByteArray("%PDF-1.4"));
    }

    // --- the dialog against the fake backend -------------------------------
    void init()
    {
        // Dialogs are looked up as children of this window, so a new one for each run keeps a
        // dialog of an earlier test from being found.
        m_window = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_window.get());
    }
    void cleanup()
    {
        // The host is taken back before the window is destroyed, so that the toast service is not
        // left with a pointer to a deleted widget. Destroying the window also deletes the dialogs
        // a test left open.
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    void savesTheComposedPaymentsAndAnswersTrue()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.reply("GET", "/api/ventas/9", 200, saleWithBalance());
        bed.reply("POST", "/api/ventas/9/abonar", 200, Json { { "message", "ok" } });
        auto service = std::make_shared<VentasService>(bed.client);
        // Starts as false so that the true expected at the end can come only from the dialog.
        std::optional<bool> answer { false };
        bool done = false;
        // The dialog may be deleted once it has answered; a QPointer turns null then instead of
        // dangling.
        QPointer<AbonarVentaDialog> dialog;
        // A named lambda: its captures must outlive the coroutine it starts.
        const auto ask = [&]() -> QCoro::Task<void> {
            answer = co_await AbonarVentaDialog::ask(m_window.get(), service, 9, bed.files);
            done = true;
        };
        // A QCoro task starts at once and runs to its first suspension, then control returns here.
        // The rest runs while the QTRY macros below turn the event loop.
        auto task = ask();
        // The macro evaluates its expression again on each try, so the search is repeated and the
        // assignment keeps the dialog once it is there. The inner parentheses mark the assignment
        // as intended.
        QTRY_VERIFY((dialog = m_window->findChild<AbonarVentaDialog *>()));
        QTRY_VERIFY(!dialog->isLoading());
        QVERIFY(!dialog->guardarButton()->isEnabled());
        // Cut the way a typed amount is: each 33.339 becomes 3333 cents, and three make 9999,
        // still a cent under the balance.
        for (int i = 0; i < 3; ++i)
            dialog->addComposed(pago(cutToCents(parseTyped(QStringLiteral("33.339")))));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("abono"))->text(), QStringLiteral("Abono: L. 99.99"));
        QVERIFY(dialog->guardarButton()->isEnabled());
        dialog->guardarButton()->click();
        // Calls the method itself, because a click on a disabled button would do nothing and prove
        // nothing. The request count below shows that guardar() ignores a call while a save is
        // running.
        dialog->guardar(); // a second press while the first is under way
        QTRY_VERIFY(done);
        QCOMPARE(answer, std::optional<bool>(true));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/9/abonar"), 1);
        QCOMPARE(bed.lastBody(),
            QStringLiteral(R"({"pagos":[{"metodo":"Efectivo","monto":33.33},{"metodo":"Efectivo","monto":33.33},)"
                           R"({"metodo":"Efectivo","monto":33.33}]})"));
        QCOMPARE(ToastService::current()->text, QStringLiteral("Abono aplicado"));
    }

    void sendsAPickedProofAsAForm()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.reply("GET", "/api/ventas/9", 200, saleWithBalance());
        bed.reply("POST", "/api/ventas/9/abonar", 200, Json::object());
        auto service = std::make_shared<VentasService>(bed.client);
        // Queued before the attach button is pressed, so the picker has its answer ready and no
        // file window has to be worked by the test.
        bed.files->queue(PickedFile { QStringLiteral("/tmp/boleta.png"), QByteArray("PNGDATA") });
        // Owned by m_window and not deleted here; cleanup() does that along with the window.
        auto *dialog = new AbonarVentaDialog(service, 9, bed.files, m_window.get());
        dialog->open();
        QTRY_VERIFY(!dialog->isLoading());
        dialog->agregarButton()->click();
        AgregarPagoDialog *add = nullptr;
        QTRY_VERIFY((add = m_window->findChild<AgregarPagoDialog *>()));
        // The most a payment may take is the balance still open, 100.00 while nothing is composed.
        QCOMPARE(add->montoField()->placeholderText(), QStringLiteral("Máximo: 100.00"));
        add->metodoBox()->setCurrentText(QStringLiteral("Transferencia"));
        add->montoField()->setText(QStringLiteral("40"));
        add->referenciaField()->setText(QStringLiteral("  TR-9 "));
        add->adjuntarButton()->click();
        // Waits for the name to appear, since the file arrives asynchronously. Going on earlier
        // could compose the payment without its proof.
        QTRY_COMPARE(add->archivoLabel()->text(), QStringLiteral("boleta.png"));
        add->agregarButton()->click();
        QTRY_COMPARE(dialog->state().nuevos().size(), 1);
        dialog->guardarButton()->click();
        QVERIFY(bed.waitForRequests("POST", "/api/ventas/9/abonar"));
        const auto sent = bed.last();
        // Keyed by field name; a file is stored as "name:content", so one comparison covers both.
        // The reference was typed with blanks around it and must arrive trimmed.
        std::map<std::string, std::string> parts;
        for (const auto &p : sent.parts)
            parts[p.name] = p.filename.empty() ? p.content : p.filename + ":" + p.content;
        QCOMPARE(parts["pagos[0][metodo]"], std::string("Transferencia"));
        QCOMPARE(parts["pagos[0][monto]"], std::string("40.0"));
        QCOMPARE(parts["pagos[0][referencia]"], std::string("TR-9"));
        QCOMPARE(parts["pagos[0][recibo]"], std::string("boleta.png:PNGDATA"));
    }

    void keepsThePaymentsAfterAFailureOrAnUnknownOutcome()
    {
        Testbed bed;
        // The 400 ms given here are shorter than the 1500 ms the scripted answer takes, so the
        // save ends before the backend has confirmed anything.
        QVERIFY(bed.start(Testbed::Data::Demo, std::chrono::milliseconds(400)));
        QVERIFY(bed.signInAs("admin"));
        bed.reply("GET", "/api/ventas/9", 200, saleWithBalance());
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, Json::object());
        slow.delay = std::chrono::milliseconds(1500);
        bed.backend.script("POST", "/api/ventas/9/abonar", slow);
        auto service = std::make_shared<VentasService>(bed.client);
        auto *dialog = new AbonarVentaDialog(service, 9, bed.files, m_window.get());
        dialog->open();
        QTRY_VERIFY(!dialog->isLoading());
        dialog->addComposed(pago(2000));
        dialog->guardarButton()->click();
        // Closing is barred while the save is under way, so the dialog is still there to tell how
        // it ended.
        QVERIFY(!dialog->cerrarButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSaving(), 5000);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->state().nuevos().size(), 1);
        QCOMPARE(ToastService::current()->text,
            QStringLiteral("No llegó la confirmación del servidor y el abono pudo haberse aplicado: revisa el saldo de "
                           "la venta en la lista de ventas antes de intentarlo de nuevo."));
        // It may be applied: this dialog does not send it again.
        QVERIFY(!dialog->guardarButton()->isEnabled());
        // Goes past the disabled button: guardar() itself has to refuse after an unknown outcome,
        // or the same payments could be applied twice.
        dialog->guardar();
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/9/abonar"), 1);
        delete dialog;

        // A refusal applied nothing: the payments stay for another try.
        bed.backend.clearScripts();
        bed.reply("GET", "/api/ventas/9", 200, saleWithBalance());
        // A 422 is a definite answer, unlike the timeout above, so "Guardar abono" is enabled
        // again. The backend's own message follows the dialog's prefix in the toast.
        bed.reply("POST", "/api/ventas/9/abonar", 422, Json { { "message", "Caja cerrada" } });
        dialog = new AbonarVentaDialog(service, 9, bed.files, m_window.get());
        dialog->open();
        QTRY_VERIFY(!dialog->isLoading());
        dialog->addComposed(pago(2000));
        dialog->guardarButton()->click();
        QTRY_VERIFY(!dialog->isSaving());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al abonar: Caja cerrada"));
        QCOMPARE(dialog->state().nuevos().size(), 1);
        QVERIFY(dialog->guardarButton()->isEnabled());
        delete dialog;
    }

    void answersFalseFromCerrarAndNoneWhenDismissed()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.reply("GET", "/api/ventas/9", 404, Json { { "message", "Venta no encontrada." } });
        auto service = std::make_shared<VentasService>(bed.client);
        // Runs both ways of leaving the dialog, each with a new dialog whose sale could not be
        // read.
        for (const bool viaCerrar : { true, false }) {
            // Starts as true, which neither way may answer, so a value that was never assigned
            // fails the comparison.
            std::optional<bool> answer { true };
            bool done = false;
            const auto ask = [&]() -> QCoro::Task<void> {
                answer = co_await AbonarVentaDialog::ask(m_window.get(), service, 9, bed.files);
                done = true;
            };
            auto task = ask();
            AbonarVentaDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = m_window->findChild<AbonarVentaDialog *>()));
            // Loading also counts as over when it failed; the dialog stays open and the toast
            // tells the reason.
            QTRY_VERIFY(!dialog->isLoading());
            QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando venta: ")));
            QVERIFY(!dialog->agregarButton()->isEnabled() || dialog->state().saldoPendienteCents() == 0);
            if (viaCerrar)
                dialog->cerrarButton()->click();
            else
                dialog->reject();
            QTRY_VERIFY(done);
            // Cerrar answers false and a dismissal gives an empty optional, so the caller can tell
            // the two apart.
            QCOMPARE(answer, viaCerrar ? std::optional<bool>(false) : std::nullopt);
            // The dialog may go a moment after it has answered. Without this wait the next round
            // could find the old one instead of its own.
            QTRY_VERIFY(!m_window->findChild<AbonarVentaDialog *>());
        }
    }

    // From the keyboard: the sale read, the focus is on "Agregar pago", and on
    // "Guardar abono" once a payment is composed; Tab walks the recorded
    // payments, the composed ones' ✕ and the buttons in the order they
    // stand, never the place the composed payments scroll in; the focused ✕
    // pressed, the focus goes back to "Agregar pago".
    void isWorkedFromTheKeyboardInReadingOrder()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.reply("GET", "/api/ventas/9", 200, saleWithBalance());
        auto service = std::make_shared<VentasService>(bed.client);
        m_window->show();
        auto *dialog = new AbonarVentaDialog(service, 9, bed.files, m_window.get(), bed.print);
        dialog->open();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks need this wait first.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(!dialog->isLoading());
        auto *agregar = dialog->findChild<QPushButton *>(QStringLiteral("agregarPago"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(agregar));

        // A payment composed, the focus goes on to "Guardar abono": the next
        // Enter saves it.
        dialog->addComposed(pago(4000));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->guardarButton()));
        dialog->addComposed(pago(2000));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->guardarButton()));
        const auto named = [dialog](const char *name) { return dialog->findChild<QWidget *>(QLatin1String(name)); };
        // The list of recorded payments stands at both ends: seven entries for six presses of Tab,
        // the last of which has to wrap around to the start.
        const QList<QWidget *> walk { dialog->registradosList(), named("quitar_0"), named("quitar_1"), agregar,
            named("cerrar"), dialog->guardarButton(), dialog->registradosList() };
        // findChild gives null for a name that does not exist; without this check a renamed button
        // would show up as a puzzling mismatch of the two lists.
        QVERIFY(!walk.contains(nullptr));
        QTRY_VERIFY(named("quitar_1")->isVisible()); // a layout shows what it was given a moment later
        dialog->registradosList()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> seen { QApplication::focusWidget() };
        for (int i = 1; i < walk.size(); ++i) {
            // Each key goes to whatever holds the focus now, so an extra stop on the way shifts
            // everything after it in the list of seen widgets.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, walk);

        // The second payment is the one of 20.00; without it 40.00 of the 60.00 is left. The focus
        // needs a new place because the button goes with its payment.
        named("quitar_1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(dialog->findChild<QLabel *>(QStringLiteral("abono"))->text(), QStringLiteral("Abono: L. 40.00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(agregar));
        delete dialog;
    }

    // A recorded payment with a stored proof opens it in the viewer, fetched
    // from the backend with the session.
    void opensTheProofOfARecordedPayment()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        Json sale = saleWithBalance();
        // Becomes row 1 of the list, after the card payment of the fixture. Its monto is an
        // integer, a third form in which an amount may arrive.
        sale["pagos"].push_back(Json { { "metodo", "Transferencia" }, { "monto", 20 }, { "referencia", "T-1" },
            { "recibo", "storage/comprobantes/t.png" }, { "created_at", "2024-03-06T14:30:00Z" } });
        bed.reply("GET", "/api/ventas/9", 200, sale);
        // Named without "storage/": the backend serves it under /storage/, as the request checked
        // below shows.
        bed.backend.addFile("comprobantes/t.png", "PNG");
        auto service = std::make_shared<VentasService>(bed.client);
        auto *dialog = new AbonarVentaDialog(service, 9, bed.files, m_window.get(), bed.print);
        dialog->open();
        QTRY_VERIFY(!dialog->isLoading());
        // isVisibleTo() asks whether the button would show along with the dialog, so the answer
        // does not hang on the window really being on screen.
        QVERIFY(dialog->comprobanteButton()->isVisibleTo(dialog));
        dialog->registradosList()->setCurrentRow(0); // the card payment has no proof
        QVERIFY(!dialog->comprobanteButton()->isEnabled());
        dialog->registradosList()->setCurrentRow(1);
        QVERIFY(dialog->comprobanteButton()->isEnabled());
        // The button opens the proof of the selected row, so the selection has to be made before
        // the click.
        dialog->comprobanteButton()->click();
        ComprobanteViewer *viewer = nullptr;
        QTRY_VERIFY((viewer = dialog->findChild<ComprobanteViewer *>()));
        QCOMPARE(viewer->url(), QString::fromStdString(bed.backend.baseUrl()) + "/storage/comprobantes/t.png");
        QVERIFY(bed.waitForRequests("GET", "/storage/comprobantes/t.png"));
        QVERIFY(bed.last().header("Authorization"));
        delete dialog;
    }

private:
    // Parent of the dialogs and host of the toasts, alive from init() to cleanup().
    std::unique_ptr<QWidget> m_window;
};

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included here,
// after the class.
MARVA_TEST_MAIN(TestAbonarVenta)
#include "test_abonar_venta.moc"
