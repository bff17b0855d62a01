/*
 * Drives the supply picker and the record and delete actions for a sale's supplies through real
 * widgets against a scripted backend, then checks the requests, the toasts and the resulting JSON.
 * A test scripts its replies, starts a coroutine task that runs until its dialog is open, works
 * that dialog by key and click, and lets runTask finish the task and hand back its result. The
 * tests of a class share one bed and one host widget, so init must reset the bed and cleanup must
 * close leftover dialogs between them.
 */
#include "core/run_task.h"
#include "pos_dialog_probe.h"
#include "screens/ventas/pos/seleccionar_insumos_dialog.h"
#include "screens/ventas/pos/supplies_actions.h"
#include "services/insumos_service.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace pos_probe;

namespace {

// Null means either that the row has no card or that its card offers no quantity field, so a test
// that expects null must also show that the card is there.
QLineEdit *cantidadOf(SeleccionarInsumosDialog *dialog, int row)
{
    QWidget *card = dialog->card(row);
    return card ? card->findChild<QLineEdit *>(QStringLiteral("cantidad")) : nullptr;
}

QString labelOf(SeleccionarInsumosDialog *dialog, int row, const char *name)
{
    QWidget *card = dialog->card(row);
    QLabel *label = card ? card->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// Tells an absent key (nullopt) from a key sent without a value (empty string). The first match
// wins if a key is repeated.
std::optional<std::string> queryValue(const FakeBackend::RecordedRequest &request, const std::string &key)
{
    for (const auto &[k, v] : request.queryItems()) {
        if (k == key)
            return v.value_or(std::string());
    }
    return std::nullopt;
}

// Stands in for the reload callback and never suspends. The counter is reached by pointer, so it
// has to outlive the task that calls this.
QCoro::Task<void> bump(int *count)
{
    ++*count;
    co_return;
}

// The second supply is uneven on purpose: its id is a string, its stock is no number and its unit
// is absent.
const char *twoSupplies = R"({"data": [
    {"id_insumo": 1, "nombre": "Hielo", "unidad_medida": "kg", "stock_actual": 12.5},
    {"id_insumo": "2", "nombre": "Vasos", "stock_actual": "muchos"}]})";

// The supplies as the backend lists them for a sale, each with its "id_insumo".
void scriptSuppliesOfASale(Testbed &bed)
{
    // Hielo is the first card but has id 4, while id 1 is the second card, so a mix-up of row and
    // id would show in the recorded body.
    bed.reply("GET", "/api/insumos", 200,
        j(R"({"data": [{"id": 4, "id_insumo": 4, "sucursal_id": 1, "nombre": "Hielo", "unidad_medida": "kg",
                "stock_actual": 12.5},
            {"id": 1, "id_insumo": 1, "sucursal_id": 1, "nombre": "Vaso desechable 12 oz", "unidad_medida": "und",
                "stock_actual": 500}],
            "meta": {"current_page": 1, "last_page": 1, "per_page": 100, "total": 2}})"));
}

} // namespace

