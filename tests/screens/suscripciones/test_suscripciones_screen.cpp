// The customer-subscriptions screen over scripted replies: which loads each
// user's permissions start and which commands they see, the filters sent,
// the charge of a renewal (its endpoint and body per choice, one request per
// press, an unknown outcome told and never resent, the invoice view after
// it), the renewal history, and the bodies of the subscription and plan forms.
#include "screens/suscripciones/cobro_dialog.h"
#include "screens/suscripciones/estado_chip_delegate.h"
#include "screens/suscripciones/plan_dialog.h"
#include "screens/suscripciones/renovaciones_dialog.h"
#include "screens/suscripciones/suscripcion_dialog.h"
#include "screens/suscripciones/suscripciones_clientes_screen.h"
#include "services/suscripciones_clientes_service.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/form_view.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

namespace {

// The tests drive the real screen and its dialogs against a backend that answers from scripts and
// records each request. A typical test scripts its replies, opens the screen, acts through its
// widgets and waits for a numbered request to settle. It then compares the query or body sent, the
// toast shown and the navigation recorded. Scripts must be in place before the screen is made,
// since its first loads start on their own. The first class shares one signed-in bed between its
// tests and resets it before each; the second has its own, because it shortens the client's
// time-out.
const std::string listPath = "/api/suscripciones-clientes";
const std::string planesPath = "/api/suscripciones-clientes/planes";
const std::string foraneasPath = "/api/suscripciones-clientes/foraneas";

// The full set of names, for tests that are not about permissions. loadsByPermission signs in with
// its own short lists instead.
const QStringList allNames = { "suscripciones_clientes.ver", "suscripciones_clientes.crear",
    "suscripciones_clientes.editar", "suscripciones_clientes.renovar", "suscripciones_clientes.eliminar",
    "suscripciones_clientes.planes.ver", "suscripciones_clientes.planes.crear", "suscripciones_clientes.planes.editar",
    "suscripciones_clientes.planes.eliminar" };

// The id 7 is the one in the renewal, update and delete paths the tests expect. The row has no
// custom amount and no billing day; the form test adds those to a copy when it needs them.
Json oneSubscription()
{
    return j(R"({"data": [{"id": 7, "cliente_id": 4, "plan_id": 9, "cliente": {"nombre": "Ana"},
        "plan": {"nombre": "Pro", "precio_mensual": 1500}, "fecha_inicio": "2025-01-01",
        "proximo_pago": "2025-03-01", "estado": "Activo"}],
        "meta": {"current_page": 1, "last_page": 1, "total": 1}})");
}

// The standing replies for the three loads a screen makes. A test wanting other rows scripts the
// same path again before it makes its screen. The two plans differ on purpose: one has a numeric
// price and "activo" 1, the other a price as text and "activo" false, so both forms are read.
void scriptLists(Testbed &bed)
{
    bed.reply("GET", listPath, 200, oneSubscription());
    bed.reply("GET", planesPath, 200, j(R"({"data": [{"id": 9, "nombre": "Pro", "precio_mensual": 1500, "activo": 1},
            {"id": 10, "nombre": "Básico", "precio_mensual": "500.5", "activo": false}],
            "meta": {"current_page": 1, "last_page": 1, "total": 2}})"));
    bed.reply("GET", foraneasPath, 200,
        j(R"({"clientes": [{"id": 4, "nombre": "Ana", "dni": "0801"}], "impuestos": [{"id": 2, "nombre": "ISV",
            "porcentaje": 15}]})"));
}

// Gives the query of the latest GET to the path. With no request it gives "(none)", so a
// comparison fails with a readable value instead of calling back() on an empty list.
std::string queryOf(const Testbed &bed, const std::string &path)
{
    const auto requests = bed.backend.requestsTo("GET", path);
    return requests.empty() ? std::string("(none)") : requests.back().rawQuery;
}

// The body of the last request to a path (other requests may follow it).
QString bodyOf(const Testbed &bed, const std::string &path)
{
    // Only POST is looked up, which is how the forms send both new records and updates. A body
    // that is not JSON comes out as null.
    const auto sent = bed.backend.requestsTo("POST", path);
    return sent.empty() ? QStringLiteral("(none)") : compact(sent.back().json().value_or(Json()));
}

// Polls up to 500 times, 10 ms apart, so about five seconds, and gives null if no visible dialog
// of the type turns up. A hidden one counts as absent. findChild gives a single match, so a closed
// dialog still waiting for deletion can keep a newer one from being returned until the event loop
// has removed it.
template<typename T> T *waitDialog(QWidget *owner)
{
    T *dialog = nullptr;
    for (int i = 0; i < 500 && !dialog; ++i) {
        // Waiting comes before looking, so that work queued by the click or trigger just made can
        // run.
        QTest::qWait(10);
        dialog = owner->findChild<T *>();
        if (dialog && !dialog->isVisible())
            dialog = nullptr;
    }
    return dialog;
}

