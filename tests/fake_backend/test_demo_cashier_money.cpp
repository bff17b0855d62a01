// The demo's cashier amounts as the backend's decimal columns write them: a
// customer's credit limit and balance in favour, a return's amounts, the
// report figures, a subscription's prices and its renewals' charges, seeded
// or worked out by the demo alike. The screens read either form; a JSON
// float is what the real backend never sends.
#include "demo_http.h"
#include "support/demo_data_purchases.h"
#include "support/demo_data_sales.h"
#include "support/fake_backend.h"
#include "support/fake_demo.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>

// Each data row gets a newly seeded demo, so the records a case posts never reach the next one and
// fixed ids such as customer 2 or subscription 2 start in the same state. Amounts are checked as
// they arrive in the JSON, before any screen has parsed them.
class TestDemoCashierMoney : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    // As the result may hold no reply, callers test it before its status, and some print the body
    // to explain a refusal.
    httplib::Result post(const std::string &path, const Json &body)
    {
        return client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
    }

private slots:
    void init()
    {
        // The three seeders fill the same backend before any request is made; the reports and
        // lists below read their records together with those the tests post.
        QVERIFY(startDemo([](FakeBackend &demo) {
            addDemoSales(demo);
            addDemoPurchases(demo);
            addDemoMonth(demo);
        }));
    }

    void cleanup() { stopDemo(); }

    void writesCashierAmountsAsDecimalTexts_data()
    {
        // Each key is a JSON pointer into the reply. A path may hold a mark in braces, such as
        // {cliente} or {month}, for an id or a date range known only when the test runs; the test
        // body fills it in.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("seeded customer") << "/api/clientes/2" << QStringList { "/saldo", "/credito" };
        QTest::newRow("customers list") << "/api/clientes" << QStringList { "/data/0/saldo", "/data/0/credito" };
        QTest::newRow("customer stored from its form")
            << "/api/clientes/{cliente}" << QStringList { "/saldo", "/credito" };
        QTest::newRow("point of sale's customers")
            << "/api/clientes/clientesPOS" << QStringList { "/clientes/0/saldo" };
        QTest::newRow("customers with a balance in favour")
            << "/api/reportes/clientes-saldo-favor"
            << QStringList { "/data/0/saldo", "/data/0/credito", "/resumen/total_saldo_favor" };
        QTest::newRow("returns list") << "/api/devoluciones"
                                      << QStringList { "/data/0/monto_total", "/data/0/detalle/0/monto_saldo" };
        QTest::newRow("return stored from its form")
            << "/api/devoluciones/{devolucion}" << QStringList { "/monto_total", "/detalle/0/monto_saldo" };
        QTest::newRow("sales detail report") << "/api/reportes/detalles-ventas?{month}"
                                             << QStringList { "/total_ventas", "/top_clientes/0/total_vendido" };
        QTest::newRow("invoices report") << "/api/reportes/ventas-facturas?{month}"
                                         << QStringList { "/detalle/0/subtotal", "/detalle/0/descuento",
                                                "/detalle/0/impuesto", "/detalle/0/total", "/totales/subtotal",
                                                "/totales/descuento", "/totales/impuesto", "/totales/total" };
        // The range starts in 2024 and not this month because the keys read the first purchase and
        // the first expense, so at least one of each has to fall within it.
        QTest::newRow("purchases and expenses report")
            << "/api/reportes/compras-gastos?{since2024}"
            << QStringList { "/compras/0/total", "/gastos/0/total", "/totales/total_compras", "/totales/total_gastos",
                   "/totales/total_egresos" };
        QTest::newRow("profit report") << "/api/reportes/ganancias?{month}"
                                       << QStringList { "/total_ventas", "/ingresos_sin_saldo",
                                              "/pagos_saldo_excluidos", "/total_gastos", "/total_compras",
                                              "/total_egresos", "/ganancia" };
        QTest::newRow("subscriptions") << "/api/suscripciones-clientes"
                                       << QStringList { "/data/0/plan/precio_mensual", "/data/0/plan/tasa_mora" };
        QTest::newRow("plans") << "/api/suscripciones-clientes/planes"
                               << QStringList { "/data/0/precio_mensual", "/data/0/tasa_mora" };
        // Two renewals are read, and the test body makes two before it asks: one charged with the
        // late fee and one without.
        QTest::newRow("subscription renewals") << "/api/suscripciones-clientes/2/renovaciones"
                                               << QStringList { "/data/0/total_cobrado", "/data/0/mora_aplicada",
                                                      "/data/1/total_cobrado", "/data/1/mora_aplicada" };
    }
    void writesCashierAmountsAsDecimalTexts()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        // Typed as the form sends them: a balance with one decimal, no credit.
        const auto cliente = post("/api/clientes/store",
            Json { { "nombre", "Cliente de caja" }, { "saldo", "150.5" }, { "credito", "" }, { "puntos", "0" } });
        QVERIFY(cliente && cliente->status == 201);
        // The reply to the store is checked as well as the later read, since a form may use the
        // record it gets back without asking again.
        QVERIFY(demohttp::twoPlaces(demohttp::body(cliente).at("data").at("saldo")));
        std::string url = path.toStdString();
        // Replaces a mark where the path has it and does nothing otherwise, so every row can go
        // through the same calls. With id 7, "/api/clientes/{cliente}" becomes "/api/clientes/7".
        const auto put = [&url](const std::string &mark, const std::string &value) {
            if (const auto at = url.find(mark); at != std::string::npos)
                url.replace(at, mark.size(), value);
        };
        put("{cliente}", std::to_string(demohttp::body(cliente).at("data").at("id").get<long long>()));
        // rfind() from position 0 tests for a prefix, which both returns rows share. The list row
        // thus gets a return of known amount as well, though only the other one uses its id.
        if (url.rfind("/api/devoluciones", 0) == 0) {
            // A return of one of the customer's invoiced lines, at an amount typed with one decimal.
            const auto ventas
                = client->Get("/api/devoluciones/ventas?sucursal_id=1&cliente_id=2", demohttp::bearer(token));
            QVERIFY(ventas && ventas->status == 200);
            const Json sold = demohttp::body(ventas);
            // at(0) on an empty list would throw, so a customer without invoiced sales is caught
            // here as a plain test failure.
            QVERIFY(sold.is_array() && !sold.empty());
            const Json &line = sold.at(0).at("detalles").at(0);
            // The amount goes out as the JSON number 12.5, so a demo that merely echoed its input
            // would answer a float and fail the check.
            const auto devuelta = post("/api/devoluciones/store",
                Json { { "sucursal_id", 1 }, { "cliente_id", 2 }, { "fecha", "2026-12-17" }, { "motivo", "Dañado" },
                    { "detalles",
                        Json::array({ { { "producto_id", line.at("producto_id") }, { "cantidad", 1 },
                            { "monto_saldo", 12.5 }, { "observacion", "" } } }) } });
            QVERIFY2(devuelta && devuelta->status == 201, devuelta ? devuelta->body.c_str() : "no reply");
            put("{devolucion}", std::to_string(demohttp::body(devuelta).at("data").at("id").get<long long>()));
        }
        // The slash after the 2 limits this to the renewals row; the subscriptions list and the
        // plans have no such prefix and are read as seeded.
        if (url.rfind("/api/suscripciones-clientes/2/", 0) == 0) {
            // An overdue renewal charged with its receipt, its late fee applied, and one without a document.
            const auto charged = post("/api/suscripciones-clientes/2/renovar-facturar",
                Json { { "registrar_mora", true }, { "tipo_documento", "Recibo" }, { "metodo_pago", "Efectivo" } });
            QVERIFY2(charged && charged->status == 200, charged ? charged->body.c_str() : "no reply");
            // The plain renewal comes second, after the overdue one has been charged, so the late
            // fee is asked for while the subscription is still overdue.
            const auto renewed = post("/api/suscripciones-clientes/2/renovar", Json { { "registrar_mora", false } });
            QVERIFY2(renewed && renewed->status == 200, renewed ? renewed->body.c_str() : "no reply");
        }
        // The day is taken six hours behind UTC, whatever zone the machine uses. At 03:00 UTC on 1
        // May it is still 30 April there, so {month} covers 1 to 30 April and not a May that has
        // yet to begin.
        const QDate today = QDateTime::currentDateTimeUtc().addSecs(-6 * 3600).date();
        put("{since2024}", "fecha_desde=2024-01-01&fecha_hasta=" + today.toString(Qt::ISODate).toStdString());
        put("{month}",
            "fecha_desde=" + QDate(today.year(), today.month(), 1).toString(Qt::ISODate).toStdString()
                + "&fecha_hasta=" + today.toString(Qt::ISODate).toStdString());
        // The check fetches the finished address itself and returns a text naming what is wrong,
        // empty when every key holds a decimal text.
        const QString wrong = amountsNotAsTexts(url, keys);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The form sends the points as typed text: they come back a whole
    // number, which the list shows as "0", never "0.0".
    void keepsACustomersPointsWhole()
    {
        // Only the phone and the points are sent, the points as the text "0", so the reply shows
        // how an update converts them.
        const auto updated = post("/api/clientes/update/6", Json { { "telefono", "2220-1101" }, { "puntos", "0" } });
        QVERIFY(updated && updated->status == 200);
        QCOMPARE(demohttp::body(updated).at("data").at("puntos"), Json(0));
        // The JSON library holds 0 and 0.0 equal, so the comparison above would accept a float;
        // only the type check tells them apart.
        QVERIFY(demohttp::body(updated).at("data").at("puntos").is_number_integer());
        // The same rule on the other route, a new customer, with a value other than zero: "12"
        // must come back as the integer 12.
        const auto stored = post("/api/clientes/store", Json { { "nombre", "Puntos" }, { "puntos", "12" } });
        QVERIFY(stored && stored->status == 201);
        QVERIFY(demohttp::body(stored).at("data").at("puntos").is_number_integer());
        QCOMPARE(demohttp::body(stored).at("data").at("puntos"), Json(12));
    }

    // A return credits the customer's balance, which stays a decimal text
    // with the cents added right.
    void aReturnCreditsTheBalanceInCents()
    {
        const auto before = client->Get("/api/clientes/2", demohttp::bearer(token));
        QVERIFY(before && before->status == 200);
        // Reading the balance as a string throws if the demo sent a number, so this line also
        // depends on the decimal text form.
        const std::string saldo = demohttp::body(before).at("saldo").get<std::string>();
        const auto ventas = client->Get("/api/devoluciones/ventas?sucursal_id=1&cliente_id=2", demohttp::bearer(token));
        QVERIFY(ventas && ventas->status == 200);
        const Json sold = demohttp::body(ventas);
        // The returned product is taken from a line the customer was really invoiced, which keeps
        // the test free of a fixed product id.
        const Json &line = sold.at(0).at("detalles").at(0);
        const auto devuelta = post("/api/devoluciones/store",
            Json { { "sucursal_id", 1 }, { "cliente_id", 2 }, { "fecha", "2026-12-17" }, { "motivo", "Dañado" },
                { "detalles",
                    Json::array({ { { "producto_id", line.at("producto_id") }, { "cantidad", 1 },
                        { "monto_saldo", "0.10" }, { "observacion", "" } } }) } });
        QVERIFY(devuelta && devuelta->status == 201);
        // The return has a single line, so its total is that line's amount, and the last zero must
        // survive: "0.1" would fail.
        QCOMPARE(demohttp::body(devuelta).at("data").at("monto_total"), Json("0.10"));
        const auto after = client->Get("/api/clientes/2", demohttp::bearer(token));
        const double expected = std::stod(saldo) + 0.10;
        char text[32];
        // The sum is rounded to cents as text because doubles cannot hold 0.10 exactly. A balance
        // of "150.50" would become "150.60", and the comparison is between texts, so "150.6" or a
        // number would not match.
        std::snprintf(text, sizeof text, "%.2f", expected);
        QCOMPARE(demohttp::body(after).at("saldo"), Json(std::string(text)));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestDemoCashierMoney)
#include "test_demo_cashier_money.moc"