// Covers the dialog by itself. The task from ask() yields the chosen supplies as a JSON array, or
// an empty optional when the dialog is cancelled or rejected.
class SupplyPickerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(pos_probe::openHost(host, bed)); }
    // The host widget dies with this object, so the toast service has to let go of it first.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // The tests count requests from the start of their own run, as in waitForSettled(..., 2), and
    // depend on this reset.
    void init() { pos_probe::resetBed(bed); }
    void cleanup() { closeDialogs(host); }

    // The number given to waitForSettled is the running total of requests: the opening load is the
    // first, and each change of the search text adds one, up to 5.
    void searchesTheFirstHundredWithTheTextAsTyped()
    {
        auto task = SeleccionarInsumosDialog::ask(&host, std::make_shared<InsumosService>(bed.client));
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Seleccionar Insumos Entregados"));
        QCOMPARE(dialog->searchBox()->placeholderText(), QStringLiteral("Buscar insumo..."));
        QVERIFY(bed.waitForSettled("GET", "/api/insumos"));
        QTRY_VERIFY(!dialog->isLoading());
        auto opening = bed.last();
        // Compared as a whole string, which also proves that an empty search sends no "busqueda"
        // key.
        QCOMPARE(opening.rawQuery, std::string("page=1&per_page=100"));
        QCOMPARE(dialog->cardCount(), 5); // the demo's supplies

        // Unescaped, the & and = would split the text into further parameters; the ñ has to travel
        // as its two UTF-8 bytes, %C3%B1.
        dialog->searchBox()->setText(QStringLiteral("hielo & vaso=ñ"));
        QVERIFY(bed.waitForSettled("GET", "/api/insumos", 2));
        QCOMPARE(bed.last().rawQuery, std::string("page=1&per_page=100&busqueda=hielo%20%26%20vaso%3D%C3%B1"));
        QCOMPARE(queryValue(bed.last(), "busqueda"), std::optional<std::string>("hielo & vaso=ñ"));
        // Two spaces still count as a search, unlike the cleared box further down, which drops the
        // key altogether.
        dialog->searchBox()->setText(QStringLiteral("  "));
        QVERIFY(bed.waitForSettled("GET", "/api/insumos", 3));
        QCOMPARE(queryValue(bed.last(), "busqueda"), std::optional<std::string>("  ")); // sent as it stands
        dialog->searchBox()->setText(QStringLiteral("hielo"));
        QVERIFY(bed.waitForSettled("GET", "/api/insumos", 4));
        QTRY_COMPARE(dialog->cardCount(), 1);
        dialog->searchBox()->clear();
        QVERIFY(bed.waitForSettled("GET", "/api/insumos", 5));
        QVERIFY(!queryValue(bed.last(), "busqueda"));
        QTRY_COMPARE(dialog->cardCount(), 5);

        QTest::mouseClick(child<QPushButton>(dialog, "cancelar"), Qt::LeftButton);
        QVERIFY(!runTask(std::move(task)));
    }

    // Five entries give four cards, as the bare string is no supply. The id "2" is read as a
    // number and gets a quantity field; a missing id and "tres" get a card without one.
    void showsEachSupplyAndAQuantityOnlyForOneWithAnId()
    {
        bed.reply("GET", "/api/insumos", 200, j(R"({"data": [
            {"id_insumo": 1, "nombre": "Hielo", "unidad_medida": "kg", "stock_actual": 12.5},
            {"id_insumo": "2", "nombre": "Vasos", "stock_actual": "muchos"},
            {"nombre": "Sin código", "stock_actual": 3, "unidad_medida": "und"},
            {"id_insumo": "tres", "nombre": "Código roto"},
            "no es un insumo"]})"));
        auto task = SeleccionarInsumosDialog::ask(&host, std::make_shared<InsumosService>(bed.client));
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->cardCount(), 4);
        QCOMPARE(labelOf(dialog, 0, "insumoNombre"), QStringLiteral("Hielo"));
        QCOMPARE(labelOf(dialog, 0, "insumoStock"), QStringLiteral("Stock: 12.50 kg"));
        QCOMPARE(cantidadOf(dialog, 0)->placeholderText(), QStringLiteral("kg"));
        // A stock that can't be read shows as 0.00, and the missing unit leaves the space after
        // the number.
        QCOMPARE(labelOf(dialog, 1, "insumoStock"), QStringLiteral("Stock: 0.00 "));
        QVERIFY(cantidadOf(dialog, 1));
        // Without a readable id a supply would be recorded under id 0.
        QCOMPARE(labelOf(dialog, 2, "insumoNombre"), QString::fromUtf8("Sin código"));
        QVERIFY(!cantidadOf(dialog, 2));
        QVERIFY(!cantidadOf(dialog, 3));
        // Nothing has been typed yet, so there is nothing to confirm.
        QVERIFY(!dialog->confirmButton()->isEnabled());
        dialog->reject();
        QVERIFY(!runTask(std::move(task)));
    }

    // The expected quantity also picks the branch of the test: above 0 the dialog must answer with
    // it, at 0 it must refuse to close on confirm.
    void choosesOnlyQuantitiesAboveZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("cantidad"); // 0: not chosen
        QTest::newRow("comma as decimal point") << "2,5" << 2.5;
        QTest::newRow("point") << "0.25" << 0.25;
        // Hielo has 12.5 in stock, yet 40 is accepted: the picker sets no upper limit.
        QTest::newRow("above the stock") << "40" << 40.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("letters") << "dos" << 0.0;
        QTest::newRow("blank") << "   " << 0.0;
    }
    void choosesOnlyQuantitiesAboveZero()
    {
        QFETCH(QString, typed);
        QFETCH(double, cantidad);
        bed.reply("GET", "/api/insumos", 200, j(twoSupplies));
        auto task = SeleccionarInsumosDialog::ask(&host, std::make_shared<InsumosService>(bed.client));
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->cardCount(), 2);
        // Keys pass through the field's own input handling, which setText would bypass.
        QTest::keyClicks(cantidadOf(dialog, 0), typed);
        QCOMPARE(dialog->confirmButton()->isEnabled(), cantidad > 0);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        if (cantidad > 0) {
            const std::optional<Json> chosen = runTask(std::move(task));
            QVERIFY(chosen);
            // The number is dumped by the JSON library to match its format: the row with 40
            // expects 40.0, not 40.
            QCOMPARE(compact(*chosen),
                QStringLiteral(R"([{"id_insumo":1,"cantidad":%1,"nombre":"Hielo","unidad_medida":"kg"}])")
                    .arg(QString::fromStdString(Json(cantidad).dump())));
        } else {
            // The click fell on a disabled button, so the dialog must still be open and is closed
            // by hand to end the task.
            QVERIFY(dialog->isVisible());
            dialog->reject();
            QVERIFY(!runTask(std::move(task)));
        }
    }

    // Choices belong to the supply's id, not to its row, and come back in the order in which they
    // were first made: ids 2, 1 and 7.
    void answersTheChoicesInTheOrderGivenAcrossSearches()
    {
        bed.reply("GET", "/api/insumos", 200, j(twoSupplies));
        auto task = SeleccionarInsumosDialog::ask(&host, std::make_shared<InsumosService>(bed.client));
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->cardCount(), 2);
        // The lower card is filled first, so that the order of typing differs from the order of
        // the cards.
        QTest::keyClicks(cantidadOf(dialog, 1), QStringLiteral("3"));
        QTest::keyClicks(cantidadOf(dialog, 0), QStringLiteral("1,5"));
        cantidadOf(dialog, 1)->selectAll(); // typed over: replaced, keeps its place
        QTest::keyClicks(cantidadOf(dialog, 1), QStringLiteral("4"));

        // Hielo moves from row 0 to row 1 and its id turns from 1 into "1"; its quantity must
        // follow it all the same.
        bed.reply("GET", "/api/insumos", 200, j(R"({"data": [
            {"id_insumo": 7, "nombre": "Tapas", "unidad_medida": "und", "stock_actual": 50},
            {"id_insumo": "1", "nombre": "Hielo", "unidad_medida": "kg", "stock_actual": 12.5}]})"));
        dialog->searchBox()->setText(QStringLiteral("ta"));
        QVERIFY(bed.waitForSettled("GET", "/api/insumos", 2));
        // Both lists have two cards, so the count can't tell when the new one is in place; the
        // first name can.
        QTRY_COMPARE(labelOf(dialog, 0, "insumoNombre"), QStringLiteral("Tapas"));
        QCOMPARE(cantidadOf(dialog, 1)->text(), QStringLiteral("1.50")); // its choice, written anew
        // Row 0 held Hielo's quantity before the search, and none of it may pass to Tapas.
        QVERIFY(cantidadOf(dialog, 0)->text().isEmpty());
        QTest::keyClicks(cantidadOf(dialog, 0), QStringLiteral("2"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

        const std::optional<Json> chosen = runTask(std::move(task));
        QVERIFY(chosen);
        // Supply 2 is not in the latest list, so its name and unit are null, though its id and its
        // quantity of 4 are kept.
        QCOMPARE(compact(*chosen),
            QStringLiteral(R"([{"id_insumo":2,"cantidad":4.0,"nombre":null,"unidad_medida":null},)"
                           R"({"id_insumo":1,"cantidad":1.5,"nombre":"Hielo","unidad_medida":"kg"},)"
                           R"({"id_insumo":7,"cantidad":2.0,"nombre":"Tapas","unidad_medida":"und"}])"));
    }

    // A search that fails must leave the earlier cards standing and the quantity of 2 confirmable.
    void aFailedLoadIsToldAndKeepsTheChoices()
    {
        bed.reply("GET", "/api/insumos", 200, j(twoSupplies));
        auto task = SeleccionarInsumosDialog::ask(&host, std::make_shared<InsumosService>(bed.client));
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->cardCount(), 2);
        QTest::keyClicks(cantidadOf(dialog, 0), QStringLiteral("2"));
        bed.reply("GET", "/api/insumos", 500, j(R"({"message": "Servidor caído"})"));
        dialog->searchBox()->setText(QStringLiteral("x"));
        // Only the start of the toast is compared, so whatever follows the fixed text is left
        // open.
        QTRY_VERIFY(toastText().startsWith(pos_lists::InsumosPicker::loadError));
        QCOMPARE(toastKind(), ToastKind::Error);
        QTRY_VERIFY(!dialog->isLoading());
        QCOMPARE(dialog->cardCount(), 2);
        QVERIFY(dialog->confirmButton()->isEnabled());
        dialog->reject();
        // The result was settled by reject(); the task is run only so that it ends before the test
        // does.
        runTask(std::move(task));
    }

