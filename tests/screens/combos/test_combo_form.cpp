// The combo form: the products by name with a stored item's missing product
// brought in, the stored combo read for editing, the field checks and the
// save's own checks in their order with their messages, the combo JSON, and
// the screen's load, remove, save and edit-read paths over the fake backend.
#include "data/json_cast.h"
#include "screens/combos/combo_form_screen.h"
#include "screens/combos/combo_form_state.h"
#include "services/combos_service.h"
#include "services/productos_service.h"
#include "support/screen_host.h"
#include "support/toast_text.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/searchable_list_dialog.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using combos::ComboFormState;

namespace {

// Unsorted on purpose, with a lower-case and an accented name for the ordering, a price as text,
// one product without a price and one whose id is not a number.
const char *const productos = R"({"productos": [{"id": 3, "nombre": "jugo", "precio": 35},
    {"id": 1, "nombre": "Baleada", "precio": "30.5"}, {"id": 2, "nombre": "Café", "precio": 25},
    {"id": 4, "nombre": "Ñame"}, {"id": "x", "nombre": "Sin id"}]})";

// A new form with the catalogue loaded. startNew() supplies the two empty lines that valido() and
// the field checks address as 0 and 1.
ComboFormState withProducts()
{
    ComboFormState state;
    state.setProducts(j(productos));
    state.startNew();
    return state;
}

// A combo that passes every check: Baleada and Café at 10%.
ComboFormState valido()
{
    ComboFormState state = withProducts();
    // The blanks around the name are there to be trimmed: buildsTheComboJson expects "Desayuno".
    state.name = QStringLiteral("  Desayuno  ");
    state.setProduct(0, 1);
    state.setProduct(1, 2);
    // The products cost 30.50 + 25 = 55.50 together, so 10% off leaves 49.95.
    state.setDiscountText(QStringLiteral("10"));
    return state;
}

// Keeps the order of the list, so the result can be used to check sorting as well as presence.
QStringList names(const Json &list)
{
    QStringList out;
    for (const Json &p : list)
        out << readString(valueAt(p, "nombre"));
    return out;
}

} // namespace

