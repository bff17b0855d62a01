// The demo's back-office amounts as the backend's decimal columns write
// them: an expense's amount, a combo's discount and prices, a journal
// entry's debits and credits. Forms send numbers (1865.4, 50) or texts as
// typed ("1234.5"); seeded or stored, each comes back as a text with two
// places, which the journal's detail prints as received.
#include "demo_http.h"
#include "support/fake_backend.h"
#include "support/fake_demo.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QRegularExpression>
#include <QTest>

#include <memory>

// Each test function, and each data row, talks to a demo started by init, so rows stored by one
// cannot shift the ids or totals another compares. The private Demo base supplies the client, the
// token and the check of amounts.
class TestDemoBackofficeMoney : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    // Gives the parsed reply of a store call, or a null Json when the request fails or answers
    // with a status other than 200 or 201. An unparsable body comes back as a discarded value.
    // Neither is an object, so callers test is_object() before reading fields.
    Json stored(const std::string &path, const Json &body)
    {
        const auto reply = client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
        if (!reply || (reply->status != 201 && reply->status != 200))
            return Json();
        return demohttp::body(reply);
    }

private slots:
    void init()
    {
        // The month's rows are added after seedDemo and before the server starts. A false result
        // fails init, and Qt Test then skips the test function, which would otherwise use a client
        // that was never created.
        QVERIFY(startDemo([](FakeBackend &demo) { addDemoMonth(demo, std::chrono::system_clock::now()); }));
    }

    void cleanup() { stopDemo(); }

    void writesBackofficeAmountsAsDecimalTexts_data()
    {
        // A path may hold a mark such as {gasto}, which the test replaces with the id of the
        // record it has just stored. The keys are JSON pointers into the reply.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("expense list") << "/api/gastos" << QStringList { "/data/0/monto", "/data/1/monto" };
        // A single expense has its fields at the root of the reply, while the store reply and the
        // lists wrap theirs in "data".
        QTest::newRow("expense stored from its form") << "/api/gastos/{gasto}" << QStringList { "/monto" };
        QTest::newRow("combo list") << "/api/combos"
                                    << QStringList { "/data/0/discount_value", "/data/0/items/0/combo_unit_price",
                                           "/data/0/items/0/product/precio" };
        QTest::newRow("one combo") << "/api/combos/1"
                                   << QStringList { "/discount_value", "/items/1/combo_unit_price",
                                          "/items/1/product/precio" };
        // Both sides of one line are read, so a side that is zero must also be a text, "0.00", and
        // not a bare 0.
        QTest::newRow("seeded journal entry")
            << "/api/asientos/1" << QStringList { "/data/detalles/0/debe", "/data/detalles/0/haber" };
        QTest::newRow("journal list") << "/api/asientos"
                                      << QStringList { "/data/0/detalles/0/debe", "/data/0/detalles/1/haber" };
        // The debit is sent as the integer 50 and the credit as the float 50.0; both have to come
        // back in the same shape.
        QTest::newRow("journal entry stored from its form")
            << "/api/asientos/{asiento}" << QStringList { "/data/detalles/0/debe", "/data/detalles/1/haber" };
    }
    void writesBackofficeAmountsAsDecimalTexts()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        // Both records are stored for each row, also where the path has no mark, so a store that
        // fails shows up in all rows.
        const Json gasto = stored("/api/gastos/store",
            Json { { "fecha", "2026-12-17" }, { "descripcion", "Hielo" }, { "monto", "1234.5" },
                { "metodo_pago", "Efectivo" }, { "sucursal_id", 1 } });
        // Debits and credits are both 50, since an entry that does not balance is answered with
        // 422 and stored() would give null.
        const Json asiento = stored("/api/asientos/store",
            Json { { "fecha", "2026-12-17" }, { "descripcion", "Compra de hielo" }, { "tipo", "Diario" },
                { "detalles",
                    Json::array({ Json { { "cuenta_contable_id", 2 }, { "debe", 50 }, { "haber", 0.0 } },
                        Json { { "cuenta_contable_id", 1 }, { "debe", 0.0 }, { "haber", 50.0 } } }) } });
        // Must come before idIn, whose at() throws on a null reply.
        QVERIFY(gasto.is_object() && asiento.is_object());
        std::string url = path.toStdString();
        const auto idIn = [](const Json &reply) { return std::to_string(reply.at("data").at("id").get<long long>()); };
        for (const auto &[mark, id] : { std::pair { std::string("{gasto}"), idIn(gasto) },
                 std::pair { std::string("{asiento}"), idIn(asiento) } }) {
            // A path without this mark stays as it is. With id 12, "/api/gastos/{gasto}" becomes
            // "/api/gastos/12".
            if (const auto at = url.find(mark); at != std::string::npos)
                url.replace(at, mark.size(), id);
        }
        // Sends the GET itself; a failed request also yields a text, so an empty result means that
        // the reply arrived and each key passed.
        const QString wrong = amountsNotAsTexts(url, keys);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The figures themselves are kept: the text is the amount, to the cent.
    void keepsTheAmountsToTheCent()
    {
        const Json gasto = stored("/api/gastos/store",
            Json { { "fecha", "2026-12-17" }, { "descripcion", "Hielo" }, { "monto", "1234.5" },
                { "metodo_pago", "Efectivo" }, { "sucursal_id", 1 } });
        // The shape check alone would accept "1234.00". Comparing with a JSON string also fails on
        // the number 1234.5.
        QCOMPARE(gasto.at("data").at("monto"), Json("1234.50"));
        const auto seeded = client->Get("/api/gastos?per_page=50", demohttp::bearer(token));
        QVERIFY(seeded && seeded->status == 200);
        // Without this flag the test would pass when the row is missing, as the loop would then
        // compare nothing.
        bool found = false;
        // Kept in a variable because at() returns a reference into it, which would dangle if the
        // loop ran over a temporary.
        const Json seededBody = demohttp::body(seeded);
        for (const Json &row : seededBody.at("data")) {
            if (row.at("descripcion") == Json("Energía eléctrica")) {
                QCOMPARE(row.at("monto"), Json("1865.40"));
                found = true;
            }
        }
        QVERIFY(found);
        const auto combo = client->Get("/api/combos/1", demohttp::bearer(token));
        QVERIFY(combo && combo->status == 200);
        const Json desayuno = demohttp::body(combo);
        QCOMPARE(desayuno.at("discount_value"), Json("10.00"));
        QCOMPARE(desayuno.at("items").at(0).at("combo_unit_price"), Json("25.00"));
        const auto entry = client->Get("/api/asientos/1", demohttp::bearer(token));
        QVERIFY(entry && entry->status == 200);
        // Copied, not bound by reference, because the parsed body is a temporary that ends with
        // this statement.
        const Json lines = demohttp::body(entry).at("data").at("detalles");
        QCOMPARE(lines.at(0).at("debe"), Json("25000.00"));
        QCOMPARE(lines.at(1).at("haber"), Json("25000.00"));
    }

    // The journal list shows a new entry's state and author as for the
    // seeded ones; an entry that does not balance is refused and not stored.
    void recordsANewEntryAsRegisteredUnderItsUser()
    {
        // The request names neither state nor user, so the values compared below are filled in by
        // the demo, the user from the token issued for "admin".
        const Json asiento = stored("/api/asientos/store",
            Json { { "fecha", "2026-12-17" }, { "descripcion", "Compra de hielo" }, { "tipo", "Manual" },
                { "detalles",
                    Json::array({ Json { { "cuenta_contable_id", 3 }, { "debe", 250.5 }, { "haber", 0.0 } },
                        Json { { "cuenta_contable_id", 2 }, { "debe", 0.0 }, { "haber", 250.5 } } }) } });
        QVERIFY(asiento.is_object());
        QCOMPARE(asiento.at("data").at("estado"), Json("Registrado"));
        QCOMPARE(asiento.at("data").at("usuario").at("name"), Json("Ana Martínez"));
        const auto listed = client->Get("/api/asientos", demohttp::bearer(token));
        QVERIFY(listed && listed->status == 200);
        const Json body = demohttp::body(listed);
        // Relies on the list giving entries in stored order and on the new one fitting on the
        // first page.
        const Json &last = body.at("data").back();
        QCOMPARE(last.at("descripcion"), Json("Compra de hielo"));
        QCOMPARE(last.at("estado"), Json("Registrado"));
        QCOMPARE(last.at("detalles").at(1).at("haber"), Json("250.50"));
        // Taken after the balanced entry was stored, so it counts that one, and the refused entry
        // must leave it unchanged.
        const long long before = body.at("meta").at("total").get<long long>();

        // Debits of 100 against credits of 99.99: a difference of one cent is enough for a
        // refusal.
        const auto refused = client->Post("/api/asientos/store", demohttp::bearer(token),
            Json { { "fecha", "2026-12-17" }, { "descripcion", "Descuadrado" }, { "tipo", "Manual" },
                { "detalles",
                    Json::array({ Json { { "cuenta_contable_id", 3 }, { "debe", 100 }, { "haber", 0 } },
                        Json { { "cuenta_contable_id", 2 }, { "debe", 0 }, { "haber", 99.99 } } }) } }
                .dump(),
            "application/json");
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        const auto after = client->Get("/api/asientos", demohttp::bearer(token));
        QVERIFY(after && after->status == 200);
        QCOMPARE(demohttp::body(after).at("meta").at("total").get<long long>(), before);
    }

    // A search and an unknown entry answer as the generic list did.
    void searchesTheEntriesAndRefusesAnUnknownOne()
    {
        // The search text is in lower case while the description found begins with a capital, so
        // the match has to ignore case.
        const auto found = client->Get("/api/asientos?busqueda=saldo%20inicial", demohttp::bearer(token));
        QVERIFY(found && found->status == 200);
        const Json body = demohttp::body(found);
        QVERIFY(body.at("data").size() >= 1);
        QCOMPARE(body.at("data").at(0).at("descripcion"), Json("Saldo inicial de caja"));
        QVERIFY(body.at("meta").contains("last_page"));
        const auto missing = client->Get("/api/asientos/9999", demohttp::bearer(token));
        // Checked apart from the status, so that a lost connection is not dereferenced and a wrong
        // status is printed by QCOMPARE.
        QVERIFY(missing);
        QCOMPARE(missing->status, 404);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoBackofficeMoney)
#include "test_demo_backoffice_money.moc"
