// A customer's balance in favour is spent by the sales it pays: a payment by
// "Saldo" lowers it when the sale is recorded, raises it again when that
// payment is lowered, dropped or annulled, and is refused, as the backend
// refuses it, when it asks for more than the customer holds or names no
// customer. A return's credit raises it.
#include "demo_http.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QTest>

#include <string>

// Every test talks to the demo over HTTP and reads the balance back the same way, so it checks
// what a client would see. Qt Test runs init() before and cleanup() after each test function and
// each data row, so every case starts from 150.00 and the amounts in one test never depend on
// another. Within a test the order of calls matters, because each expected balance builds on the
// one before it.
class TestDemoCustomerBalance : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    // Luis Fernández holds 150.00 in his favour.
    static constexpr long long cliente = 7;

    // The Result is empty when no reply came at all. A refusal is still a reply, so a test that
    // expects one checks the Result first and its status next.
    httplib::Result post(const std::string &path, const Json &body)
    {
        return client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
    }

    std::string balance()
    {
        // The balance read is that of `cliente`, whichever customer the sale under test names.
        const auto shown = client->Get("/api/clientes/" + std::to_string(cliente), demohttp::bearer(token));
        // A failed read gives an empty string, which matches no amount, so the calling QCOMPARE
        // fails instead of an exception ending the test. Amounts are compared as text with two
        // decimals, "90.00" and not 90.
        return shown && shown->status == 200 ? demohttp::body(shown).at("saldo").get<std::string>() : std::string();
    }

    // Four coffees (100.00) paid as `pagos`, for the customer unless told.
    static Json sale(const Json &pagos, const Json &clienteId = Json(cliente))
    {
        // The total is fixed at 4 x 25 = 100.00 whatever `pagos` adds up to, so a sale can also be
        // stored partly paid, as with saldo(60) alone.
        return Json { { "tipo_documento", "Recibo" }, { "cliente_id", clienteId },
            { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 4 }, { "precio", 25 } } }) },
            { "pagos", pagos } };
    }

    static Json saldo(double monto) { return Json { { "metodo", "Saldo" }, { "monto", monto } }; }
    static Json efectivo(double monto) { return Json { { "metodo", "Efectivo" }, { "monto", monto } }; }

    // The id of a sale stored as `body`; 0 when refused.
    long long store(const Json &body)
    {
        const auto stored = post("/api/ventas/store", body);
        // Any status but 201 counts as refused. Tests can therefore check for 0 to expect a
        // refusal and for more than 0 to expect a sale.
        return stored && stored->status == 201 ? demohttp::body(stored).at("venta").at("id").get<long long>() : 0;
    }

