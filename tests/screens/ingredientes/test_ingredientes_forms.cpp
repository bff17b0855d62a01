// The ingredient forms, detail and ledger over scripted replies: the
// multipart fields of a creation and of an update for each type, a
// duplicate filled from its source, the per-branch settings saved alone, an
// edit form that cannot save before its read; the detail's cards and its
// reload after a transfer; the ledger's resulting stock and views; and the
// adjustment dialog's checks and body.
#include "screens/ingredientes/componentes_editor.h"
#include "screens/ingredientes/crear_ingrediente_screen.h"
#include "screens/ingredientes/editar_ingrediente_screen.h"
#include "screens/ingredientes/ingredient_stock_adjust_dialog.h"
#include "screens/ingredientes/ingrediente_stock_dialogs.h"
#include "screens/ingredientes/movimientos_ingrediente_screen.h"
#include "screens/ingredientes/ver_ingrediente_screen.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// setCurrentIndex() alone does not emit activated, which Qt keeps for a choice by the user, so a
// screen listening for that signal would miss the change.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The multipart fields of the last request, "name=value" in order.
QStringList partsOf(const FakeBackend::RecordedRequest &request)
{
    // The values are taken as the raw text sent, so a test can tell "12.0" from "12".
    QStringList out;
    for (const auto &part : request.parts)
        out << QString::fromStdString(part.name + "=" + part.content);
    return out;
}

// The last request written to the backend (a reload may have read since).
FakeBackend::RecordedRequest lastPost(const Testbed &bed)
{
    const auto requests = bed.backend.requests();
    // Walks back from the newest request and skips the reads. Both the list and the result are
    // copies, so later traffic cannot change what a test is comparing.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->method == "POST")
            return *it;
    }
    // With nothing posted this is an empty request, which gives an empty field list and so a
    // readable mismatch.
    return {};
}

// Compares the body as compact text, so the order of the keys and the form of the numbers count
// too: 5.0 is not 5. If the last post held no JSON, the result is an empty string.
QString postedBody(const Testbed &bed)
{
    const auto json = lastPost(bed).json();
    return json ? compact(*json) : QString();
}

// The branch list has "Casa Matriz" first, and the forms are expected to preselect it. Tests that
// need the other branch choose index 1 or take id 2 from a record.
const char *branches = R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})";
// Unit ids start at 2, so index 0 is id 2 and index 1 is id 3. A form that sent the index in place
// of the id would be caught.
const char *units = R"([{"id": 2, "nombre": "Libra"}, {"id": 3, "nombre": "Litro"}])";
// The simple ingredients that can be components. The first has a unit symbol and 50 in stock,
// which gives the picker text "Harina | 50 lb".
const char *simples = R"({"data": [{"ingrediente": {"id": 1, "nombre": "Harina", "unidades": {"simbolo": "lb"}},
    "existencias": 50}, {"ingrediente": {"id": 2, "nombre": "Sal"}, "existencias": 3}],
    "meta": {"current_page": 1, "last_page": 1, "total": 2}})";

} // namespace