// Picks an entry by its stored value, not its label, as a user would. Setting the index from code
// does not emit activated(), which Qt keeps for user choices, so it is emitted by hand. A failed
// check here returns from this helper only: the test is marked failed, but its next lines still
// run.
void choose(QComboBox *box, const QString &value)
{
    const int index = box->findData(value);
    QVERIFY2(index >= 0, qPrintable(value));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

// One sign-in serves the whole class, while requests, scripts and toasts start afresh for each
// test. That is why the request counts below can be absolute: 1 is the screen's own first load and
// 2 the next one.
class TestSuscripcionesScreen : public QObject {
    Q_OBJECT
private slots:
    // Besides the subscription names, the user holds "rarerazo_cobros.editar", so the RarerAzo
    // test is about the tenant's setup and not about a missing permission.
    void initTestCase()
    {
        QVERIFY(m_bed.signInHolding(allNames + QStringList { QStringLiteral("rarerazo_cobros.editar") }));
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    // Runs while m_host is still alive, so the toast service has let go of the widget before it is
    // destroyed with this object.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // The toast is dismissed so that a wait for a message can't be met by one left from the test
    // before. Scripting comes after the reset, which makes the replies belong to the new test.
    void init()
    {
        m_bed.reset();
        ToastService::dismiss();
        scriptLists(m_bed);
    }

    // Each route's first tab, and which loads and commands each name unlocks.
    void loadsByPermission_data()
    {
        QTest::addColumn<QStringList>("held");
        // 0 is the "Planes" tab and 1 the "Suscripciones" tab.
        QTest::addColumn<int>("firstTab");
        QTest::addColumn<bool>("subscriptions");
        QTest::addColumn<bool>("plans");
        QTest::addColumn<QString>("commands"); // visible commands and row actions
        // The right to renew shows "Cobrar" but does not load the list it acts on.
        QTest::addRow("renovar only") << QStringList { "suscripciones_clientes.renovar" } << 1 << false << false
                                      << "Cobrar Historial";
        // The right to see subscriptions also loads the plans, which feed the plan filter.
        QTest::addRow("ver only") << QStringList { "suscripciones_clientes.ver" } << 1 << true << true << "Historial";
        // Creating plans does not imply listing them: the command shows, yet neither page is asked
        // for.
        QTest::addRow("planes.crear only")
            << QStringList { "suscripciones_clientes.planes.crear" } << 0 << false << false << "Nuevo Plan Historial";
        QTest::addRow("planes.ver and crear")
            << QStringList { "suscripciones_clientes.planes.ver", "suscripciones_clientes.crear" } << 0 << true << true
            << "Nueva Suscripcion Historial";
    }
    void loadsByPermission()
    {
        QFETCH(QStringList, held);
        QFETCH(int, firstTab);
        // A bed of its own, since the shared one is signed in with every name. It is declared
        // before the screen and so outlives it.
        Testbed bed;
        QVERIFY(bed.signInHolding(held));
        scriptLists(bed);
        SuscripcionesClientesScreen screen(service(bed), bed.session.get(), firstTab, nav());
        QCOMPARE(screen.tabs()->currentIndex(), firstTab);
        QCOMPARE(screen.tabs()->tabText(0), QStringLiteral("Planes"));
        QCOMPARE(screen.tabs()->tabText(1), QStringLiteral("Suscripciones"));
        // The lookups load for everyone; wait for them to know the others had their chance.
        QVERIFY(bed.waitForSettled("GET", foraneasPath));
        // A request that must not happen can't be waited for. The lookups load in every case, so
        // once they have settled, 50 ms more is the grace given before zero requests is taken as
        // the answer.
        QTest::qWait(50);
        QFETCH(bool, subscriptions);
        QFETCH(bool, plans);
        if (subscriptions)
            QVERIFY(bed.waitForSettled("GET", listPath));
        if (plans)
            QVERIFY(bed.waitForSettled("GET", planesPath));
        // Compared exactly, so a list loaded twice fails as much as one not loaded.
        QCOMPARE(bed.requestsTo("GET", listPath), subscriptions ? 1 : 0);
        QCOMPARE(bed.requestsTo("GET", planesPath), plans ? 1 : 0);

        // The order of collection is the order in the expected text: the two "new" commands, then
        // the row actions of subscriptions, then those of plans. For "planes.crear only" that
        // gives "Nuevo Plan Historial".
        QStringList commands;
        if (screen.nuevoPlanAction()->isVisible())
            commands << screen.nuevoPlanAction()->text();
        if (screen.nuevaSuscripcionAction()->isVisible())
            commands << screen.nuevaSuscripcionAction()->text();
        for (QAction *action : screen.suscripcionesList()->rowActionList())
            commands << action->text();
        for (QAction *action : screen.planesList()->rowActionList())
            commands << action->text();
        // QTEST compares with the current row's "commands" column, without fetching it first.
        QTEST(commands.join(QLatin1Char(' ')), "commands");
    }

    void sendsTheSubmittedSearchAndTheFilters()
    {
        SuscripcionesClientesScreen screen(service(m_bed), m_bed.session.get(), 1, nav());
        // Both first loads must be over before anything is chosen, or the numbered waits below
        // would count the wrong request.
        QVERIFY(m_bed.waitForSettled("GET", listPath));
        QVERIFY(m_bed.waitForSettled("GET", planesPath));
        // A filter that is not set is left out of the query altogether, not sent empty.
        QCOMPARE(queryOf(m_bed, listPath), std::string("page=1&per_page=20"));
        // The plan filter offers the plans tab's page.
        QTRY_COMPARE(screen.planFilter()->count(), 3);
        // The three entries are the one for all plans and the two scripted plans. "Básico" is
        // inactive and is offered all the same.
        QCOMPARE(screen.planFilter()->itemText(0), QStringLiteral("Todos los planes"));
        QCOMPARE(screen.planFilter()->itemText(2), QStringLiteral("Básico"));

        PagedListView *list = screen.suscripcionesList();
        // The blanks around the name are trimmed before sending: "  Ana " goes out as
        // busqueda=Ana.
        list->searchField()->setText(QStringLiteral("  Ana "));
        QTest::keyClick(list->searchField(), Qt::Key_Return);
        // The last argument is the number of requests to the path since the test began, so this
        // waits for the second one.
        QVERIFY(m_bed.waitForSettled("GET", listPath, 2));
        QCOMPARE(queryOf(m_bed, listPath), std::string("page=1&per_page=20&busqueda=Ana"));
        // Typed but not submitted: the state filter sends the submitted search.
        list->searchField()->setText(QStringLiteral("Luis"));
        choose(screen.estadoFilter(), QStringLiteral("Suspendido"));
        QVERIFY(m_bed.waitForSettled("GET", listPath, 3));
        QCOMPARE(queryOf(m_bed, listPath), std::string("page=1&per_page=20&busqueda=Ana&estado=Suspendido"));
        // The plan is matched by its id as text: "10" is "Básico", and it is added to the filters
        // already set.
        choose(screen.planFilter(), QStringLiteral("10"));
        QVERIFY(m_bed.waitForSettled("GET", listPath, 4));
        QCOMPARE(queryOf(m_bed, listPath), std::string("page=1&per_page=20&busqueda=Ana&estado=Suspendido&plan_id=10"));
        // Each change asks at once; the backend sees two requests sent
        // together in either order, so the second change waits for the first.
        choose(screen.estadoFilter(), QStringLiteral("all"));
        QVERIFY(m_bed.waitForSettled("GET", listPath, 5));
        choose(screen.planFilter(), QStringLiteral("all"));
        QVERIFY(m_bed.waitForSettled("GET", listPath, 6));
        // Choosing "all" removes each parameter again, while the submitted search stays.
        QCOMPARE(queryOf(m_bed, listPath), std::string("page=1&per_page=20&busqueda=Ana"));

        // This filter belongs to the plans tab, so it asks the plans path again and leaves the
        // subscriptions alone.
        choose(screen.activoFilter(), QStringLiteral("true"));
        QVERIFY(m_bed.waitForSettled("GET", planesPath, 2));
        QCOMPARE(queryOf(m_bed, planesPath), std::string("page=1&per_page=20&activo=true"));
    }

    // "Actualizar": the lookups, then the plans page, then the subscriptions
    // page shown, each once the one before has ended, filters kept.
    void refreshesInOrderKeepingThePage()
    {
        // The reply says page 3 whatever page was asked for, and the list takes the page from the
        // reply. With 41 rows at 20 a page there are three pages.
        m_bed.reply("GET", listPath, 200,
            j(R"({"data": [{"id": 7}], "meta": {"current_page": 3, "last_page": 3, "total": 41}})"));
        SuscripcionesClientesScreen screen(service(m_bed), m_bed.session.get(), 1, nav());
        QTRY_COMPARE(screen.suscripcionesList()->state().page(), 3);
        QVERIFY(m_bed.waitForSettled("GET", planesPath));
        QVERIFY(m_bed.waitForSettled("GET", foraneasPath));
        choose(screen.estadoFilter(), QStringLiteral("Activo"));
        QVERIFY(m_bed.waitForSettled("GET", listPath, 2));
        // Clears the record so that the order compared below holds the refresh alone. The wait
        // after it still asks for 3, because the first load and the filter's load stay in the
        // settled count.
        m_bed.backend.clearRequests();
        screen.refreshAction()->trigger();
        QVERIFY(m_bed.waitForSettled("GET", listPath, 3));
        std::vector<std::string> order;
        for (const auto &request : m_bed.backend.requests())
            order.push_back(request.path + "?" + request.rawQuery);
        // Comparing the whole list checks the order and also that nothing else was sent. The
        // lookups take no parameters, hence the bare "?".
        QCOMPARE(order,
            (std::vector<std::string> { foraneasPath + "?", planesPath + "?page=1&per_page=20",
                listPath + "?page=3&per_page=20&estado=Activo" }));
    }

    // Of two overlapping lookup loads, the later one's reply stays, whichever answers last.
    void keepsTheLatestLookups()
    {
        SuscripcionesClientesScreen screen(service(m_bed), m_bed.session.get(), 1, nav());
        // The screen's own first load must be over, so that only the two loads started below
        // overlap.
        QTRY_VERIFY(!screen.lookupsLoading());
        // The standing lookups reply has to go, so that the two single-use replies are what the
        // next requests get, in the order they are scripted.
        m_bed.backend.clearScripts();
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, j(R"({"clientes": [{"id": 1, "nombre": "Viejo"}]})"));
        slow.delay = std::chrono::milliseconds(800);
        m_bed.backend.scriptOnce("GET", foraneasPath, slow);
        m_bed.backend.scriptOnce(
            "GET", foraneasPath, FakeBackend::json(200, j(R"({"clientes": [{"id": 2, "nombre": "Nuevo"}]})")));
        screen.cargarForaneas();
        // The slow request must have reached the backend before the second is sent; otherwise
        // "Nuevo" could be handed to the first load and the test would prove nothing.
        QVERIFY(m_bed.waitForRequests("GET", foraneasPath, 2));
        screen.cargarForaneas();
        QVERIFY(m_bed.waitForSettled("GET", foraneasPath, 3));
        // "Viejo" takes 800 ms and so ends after "Nuevo", yet the clients kept are those of the
        // load started last.
        QCOMPARE(compact(screen.clientes()), QStringLiteral(R"([{"id":2,"nombre":"Nuevo"}])"));
    }

    void showsTheRowsAndTheStateOfPlans()
    {
        // The entry 5 is not an object and is skipped, which leaves two rows of three. "meta" has
        // a page as text and no total, and both must be tolerated.
        m_bed.reply("GET", listPath, 200,
            j(R"({"data": [{"id": 1, "monto_personalizado": 0, "plan": {"precio_mensual": 500}, "estado": "ACTIVO",
                "proximo_pago": "2025-03-01T10:00:00Z"}, 5, {"id": 2, "monto_personalizado": null,
                "plan": {"nombre": "Pro", "precio_mensual": "1500"}, "estado": "Vencido"}],
                "meta": {"current_page": "3", "last_page": 3}})"));
        SuscripcionesClientesScreen screen(service(m_bed), m_bed.session.get(), 1, nav());
        PagedListView *list = screen.suscripcionesList();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->text(0, 1), QStringLiteral("-"));
        QCOMPARE(list->model()->text(0, 4), QStringLiteral("01/03/2025"));
        // A custom amount of 0 is a real amount and wins over the plan's 500. In the next row it
        // is null, so the plan's price is shown, read from the text "1500".
        QCOMPARE(list->model()->text(0, 6), QStringLiteral("L. 0.00"));
        QCOMPARE(list->model()->text(1, 2), QStringLiteral("Pro"));
        QCOMPARE(list->model()->text(1, 6), QStringLiteral("L. 1,500.00"));
        QCOMPARE(list->state().page(), 3);
        // A missing total stays 0 here; the two rows received are not counted in its place.
        QCOMPARE(list->state().total(), qint64(0));
        // Page 3 of 3: there is a page before it and none after, whatever the total says.
        QVERIFY(list->previousButton()->isEnabled());
        QVERIFY(!list->nextButton()->isEnabled());

        PagedListView *planes = screen.planesList();
        QTRY_COMPARE(planes->model()->rowCount(), 2);
        QCOMPARE(planes->model()->text(0, 6), QStringLiteral("Activo"));
        QCOMPARE(planes->model()->text(1, 6), QStringLiteral("Inactivo"));
        // The price came as the text "500.5" and is shown with two decimals. The plan has no
        // interval, which shows as one month.
        QCOMPARE(planes->model()->text(1, 2), QStringLiteral("L. 500.50"));
        QCOMPARE(planes->model()->text(1, 3), QStringLiteral("1 mes(es)"));
    }

    // The state is a chip on its state's colour, its text neither bold nor coloured.
    void drawsTheStateAsAChip()
    {
        // The states come in mixed case, with one outside the coloured ones and one missing, so
        // the colours can't depend on exact spelling or on a value being there.
        m_bed.reply(
            "GET", listPath, 200, j(R"({"data": [{"id": 1, "estado": "Activo"}, {"id": 2, "estado": "SUSPENDIDO"},
                {"id": 3, "estado": "cancelado"}, {"id": 4, "estado": "Vencido"}, {"id": 5}],
                "meta": {"current_page": 1, "last_page": 1, "total": 5}})"));
        SuscripcionesClientesScreen screen(service(m_bed), m_bed.session.get(), 1, nav());
        screen.resize(1400, 700);
        screen.show();
        // The colours are read from painted pixels, so the window must have been exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        PagedListView *list = screen.suscripcionesList();
        QTRY_COMPARE(list->model()->rowCount(), 5);
        QTableView *table = list->table();
        QTRY_VERIFY(table->isVisible());
        // The column is found by its heading, so moving columns does not break the test.
        int estado = -1;
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            if (list->model()->headerData(column, Qt::Horizontal).toString() == QLatin1String("Estado"))
                estado = column;
        }
        QVERIFY(estado >= 0);
        QVERIFY(qobject_cast<EstadoChipDelegate *>(table->itemDelegateForColumn(estado)));

        // One colour per row, in the order of the reply. "Vencido" and the row without a state
        // share the neutral grey.
        const QList<QRgb> expected = { 0xFFC8E6C9, 0xFFFFE0B2, 0xFFFFCDD2, 0xFFE0E0E0, 0xFFE0E0E0 };
        // The viewport is grabbed, not the whole table, because visualRect gives viewport
        // coordinates. The positions below match the image's pixels at a device pixel ratio of 1.
        const QImage shot = table->viewport()->grab().toImage();
        for (int row = 0; row < expected.size(); ++row) {
            const QModelIndex index = list->model()->index(row, estado);
            // The model must give no font and no text colour of its own, or the delegate's plain
            // text would be overridden.
            QVERIFY(!index.data(Qt::FontRole).isValid());
            QVERIFY(!index.data(Qt::ForegroundRole).isValid());
            const QRect chip
                = EstadoChipDelegate::chipRect(table->visualRect(index), table->fontMetrics(), index.data().toString());
            // The sample is taken 4 pixels in from the left edge, so a chip of 8 pixels or less
            // would make the check meaningless.
            QVERIFY2(chip.width() > 8, qPrintable(QString::number(row)));
            // Near the edge rather than in the middle, where the sample could hit a letter instead
            // of the chip's colour.
            const QPoint inside(chip.left() + 4, chip.center().y());
            QCOMPARE(QColor(shot.pixel(inside)).rgba(), expected[row]);
            // Outside the chip the cell keeps the table's own background.
            QVERIFY(QColor(shot.pixel(chip.right() + 4, chip.center().y())).rgba() != expected[row]);
        }
    }

    // The endpoint and body of each choice of the charge dialog.
    void chargesWithTheChosenDocument_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<bool>("mora");
        QTest::addColumn<QString>("observacion");
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // A comma works as the decimal mark: "100,5" is sent as the number 100.5. The empty note
        // and reference are left out of the body.
        QTest::addRow("invoice in cash")
            << "Factura"
            << "Efectivo"
            << "100,5" << true << ""
            << ""
            << "/api/suscripciones-clientes/7/renovar-facturar"
            << R"({"fecha_pago":"2025-03-04","registrar_mora":true,"tipo_documento":"Factura","metodo_pago":"Efectivo","monto_entregado":100.5})";
        // The 200 was typed while cash was chosen and is then hidden by the card, so it must not
        // be sent. The note and the reference go out trimmed.
        QTest::addRow("receipt by card, amount typed before")
            << "Recibo"
            << "Tarjeta"
            << "200" << false << " Pagó tarde "
            << " T-1 "
            << "/api/suscripciones-clientes/7/renovar-facturar"
            << R"({"fecha_pago":"2025-03-04","registrar_mora":false,"observacion":"Pagó tarde","tipo_documento":"Recibo","metodo_pago":"Tarjeta","referencia":"T-1"})";
        // A note or reference made of blanks only counts as empty and its key is left out.
        QTest::addRow("transfer, grouped amount")
            << "Factura"
            << "Transferencia"
            << "1,500.50" << true << "   "
            << "  "
            << "/api/suscripciones-clientes/7/renovar-facturar"
            << R"({"fecha_pago":"2025-03-04","registrar_mora":true,"tipo_documento":"Factura","metodo_pago":"Transferencia"})";
        // Cash is chosen, but the body carries no monto_entregado for an amount written with both
        // a comma and a point.
        QTest::addRow("cash, grouped amount")
            << "Factura"
            << "Efectivo"
            << "1,500.50" << true << ""
            << ""
            << "/api/suscripciones-clientes/7/renovar-facturar"
            << R"({"fecha_pago":"2025-03-04","registrar_mora":true,"tipo_documento":"Factura","metodo_pago":"Efectivo"})";
        // Without a document the request goes to the plain renewal path, and the method, reference
        // and amount entered are all left out.
        QTest::addRow("renewal only") << "Sin comprobante"
                                      << "Tarjeta"
                                      << "50" << false << "Al día"
                                      << "R-9"
                                      << "/api/suscripciones-clientes/7/renovar"
                                      << R"({"fecha_pago":"2025-03-04","registrar_mora":false,"observacion":"Al día"})";
    }
    void chargesWithTheChosenDocument()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, metodo);
        QFETCH(QString, monto);
        QFETCH(bool, mora);
        QFETCH(QString, observacion);
        QFETCH(QString, referencia);
        QFETCH(QString, path);
        // Both paths are scripted in each case, so the choice of path is the dialog's alone and
        // the request is answered either way.
        m_bed.reply("POST", "/api/suscripciones-clientes/7/renovar-facturar", 200,
            j(R"({"venta": {"id": 31, "numero_factura": "000-001-01-00000012"}})"));
        m_bed.reply("POST", "/api/suscripciones-clientes/7/renovar", 200, j(R"({"message": "Suscripción renovada"})"));
        auto screen = openScreen();

        CobroDialog *dialog = startCharge(*screen);
        QVERIFY(dialog);
        // The date comes from the fixed clock that openScreen sets, not from the machine's day.
        QCOMPARE(dialog->fechaButton()->text(), QStringLiteral("Fecha de pago: 04/03/2025"));
        QVERIFY(dialog->moraSwitch()->isChecked());
        QCOMPARE(dialog->tipoField()->currentText(), QStringLiteral("Factura con CAI"));
        QCOMPARE(dialog->metodoField()->currentText(), QStringLiteral("Efectivo"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Cobrar y generar"));
        // The amount is typed while cash is chosen, then the method may change.
        dialog->montoField()->setText(monto);
        choose(dialog->metodoField(), metodo);
        // isVisibleTo asks whether the field would show within the dialog, so the answer does not
        // depend on the dialog's own state.
        QCOMPARE(dialog->montoField()->isVisibleTo(dialog), metodo == QLatin1String("Efectivo"));
        choose(dialog->tipoField(), tipo);
        // "Sin comprobante" is a renewal without a payment document, which hides the payment
        // fields and changes the button and the path.
        const bool solo = tipo == QLatin1String("Sin comprobante");
        QCOMPARE(dialog->metodoField()->isVisibleTo(dialog), !solo);
        QCOMPARE(dialog->referenciaField()->isVisibleTo(dialog), !solo);
        QCOMPARE(dialog->confirmButton()->text(),
            solo ? QStringLiteral("Solo renovar") : QStringLiteral("Cobrar y generar"));
        dialog->moraSwitch()->setChecked(mora);
        dialog->observacionField()->setPlainText(observacion);
        dialog->referenciaField()->setText(referencia);
        dialog->confirmButton()->click();

        QVERIFY(m_bed.waitForSettled("POST", path.toStdString()));
        const auto sent = m_bed.backend.requestsTo("POST", path.toStdString());
        QCOMPARE(sent.size(), size_t(1));
        // The body is compared as compact text, so a key too many fails just like a wrong value.
        QTEST(compact(sent.front().json().value_or(Json())), "body");
        // Waits until the screen has dropped its mark on subscription 7, since the toast and the
        // navigation belong to the end of the charge.
        QTRY_VERIFY(!screen->cobroEnCurso(7));
        if (solo) {
            // The backend's own message is shown when the reply has one; pickedPaymentDateIsSent
            // covers a reply without it.
            QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Suscripción renovada"));
            QTest::qWait(50);
            QVERIFY(m_moves->moves.isEmpty());
        } else {
            // The sale's id, 31, picks the invoice view. The toast names the document by its
            // stored value, "Factura", and not by the label "Factura con CAI".
            QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("open /ventas/factura/31") });
            QCOMPARE(ToastService::current()->text,
                QStringLiteral("Renovacion cobrada. ") + tipo + QStringLiteral(": 000-001-01-00000012"));
        }
        // The page shown was loaded again after the charge.
        QVERIFY(m_bed.waitForSettled("GET", listPath, 2));
    }

    // Each document type shows its own rows and wording: the dialog had room
    // for the largest from the start, so no field or button moves.
    void theChargeDialogKeepsItsPlacesForEveryDocumentType()
    {
        auto screen = openScreen();
        CobroDialog *dialog = startCharge(*screen);
        QVERIFY(dialog);
        // Posted layout requests are delivered first, so the geometry is up to date when it is
        // read. Positions are taken in the dialog's coordinates and with sizes, so a shift of any
        // inner container is noticed too. The fields that come and go with the choice are not in
        // the list.
        const auto places = [dialog] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> out;
            for (QWidget *w : std::initializer_list<QWidget *> { dialog->fechaButton(), dialog->moraSwitch(),
                     dialog->tipoField(), dialog->observacionField(), dialog->confirmButton(), dialog->cancelButton() })
                out << QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
            return out;
        };
        const QList<QRect> before = places();
        const QString first = dialog->tipoField()->currentData().toString();
        // With a single type the loop would compare the dialog with itself and pass for no reason.
        QVERIFY(dialog->tipoField()->count() > 1);
        for (int i = 0; i < dialog->tipoField()->count(); ++i) {
            choose(dialog->tipoField(), dialog->tipoField()->itemData(i).toString());
            QCOMPARE(places(), before);
        }
        choose(dialog->tipoField(), first);
        QCOMPARE(places(), before);
        dialog->cancelButton()->click();
    }

    // Each dialog opens on its first field, ready for the keyboard, not on
    // its scrolled body or on "Cancelar".
    void theDialogsOpenOnTheirFirstField()
    {
        auto screen = openScreen();
        screen->show();
        // The client field of the second dialog is filled from the lookups, so they must be in
        // before that dialog is opened.
        QTRY_VERIFY(!screen->lookupsLoading());
        CobroDialog *charge = startCharge(*screen);
        QVERIFY(charge);
        // Focus arrives only once the window system has activated the dialog, so it is waited for.
        QTRY_COMPARE(QApplication::focusWidget(), charge->fechaButton());
        charge->cancelButton()->click();
        // The first dialog must be gone before the next one opens, or it could still hold the
        // focus.
        QTRY_VERIFY(!waitDialogNow<CobroDialog>(screen.get()));

        screen->nuevaSuscripcionAction()->trigger();
        auto *created = waitDialog<SuscripcionDialog>(screen.get());
        QVERIFY(created);
        QTRY_COMPARE(QApplication::focusWidget(), created->clienteField());
        created->reject();
    }

    void pickedPaymentDateIsSent()
    {
        // The reply is an empty object, so the screen has no message to repeat and falls back on
        // its own wording, checked at the end.
        m_bed.reply("POST", "/api/suscripciones-clientes/7/renovar", 200, Json::object());
        auto screen = openScreen();
        CobroDialog *dialog = startCharge(*screen);
        QVERIFY(dialog);
        dialog->setFechaPago(QDate(2025, 3, 15));
        QCOMPARE(dialog->fechaButton()->text(), QStringLiteral("Fecha de pago: 15/03/2025"));
        choose(dialog->tipoField(), QStringLiteral("Sin comprobante"));
        dialog->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("POST", "/api/suscripciones-clientes/7/renovar"));
        // The late fee stays on as the dialog opened, and the untouched note has no key.
        QCOMPARE(bodyOf(m_bed, "/api/suscripciones-clientes/7/renovar"),
            QStringLiteral(R"({"fecha_pago":"2025-03-15","registrar_mora":true})"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Renovacion registrada correctamente."));
    }

    void sendsNothingForRarerAzoOrACancel()
    {
        auto screen = openScreen();
        CobroDialog *dialog = startCharge(*screen);
        QVERIFY(dialog);
        // This method can be chosen and confirmed, but the screen answers with a message and sends
        // no request.
        choose(dialog->metodoField(), QStringLiteral("RarerAzo"));
        dialog->confirmButton()->click();
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("RarerAzo no está configurado para este tenant."));
        // The mark on the subscription must be cleared after this refusal as well, otherwise the
        // next startCharge would find "Cobrar" unusable.
        QTRY_VERIFY(!screen->cobroEnCurso(7));

        dialog = startCharge(*screen);
        QVERIFY(dialog);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!screen->cobroEnCurso(7));
        // Leaves time for a stray request to arrive before the zero counts are trusted. Both
        // renewal paths are checked, since either would be a charge.
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/7/renovar-facturar"), 0);
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/7/renovar"), 0);
    }

    // A double press sends one charge; "Cobrar" is off on the row while it runs.
    void chargesOncePerPress()
    {
        // The 600 ms give the test room to look at the screen while the charge is still running.
        // The reply is a standing one, so a second charge would be answered and counted as well.
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, j(R"({"venta": {"id": 31}})"));
        slow.delay = std::chrono::milliseconds(600);
        m_bed.backend.script("POST", "/api/suscripciones-clientes/7/renovar-facturar", slow);
        auto screen = openScreen();
        CobroDialog *dialog = startCharge(*screen);
        QVERIFY(dialog);
        // A second "Cobrar" while the dialog is open opens no second one.
        screen->suscripcionesList()->rowAction(QStringLiteral("Cobrar"))->trigger();
        // Calling the method directly goes round the row action, so the guard is shown to sit in
        // the method and not only in a disabled command.
        screen->cobrarSuscripcion(screen->suscripcionesList()->model()->record(0));
        QCOMPARE(screen->findChildren<CobroDialog *>().size(), 1);
        dialog->confirmButton()->click();
        dialog->confirmButton()->click();
        QVERIFY(m_bed.waitForRequests("POST", "/api/suscripciones-clientes/7/renovar-facturar"));
        // This and the next check hold only before the slow reply is in, so they come straight
        // after the request is seen.
        QVERIFY(screen->cobroEnCurso(7));
        QVERIFY(!screen->suscripcionesList()->rowAction(QStringLiteral("Cobrar"))->isEnabled());
        screen->cobrarSuscripcion(screen->suscripcionesList()->model()->record(0));
        QTest::qWait(30);
        // Looks once without waiting: the 30 ms before it were the chance for a dialog to open.
        QVERIFY(!waitDialogNow<CobroDialog>(screen.get()));
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("open /ventas/factura/31") });
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/7/renovar-facturar"), 1);
        // This reply has no invoice number, so the toast names the sale by its id instead.
        QCOMPARE(ToastService::current()->text, QStringLiteral("Renovacion cobrada. Venta #31"));
    }

    void toldARefusalInTheBackendsWords()
    {
        m_bed.reply(
            "POST", "/api/suscripciones-clientes/7/renovar-facturar", 422, j(R"({"message": "No hay CAI vigente"})"));
        auto screen = openScreen();
        CobroDialog *dialog = startCharge(*screen);
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("No hay CAI vigente"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
        // Gives a reload or a navigation time to show up; a refused charge changed nothing, so
        // neither may follow.
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("GET", listPath), 1); // no reload
        QVERIFY(m_moves->moves.isEmpty());
    }

    void showsTheRenewalHistory()
    {
        // The entry 3 is not an object and is skipped, so the dialog lists one renewal. There is
        // no late fee in the row, which shows as L. 0.00.
        m_bed.reply("GET", "/api/suscripciones-clientes/7/renovaciones", 200,
            j(R"({"data": [{"fecha_programada": "2025-02-01", "fecha_pago": "2025-02-03", "total_cobrado": 1725,
                "estado": "Pagada"}, 3]})"));
        auto screen = openScreen();
        // Row actions work on the selected row, so one must be selected before the trigger.
        screen->suscripcionesList()->selectRow(0);
        screen->suscripcionesList()->rowAction(QStringLiteral("Historial"))->trigger();
        auto *dialog = waitDialog<RenovacionesDialog>(screen.get());
        QVERIFY(dialog);
        QCOMPARE(queryOf(m_bed, "/api/suscripciones-clientes/7/renovaciones"), std::string("page=1&per_page=20"));
        QCOMPARE(dialog->list()->count(), 1);
        // The text is read from the item's user role, where the list keeps both lines of an entry
        // together.
        QCOMPARE(dialog->list()->item(0)->data(Qt::UserRole).toString(),
            QStringLiteral("Programada: 01/02/2025 | Pago: 03/02/2025\nTotal: L. 1,725.00 | Mora: L. 0.00"));
        dialog->reject();

        m_bed.reply("GET", "/api/suscripciones-clientes/7/renovaciones", 200, j(R"({"data": []})"));
        screen->verRenovaciones(screen->suscripcionesList()->model()->record(0));
        // The dialog is looked up again at each try, because it may not exist yet on the first
        // ones.
        QTRY_VERIFY(screen->findChild<RenovacionesDialog *>()
            && screen->findChild<RenovacionesDialog *>()->emptyLabel()->isVisibleTo(
                screen->findChild<RenovacionesDialog *>()));

        m_bed.reply("GET", "/api/suscripciones-clientes/7/renovaciones", 500, Json::object());
        // The dialogs opened above are deleted at once, so that finding none at the end proves the
        // failed load opened none.
        for (auto *open : screen->findChildren<RenovacionesDialog *>())
            delete open;
        screen->verRenovaciones(screen->suscripcionesList()->model()->record(0));
        // There may be no toast at all yet, so its presence is awaited before its kind is read.
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->kind == ToastKind::Error);
        QVERIFY(!screen->findChild<RenovacionesDialog *>());
    }

    void sendsTheSubscriptionForm()
    {
        m_bed.reply("POST", "/api/suscripciones-clientes/store", 201, j(R"({"data": {"id": 8}})"));
        m_bed.reply("POST", "/api/suscripciones-clientes/update/7", 200, j(R"({"data": {"id": 7}})"));
        auto screen = openScreen();
        QTRY_VERIFY(!screen->lookupsLoading());
        // The form takes its clients from the lookups and its plans from the plans tab, so both
        // loads must be in before it opens.
        QTRY_COMPARE(screen->planesList()->model()->rowCount(), 2);

        screen->nuevaSuscripcionAction()->trigger();
        auto *dialog = waitDialog<SuscripcionDialog>(screen.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nueva suscripcion"));
        QCOMPARE(dialog->proximoButton()->text(), QStringLiteral("Proximo pago"));
        QCOMPARE(dialog->planField()->count(), 2);
        QCOMPARE(dialog->planField()->currentText(), QStringLiteral("Pro (L. 1,500.00)"));
        // The true sets the start date, and the next payment follows from it: 31 January plus 30
        // days is 2 March 2025, where adding a calendar month would stop at 28 February.
        dialog->pickDate(true, QDate(2025, 1, 31));
        QCOMPARE(dialog->proximoButton()->text(), QStringLiteral("Proximo: 02/03/2025"));
        dialog->diaCobroField()->setText(QStringLiteral("5"));
        dialog->notasField()->setPlainText(QStringLiteral("  Cliente puntual "));
        dialog->formView()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/suscripciones-clientes/store"));
        // On a new subscription an empty custom amount is left out of the body. The edit below
        // sends it as null instead, because there it has to erase a stored value.
        QCOMPARE(bodyOf(m_bed, "/api/suscripciones-clientes/store"),
            QStringLiteral(
                R"({"cliente_id":4,"plan_id":9,"fecha_inicio":"2025-01-31","proximo_pago":"2025-03-02","dia_cobro":5,"aplicar_mora":true,"estado":"Activo","notas":"Cliente puntual"})"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Suscripcion creada correctamente."));

        // Editing: cleared values go as cleared, a stored 0 keeps the late fee off.
        Json record = oneSubscription()["data"][0];
        // The stored values mix numbers and texts as a backend may send them: the amount is "250"
        // and the late-fee flag is "0", which must read as off although the text is not empty.
        record["dia_cobro"] = 5;
        record["monto_personalizado"] = "250";
        record["notas"] = "Nota";
        record["aplicar_mora"] = "0";
        record["proximo_pago"] = nullptr;
        screen->showSuscripcionDialog(record);
        QTRY_VERIFY((dialog = waitDialog<SuscripcionDialog>(screen.get())));
        QVERIFY(!dialog->moraSwitch()->isChecked());
        dialog->diaCobroField()->clear();
        dialog->montoField()->clear();
        dialog->notasField()->clear();
        dialog->formView()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/suscripciones-clientes/update/7"));
        // Each cleared field has its own empty form: null for the billing day and the amount, an
        // empty text for the notes and for the next payment, which was null in the record.
        QCOMPARE(bodyOf(m_bed, "/api/suscripciones-clientes/update/7"),
            QStringLiteral(
                R"({"cliente_id":4,"plan_id":9,"fecha_inicio":"2025-01-01","proximo_pago":"","dia_cobro":null,"monto_personalizado":null,"aplicar_mora":false,"estado":"Activo","notas":""})"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Suscripcion actualizada correctamente."));
        // Closing may hide the dialog before it is deleted, and either state counts as closed.
        QTRY_VERIFY(
            !screen->findChild<SuscripcionDialog *>() || !screen->findChild<SuscripcionDialog *>()->isVisible());
    }

    void refusesABillingDayOutOfRange()
    {
        auto screen = openScreen();
        QTRY_VERIFY(!screen->lookupsLoading());
        QTRY_COMPARE(screen->planesList()->model()->rowCount(), 2);
        screen->showSuscripcionDialog();
        auto *dialog = waitDialog<SuscripcionDialog>(screen.get());
        QVERIFY(dialog);
        dialog->diaCobroField()->setText(QStringLiteral("45"));
        dialog->formView()->saveAction()->trigger();
        // The check runs within the save action itself, so the message is there without any wait.
        // 45 lies outside 1 to 31.
        QCOMPARE(dialog->formView()->errorOf(QStringLiteral("dia_cobro")),
            QStringLiteral("Escribe un día de cobro del 1 al 31."));
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/store"), 0);
        dialog->reject();
    }

    // Covers a plan saved and a plan refused. Both go by POST, to different paths, and the refusal
    // names the field it concerns under "errors".
    void sendsThePlanForm()
    {
        m_bed.reply("POST", "/api/suscripciones-clientes/planes/store", 201, j(R"({"data": {"id": 11}})"));
        m_bed.reply("POST", "/api/suscripciones-clientes/planes/update/10", 422,
            j(R"({"message": "El nombre ya existe", "errors": {"nombre": ["El nombre ya existe"]}})"));
        auto screen = openScreen(0);
        QTRY_VERIFY(!screen->lookupsLoading());
        QTRY_COMPARE(screen->planesList()->model()->rowCount(), 2);

        screen->nuevoPlanAction()->trigger();
        auto *dialog = waitDialog<PlanDialog>(screen.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nuevo Plan"));
        // The first tax of the lookups is already chosen, which is why impuesto_id is 2 in both
        // bodies although the test never picks it.
        QCOMPARE(dialog->impuestoField()->currentText(), QStringLiteral("ISV (15.00%)"));
        dialog->nombreField()->setText(QStringLiteral(" Premium "));
        dialog->precioField()->setText(QStringLiteral("12,50"));
        dialog->intervaloField()->setText(QStringLiteral("3"));
        dialog->formView()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/suscripciones-clientes/planes/store"));
        // "12,50" becomes 12.5, the name is trimmed, and the late-fee rate left as it was goes out
        // as 0.0.
        QCOMPARE(bodyOf(m_bed, "/api/suscripciones-clientes/planes/store"),
            QStringLiteral(
                R"({"nombre":"Premium","descripcion":"","precio_mensual":12.5,"intervalo_meses":3,"tasa_mora":0.0,"impuesto_id":2,"activo":true})"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Plan creado correctamente."));
        // Saved: the lookups, then the plans at page 1.
        QVERIFY(m_bed.waitForSettled("GET", foraneasPath, 2));
        // A reload must be finished before the plan is taken from the list by its row number.
        QVERIFY(m_bed.waitForSettled("GET", planesPath, 2));

        // A stored inactive plan (false) opens off; a refusal keeps the dialog and its input.
        screen->showPlanDialog(screen->planesList()->model()->record(1));
        QTRY_VERIFY((dialog = waitDialog<PlanDialog>(screen.get())));
        QVERIFY(!dialog->activoSwitch()->isChecked());
        QCOMPARE(dialog->precioField()->text(), QStringLiteral("500.50"));
        dialog->formView()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/suscripciones-clientes/planes/update/10"));
        // The stored plan has no interval and no tax, so the form's starting values, 1 and 2, are
        // sent along with the name and price from the record.
        QCOMPARE(bodyOf(m_bed, "/api/suscripciones-clientes/planes/update/10"),
            QStringLiteral(
                R"({"nombre":"Básico","descripcion":"","precio_mensual":500.5,"intervalo_meses":1,"tasa_mora":0.0,"impuesto_id":2,"activo":false})"));
        // The backend's error appears at the field it names, and the message appears in the toast
        // as well.
        QTRY_COMPARE(dialog->formView()->errorOf(QStringLiteral("nombre")), QStringLiteral("El nombre ya existe"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(ToastService::current()->text, QStringLiteral("El nombre ya existe"));
        dialog->reject();
    }

    void thePlanFormTakesEnterAndEscapeAndKeepsItsPlaces()
    {
        m_bed.reply("POST", "/api/suscripciones-clientes/planes/store", 201, j(R"({"data": {"id": 11}})"));
        auto screen = openScreen(0);
        QTRY_VERIFY(!screen->lookupsLoading());
        screen->nuevoPlanAction()->trigger();
        auto *dialog = waitDialog<PlanDialog>(screen.get());
        QVERIFY(dialog);
        // Key presses are aimed at a dialog with the focus, so its window must be active first.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The same measure as in the charge dialog, here for all fields and both buttons, since
        // error messages may appear beside any of them.
        const auto places = [dialog] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> out;
            for (QWidget *w : std::initializer_list<QWidget *> { dialog->nombreField(), dialog->descripcionField(),
                     dialog->precioField(), dialog->intervaloField(), dialog->moraField(), dialog->impuestoField(),
                     dialog->activoSwitch(), dialog->formView()->saveButton(), dialog->cancelButton() })
                out << QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
            return out;
        };
        const QList<QRect> before = places();

        // Enter with the checks failing: their messages, in their room.
        dialog->precioField()->setText(QStringLiteral("abc"));
        dialog->intervaloField()->setText(QStringLiteral("0"));
        // Enter is pressed in a field that is itself valid, so it must check the whole form and
        // not only the field with the cursor.
        QTest::keyClick(dialog->moraField(), Qt::Key_Return);
        QCOMPARE(dialog->formView()->errorOf(QStringLiteral("nombre")), QStringLiteral("Requerido"));
        QCOMPARE(dialog->formView()->errorOf(QStringLiteral("intervalo_meses")), QStringLiteral("1-60"));
        // The messages are showing at this point, so equal places mean their room was there from
        // the start.
        QCOMPARE(places(), before);
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/planes/store"), 0);

        // Mended, Enter saves (from a field, or from the switch); Escape
        // while the save runs leaves the dialog open, as "Cancelar" is held back.
        dialog->nombreField()->setText(QStringLiteral("Premium"));
        dialog->precioField()->setText(QStringLiteral("10"));
        dialog->intervaloField()->setText(QStringLiteral("1"));
        dialog->activoSwitch()->setFocus();
        // The keypad's Enter is a different key from Return, used above, and both must save.
        QTest::keyClick(dialog->activoSwitch(), Qt::Key_Enter, Qt::KeypadModifier);
        // Checked before control returns to the event loop, while the save can't have been
        // answered yet.
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QTest::keyClick(dialog->nombreField(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QCOMPARE(places(), before);
        QVERIFY(m_bed.waitForSettled("POST", "/api/suscripciones-clientes/planes/store"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Plan creado correctamente."));
        // One request, although Enter had also been pressed earlier with the form failing its
        // checks.
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/planes/store"), 1);

        // Escape at rest is "Cancelar": nothing is sent.
        QVERIFY(m_bed.waitForSettled("GET", planesPath, 2));
        screen->nuevoPlanAction()->trigger();
        QTRY_VERIFY((dialog = waitDialog<PlanDialog>(screen.get())));
        // The spy is set up before the key press, as it counts only what is emitted after it is
        // made.
        QSignalSpy rejected(dialog, &QDialog::rejected);
        QTest::keyClick(dialog->nombreField(), Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/planes/store"), 1);
    }

    void deletesAfterConfirming()
    {
        m_bed.reply("DELETE", "/api/suscripciones-clientes/7", 200, j(R"({"message": "ok"})"));
        auto screen = openScreen();
        // The request depends on the answer to a question, so first "Cancelar" and then the
        // confirmation are tried on the same row.
        screen->eliminarSuscripcion(screen->suscripcionesList()->model()->record(0));
        auto *question = waitDialog<ConfirmDialog>(screen.get());
        QVERIFY(question);
        question->cancelButton()->click();
        // Time for a request to slip out before the count of zero is taken.
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("DELETE", "/api/suscripciones-clientes/7"), 0);

        screen->eliminarSuscripcion(screen->suscripcionesList()->model()->record(0));
        QTRY_VERIFY((question = waitDialog<ConfirmDialog>(screen.get())));
        question->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("DELETE", "/api/suscripciones-clientes/7"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Suscripcion eliminada correctamente."));
        // The second load of the list shows that the page is read again after the deletion.
        QVERIFY(m_bed.waitForSettled("GET", listPath, 2));
    }

private:
    static std::shared_ptr<SuscripcionesClientesService> service(Testbed &bed)
    {
        return std::make_shared<SuscripcionesClientesService>(bed.client);
    }
    // Each call starts a new record, so a screen begins with no moves, and m_moves then belongs to
    // the screen made last. Read it only after the screen is open.
    Navigator nav()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        return Navigator(m_moves);
    }
    // Gives a shown screen with its one subscription loaded, so the lists must be scripted before
    // the call and hold exactly one row. Lookups and plans may still be loading when it returns,
    // which is why some tests wait for them as well.
    std::unique_ptr<SuscripcionesClientesScreen> openScreen(int tab = 1)
    {
        auto screen = std::make_unique<SuscripcionesClientesScreen>(service(m_bed), m_bed.session.get(), tab, nav());
        // Fixes "today" at 4 March 2025 for the charge dialog. At 18:00 UTC the date is the same
        // everywhere west of UTC and up to six hours east of it.
        screen->setClock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 3, 4), QTime(18, 0), QTimeZone::utc())));
        screen->resize(1100, 700);
        screen->show();
        // QTRY_COMPARE leaves by a plain return, which this function can't do because it returns a
        // value; the lambda gives it a void function to leave. After a failure the screen is still
        // returned.
        [&] { QTRY_COMPARE(screen->suscripcionesList()->model()->rowCount(), 1); }();
        return screen;
    }
    // Follows the user's way to the dialog: select the row, then "Cobrar". Gives null when the
    // action is missing or disabled or no dialog appears, so each caller checks the result before
    // using it.
    CobroDialog *startCharge(SuscripcionesClientesScreen &screen)
    {
        screen.suscripcionesList()->selectRow(0);
        QAction *cobrar = screen.suscripcionesList()->rowAction(QStringLiteral("Cobrar"));
        if (!cobrar || !cobrar->isEnabled())
            return nullptr;
        cobrar->trigger();
        return waitDialog<CobroDialog>(&screen);
    }
    // The counterpart of waitDialog for checks that no dialog is open: it looks once and never
    // runs the event loop.
    template<typename T> static T *waitDialogNow(QWidget *owner)
    {
        T *dialog = owner->findChild<T *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Declared first and so destroyed last, after the members below.
    Testbed m_bed;
    std::shared_ptr<RecordingNavigation> m_moves;
    std::unique_ptr<QWidget> m_host;
};

// A charge whose reply never comes in time: told as unknown, never sent
// again, and the next charge of that subscription asks first.
class TestSuscripcionesCobroSinRespuesta : public QObject {
    Q_OBJECT
private slots:
    // The user does not hold the RarerAzo name here, as this class only charges in cash.
    void initTestCase()
    {
        QVERIFY(m_bed.start(Testbed::Data::None));
        QVERIFY(m_bed.signInHolding(allNames));
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }

    void toldAsUnknownAndNotResent()
    {
        scriptLists(m_bed);
        // The reply takes 5 seconds and the client will wait 1.5, so the charge is certain to end
        // without an answer while the backend still handles it.
        FakeBackend::ScriptedReply late = FakeBackend::json(200, j(R"({"venta": {"id": 31}})"));
        late.delay = std::chrono::milliseconds(5000);
        m_bed.backend.script("POST", "/api/suscripciones-clientes/7/renovar-facturar", late);
        SuscripcionesClientesScreen screen(
            std::make_shared<SuscripcionesClientesService>(m_bed.client), m_bed.session.get(), 1, Navigator(m_moves));
        screen.show();
        QTRY_COMPARE(screen.suscripcionesList()->model()->rowCount(), 1);
        screen.suscripcionesList()->selectRow(0);
        screen.suscripcionesList()->rowAction(QStringLiteral("Cobrar"))->trigger();
        auto *dialog = waitDialog<CobroDialog>(&screen);
        QVERIFY(dialog);
        // Made before the charge is confirmed, so that its end can't be missed.
        QSignalSpy ended(&screen, &SuscripcionesClientesScreen::cobroTerminado);
        // Only the charge waits less than its reply takes: the loads before
        // and after it keep the usual time-out, which a busy machine needs.
        const ClientSettings usual = m_bed.client->settings();
        ClientSettings quick = usual;
        quick.receiveTimeout = std::chrono::milliseconds(1500);
        m_bed.client->setSettings(quick);
        dialog->confirmButton()->click();
        // Well above the 1.5 seconds of the time-out, so a slow machine still gets the signal in
        // time.
        QVERIFY(ended.wait(15000));
        // Put back at once, so the short limit covers the charge and not the loads and actions
        // that follow.
        m_bed.client->setSettings(usual);
        QCOMPARE(ToastService::current()->text,
            QStringLiteral("No llegó la confirmación del servidor y la renovación pudo haberse registrado o cobrado: "
                           "revisa las ventas y el historial de la suscripción antes de intentarlo de nuevo."));
        // The charge may have gone through, so it must not be told as a failure, which would
        // invite charging again.
        QVERIFY(ToastService::current()->kind != ToastKind::Error);
        // The late reply reaches the backend's side only; nothing is sent again.
        QVERIFY(m_bed.waitForSettled("POST", "/api/suscripciones-clientes/7/renovar-facturar"));
        // By now the backend has finished the late reply; a resend set off by the time-out would
        // have arrived and raised the count above 1.
        QTest::qWait(100);
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/7/renovar-facturar"), 1);
        QVERIFY(m_moves->moves.isEmpty());

        // Charging it again asks first; cancelling sends nothing.
        screen.suscripcionesList()->selectRow(0);
        // The unknown outcome does not lock the row: "Cobrar" comes back, but it now leads to a
        // question before the charge dialog.
        QTRY_VERIFY(screen.suscripcionesList()->rowAction(QStringLiteral("Cobrar"))->isEnabled());
        screen.suscripcionesList()->rowAction(QStringLiteral("Cobrar"))->trigger();
        auto *question = waitDialog<ConfirmDialog>(&screen);
        QVERIFY(question);
        question->cancelButton()->click();
        // Cancelling the question ends the attempt with the same signal, so a listener hears of an
        // end here too. The spy already had the first one, and wait() needs a new emission.
        QVERIFY(ended.wait(5000));
        QVERIFY(!screen.findChild<CobroDialog *>() || !screen.findChild<CobroDialog *>()->isVisible());
        QCOMPARE(m_bed.requestsTo("POST", "/api/suscripciones-clientes/7/renovar-facturar"), 1);
    }

private:
    Testbed m_bed;
    // Made once with the object, since this class opens a single screen.
    std::shared_ptr<RecordingNavigation> m_moves = std::make_shared<RecordingNavigation>();
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
// Both classes are defined in this .cpp, so the one .moc include after these lines brings in the
// meta-object code for the two of them.
MARVA_TEST_MAIN(TestSuscripcionesScreen)
MARVA_TEST_MAIN(TestSuscripcionesCobroSinRespuesta)
#include "test_suscripciones_screen.moc"
