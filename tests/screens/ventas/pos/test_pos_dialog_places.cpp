// Nothing in the point of sale's dialogs moves under the pointer: each
// button and field stands where it stood when the dialog opened, whatever
// method is chosen, whatever error is told and whatever row comes or goes.
#include "core/file_picker.h"
#include "core/run_task.h"
#include "pos_dialog_probe.h"
#include "screens/common/abonar_venta_dialog.h"
#include "screens/common/agregar_pago_dialog.h"
#include "screens/ventas/network_printer_dialog.h"
#include "screens/ventas/pos/cart_lines_cantidad_dialog.h"
#include "screens/ventas/pos/cart_lines_precio_dialog.h"
#include "screens/ventas/pos/crear_cliente_rapido_dialog.h"
#include "screens/ventas/pos/pago_dialog.h"
#include "screens/ventas/pos/propina_dialog.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/revertir_venta_dialog.h"
#include "services/clientes_service.h"
#include "services/ventas_service.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

#include <functional>

using namespace pos_probe;

namespace {

// Where a control stands: on the screen, and inside a scrolling area where it
// stands in the area's contents (a list scrolled to show a new entry moves
// nothing of its layout).
QRect placeInDialog(const QWidget *w)
{
    // Goes up from the control, so with nested areas the innermost one whose contents hold it
    // decides. An area's own parts outside its contents, such as its scroll bars, don't match and
    // the walk goes on.
    for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
        const auto *area = qobject_cast<const QScrollArea *>(up);
        // The area's corner plus the place in its contents leaves the scroll offset out. With the
        // area at (100, 200), a field at (10, 300) in the contents gives (110, 500) whether the
        // list is scrolled by 0 or by 250; its real place on screen would change from 500 to 250.
        if (area && area->widget() && area->widget()->isAncestorOf(w))
            return QRect(area->mapToGlobal(QPoint(0, 0)) + w->mapTo(area->widget(), QPoint(0, 0)), w->size());
    }
    // Screen coordinates and not the dialog's own, so a dialog that shifts as a whole while it
    // grows counts as a move of its controls.
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Where each shown button and field of `dialog` stands, once every pending
// relayout has run and the places hold still.
QMap<QString, QRect> placesIn(QDialog *dialog)
{
    // One reading of the dialog as it stands, without processing events. The loop below repeats it
    // until the layout has settled.
    const auto read = [dialog] {
        QMap<QString, QRect> out;
        const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
        for (const QWidget *w : widgets) {
            const bool control = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
                || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
            // The name is the key by which readings are compared, so a control without one is left
            // out, and two visible ones sharing a name would keep a single place. The line edit
            // inside an editable combo box is skipped because the combo box already stands for it.
            if (control && w->isVisible() && !w->objectName().isEmpty()
                && !qobject_cast<const QComboBox *>(w->parent()))
                out.insert(w->objectName(), placeInDialog(w));
        }
        return out;
    };
    QMap<QString, QRect> out, last;
    // Stops when two readings in a row agree and aren't empty, which takes at least two rounds.
    // The limit of 50 keeps a layout that never settles from hanging the test; the last reading is
    // then returned.
    for (int round = 0; round < 50 && (out.isEmpty() || out != last); ++round) {
        last = out;
        QCoreApplication::processEvents();
        // Handling events can post new layout requests. They are delivered here, for all
        // receivers, so the reading that follows doesn't see a layout half done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        out = read();
    }
    return out;
}

// What moved between two readings, among the controls shown in both.
QStringList movedBetween(const QMap<QString, QRect> &before, const QMap<QString, QRect> &after)
{
    QStringList moved;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Whole rectangles are compared, so a change of size counts as well: a button going from
        // 80 to 90 wide is reported even if its corner stays. A control missing from the later
        // reading is passed over, as hiding it is allowed.
        if (after.contains(it.key()) && after.value(it.key()) != it.value())
            moved << it.key();
    }
    return moved;
}

// A field that isn't found fails the test, but the check returns from this helper alone and the
// row carries on to its own checks.
void typeIn(QDialog *dialog, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(dialog, name);
    QVERIFY(edit);
    type(edit, text);
}