// Runs the screens over scripted replies with one fresh backend per test. A test scripts what it
// needs, opens a screen through the helpers at the end of the class, acts on its fields and
// compares the last posted request, the toast and the recorded moves.
class TestIngredientesForms : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row. Request counts and scripted replies
    // would otherwise carry over and make counts such as "0 posts" meaningless.
    void init()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        m_bed = std::make_unique<Testbed>();
        // The user holds the rights to view, create, edit and transfer, so a refusal seen in these
        // tests comes from the screens' checks or from the server's reply.
        QVERIFY(m_bed->signInHolding(
            { "ingredientes.ver", "ingredientes.crear", "ingredientes.editar", "transferencias.crear" }));
        m_bed->reset();
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(branches));
        m_bed->reply("GET", "/api/ingredientes/unidades", 200, j(units));
        m_bed->reply("GET", "/api/ingredientes", 200, j(simples));
    }
    // The order matters. The current screen is the toast host, so the service lets go of it before
    // it is destroyed, and the screen goes before the backend whose client and session it uses.
    void cleanup()
    {
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
        m_bed.reset();
    }

    // The expected list is the complete request in order, so a field sent by mistake fails a row
    // as surely as a missing one.
    void aCreationSendsTheFieldsOfItsType_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("existencias");
        QTest::addColumn<QString>("lote");
        QTest::addColumn<QString>("minimo");
        QTest::addColumn<QStringList>("expected");
        // The test types "  Sal  " and picks the first unit, so these two parts also check the
        // trimming of the name and the step from index 0 to id 2.
        const QStringList head = { "nombre=Sal", "unidad_id=2" };
        // A minimum of one blank is left out altogether, while a stock of "0" is a real value and
        // is sent as "0.0".
        QTest::newRow("simple, no minimum")
            << "Simple"
            << "0"
            << ""
            << " " << head + QStringList { "tipo=Simple", "sucursal_id=1", "existencias=0.0" };
        // The batch "9" is typed but must not be sent for a simple ingredient, and the comma in
        // "2,5" is read as a decimal mark.
        QTest::newRow("simple with a comma minimum")
            << "Simple"
            << "12"
            << "9"
            << "2,5" << head + QStringList { "tipo=Simple", "sucursal_id=1", "existencias=12.0", "stock_minimo=2.5" };
        // Component rows are numbered from 0 in the field names. The quantities typed as "1,5" and
        // "3" go out as "1.5" and "3.0".
        const QStringList rows = { "tipo=Compuesto", "componentes[0][ingrediente_id]=1", "componentes[0][cantidad]=1.5",
            "componentes[1][ingrediente_id]=2", "componentes[1][cantidad]=3.0" };
        // The stock "-4" is neither checked nor sent for a composed ingredient. With batch and
        // minimum both blank there is nothing to say about a branch, so sucursal_id is left out as
        // well.
        QTest::newRow("composed, nothing per branch") << "Compuesto"
                                                      << "-4"
                                                      << ""
                                                      << "" << head + rows;
        // One of the two branch values is enough to bring sucursal_id along, and the blank one is
        // still left out.
        QTest::newRow("composed, only the minimum")
            << "Compuesto"
            << ""
            << ""
            << "4" << head + rows + QStringList { "sucursal_id=1", "stock_minimo=4.0" };
        QTest::newRow("composed with a batch")
            << "Compuesto"
            << ""
            << "20"
            << "" << head + rows + QStringList { "sucursal_id=1", "cantidad_lote=20.0" };
    }
    // Fills the same form for each row: the components are entered while the type is composed, and
    // then the row's type and values are set. One flow so covers what each type sends and what it
    // leaves behind.
    void aCreationSendsTheFieldsOfItsType()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, existencias);
        QFETCH(QString, lote);
        QFETCH(QString, minimo);
        QFETCH(QStringList, expected);
        m_bed->reply("POST", "/api/ingredientes/store", 201, j(R"({"message": "ok"})"));
        auto *screen = openCreate(std::nullopt);
        // The units and branches arrive by separate requests, so the test waits for both before
        // choosing from the boxes.
        QTRY_COMPARE(screen->unidadBox()->count(), 2);
        QTRY_COMPARE(screen->sucursalStockBox()->currentText(), QStringLiteral("Casa Matriz"));
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Nuevo Ingrediente"));
        screen->nombreField()->setText(QStringLiteral("  Sal  "));
        choose(screen->unidadBox(), 0);
        // Rows typed while composed stay in the form whatever the type sent.
        screen->setTipo(QStringLiteral("Compuesto"));
        // The pickers can offer nothing until the list of simple ingredients has arrived.
        QTRY_COMPARE(screen->componentes()->options().size(), size_t(2));
        screen->agregarComponenteButton()->click();
        screen->agregarComponenteButton()->click();
        // The first argument is the row and the second the ingredient's id, not its place in the
        // list: id 1 shows "Harina" below.
        screen->componentes()->choose(0, 1);
        screen->componentes()->choose(1, 2);
        screen->componentes()->quantityField(0)->setText(QStringLiteral("1,5"));
        screen->componentes()->quantityField(1)->setText(QStringLiteral("3"));
        QCOMPARE(screen->componentes()->picker(0)->displayText(), QStringLiteral("Harina | 50 lb"));
        screen->setTipo(tipo);
        screen->existenciasField()->setText(existencias);
        screen->cantidadLoteField()->setText(lote);
        screen->stockMinimoField()->setText(minimo);
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/store"));
        QCOMPARE(partsOf(lastPost(*m_bed)), expected);
        // Leaving the screen follows the reply, so it needs a wait although the request has
        // already been compared.
        QTRY_COMPARE(m_moves->moves, QStringList({ "replace /ingredientes" }));
        QCOMPARE(toastText(screen), QStringLiteral("Ingrediente creado"));
    }

    // Presses save again and again, mending one thing each time, which fixes the order of the
    // checks: the inputs first, then the unit, then the component rows. Each refusal is compared
    // without waiting because it happens inside save().
    void aCreationChecksBeforeSending()
    {
        auto *screen = openCreate(std::nullopt);
        QTRY_COMPARE(screen->sucursalStockBox()->currentText(), QStringLiteral("Casa Matriz"));
        screen->save();
        // Both empty inputs are marked by the same press, so the user does not find them one at a
        // time.
        QCOMPARE(screen->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Ingrese nombre"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("existencias")), QStringLiteral("Ingrese cantidad"));
        screen->nombreField()->setText(QStringLiteral("Sal"));
        screen->existenciasField()->setText(QStringLiteral("5"));
        screen->save();
        QCOMPARE(toastText(screen), QStringLiteral("Seleccione unidad"));
        choose(screen->unidadBox(), 1);
        screen->setTipo(QStringLiteral("Compuesto"));
        screen->agregarComponenteButton()->click();
        screen->save();
        // Rows are counted from 1 in messages to the user, though the request numbers them from 0.
        QCOMPARE(toastText(screen), QStringLiteral("Componente sin ingrediente en fila 1"));
        screen->componentes()->choose(0, 1);
        screen->save();
        // A quantity left blank is refused with the same words as one that is not above zero.
        QCOMPARE(toastText(screen), QStringLiteral("Cantidad inválida (>0) en fila 1"));
        screen->componentes()->removeButton(0)->click();
        QTRY_COMPARE(screen->componentes()->count(), 0);
        QVERIFY(!screen->componentes()->emptyLabel()->isHidden());
        // Gives a request sent by mistake time to reach the backend; counting at once could find
        // zero too early.
        QTest::qWait(20);
        QCOMPARE(m_bed->requestsTo("POST", "/api/ingredientes/store"), 0);
        // A refusal keeps what was typed.
        m_bed->reply("POST", "/api/ingredientes/store", 422, j(R"({"message": "El nombre ya existe."})"));
        // The type is still composed and its last row was removed, so this also shows that the
        // form lets a composed ingredient without components go to the server.
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/store"));
        QTRY_COMPARE(toastText(screen), QStringLiteral("Error al crear: El nombre ya existe."));
        QCOMPARE(screen->nombreField()->text(), QStringLiteral("Sal"));
        QVERIFY(m_moves->moves.isEmpty());
    }

    // A duplicate is a creation whose fields come from another ingredient. The test checks what is
    // copied, what is not, and that the result is posted to the route for new ingredients.
    void aDuplicateIsFilledFromItsSource()
    {
        // The components come in different shapes: the id nested in "ingrediente", the id on the
        // entry with its quantity under "pivot", and an entry without an id, which must be
        // dropped. That is why two rows are expected from three.
        FakeBackend::ScriptedReply source = FakeBackend::json(200, j(R"({
            "id": 7, "nombre": "Masa", "tipo": "Compuesto", "unidades": {"id": 3, "nombre": "Litro"},
            "sucursales": [{"sucursal_id": 2, "existencias": 9, "stock_minimo": 5, "cantidad_lote": "3"}],
            "componentes": [{"ingrediente": {"id": 1}, "cantidad": 2}, {"id": 2, "pivot": {"cantidad": 0.5}},
                            {"nombre": "sin id"}]})"));
        // The delay leaves time to see the form while the source is still being read, when saving
        // must be off.
        source.delay = 150ms;
        m_bed->backend.script("GET", "/api/ingredientes/7", source);
        auto *screen = openCreate(7);
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Duplicar Ingrediente"));
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(screen->form()->saveAction()->isEnabled());
        QCOMPARE(screen->nombreField()->text(), QStringLiteral("Masa + Copia"));
        QCOMPARE(screen->tipo(), QStringLiteral("Compuesto"));
        // The source has 9 in stock in its branch and the copy starts at 0: the minimum and the
        // batch are settings worth copying, the stock is not.
        QCOMPARE(screen->existenciasField()->text(), QStringLiteral("0"));
        // Numbers are put in the fields with a decimal, whether the reply gave the number 5 or the
        // string "3".
        QCOMPARE(screen->stockMinimoField()->text(), QStringLiteral("5.0"));
        QCOMPARE(screen->cantidadLoteField()->text(), QStringLiteral("3.0"));
        QTRY_COMPARE(screen->unidadBox()->currentText(), QStringLiteral("Litro"));
        // The source's one branch has id 2, so the forms' usual first branch must give way to it,
        // both for the batch and for the components.
        QTRY_COMPARE(screen->sucursalLoteBox()->currentText(), QStringLiteral("Sucursal Norte"));
        QCOMPARE(screen->sucursalComponentesBox()->currentText(), QStringLiteral("Sucursal Norte"));
        QCOMPARE(screen->componentes()->count(), 2);
        QCOMPARE(screen->componentes()->quantityField(0)->text(), QStringLiteral("2.0"));
        QCOMPARE(screen->componentes()->quantityField(1)->text(), QStringLiteral("0.5"));
        // The options of the source's branch were asked for.
        QTRY_VERIFY(m_bed->requestsTo("GET", "/api/ingredientes") >= 1);
        // An empty object is enough as a reply, since the screen needs nothing from it to finish.
        m_bed->reply("POST", "/api/ingredientes/store", 201, j(R"({})"));
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/store"));
        QCOMPARE(partsOf(lastPost(*m_bed)),
            QStringList({ "nombre=Masa + Copia", "unidad_id=3", "tipo=Compuesto", "componentes[0][ingrediente_id]=1",
                "componentes[0][cantidad]=2.0", "componentes[1][ingrediente_id]=2", "componentes[1][cantidad]=0.5",
                "sucursal_id=2", "cantidad_lote=3.0", "stock_minimo=5.0" }));
    }

    // Takes one edit screen through three saves: the minimum alone, the batch alone and then the
    // main one. The first two reload the record and stay on the screen, and the last one leaves
    // it.
    void anEditSavesTheWholeIngredientOrOneBranch()
    {
        // Counts the reads of the record itself, so the test can wait for the reload that follows
        // a branch save.
        int reads = 0;
        m_bed->backend.setHandler(
            [&reads](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                // Returning nullopt passes other requests on to the scripted replies, which is how
                // the lists and the update route are still answered.
                if (request.method != "GET" || request.path != "/api/ingredientes/5")
                    return std::nullopt;
                ++reads;
                // The first branch has a batch and no minimum, the second a minimum and no batch.
                // A value shown for the wrong branch would therefore be noticed at once.
                return FakeBackend::json(200, j(R"({
                "id": 5, "nombre": "Salsa", "tipo": "Compuesto", "unidad_id": 2,
                "sucursales": [{"sucursal": {"id": 1, "nombre": "Casa Matriz"}, "existencias": 4, "cantidad_lote": 2},
                               {"sucursal": {"id": 2, "nombre": "Sucursal Norte"}, "existencias": "1234.5", "stock_minimo": "3"}],
                "componentes": [{"ingrediente_id": 1, "cantidad": "1,5"}, {"ingrediente": {"id": 9}, "pivot": {"cantidad": 2}}]})"));
            });
        m_bed->reply("POST", "/api/ingredientes/update/5", 200, j(R"({"message": "ok"})"));
        auto *screen = openEdit(5);
        QTRY_VERIFY(screen->loaded());
        QVERIFY(!screen->isBusy());
        QCOMPARE(screen->nombreField()->text(), QStringLiteral("Salsa"));
        QCOMPARE(screen->unidadBox()->currentText(), QStringLiteral("Libra"));
        // Both fields start with the first branch: its batch is 2 and it has no stored minimum, so
        // that field stays empty instead of showing 0.
        QCOMPARE(screen->cantidadLoteField()->text(), QStringLiteral("2.0"));
        QCOMPARE(screen->stockMinimoField()->text(), QString());
        // In the list a missing minimum does read 0, and "1234.5" is grouped as "1,234.5".
        QCOMPARE(screen->stockLines(),
            QStringList(
                { "Casa Matriz Existencias: 4 | Umbral: 0", "Sucursal Norte Existencias: 1,234.5 | Umbral: 3" }));
        // Choosing index 2 narrows the two stock lines to one.
        choose(screen->filtroStocksBox(), 2);
        QCOMPARE(screen->stockLines().size(), 1);
        // A branch's stored minimum fills its field.
        choose(screen->sucursalMinimoBox(), 1);
        QCOMPARE(screen->stockMinimoField()->text(), QStringLiteral("3.0"));

        // A negative minimum is refused here; an empty one goes as 0.0, alone.
        screen->stockMinimoField()->setText(QStringLiteral("-1"));
        screen->guardarStockMinimo();
        QCOMPARE(toastText(screen), QStringLiteral("Umbral mínimo inválido (>=0)"));
        screen->stockMinimoField()->clear();
        // Typed but not saved, to show two things: saving a branch value does not send it, and the
        // reload that follows replaces it.
        screen->nombreField()->setText(QStringLiteral("Sin guardar"));
        screen->guardarStockMinimo();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/update/5"));
        QCOMPARE(partsOf(lastPost(*m_bed)), QStringList({ "sucursal_id=2", "stock_minimo=0.0" }));
        // One read when the screen opened and one after the save. Waiting for it keeps the checks
        // below from looking at the old fields.
        QTRY_COMPARE(reads, 2);
        QTRY_VERIFY(!screen->isBusy());
        // The reload brings back the stored name.
        QCOMPARE(screen->nombreField()->text(), QStringLiteral("Salsa"));
        // The reload refills the fields but must keep the chosen branch, or the next save of a
        // minimum would go to another one.
        QCOMPARE(screen->sucursalMinimoBox()->currentText(), QStringLiteral("Sucursal Norte"));

        screen->cantidadLoteField()->setText(QStringLiteral("2,5"));
        screen->guardarCantidadLote();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/update/5", 2));
        // The batch has its own branch box, still on branch 1 while the minimum's box is on 2, so
        // each save must read its own box.
        QCOMPARE(partsOf(lastPost(*m_bed)), QStringList({ "sucursal_id=1", "cantidad_lote=2.5" }));
        QTRY_COMPARE(reads, 3);
        QTRY_VERIFY(!screen->isBusy());

        // The main save: name, unit, type and the components, nothing of a branch.
        screen->nombreField()->setText(QStringLiteral("Salsa roja"));
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/update/5", 3));
        // The component quantities were read from the string "1,5" and from a "pivot" object, and
        // both go back as plain decimals.
        QCOMPARE(partsOf(lastPost(*m_bed)),
            QStringList({ "nombre=Salsa roja", "unidad_id=2", "tipo=Compuesto", "componentes[0][ingrediente_id]=1",
                "componentes[0][cantidad]=1.5", "componentes[1][ingrediente_id]=9", "componentes[1][cantidad]=2.0" }));
        // The list holds this one move, so the two branch saves before it did not leave the
        // screen.
        QTRY_COMPARE(m_moves->moves, QStringList({ "replace /ingredientes" }));
        QCOMPARE(toastText(screen), QStringLiteral("Ingrediente actualizado"));
    }

    // The type is changed to simple before a save that the server refuses. The components must be
    // left out of the request but stay in the form, so that nothing is lost if the user changes
    // the type back.
    void aRefusedEditSaysWhyAndASimpleSendsNoComponents()
    {
        m_bed->reply(
            "GET", "/api/ingredientes/5", 200, j(R"({"id": 5, "nombre": "Sal", "tipo": "Compuesto", "unidad_id": 2,
                  "componentes": [{"ingrediente_id": 1, "cantidad": 1}]})"));
        // This reply has no "message", so the text of the toast has to come from the first entry
        // under "errors".
        m_bed->reply(
            "POST", "/api/ingredientes/update/5", 422, j(R"({"errors": {"unidad_id": ["La unidad no existe."]}})"));
        auto *screen = openEdit(5);
        QTRY_VERIFY(screen->loaded());
        screen->setTipo(QStringLiteral("Simple"));
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/update/5"));
        QCOMPARE(partsOf(lastPost(*m_bed)), QStringList({ "nombre=Sal", "unidad_id=2", "tipo=Simple" }));
        QTRY_COMPARE(toastText(screen), QStringLiteral("La unidad no existe."));
        QVERIFY(!screen->isBusy());
        QVERIFY(m_moves->moves.isEmpty());
        QCOMPARE(screen->componentes()->count(), 1);
    }

    // After a failed read the form holds no stored values, and saving it would overwrite the
    // record with blanks. Neither the main save nor the one for the minimum may send anything.
    void anEditThatCouldNotReadCannotSave()
    {
        m_bed->reply("GET", "/api/ingredientes/5", 500, j(R"({"message": "Caído"})"));
        auto *screen = openEdit(5);
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(toastText(screen).startsWith(QStringLiteral("Error cargando ingrediente: ")));
        // A name and a unit are filled in so that the ordinary checks for missing input cannot be
        // what stops the save.
        screen->nombreField()->setText(QStringLiteral("Algo"));
        choose(screen->unidadBox(), 0);
        screen->save();
        screen->guardarStockMinimo();
        QTest::qWait(30);
        QCOMPARE(m_bed->requestsTo("POST", "/api/ingredientes/update/5"), 0);
    }

    // Shows a composed ingredient, transfers some of its stock and expects the screen to read the
    // record again rather than work out the new figures itself.
    void theDetailShowsItsCardsAndReloadsAfterATransfer()
    {
        // Answers the first read alone; the reply scripted after it answers the reload. The stock
        // goes from 12 to 7, which fits the 5 transferred below.
        m_bed->backend.scriptOnce("GET", "/api/ingredientes/4",
            FakeBackend::json(200, j(R"({"id": 4, "nombre": "Masa", "tipo": "Compuesto", "unidad_id": 2,
                "sucursales": [{"sucursal_id": 1, "ingrediente_id": 4, "sucursal": {"nombre": "Casa Matriz"}, "existencias": 12},
                               {"sucursal_id": 2, "ingrediente_id": 4}],
                "componentes": [{"ingrediente": {"nombre": "Harina", "unidades": {"simbolo": "kg"}}, "pivot": {"cantidad": 2.5}},
                                {"nombre": "Sal", "unidades": {"nombre": "Libra"}}]})")));
        m_bed->reply("GET", "/api/ingredientes/4", 200, j(R"({"id": 4, "nombre": "Masa", "tipo": "Compuesto",
                  "sucursales": [{"sucursal_id": 1, "sucursal": {"nombre": "Casa Matriz"}, "existencias": 7}]})"));
        m_bed->reply("POST", "/api/ingredientes/transferir", 200, j(R"({"message": "ok"})"));
        auto *screen = new VerIngredienteScreen(
            service(), std::make_shared<ProductosService>(m_bed->client), m_bed->session.get(), 4, Navigator(m_moves));
        show(screen);
        // There is nothing to duplicate until the record has been read, so the action appears
        // together with the content.
        QVERIFY(!screen->duplicarAction()->isVisible());
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(screen->duplicarAction()->isVisible());
        const QStringList texts = labelsOf(screen->content());
        // The second branch has neither name nor stock, giving "-" and "0". A component shows its
        // unit's symbol if there is one and otherwise its name, and a missing quantity gives "-
        // Libra".
        for (const char *expected : { "Masa", "Stocks por Sucursal", "Casa Matriz", "12", "-", "0", "Componentes",
                 "Harina", "2.5 kg", "Sal", "- Libra" })
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // The record has a unit_id of 2 but no unit object, and the screen shows "-" rather than
        // looking the name up.
        QVERIFY(texts.contains(QStringLiteral("<b>Unidad: </b>-")));
        QVERIFY(screen->content()->findChild<QPushButton *>(QStringLiteral("transferir1")));

        // The argument is the row of the stock list; row 0 is "Casa Matriz", which becomes the
        // origin in the body below.
        screen->transferir(0);
        auto *dialog = screen->findChild<TransferIngredientDialog *>();
        QVERIFY(dialog);
        // Two branches are known and the origin is not offered as its own destination, so one is
        // left, with id 2.
        QCOMPARE(dialog->destinationBox()->count(), 1);
        dialog->destinationBox()->setCurrentIndex(0);
        dialog->quantityField()->setText(QStringLiteral("5"));
        dialog->transfer();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/transferir"));
        QCOMPARE(postedBody(*m_bed),
            QStringLiteral(R"({"ingrediente_id":4,"sucursal_origen_id":1,"sucursal_destino_id":2,"cantidad":5.0})"));
        // The new figure can come only from the second scripted reply, so finding it proves that
        // the reload happened.
        QTRY_VERIFY(labelsOf(screen->content()).contains(QStringLiteral("7")));
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        // The reloaded record has no components left to show.
        QVERIFY(labelsOf(screen->content()).contains(QStringLiteral("Sin componentes")));

        screen->duplicarAction()->trigger();
        QCOMPARE(m_moves->moves, QStringList({ "replace /ingredientes/nuevo?duplicar=4" }));
    }

    void aSimpleDetailHasNoComponentsAndAMissingOneSaysSo()
    {
        m_bed->reply("GET", "/api/ingredientes/4", 200, j(R"({"id": 4, "nombre": "Sal", "tipo": "Simple"})"));
        auto *screen = new VerIngredienteScreen(
            service(), std::make_shared<ProductosService>(m_bed->client), m_bed->session.get(), 4, Navigator(m_moves));
        show(screen);
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QStringList texts = labelsOf(screen->content());
        // The lookup in the list matches whole texts, so this asks for the heading itself: a
        // simple ingredient has no such card, not even an empty one.
        QVERIFY(!texts.contains(QStringLiteral("Componentes")));
        QVERIFY(texts.contains(QStringLiteral("Sin stocks registrados")));

        m_bed->reply("GET", "/api/ingredientes/6", 404, j(R"({"message": "No encontrado."})"));
        auto *missing = new VerIngredienteScreen(
            service(), std::make_shared<ProductosService>(m_bed->client), m_bed->session.get(), 6, Navigator(m_moves));
        // show() destroys the screen opened before, so the first pointer must not be used from
        // here on.
        show(missing);
        QTRY_COMPARE(missing->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(!missing->duplicarAction()->isVisible());
    }

    // Works out the stock after each movement from today's figure. The rows run from newest to
    // oldest, so the first one shows the branch's current stock and each older row undoes the
    // movement above it.
    void theLedgerShowsTheStockAfterEachMovement()
    {
        m_bed->reply("GET", "/api/ingredientes/3/movimientos", 200, j(R"({
            "ingrediente": {"nombre": "Harina", "tipo": "Simple", "unidad": "Libra", "existencias_total": 12.5,
                "sucursales": [{"sucursal_id": 1, "sucursal": {"nombre": "Casa Matriz"}, "existencias": 10},
                               {"sucursal_id": 2, "existencias": "2.5"}]},
            "resumen": {"total_movimientos": 3, "total_entradas": 13, "total_salidas": "3"},
            "data": [{"sucursal": "Casa Matriz", "tipo": "Compra", "entrada": 5, "fecha_hora": "2024-03-01T18:30:00Z"},
                     {"sucursal": "Casa Matriz", "tipo": "Ajuste", "salida": 3, "notas": "  "},
                     {"sucursal": "Casa Matriz", "tipo": "Compra", "entrada": 8, "usuario": "Ana"}]})"));
        auto *screen = new MovimientosIngredienteScreen(service(), 3, Navigator(m_moves));
        show(screen);
        // An adjustment needs the ingredient and its branches, so the button stays off until they
        // have been read.
        QVERIFY(!screen->ajusteButton()->isEnabled());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->nombreLabel()->text(), QStringLiteral("Harina"));
        // Whole numbers are shown without decimals and others with two: 12.5 becomes "12.50",
        // while the 3 movements stay "3".
        QCOMPARE(screen->resumenLabel()->text(),
            QStringLiteral("Tipo: Simple    Unidad: Libra    Stock total: 12.50    Movimientos: 3"));
        QCOMPARE(screen->entradasLabel()->text(), QStringLiteral("13\nEntradas"));
        // A branch without a name is called "Sucursal", and its stock is accepted as a string.
        QCOMPARE(screen->chipTexts(), QStringList({ "Casa Matriz: 10", "Sucursal: 2.50" }));
        QVERIFY(screen->ajusteButton()->isEnabled());
        JsonTableModel *model = screen->model();
        QCOMPARE(model->rowCount(), 3);
        const QStringList resulting = { model->text(0, 9), model->text(1, 9), model->text(2, 9) };
        // The branch now has 10. Before the entry of 5 it had 10 - 5 = 5, and before the exit of 3
        // it had 5 + 3 = 8.
        QCOMPARE(resulting, QStringList({ "10", "5", "8" }));
        // The time 18:30 in UTC is shown as 12:30 PM, six hours behind, with the day before the
        // month.
        QCOMPARE(model->text(0, 10), QStringLiteral("01/03/2024 12:30 PM"));
        // This movement has notes of blanks only and several missing values, and such cells show a
        // dash.
        QCOMPARE(model->text(1, 11), QStringLiteral("-"));
        QCOMPARE(model->text(1, 3), QStringLiteral("-"));

        // The table from 1180 wide in "auto", whatever the width in the other two.
        screen->resize(1180 + 40, 700);
        QTRY_COMPARE(screen->showing(), QStringLiteral("tabla"));
        // This gives 1159, below the limit, after 1220 above it. The view follows the resize
        // through events, so the checks after a resize wait.
        screen->resize(1179 - 20, 700);
        QTRY_COMPARE(screen->showing(), QStringLiteral("tarjetas"));
        // At this width "auto" shows cards, so a table here proves that an explicit choice
        // overrides the width. The same is tried the other way round at 1400.
        screen->setVista(QStringLiteral("tabla"));
        QCOMPARE(screen->showing(), QStringLiteral("tabla"));
        screen->resize(1400, 700);
        screen->setVista(QStringLiteral("movil"));
        QTRY_COMPARE(screen->showing(), QStringLiteral("tarjetas"));
    }

    // A reply without the ingredient is still a valid empty ledger: the name falls back to the id,
    // the chips say there is no stock, and the adjustment stays off for want of a branch.
    void aLedgerWithoutRecordOffersNoAdjustment()
    {
        m_bed->reply("GET", "/api/ingredientes/3/movimientos", 200, j(R"({"data": []})"));
        auto *screen = new MovimientosIngredienteScreen(service(), 3, Navigator(m_moves));
        show(screen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->showing(), QStringLiteral("vacio"));
        QCOMPARE(screen->nombreLabel()->text(), QStringLiteral("Ingrediente #3"));
        QCOMPARE(screen->chipTexts(), QStringList({ "Sin sucursales con stock registradas." }));
        QVERIFY(!screen->ajusteButton()->isEnabled());
        // A bare array is not accepted as a ledger. It has to end in the error toast and not in an
        // empty ledger.
        m_bed->reply("GET", "/api/ingredientes/3/movimientos", 200, Json::array());
        screen->refrescarButton()->click();
        QVERIFY(m_bed->waitForSettled("GET", "/api/ingredientes/3/movimientos", 2));
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Error cargando movimientos: ")));
        QVERIFY(toastText(screen).contains(QStringLiteral("Respuesta invalida del servidor")));
    }

    // Follows an adjustment from the ledger: the dialog opens with the branches already read,
    // refuses bad input, sends one request in spite of a second press, closes itself and makes the
    // ledger load again.
    void anAdjustmentIsCheckedThenSentOnceAndReloadsTheLedger()
    {
        // The second branch has its id as a string and no name. The body below must still carry
        // the number 2, and the box shows "Sucursal".
        m_bed->reply("GET", "/api/ingredientes/3/movimientos", 200, j(R"({
            "ingrediente": {"nombre": "Harina",
                "sucursales": [{"sucursal_id": 1, "sucursal": {"nombre": "Casa Matriz"}, "existencias": 12.5},
                               {"sucursal_id": "2", "existencias": 7}]},
            "data": []})"));
        FakeBackend::ScriptedReply saved = FakeBackend::json(200, j(R"({"message": "Stock ajustado."})"));
        // Holds the reply back long enough to press save again and to look at the dialog while it
        // is saving.
        saved.delay = 100ms;
        m_bed->backend.script("POST", "/api/ingredientes/3/ajustar-stock", saved);
        auto *screen = new MovimientosIngredienteScreen(service(), 3, Navigator(m_moves));
        show(screen);
        QTRY_VERIFY(screen->ajusteButton()->isEnabled());
        screen->ajusteButton()->click();
        auto *dialog = screen->findChild<IngredientStockAdjustDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->sucursalBox()->count(), 2);
        QCOMPARE(dialog->sucursalBox()->itemText(1), QStringLiteral("Sucursal"));
        QCOMPARE(dialog->stockLabel()->text(), QStringLiteral("Stock actual en sucursal: 12.50"));
        choose(dialog->sucursalBox(), 1);
        QCOMPARE(dialog->stockLabel()->text(), QStringLiteral("Stock actual en sucursal: 7"));
        // Unlike the ingredient forms, this dialog does not take a comma as the decimal mark:
        // "2,5" is refused here, and the next test sends "2.5".
        dialog->cantidadField()->setText(QStringLiteral("2,5"));
        dialog->motivoField()->setText(QStringLiteral("   "));
        dialog->guardar();
        QCOMPARE(dialog->cantidadError()->text(), QStringLiteral("Ingrese una cantidad valida"));
        QCOMPARE(dialog->motivoError()->text(), QStringLiteral("Ingrese el motivo"));
        // The branch has 7 in stock and an exit of 100 is still sent: the dialog does not compare
        // the two and leaves that to the server.
        dialog->cantidadField()->setText(QStringLiteral(" 100 "));
        dialog->salidaButton()->click();
        QCOMPARE(dialog->tipo(), QStringLiteral("salida"));
        QCOMPARE(dialog->cantidadField()->text(), QStringLiteral(" 100 "));
        dialog->motivoField()->setText(QStringLiteral(" Merma "));
        // A detail of blanks must be left out of the body, not sent as an empty string.
        dialog->detalleField()->setPlainText(QStringLiteral("   "));
        // The dialog deletes itself after a successful save. The guard turns null when that
        // happens, and the plain pointer must not be used afterwards.
        QPointer<IngredientStockAdjustDialog> guard(dialog);
        dialog->guardarButton()->click();
        // The button has already started the save, so this call must return without sending, as
        // the count of one request confirms.
        dialog->guardar();
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->cancelarButton()->isEnabled());
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/3/ajustar-stock"));
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(m_bed->requestsTo("POST", "/api/ingredientes/3/ajustar-stock"), 1);
        QCOMPARE(postedBody(*m_bed),
            QStringLiteral(R"({"sucursal_id":2,"tipo":"salida","cantidad":100.0,"motivo":"Merma"})"));
        // The first read was the opening of the ledger; the second is the reload set off by the
        // saved adjustment.
        QVERIFY(m_bed->waitForSettled("GET", "/api/ingredientes/3/movimientos", 2));
        QTRY_VERIFY(!screen->isLoading());
    }

    // Opens the dialog on its own, without the ledger, once with no branch to choose and once with
    // a server that refuses.
    void anAdjustmentWithoutBranchesOrWithARefusal()
    {
        QWidget host;
        ToastService::setMessengerHost(&host);
        host.show();
        auto *empty = new IngredientStockAdjustDialog(3, QStringLiteral("Harina"), {}, service(), Json::array(), &host);
        // The qualified call reaches QWidget's show() even if the dialog declares a member named
        // show, which would hide the inherited one.
        empty->QWidget::show();
        QCOMPARE(empty->sucursalBox()->count(), 0);
        QCOMPARE(empty->stockLabel()->text(), QStringLiteral("Stock actual en sucursal: -"));
        // Quantity and reason are valid, so the missing branch is the one thing left to refuse.
        empty->cantidadField()->setText(QStringLiteral("1"));
        empty->motivoField()->setText(QStringLiteral("Conteo"));
        empty->guardar();
        QCOMPARE(toastText(&host), QStringLiteral("Seleccione una sucursal"));
        delete empty;

        m_bed->reply("POST", "/api/ingredientes/3/ajustar-stock", 422, j(R"({"message": "Stock insuficiente."})"));
        // Counts the calls of the callback for a saved adjustment. It has to stay at 0 after a
        // refusal, or an opener would reload for nothing.
        int saved = 0;
        auto *dialog = new IngredientStockAdjustDialog(
            3, QStringLiteral("Harina"), [&saved] { ++saved; }, service(),
            j(R"([{"sucursal_id": 1, "existencias": 3}])"), &host);
        dialog->QWidget::show();
        dialog->cantidadField()->setText(QStringLiteral("2.5"));
        dialog->motivoField()->setText(QStringLiteral("Conteo"));
        dialog->detalleField()->setPlainText(QStringLiteral(" revisado "));
        dialog->guardar();
        QVERIFY(m_bed->waitForSettled("POST", "/api/ingredientes/3/ajustar-stock"));
        QTRY_COMPARE(toastText(&host), QStringLiteral("Error guardando ajuste: Stock insuficiente."));
        // No type was chosen, so the dialog's default "entrada" is sent. The detail is trimmed
        // and, having text, is included this time.
        QCOMPARE(postedBody(*m_bed),
            QStringLiteral(
                R"({"sucursal_id":1,"tipo":"entrada","cantidad":2.5,"motivo":"Conteo","detalle":"revisado"})"));
        // After a refusal the dialog stays open and is no longer saving, so the user can correct
        // the values and try again.
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isSaving());
        QCOMPARE(saved, 0);
        delete dialog;
    }

