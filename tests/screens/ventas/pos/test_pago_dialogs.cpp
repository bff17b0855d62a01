/*
 * Works the payment and tip dialogs as a cashier would, typing into named fields and pressing
 * named buttons, and then checks what reached the SaleModel. PagoDialog::ask and
 * PropinaDialog::ask return a task that stays pending while the dialog is open. A test keeps the
 * task, finds the dialog under the shared host widget, acts on it and then runs the task for its
 * answer: true if the entry was accepted, false if it was cancelled. The host is also registered
 * with ToastService from the first test to the last. Dialogs, toast and recording file picker are
 * cleared or renewed around each test, because all tests share one host.
 */
#include "core/file_picker.h"
#include "core/run_task.h"
#include "pos_dialog_probe.h"
#include "screens/ventas/pos/pago_dialog.h"
#include "screens/ventas/pos/propina_dialog.h"
#include "screens/ventas/pos/sale_model.h"
#include "support/toast_text.h"
#include "ui/field_error_line.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace pos_probe;

namespace {

// A sale of one line, at first without a customer.
struct Sale {
    SaleModel model { SalePolicy::editor() };

    // List and wholesale price are equal, so the kind of customer cannot change the total. The
    // default of 300.00 is the amount the figures in the tests below build on.
    explicit Sale(double precio = 300)
    {
        Producto p;
        p.id = 1;
        p.nombre = QStringLiteral("Plato del día");
        p.precio = precio;
        p.precioMayorista = precio;
        model.setItems({ CartItem { p, 1, precio, false } });
    }

    // Applying a list of one customer also selects that customer. The tests that need one call
    // this before opening the dialog.
    void withCliente(double saldo = 0, double puntos = 0)
    {
        Cliente cliente;
        cliente.id = 9;
        cliente.nombre = QStringLiteral("Carlos Mejía");
        cliente.saldo = saldo;
        cliente.puntos = puntos;
        model.applyClientes({ cliente });
    }
};

// A label's text; an error line's whole message (its text may be cut).
QString textOf(QWidget *parent, const char *name)
{
    QLabel *label = child<QLabel>(parent, name);
    if (auto *line = qobject_cast<FieldErrorLine *>(label))
        return line->message();
    return label ? label->text() : QStringLiteral("<none>");
}

// False for a missing widget as well as for a hidden one, so a negated call does not prove that
// the widget exists. isVisible() also requires the dialog around it to be visible.
bool shown(QWidget *parent, const char *name)
{
    QWidget *widget = child<QWidget>(parent, name);
    return widget && widget->isVisible();
}

// Types into a field as a cashier would, replacing what it held.
void typeInto(QWidget *parent, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(parent, name);
    // A failed QVERIFY returns from this helper only; the calling test is marked as failed but
    // goes on.
    QVERIFY(edit);
    // Key events pass through the field's validator and emit textEdited, which setText would not.
    // The old text is deleted separately because keyClicks sends nothing for an empty text, and
    // the field would keep its content.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void pressButton(QWidget *parent, const char *name)
{
    QPushButton *button = child<QPushButton>(parent, name);
    QVERIFY(button);
    // A click on a disabled button has no effect, so without this check the failure would surface
    // later and in a less obvious place.
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A missing button counts as disabled.
bool enabled(QWidget *parent, const char *name)
{
    QPushButton *button = child<QPushButton>(parent, name);
    return button && button->isEnabled();
}

} // namespace

class PagoDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        host.resize(800, 600);
        host.show();
        ToastService::setMessengerHost(&host);
    }
    // The host dies with this test object, so the service must not go on pointing at it.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init()
    {
        // A toast left from an earlier test would otherwise be read by toastText(), which matters
        // where no toast is expected.
        ToastService::dismiss();
        // A new picker starts with no queued files and no recorded requests, so tests can count
        // from zero.
        files = std::make_shared<RecordingFilePicker>();
    }
    void cleanup()
    {
        // Nothing of one test stays open for the next.
        for (QDialog *dialog : host.findChildren<QDialog *>())
            dialog->deleteLater();
        // deleteLater() takes effect in the event loop, which QTRY_VERIFY keeps running until the
        // dialogs are gone. A leftover one could be mistaken for the next test's dialog.
        QTRY_VERIFY(host.findChildren<QDialog *>().isEmpty());
    }

