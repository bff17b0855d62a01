// A production in the demo uses its recipe: what it makes enters the branch
// and what the recipe takes of each ingredient leaves that same branch, with
// a row in each ingredient's ledger, in one write; when the branch lacks an
// ingredient the refusal names it and nothing changes. A dish of the menu
// and a composed ingredient of the kitchen alike.
#include "demo_http.h"
#include "support/demo_data_stock.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QStringList>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <string>

class TestDemoProduction : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    static constexpr long long matriz = 1, norte = 2;

    // A quantity as the demo's refusals write it.
    static std::string twoPlaces(double value)
    {
        char out[32];
        std::snprintf(out, sizeof out, "%.2f", std::round(value * 100) / 100);
        return out;
    }

    // The id of the seeded record of that name.
    long long idOf(const char *resource, const std::string &nombre)
    {
        for (const Json &record : backend->records(resource)) {
            if (record.value("nombre", std::string()) == nombre)
                return record.value("id", 0LL);
        }
        return 0;
    }

    std::string ledgerOf(const char *resource, long long id)
    {
        return "/api/" + std::string(resource) + "/" + std::to_string(id) + "/movimientos";
    }

    Json ledger(const std::string &path)
    {
        const auto result = client->Get(path, demohttp::bearer(token));
        return result && result->status == 200 ? demohttp::body(result) : Json();
    }

    // What the ledger's header says the branch holds.
    double heldAt(const std::string &path, long long branch)
    {
        const Json reply = ledger(path);
        const Json &header = reply.contains("producto") ? reply.at("producto") : reply.value("ingrediente", Json());
        const Json &rows = header.contains("stocks_por_sucursal") ? header.at("stocks_por_sucursal")
                                                                  : header.value("sucursales", Json::array());
        for (const Json &row : rows) {
            if (row.value("sucursal_id", 0LL) == branch) {
                const Json &stock = row.at("existencias");
                return stock.is_string() ? std::stod(stock.get<std::string>()) : stock.get<double>();
            }
        }
        return 0;
    }

    httplib::Result post(const std::string &path, const Json &body)
    {
        return client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
    }

    // The newest row of an ingredient's ledger, as the ledger screen reads it.
    Json newestRow(const std::string &path)
    {
        const Json reply = ledger(path);
        return reply.value("data", Json::array()).empty() ? Json() : reply.at("data").at(0);
    }