private:
    // Makes a new service for each caller, all over the one client of the current backend, so the
    // recorded requests end up in the same place.
    std::shared_ptr<IngredientesService> service() { return std::make_shared<IngredientesService>(m_bed->client); }
    // Takes ownership of the screen and destroys the one before it. It also makes the screen the
    // toast host, which is why the tests read toasts with toastText(screen).
    void show(QWidget *screen)
    {
        m_screen.reset(screen);
        screen->resize(1000, 700);
        ToastService::setMessengerHost(screen);
        screen->show();
    }
    // Opens a creation, or a duplicate when given the id of the source. The returned pointer does
    // not own the screen: m_screen does, and it stays valid until the next show() or cleanup().
    CrearIngredienteScreen *openCreate(std::optional<qint64> duplicar)
    {
        auto *screen = new CrearIngredienteScreen(
            service(), std::make_shared<ProductosService>(m_bed->client), duplicar, Navigator(m_moves));
        show(screen);
        return screen;
    }
    EditarIngredienteScreen *openEdit(qint64 id)
    {
        auto *screen = new EditarIngredienteScreen(
            service(), std::make_shared<ProductosService>(m_bed->client), id, Navigator(m_moves));
        show(screen);
        return screen;
    }
    // Collects the text of each label at any depth, hidden ones included. Tests look for whole
    // texts in it, so a label holding more than the expected text does not match.
    static QStringList labelsOf(QWidget *widget)
    {
        QStringList texts;
        for (QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    // Members are destroyed in reverse order, so even if cleanup() did not run, the screen would
    // go before the backend it uses.
    std::unique_ptr<Testbed> m_bed;
    std::unique_ptr<QWidget> m_screen;
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
// Hands the class to the test runner. As with other Q_OBJECT classes defined in a .cpp file, the
// .moc include that follows is needed for the program to link.
MARVA_TEST_MAIN(TestIngredientesForms)
#include "test_ingredientes_forms.moc"