// Tests the form at two levels. The first slots work on ComboFormState alone, with text going in
// and messages or JSON coming out; the later ones drive ComboFormScreen, which loads over the fake
// backend, edits such a state through its fields and reports by toast and navigation. The host,
// its bed and the recorder last for the whole run, so init() readies them before each slot.
class TestComboForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init()
    {
        m_host.startTest();
        // The recorder outlives each test, and a move left from an earlier save would break the
        // checks on the list of moves.
        m_recorder->moves.clear();
    }

    void ordersProductsAndLabelsThem()
    {
        const ComboFormState state = withProducts();
        // Plain character order: capitals first, accented letters after "z".
        QCOMPARE(names(state.products()), QStringList({ "Baleada", "Café", "Sin id", "jugo", "Ñame" }));
        // "Sin id" is among the products but not among the options, because an id that is not a
        // number cannot be chosen. A product without a price is labelled by its name alone.
        QStringList labels;
        for (const auto &option : state.productOptions())
            labels << option.label;
        QCOMPARE(labels, QStringList({ "Baleada | L 30.5", "Café | L 25", "jugo | L 35", "Ñame" }));
        // The option also carries the id and the name together, apart from its label.
        QCOMPARE(state.productOptions().first().extra, QStringLiteral("1 Baleada"));
        // An entry that is not an object makes the whole call throw; it is not skipped.
        ComboFormState bad;
        QVERIFY_THROWS_EXCEPTION(std::exception, bad.setProducts(j(R"({"productos": [{"id": 1}, 7]})")));
    }

    void readsAStoredCombo()
    {
        ComboFormState state = withProducts();
        // The three items cover the gaps of stored data: a product in the catalogue with its id as
        // text, one missing from it but stored with its own name and price, and one of which only
        // the id is known.
        state.applyStored(j(R"({"name": "Promo", "description": null, "discount_type": "fixed",
            "discount_value": 10, "is_active": "0", "is_limited_time": 1,
            "starts_at": "2025-03-01T14:30:00", "ends_at": "2025-03-02 09:05:00",
            "items": [{"product_id": "2", "quantity": 0, "combo_unit_price": 45.5},
                      {"product_id": 9, "quantity": "abc", "combo_unit_price": null,
                       "product": {"nombre": "Tres leches", "precio": "55"}},
                      {"product_id": 10, "combo_unit_price": "20"}]})"));
        QCOMPARE(state.name, QStringLiteral("Promo"));
        QCOMPARE(state.description, QString());
        QCOMPARE(state.discountType(), combo_pricing::fixed);
        // A stored amount is shown with two decimals, so 10 becomes "10.00"; a stored zero is
        // shown as a plain "0", checked further down.
        QCOMPARE(state.discountText(), QStringLiteral("10.00"));
        QVERIFY(!state.active);
        QVERIFY(state.limitedTime());
        QCOMPARE(combos::formatDateTime(*state.start()), QStringLiteral("01/03/2025 14:30"));
        QCOMPARE(combos::formatDateTime(*state.end()), QStringLiteral("02/03/2025 09:05"));
        QCOMPARE(state.items().size(), 3);
        // A stored quantity of 0 is kept, so that the field check can point at it, while the
        // unreadable "abc" becomes "1". A null price becomes empty text, meaning that the line has
        // no price of its own.
        QCOMPARE(state.items()[0], (combo_pricing::ItemInput { 2, "0", "45.5" }));
        QCOMPARE(state.items()[1], (combo_pricing::ItemInput { 9, "1", "" }));
        // Products the catalogue no longer sells keep showing under their stored name or their id.
        QCOMPARE(combo_pricing::productPrice(state.products(), 9), 55.0);
        QVERIFY(names(state.products()).contains("Tres leches"));
        QVERIFY(names(state.products()).contains("Producto #10"));

        // The value is pasted into the JSON as it stands, so a text value has to bring its own
        // quotes.
        const auto flag = [](const char *value) {
            ComboFormState s;
            s.applyStored(j(QStringLiteral(R"({"is_active": %1, "discount_value": 0})").arg(value)));
            return s.active;
        };
        // Only a recognised "no" switches the combo off: 0, false, or those as text. The next line
        // shows that null and an unknown word such as "si" leave it on, and that blanks and
        // capitals in " TRUE " do no harm.
        QVERIFY(!flag("0") && !flag("false") && !flag(R"("false")"));
        QVERIFY(flag("null") && flag(R"("si")") && flag("1") && flag(R"(" TRUE ")"));
        ComboFormState empty;
        empty.applyStored(j(R"({"discount_value": 0})"));
        QCOMPARE(empty.discountText(), QStringLiteral("0"));
        QCOMPARE(empty.items().size(), 2); // no items: two empty lines
        // The bad entry throws after the name was read and before any item is kept, so a failed
        // call leaves the state partly filled, not as it was.
        ComboFormState broken;
        QVERIFY_THROWS_EXCEPTION(
            std::exception, broken.applyStored(j(R"({"name": "X", "items": [{"product_id": 1}, 3]})")));
        QCOMPARE(broken.name, QStringLiteral("X"));
        QCOMPARE(broken.items().size(), 0);
    }

    void checksTheFields()
    {
        ComboFormState state = withProducts();
        QCOMPARE(state.nameError(), QStringLiteral("Requerido"));
        state.name = QStringLiteral("   ");
        QCOMPARE(state.nameError(), QStringLiteral("Requerido"));
        // An empty discount is accepted and later sent as 0. The limit includes 100 itself, and a
        // comma works as the decimal mark.
        const QList<std::pair<QString, QString>> discounts { { "", "" }, { "abc", "Ingresa un valor valido" },
            { "-1", "Ingresa un valor valido" }, { "100", "" }, { "150", "Max 100%" }, { "12,5", "" } };
        for (const auto &[text, message] : discounts) {
            state.setDiscountText(text);
            QCOMPARE(state.discountError(), message);
        }
        state.setDiscountType(combo_pricing::fixed); // 150 stays, now a fixed amount
        // The loop above ended on "12,5", so 150 is entered again. The same number was refused as
        // a percentage and passes as a fixed amount, because the limit of 100 belongs to
        // percentages only.
        state.setDiscountText(QStringLiteral("150"));
        QCOMPARE(state.discountError(), QString());
        QCOMPARE(state.productError(0), QStringLiteral("Selecciona un producto"));
        // Empty or unreadable text gets the same message as 0, so a line cannot pass without a
        // real quantity.
        const QList<std::pair<QString, QString>> quantities { { "1", "" }, { "0", "Min 1" }, { "", "Min 1" },
            { "x", "Min 1" } };
        for (const auto &[text, message] : quantities) {
            state.setQuantity(0, text);
            QCOMPARE(state.quantityError(0), message);
        }
        // Unlike the quantity, the price may stay empty, and is then sent as null. Negative and
        // unreadable prices share one message.
        const QList<std::pair<QString, QString>> prices { { "", "" }, { "45,5", "" },
            { "abc", "Ingresa un precio valido" }, { "-2", "Ingresa un precio valido" } };
        for (const auto &[text, message] : prices) {
            state.setPrice(0, text);
            QCOMPARE(state.priceError(0), message);
        }
    }

    void refusesTheSaveInOrder_data()
    {
        // A list of words separated by blanks, each one a step that refusesTheSaveInOrder applies
        // to a valid form. A row with two faults proves which of them is told first.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addRow("passes") << ""
                                << "";
        QTest::addRow("a percentage above 100 first") << "percentage150 limited"
                                                      << "El descuento porcentual no puede ser mayor a 100%";
        // Switching the window on without choosing dates is a fault in itself, and it is told
        // before the repeated product.
        QTest::addRow("a window without its dates") << "limited duplicate"
                                                    << "Debes indicar inicio y fin de vigencia";
        QTest::addRow("an end before the start") << "backwards duplicate"
                                                 << "La fecha final debe ser mayor a la inicial";
        // The end has to be strictly later than the start, so an empty window is refused as well.
        QTest::addRow("an end equal to the start") << "equal"
                                                   << "La fecha final debe ser mayor a la inicial";
        // A price of 100 for Baleada, which normally costs 30.50, lifts the combo above the normal
        // 55.50 even after its 10% discount.
        QTest::addRow("a combo dearer than its parts") << "dearer noproduct"
                                                       << "El total del combo no puede ser mayor al precio normal.";
        QTest::addRow("a line without a product") << "noproduct"
                                                  << "Todos los items deben tener producto";
        QTest::addRow("a quantity below 1") << "zero duplicate"
                                            << "La cantidad debe ser al menos 1";
        QTest::addRow("the same product twice") << "duplicate"
                                                << "No repitas el mismo producto en un combo";
        // This case loads a stored combo with one item, because the form itself keeps at least two
        // lines. A stored list of one is taken as it is; only an empty one is filled up to two.
        QTest::addRow("one product") << "single"
                                     << "El combo debe tener al menos 2 productos";
    }
    void refusesTheSaveInOrder()
    {
        QFETCH(QString, change);
        // Starts from a form that passes, so a message can come only from the steps of the row.
        ComboFormState state = valido();
        const QDateTime start(QDate(2025, 3, 1), QTime(14, 30));
        for (const QString &step : change.split(u' ', Qt::SkipEmptyParts)) {
            if (step == u"percentage150")
                state.setDiscountText(QStringLiteral("150"));
            else if (step == u"limited")
                state.setLimitedTime(true);
            else if (step == u"backwards") {
                // setStart moves an end that the new start has overtaken, while setEnd leaves the
                // start alone, so the end must be set last for the window to stay backwards. Here
                // it closes 180 s before the base time with its start only 120 s before it.
                state.setLimitedTime(true);
                state.setEnd(start);
                state.setEnd(start.addSecs(-60)); // an end may be set before the start
                state.setStart(start.addSecs(-120));
                state.setEnd(start.addSecs(-180));
            } else if (step == u"equal") {
                state.setLimitedTime(true);
                // The start goes first for the same reason: set last, it could push the end away
                // and the two would no longer be equal.
                state.setStart(start);
                state.setEnd(start);
            } else if (step == u"dearer")
                state.setPrice(0, QStringLiteral("100"));
            else if (step == u"noproduct") {
                state.addItem(); // no product and no quantity: the product is told first
                // Index 2 is the line just added after the two of the valid form.
                state.setQuantity(2, QStringLiteral("0"));
            } else if (step == u"zero")
                state.setQuantity(1, QStringLiteral("0"));
            else if (step == u"duplicate")
                state.setProduct(1, 1);
            else if (step == u"single")
                state.removeItem(1), state.applyStored(j(R"({"name": "Uno", "items": [{"product_id": 1}]})"));
        }
        // An empty text means that the form may be saved.
        QTEST(state.saveCheck(), "message");
    }

    void movesTheEndAfterALaterStart()
    {
        ComboFormState state = valido();
        state.setLimitedTime(true);
        const QDateTime end(QDate(2025, 3, 1), QTime(10, 0));
        // An end is accepted while there is no start yet.
        state.setEnd(end);
        state.setStart(end.addSecs(30 * 60));
        // The start at 10:30 overtakes the end at 10:00, so the end moves to one hour after the
        // new start: 11:30, 90 minutes past where it was.
        QCOMPARE(*state.end(), end.addSecs(90 * 60));
        // With true it answers for the end's picker, which opens at the end already set. The
        // second argument is the fallback and is not needed here, so an invalid date will do.
        QCOMPARE(state.pickerStart(true, QDateTime()), end.addSecs(90 * 60));
        // Switching the window off forgets both dates, so old ones cannot come back with a later
        // switch.
        state.setLimitedTime(false);
        QVERIFY(!state.start() && !state.end());
        QCOMPARE(state.pickerStart(true, end), end); // nothing set: now
    }

    void buildsTheComboJson()
    {
        ComboFormState state = valido();
        // A description of blanks only is sent as null.
        state.description = QStringLiteral("  ");
        // Read as 20.125 and rounded to cents, which gives the 20.13 in the JSON below.
        state.setPrice(0, QStringLiteral("20,125"));
        state.setQuantity(1, QStringLiteral(" 2 "));
        QCOMPARE(state.saveCheck(), QString());
        // Compared as text, so the order of the keys and the form of the numbers count too: the
        // discount goes as 10.0 and the quantities as whole numbers. The second line has no price
        // of its own and sends null.
        QCOMPARE(QString::fromUtf8(dumpJson(state.toJson())),
            QStringLiteral(R"({"name":"Desayuno","description":null,"discount_type":"percentage",)"
                           R"("discount_value":10.0,"is_active":true,"is_limited_time":false,"starts_at":null,)"
                           R"("ends_at":null,"items":[{"product_id":1,"quantity":1,"combo_unit_price":20.13},)"
                           R"({"product_id":2,"quantity":2,"combo_unit_price":null}]})"));
        state.setDiscountText(QString());
        state.setLimitedTime(true);
        state.setStart(QDateTime(QDate(2025, 3, 1), QTime(14, 30)));
        state.setEnd(QDateTime(QDate(2025, 3, 2), QTime(8, 0)));
        const Json json = state.toJson();
        // The emptied discount goes as the number 0.0, neither null nor left out.
        QCOMPARE(json["discount_value"], Json(0.0));
        // Dates are sent as the time chosen, with milliseconds and without a zone mark.
        QCOMPARE(json["starts_at"], Json("2025-03-01T14:30:00.000"));
        QCOMPARE(json["ends_at"], Json("2025-03-02T08:00:00.000"));
    }

    // --- the screen ----------------------------------------------------

    void opensANewComboWithTwoEmptyLines()
    {
        m_bed.reply("GET", "/api/productos/productosPOS", 200, j(productos));
        // No id means a new combo: only the products are read from the backend before the form
        // shows.
        ComboFormScreen screen(combosService(), productosService(), std::nullopt, m_nav);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.lines().size(), 2);
        QCOMPARE(screen.discountTypeField()->currentText(), QStringLiteral("Porcentaje"));
        QCOMPARE(screen.discountField()->text(), QStringLiteral("0"));
        QVERIFY(screen.activeSwitch()->isChecked());
        QVERIFY(!screen.limitedSwitch()->isChecked());
        // With no product chosen the three amounts are zero rather than blank. They are the normal
        // price, the combo's price and the saving, as the save test shows.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(screen.statText(i), QStringLiteral("L 0.00"));
        // Two lines are the least: the remove button keeps both and says so.
        screen.lines()[0].remove->click();
        QCOMPARE(toastText(), ComboFormState::minItemsMessage);
        QCOMPARE(screen.lines().size(), 2);
        // The switch itself picks no dates, so both buttons still ask for one.
        screen.limitedSwitch()->setChecked(true);
        QCOMPARE(screen.startButton()->text(), QStringLiteral("Inicio: Seleccionar"));
        QCOMPARE(screen.endButton()->text(), QStringLiteral("Fin: Seleccionar"));
    }

    void savesOnceAndGoesToTheList()
    {
        m_bed.reply("GET", "/api/productos/productosPOS", 200, j(productos));
        m_bed.reply("POST", "/api/combos/store", 201, j(R"({"id": 9})"));
        ComboFormScreen screen(combosService(), productosService(), std::nullopt, m_nav);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        screen.nameField()->setText(QStringLiteral("Desayuno"));
        pick(screen, 0, 1);
        pick(screen, 1, 2);
        screen.discountField()->setText(QStringLiteral("10"));
        // 30.50 + 25 gives 55.50; 10% of it is 5.55, which leaves 49.95. The first amount is
        // polled for, since the fields have only just been changed.
        QTRY_COMPARE(screen.statText(0), QStringLiteral("L 55.50"));
        QCOMPARE(screen.statText(1), QStringLiteral("L 49.95"));
        QCOMPARE(screen.statText(2), QStringLiteral("L 5.55"));
        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger(); // a second press while it runs sends nothing
        QVERIFY(m_bed.waitForSettled("POST", "/api/combos/store"));
        // Exactly one move is expected, so the second press must not navigate again either.
        QTRY_COMPARE(m_recorder->moves, QStringList({ "replace /combos" }));
        QCOMPARE(m_bed.requestsTo("POST", "/api/combos/store"), 1);
        QCOMPARE(toastText(), QStringLiteral("Combo creado"));
        // Reads the request back as JSON, to check what was sent and not just what the form holds.
        const Json sent = *m_bed.lastTo("POST", "/api/combos/store").json();
        QCOMPARE(sent["name"], Json("Desayuno"));
        QCOMPARE(sent["items"].size(), size_t(2));
    }

    void keepsTheInputWhenTheSaveIsRefused()
    {
        m_bed.reply("GET", "/api/productos/productosPOS", 200, j(productos));
        m_bed.reply("POST", "/api/combos/store", 422, j(R"({"message": "Ya existe un combo con ese nombre."})"));
        ComboFormScreen screen(combosService(), productosService(), std::nullopt, m_nav);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        // The fields' messages come first: nothing is sent.
        screen.form()->saveAction()->trigger();
        // The name and the product line show their errors after the same press, so the check does
        // not stop at the first bad field.
        QCOMPARE(screen.form()->errorOf(QStringLiteral("name")), QStringLiteral("Requerido"));
        QCOMPARE(screen.lines()[0].product->errorText(), QStringLiteral("Selecciona un producto"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/combos/store"), 0);
        screen.nameField()->setText(QStringLiteral("Desayuno"));
        pick(screen, 0, 1);
        pick(screen, 1, 2);
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/combos/store"));
        // The backend's own words follow the form's prefix, so the user learns the reason for the
        // refusal.
        QTRY_COMPARE(toastText(), QStringLiteral("Error al guardar combo: Ya existe un combo con ese nombre."));
        // A refused save stays on the form with the text still in its fields.
        QVERIFY(m_recorder->moves.isEmpty());
        QCOMPARE(screen.nameField()->text(), QStringLiteral("Desayuno"));
        // Polled for because the toast may be seen before the save is over; the action has to come
        // back for another try.
        QTRY_VERIFY(screen.form()->saveAction()->isEnabled());
    }

    void editsOnlyAComboItHasRead()
    {
        m_bed.reply("GET", "/api/productos/productosPOS", 200, j(productos));
        // The products load but the combo does not, and that alone must keep the form from
        // opening.
        m_bed.reply("GET", "/api/combos/5", 500, j(R"({"message": "Falla"})"));
        ComboFormScreen screen(combosService(), productosService(), 5, m_nav);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(toastText().startsWith(QStringLiteral("Error al cargar formulario: ")));
        // Called directly, past the form's action. A save now would overwrite stored combo 5 with
        // a form that was never filled from it, so nothing may be sent.
        screen.guardar();
        QCOMPARE(m_bed.requestsTo("POST", "/api/combos/update/5"), 0);

        // Starts the bed afresh and scripts both reads again, this time with the combo present;
        // the same screen then loads a second time.
        m_bed.reset();
        m_bed.reply("GET", "/api/productos/productosPOS", 200, j(productos));
        m_bed.reply(
            "GET", "/api/combos/5", 200, j(R"({"id": 5, "name": "Dúo", "discount_type": "fixed", "discount_value": "5",
                 "items": [{"product_id": 1, "quantity": 1}, {"product_id": 2, "quantity": 1, "combo_unit_price": 20},
                           {"product_id": 3, "quantity": 1}]})"));
        m_bed.reply("POST", "/api/combos/update/5", 200, j(R"({"message": "ok"})"));
        screen.cargar();
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        // The stored discount is the text "5", shown with two decimals because it is an amount.
        // The type "fixed" also changes the field's label.
        QCOMPARE(screen.discountField()->text(), QStringLiteral("5.00"));
        QCOMPARE(screen.discountLabel()->text(), QStringLiteral("Descuento fijo en lempiras"));
        QCOMPARE(screen.lines().size(), 3);
        // Three lines: the middle one goes, the others keep their product and price.
        screen.lines()[1].remove->click();
        QTRY_COMPARE(screen.lines().size(), 2);
        // Product 3 was on the third line and has moved up to index 1.
        QCOMPARE(screen.state().items()[1].productId, std::optional<qint64>(3));
        screen.guardar();
        QVERIFY(m_bed.waitForSettled("POST", "/api/combos/update/5"));
        // The toast is the form's own text and not the "ok" of the reply.
        QTRY_COMPARE(toastText(), QStringLiteral("Combo actualizado"));
        const Json sent = *m_bed.lastTo("POST", "/api/combos/update/5").json();
        QCOMPARE(sent["items"][1]["product_id"], Json(3));
        // Stored as the text "5", but sent back as a number.
        QCOMPARE(sent["discount_value"], Json(5.0));
    }

private:
    // Each screen gets new service objects, all working over the bed's one client, so the request
    // counts cover them all.
    std::shared_ptr<CombosService> combosService() { return std::make_shared<CombosService>(m_bed.client); }
    std::shared_ptr<ProductosService> productosService() { return std::make_shared<ProductosService>(m_bed.client); }
    // Takes the product in the line's picker (the options by name: Baleada 1, Café 2, jugo 3).
    static void pick(ComboFormScreen &screen, int line, qint64 id)
    {
        // A pick rebuilds the lines on the next turn of the event loop: wait
        // for the old line to go, so that the next pick opens a live field.
        const QPointer<QWidget> oldCard = screen.lines()[line].card;
        // The QTRY macros leave only this helper when they fail; the test that called it goes on
        // and may report further failures after the first.
        screen.lines()[line].product->openPicker();
        SearchableListDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen.findChild<SearchableListDialog *>()) != nullptr);
        // Rows count from 0, so id 1 is row 0. This holds only because ids and names sort alike
        // here and "Sin id" is not offered; listed, it would push jugo from row 2 to row 3.
        dialog->pickListedRow(int(id) - 1);
        QTRY_COMPARE(screen.state().items()[line].productId, std::optional<qint64>(id));
        // The closed dialog has to be gone, or the next pick could find it instead of its own.
        QTRY_VERIFY(screen.findChild<SearchableListDialog *>() == nullptr);
        // A QPointer turns null when its widget is deleted, which shows that the old line is gone
        // and the rebuilt one is in place.
        QTRY_VERIFY(oldCard.isNull());
    }

    // The order of these members matters: m_bed refers to a part of m_host, and m_nav is built
    // from m_recorder, so each has to come after what it uses.
    ScreenHost m_host;
    Testbed &m_bed = m_host.bed;
    std::shared_ptr<RecordingNavigation> m_recorder = std::make_shared<RecordingNavigation>();
    // Records the moves instead of opening routes, so the tests can compare them as text.
    Navigator m_nav { m_recorder };
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestComboForm)
#include "test_combo_form.moc"
