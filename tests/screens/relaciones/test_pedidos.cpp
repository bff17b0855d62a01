// The order module: the body it saves, the lines editor with its estimated
// total, the list's query and cells, the edit form sending stored lines with
// their ids, a failed read that saves nothing, and the detail with its lines.
#include "screens/relaciones/pedido_lineas.h"
#include "screens/relaciones/pedidos_screens.h"
#include "services/pedidos_service.h"
#include "support/screen_host.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The form holds the lines editor as its "detalles" field. qobject_cast gives null if that field
// is missing or of another class, and the tests use the result unchecked, so this suits only the
// create and edit order forms.
PedidoLineas *lineasOf(ModuleFormScreen &screen)
{
    return qobject_cast<PedidoLineas *>(screen.field(QStringLiteral("detalles")));
}

QLineEdit *pedidoLineOf(ModuleFormScreen &screen, const char *key)
{
    // An unchecked cast: the key has to name a field that really is a QLineEdit, as "fecha" is.
    // With "detalles" it would yield a wrongly typed pointer instead of null.
    return static_cast<QLineEdit *>(screen.field(QString::fromLatin1(key)));
}

// Replaces what a box holds the way a user does.
void type(QLineEdit *box, const QString &text)
{
    // The first key replaces the selection. Without it "2" would join the "1.0" already in the
    // box. An empty text sends no key and so leaves the box as it was.
    box->selectAll();
    QTest::keyClicks(box, text);
}

// The backend writes a line's decimals as texts; the second line comes as numbers.
const char *const pedidoGuardado = R"({"pedido": {"id": 7, "fecha": "2024-03-07 10:15:00", "estado": "pendiente",
    "detalles": [{"id": 3, "producto_id": 9, "cantidad": "2.00", "precio": "25.00"},
                 {"id": 4, "producto_id": 5, "cantidad": 1.5, "precio": 10}]}})";

} // namespace

// One signed-in host serves every test here. A test scripts its replies first, then builds a
// screen, since the screens that load do so by themselves, and then waits for a settled request or
// a state before it reads anything.
class TestPedidos : public QObject {
    Q_OBJECT
private slots:
    // Runs once, so the admin session is shared; the test that needs fewer permissions builds a
    // Testbed of its own instead of changing this one.
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    // Qt Test calls this before each test function and again before each data row, so rows of the
    // same test do not build on one another.
    void init() { m_host.startTest(); }

    void buildsTheSavedBody_data()
    {
        // The column names are the link to QFETCH and QTEST in the test of the same name; renaming
        // one here means renaming it there too.
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("lineas");
        QTest::addColumn<QString>("body");
        // Blanks around the date are trimmed. A state of blanks is still sent, as an empty text,
        // while an empty list of lines drops its key altogether.
        QTest::addRow("no lines: no \"detalles\"") << " 2024-03-05 "
                                                   << "  "
                                                   << "[]"
                                                   << R"({"fecha":"2024-03-05","estado":""})";
        // The "id" key is what tells a stored line from a new one. A line without a product keeps
        // its key with null, and whole decimals keep their ".0".
        QTest::addRow("a stored line with its id, a new one without")
            << "2024-03-07 10:15:00"
            << " pendiente "
            << R"([{"id":3,"producto_id":9,"cantidad":2.0,"precio":25.0},)"
               R"({"producto_id":null,"cantidad":1.0,"precio":0.0}])"
            << R"({"fecha":"2024-03-07 10:15:00","estado":"pendiente","detalles":[)"
               R"({"id":3,"producto_id":9,"cantidad":2.0,"precio":25.0},)"
               R"({"producto_id":null,"cantidad":1.0,"precio":0.0}]})";
    }
    void buildsTheSavedBody()
    {
        QFETCH(QString, fecha);
        QFETCH(QString, estado);
        QFETCH(QString, lineas);
        ModuleValues values;
        values.set(QStringLiteral("fecha"), fecha);
        values.set(QStringLiteral("estado"), estado);
        // The lines travel through the form's values as one JSON text, the same shape that
        // PedidoLineas::lineas() returns.
        values.set(QStringLiteral("detalles"), lineas);
        // The comparison is on the dumped text, so the order of the keys and the way numbers are
        // written count as well as the values.
        QTEST(QString::fromUtf8(dumpJson(pedidos::cuerpo(values))), "body");
    }