private slots:
    void init()
    {
        QVERIFY(startDemo([](FakeBackend &demo) {
            Json clientes = demo.records("clientes");
            for (Json &c : clientes) {
                if (c.at("id") == cliente)
                    c["saldo"] = "150.00";
            }
            // `clientes` is a copy, so the new balance reaches the demo only when the whole list
            // is seeded again.
            demo.seedResource("clientes", clientes);
        }));
    }

    void cleanup() { stopDemo(); }

    void aPaymentByBalanceSpendsItUntilTheSaleIsAnnulled()
    {
        // Only the 60 paid by balance counts against the customer: 150 - 60 = 90, and the 40 in
        // cash leaves it alone.
        const long long id = store(sale(Json::array({ saldo(60), efectivo(40) })));
        QVERIFY(id > 0);
        QCOMPARE(balance(), std::string("90.00"));
        // Invoicing the same payments spends nothing more.
        const auto invoiced = post("/api/ventas/facturar/" + std::to_string(id), Json::object());
        QVERIFY(invoiced && invoiced->status == 200);
        QCOMPARE(balance(), std::string("90.00"));
        // The balance log tells what the sale took.
        const auto log = client->Get("/api/clientes/7/history", demohttp::bearer(token));
        QVERIFY(log && log->status == 200);
        const Json entries = demohttp::body(log);
        // One entry, read after invoicing, shows that storing the sale was logged and invoicing it
        // was not.
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(compact(entries.at(0).at("cambios_hechos")),
            compact(J("{'saldo': {'anterior': '150.00', 'nuevo': '90.00', 'venta_id': " + QString::number(id) + "}}")));

        const auto annulled = post("/api/ventas/" + std::to_string(id) + "/anular", Json { { "notas", "Error" } });
        QVERIFY(annulled && annulled->status == 200);
        // Annulling gives back the 60 the sale took, not its total of 100: 90 + 60 = 150.
        QCOMPARE(balance(), std::string("150.00"));
    }

    void anEditedSaleSpendsOnlyTheDifference()
    {
        const long long id = store(sale(Json::array({ saldo(60) })));
        QVERIFY(id > 0);
        const std::string update = "/api/ventas/update/" + std::to_string(id);
        // The new payments replace the old ones. The sale already holds 60, so raising it to 100
        // takes 40 more: 90 - 40 = 50. Charging the full 100 again would ask for more than the 90
        // left.
        auto edited = post(update, Json { { "pagos", Json::array({ saldo(100) }) } });
        QVERIFY(edited && edited->status == 200);
        QCOMPARE(balance(), std::string("50.00"));
        // With no payment by balance left in the sale, the whole 100 returns: 50 + 100 = 150.
        edited = post(update, Json { { "pagos", Json::array({ efectivo(100) }) } });
        QVERIFY(edited && edited->status == 200);
        QCOMPARE(balance(), std::string("150.00"));
        // A sale given to another customer gives the first one his balance back.
        QVERIFY(post(update, Json { { "pagos", Json::array({ saldo(100) }) } })->status == 200);
        QCOMPARE(balance(), std::string("50.00"));
        // The new payment is in cash, so the second customer needs no balance of his own, and the
        // first gets his 100 back.
        const auto moved = post(update, Json { { "cliente_id", 2 }, { "pagos", Json::array({ efectivo(100) }) } });
        QVERIFY(moved && moved->status == 200);
        QCOMPARE(balance(), std::string("150.00"));
    }

    void refusesWhatTheBalanceCannotPay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        const QString excede = QStringLiteral("El monto excede el saldo disponible del cliente.");
        // One cent over the 150.00 held. The sale totals 8 x 25 = 200, so the payment is below the
        // total and only the balance can be the reason to refuse it.
        QTest::newRow("more than the balance") << "/api/ventas/store"
                                               << "{'tipo_documento': 'Recibo', 'cliente_id': 7, 'items': "
                                                  "[{'producto_id': 1, 'cantidad': 8, 'precio': 25}], "
                                                  "'pagos': [{'metodo': 'Saldo', 'monto': 150.01}]}"
                                               << excede;
        // Each payment fits in 150 alone, but together they ask for 160, so a check made payment
        // by payment would let them through.
        QTest::newRow("two payments together above it")
            << "/api/ventas/store"
            << "{'tipo_documento': 'Recibo', 'cliente_id': 7, 'items': [{'producto_id': 1, 'cantidad': 8, 'precio': "
               "25}], 'pagos': [{'metodo': 'Saldo', 'monto': 100}, {'metodo': 'Saldo', 'monto': 60}]}"
            << excede;
        QTest::newRow("no customer") << "/api/ventas/store"
                                     << "{'tipo_documento': 'Recibo', 'items': [{'producto_id': 1, 'cantidad': 4, "
                                        "'precio': 25}], 'pagos': [{'metodo': 'Saldo', 'monto': 10}]}"
                                     << "El cliente es requerido para pagar con su saldo a favor.";
        // This row pays towards a sale already stored, so the limit must hold on that path as well
        // as when storing.
        QTest::newRow("a partial payment by a customer without balance")
            << "/api/ventas/4/abonar"
            << "{'pagos': [{'metodo': 'Saldo', 'monto': 10}]}" << excede;
    }

    void refusesWhatTheBalanceCannotPay()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, message);
        // Taken before the request, to show afterwards that the refusal left neither a new sale
        // nor a payment on an old one.
        const Json ventas = backend->records("ventas");
        const auto refused = post(path.toStdString(), J(body));
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        const Json answer = demohttp::body(refused);
        QCOMPARE(QString::fromStdString(answer.at("errors").at("pagos").at(0).get<std::string>()), message);
        QCOMPARE(compact(backend->records("ventas")), compact(ventas));
        QCOMPARE(balance(), std::string("150.00"));
    }

    // What one sale spent, the next one cannot.
    void aSecondSaleSeesWhatTheFirstSpent()
    {
        QVERIFY(store(sale(Json::array({ saldo(100) }))) > 0);
        // 60 would fit in the original 150 but not in the 50 left by the first sale, so the whole
        // sale is refused, its cash part included.
        QCOMPARE(store(sale(Json::array({ saldo(60), efectivo(40) }))), 0LL);
        // Exactly what is left may be spent: 50 - 50 = 0.00. This also shows that the refused sale
        // took nothing.
        QVERIFY(store(sale(Json::array({ saldo(50), efectivo(50) }))) > 0);
        QCOMPARE(balance(), std::string("0.00"));
    }

    void aReturnCreditsTheBalanceASaleThenSpends()
    {
        // Paid in cash, so the balance is still 150 when the return comes in.
        QVERIFY(store(sale(Json::array({ efectivo(100) }))) > 0);
        // The sale just stored is the last in the list.
        const long long invoiced = backend->records("ventas").back().at("id").get<long long>();
        QVERIFY(post("/api/ventas/facturar/" + std::to_string(invoiced), Json::object())->status == 200);
        // Two of the four coffees come back, 2 x 25 = 50 of credit: 150 + 50 = 200.
        const auto returned = post("/api/devoluciones/store",
            Json { { "sucursal_id", 1 }, { "cliente_id", cliente }, { "fecha", "2026-12-17" }, { "motivo", "Frío" },
                { "detalles",
                    Json::array({ { { "producto_id", 1 }, { "cantidad", 2 }, { "monto_saldo", 50 },
                        { "observacion", "" } } }) } });
        QVERIFY(returned && returned->status == 201);
        QCOMPARE(balance(), std::string("200.00"));
        QVERIFY(store(sale(Json::array({ saldo(100) }))) > 0);
        QCOMPARE(balance(), std::string("100.00"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoCustomerBalance)
#include "test_demo_customer_balance.moc"
