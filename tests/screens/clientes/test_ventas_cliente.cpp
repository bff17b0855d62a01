// A customer's sales: how each sale shows (document, date, money, whether it
// can be collected), the header from the customer record, and the page over
// the fake backend: what it asks for, the balance filter, the failures, and
// a collection that reloads only once it was saved.
#include "screens/clientes/ventas_cliente_screen.h"

#include "models/venta.h"
#include "screens/clientes/ventas_cliente_state.h"
#include "screens/common/abonar_venta_dialog.h"
#include "services/clientes_service.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace ventas_cliente;

namespace {

// Tests one customer's sales page in two layers. The first class hands JSON straight to the
// functions that turn a sale, a customer record or a reply into what is shown; the second drives
// the real screen over a fake backend. The free helpers build the reply bodies and write a
// request's query as one string to compare. In the screen tests init() resets the bed and
// registers replies, open() builds the screen and waits for its first load, and cleanup() destroys
// it. A reply must be registered before the action that sends its request, and request counts run
// on from init(), so a second load is awaited as count 2.
QString ventasQueryOf(const FakeBackend::RecordedRequest &request)
{
    // Items are joined in the order the request holds them, so the expected strings fix the
    // parameter order too. An item without a value becomes "key=", while an absent parameter
    // leaves no trace.
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// Builds a sale whose collection state and single payment follow from the two amounts: total 1650
// with balance 1250 gives "Pendiente" and a payment of 400; 300 with 0 gives "Pagada" and 300. The
// customer is 5 whatever page the sale is served to.
Json venta(long long id, const char *estado, const char *condicion, double total, double saldo,
    const char *metodo = "Efectivo")
{
    // The collection state looks at the balance alone, so the annulled sale with 80 still owed is
    // "Pendiente" as well. Json::array names the lists outright, because bare braces leave the
    // library to choose between a list and an object.
    return Json { { "id", id }, { "numero_factura", "000-001-01-0000000" + std::to_string(id) }, { "estado", estado },
        { "condicion_pago", condicion }, { "estado_cobro", saldo > 0 ? "Pendiente" : "Pagada" }, { "total", total },
        { "saldo_pendiente", saldo }, { "fecha", "2024-03-07T16:20:00Z" }, { "cliente_id", 5 },
        { "cliente", { { "id", 5 }, { "nombre", "Distribuidora El Sol" } } },
        { "detalles", Json::array({ { { "subtotal", total } } }) },
        { "pagos", Json::array({ { { "metodo", metodo }, { "monto", total - saldo } } }) } };
}

// The total is passed apart from the rows because it counts the sales of all pages: the filter
// test sends one row with a total of 40 over 3 pages.
Json ventasPage(const Json &rows, int current, int last, int total)
{
    return Json { { "data", rows },
        { "meta", { { "current_page", current }, { "last_page", last }, { "total", total } } } };
}

// A credit sale with a balance, a sale paid with the balance and an annulled one.
Json threeSales(double firstBalance = 1250)
{
    // Tests address these rows by position, so their order matters. Only the first balance varies,
    // which lets a later reply show sale 41 after a payment.
    return ventasPage(
        Json::array({ venta(41, "Facturada", "Credito", 1650, firstBalance),
            venta(42, "Facturada", "Contado", 300, 0, "Saldo"), venta(43, "Anulada", "Credito", 80, 80) }),
        1, 1, 3);
}

} // namespace

class TestVentasClienteRows : public QObject {
    Q_OBJECT
private slots:
    // A sale is expected to be collectable only when it is invoiced, on credit and has a balance
    // above zero. The first row meets all three, and the others each miss at least one.
    void showsEachSale_data()
    {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("condicion");
        QTest::addColumn<bool>("cobrable");
        // Times come in UTC and are expected six hours earlier: 22:20 becomes 16:20 on the same
        // day.
        QTest::newRow("invoiced credit with a balance")
            << R"({"id": 4, "numero_factura": "000-001", "estado": "Facturada", "condicion_pago": "Credito",
                  "saldo_pendiente": 1250, "fecha": "2024-03-07T22:20:00Z"})"
            << "000-001"
            << "2024-03-07 16:20"
            << "Credito" << true;
        // A document of spaces counts as none. With no "fecha" the update time is used, 12:00 UTC
        // becoming 06:00. The 50 still owed does not make a cash sale collectable.
        QTest::newRow("blank document is a receipt, no date but the update")
            << R"({"id": 4, "numero_factura": "   ", "estado": "Facturada", "condicion_pago": "Contado",
                  "saldo_pendiente": 50, "updated_at": "2024-03-08T12:00:00Z"})"
            << "Recibo"
            << "2024-03-08 06:00"
            << "Contado" << false;
        // A missing document reads like a blank one, and with neither date present the cell is a
        // dash.
        QTest::newRow("credit paid off") << R"({"id": 4, "estado": "Facturada", "condicion_pago": "Credito",
                  "saldo_pendiente": 0})"
                                         << "Recibo"
                                         << "-"
                                         << "Credito" << false;
        // On credit and with 10 owed, this sale is held back by its state alone.
        QTest::newRow("annulled credit") << R"({"id": 4, "numero_factura": "9", "estado": "Anulada",
                  "condicion_pago": "Credito", "saldo_pendiente": 10})"
                                         << "9"
                                         << "-"
                                         << "Credito" << false;
        QTest::newRow("pending credit, no condition shown as dash")
            << R"({"id": 4, "estado": "Pendiente", "saldo_pendiente": 10})"
            << "Recibo"
            << "-"
            << "-" << false;
    }
    void showsEachSale()
    {
        QFETCH(QString, sale);
        // The text goes through Venta::fromJson first, so what the model does with missing fields
        // is tested together with the row built from it.
        const Json row = fila(Venta::fromJson(j(sale.toStdString())));
        QTEST(QString::fromStdString(row["documento"].get<std::string>()), "documento");
        QTEST(QString::fromStdString(row["fecha"].get<std::string>()), "fecha");
        QTEST(QString::fromStdString(row["condicion"].get<std::string>()), "condicion");
        QTEST(row["cobrable"].get<bool>(), "cobrable");
    }

    // Amounts get two decimals and no thousands separator, and a balance sent as text formats like
    // a number: "1250" becomes "L. 1250.00" in both the row and the tooltip.
    void writesMoneyWithoutGrouping()
    {
        const Venta v = Venta::fromJson(j(R"({"id": 12, "numero_factura": "F-1", "estado": "Facturada",
            "condicion_pago": "Credito", "total": 12500.5, "saldo_pendiente": "1250"})"));
        const Json row = fila(v);
        QCOMPARE(row["total"], Json("L. 12500.50"));
        QCOMPARE(row["saldo"], Json("L. 1250.00"));
        QCOMPARE(row["titulo"], Json("Venta #12 · F-1"));
        QCOMPARE(cobrarTooltip(v), QStringLiteral("Cobrar (saldo: L. 1250.00)"));
    }

    void headsThePageWithTheCustomer_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("credito");
        QTest::addColumn<QString>("busca");
        // The name is trimmed for the heading and for the search alike, and a balance sent as text
        // is read as a number.
        QTest::newRow("text balance, no grouping") << R"({"nombre": " Ana Ruiz ", "saldo": "1500.5", "credito": 25000})"
                                                   << "Ana Ruiz"
                                                   << "Saldo: L. 1500.50"
                                                   << "Crédito: L. 25000.00"
                                                   << "Ana Ruiz";
        // Text that is no number and a missing credit both show as zero. The heading falls back to
        // the customer's id, but the search term stays empty.
        QTest::newRow("blank name and unreadable amounts") << R"({"nombre": "  ", "saldo": "abc"})"
                                                           << "Cliente #7"
                                                           << "Saldo: L. 0.00"
                                                           << "Crédito: L. 0.00"
                                                           << "";
        // The text "null" parses to a null record, which must give the same heading as a record
        // without usable fields.
        QTest::newRow("customer not read") << "null"
                                           << "Cliente #7"
                                           << "Saldo: L. 0.00"
                                           << "Crédito: L. 0.00"
                                           << "";
    }
    void headsThePageWithTheCustomer()
    {
        QFETCH(QString, cliente);
        const Json record = j(cliente.toStdString());
        // The id 7 appears in no record, so "Cliente #7" can only come from this argument.
        // busqueda() gets the record alone and so cannot search for the fallback name.
        const Cabecera c = cabecera(record, 7);
        QTEST(c.nombre, "nombre");
        QTEST(c.saldo, "saldo");
        QTEST(c.credito, "credito");
        QTEST(busqueda(record), "busca");
    }

    void refusesAReplyOfAnotherShape()
    {
        // A well-formed page is accepted first, which shows that the failures below come from the
        // shape. The size is cast because QCOMPARE wants the same type on both sides.
        QCOMPARE(
            int(pagina(ventasPage(Json::array({ venta(1, "Facturada", "Contado", 10, 0) }), 1, 1, 1))["data"].size()),
            1);
        QVERIFY_THROWS_EXCEPTION(TypeFailure, pagina(j(R"({"data": []})")));
        // Unlike an amount, a page number sent as text is refused, not converted.
        QVERIFY_THROWS_EXCEPTION(
            TypeFailure, pagina(j(R"({"data": [], "meta": {"current_page": "1", "last_page": 1, "total": 0}})")));
    }
};

