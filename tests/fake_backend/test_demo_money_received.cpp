// The demo's money received is one record that every collected figure sums:
// a cashier's day (a till opened with 500.00; a cash sale with a tip, a cash
// sale, a credit sale paid in part by card; a layaway with a cash deposit
// and a partial payment) collects the same 267.00 in the till, on the home
// and in the sales-detail report, each payment on the day it came in and in
// the till that took it. Sales totals stay sales figures.
#include "demo_http.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QDateTime>
#include <QTest>

#include <string>

class TestDemoMoneyReceived : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    std::string cajero;

    // The reply's body of a write that went through; null otherwise, with
    // what the demo answered in `refusal`.
    Json post(const std::string &path, const Json &body, const std::string &as)
    {
        const auto reply = client->Post(path, demohttp::bearer(as), body.dump(), "application/json");
        if (!reply || reply->status >= 300) {
            refusal = path + " answered " + (reply ? std::to_string(reply->status) + " " + reply->body : "nothing");
            return Json();
        }
        return demohttp::body(reply);
    }
    std::string refusal;

    Json get(const std::string &path)
    {
        const auto reply = client->Get(path, demohttp::bearer(token));
        return reply && reply->status == 200 ? demohttp::body(reply) : Json();
    }

    static std::string idText(const Json &value) { return std::to_string(value.get<long long>()); }

    // A sale stored and invoiced by `as`: its id, none when refused.
    std::optional<long long> sell(const Json &sale, const std::string &as)
    {
        const Json stored = post("/api/ventas/store", sale, as);
        if (stored.is_null())
            return std::nullopt;
        const Json id = stored.at("venta").at("id");
        if (post("/api/ventas/facturar/" + idText(id), Json::object(), as).is_null())
            return std::nullopt;
        return id.get<long long>();
    }

    std::optional<long long> openTill(long long caja, const char *saldo, const std::string &as)
    {
        const Json opened = post("/api/flujo-caja/abrir", Json { { "caja_id", caja }, { "saldo_inicial", saldo } }, as);
        if (opened.is_null())
            return std::nullopt;
        return opened.at("data").at("id").get<long long>();
    }

    Json till(long long flujo) { return get("/api/flujo-caja/conteo/" + std::to_string(flujo)); }

    // The Honduras days around now: the day's payments fall on one of them
    // even when the test runs across midnight; the demo's seeds lie years away.
    static std::string aroundToday()
    {
        const QDate today = QDateTime::currentDateTimeUtc().addSecs(-6 * 3600).date();
        return range(today.addDays(-1).toString(Qt::ISODate).toStdString(),
            today.addDays(1).toString(Qt::ISODate).toStdString());
    }
    static std::string range(const std::string &desde, const std::string &hasta)
    {
        return "fecha_desde=" + desde + "&fecha_hasta=" + hasta;
    }

    Json homeIncome(const std::string &days)
    {
        return get("/api/dashboard/resumen?" + days).at("finanzas").at("ingresos");
    }
    Json paymentsByMethod(const std::string &days)
    {
        return get("/api/reportes/detalles-ventas?" + days).at("pagos_por_metodo");
    }

    struct Day {
        long long flujo = 0;
        long long contado = 0; // the 44.00 cash sale
        long long apartado = 0;
    };

    // The cashier's day at till 1 ("Caja 1", the main branch).
    QString cashiersDay(Day &day)
    {
        const auto flujo = openTill(1, "500.00", cajero);
        if (!flujo)
            return QString::fromStdString(refusal);
        day.flujo = *flujo;
        // 75.00 of coffee and a tip of 8.00, paid with a note of 100.
        const auto tip = sell(
            Json { { "tipo_documento", "Recibo" }, { "propina", 8 },
                { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 3 }, { "precio", 25 } } }) },
                { "pagos",
                    Json::array({ { { "metodo", "Efectivo" }, { "monto", 83 }, { "monto_entregado", 100 } } }) } },
            cajero);
        const auto contado
            = sell(Json { { "tipo_documento", "Recibo" },
                       { "items", Json::array({ { { "producto_id", 10 }, { "cantidad", 2 }, { "precio", 22 } } }) },
                       { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 44 } } }) } },
                cajero);
        const auto credito = sell(
            Json { { "tipo_documento", "Recibo" }, { "condicion_pago", "Credito" }, { "cliente_id", 2 },
                { "items", Json::array({ { { "producto_id", 3 }, { "cantidad", 4 }, { "precio", 40 } } }) },
                { "pagos", Json::array({ { { "metodo", "Tarjeta" }, { "monto", 60 }, { "referencia", "VOU-1" } } }) } },
            cajero);
        if (!tip || !contado || !credito)
            return QString::fromStdString(refusal);
        day.contado = *contado;
        const Json apartado = post("/api/ventas/store",
            Json { { "tipo_documento", "Recibo" }, { "tipo_registro", "Apartado" }, { "condicion_pago", "Credito" },
                { "cliente_id", 2 },
                { "items", Json::array({ { { "producto_id", 10 }, { "cantidad", 10 }, { "precio", 22 } } }) },
                { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 50 } } }) } },
            cajero);
        if (apartado.is_null())
            return QString::fromStdString(refusal);
        day.apartado = apartado.at("venta").at("id").get<long long>();
        if (post("/api/ventas/" + std::to_string(day.apartado) + "/abonar",
                Json { { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 30 } } }) } }, cajero)
                .is_null())
            return QString::fromStdString(refusal);
        return {};
    }

    // A sale of an earlier day as stored then, paid in cash that day.
    static Json earlierSale(long long id, const char *condicion, double total, double pagado)
    {
        const std::string at = "2026-03-02T16:00:00.000000Z";
        return Json { { "id", id }, { "numero_factura", "" }, { "tipo_documento", "Recibo" },
            { "tipo_registro", "Venta" }, { "estado", "Facturada" }, { "condicion_pago", condicion },
            { "cliente_id", 2 }, { "sucursal_id", 1 }, { "usuario_id", 2 }, { "total", total }, { "propina", 0 },
            { "saldo_pendiente", total - pagado }, { "fecha", at }, { "created_at", at },
            { "detalles",
                Json::array(
                    { { { "producto_id", 3 }, { "cantidad", 1 }, { "precio", total }, { "subtotal", total } } }) },
            { "pagos",
                Json::array({ { { "id", id * 100 }, { "metodo", "Efectivo" }, { "monto", pagado },
                    { "created_at", at } } }) } };
    }

