// The returns list and the create and edit forms over scripted replies: what
// the list asks for, the annul dialog's outcomes, a return made from an
// invoiced sale, the picker's stale replies, the refusals before
// sending, one request per press, an unknown outcome, and the edit form's
// round trip.
#include "screens/common/venta_accion_dialog.h"
#include "screens/devoluciones/cliente_devolucion_dialog.h"
#include "screens/devoluciones/devolucion_form_screen.h"
#include "screens/devoluciones/devoluciones_screen.h"
#include "screens/devoluciones/venta_linea_dialog.h"
#include "services/clientes_service.h"
#include "services/devoluciones_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/confirm_dialog.h"
#include "ui/field_error_line.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

namespace {

using Items = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The result keeps the order in which the items stand in the request, and comparing two Items
// compares them pair by pair. A test that uses it therefore fixes the order of the parameters as
// well as their values.
Items queryOf(const FakeBackend::RecordedRequest &request)
{
    return request.queryItems();
}

// A standing return of the demo's sale 2 (customer 6, branch 1).
Json storedReturn(long long id)
{
    // The lines of a stored return stand under "detalle", while the bodies the forms send name
    // them "detalles". The edit form's round trip depends on both spellings. The total of 35.0
    // agrees with the single line, one unit at 35.0.
    Json r = j(R"({"sucursal_id": 1, "cliente_id": 6, "fecha": "2024-03-06", "motivo": "Producto dañado",
        "notas": "Envase roto", "estado": "Registrada", "monto_total": 35.0,
        "detalle": [{"producto_id": 3, "cantidad": 1.0, "monto_saldo": 35.0, "observacion": "Derramado"}],
        "created_at": "2024-03-06T16:00:00.000000Z"})");
    r["id"] = id;
    return r;
}

// Builds a listing that says it is complete: page 1 of 1, with the total taken from the number of
// rows. `rows` has to be an array, since size() of an object would count its keys.
Json returnsPage(const Json &rows)
{
    return Json { { "data", rows },
        { "meta", { { "current_page", 1 }, { "last_page", 1 }, { "total", rows.size() } } } };
}

// An invoiced sale of branch 1 with its sold lines, as the backend lists it
// for a return.
Json soldLines(long long id, const char *numero, const Json &lineas)
{
    // Each entry of `lineas` is read by position: line id, product id, product name, quantity,
    // unit price. The subtotal is worked out here, so [10, 1, "Café americano", 2, 25.0] gives 2 ×
    // 25.0 = 50.0. Both factors are read as double because the literals write the quantities as
    // integers.
    Json detalles = Json::array();
    for (const Json &l : lineas) {
        detalles.push_back(
            Json { { "id", l[0] }, { "producto_id", l[1] }, { "producto", { { "id", l[1] }, { "nombre", l[2] } } },
                { "cantidad", l[3] }, { "precio", l[4] }, { "subtotal", l[3].get<double>() * l[4].get<double>() } });
    }
    // The answer is a bare array holding one sale, without the "data" wrapper that returnsPage
    // puts around its rows. The helper `pick` waits for exactly one sale in the picker, so a
    // second sale here would make it fail.
    return Json::array({ Json { { "id", id }, { "numero_factura", numero }, { "fecha", "2024-03-04T16:20:00.000000Z" },
        { "detalles", detalles } } });
}

// The demo's invoiced sale 1 of María López: two Café americano and a Tres leches.
Json soldToMaria()
{
    // These numbers carry through the create tests: product 1 was sold twice at 25.0, so a line
    // may credit at most 2 units, or 50.00. Product 8 was sold once at 60.0.
    return soldLines(
        1, "000-001-01-00000001", j(R"([[10, 1, "Café americano", 2, 25.0], [11, 8, "Tres leches", 1, 60.0]])"));
}

// What a return form reads, as the backend answers it: the branches, the
// point-of-sale customers and María López's invoiced sale.
void scriptReturnForm(Testbed &bed)
{
    // Two branches are offered, and the create form must settle on the first, "Casa Matriz",
    // before createForm hands it over.
    bed.reply("GET", "/api/productos/foraneas", 200,
        j(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})"));
    // Of the four customers, "maría" matches one name, which `fill` relies on when it chooses row
    // 0. Customer 6 is the one the stored return belongs to.
    bed.reply("GET", "/api/clientes/clientesPOS", 200, j(R"({"clientes": [
        {"id": 1, "nombre": "Consumidor Final", "telefono": null, "saldo": 0},
        {"id": 2, "nombre": "María López", "dni": "0801-1985-01234", "telefono": "9876-5432", "saldo": 150.5},
        {"id": 5, "nombre": "Distribuidora El Sol", "rtn": "08019005001122", "telefono": "2234-8899", "saldo": 1200},
        {"id": 6, "nombre": "Hotel Plaza Morazán", "rtn": "08019010003344", "telefono": "2220-1100", "saldo": 35.0}]})"));
    bed.reply("GET", "/api/devoluciones/ventas", 200, soldToMaria());
    // This is the successful answer to a save. A test that wants a refusal scripts the same route
    // again after this function has run, and that later reply is the one the form receives.
    bed.reply("POST", "/api/devoluciones/store", 201, j(R"({"message": "Devolución registrada", "data": {"id": 3}})"));
}

} // namespace

