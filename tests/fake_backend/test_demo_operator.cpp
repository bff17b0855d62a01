// The platform's own company "master" in the demo: its operator sees the
// platform's tenants, its own users and company, and none of the demo
// shop's products, sales, registers or figures.
#include "demo_http.h"
#include "support/fake_backend.h"
#include "support/fake_demo.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QTest>

#include <string>

namespace {

// How many records a list answers: its total, or its rows when it has none.
long long countOf(const Json &answer)
{
    // Lists answer in several shapes, tried from the most specific down. The total goes first
    // because a paged answer may hold only some of its rows. On a bare array contains() is false,
    // so it falls through to the row count.
    if (answer.contains("meta"))
        return answer.at("meta").at("total").get<long long>();
    // A `total` that is not a whole number, such as an amount written as text, is not taken for a
    // count.
    if (answer.contains("total") && answer.at("total").is_number_integer())
        return answer.at("total").get<long long>();
    // An answer with none of these shapes, such as the text read() gives on failure, makes at()
    // throw, so a failed request cannot pass for an empty list.
    const Json &rows = answer.is_array() ? answer : answer.at("data");
    return static_cast<long long>(rows.size());
}

} // namespace

// Two sessions share one demo: `token` for the shop and `operador` for the platform. The tests
// read the same paths with both, so an empty answer to the operator is set against a filled one to
// the shop.
class TestDemoOperator : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    std::string operador;

    // On failure the result is a JSON string naming the path. It equals no expected value, and
    // looking up a key in it throws.
    Json read(const std::string &path, const std::string &as)
    {
        const auto reply = client->Get(path, demohttp::bearer(as));
        return reply && reply->status == 200 ? demohttp::body(reply) : Json("GET " + path + " failed");
    }

private slots:
    void init()
    {
        QVERIFY(startDemo([](FakeBackend &demo) {
            addDemoMonth(demo);
            addPlatformOperator(demo);
        }));
        // The X-Tenant header says which company the login is for. The token it returns is what
        // later requests use to act as the operator.
        const auto signedIn = client->Post("/api/login", { { "X-Tenant", "master" } },
            R"({"login": "operador", "password": "operador123", "device_name": "macOS"})", "application/json");
        QVERIFY(signedIn && signedIn->status == 200);
        operador = demohttp::body(signedIn).at("token").get<std::string>();
    }

    void cleanup() { stopDemo(); }

    void seesNoneOfTheShopsRecords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("products") << "/api/productos";
        QTest::newRow("the point of sale's catalogue") << "/api/productos/productosPOS";
        QTest::newRow("sales") << "/api/ventas";
        QTest::newRow("customers") << "/api/clientes";
        QTest::newRow("registers") << "/api/cajas";
        QTest::newRow("cash flows") << "/api/flujo-caja";
        QTest::newRow("expenses") << "/api/gastos";
        QTest::newRow("tables") << "/api/mesas";
        QTest::newRow("the kitchen") << "/api/ventas/cocina";
    }

    void seesNoneOfTheShopsRecords()
    {
        QFETCH(QString, path);
        const Json shop = read(path.toStdString(), token);
        const Json own = read(path.toStdString(), operador);
        // The point of sale's catalogue keeps its rows under "productos", a key countOf() does not
        // look at.
        const auto rows = [](const Json &answer) {
            return answer.contains("productos") ? static_cast<long long>(answer.at("productos").size())
                                                : countOf(answer);
        };
        // Without rows on the shop's side, the operator's 0 would prove nothing, since the path
        // might be empty for everyone. The answer is cut to 200 characters to keep the failure
        // message short.
        QVERIFY2(rows(shop) > 0, qPrintable(compact(shop).left(200)));
        QCOMPARE(rows(own), 0LL);
    }

    void itsDashboardAddsUpToNothing()
    {
        const Json shop = read("/api/dashboard/resumen", token);
        const Json own = read("/api/dashboard/resumen", operador);
        // The shop must have sales in the default range, or the zeros below would hold for any
        // user.
        QVERIFY(shop.at("ventas").at("total") != Json("0.00"));
        for (const char *figure : { "/ventas/total", "/finanzas/ingresos", "/finanzas/egresos" })
            QCOMPARE(own.at(Json::json_pointer(figure)), Json("0.00"));
        // The lists must be empty, not filled with rows of zeros.
        for (const char *list : { "/ventas/series", "/top_productos", "/top_clientes" })
            QCOMPARE(own.at(Json::json_pointer(list)), Json::array());
    }

    void seesThePlatformsTenantsAndItsOwnCompany()
    {
        const Json context = read("/api/auth/context", operador);
        QCOMPARE(compact(context.at("tenant")), compact(J("{'id': 'master', 'super_tenant': true}")));
        QVERIFY(!context.at("user").at("roles").empty());
        QCOMPARE(countOf(read("/api/master/tenants", operador)), 3LL);
        QCOMPARE(read("/api/empresa", operador).at("empresa").at("nombre"), Json("Plataforma Velto"));
        const Json users = read("/api/users", operador).at("data");
        QCOMPARE(users.size(), size_t(1));
        QCOMPARE(users.at(0).at("email"), Json("operaciones@velto.test"));
        QCOMPARE(countOf(read("/api/sucursales", operador)), 1LL);

        // What the operator stores stays the platform's.
        const long long shopCustomers = countOf(read("/api/clientes", token));
        // Checked from both sides: the operator, who starts with no customers, now has one, and
        // the shop's count stays as it was before the write.
        const auto stored = client->Post("/api/clientes/store", demohttp::bearer(operador),
            R"({"nombre": "Cliente de la plataforma"})", "application/json");
        QVERIFY(stored && stored->status < 300);
        QCOMPARE(countOf(read("/api/clientes", operador)), 1LL);
        QCOMPARE(countOf(read("/api/clientes", token)), shopCustomers);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoOperator)
#include "test_demo_operator.moc"