    void cashOpensOnTheDiscountedAmountToCollect()
    {
        Sale sale;
        sale.model.setDescuentoGlobal(0.1); // 300.00 less 30.00
        // The tip is added after the discount: 300 - 30 + 30 = 300.00. Were the tip discounted
        // too, the total would be 297.00.
        sale.model.setPropina(30);
        auto task = PagoDialog::ask(&host, &sale.model, files);
        auto *dialog = openDialog<PagoDialog>(host);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Agregar pago"));
        QCOMPARE(child<QComboBox>(dialog, "metodo")->currentText(), QStringLiteral("Efectivo"));
        QCOMPARE(textOf(dialog, "totalCobro"), QStringLiteral("Total a cobrar: L. 300.00"));
        QCOMPARE(textOf(dialog, "faltante"), QStringLiteral("Faltante: L. 300.00"));
        // The change is the money handed over less the total. Nothing has been typed yet, hence
        // the negative amount.
        QCOMPARE(textOf(dialog, "cambio"), QStringLiteral("Cambio: L. -300.00"));
        QCOMPARE(
            child<QLineEdit>(dialog, "entregado")->placeholderText(), QStringLiteral("Dinero que entregó el cliente"));
        QVERIFY(!shown(dialog, "referencia") && !shown(dialog, "adjuntar") && !shown(dialog, "monto"));
        QVERIFY(!enabled(dialog, "agregar"));

        // Without a customer nothing above what is missing is taken.
        typeInto(dialog, "entregado", QStringLiteral("500"));
        // The change is still worked out, 500 - 300 = 200.00, although this payment cannot be
        // added.
        QCOMPARE(textOf(dialog, "cambio"), QStringLiteral("Cambio: L. 200.00"));
        QVERIFY(!enabled(dialog, "agregar"));
        typeInto(dialog, "entregado", QStringLiteral("300"));
        QCOMPARE(textOf(dialog, "cambio"), QStringLiteral("Cambio: L. 0.00"));
        pressButton(dialog, "agregar");

        QVERIFY(runTask(std::move(task)));
        QCOMPARE(sale.model.pagos().size(), 1);
        const Pago &pago = sale.model.pagos().first();
        QCOMPARE(pago.metodo, QStringLiteral("Efectivo"));
        QCOMPARE(pago.monto, 300.0);
        QCOMPARE(pago.montoEntregado, 300.0);
        QVERIFY(!pago.referencia && !pago.rutaRecibo && !pago.puntos);
        // A payment without a receipt still takes an entry, an empty one, which keeps this list
        // parallel to pagos().
        QCOMPARE(sale.model.comprobantesBytes(), QList<std::optional<QByteArray>> { std::nullopt });
        QCOMPARE(sale.model.faltanteCents(), qint64(0));
    }

