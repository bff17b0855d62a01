// The demo's kitchen feed: each order with the table it sits at, and the
// orders delivered today beside those still being worked on, so that the
// board's "Entregadas" keeps its count after a reload.
#include "demo_http.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QTest>

#include <string>

class TestDemoKitchen : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    // A sale rung up at the point of sale, at `mesa` when given.
    long long ringUp(const Json &mesa)
    {
        const Json sale { { "tipo_documento", "Recibo" }, { "mesa_id", mesa },
            { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 1 }, { "precio", 25.0 } } }) } };
        const auto stored = client->Post("/api/ventas/store", demohttp::bearer(token), sale.dump(), "application/json");
        if (!stored || stored->status != 201)
            return 0;
        return demohttp::body(stored).at("venta").at("id").get<long long>();
    }

    // The feed's order of that sale; null when the feed leaves it out.
    Json order(long long id)
    {
        const auto feed = client->Get("/api/ventas/cocina", demohttp::bearer(token));
        if (!feed || feed->status != 200)
            return Json("the feed failed");
        const Json orders = demohttp::body(feed).at("data");
        for (const Json &o : orders) {
            if (o.at("id") == Json(id))
                return o;
        }
        return nullptr;
    }

    httplib::Result advance(long long id, const std::string &estado)
    {
        return client->Post("/api/ventas/" + std::to_string(id) + "/estado-cocina", demohttp::bearer(token),
            Json { { "estado_cocina", estado } }.dump(), "application/json");
    }

private slots:
    void init()
    {
        QVERIFY(startDemo([](FakeBackend &demo) {
            // Delivered on a day gone by, and annulled while still an order
            // (copies of the seeded sales 2 and 3).
            Json ventas = demo.records("ventas");
            Json old = ventas.at(1);
            old["id"] = 501;
            old["estado_cocina"] = "Entregado";
            old["entregado_en"] = "2024-03-05T19:00:00.000000Z";
            old["updated_at"] = old["entregado_en"];
            Json annulled = ventas.at(2);
            annulled["id"] = 502;
            annulled["estado"] = "Anulada";
            ventas.push_back(old);
            ventas.push_back(annulled);
            demo.seedResource("ventas", ventas);
        }));
    }

    void cleanup() { stopDemo(); }

    void carriesTheTableOfEachOrder()
    {
        const long long atTable = ringUp(2);
        const long long atCounter = ringUp(nullptr);
        QVERIFY(atTable && atCounter);
        QCOMPARE(compact(order(atTable).at("mesa")), compact(J("{'id': 2, 'nombre': 'Mesa 2'}")));
        QCOMPARE(order(atCounter).at("mesa"), Json(nullptr));

        // The changed order the board puts in place of its card keeps its table.
        const auto changed = advance(atTable, "Listo para Entrega");
        QVERIFY(changed && changed->status == 200);
        QCOMPARE(demohttp::body(changed).at("venta").at("mesa").at("nombre"), Json("Mesa 2"));
    }

    void keepsTodaysDeliveredOrdersInTheFeed()
    {
        const long long id = ringUp(2);
        QVERIFY(id);
        QCOMPARE(order(id).at("estado_cocina"), Json("Orden"));
        for (const char *estado : { "Listo para Entrega", "Entregado" }) {
            const auto changed = advance(id, estado);
            QVERIFY(changed && changed->status == 200);
        }
        // Still in the feed at the next load, delivered.
        QCOMPARE(order(id).at("estado_cocina"), Json("Entregado"));
        QCOMPARE(order(id).at("mesa").at("nombre"), Json("Mesa 2"));
        // An order delivered another day, and an annulled one, are no longer the kitchen's.
        QCOMPARE(order(501), Json(nullptr));
        QCOMPARE(order(502), Json(nullptr));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoKitchen)
#include "test_demo_kitchen.moc"