class TestVentasClienteScreen : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the class; init() resets the bed before each test without signing in again, so
    // the tests count on the session outlasting a reset.
    void initTestCase() { QVERIFY(m_bed.signInHolding({ "ventas.ver", "ventas.abonar", "clientes.ver" })); }
    // The customer record and its sales as the backend answers them; an
    // unknown customer is refused.
    void init()
    {
        m_bed.reset();
        m_bed.reply("GET", "/api/clientes/5", 200,
            j(R"({"id": 5, "nombre": "Distribuidora El Sol", "saldo": "1200.5", "credito": 5000})"));
        m_bed.reply("GET", "/api/clientes/6", 200, j(R"({"id": 6, "nombre": "", "saldo": 0})"));
        m_bed.reply("GET", "/api/clientes/99", 404, j(R"({"message": "Cliente no encontrado."})"));
        // Replies are matched by method and path, not by query, so this one answers any page or
        // filter until a test registers another.
        m_bed.reply("GET", "/api/ventas", 200, threeSales());
        m_bed.reply("GET", "/api/ventas/41", 200, venta(41, "Facturada", "Credito", 1650, 1250));
    }
    void cleanup()
    {
        // The toast and its host go first, because the host is the screen destroyed on the last
        // line and must not be left pointing at it.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    void readsTheCustomerThenItsSales()
    {
        auto *screen = open(5);
        QCOMPARE(m_bed.requestsTo("GET", "/api/clientes/5"), 1);
        // The latest request being the one for sales shows that the customer was read before it,
        // and its search term is the name taken from that record.
        QCOMPARE(ventasQueryOf(m_bed.last()),
            QStringLiteral("page=1&busqueda=Distribuidora El Sol&cliente_id=5&tipo_saldo=all"));
        QCOMPARE(screen->nombreLabel()->text(), QStringLiteral("Distribuidora El Sol"));
        QCOMPARE(screen->saldoLabel()->text(), QStringLiteral("Saldo: L. 1200.50"));
        QCOMPARE(screen->creditoLabel()->text(), QStringLiteral("Crédito: L. 5000.00"));
        QCOMPARE(screen->ventasLabel()->text(), QStringLiteral("Ventas: 3"));
        PagedListView *list = screen->list();
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 3 ventas"));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!list->previousButton()->isEnabled() && !list->nextButton()->isEnabled());
        // Only the invoiced credit sale with a balance can be collected.
        QCOMPARE(screen->actionsOffered(0), (QStringList { "Ver factura", "Cobrar" }));
        QCOMPARE(screen->actionsOffered(1), QStringList { "Ver factura" });
        QCOMPARE(screen->actionsOffered(2), QStringList { "Ver factura" });
        // The collect icon tells the pending balance.
        QTableView *table = list->table();
        // Cell rectangles are only meaningful once the table is laid out, so it has to be on show
        // before the icon's position is worked out.
        QVERIFY(table->isVisible());
        const QRect cell = table->visualRect(list->model()->index(0, 8));
        // Action 1 is the second one offered, "Cobrar"; column 8 holds the action icons.
        const QPoint at = list->actionsDelegate()->actionRect(cell, 1).center();
        // The event goes to the viewport, where an item view takes its tooltip events, with the
        // same point in local and in global coordinates.
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Cobrar (saldo: L. 1250.00)"));
    }

    void aCustomerWithoutANameSearchesNothing()
    {
        auto *screen = open(6);
        QCOMPARE(screen->nombreLabel()->text(), QStringLiteral("Cliente #6"));
        // The search parameter is left out altogether, not sent empty, and the heading's "Cliente
        // #6" is not used in its place.
        QCOMPARE(ventasQueryOf(m_bed.last()), QStringLiteral("page=1&cliente_id=6&tipo_saldo=all"));
    }

    void theFilterLoadsPageOneAndAChoiceKeptAsksNothing()
    {
        // Three pages are announced so that the next button is enabled; the default reply has only
        // one.
        m_bed.reply(
            "GET", "/api/ventas", 200, ventasPage(Json::array({ venta(41, "Facturada", "Credito", 10, 5) }), 1, 3, 40));
        auto *screen = open(5);
        // Registered after the first load and before the click, so that page 2 is answered with
        // its own page number.
        m_bed.reply(
            "GET", "/api/ventas", 200, ventasPage(Json::array({ venta(44, "Facturada", "Credito", 10, 5) }), 2, 3, 40));
        screen->list()->nextButton()->click();
        QVERIFY(m_bed.waitForSettled("GET", "/api/ventas", 2));
        QTRY_COMPARE(screen->list()->pageLabel()->text(), QStringLiteral("2 / 3"));
        // The trailing ampersand keeps a page such as 20 from matching.
        QVERIFY(ventasQueryOf(m_bed.last()).startsWith(QStringLiteral("page=2&")));

        // Chosen while page 2 is shown, so the expected page=1 proves that a new filter starts
        // over.
        choose(screen->filtroBox(), 1);
        QVERIFY(m_bed.waitForSettled("GET", "/api/ventas", 3));
        QCOMPARE(ventasQueryOf(m_bed.last()),
            QStringLiteral("page=1&busqueda=Distribuidora El Sol&cliente_id=5&tipo_saldo=deuda_pendiente"));
        // The same entry is activated again. A request that must not come cannot be awaited, so
        // the test gives it a short time and checks that the count is still 3.
        choose(screen->filtroBox(), 1);
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("GET", "/api/ventas"), 3);

        // "Refrescar" reads page 1 with the filter kept, not the customer.
        QTRY_VERIFY(!screen->list()->isBusy());
        screen->refrescarButton()->click();
        QVERIFY(m_bed.waitForSettled("GET", "/api/ventas", 4));
        QVERIFY(ventasQueryOf(m_bed.last()).endsWith(QStringLiteral("tipo_saldo=deuda_pendiente")));
        QCOMPARE(m_bed.requestsTo("GET", "/api/clientes/5"), 1);
    }

    void theBalanceFilterShowsWhatTheBackendKept()
    {
        auto *screen = open(5);
        m_bed.reply("GET", "/api/ventas", 200,
            ventasPage(Json::array({ venta(42, "Facturada", "Contado", 300, 0, "Saldo") }), 1, 1, 1));
        // Entry 2 asks for "uso_saldo". The reply was swapped beforehand, so the single row and
        // the count of 1 come from the backend's answer to the filter.
        choose(screen->filtroBox(), 2);
        QVERIFY(m_bed.waitForSettled("GET", "/api/ventas", 2));
        QCOMPARE(ventasQueryOf(m_bed.lastTo("GET", "/api/ventas")),
            QStringLiteral("page=1&busqueda=Distribuidora El Sol&cliente_id=5&tipo_saldo=uso_saldo"));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        QCOMPARE(screen->list()->model()->text(0, 0), QStringLiteral("42"));
        QCOMPARE(screen->ventasLabel()->text(), QStringLiteral("Ventas: 1"));
    }

    void aCustomerThatCannotBeReadLoadsNoSales()
    {
        // Passing false keeps open() from waiting for a sales request that is never sent.
        auto *screen = open(99, false);
        QTRY_VERIFY(ToastService::current(screen).has_value());
        QVERIFY2(ToastService::current(screen)->text.startsWith(QStringLiteral("Error cargando cliente/ventas: ")),
            qPrintable(ToastService::current(screen)->text));
        QCOMPARE(screen->nombreLabel()->text(), QStringLiteral("Cliente #99"));
        QCOMPARE(screen->saldoLabel()->text(), QStringLiteral("Saldo: L. 0.00"));
        QCOMPARE(m_bed.requestsTo("GET", "/api/ventas"), 0);
        // The failure is told by a toast while the page stays on its content, with an empty list
        // in place of an error view.
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->list()->emptyLabel()->text(), QStringLiteral("Sin ventas para este cliente"));
    }

    void aFailedPageKeepsTheOneShown()
    {
        auto *screen = open(5);
        // Registered after open(), so the first load succeeds and only the refresh fails; its
        // three rows and their count must survive.
        m_bed.reply("GET", "/api/ventas", 500, j(R"({"message": "Fallo interno"})"));
        screen->refrescarButton()->click();
        QVERIFY(m_bed.waitForSettled("GET", "/api/ventas", 2));
        QTRY_VERIFY(ToastService::current(screen).has_value());
        QVERIFY(ToastService::current(screen)->text.startsWith(QStringLiteral("Error cargando ventas: ")));
        QCOMPARE(screen->list()->model()->rowCount(), 3);
        QCOMPARE(screen->ventasLabel()->text(), QStringLiteral("Ventas: 3"));
    }

    void aClosedCollectionReloadsNothingAndASavedOneReloadsAll()
    {
        auto *screen = open(5);
        screen->cobrar(41);
        AbonarVentaDialog *dialog = nullptr;
        // The dialog may appear only after control returns to the event loop, so the lookup is
        // repeated, and the pointer is assigned inside the condition to be used afterwards.
        QTRY_VERIFY((dialog = screen->findChild<AbonarVentaDialog *>()) != nullptr);
        QTRY_VERIFY(!dialog->isLoading());
        dialog->cerrarButton()->click();
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("GET", "/api/clientes/5"), 1);
        QCOMPARE(m_bed.requestsTo("GET", "/api/ventas"), 1);

        screen->cobrar(41);
        // The closed dialog may still be a child of the screen awaiting deletion, so being found
        // is not enough: the new one must also be visible.
        QTRY_VERIFY((dialog = screen->findChild<AbonarVentaDialog *>()) != nullptr && dialog->isVisible());
        QTRY_VERIFY(!dialog->isLoading());
        abono::NuevoPago pago;
        pago.metodo = QStringLiteral("Efectivo");
        // Amounts in the dialog are whole cents: 25000 is 250.00, sent as 250.0 in the body
        // checked below.
        pago.montoCents = 25000;
        dialog->addComposed(pago);
        m_bed.reply("POST", "/api/ventas/41/abonar", 200, j(R"({"message": "Abono registrado"})"));
        // The balance after the payment is 1250 - 250 = 1000. It is registered before saving,
        // because the reload follows the save without another step from the test.
        m_bed.reply("GET", "/api/ventas", 200, threeSales(1000));
        dialog->guardar();
        QVERIFY(m_bed.waitForSettled("POST", "/api/ventas/41/abonar"));
        QCOMPARE(m_bed.lastTo("POST", "/api/ventas/41/abonar").json().value_or(Json()).dump(),
            std::string(R"({"pagos":[{"metodo":"Efectivo","monto":250.0}]})"));
        // Count 2 is the first load plus the reload after saving; the dialog closed earlier added
        // nothing to either path.
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes/5", 2));
        QVERIFY(m_bed.waitForSettled("GET", "/api/ventas", 2));
        QCOMPARE(m_bed.requestsTo("POST", "/api/ventas/41/abonar"), 1);
        // Column 6 of the first row is the balance. It is polled because the table can be filled a
        // little after the reply has settled.
        QTRY_COMPARE(screen->list()->model()->text(0, 6), QStringLiteral("L. 1000.00"));
    }

    void withoutTheRightToCollectOnlyTheInvoiceIsOffered()
    {
        // A bed of its own, since the shared one stays signed in with the right to collect for the
        // whole class.
        Testbed bed;
        QVERIFY(bed.signInHolding({ "ventas.ver" }));
        bed.reply("GET", "/api/clientes/5", 200, j(R"({"id": 5, "nombre": "Sol"})"));
        bed.reply("GET", "/api/ventas", 200,
            ventasPage(Json::array({ venta(41, "Facturada", "Credito", 1650, 1250) }), 1, 1, 1));
        VentasClienteScreen::Deps deps { std::make_shared<VentasService>(bed.client),
            std::make_shared<ClientesService>(bed.client), bed.session.get(), nullptr, bed.files };
        m_screen = std::make_unique<VentasClienteScreen>(std::move(deps), 5);
        m_screen->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QTRY_COMPARE(m_screen->list()->model()->rowCount(), 1);
        QCOMPARE(m_screen->actionsOffered(0), QStringList { "Ver factura" });
        // The screen holds a plain pointer to the local bed's session, so it must go before the
        // bed leaves scope; cleanup() would run too late.
        m_screen.reset();
    }