    void badTypedAmountsAreSaidAndNothingIsAdded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Shared by the mistakes that have no message of their own. A comma, a second point, a
        // minus sign and an oversized amount are each named specifically.
        const QString invalid = QStringLiteral("Ingrese un monto válido: solo números y un punto decimal.");
        // A comma is refused here, while the tip dialog further down reads "12,5" as 12.50.
        QTest::newRow("comma") << "300,00"
                               << "Use el punto como separador decimal, sin separador de miles (por ejemplo 1234.50).";
        QTest::newRow("spaces inside") << "3 00" << invalid;
        QTest::newRow("several dots") << "3.0.0"
                                      << "El monto tiene más de un punto decimal.";
        QTest::newRow("letters") << "trescientos" << invalid;
        QTest::newRow("NaN") << "NaN" << invalid;
        QTest::newRow("negative") << "-300"
                                  << "El monto no puede ser negativo.";
        // Plain digits, and so well formed; only the size is wrong.
        QTest::newRow("huge") << "30000000000"
                              << "El monto es demasiado grande.";
    }
    void badTypedAmountsAreSaidAndNothingIsAdded()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Sale sale;
        // With a customer, balance, points and a point value in place, the typed text is the only
        // thing that can keep the button disabled.
        sale.withCliente(500, 1000);
        sale.model.setValorPunto(1);
        auto task = PagoDialog::ask(&host, &sale.model, files);
        auto *dialog = openDialog<PagoDialog>(host);
        QVERIFY(dialog);
        // The same reading in each method's own field.
        const struct {
            const char *label;
            const char *field;
        } fields[] = { { "Efectivo", "entregado" }, { "Tarjeta", "entregado" }, { "Saldo del cliente", "monto" },
            { "Puntos del cliente", "puntos" } };
        for (const auto &f : fields) {
            pickMethod(dialog, QString::fromUtf8(f.label));
            typeInto(dialog, f.field, text);
            QCOMPARE(textOf(dialog, "errorCampo"), message);
            QVERIFY(shown(dialog, "errorCampo"));
            QVERIFY2(!enabled(dialog, "agregar"), f.label);
            // Clicked directly because pressButton would fail on a disabled button. The click must
            // neither close the dialog nor add a payment.
            QTest::mouseClick(child<QPushButton>(dialog, "agregar"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
        }
        // Corrected, the message goes.
        typeInto(dialog, "puntos", QStringLiteral("10"));
        QVERIFY(!shown(dialog, "errorCampo"));
        pressButton(dialog, "cancelar");
        QVERIFY(!runTask(std::move(task)));
        QVERIFY(sale.model.pagos().isEmpty());
    }

    void anExcessOfACustomerIsAskedAbout_data()
    {
        QTest::addColumn<bool>("restaurante");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toast");
        // In each row 500.00 is handed over for 300.00. The rows differ in the button that answers
        // the question, and only keeping the excess as balance brings a toast.
        QTest::newRow("given back") << false << "devolver"
                                    << "";
        QTest::newRow("kept as balance") << false << "guardarSaldo"
                                         << "Saldo a favor de L. 200.00 será guardado al cliente";
        QTest::newRow("restaurant") << true << "entendido"
                                    << "";
    }
    void anExcessOfACustomerIsAskedAbout()
    {
        QFETCH(bool, restaurante);
        QFETCH(QString, button);
        QFETCH(QString, toast);
        Sale sale;
        // The leading blank checks that the kind of business is recognised after trimming.
        sale.model.applyCompanySettings(restaurante ? QStringLiteral(" Restaurante") : QStringLiteral("Tienda"), false,
            QStringLiteral("exclusivo"));
        // The customer is what makes the excess acceptable at all; without one the button stays
        // disabled, as the cash test shows.
        sale.withCliente();
        auto task = PagoDialog::ask(&host, &sale.model, files);
        auto *dialog = openDialog<PagoDialog>(host);
        QVERIFY(dialog);
        typeInto(dialog, "entregado", QStringLiteral("500"));
        pressButton(dialog, "agregar");

        QDialog *question = nullptr;
        // The question opens in response to the click, perhaps not at once, so the search itself
        // is repeated until a visible dialog is found under the payment dialog.
        QTRY_VERIFY((question = dialog->findChild<QDialog *>()) && question->isVisible());
        if (restaurante) {
            QCOMPARE(question->windowTitle(), QStringLiteral("Excedente detectado"));
            QCOMPARE(textOf(question, "mensaje"),
                QStringLiteral("En restaurantes este monto no se guarda como saldo a favor. Debe rectificar el cobro o "
                               "devolver L. 200.00 al cliente."));
        } else {
            QCOMPARE(question->windowTitle(), QStringLiteral("Cambio"));
            QCOMPARE(textOf(question, "montoProcesar"), QStringLiteral("Monto a procesar: L. 200.00"));
            QCOMPARE(textOf(question, "pregunta"), QStringLiteral("¿Qué deseas hacer con este monto?"));
        }
        // Only its buttons answer it, and nothing is added meanwhile.
        QTest::keyClick(question, Qt::Key_Escape);
        question->close();
        // Gives a close that is carried out with a delay time to happen, so the visibility check
        // below means something.
        QTest::qWait(10);
        QVERIFY(question->isVisible());
        QVERIFY(sale.model.pagos().isEmpty());
        // Otherwise the same payment could be added a second time while the question is open.
        QVERIFY(!enabled(dialog, "agregar"));

        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid during the call.
        pressButton(question, button.toLatin1().constData());
        QVERIFY(runTask(std::move(task)));
        QCOMPARE(sale.model.pagos().size(), 1);
        // All three answers record the payment in the same way: 300.00 goes towards the sale and
        // 500.00 is noted as handed over. The excess is not part of monto.
        QCOMPARE(sale.model.pagos().first().monto, 300.0);
        QCOMPARE(sale.model.pagos().first().montoEntregado, 500.0);
        // An empty text here means that no toast appeared, which is why the kind is read only when
        // one is expected.
        QCOMPARE(toastText(), toast);
        if (!toast.isEmpty())
            QCOMPARE(ToastService::current()->kind, ToastKind::Success);
    }

    void closingThePaymentDuringTheQuestionAddsNothing()
    {
        Sale sale;
        sale.withCliente();
        auto task = PagoDialog::ask(&host, &sale.model, files);
        auto *dialog = openDialog<PagoDialog>(host);
        QVERIFY(dialog);
        typeInto(dialog, "entregado", QStringLiteral("450"));
        pressButton(dialog, "agregar");
        // A QPointer turns null when its object is destroyed, which is how the end of this test
        // sees that the question went away together with the payment.
        QPointer<QDialog> question;
        QTRY_VERIFY((question = dialog->findChild<QDialog *>(QStringLiteral("cambioDialog"))) && question->isVisible());
        // The payment is closed while its question is still unanswered. The task must then end
        // with false instead of waiting for an answer that cannot come.
        dialog->reject();
        QVERIFY(!runTask(std::move(task)));
        QTRY_VERIFY(!question);
        QVERIFY(sale.model.pagos().isEmpty());
    }

    void balanceIsLimitedByWhatIsLeftOfIt()
    {
        Sale sale;
        sale.withCliente(100);
        // The first round spends the whole balance of 100.00; the second opens a new dialog on the
        // same sale and must see nothing left of it.
        for (int round = 0; round < 2; ++round) {
            auto task = PagoDialog::ask(&host, &sale.model, files);
            auto *dialog = openDialog<PagoDialog>(host);
            QVERIFY(dialog);
            pickMethod(dialog, QStringLiteral("Saldo del cliente"));
            QVERIFY(shown(dialog, "monto") && !shown(dialog, "entregado") && !shown(dialog, "sinCliente"));
            if (round == 1) {
                // The first payment used all of it.
                QCOMPARE(textOf(dialog, "faltante"), QStringLiteral("Faltante: L. 200.00"));
                QCOMPARE(child<QLineEdit>(dialog, "monto")->text(), QStringLiteral("0.00"));
                QCOMPARE(child<QLineEdit>(dialog, "monto")->placeholderText(), QStringLiteral("Disponible: L. 0.00"));
                QVERIFY(!enabled(dialog, "agregar"));
                // More is still missing from the sale than these 10.00, so the used-up balance is
                // what keeps the button disabled.
                typeInto(dialog, "monto", QStringLiteral("10"));
                QVERIFY(!enabled(dialog, "agregar"));
                pressButton(dialog, "cancelar");
                QVERIFY(!runTask(std::move(task)));
                break;
            }
            // The field proposes the smaller of the balance and the missing amount, here 100.00 of
            // the 300.00.
            QCOMPARE(child<QLineEdit>(dialog, "monto")->text(), QStringLiteral("100.00"));
            QCOMPARE(child<QLineEdit>(dialog, "monto")->placeholderText(), QStringLiteral("Disponible: L. 100.00"));
            QVERIFY(enabled(dialog, "agregar"));
            // One cent above the balance is already too much; the exact balance is accepted.
            typeInto(dialog, "monto", QStringLiteral("100.01"));
            QVERIFY(!enabled(dialog, "agregar"));
            typeInto(dialog, "monto", QStringLiteral("100"));
            pressButton(dialog, "agregar");
            QVERIFY(runTask(std::move(task)));
        }
        QCOMPARE(sale.model.pagos().size(), 1);
        const Pago &pago = sale.model.pagos().first();
        QCOMPARE(pago.metodo, QStringLiteral("Saldo"));
        QCOMPARE(pago.monto, 100.0);
        // Balance is not money handed over, so this stays 0 while monto carries the amount. Points
        // are recorded in the same way.
        QCOMPARE(pago.montoEntregado, 0.0);
        QCOMPARE(sale.model.saldoDisponible(), 0.0);
    }

    void pointsProposeWhatCoversTheMissingAmount_data()
    {
        QTest::addColumn<double>("valorPunto");
        QTest::addColumn<double>("disponibles");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("equivalente");
        QTest::addColumn<double>("monto"); // -1: "Agregar" stays disabled
        // 300.00 at 0.50 a point takes 600 points, and 1000 are there, so 600 are proposed and the
        // sale is covered.
        QTest::newRow("enough points") << 0.5 << 1000.0 << "600.00"
                                       << "Equivalente: L. 300.00 (1 punto = L. 0.50)" << 300.0;
        // 400 points are fewer than the 600 needed. All of them are proposed, worth 200.00, and
        // the rest stays missing.
        QTest::newRow("fewer points") << 0.5 << 400.0 << "400.00"
                                      << "Equivalente: L. 200.00 (1 punto = L. 0.50)" << 200.0;
        // With a point value of 0 there is nothing to convert with: the field stays empty and the
        // text says why.
        QTest::newRow("no point value") << 0.0 << 400.0 << ""
                                        << "No se encontró configuración de puntos (valor_punto)." << -1.0;
    }
    void pointsProposeWhatCoversTheMissingAmount()
    {
        QFETCH(double, valorPunto);
        QFETCH(double, disponibles);
        QFETCH(QString, proposed);
        QFETCH(QString, equivalente);
        QFETCH(double, monto);
        Sale sale;
        sale.withCliente(0, disponibles);
        sale.model.setValorPunto(valorPunto);
        auto task = PagoDialog::ask(&host, &sale.model, files);
        auto *dialog = openDialog<PagoDialog>(host);
        QVERIFY(dialog);
        pickMethod(dialog, QStringLiteral("Puntos del cliente"));
        QCOMPARE(child<QLineEdit>(dialog, "puntos")->text(), proposed);
        QCOMPARE(child<QLineEdit>(dialog, "puntos")->placeholderText(),
            QStringLiteral("Máximo: %1 pts").arg(disponibles, 0, 'f', 2));
        QCOMPARE(textOf(dialog, "equivalente"), equivalente);
        QCOMPARE(enabled(dialog, "agregar"), monto >= 0);
        if (monto < 0) {
            pressButton(dialog, "cancelar");
            QVERIFY(!runTask(std::move(task)));
            QVERIFY(sale.model.pagos().isEmpty());
            return;
        }
        pressButton(dialog, "agregar");
        QVERIFY(runTask(std::move(task)));
        QCOMPARE(sale.model.pagos().size(), 1);
        const Pago &pago = sale.model.pagos().first();
        QCOMPARE(pago.metodo, QStringLiteral("Puntos"));
        QCOMPARE(pago.monto, monto);
        // The points and their worth are kept apart: in the first row puntos is 600 and monto
        // 300.00.
        QCOMPARE(pago.puntos, std::optional(proposed.toDouble()));
        QCOMPARE(pago.montoEntregado, 0.0);
        // The points used are taken off at once, for example 1000 - 600 = 400, so a further
        // payment could not spend them again.
        QCOMPARE(sale.model.puntosDisponibles(), disponibles - proposed.toDouble());
    }

    void balanceAndPointsNeedACustomer()
    {
        Sale sale; // no customer
        // The point value is set so that the missing customer, not a missing configuration, is
        // what blocks the points.
        sale.model.setValorPunto(1);
        auto task = PagoDialog::ask(&host, &sale.model, files);
        auto *dialog = openDialog<PagoDialog>(host);
        QVERIFY(dialog);
        QVERIFY(!shown(dialog, "sinCliente"));
        for (const QString &metodo : { QStringLiteral("Saldo del cliente"), QStringLiteral("Puntos del cliente") }) {
            pickMethod(dialog, metodo);
            QVERIFY(shown(dialog, "sinCliente"));
            QCOMPARE(
                textOf(dialog, "sinCliente"), QStringLiteral("Debe seleccionar un cliente para usar Saldo/Puntos."));
            // The first letter tells the two labels apart: "Saldo" uses the monto field, "Puntos"
            // the puntos field.
            typeInto(dialog, metodo.startsWith(u'S') ? "monto" : "puntos", QStringLiteral("5"));
            QVERIFY(!enabled(dialog, "agregar"));
        }
        // Cash needs no customer, so returning to it must take the hint away.
        pickMethod(dialog, QStringLiteral("Efectivo"));
        QVERIFY(!shown(dialog, "sinCliente"));
        pressButton(dialog, "cancelar");
        QVERIFY(!runTask(std::move(task)));
        QVERIFY(sale.model.pagos().isEmpty());
    }

    void aCardPaymentCarriesItsReferenceAndReceipt()
    {
        Sale sale;
        auto task = PagoDialog::ask(&host, &sale.model, files);
        auto *dialog = openDialog<PagoDialog>(host);
        QVERIFY(dialog);
        pickMethod(dialog, QStringLiteral("Tarjeta"));
        // A card payment gives no change, so the field announces the missing amount as its upper
        // limit.
        QCOMPARE(child<QLineEdit>(dialog, "entregado")->placeholderText(), QStringLiteral("Máximo: L. 300.00"));
        QVERIFY(shown(dialog, "referencia") && shown(dialog, "adjuntar"));
        QCOMPARE(textOf(dialog, "archivo"), QStringLiteral("Ningún archivo seleccionado"));
        QVERIFY(!shown(dialog, "cambio")); // no change to give

        const PickedFile receipt { QStringLiteral("/home/caja/recibos/comprobante_tarjeta.pdf"), "%PDF-1.4" };
        // The file is queued before the button is pressed, because the picker has to have its
        // answer ready when it is asked.
        files->queue(receipt);
        pressButton(dialog, "adjuntar");
        // The name is shortened for display to its first four letters, dots and the extension. The
        // full name and path are still stored, as checked at the end. The text is polled because
        // the picked file need not arrive within the click.
        QTRY_COMPARE(textOf(dialog, "archivo"), QStringLiteral("comp.....pdf"));
        QCOMPARE(files->requests().size(), 1);
        QCOMPARE(files->requests().first().source, PickSource::File);

        // Another method forgets the receipt and the reference.
        typeInto(dialog, "referencia", QStringLiteral("VOID"));
        pickMethod(dialog, QStringLiteral("Transferencia"));
        QCOMPARE(textOf(dialog, "archivo"), QStringLiteral("Ningún archivo seleccionado"));
        QVERIFY(child<QLineEdit>(dialog, "referencia")->text().isEmpty());
        // The label could be reset while the file is still held, so the entry itself is checked
        // too; otherwise a transfer could carry the card's receipt.
        QVERIFY(!dialog->entry().comprobante);

        pickMethod(dialog, QStringLiteral("Tarjeta"));
        files->queue(receipt);
        pressButton(dialog, "adjuntar");
        QTRY_COMPARE(textOf(dialog, "archivo"), QStringLiteral("comp.....pdf"));
        typeInto(dialog, "referencia", QStringLiteral("AUT-4411"));
        // Less than the missing amount is allowed; the payment then covers part of the sale.
        typeInto(dialog, "entregado", QStringLiteral("120.50"));
        pressButton(dialog, "agregar");

        QVERIFY(runTask(std::move(task)));
        QCOMPARE(sale.model.pagos().size(), 1);
        const Pago &pago = sale.model.pagos().first();
        QCOMPARE(pago.metodo, QStringLiteral("Tarjeta"));
        QCOMPARE(pago.monto, 120.5);
        QCOMPARE(pago.montoEntregado, 120.5);
        QCOMPARE(pago.referencia, std::optional(QStringLiteral("AUT-4411")));
        // The local path goes into rutaRecibo while recibo stays empty. Content and file name are
        // kept by the model in lists of their own, the name being the last part of the path.
        QCOMPARE(pago.rutaRecibo, std::optional(receipt.path));
        QVERIFY(!pago.recibo);
        QCOMPARE(sale.model.comprobantesBytes(), QList<std::optional<QByteArray>> { receipt.bytes });
        QCOMPARE(sale.model.comprobantesNombres(),
            QList<std::optional<QString>> { QStringLiteral("comprobante_tarjeta.pdf") });
        // 300.00 - 120.50 = 179.50, kept in cents.
        QCOMPARE(sale.model.faltanteCents(), qint64(17950));
    }

    void tipEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored"); // -1: refused
        // The tip field takes a comma as the decimal separator.
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("blanks around") << " 40 " << 40.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-1" << -1.0;
        // An empty field is refused and not read as 0, although a typed 0 is accepted.
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("letters") << "diez" << -1.0;
        QTest::newRow("several dots") << "1.0.0" << -1.0;
        QTest::newRow("exponent") << "1e12" << -1.0;
        QTest::newRow("too large") << "2000000000" << -1.0;
    }
    void tipEntries()
    {
        QFETCH(QString, text);
        QFETCH(double, stored);
        Sale sale;
        // Taken before the dialog opens, so the tip can be checked as an increase over it.
        const qint64 before = sale.model.totalCobroCents();
        auto task = PropinaDialog::ask(&host, &sale.model);
        auto *dialog = openDialog<PropinaDialog>(host);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Propina"));
        QVERIFY(child<QLineEdit>(dialog, "monto")->text().isEmpty());
        // Without a tip there is nothing to take away, so the button does not exist.
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("quitar")));
        typeInto(dialog, "monto", text);
        // The button is enabled whatever was typed, unlike the one in the payment dialog: mistakes
        // are told after pressing it.
        pressButton(dialog, "guardar");
        if (stored >= 0) {
            QVERIFY(runTask(std::move(task)));
            QCOMPARE(sale.model.propina(), stored);
            // The accepted tips give whole cents, so the cast loses nothing: 12.5 * 100 = 1250.
            QCOMPARE(sale.model.totalCobroCents(), before + qint64(stored * 100));
            return;
        }
        QVERIFY(dialog->isVisible());
        // The dialog keeps the refused text so that it can be corrected instead of typed again.
        QCOMPARE(child<QLineEdit>(dialog, "monto")->text(), text);
        QCOMPARE(toastText(), QStringLiteral("Ingrese un monto válido"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
        // Told once: the toast, not a second line in the dialog.
        QStringList said;
        // Collects the visible texts only, so a hidden label would not count as a second message.
        // What may remain is the caption of the field and the currency in front of it.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible())
                said << label->text();
        QCOMPARE(said, QStringList({ QStringLiteral("Monto"), QStringLiteral("L. ") }));
        pressButton(dialog, "cancelar");
        QVERIFY(!runTask(std::move(task)));
        QCOMPARE(sale.model.propina(), 0.0);
    }

    void tipOpensWithTheCurrentTipAndCanBeTakenAway()
    {
        Sale sale;
        sale.model.setPropina(12.5);
        {
            // Cancelled, whatever was typed stays out.
            auto task = PropinaDialog::ask(&host, &sale.model);
            auto *dialog = openDialog<PropinaDialog>(host);
            QVERIFY(dialog);
            // The stored tip comes back with two decimals, 12.5 as "12.50".
            QCOMPARE(child<QLineEdit>(dialog, "monto")->text(), QStringLiteral("12.50"));
            typeInto(dialog, "monto", QStringLiteral("99"));
            pressButton(dialog, "cancelar");
            QVERIFY(!runTask(std::move(task)));
            QCOMPARE(sale.model.propina(), 12.5);
        }
        auto task = PropinaDialog::ask(&host, &sale.model);
        auto *dialog = openDialog<PropinaDialog>(host);
        QVERIFY(dialog);
        // The button is offered because the sale has a tip, the counterpart of its absence in
        // tipEntries.
        QVERIFY(shown(dialog, "quitar"));
        pressButton(dialog, "quitar");
        // Taking the tip away is an accepted answer and gives true, in contrast to cancelling,
        // which leaves the tip as it was.
        QVERIFY(runTask(std::move(task)));
        QCOMPARE(sale.model.propina(), 0.0);
        QCOMPARE(sale.model.propinaCents(), qint64(0));
    }

private:
    // Parent of the dialogs opened here, which is how openDialog and cleanup() find them.
    QWidget host;
    // Held by shared pointer because the dialog receives it as well; init() puts a new one in
    // place before each test.
    std::shared_ptr<RecordingFilePicker> files = std::make_shared<RecordingFilePicker>();
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(PagoDialogsTest)
#include "test_pago_dialogs.moc"