private slots:
    void init()
    {
        QVERIFY(startDemo([](FakeBackend &demo) {
            demo.seedResource("suscripciones-clientes/planes",
                Json::array({ { { "id", 1 }, { "nombre", "Mantenimiento" }, { "precio_mensual", 100 },
                    { "intervalo_meses", 1 }, { "tasa_mora", 0 }, { "impuesto_id", nullptr }, { "activo", true } } }));
            Json ventas = demo.records("ventas");
            ventas.push_back(earlierSale(900, "Credito", 300, 100));
            ventas.push_back(earlierSale(901, "Contado", 70, 70));
            demo.seedResource("ventas", ventas);
        }));
        cajero = backend->issueToken("cajero");
    }

    void cleanup() { stopDemo(); }

    void collectsTheCashiersDayOnceInEveryFigure()
    {
        Day day;
        const QString failed = cashiersDay(day);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        const Json counted = till(day.flujo);
        const Json &resumen = counted.at("resumen");
        QCOMPARE(resumen.at("efectivo_total"), Json("207.00"));
        QCOMPARE(resumen.at("tarjeta_total"), Json("60.00"));
        QCOMPARE(resumen.at("transferencia_total"), Json("0.00"));
        QCOMPARE(resumen.at("total_cobrado"), Json("267.00"));
        QCOMPARE(counted.at("total_ingresos"), Json("267.00"));
        QCOMPARE(resumen.at("efectivo_esperado"), Json("707.00"));
        // The sales invoiced, for reference: the layaway is no sale yet.
        QCOMPARE(resumen.at("total_ventas"), Json("279.00"));
        QCOMPARE(resumen.at("ventas_contado_total"), Json("119.00"));
        QCOMPARE(resumen.at("ventas_credito_total"), Json("160.00"));

        const std::string days = aroundToday();
        QCOMPARE(homeIncome(days), Json("267.00"));
        const Json report = get("/api/reportes/detalles-ventas?" + days);
        QCOMPARE(report.at("pagos_por_metodo"),
            Json::array({ { { "metodo", "Efectivo" }, { "total", "207.00" } },
                { { "metodo", "Tarjeta" }, { "total", "60.00" } } }));
        QCOMPARE(report.at("total_ventas"), Json("279.00"));
        QCOMPARE(report.at("cantidad_ventas"), Json(3));
        QCOMPARE(get("/api/dashboard/resumen?" + days).at("ventas").at("total"), Json("279.00"));
        QCOMPARE(get("/api/reportes/ganancias?" + days).at("ingresos_sin_saldo"), Json("267.00"));

        // Closed with the 707.00 counted: the closing ticket reads the flow.
        const Json closed
            = post("/api/flujo-caja/cerrar/" + std::to_string(day.flujo), Json { { "saldo_final", "707.00" } }, cajero);
        QVERIFY2(!closed.is_null(), refusal.c_str());
        QCOMPARE(closed.at("data").at("resumen").at("diferencia_efectivo"), Json("0.00"));
        const Json ticket = get("/api/flujo-caja/" + std::to_string(day.flujo)).at("resumen");
        QCOMPARE(ticket.at("total_cobrado"), Json("267.00"));
        QCOMPARE(ticket.at("efectivo_esperado"), Json("707.00"));
    }

    // A partial payment today of a credit sale of March counts today; March
    // keeps its deposit, and a range between them collects nothing although
    // it holds no sale either. The sale's total stays on its own day.
    void countsMoneyOnTheDayItCameIn()
    {
        const auto flujo = openTill(1, "500.00", cajero);
        QVERIFY2(flujo, refusal.c_str());
        QVERIFY2(!post("/api/ventas/900/abonar",
                     Json { { "pagos", Json::array({ { { "metodo", "Transferencia" }, { "monto", 50 } } }) } }, cajero)
                      .is_null(),
            refusal.c_str());

        const std::string march = range("2026-03-02", "2026-03-02");
        QCOMPARE(homeIncome(march), Json("170.00"));
        QCOMPARE(paymentsByMethod(march), Json::array({ { { "metodo", "Efectivo" }, { "total", "170.00" } } }));
        QCOMPARE(get("/api/reportes/detalles-ventas?" + march).at("total_ventas"), Json("370.00"));

        const std::string today = aroundToday();
        QCOMPARE(homeIncome(today), Json("50.00"));
        QCOMPARE(paymentsByMethod(today), Json::array({ { { "metodo", "Transferencia" }, { "total", "50.00" } } }));
        QCOMPARE(get("/api/reportes/detalles-ventas?" + today).at("total_ventas"), Json("0.00"));

        const std::string between = range("2026-03-03", "2026-03-31");
        QCOMPARE(homeIncome(between), Json("0.00"));
        QCOMPARE(paymentsByMethod(between), Json::array());

        const Json resumen = till(*flujo).at("resumen");
        QCOMPARE(resumen.at("transferencia_total"), Json("50.00"));
        QCOMPARE(resumen.at("total_cobrado"), Json("50.00"));
        QCOMPARE(resumen.at("efectivo_esperado"), Json("500.00"));
    }

    // An annulled sale gives its cash back out of the till that annuls it;
    // one of March keeps March's income and gives it back today.
    void givesBackWhatAnAnnulledSaleTook()
    {
        Day day;
        const QString failed = cashiersDay(day);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(!post("/api/ventas/" + std::to_string(day.contado) + "/anular", Json { { "notas", "Error" } }, cajero)
                      .is_null(),
            refusal.c_str());
        const Json resumen = till(day.flujo).at("resumen");
        QCOMPARE(resumen.at("efectivo_total"), Json("163.00"));
        QCOMPARE(resumen.at("total_cobrado"), Json("223.00"));
        QCOMPARE(resumen.at("efectivo_esperado"), Json("663.00"));
        QCOMPARE(resumen.at("total_ventas"), Json("235.00"));
        const std::string today = aroundToday();
        QCOMPARE(homeIncome(today), Json("223.00"));
        QCOMPARE(paymentsByMethod(today),
            Json::array({ { { "metodo", "Efectivo" }, { "total", "163.00" } },
                { { "metodo", "Tarjeta" }, { "total", "60.00" } } }));

        // The administrator, who has no till open, annuls the sale of March.
        QVERIFY2(!post("/api/ventas/901/anular", Json { { "notas", "Error" } }, token).is_null(), refusal.c_str());
        QCOMPARE(homeIncome(range("2026-03-02", "2026-03-02")), Json("170.00"));
        QCOMPARE(homeIncome(today), Json("153.00"));
        QCOMPARE(till(day.flujo).at("resumen").at("total_cobrado"), Json("223.00"));
    }

    // A return credits the customer's balance in favour: no money leaves the
    // till, so no collected figure changes.
    void aReturnCreditsTheBalanceNotTheTill()
    {
        Day day;
        const QString failed = cashiersDay(day);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const std::string saldo = get("/api/clientes/2").at("saldo").get<std::string>();
        const Json devuelta = post("/api/devoluciones/store",
            Json { { "sucursal_id", 1 }, { "cliente_id", 2 }, { "fecha", "2026-12-17" }, { "motivo", "Dañado" },
                { "detalles",
                    Json::array({ { { "producto_id", 3 }, { "cantidad", 1 }, { "monto_saldo", 40 },
                        { "observacion", "" } } }) } },
            cajero);
        QVERIFY2(!devuelta.is_null(), refusal.c_str());
        QCOMPARE(std::stod(get("/api/clientes/2").at("saldo").get<std::string>()), std::stod(saldo) + 40);
        const Json resumen = till(day.flujo).at("resumen");
        QCOMPARE(resumen.at("total_cobrado"), Json("267.00"));
        QCOMPARE(resumen.at("efectivo_esperado"), Json("707.00"));
        QCOMPARE(homeIncome(aroundToday()), Json("267.00"));
        QCOMPARE(paymentsByMethod(aroundToday()).size(), size_t(2));
    }

    // Each till holds what its own user took at its own branch while it was
    // open: not another register's takings, not another branch's, nothing
    // after its closing. The home counts them all.
    void keepsEachTillToItsOwnPayments()
    {
        Day day;
        const QString failed = cashiersDay(day);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const auto otraCaja = openTill(2, "1000.00", token);
        const auto norte = openTill(3, "200.00", cajero);
        QVERIFY2(otraCaja && norte, refusal.c_str());
        const Json cafe { { "tipo_documento", "Recibo" },
            { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 1 }, { "precio", 10 } } }) },
            { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 10 } } }) } };
        QVERIFY2(sell(cafe, token), refusal.c_str());

        QCOMPARE(till(day.flujo).at("resumen").at("efectivo_esperado"), Json("707.00"));
        QCOMPARE(till(*otraCaja).at("resumen").at("efectivo_esperado"), Json("1010.00"));
        QCOMPARE(till(*norte).at("resumen").at("total_cobrado"), Json("0.00"));
        QCOMPARE(till(*norte).at("resumen").at("efectivo_esperado"), Json("200.00"));

        QVERIFY2(
            !post("/api/flujo-caja/cerrar/" + std::to_string(day.flujo), Json { { "saldo_final", "707.00" } }, cajero)
                 .is_null(),
            refusal.c_str());
        QVERIFY2(sell(cafe, cajero), refusal.c_str());
        QCOMPARE(till(day.flujo).at("resumen").at("total_cobrado"), Json("267.00"));
        QCOMPARE(homeIncome(aroundToday()), Json("287.00"));
    }

    // A subscription charged with its invoice is money the renewing user took.
    void aSubscriptionChargeIsMoneyOfTheTill()
    {
        const auto flujo = openTill(1, "500.00", cajero);
        QVERIFY2(flujo, refusal.c_str());
        const Json charged = post("/api/suscripciones-clientes/1/renovar-facturar",
            Json { { "fecha_pago", "2026-12-17" }, { "registrar_mora", false }, { "tipo_documento", "Recibo" },
                { "metodo_pago", "Efectivo" }, { "monto_entregado", 100 } },
            cajero);
        QVERIFY2(!charged.is_null(), refusal.c_str());
        const Json resumen = till(*flujo).at("resumen");
        QCOMPARE(resumen.at("total_cobrado"), Json("100.00"));
        QCOMPARE(resumen.at("efectivo_esperado"), Json("600.00"));
        QCOMPARE(homeIncome(aroundToday()), Json("100.00"));
        // A renewal without a document charges nothing through the till.
        QVERIFY2(!post("/api/suscripciones-clientes/1/renovar", Json { { "registrar_mora", false } }, cajero).is_null(),
            refusal.c_str());
        QCOMPARE(till(*flujo).at("resumen").at("total_cobrado"), Json("100.00"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestDemoMoneyReceived)
#include "test_demo_money_received.moc"