// Tests of the list screen. Each test makes its own Testbed, so permissions, replies and request
// counts do not carry over; what they share is the toast host. The usual course is to sign in,
// script the replies, build the screen, wait for its first listing to settle and then act on it.
// The screen asks for its listing as soon as it is built, so the replies to that request have to
// be scripted before the constructor runs.
class TestDevolucionesScreen : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The toasts are checked by their text, so a plain widget that
    // outlives every screen serves as their host.
    void initTestCase()
    {
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    // The service lets go of the host here, while the widget still exists; m_host itself is
    // destroyed later, with the test object.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // Qt Test calls this before every test and every data row. A toast left from the row before
    // would otherwise satisfy the waits for a non-empty toastText() at once, and the wrong text
    // would be compared.
    void init() { ToastService::dismiss(); }

    // Follows the query from the opening request to one made by a changed filter. The user holds
    // the right to view and no other, which is why the button for a new return has to stay hidden
    // in both layouts.
    void asksForEveryFilterAtOpening()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("devoluciones.ver") }));
        bed.reply("GET", "/api/productos/foraneas", 200, j(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}]})"));
        Json listed = storedReturn(1);
        listed["sucursal"] = j(R"({"id": 1, "nombre": "Casa Matriz"})");
        // The two one-time replies are used up in order: the opening request gets one row, and the
        // request made by the filter gets none. The row count falling from 1 to 0 thus shows that
        // the second reply reached the table.
        bed.backend.replyOnce("GET", "/api/devoluciones", 200,
            Json { { "data", Json::array({ listed }) },
                { "meta", { { "current_page", 1 }, { "last_page", 1 }, { "total", 1 } } } });
        bed.backend.replyOnce("GET", "/api/devoluciones", 200,
            j(R"({"data": [], "meta": {"current_page": 1, "last_page": 1, "total": 0}})"));
        DevolucionesScreen screen(std::make_shared<DevolucionesService>(bed.client), bed.session.get(), nullptr);
        QVERIFY(bed.waitForSettled("GET", "/api/devoluciones"));
        // The opening query names the branch, order and state filters even at their defaults, but
        // has no "busqueda" while the search field is empty.
        QCOMPARE(queryOf(bed.backend.requestsTo("GET", "/api/devoluciones").front()),
            (Items { { "page", "1" }, { "per_page", "20" }, { "sucursal", "all" }, { "orden", "Fecha creado Desc" },
                { "estado", "all" } }));
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QCOMPARE(screen.list()->model()->text(0, 2), QStringLiteral("Casa Matriz"));
        QCOMPARE(screen.list()->model()->text(0, 6), QStringLiteral("1"));
        QVERIFY2(screen.nuevoButton()->isHidden(), "no right to create returns");
        // At this width the filters panel changes to its wide layout. The button is checked again
        // afterwards because a new arrangement must not bring back a button that was hidden for
        // want of a permission.
        screen.resize(1000, 600);
        screen.show();
        QTRY_VERIFY(screen.list()->filtersPanel()->isWide());
        QVERIFY2(screen.nuevoButton()->isHidden(), "nor once the filters stand in a row");

        // A choice takes whatever the search field holds, submitted or not.
        screen.searchField()->setText(QStringLiteral("  Envase "));
        // Setting the index from code changes the box but does not emit activated(), which Qt
        // keeps for a choice by the user. The signal is therefore emitted by hand to start the new
        // request.
        screen.estadoBox()->setCurrentIndex(2);
        emit screen.estadoBox()->activated(2);
        QVERIFY(bed.waitForSettled("GET", "/api/devoluciones", 2));
        // The typed "  Envase " goes out trimmed, between "per_page" and "sucursal", and the page
        // is 1.
        QCOMPARE(queryOf(bed.backend.requestsTo("GET", "/api/devoluciones").back()),
            (Items { { "page", "1" }, { "per_page", "20" }, { "busqueda", "Envase" }, { "sucursal", "all" },
                { "orden", "Fecha creado Desc" }, { "estado", "Anulada" } }));
        QTRY_COMPARE(screen.list()->model()->rowCount(), 0);
        QCOMPARE(screen.list()->emptyLabel()->text(), QStringLiteral("Sin devoluciones"));
    }

    void startsAnAdministratorOnTheirBranch()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin")); // the demo's administrator works at branch 1
        bed.reply("GET", "/api/productos/foraneas", 200,
            j(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})"));
        bed.reply("GET", "/api/devoluciones", 200,
            j(R"({"data": [], "meta": {"current_page": 1, "last_page": 1, "total": 0}})"));
        DevolucionesScreen screen(std::make_shared<DevolucionesService>(bed.client), bed.session.get(), nullptr);
        QVERIFY(bed.waitForSettled("GET", "/api/devoluciones"));
        // Item 2 is "sucursal", after "page" and "per_page". It already holds "1" in the first
        // request, so the list does not load all branches first and then narrow itself down.
        QCOMPARE(*queryOf(bed.backend.requestsTo("GET", "/api/devoluciones").front())[2].second, std::string("1"));
        // Two branches and the entry for all of them make three. That entry is at index 0, which
        // is why choosing index 0 below sends "all".
        QTRY_COMPARE(screen.sucursalBox()->count(), 3);
        QCOMPARE(screen.sucursalBox()->currentText(), QStringLiteral("Casa Matriz"));
        screen.sucursalBox()->setCurrentIndex(0);
        emit screen.sucursalBox()->activated(0);
        QVERIFY(bed.waitForSettled("GET", "/api/devoluciones", 2));
        QCOMPARE(*queryOf(bed.backend.requestsTo("GET", "/api/devoluciones").back())[2].second, std::string("all"));
        // On a narrow window the button waits inside the closed "Filtros" card.
        QVERIFY(!screen.nuevoButton()->isHidden());
        QCOMPARE(screen.nuevoButton()->text(), QStringLiteral("Nueva Devolución"));
        // isHidden() tells only whether the button itself was hidden, while isVisibleTo() also
        // takes in its parents up to the screen. Together they tell a button that is not permitted
        // from one that waits in a collapsed panel, and they work before the screen is shown.
        QVERIFY(!screen.nuevoButton()->isVisibleTo(&screen));
        screen.list()->filtersPanel()->setExpanded(true);
        QVERIFY(screen.nuevoButton()->isVisibleTo(&screen));
        screen.resize(1000, 600);
        screen.show();
        QTRY_COMPARE(screen.nuevoButton()->text(), QStringLiteral("Nueva"));
    }

    void greysTheButtonsOfAnAnnulledReturn()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("devoluciones.ver"), QStringLiteral("devoluciones.editar"),
            QStringLiteral("devoluciones.anular") }));
        // The state is written in capitals here although the filter sends "Anulada", so the greyed
        // buttons expected below also show that this spelling is recognised.
        Json anulada = storedReturn(3);
        anulada["estado"] = "ANULADA";
        bed.reply("GET", "/api/devoluciones", 200, returnsPage(Json::array({ storedReturn(4), anulada })));
        DevolucionesScreen screen(std::make_shared<DevolucionesService>(bed.client), bed.session.get(), nullptr);
        screen.resize(1200, 500);
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        // The checks below look for icons in the cells of column 7, so the list must have settled
        // on its table and not on cards.
        QTRY_VERIFY(!screen.list()->showsCards());
        QTableView *table = screen.list()->table();
        // Asks the delegate for the tooltip of both action icons in a row, without moving the
        // mouse. The option needs the cell's rectangle because the icon positions are worked out
        // from it. An event the delegate does not handle gives an empty string, so an old tooltip
        // still held by QToolTip is not taken for the answer.
        const auto tipsOf = [&](int row) {
            const QModelIndex cell = screen.list()->model()->index(row, 7);
            QStyleOptionViewItem option;
            option.rect = table->visualRect(cell);
            QStringList tips;
            for (int i = 0; i < 2; ++i) {
                const QPoint at = screen.list()->actionsDelegate()->actionRect(option.rect, i).center();
                QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
                tips << (screen.list()->actionsDelegate()->helpEvent(&help, table, option, cell) ? QToolTip::text()
                                                                                                 : QString());
            }
            return tips;
        };
        // The state of an annulled return is bold red; a standing one's is plain.
        const QModelIndex estadoAnulada = screen.list()->model()->index(1, 5);
        QCOMPARE(estadoAnulada.data(Qt::ForegroundRole).value<QColor>(), style_roles::color(style_roles::Tone::Danger));
        QVERIFY(estadoAnulada.data(Qt::FontRole).value<QFont>().bold());
        // An invalid FontRole means that the model gives no font for a standing return, which
        // leaves the view to use its own.
        QVERIFY(!screen.list()->model()->index(0, 5).data(Qt::FontRole).isValid());
        QCOMPARE(tipsOf(0), (QStringList { QStringLiteral("Editar"), QStringLiteral("Anular devolución") }));
        // An annulled return keeps both buttons, greyed, saying why.
        QCOMPARE(tipsOf(1), (QStringList { QStringLiteral("Devolución anulada"), QStringLiteral("Ya anulada") }));
        // A standing return's pencil is blue and its cancel icon red, as drawn.
        const QImage drawn = table->viewport()->grab().toImage();
        // Returns the colour that stands for an icon. Background, greys and softened edges have
        // little saturation, so the strongest pixel is taken to be the stroke itself. The icon's
        // rectangle indexes the grabbed image directly, which needs one image pixel for each
        // viewport unit.
        const auto inkOf = [&](int row, int i) {
            const QRect icon = screen.list()->actionsDelegate()->actionRect(
                table->visualRect(screen.list()->model()->index(row, 7)), i);
            // The most saturated pixel of the icon's square.
            QColor ink;
            for (int y = icon.top(); y <= icon.bottom(); ++y)
                for (int x = icon.left(); x <= icon.right(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (c.hsvSaturation() > ink.hsvSaturation())
                        ink = c;
                }
            return ink;
        };
        const QColor pencil = inkOf(0, 0), cancel = inkOf(0, 1);
        // The limits are loose on purpose of the comparison: a clear blue or red passes without
        // tying the test to one exact shade. On failure the message gives the colour found.
        QVERIFY2(pencil.blue() > 150 && pencil.red() < 100, qPrintable(pencil.name()));
        QVERIFY2(cancel.red() > 150 && cancel.blue() < 100, qPrintable(cancel.name()));
        QVERIFY(inkOf(1, 0).hsvSaturation() < 60); // greyed
        // and a click on them does nothing.
        const QModelIndex cell = screen.list()->model()->index(1, 7);
        const QPoint at = screen.list()->actionsDelegate()->actionRect(table->visualRect(cell), 1).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        // The short wait gives a dialog opened through the event loop time to appear before its
        // absence is checked.
        QTest::qWait(50);
        QVERIFY(!screen.findChild<VentaAccionDialog *>());
        const QModelIndex first = screen.list()->model()->index(0, 7);
        // The same click on the standing return does open the dialog. This shows that the position
        // worked out for the icon is right, so the silence of the greyed one was not a click that
        // missed.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            screen.list()->actionsDelegate()->actionRect(table->visualRect(first), 1).center());
        QTRY_VERIFY(screen.findChild<VentaAccionDialog *>());
    }

    // The rows cover how a status and body become a toast. A refusal with a 4xx status gets the
    // prefix "Error anulando devolución: ", whereas an error inside a 2xx is shown in its own
    // words. `closes` is true for a success and for an unknown outcome, since in both the listing
    // may be out of date.
    void tellsEachAnnulOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("closes"); // and the page is loaded again
        QTest::newRow("2xx") << 200 << R"({"message": "ok"})"
                             << "Devolución anulada" << true;
        QTest::newRow("2xx carrying an error") << 200 << R"({"error": "Tiene movimientos posteriores"})"
                                               << "Tiene movimientos posteriores" << false;
        QTest::newRow("4xx with a message") << 422 << R"({"message": "Ya fue anulada"})"
                                            << "Error anulando devolución: Ya fue anulada" << false;
        // The refusal's own words go "error" first, then "message", then the first of "errors".
        QTest::newRow("4xx with an error and a message")
            << 422 << R"({"message": "The given data was invalid.", "error": "  Tiene movimientos posteriores  "})"
            << "Error anulando devolución: Tiene movimientos posteriores" << false;
        // An "error" made of spaces counts as missing, so the choice moves on to "message", which
        // is trimmed: " Ya fue anulada " is shown as "Ya fue anulada".
        QTest::newRow("4xx with a blank error and a message")
            << 400 << R"({"error": "  ", "message": " Ya fue anulada "})"
            << "Error anulando devolución: Ya fue anulada" << false;
        QTest::newRow("4xx with only errors") << 422 << R"({"errors": {"id": ["No existe la devolución"]}})"
                                              << "Error anulando devolución: No existe la devolución" << false;
        // With an empty object there is nothing to quote, and the screen's own sentence follows
        // the prefix.
        QTest::newRow("4xx without words") << 409 << R"({})"
                                           << "Error anulando devolución: No se pudo anular la devolución" << false;
        // It may be annulled: the dialog closes on a reloaded page.
        QTest::newRow("gateway time-out") << 504 << R"({"message": "Gateway Time-out"})"
                                          << "No llegó la confirmación del servidor y la devolución pudo haberse "
                                             "anulado: revisa la lista de devoluciones antes de intentarlo de nuevo."
                                          << true;
    }
    // Drives the dialog through one annulment for each data row. Closing and reloading go
    // together: a refusal leaves the dialog open for another try and the list untouched.
    void tellsEachAnnulOutcome()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.reply("GET", "/api/devoluciones", 200, returnsPage(Json::array({ storedReturn(4) })));
        DevolucionesScreen screen(std::make_shared<DevolucionesService>(bed.client), bed.session.get(), nullptr);
        QVERIFY(bed.waitForSettled("GET", "/api/devoluciones"));
        bed.reply("POST", "/api/devoluciones/anular/4", status, j(body.toStdString()));

        // The dialog may be deleted once it closes. The QPointer then becomes null, so the later
        // checks can still ask about it.
        QPointer<VentaAccionDialog> dialog = screen.showAnularModal(4);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Anular devolución #4"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(!dialog->confirmButton()->isEnabled() && !dialog->closeButton()->isEnabled());
        // The second click meets a disabled button. Its effect is checked further down, where the
        // count of annul requests must be 1.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Escape while the request is on its way keeps the dialog: its outcome is still to be told.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(bed.waitForSettled("POST", "/api/devoluciones/anular/4"));
        QTRY_VERIFY(!toastText().isEmpty());
        QTEST(toastText(), "toast");
        QCOMPARE(bed.requestsTo("POST", "/api/devoluciones/anular/4"), 1);
        QFETCH(bool, closes);
        // Read once, without retrying: by the time the toast can be seen, the dialog must already
        // have closed or be staying open.
        QCOMPARE(dialog && dialog->isVisible(), !closes);
        if (closes) {
            QVERIFY(bed.waitForSettled("GET", "/api/devoluciones", 2));
        } else {
            QVERIFY(dialog->confirmButton()->isEnabled());
            // Waits a moment so that an unwanted reload would be recorded, then expects the
            // opening request to be the only one.
            QTest::qWait(50);
            QCOMPARE(bed.requestsTo("GET", "/api/devoluciones"), 1);
        }
    }