private slots:
    // The demo's dishes have their recipes, as the README's run seeds them.
    void init()
    {
        QVERIFY(startDemo([](FakeBackend &demo) { addDemoStockReports(demo); }));
    }

    void cleanup() { stopDemo(); }

    // The list offers to produce a product that is producible: every dish
    // with a recipe is, the cake's recipe the one the kitchen uses.
    void theDishesWithARecipeCanBeProduced()
    {
        const auto listed = client->Get("/api/productos?page=1&per_page=100", demohttp::bearer(token));
        QVERIFY(listed && listed->status == 200);
        const Json page = demohttp::body(listed);
        QStringList notProducible;
        Json cake;
        for (const Json &p : page.at("data")) {
            if (!p.value("ingredientes", Json::array()).empty() && p.value("producible", Json()) != Json(true))
                notProducible << QString::fromStdString(p.value("nombre", ""));
            if (p.value("nombre", "") == "Tres leches")
                cake = p;
        }
        QVERIFY2(notProducible.isEmpty(), qPrintable(notProducible.join(", ")));
        Json recipe = Json::object();
        for (const Json &row : cake.at("ingredientes"))
            recipe[row.at("nombre").get<std::string>()] = row.at("cantidad");
        QCOMPARE(compact(recipe), compact(J("{'Harina de trigo': 0.15, 'Crema ácida': 0.05}")));
    }

    // Three cakes at the main branch: 0.15 lb of flour and 0.05 l of cream
    // each. Five pans of fried beans: 1.2 lb of red beans and 0.1 l of
    // cream each, one batch of five.
    void aProductionTakesItsRecipeOutOfTheBranch_data()
    {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("made");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rise");
        QTest::addColumn<QString>("first");
        QTest::addColumn<double>("firstUsed");
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("secondUsed");
        QTest::newRow("a dish") << true << "Tres leches" << 3.0 << 3.0 << "Harina de trigo" << 0.45 << "Crema ácida"
                                << 0.15;
        QTest::newRow("a composed ingredient")
            << false << "Frijoles fritos" << 1.0 << 5.0 << "Frijoles rojos" << 6.0 << "Crema ácida" << 0.5;
    }
    void aProductionTakesItsRecipeOutOfTheBranch()
    {
        QFETCH(bool, product);
        QFETCH(QString, made);
        QFETCH(double, amount);
        QFETCH(double, rise);
        QFETCH(QString, first);
        QFETCH(double, firstUsed);
        QFETCH(QString, second);
        QFETCH(double, secondUsed);
        const char *resource = product ? "productos" : "ingredientes";
        const long long id = idOf(resource, made.toStdString());
        const std::string madeLedger = ledgerOf(resource, id);
        const std::string ingredients[] = { ledgerOf("ingredientes", idOf("ingredientes", first.toStdString())),
            ledgerOf("ingredientes", idOf("ingredientes", second.toStdString())) };
        const double used[] = { firstUsed, secondUsed };
        const double before[]
            = { heldAt(madeLedger, matriz), heldAt(ingredients[0], matriz), heldAt(ingredients[1], matriz) };
        const double elsewhere = heldAt(ingredients[0], norte);

        const auto made_ = post("/api/" + std::string(resource) + "/producir/" + std::to_string(id),
            product ? Json { { "sucursal_id", matriz }, { "cantidad", amount } }
                    : Json { { "sucursal_id", matriz }, { "lotes", amount } });
        QVERIFY(made_);
        QCOMPARE(made_->status, 200);

        QCOMPARE(heldAt(madeLedger, matriz), before[0] + rise);
        const Json madeRow = newestRow(madeLedger);
        QCOMPARE(madeRow.at("tipo"), Json("Producción"));
        QCOMPARE(madeRow.at("entrada").get<double>(), rise);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(heldAt(ingredients[i], matriz), std::round((before[i + 1] - used[i]) * 100) / 100);
            const Json row = newestRow(ingredients[i]);
            QCOMPARE(compact(Json { { "tipo", row.at("tipo") }, { "documento", row.at("documento") },
                         { "sucursal", row.at("sucursal") }, { "origen", row.at("origen") },
                         { "destino", row.at("destino") }, { "entrada", row.at("entrada") },
                         { "salida", row.at("salida") }, { "referencia_id", row.at("referencia_id") } }),
                compact(Json { { "tipo", "Producción" }, { "documento", "Producción de " + made.toStdString() },
                    { "sucursal", "Casa Matriz" }, { "origen", "Casa Matriz" }, { "destino", "Producción" },
                    { "entrada", 0.0 }, { "salida", used[i] }, { "referencia_id", madeRow.at("id") } }));
            // The row leaves the stock its ledger shows.
            QCOMPARE(row.at("stock_resultante").get<double>(), heldAt(ingredients[i], matriz));
        }
        // The other branch's stock is not touched.
        QCOMPARE(heldAt(ingredients[0], norte), elsewhere);
    }

    // The cream runs short: it is the second ingredient of both recipes, so
    // the first one must not have been taken when the second is refused.
    void aProductionTheBranchCannotMakeChangesNothing_data()
    {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("made");
        QTest::addColumn<long long>("branch");
        QTest::addColumn<double>("perUnit"); // of cream, per unit asked for
        QTest::addColumn<QString>("first");
        QTest::newRow("more cakes than the cream makes")
            << true << "Tres leches" << matriz << 0.05 << "Harina de trigo";
        QTest::newRow("cakes at a branch without cream") << true << "Tres leches" << norte << 0.05 << "Harina de trigo";
        QTest::newRow("more batches of beans than the cream makes")
            << false << "Frijoles fritos" << matriz << 0.5 << "Frijoles rojos";
    }
    void aProductionTheBranchCannotMakeChangesNothing()
    {
        QFETCH(bool, product);
        QFETCH(QString, made);
        QFETCH(long long, branch);
        QFETCH(double, perUnit);
        QFETCH(QString, first);
        const char *resource = product ? "productos" : "ingredientes";
        const long long id = idOf(resource, made.toStdString());
        const std::string ledgers[]
            = { ledgerOf(resource, id), ledgerOf("ingredientes", idOf("ingredientes", first.toStdString())),
                  ledgerOf("ingredientes", idOf("ingredientes", "Crema ácida")) };
        const double cream = heldAt(ledgers[2], branch);
        // The least that needs more cream than the branch holds.
        const double amount = std::floor(cream / perUnit + 1e-9) + 1;
        if (!product)
            QVERIFY(heldAt(ledgers[1], branch) >= amount * 6.0); // the beans would suffice
        else
            QVERIFY(heldAt(ledgers[1], branch) >= amount * 0.15); // the flour would suffice
        Json before = Json::array();
        for (const std::string &path : ledgers)
            before.push_back(ledger(path));

        const auto refused = post("/api/" + std::string(resource) + "/producir/" + std::to_string(id),
            product ? Json { { "sucursal_id", branch }, { "cantidad", amount } }
                    : Json { { "sucursal_id", branch }, { "lotes", amount } });
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        const std::string message = "Stock insuficiente de Crema ácida para producir: se necesitan "
            + twoPlaces(amount * perUnit) + " l y hay " + twoPlaces(cream) + " l.";
        const Json expected { { "message", message },
            { "errors", { { product ? "cantidad" : "lotes", Json::array({ message }) } } } };
        QCOMPARE(compact(demohttp::body(refused)), compact(expected));

        // Neither what it would make nor any ingredient moved: the same
        // stocks and the same rows in every ledger.
        Json after = Json::array();
        for (const std::string &path : ledgers)
            after.push_back(ledger(path));
        QCOMPARE(compact(after), compact(before));
    }

    // An unlimited product keeps no stock to raise: producing it is refused
    // as adjusting it is, and its recipe is not used.
    void anUnlimitedProductIsNotProduced()
    {
        const long long id = idOf("productos", "Tres leches");
        stopDemo();
        QVERIFY(startDemo([id](FakeBackend &demo) {
            addDemoStockReports(demo);
            Json productos = demo.records("productos");
            for (Json &p : productos) {
                if (p.value("id", 0LL) == id) {
                    p["sin_limite"] = true;
                    p["existencias"] = -1;
                }
            }
            demo.seedResource("productos", productos);
        }));
        const std::string flour = ledgerOf("ingredientes", idOf("ingredientes", "Harina de trigo"));
        const Json before = ledger(flour);
        const auto refused = post(
            "/api/productos/producir/" + std::to_string(id), Json { { "sucursal_id", matriz }, { "cantidad", 1 } });
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        QCOMPARE(demohttp::body(refused).at("message"), Json("El producto no maneja existencias."));
        QCOMPARE(compact(ledger(flour)), compact(before));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoProduction)
#include "test_demo_production.moc"