    void writesALineNumberWithADecimalPlace_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole") << 1.0 << "1.0";
        QTest::addRow("zero") << 0.0 << "0.0";
        QTest::addRow("a half") << 12.5 << "12.5";
        // A general shortest format would turn this into "1e+06"; the plain digits and the ".0"
        // both have to be there.
        QTest::addRow("a million, not in exponent form") << 1e6 << "1000000.0";
        // The fewest digits that read back as the same double, not 0.10000000000000001.
        QTest::addRow("shortest form") << 0.1 << "0.1";
    }
    void writesALineNumberWithADecimalPlace()
    {
        QFETCH(double, value);
        QTEST(pedidos::decimalText(value), "text");
    }

    void editsTheLinesWithTheirEstimatedTotal()
    {
        PedidoLineas lineas(QStringLiteral("Detalles (opcional)"));
        // The editor is never shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(lineas.total()->isHidden()); // no line, no total
        for (int i = 0; i < 3; ++i)
            lineas.agregar()->click();
        QCOMPARE(lineas.count(), 3);
        // A fresh line starts with quantity 1 and price 0, so it adds nothing to the total until a
        // price is typed.
        QCOMPARE(lineas.cantidad(0)->text(), QStringLiteral("1.0"));
        QCOMPARE(lineas.precio(0)->text(), QStringLiteral("0.0"));
        QVERIFY(!lineas.total()->isHidden());

        type(lineas.precio(0), QStringLiteral("15.5"));
        type(lineas.cantidad(0), QStringLiteral("2"));
        // 2 × 15.5 = 31; the two untouched lines add 1 × 0 each.
        QCOMPARE(lineas.total()->text(), QStringLiteral("Total estimado: L. 31.00"));
        type(lineas.cantidad(1), QStringLiteral("3"));
        type(lineas.precio(1), QStringLiteral("abc")); // no number: 0
        type(lineas.cantidad(2), QStringLiteral("4"));
        type(lineas.precio(2), QStringLiteral("0.25"));
        // 31 from the first line, 3 × 0 for the price that is no number, and 4 × 0.25 = 1, which
        // makes 32.
        QCOMPARE(lineas.total()->text(), QStringLiteral("Total estimado: L. 32.00"));

        // The second goes; the first and the third keep their own values.
        lineas.quitar(1)->click();
        QCOMPARE(lineas.count(), 2);
        QCOMPARE(lineas.cantidad(0)->text(), QStringLiteral("2"));
        QCOMPARE(lineas.precio(1)->text(), QStringLiteral("0.25"));
        // Typing into the line that moved shows it still feeds the total: 2 × 15.5 + 4 × 1 = 35.
        type(lineas.precio(1), QStringLiteral("1"));
        QCOMPARE(lineas.total()->text(), QStringLiteral("Total estimado: L. 35.00"));
        // The typed "2" comes out as 2.0. No line has an "id", because none of them was loaded
        // from a stored order.
        QCOMPARE(lineas.lineas(),
            QStringLiteral(R"([{"producto_id":null,"cantidad":2.0,"precio":15.5},)"
                           R"({"producto_id":null,"cantidad":4.0,"precio":1.0}])"));
        // The higher index goes first, so index 0 still names the line that is left.
        lineas.quitar(1)->click();
        lineas.quitar(0)->click();
        QVERIFY(lineas.total()->isHidden());
        // No lines give an empty list, not an empty text; the saved body then leaves "detalles"
        // out.
        QCOMPARE(lineas.lineas(), QStringLiteral("[]"));
    }

    void createsWithOnePress()
    {
        m_bed.reply("POST", "/api/pedidos/store", 200,
            j(R"({"message": "Pedido creado", "data": {"id": 12, "fecha": "2024-04-01", "total": 31}})"));
        CrearPedidosScreen screen(service(), m_host.nav());
        // Only the create form calls the lines optional; the edit form's heading is plain
        // "Detalles".
        QCOMPARE(lineasOf(screen)->findChild<QLabel *>(QStringLiteral("lineasHeading"))->text(),
            QStringLiteral("Detalles (opcional)"));
        // A date of blanks counts as missing. The form reports it beside the field and no request
        // leaves.
        pedidoLineOf(screen, "fecha")->setText(QStringLiteral("   "));
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("fecha")), QStringLiteral("Requerido"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/pedidos/store"), 0);

        pedidoLineOf(screen, "fecha")->setText(QStringLiteral("2024-04-01"));
        lineasOf(screen)->agregar()->click();
        type(lineasOf(screen)->precio(0), QStringLiteral("15.5"));
        type(lineasOf(screen)->cantidad(0), QStringLiteral("2"));
        screen.form()->saveAction()->trigger();
        // The second press comes before the event loop can deliver the reply, so it meets a save
        // still under way. The single request counted below shows that it was ignored.
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/pedidos/store"));
        // The request may settle before the screen has handled its reply, so the toast is polled
        // for, not read once.
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Pedido creado"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/pedidos/store"), 1);
        // The state was never filled in and still goes as an empty text; the line has no product
        // and goes with null.
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"fecha":"2024-04-01","estado":"","detalles":[)"
                           R"({"producto_id":null,"cantidad":2.0,"precio":15.5}]})"));
        // Exactly one move, and a replacement instead of a push, so the finished form does not
        // stay behind the list in the history.
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /pedidos") });
    }

    void aRefusedCreateKeepsTheForm()
    {
        // A validation refusal carries a general message and one list per field; the toast shows
        // the general message after its own prefix.
        m_bed.reply("POST", "/api/pedidos/store", 422,
            j(R"({"message": "La fecha no es válida.", "errors": {"fecha": ["La fecha no es válida."]}})"));
        CrearPedidosScreen screen(service(), m_host.nav());
        // The form checks only that the date is not blank, so this text passes it and it is the
        // backend that refuses.
        pedidoLineOf(screen, "fecha")->setText(QStringLiteral("ayer"));
        lineasOf(screen)->agregar()->click();
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/pedidos/store"));
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al crear: La fecha no es válida."));
        // Everything typed is still there, the screen has not moved and saving is possible again,
        // so the user can correct the date and retry.
        QCOMPARE(pedidoLineOf(screen, "fecha")->text(), QStringLiteral("ayer"));
        QCOMPARE(lineasOf(screen)->count(), 1);
        QVERIFY(m_host.moves->moves.isEmpty());
        QVERIFY(screen.form()->saveAction()->isEnabled());
    }

    void editsSendingStoredLinesWithTheirIds_data()
    {
        // The column picks what the test does to the two loaded lines before it saves; a text it
        // does not know would act like "none".
        QTest::addColumn<QString>("change"); // "add", "none", "remove all"
        QTest::addColumn<QString>("body");
        // Loaded quantities and prices may be texts or numbers, but all leave as numbers: "2.00"
        // becomes 2.0 and 10 becomes 10.0.
        QTest::addRow("unchanged, a date with its time part as it came")
            << "none"
            << R"({"fecha":"2024-03-07 10:15:00","estado":"pendiente","detalles":[)"
               R"({"id":3,"producto_id":9,"cantidad":2.0,"precio":25.0},)"
               R"({"id":4,"producto_id":5,"cantidad":1.5,"precio":10.0}]})";
        QTest::addRow("a new line goes without an id")
            << "add"
            << R"({"fecha":"2024-03-07 10:15:00","estado":"pendiente","detalles":[)"
               R"({"id":3,"producto_id":9,"cantidad":2.0,"precio":25.0},)"
               R"({"id":4,"producto_id":5,"cantidad":1.5,"precio":10.0},)"
               R"({"producto_id":null,"cantidad":1.0,"precio":0.0}]})";
        // The key is left out, not sent as an empty list, the same rule as for a new order without
        // lines.
        QTest::addRow("every line removed: no \"detalles\"")
            << "remove all"
            << R"({"fecha":"2024-03-07 10:15:00","estado":"pendiente"})";
    }
    void editsSendingStoredLinesWithTheirIds()
    {
        QFETCH(QString, change);
        m_bed.reply("GET", "/api/pedidos/7", 200, j(pedidoGuardado));
        m_bed.reply("POST", "/api/pedidos/update/7", 200, j(R"({"message": "Pedido actualizado"})"));
        EditarPedidosScreen screen(service(), 7, m_host.nav());
        // Loading is asynchronous; the fields and lines hold the stored order only once the stack
        // shows its content.
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        PedidoLineas *lineas = lineasOf(screen);
        QCOMPARE(lineas->findChild<QLabel *>(QStringLiteral("lineasHeading"))->text(), QStringLiteral("Detalles"));
        QCOMPARE(pedidoLineOf(screen, "fecha")->text(), QStringLiteral("2024-03-07 10:15:00"));
        QCOMPARE(lineas->count(), 2);
        QCOMPARE(lineas->cantidad(0)->text(), QStringLiteral("2.0"));
        QCOMPARE(lineas->precio(0)->text(), QStringLiteral("25.0"));
        // 2 × 25 + 1.5 × 10 = 65, so both the texts and the numbers of the stored order were read.
        QCOMPARE(lineas->total()->text(), QStringLiteral("Total estimado: L. 65.00"));
        // Filling the form from the reply must not count as an edit, or leaving an untouched order
        // would ask for confirmation.
        QVERIFY(!screen.form()->hasChanges());
        if (change == QLatin1String("add"))
            lineas->agregar()->click();
        else if (change == QLatin1String("remove all")) {
            lineas->quitar(1)->click();
            lineas->quitar(0)->click();
        }
        // The row without changes saves too: the form posts its full body whether or not anything
        // was edited.
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/pedidos/update/7"));
        QTEST(m_bed.lastBody(), "body");
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Pedido actualizado"));
    }

    void typingInALoadedLineCountsAsAChange()
    {
        m_bed.reply("GET", "/api/pedidos/7", 200, j(pedidoGuardado));
        EditarPedidosScreen screen(service(), 7, m_host.nav());
        screen.show();
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QVERIFY(!screen.form()->hasChanges());
        // The box belongs to the lines editor, not to the form directly, so this shows that an
        // edit inside a line reaches the form's own change tracking.
        type(lineasOf(screen)->cantidad(1), QStringLiteral("3"));
        QVERIFY(screen.form()->hasChanges()); // leaving now asks
    }

    void aFailedReadSavesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addRow("the backend fails") << 500 << R"({"message": "caído"})";
        // A status of 200 is not enough: a reply whose lines cannot be read fails the load just as
        // an error status does.
        QTest::addRow("lines that are no list") << 200 << R"({"id": 7, "fecha": "2024-03-07", "detalles": "dos"})";
        // Stricter than the editor, where a text that is no number counts as 0. Here that would
        // put a false quantity on the form, ready to be saved over the stored one.
        QTest::addRow("a quantity that is no number")
            << 200 << R"({"id": 7, "fecha": "2024-03-07", "detalles": [{"id": 3, "cantidad": "dos", "precio": 1}]})";
    }
    void aFailedReadSavesNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/pedidos/7", status, j(reply.toStdString()));
        EditarPedidosScreen screen(service(), 7, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        // Only the prefix is compared, because the rest depends on which of the three failures
        // happened.
        QVERIFY(screen.stack()->failureMessage().startsWith(QStringLiteral("Error al cargar: ")));
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al cargar: ")));
        // The save action is triggered although the load failed. It must do nothing, since the
        // form holds none of the stored order.
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("GET", "/api/pedidos/7"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/pedidos/update/7"), 0);
    }

    void listsPageByPageWithTheSearchSent()
    {
        // The rows get poorer step by step: a full one, one whose sale has no invoice number, and
        // one with nothing but its id, so the missing-value texts can be checked side by side.
        m_bed.reply("GET", "/api/pedidos", 200, j(R"({"data": [
            {"id": 1, "venta": {"id": 4, "numero_factura": "000-001-01-00000004"},
             "direccion": {"direccion": "Col. Palmira", "cliente": {"nombre": "María López"}},
             "usuario": {"name": "Ana"}, "fecha": "2024-03-05", "total": "1500", "estado": "entregado"},
            {"id": 2, "venta": {"id": 9}}, {"id": 3}],
            "current_page": 1, "last_page": 3, "total": 25})"));
        PedidosScreen screen(service(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 3);
        // Without a search the "q" key is absent, not sent empty.
        QCOMPARE(m_bed.last().rawQuery, std::string("page=1"));
        const JsonTableModel *model = screen.list()->model();
        QCOMPARE(model->text(0, 1), QStringLiteral("000-001-01-00000004"));
        QCOMPARE(model->text(1, 1), QStringLiteral("9")); // no invoice number: the sale's id
        QCOMPARE(model->text(2, 1), QStringLiteral("-")); // no sale
        QCOMPARE(model->text(0, 2), QStringLiteral("María López"));
        QCOMPARE(model->text(0, 3), QStringLiteral("Ana"));
        QCOMPARE(model->text(0, 4), QStringLiteral("Col. Palmira"));
        // The total came as the text "1500" and is still grouped and given two decimals.
        QCOMPARE(model->text(0, 6), QStringLiteral("L. 1,500.00"));
        // A missing total reads as zero money, while a missing state, in the next column, reads as
        // "-".
        QCOMPARE(model->text(2, 6), QStringLiteral("L. 0.00"));
        QCOMPARE(model->text(2, 7), QStringLiteral("-"));
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 25 pedidos"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 3"));
        QVERIFY(!screen.list()->previousButton()->isEnabled() && screen.list()->nextButton()->isEnabled());
        QVERIFY(screen.rowActionTexts().isEmpty()); // detail and edit open at their own paths
        // This is the action's own visibility, which does not depend on the screen being shown.
        QVERIFY(screen.addAction()->isVisible());

        // The search is trimmed before it is sent, blanks alone mean no search, and each new
        // search starts again at page 1.
        const QList<std::pair<QString, std::string>> searches = {
            { QStringLiteral("  entregado "), "q=entregado&page=1" },
            { QStringLiteral("   "), "page=1" },
            { QStringLiteral("pend"), "q=pend&page=1" },
        };
        for (const auto &[typed, query] : searches) {
            // Counted before the text changes, so the wait below can be met only by the request
            // that this change causes.
            const int before = m_bed.requestsTo("GET", "/api/pedidos");
            screen.list()->searchField()->setText(typed); // each change loads at once
            QVERIFY(m_bed.waitForSettled("GET", "/api/pedidos", before + 1));
            QCOMPARE(m_bed.last().rawQuery, query);
        }
        // The button is waited for because a settled request may not have been shown yet. One load
        // and three searches make four requests, so the next page is the fifth.
        QTRY_VERIFY(screen.list()->nextButton()->isEnabled());
        screen.list()->nextButton()->click();
        QVERIFY(m_bed.waitForSettled("GET", "/api/pedidos", 5));
        QCOMPARE(m_bed.last().rawQuery, std::string("q=pend&page=2")); // paging keeps the search

        // The branch control offers only "Todas" and reloads page 1; a bare list is one page.
        QCOMPARE(screen.sucursal()->count(), 1);
        QCOMPARE(screen.sucursal()->itemText(0), QStringLiteral("Todas"));
        // A bare list carries no paging fields, so the total is its own length, 2, and the pages
        // read 1 / 1.
        m_bed.reply("GET", "/api/pedidos", 200, j(R"([{"id": 1}, {"id": 2}])"));
        // With a single entry the selection cannot change, so the signal is raised directly, as
        // picking that entry would.
        screen.sucursal()->activated(0);
        QVERIFY(m_bed.waitForSettled("GET", "/api/pedidos", 6));
        QCOMPARE(m_bed.last().rawQuery, std::string("q=pend&page=1"));
        QTRY_COMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 2 pedidos"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!screen.list()->previousButton()->isEnabled() && !screen.list()->nextButton()->isEnabled());

        m_bed.reply("GET", "/api/pedidos", 500, j(R"({"message": "caído"})"));
        screen.list()->refreshAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al obtener pedidos: ")));
        QCOMPARE(screen.list()->model()->rowCount(), 2); // the page on show stays
    }

    void offersNoAddWithoutThePermission()
    {
        // A second Testbed signed in with the viewing permission alone. Service and session both
        // come from it, leaving the shared admin session untouched.
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("pedidos.ver") }));
        PedidosScreen screen(std::make_shared<PedidosService>(bed.client), bed.session.get(), m_host.nav());
        QVERIFY(!screen.addAction()->isVisible());
    }

    void showsTheOrderWithItsLines_data()
    {
        // The same order in the three shapes the screen accepts; all of them must give the same
        // cells below.
        QTest::addColumn<QString>("reply");
        QTest::addRow("wrapped") << R"({"pedido": {"id": 7, "total": 3000, "estado": "pendiente",
            "detalles": [{"producto": {"nombre": "Café molido"}, "cantidad": 2, "precio": 1500}]}})";
        QTest::addRow("plain") << R"({"id": 7, "total": 3000, "estado": "pendiente",
            "detalles": [{"producto": {"nombre": "Café molido"}, "cantidad": 2, "precio": 1500}]})";
        QTest::addRow("decimals as texts") << R"({"id": 7, "total": "3000.00", "estado": "pendiente",
            "detalles": [{"producto": {"nombre": "Café molido"}, "cantidad": "2.00", "precio": "1500.00"}]})";
    }
    void showsTheOrderWithItsLines()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/pedidos/7", 200, j(reply.toStdString()));
        VerPedidosScreen screen(service(), m_bed.session.get(), 7, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.heading()->text(), QStringLiteral("Pedido #7"));
        // None of the replies has a sale, so that row shows the dash. The card is looked up by its
        // full caption, colon and space included.
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Venta: ")), QStringLiteral("-"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Estado: ")), QStringLiteral("pendiente"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Total: ")), QStringLiteral("L. 3,000.00"));
        // The quantity drops its decimals, so "2.00" reads x2, and the last cell is the line's
        // amount: 2 × 1,500 = 3,000.
        const QStringList cells = { QStringLiteral("Café molido"), QStringLiteral("x2"), QStringLiteral("L. 1,500.00"),
            QStringLiteral("L. 3,000.00") };
        // Each cell's label has the object name "linea<row>_<column>"; this walks the four columns
        // of row 0.
        for (int column = 0; column < cells.size(); ++column)
            QCOMPARE(
                screen.below()->findChild<QLabel *>(QStringLiteral("linea0_%1").arg(column))->text(), cells[column]);
    }

    void showsAnOrderWithoutLinesOrNone()
    {
        m_bed.reply("GET", "/api/pedidos/7", 200, j(R"({"id": 7, "detalles": []})"));
        {
            VerPedidosScreen screen(service(), m_bed.session.get(), 7, m_host.nav());
            QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
            QVERIFY(screen.below()->findChild<QLabel *>(QStringLiteral("linea0_0")) == nullptr);
            // The note is looked for by its text among all the labels under the card.
            bool sinDetalles = false;
            for (const QLabel *label : screen.below()->findChildren<QLabel *>())
                sinDetalles = sinDetalles || label->text() == QLatin1String("Sin detalles");
            QVERIFY(sinDetalles);
        }
        // The inner block has destroyed the first screen by now, so only the second one can load
        // this reply and raise the toast.
        m_bed.reply("GET", "/api/pedidos/7", 404, j(R"({"message": "No encontrado"})"));
        VerPedidosScreen screen(service(), m_bed.session.get(), 7, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        // A missing order gets a message of its own in place of the backend's text, while the
        // toast keeps the general prefix.
        QCOMPARE(screen.stack()->failureMessage(), QStringLiteral("No se encontró el pedido"));
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al cargar: ")));
    }

private:
    // Each call makes a new service over the same client, so every screen's requests reach the one
    // backend the tests script.
    std::shared_ptr<PedidosService> service() { return std::make_shared<PedidosService>(m_bed.client); }
    ScreenHost m_host;
    // Refers to the bed inside the host, so it is declared after m_host: members are initialised
    // in the order they are declared.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp;
// without it the class's meta-object would be undefined at link time.
MARVA_TEST_MAIN(TestPedidos)
#include "test_pedidos.moc"