private:
    // Must outlive the tests, since the toast service is given a plain pointer to it.
    std::unique_ptr<QWidget> m_host;
};

// Tests of the create and edit forms. Most share m_bed, which is signed in once and scripted
// afresh before each test; the time-out test makes its own because it needs a short limit. The
// helpers at the end form a chain: createForm waits for branches and customers, `fill` chooses a
// customer and, through `pick`, a sold line, and typeQuantity edits it. A sale can be picked only
// after a customer is chosen, so this order matters.
class TestDevolucionForms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_bed.signInAs("admin"));
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init()
    {
        // The reset comes first, since the replies scripted below must survive it. It also starts
        // the request counts anew, on which the checks for exactly one or no request rest.
        m_bed.reset();
        // Removes the handler that the search test installs, which would otherwise go on answering
        // in later tests.
        m_bed.backend.setHandler({});
        scriptReturnForm(m_bed);
        ToastService::dismiss();
    }

    // Follows one line from the picker to the body sent. A picked line starts with one unit, so
    // its amount is 25.00. Typing 5 is cut back to the 2 that were sold, and the total becomes 2 ×
    // 25.00 = 50.00.
    void createsAReturnFromAnInvoicedSale()
    {
        auto screen = createForm(m_bed);
        fill(*screen, "maría");
        QCOMPARE(screen->lines()[0].producto->text(), QStringLiteral("Café americano"));
        QCOMPARE(screen->lines()[0].monto->text(), QStringLiteral("25.00"));
        typeQuantity(*screen, 0, QStringLiteral("5"));
        QCOMPARE(screen->lines()[0].cantidad->text(), QStringLiteral("2.0"));
        QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Saldo a favor total: L. 50.00"));
        screen->lines()[0].observacion->setText(QStringLiteral("Frío"));

        // A double press sends one request.
        screen->form()->saveAction()->trigger();
        screen->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/devoluciones/store"));
        QTRY_COMPARE(toastText(), QStringLiteral("Devolución creada"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/devoluciones/store"), 1);
        const Json sent = *m_bed.backend.requestsTo("POST", "/api/devoluciones/store").front().json();
        // The body is compared as text, so the order of the keys and the form of numbers such as
        // 2.0 count too. The reason was never typed and comes from the form's starting value; the
        // notes were left empty and have no key at all.
        QCOMPARE(compact(sent),
            QStringLiteral(R"({"sucursal_id":1,"cliente_id":2,"fecha":"%1","motivo":"Producto dañado",)"
                           R"("detalles":[{"producto_id":1,"cantidad":2.0,"monto_saldo":50.0,"observacion":"Frío"}]})")
                .arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    // From a body of 800 the paired fields stand side by side (branch and
    // date; a line's three fields, its delete icon beside the product);
    // below, one under the other, what was typed kept.
    void pairsItsFieldsOnAWideBodyOnly()
    {
        auto screen = createForm(m_bed);
        screen->resize(1000, 700);
        screen->show();
        // Equal heights mean that the two fields share a row. The wait is needed because the
        // layout settles through posted events.
        QTRY_COMPARE(screen->fechaField()->mapTo(screen.get(), QPoint()).y(),
            screen->sucursalBox()->mapTo(screen.get(), QPoint()).y());
        const auto at = [&screen](QWidget *w) { return w->mapTo(screen.get(), QPoint()); };
        DevolucionFormScreen::LineWidgets line = screen->lines()[0];
        QTRY_VERIFY(line.producto->width() > 200); // laid out
        // The icon's top lies above the product field's bottom edge, so the two stand side by
        // side. The narrow layout below expects the opposite, the icon at or under that edge.
        QTRY_VERIFY(at(line.eliminar).y() < at(line.producto).y() + line.producto->height());
        QTRY_COMPARE(at(line.cantidad).y(), at(line.monto).y());
        QTRY_COMPARE(at(line.monto).y(), at(line.observacion).y());
        line.observacion->setText(QStringLiteral("Frío"));
        // setText() does not emit textEdited(), so the signal is sent by hand to make the change
        // count as typing.
        emit line.observacion->textEdited(QStringLiteral("Frío"));

        screen->resize(700, 700);
        QTRY_VERIFY(at(screen->fechaField()).y() > at(screen->sucursalBox()).y());
        // The line's widgets are fetched again after the resize, so the checks hold whether the
        // form moved the old widgets or built new ones.
        line = screen->lines()[0];
        QTRY_VERIFY(line.producto->width() > 200); // laid out
        QTRY_VERIFY(at(line.eliminar).y() >= at(line.producto).y() + line.producto->height());
        QVERIFY(at(line.monto).y() > at(line.cantidad).y());
        QVERIFY(at(line.observacion).y() > at(line.monto).y());
        QCOMPARE(line.observacion->text(), QStringLiteral("Frío"));
    }

    // Each line alone stays within the 2 units sold: the first has 2 and the second starts with 1.
    // The refusal comes from adding them up, 2 + 1 = 3, and is made at saving without a request.
    void refusesCreditingOneSoldLineTwice()
    {
        auto screen = createForm(m_bed);
        fill(*screen, "maría");
        typeQuantity(*screen, 0, QStringLiteral("2"));
        screen->agregarButton()->click();
        pick(*screen, 1, 0);
        screen->form()->saveAction()->trigger();
        QCOMPARE(toastText(), QStringLiteral("Se devuelven 3 de Café americano, pero solo se vendieron 2."));
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("POST", "/api/devoluciones/store"), 0);
        QVERIFY(screen->form()->saveAction()->isEnabled());
    }

    // The branch is already filled in when createForm returns, so the customer is what is missing.
    // Both searching for a product and saving must put the message under the same field, and
    // neither may go further.
    void asksForBranchAndCustomerFirst()
    {
        auto screen = createForm(m_bed);
        screen->buscarProducto(0);
        QCOMPARE(toastText(), QStringLiteral("Seleccione un cliente para listar sus ventas"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("cliente_id")), QStringLiteral("Seleccione un cliente"));
        QVERIFY(!screen->findChild<VentaLineaDialog *>());
        screen->form()->saveAction()->trigger();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("cliente_id")), QStringLiteral("Seleccione un cliente"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/devoluciones/store"), 0);
    }

    void showsOnlyTheLatestSearchOfSoldLines()
    {
        // Answers just the two searches of this test. Returning nullopt leaves a request to the
        // scripted replies, so the picker's opening request, which has no search text, still gets
        // María's sale.
        m_bed.backend.setHandler(
            [](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                if (request.path != "/api/devoluciones/ventas")
                    return std::nullopt;
                const bool slow = request.rawQuery.find("q=lento") != std::string::npos;
                const bool fast = request.rawQuery.find("q=rapido") != std::string::npos;
                if (!slow && !fast)
                    return std::nullopt;
                FakeBackend::ScriptedReply reply = FakeBackend::json(200,
                    Json::array({ Json { { "id", slow ? 91 : 92 }, { "numero_factura", slow ? "LENTA" : "RAPIDA" },
                        { "detalles", Json::array() } } }));
                // The first search is answered 600 ms late, so its reply would come in after that
                // of the second and could overwrite the newer result.
                if (slow)
                    reply.delay = std::chrono::milliseconds(600);
                return reply;
            });
        auto screen = createForm(m_bed);
        // Chooses the customer but no sold line, as the test opens the picker itself.
        fill(*screen, "maría", false);
        screen->buscarProducto(0);
        auto *picker = screen->findChild<VentaLineaDialog *>();
        QVERIFY(picker);
        QVERIFY(m_bed.waitForSettled("GET", "/api/devoluciones/ventas"));
        picker->searchField()->setText(QStringLiteral("lento"));
        picker->searchField()->setText(QStringLiteral("rapido"));
        // Three requests: one at opening and one for each text. Waiting for the slow one too
        // matters, because reading the tree earlier would prove nothing about a late reply.
        QVERIFY(m_bed.waitForSettled("GET", "/api/devoluciones/ventas", 3));
        QTRY_VERIFY(!picker->isLoading());
        QCOMPARE(picker->tree()->topLevelItemCount(), 1);
        QCOMPARE(picker->tree()->topLevelItem(0)->text(0), QStringLiteral("Factura: RAPIDA"));
    }

    // Saving shows the server's words without a prefix, and for a 422 it prefers "message" to
    // "error". The annul dialog does the reverse, so the two must not be merged into one rule.
    void tellsARefusedSaveAndKeepsTheForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("2xx carrying an error") << 200 << R"({"error": "Cliente bloqueado"})"
                                               << "Cliente bloqueado";
        QTest::newRow("422 gives its message before its error")
            << 422 << R"({"message": "Datos inválidos", "error": "Sin saldo"})"
            << "Datos inválidos";
        QTest::newRow("4xx in the server's words") << 409 << R"({"error": "Ya existe"})"
                                                   << "Ya existe";
    }
    void tellsARefusedSaveAndKeepsTheForm()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        // Replaces the successful reply that init() scripted for this route.
        m_bed.reply("POST", "/api/devoluciones/store", status, j(body.toStdString()));
        auto screen = createForm(m_bed);
        fill(*screen, "maría");
        screen->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/devoluciones/store"));
        QTRY_VERIFY(!toastText().isEmpty());
        QTEST(toastText(), "toast");
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
        QCOMPARE(screen->lines()[0].producto->text(), QStringLiteral("Café americano"));
        QVERIFY(screen->form()->saveAction()->isEnabled() && screen->agregarButton()->isEnabled());
    }

    // A quantity capped at what was sold says so under the field, and the
    // backend's messages come under theirs: no field or button moves.
    void nothingMovesAsMessagesComeAndGo()
    {
        // "detalles.0.cantidad" addresses a line by its position in the body sent, here the first
        // and only one.
        m_bed.reply("POST", "/api/devoluciones/store", 422,
            j(R"({"message": "Datos inválidos", "errors": {"sucursal_id": ["La sucursal no es válida."],
                "fecha": ["La fecha no es válida."], "detalles.0.cantidad": ["La cantidad no es válida."]}})"));
        auto screen = createForm(m_bed);
        screen->resize(1000, 900);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        fill(*screen, "maría");
        // Returns the place and size of every visible button, input, box and text area once the
        // layout has come to rest. It measures until two rounds in a row agree, or 50 have passed.
        // Labels are left out, since the messages are meant to change. The running number keeps
        // controls without a name apart, and it also makes a control that appears or goes away
        // show up as a difference.
        const auto places = [&screen] {
            QMap<QString, QRect> out, last;
            for (int round = 0; round < 50 && (out.isEmpty() || out != last); ++round) {
                last = out;
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                out.clear();
                int n = 0;
                for (const QWidget *w : screen->findChildren<QWidget *>()) {
                    const bool control = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
                        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w);
                    if (control && w->isVisible())
                        out.insert(QStringLiteral("%1 %2").arg(w->objectName()).arg(n++),
                            QRect(w->mapTo(screen.get(), QPoint(0, 0)), w->size()));
                }
            }
            return out;
        };
        // Taken after the customer and product are filled in, so that the later comparisons see
        // the effect of the messages alone.
        const QMap<QString, QRect> before = places();

        typeQuantity(*screen, 0, QStringLiteral("5"));
        QTRY_VERIFY(!screen->lines()[0].cantidadError->isHidden());
        QCOMPARE(places(), before);

        screen->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/devoluciones/store"));
        QTRY_VERIFY(!screen->sucursalError()->isHidden());
        QVERIFY(!screen->fechaError()->isHidden());
        QCOMPARE(places(), before);
    }

    void tellsATimeOutAsUnknownAndKeepsTheForm()
    {
        Testbed bed;
        // The client gives up after 400 ms while the reply takes 1500 ms. The server thus accepts
        // the return with a 201 that the form never gets to see.
        QVERIFY(bed.start(Testbed::Data::Demo, std::chrono::milliseconds(400)));
        QVERIFY(bed.signInAs("admin"));
        scriptReturnForm(bed);
        FakeBackend::ScriptedReply late = FakeBackend::json(201, j(R"({"message": "ok"})"));
        late.delay = std::chrono::milliseconds(1500);
        bed.backend.script("POST", "/api/devoluciones/store", late);
        auto screen = createForm(bed);
        fill(*screen, "maría");
        screen->motivoField()->setText(QStringLiteral("Frío"));
        screen->form()->saveAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!toastText().isEmpty(), 5000);
        QCOMPARE(toastText(),
            QStringLiteral("No llegó la confirmación del servidor y la devolución pudo haberse guardado: revisa la "
                           "lista de devoluciones antes de intentarlo de nuevo."));
        // The toast is plain and not an error, because the return may well have been stored.
        QCOMPARE(ToastService::current()->kind, ToastKind::Plain);
        QCOMPARE(bed.requestsTo("POST", "/api/devoluciones/store"), 1);
        QCOMPARE(screen->motivoField()->text(), QStringLiteral("Frío"));
        QCOMPARE(screen->lines()[0].producto->text(), QStringLiteral("Café americano"));
        QCOMPARE(screen->clienteButton()->text(), QStringLiteral("María López"));
        QVERIFY(screen->form()->saveAction()->isEnabled());
        // The next press asks before a second return could be stored.
        screen->form()->saveAction()->trigger();
        ConfirmDialog *question = nullptr;
        // The search is repeated until the dialog exists, and the assignment inside the condition
        // keeps the pointer for the next line. The extra parentheses mark it as intended.
        QTRY_VERIFY((question = screen->findChild<ConfirmDialog *>()));
        question->cancelButton()->click();
        QTRY_VERIFY(screen->form()->saveAction()->isEnabled());
        // Cancelling the question sends nothing, so the count stays at the one request that timed
        // out.
        QCOMPARE(bed.requestsTo("POST", "/api/devoluciones/store"), 1);
    }

    // Loading and saving without a change must give back the same values. The id, state, total and
    // creation time, and the nested branch, customer and product, are not sent back. Afterwards
    // the same screen is used to try a quantity beyond what was sold.
    void sendsAStoredReturnBackAsItCame()
    {
        // The stored return with its branch, customer and products, as the backend answers it.
        Json stored = storedReturn(50);
        stored["sucursal"] = j(R"({"id": 1, "nombre": "Casa Matriz"})");
        stored["cliente"] = j(R"({"id": 6, "nombre": "Hotel Plaza Morazán", "rtn": "08019010003344"})");
        stored["detalle"][0]["producto"] = j(R"({"id": 3, "nombre": "Jugo de naranja"})");
        m_bed.reply("GET", "/api/devoluciones/50", 200, stored);
        // The demo's sale 2 of the hotel: three each of Pollo chuco and Jugo de naranja.
        m_bed.reply("GET", "/api/devoluciones/ventas", 200,
            soldLines(2, "000-001-01-00000002",
                j(R"([[20, 6, "Pollo chuco", 3, 160.0], [21, 3, "Jugo de naranja", 3, 35.0]])")));
        m_bed.reply("POST", "/api/devoluciones/update/50", 200,
            j(R"({"message": "Devolución actualizada", "data": {"id": 50}})"));
        EditarDevolucionScreen screen(std::make_shared<DevolucionesService>(m_bed.client),
            std::make_shared<ClientesService>(m_bed.client), 50, nullptr);
        QCOMPARE(screen.stack()->state(), LoadStateStack::State::Loading);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.sucursalBox()->currentText(), QStringLiteral("Casa Matriz"));
        QCOMPARE(screen.clienteButton()->text(), QStringLiteral("Hotel Plaza Morazán"));
        QCOMPARE(screen.lines()[0].producto->text(), QStringLiteral("Jugo de naranja"));
        QCOMPARE(
            screen.lines()[0].cantidad->text() + ' ' + screen.lines()[0].monto->text(), QStringLiteral("1.00 35.00"));
        // The form asks for the customer's sales by itself, without the picker being opened. They
        // tell it how many units were sold, which the refusal at the end needs.
        QCOMPARE(queryOf(m_bed.backend.requestsTo("GET", "/api/devoluciones/ventas").front()),
            (Items { { "sucursal_id", "1" }, { "cliente_id", "6" } }));

        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/devoluciones/update/50"));
        QTRY_COMPARE(toastText(), QStringLiteral("Devolución actualizada"));
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"sucursal_id":1,"cliente_id":6,"fecha":"2024-03-06","motivo":"Producto dañado",)"
                           R"("notas":"Envase roto","detalles":[{"producto_id":3,"cantidad":1.0,"monto_saldo":35.0,)"
                           R"("observacion":"Derramado"}]})"));

        // Beyond what the sale sold of it (3), the stored line is refused before sending.
        typeQuantity(screen, 0, QStringLiteral("4"));
        // Unlike the create test, where 5 was cut to 2, the quantity typed here stays and the
        // amount follows it: 4 × 35.00 = 140.00. The limit of 3 is applied at saving.
        QCOMPARE(screen.lines()[0].monto->text(), QStringLiteral("140.00"));
        screen.form()->saveAction()->trigger();
        QCOMPARE(toastText(), QStringLiteral("Se devuelven 4 de Jugo de naranja, pero solo se vendieron 3."));
        QCOMPARE(m_bed.requestsTo("POST", "/api/devoluciones/update/50"), 1);
    }