private:
    // Builds and shows the screen, then waits until its first load is over. The pointer returned
    // belongs to m_screen and is good until the next open() or cleanup().
    VentasClienteScreen *open(qint64 id, bool known = true)
    {
        VentasClienteScreen::Deps deps { std::make_shared<VentasService>(m_bed.client),
            std::make_shared<ClientesService>(m_bed.client), m_bed.session.get(), nullptr, m_bed.files };
        m_screen = std::make_unique<VentasClienteScreen>(std::move(deps), id);
        m_screen->resize(1300, 700);
        // Set before the screen is shown, so that a toast from a failed first load already has its
        // host.
        ToastService::setMessengerHost(m_screen.get());
        m_screen->show();
        // Only a warning, because the QVERIFY macros return without a value and cannot be used in
        // a function that returns one.
        if (!m_bed.waitForSettled("GET", "/api/clientes/" + std::to_string(id)))
            qWarning("the customer was never read");
        if (known)
            (void)m_bed.waitForSettled("GET", "/api/ventas");
        (void)QTest::qWaitFor(
            [this] {
                // A settled request does not mean that the screen has used the reply, so both
                // conditions are polled for up to five seconds. Running out of time is left to the
                // caller's own checks.
                return m_screen->stack()->state() == LoadStateStack::State::Content && !m_screen->list()->isBusy();
            },
            5000);
        return m_screen.get();
    }
    static void choose(QComboBox *box, int index)
    {
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so it is emitted by hand. With the index unchanged the first call does nothing, yet
        // activated still fires, as when a user picks the current entry again.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Declared before the screen so that it is destroyed after it; the screen keeps a plain
    // pointer to this bed's session.
    Testbed m_bed;
    std::unique_ptr<VentasClienteScreen> m_screen;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestVentasClienteRows)
MARVA_TEST_MAIN(TestVentasClienteScreen)
#include "test_ventas_cliente.moc"