private:
    // Declared before the host and therefore destroyed after it, so the bed outlives the widgets
    // that were opened with it.
    Testbed bed;
    QWidget host;
};

// Covers the actions around the picker: recording supplies for a sale and deleting a delivered
// one. The reload callback they are given only counts its calls in the reloads member, which init
// sets back to 0.
class SuppliesButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(pos_probe::openHost(host, bed)); }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init()
    {
        pos_probe::resetBed(bed);
        scriptSuppliesOfASale(bed);
        reloads = 0;
    }
    void cleanup() { closeDialogs(host); }

    void aSaleNotStoredOpensNothingAndCancellingSendsNothing()
    {
        auto insumos = std::make_shared<InsumosService>(bed.client);
        // Sale id 0 stands for a sale not stored yet: the task ends by itself with a toast, and no
        // dialog may be open afterwards.
        runTask(supplies_actions::abrirDialogoInsumos(&host, insumos, 0, [this] { return bump(&reloads); }));
        QCOMPARE(toastText(), supplies_actions::notStored);
        QVERIFY(!openDialog<SeleccionarInsumosDialog>(host));

        auto task = supplies_actions::abrirDialogoInsumos(&host, insumos, 1, [this] { return bump(&reloads); });
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->cardCount() > 0);
        // A quantity is typed before cancelling, so the zero requests below can't be put down to
        // an empty choice.
        QTest::keyClicks(cantidadOf(dialog, 0), QStringLiteral("2"));
        QTest::mouseClick(child<QPushButton>(dialog, "cancelar"), Qt::LeftButton);
        runTask(std::move(task));
        QCOMPARE(bed.requestsTo("POST", "/api/insumos/registrar-uso"), 0);
        QCOMPARE(reloads, 0);
    }

    // A refusal shows the backend's own message after a fixed prefix and does not read the sale
    // again.
    void recordsTheConfirmedSuppliesOnce_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("reloads");
        QTest::newRow("recorded") << 201 << "Insumos registrados exitosamente" << 1;
        QTest::newRow("refused") << 422 << "Error al registrar insumos: Stock insuficiente de Hielo." << 0;
    }
    void recordsTheConfirmedSuppliesOnce()
    {
        QFETCH(int, status);
        QFETCH(QString, toast);
        // This local hides the member of the same name, so the counter has to be written
        // this->reloads in the callback and in the last check.
        QFETCH(int, reloads);
        bed.reply("POST", "/api/insumos/registrar-uso", status,
            status < 300 ? j(R"({"message": "Insumos registrados"})")
                         : j(R"({"message": "Stock insuficiente de Hielo."})"));
        auto task = supplies_actions::abrirDialogoInsumos(
            &host, std::make_shared<InsumosService>(bed.client), 1, [this] { return bump(&this->reloads); });
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        dialog->searchBox()->setText(QStringLiteral("hielo"));
        QTRY_COMPARE(labelOf(dialog, 0, "insumoNombre"), QStringLiteral("Hielo"));
        QTest::keyClicks(cantidadOf(dialog, 0), QStringLiteral("2,5"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        runTask(std::move(task));
        QCOMPARE(bed.requestsTo("POST", "/api/insumos/registrar-uso"), 1);
        // The POST is still the last request here because the reload callback sends none.
        QCOMPARE(compact(*bed.last().json()),
            QStringLiteral(R"({"id_venta":1,"insumos":[{"id_insumo":4,"cantidad":2.5,"nombre":"Hielo",)"
                           R"("unidad_medida":"kg"}]})"));
        QCOMPARE(toastText(), toast);
        QCOMPARE(toastKind(), status < 300 ? ToastKind::Success : ToastKind::Error);
        QCOMPARE(this->reloads, reloads);
    }

    // With the outcome unknown, the action must neither claim a failure nor send again, since a
    // second POST could record the supplies twice.
    void aRecordingWithoutAnswerIsToldAsUnknownAndNotResent()
    {
        Testbed slow;
        // A bed of its own, started with 400 ms, while the scripted answer takes 1500 ms, so the
        // action has to finish without it.
        QVERIFY(slow.start(Testbed::Data::Demo, std::chrono::milliseconds(400)));
        QVERIFY(slow.signInAs("admin"));
        scriptSuppliesOfASale(slow);
        slow.backend.script("POST", "/api/insumos/registrar-uso",
            lateReply(200, R"({"message": "ok"})", std::chrono::milliseconds(1500)));
        auto task = supplies_actions::abrirDialogoInsumos(
            &host, std::make_shared<InsumosService>(slow.client), 1, [this] { return bump(&reloads); });
        auto *dialog = openDialog<SeleccionarInsumosDialog>(host);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->cardCount() > 0);
        QTest::keyClicks(cantidadOf(dialog, 0), QStringLiteral("1"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        runTask(std::move(task));
        QCOMPARE(toastText(),
            QStringLiteral(
                "No llegó la confirmación del servidor y los insumos pudieron haberse registrado: revisa los "
                "insumos entregados de la venta antes de intentarlo de nuevo."));
        // About 400 ms have passed since the click; 1300 more reach beyond the 1500 ms of the late
        // answer, leaving time for a resend to show up in the count.
        QTest::qWait(1300);
        QCOMPARE(slow.requestsTo("POST", "/api/insumos/registrar-uso"), 1);
        QCOMPARE(reloads, 1); // what the backend holds is read again
    }

    // The delete icon of a delivered supply: asked first, sent once, the
    // list read again (also when the answer never came) before the outcome
    // is told; "Cancelar" and an entry without its id send nothing.
    void removesADeliveredSupplyOnceAfterAsking_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("answer"); // "" nothing asked, else the button pressed
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("deletes");
        QTest::addColumn<int>("reloads");
        const QString vaso = QStringLiteral(R"({"id_insumo_venta": 7, "nombre": "Vaso"})");
        QTest::newRow("removed") << vaso << "Eliminar" << 200 << "Insumo eliminado de la venta" << 1 << 1;
        QTest::newRow("refused") << vaso << "Eliminar" << 404
                                 << "Error al eliminar insumo: No se encontró el uso del insumo." << 1 << 0;
        QTest::newRow("cancelled") << vaso << "Cancelar" << 200 << "" << 0 << 0;
        // Without an id the task ends silently: no question, no request and no toast.
        QTest::newRow("no id") << R"({"nombre": "Vaso"})"
                               << "" << 200 << "" << 0 << 0;
        // The string "7" is refused here, though the picker reads "2" as an id. The question still
        // comes first, and the error follows only after "Eliminar".
        QTest::newRow("an id that is no whole number")
            << R"({"id_insumo_venta": "7", "nombre": "Vaso"})"
            << "Eliminar" << 200 << "Error al eliminar insumo: el insumo no tiene un número válido." << 0 << 0;
    }
    void removesADeliveredSupplyOnceAfterAsking()
    {
        QFETCH(QString, entry);
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(int, deletes);
        QFETCH(int, reloads);
        // Scripted for every row, also those that must send nothing; a request sent for the string
        // id "7" would go to this path and be counted.
        bed.reply("DELETE", "/api/insumos/uso/7", status,
            status == 200 ? j(R"({"message": "Uso de insumo eliminado"})")
                          : j(R"({"message": "No se encontró el uso del insumo."})"));
        auto task = supplies_actions::eliminarInsumoEntregado(&host, std::make_shared<InsumosService>(bed.client),
            j(entry.toStdString().c_str()), [this] { return bump(&this->reloads); });
        // For the row without a question the task has to end by itself in runTask.
        if (!answer.isEmpty()) {
            ConfirmDialog *box = nullptr;
            // The assignment sits inside the polled condition, so box is set as soon as the dialog
            // is open; the extra parentheses mark it as intended.
            QTRY_VERIFY((box = openDialog<ConfirmDialog>(host)));
            QCOMPARE(box->windowTitle(), QStringLiteral("Eliminar insumo"));
            QCOMPARE(child<QLabel>(box, "confirmText")->text(), QStringLiteral("Desea eliminar \"Vaso\" de la venta?"));
            QCOMPARE(box->confirmButton()->text(), QStringLiteral("Eliminar"));
            QCOMPARE(box->cancelButton()->text(), QStringLiteral("Cancelar"));
            QTest::mouseClick(
                answer == QLatin1String("Eliminar") ? box->confirmButton() : box->cancelButton(), Qt::LeftButton);
        }
        runTask(std::move(task));
        QCOMPARE(bed.requestsTo("DELETE", "/api/insumos/uso/7"), deletes);
        QCOMPARE(this->reloads, reloads);
        QCOMPARE(toastText(), toast);
        // Status 200 alone doesn't mean success: the row with the string id has it too, but sends
        // no delete and must show an error. An empty toast has no kind to check.
        if (!toast.isEmpty())
            QCOMPARE(toastKind(), status == 200 && deletes ? ToastKind::Success : ToastKind::Error);
    }

private:
    Testbed bed;
    QWidget host;
    int reloads = 0;
};

#include "runner/test_registry.h"
// The moc output is included last because the Q_OBJECT classes are defined in this .cpp, and the
// generated code needs their full definitions.
MARVA_TEST_MAIN(SupplyPickerTest)
MARVA_TEST_MAIN(SuppliesButtonTest)
#include "test_supply_picker.moc"