// Sends a mouse click to the button's centre instead of calling its slot, so a disabled button
// does nothing, as it would for a user.
void pressIn(QDialog *dialog, const char *name)
{
    QAbstractButton *button = child<QAbstractButton>(dialog, name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The name is what a failure prints, together with the controls that moved.
struct Step {
    const char *name;
    std::function<void(QDialog *)> run;
};

// An opened dialog and the wait for its task, run once it is closed.
struct Shown {
    QPointer<QDialog> dialog;
    std::function<void()> finish;
};

// Keeps the task in shared storage because the function object must be copyable and the task is
// not. The result is dropped, since these tests look at places alone. The returned finish moves
// the task out, so it may run once.
template<typename T> Shown shownWith(QDialog *dialog, QCoro::Task<T> task)
{
    auto held = std::make_shared<QCoro::Task<T>>(std::move(task));
    return Shown { dialog, [held] { runTask(std::move(*held)); } };
}

struct PlacesCase {
    const char *name;
    // Opens the dialog over `host` with what it needs from `bed`.
    std::function<Shown(QWidget &host, Testbed &bed)> open;
    // Run in order on the same dialog, so a step starts from what the earlier ones left.
    // Reordering them changes what is tested.
    QList<Step> steps;
};

// A sale of 300 whose customer holds a balance and points.
SaleModel &saleOf300()
{
    // Made on first use and kept until the process ends, so the dialogs can hold its address. The
    // "Agregar pago" and "Propina" cases share it, so their steps must leave it unchanged: they
    // provoke refusals, and the dialog is rejected at the end.
    static SaleModel *model = [] {
        auto *m = new SaleModel(SalePolicy::editor());
        Producto p;
        p.id = 1;
        p.nombre = QStringLiteral("Plato del día");
        p.precio = 300;
        p.precioMayorista = 300;
        m->setItems({ CartItem { p, 1, 300, false } });
        Cliente cliente;
        cliente.id = 9;
        cliente.nombre = QStringLiteral("Carlos Mejía");
        // The limits that the steps go beyond: 900 is typed against this balance of 500, and 5000
        // points against the 1000 held.
        cliente.saldo = 500;
        cliente.puntos = 1000;
        m->applyClientes({ cliente });
        // With a point worth 1, the customer's 1000 points are more than enough for the sale of
        // 300.
        m->setValorPunto(1);
        return m;
    }();
    return *model;
}

// Cost 40 and stock 5 are what the steps run into: a price of 10 is below the cost, a quantity of
// 9 is above the stock and 2 is within it.
Producto plato()
{
    Producto p;
    p.id = 1;
    p.nombre = QStringLiteral("Plato del día");
    p.precio = 100;
    p.precioMayorista = 100;
    p.precioCompra = 40;
    p.existencias = 5;
    return p;
}

// Built once, with nothing opened until a row runs its entry. The test keeps a reference to an
// entry, which stays valid because the list is never changed.
const QList<PlacesCase> &placesCases()
{
    static const QList<PlacesCase> all = {
        { "Agregar pago",
            [](QWidget &host, Testbed &) {
                static std::shared_ptr<FilePicker> files = std::make_shared<RecordingFilePicker>();
                // The steps go through the methods with a readable, an unreadable or an excessive
                // amount, and end on cash again. That brings back the fields shown on opening,
                // which must then stand where they first stood.
                auto task = PagoDialog::ask(&host, &saleOf300(), files);
                return shownWith(openDialog<PagoDialog>(host), std::move(task));
            },
            {
                { "an unreadable amount handed over",
                    [](QDialog *d) { typeIn(d, "entregado", QStringLiteral("abc")); } },
                { "more handed over than due: the change",
                    [](QDialog *d) { typeIn(d, "entregado", QStringLiteral("500")); } },
                { "Tarjeta", [](QDialog *d) { pickMethod(d, QStringLiteral("Tarjeta")); } },
                { "a negative card amount", [](QDialog *d) { typeIn(d, "entregado", QStringLiteral("-3")); } },
                { "Transferencia", [](QDialog *d) { pickMethod(d, QStringLiteral("Transferencia")); } },
                { "Saldo del cliente", [](QDialog *d) { pickMethod(d, QStringLiteral("Saldo del cliente")); } },
                { "more than the balance", [](QDialog *d) { typeIn(d, "monto", QStringLiteral("900")); } },
                { "Puntos del cliente", [](QDialog *d) { pickMethod(d, QStringLiteral("Puntos del cliente")); } },
                { "more points than held", [](QDialog *d) { typeIn(d, "puntos", QStringLiteral("5000")); } },
                { "Efectivo again", [](QDialog *d) { pickMethod(d, QStringLiteral("Efectivo")); } },
            } },
        { "Propina",
            [](QWidget &host, Testbed &) {
                auto task = PropinaDialog::ask(&host, &saleOf300());
                return shownWith(openDialog<PropinaDialog>(host), std::move(task));
            },
            {
                { "-1 saved",
                    [](QDialog *d) {
                        // A negative tip has to be refused with the dialog still open: if it were
                        // accepted, the dialog would close and the test's visibility check would
                        // fail.
                        typeIn(d, "monto", QStringLiteral("-1"));
                        pressIn(d, "guardar");
                    } },
            } },
        { "Editar cantidad",
            [](QWidget &host, Testbed &) {
                auto task = CantidadItemDialog::ask(&host, plato(), 1);
                return shownWith(openDialog<CantidadItemDialog>(host), std::move(task));
            },
            {
                { "above the stock",
                    [](QDialog *d) {
                        // Above the stock of 5, so applying it must show an error and keep the
                        // dialog open. The step after it types 2 without applying, because a valid
                        // quantity would close the dialog before its places were read.
                        typeIn(d, "cantidad", QStringLiteral("9"));
                        pressIn(d, "aplicar");
                    } },
                { "corrected", [](QDialog *d) { typeIn(d, "cantidad", QStringLiteral("2")); } },
            } },
        { "Editar precio",
            [](QWidget &host, Testbed &) {
                auto task = PrecioItemDialog::ask(&host, plato(), 100, {});
                return shownWith(openDialog<PrecioItemDialog>(host), std::move(task));
            },
            {
                { "below the cost",
                    [](QDialog *d) {
                        // The field is reached without a name: the focused widget if it belongs to
                        // this dialog, otherwise the first line edit found in it. The focus is
                        // checked against the dialog because it may still be in another window.
                        type(qobject_cast<QLineEdit *>(
                                 QApplication::focusWidget() && d->isAncestorOf(QApplication::focusWidget())
                                     ? QApplication::focusWidget()
                                     : d->findChild<QLineEdit *>()),
                            QStringLiteral("10"));
                        pressIn(d, "aplicar");
                    } },
            } },
        { "Nuevo cliente",
            [](QWidget &host, Testbed &bed) {
                auto task = CrearClienteRapidoDialog::ask(&host, std::make_shared<ClientesService>(bed.client));
                return shownWith(openDialog<CrearClienteRapidoDialog>(host), std::move(task));
            },
            {
                { "a blank name saved",
                    [](QDialog *d) {
                        // Spaces alone have to count as no name. No reply is set for the request
                        // that creates a customer, so the refusal has to come from the dialog.
                        typeIn(d, "nombre", QStringLiteral("   "));
                        pressIn(d, "guardar");
                    } },
            } },
        { "Cobrar / Abonar venta",
            [](QWidget &host, Testbed &bed) {
                // Set before the dialog opens, since the dialog asks for the sale by itself. The
                // balance of 100 is what the second payment goes over.
                bed.reply("GET", "/api/ventas/9", 200,
                    Json { { "id", 9 }, { "numero_factura", "F-9" }, { "total", 250 }, { "saldo_pendiente", 100 },
                        { "pagos", Json::array() } });
                static std::shared_ptr<FilePicker> files = std::make_shared<RecordingFilePicker>();
                auto task = AbonarVentaDialog::ask(&host, std::make_shared<VentasService>(bed.client), 9, files);
                // Waits until loading ends before the dialog is handed on. Otherwise the first
                // reading could be taken of the loading state, and the sale's arrival would be
                // reported as movement.
                QPointer<AbonarVentaDialog> dialog = openDialog<AbonarVentaDialog>(host);
                (void)QTest::qWaitFor([&dialog] { return !dialog || !dialog->isLoading(); }, 5000);
                return shownWith(dialog.data(), std::move(task));
            },
            {
                { "a payment added",
                    [](QDialog *d) {
                        abono::NuevoPago pago;
                        // In cents: 60.00, which leaves 40.00 of the balance.
                        pago.montoCents = 6000;
                        static_cast<AbonarVentaDialog *>(d)->addComposed(pago);
                    } },
                { "a second one, above the balance",
                    [](QDialog *d) {
                        abono::NuevoPago pago;
                        pago.metodo = QStringLiteral("Tarjeta");
                        // Another 60.00 brings the total to 120.00 against a balance of 100, so
                        // the dialog has to show the excess without shifting anything.
                        pago.montoCents = 6000;
                        pago.referencia = QStringLiteral("R-7");
                        // The two steps after this one both remove index 0: once the first payment
                        // is gone, the second has moved up to its place.
                        static_cast<AbonarVentaDialog *>(d)->addComposed(pago);
                    } },
                { "the first one removed", [](QDialog *d) { static_cast<AbonarVentaDialog *>(d)->removeComposed(0); } },
                { "the last one removed", [](QDialog *d) { static_cast<AbonarVentaDialog *>(d)->removeComposed(0); } },
            } },
        { "Revertir venta",
            [](QWidget &host, Testbed &) {
                // Pressing the button with no password has to leave the dialog open with an error.
                // Typing one afterwards covers the error's going away.
                auto task = RevertirVentaDialog::ask(&host, {});
                return shownWith(openDialog<RevertirVentaDialog>(host), std::move(task));
            },
            {
                { "a blank password", [](QDialog *d) { pressIn(d, "revertir"); } },
                { "the password typed", [](QDialog *d) { typeIn(d, "passwordField", QStringLiteral("c")); } },
            } },
        { "Impresora térmica (IP:Puerto)",
            [](QWidget &host, Testbed &) {
                // The port is given but no address, so the first step is refused; the second types
                // an address without printing.
                auto task = NetworkPrinterDialog::ask(&host, 9100);
                return shownWith(openDialog<NetworkPrinterDialog>(host), std::move(task));
            },
            {
                { "no address", [](QDialog *d) { pressIn(d, "imprimir"); } },
                { "the address typed", [](QDialog *d) { typeIn(d, "ipField", QStringLiteral("10.0.0.7")); } },
            } },
        { "Agregar pago (abono)",
            [](QWidget &host, Testbed &) {
                static std::shared_ptr<FilePicker> files = std::make_shared<RecordingFilePicker>();
                // Card and back to cash, so the fields are compared with the opening layout both
                // when the card's rows appear and when they leave.
                auto task = AgregarPagoDialog::ask(&host, 100, files);
                return shownWith(openDialog<AgregarPagoDialog>(host), std::move(task));
            },
            {
                { "Tarjeta", [](QDialog *d) { pickMethod(d, QStringLiteral("Tarjeta")); } },
                { "Efectivo", [](QDialog *d) { pickMethod(d, QStringLiteral("Efectivo")); } },
            } },
    };
    return all;
}

} // namespace

// Host window and test bed are shared by the rows. The bed is reset before a row, and dialogs
// still open are closed after it, so that a failure in one case doesn't disturb the next.
class PosDialogPlacesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(openHost(host, bed)); }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init() { resetBed(bed); }
    void cleanup() { closeDialogs(host); }

    void nothingMovesAsRowsAndErrorsComeAndGo_data()
    {
        QTest::addColumn<int>("index");
        // The case's name goes through "%s" so that a percent sign in it would not be read as a
        // format.
        for (int i = 0; i < placesCases().size(); ++i)
            QTest::addRow("%s", placesCases()[i].name) << i;
    }
    void nothingMovesAsRowsAndErrorsComeAndGo()
    {
        QFETCH(int, index);
        const PlacesCase &c = placesCases()[index];
        const Shown shown = c.open(host, bed);
        QPointer<QDialog> dialog = shown.dialog;
        QVERIFY(dialog);
        // Closed at the end, whatever the outcome, and its task run out.
        const auto finish = qScopeGuard([&] {
            // Rejecting comes first because finish waits for the task, which ends when the dialog
            // closes; the other way round it would wait for a dialog nobody closes. The guard also
            // runs when a check returns early.
            if (dialog)
                dialog->reject();
            shown.finish();
        });
        // Being exposed is enough here, as places are read and no key depends on the window being
        // active.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QMap<QString, QRect> opened = placesIn(dialog);
        // Two empty readings have nothing to compare, so without this check a dialog whose
        // controls were not found would pass.
        QVERIFY(!opened.isEmpty());
        QMap<QString, QRect> last = opened;
        for (const Step &step : c.steps) {
            step.run(dialog);
            // Checked before the places are read: a step that closed the dialog would leave no
            // controls to compare, and nothing would seem to have moved.
            QVERIFY2(dialog && dialog->isVisible(), step.name);
            const QMap<QString, QRect> now = placesIn(dialog);
            // Against the opening and against the step before, which may show
            // a control the opening lacked.
            const QStringList moved = movedBetween(opened, now) + movedBetween(last, now);
            QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(step.name, moved.join(", "))));
            // Merged into the earlier places, not put instead of them. A field shown in one step,
            // hidden in the next and shown again later is thus still compared with the place where
            // it was last seen.
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                last.insert(it.key(), it.value());
        }
    }

private:
    QWidget host;
    Testbed bed;
};

#include "runner/test_registry.h"
// The .moc include on the next line has to stay after the class, as it defines the meta-object
// that Q_OBJECT declares.
MARVA_TEST_MAIN(PosDialogPlacesTest)
#include "test_pos_dialog_places.moc"