private:
    std::unique_ptr<CrearDevolucionScreen> createForm(Testbed &bed)
    {
        auto screen = std::make_unique<CrearDevolucionScreen>(
            std::make_shared<DevolucionesService>(bed.client), std::make_shared<ClientesService>(bed.client), nullptr);
        // On failure the QTRY macros leave the function with a bare return, which does not compile
        // where a value must be returned. The lambdas give them a void function to leave. A failed
        // wait is recorded, but createForm still goes on and returns the screen.
        [&] { QTRY_COMPARE(screen->sucursalBox()->currentText(), QStringLiteral("Casa Matriz")); }();
        [&] { QTRY_VERIFY(!screen->values().clientes.empty()); }();
        return screen;
    }

    // The customer whose name holds `who`, then (unless told not to) the
    // first sold line of that customer's invoiced sale on the first line.
    void fill(DevolucionFormScreen &screen, const char *who, bool line = true)
    {
        screen.buscarCliente();
        auto *dialog = screen.findChild<ClienteDevolucionDialog *>();
        QVERIFY(dialog);
        dialog->searchField()->setText(QString::fromUtf8(who));
        // Checked without waiting, since createForm has already seen the customers arrive. A
        // failed check here leaves just this helper; the calling test runs on with the failure
        // recorded.
        QCOMPARE(dialog->list()->count(), 1);
        dialog->choose(0);
        if (line)
            pick(screen, 0, 0);
    }

    // Puts sold line `soldLine` of the customer's one sale on the form's line `line`. Both count
    // from 0, and the form's line must already exist.
    void pick(DevolucionFormScreen &screen, int line, int soldLine)
    {
        screen.buscarProducto(line);
        QPointer<VentaLineaDialog> picker = screen.findChild<VentaLineaDialog *>();
        QVERIFY(picker);
        QTRY_COMPARE(picker->tree()->topLevelItemCount(), 1);
        picker->choose(0, soldLine);
        // Waits until the picker is really deleted. Otherwise the next call's findChild() could
        // find this old dialog instead of the new one.
        QTRY_VERIFY(!picker);
    }

    // Types over the old quantity key by key. This emits the editing signals a user would cause,
    // which setText() would not, so the form works out its limits and amounts again.
    void typeQuantity(DevolucionFormScreen &screen, int line, const QString &text)
    {
        QLineEdit *field = screen.lines()[line].cantidad;
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    Testbed m_bed;
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
// Both classes are registered from this one source file, so the macro has to be usable more than
// once in it.
MARVA_TEST_MAIN(TestDevolucionesScreen)
MARVA_TEST_MAIN(TestDevolucionForms)
#include "test_devoluciones_screens.moc"
