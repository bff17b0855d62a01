/*
 * Checks how dashboard, report and business-intelligence data is read and requested. The first
 * tests feed JSON straight into the dashboard models and make no request; the later ones register
 * a canned reply, run a service call to its end and compare the path, query or body with
 * api.last(). Together they pin down which replies are tolerated with defaults and which raise a
 * failure. The models fall back to zeros and empty lists, while the dashboard and report calls
 * refuse a body that is not an object.
 */
#include "models/dashboard_resumen.h"
#include "services/dashboard_service.h"
#include "services/negocio_inteligente_service.h"
#include "services/reportes_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

class TestReportsServices : public QObject {
    Q_OBJECT

    Testbed api;

private slots:
    void initTestCase() { QVERIFY(api.signInAs("admin")); }
    // Clears the shared testbed before each test and each data row, so the replies and request
    // counts a test relies on are set up within that test.
    void init() { api.reset(); }

    // The dashboard models.

    void readsTheSummary_data()
    {
        // Rows cover where the series and the two money figures are looked up, first in the nested
        // objects and then at the top level, and what happens when a value has the wrong type.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<double>("ingresos");
        QTest::addColumn<double>("egresos");
        // The label is 05/03 and not 01/01, so the nested series beats the top-level one. Figures
        // written as text are parsed, and "1500.50" becomes 1500.5.
        QTest::newRow("series inside ventas wins") << R"({"ventas": {"series": [{"fecha": "2024-03-05", "total": 10}]},
                   "ventas_series": [{"fecha": "2024-01-01"}], "finanzas": {"ingresos": "1500.50", "egresos": 3}})"
                                                   << QStringList { "05/03" } << 1500.5 << 3.0;
        // The stray 7 is skipped without spoiling its neighbours. Both the T and the blank between
        // date and time are accepted, and 23:30 stays on the same day. A null figure counts as 0.
        QTest::newRow("top-level series and figures")
            << R"({"ventas_series": [{"fecha": "2024-03-05T23:30:00"}, 7, {"fecha": "2024-03-06 08:00:00"}],
                   "egresos": 200, "ingresos": null})"
            << QStringList { "05/03", "06/03" } << 0.0 << 200.0;
        // A nested series that exists but is not a list still wins, so the result is empty and the
        // valid top-level series is not used.
        QTest::newRow("series that is no list")
            << R"({"ventas": {"series": {"a": 1}}, "ventas_series": [{"fecha": "2024-03-05"}]})" << QStringList {}
            << 0.0 << 0.0;
        // Here ventas and finanzas themselves are not objects, so they count as absent and the
        // top-level values are read: one point for 31/12 and an income of 5.
        QTest::newRow("ventas and finanzas of the wrong type")
            << R"({"ventas": [1], "finanzas": "x", "ingresos": 5, "ventas_series": [{"fecha": "2024-12-31"}]})"
            << QStringList { "31/12" } << 5.0 << 0.0;
        // A null inside finanzas does not end the search: the top-level text "7" is used and read
        // as 7.0.
        QTest::newRow("finanzas entry null falls back")
            << R"({"finanzas": {"ingresos": null}, "ingresos": "7"})" << QStringList {} << 7.0 << 0.0;
        // Text that is not a number gives 0, and so does a boolean: true is not read as 1.
        QTest::newRow("unparsable figures")
            << R"({"finanzas": {"ingresos": "mil", "egresos": true}})" << QStringList {} << 0.0 << 0.0;
    }
    void readsTheSummary()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, labels);
        QFETCH(double, ingresos);
        QFETCH(double, egresos);
        const DashboardResumen resumen = DashboardResumen::fromMap(j(body.toStdString()));
        QStringList got;
        for (const DashboardSeriePoint &p : resumen.series)
            got << p.label();
        QCOMPARE(got, labels);
        // QCOMPARE allows doubles a tiny relative difference, but that margin shrinks to nothing
        // at an expected 0.0, so the default rows need a true zero.
        QCOMPARE(resumen.ingresos, ingresos);
        QCOMPARE(resumen.egresos, egresos);
    }

    void aPointWithoutADateIsToday()
    {
        // The date is missing, empty and unreadable in turn, and all three fall back to the
        // current day.
        for (const char *body : { R"({"total": "12.5"})", R"({"fecha": ""})", R"({"fecha": "ayer"})" }) {
            const DashboardSeriePoint p = DashboardSeriePoint::fromMap(j(body));
            // The date part alone is compared, since the time of day would not match a second
            // reading of the clock.
            QCOMPARE(p.fecha.date(), QDate::currentDate());
        }
        QCOMPARE(DashboardSeriePoint::fromMap(j(R"({"total": "12.5"})")).total, 12.5);
    }

    void readsTheTopRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<double>("total");
        // The rows write qint64(4) and not 4 because Qt Test insists that each value has exactly
        // the type of its column.
        QTest::addColumn<qint64>("cantidad");
        // The name is taken from cliente and the count from ventas, as neither nombre nor cantidad
        // is there.
        QTest::newRow("customer purchases from ventas") << R"({"cliente": "Luis", "total": 90, "ventas": 4})"
                                                        << "Luis" << 90.0 << qint64(4);
        // A count has to be an integer in the JSON: 2.0 gives 0 and not 2. The missing total is 0
        // as well.
        QTest::newRow("customer cantidad 2.0 is no integer") << R"({"nombre": "Ana", "cantidad": 2.0})"
                                                             << "Ana" << 0.0 << qint64(0);
        // Null passes the search on to conteo, where the text "3" is parsed. A missing name gives
        // empty text.
        QTest::newRow("customer null cantidad falls to conteo") << R"({"cantidad": null, "conteo": "3"})"
                                                                << "" << 0.0 << qint64(3);
    }
    void readsTheTopRows()
    {
        QFETCH(QString, row);
        QFETCH(QString, nombre);
        QFETCH(double, total);
        QFETCH(qint64, cantidad);
        const DashboardTopCliente c = DashboardTopCliente::fromMap(j(row.toStdString()));
        QCOMPARE(c.nombre, nombre);
        QCOMPARE(c.total, total);
        QCOMPARE(c.cantidad, cantidad);
    }

    void readsTheTopProducts()
    {
        // Product quantities may be fractional, so "3.5" stays 3.5, unlike the whole-number count
        // of a customer. The name falls back to nombre when producto is missing.
        const DashboardTopProducto byName
            = DashboardTopProducto::fromMap(j(R"({"nombre": "Café", "unidades": "3.5"})"));
        QCOMPARE(byName.nombre, QStringLiteral("Café"));
        QCOMPARE(byName.cantidad, 3.5);
        const DashboardTopProducto neither = DashboardTopProducto::fromMap(j(R"({"producto": null, "cantidad": 2})"));
        QCOMPARE(neither.nombre, QString());
        QCOMPARE(neither.cantidad, 2.0);
        // An entry that is not an object is dropped, leaving one product, and an object in place
        // of the customer list counts as no customers.
        const DashboardResumen r
            = DashboardResumen::fromMap(j(R"({"top_productos": [{"producto": "Té"}, "x"], "top_clientes": {"a": 1}})"));
        QCOMPARE(r.topProductos.size(), 1);
        QCOMPARE(r.topClientes.size(), 0);
    }

    // The dashboard request.

    void asksForTheSummary()
    {
        api.replyText("GET", "/api/dashboard/resumen", 200,
            R"({"top_productos": [{"producto": "Café molido", "total": "150.50", "unidades": 3}]})");
        // A null start date is left out of the query, so the end date goes alone.
        const DashboardResumen resumen
            = runTask(DashboardService(api.client).obtenerResumen(QString(), QStringLiteral("2024-03-31")));
        QCOMPARE(api.last().path, std::string("/api/dashboard/resumen"));
        QCOMPARE(api.last().rawQuery, std::string("fecha_hasta=2024-03-31"));
        QCOMPARE(resumen.topProductos.size(), 1);
        QCOMPARE(resumen.topProductos[0].nombre, QStringLiteral("Café molido"));
        QCOMPARE(resumen.topProductos[0].total, 150.5);
        QCOMPARE(resumen.topProductos[0].cantidad, 3.0);
        runTask(
            DashboardService(api.client).obtenerResumen(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")));
        QCOMPARE(api.last().rawQuery, std::string("fecha_desde=2024-03-01&fecha_hasta=2024-03-31"));
    }

    // Other success codes are refused too: 201 fails even with a usable body, and the failure text
    // names the status.
    void acceptsOnlyStatus200()
    {
        api.replyText("GET", "/api/dashboard/resumen", 204, "");
        QCOMPARE(failureOf(DashboardService(api.client).obtenerResumen(QString(), QString())),
            QStringLiteral("Exception: Error HTTP 204"));
        api.replyText("GET", "/api/dashboard/resumen", 201, R"({"ingresos": 1})");
        QCOMPARE(failureOf(DashboardService(api.client).obtenerResumen(QString(), QString())),
            QStringLiteral("Exception: Error HTTP 201"));
        // With status 200 the body still has to be an object. The list gives a TypeError, not the
        // HTTP message used above.
        api.replyText("GET", "/api/dashboard/resumen", 200, "[]");
        QVERIFY(failureOf(DashboardService(api.client).obtenerResumen(QString(), QString()))
                    .startsWith(QLatin1String("TypeError")));
    }

    // The reports.

    void sendsTheReportDates()
    {
        ReportesService service(api.client);
        const QString desde = QStringLiteral("2024-01-01"), hasta = QStringLiteral("2024-12-31");
        // The calls are stored as functions and not started here, because the reply for a path
        // must be registered before its request goes out. The lambdas refer to the local service
        // and dates, so they must not outlive this test.
        const std::vector<std::pair<std::string, std::function<QCoro::Task<Json>()>>> calls {
            { "/api/reportes/detalles-ventas", [&] { return service.obtenerDetallesVentas(desde, hasta); } },
            { "/api/reportes/ventas-facturas", [&] { return service.obtenerVentasFacturas(desde, hasta); } },
            { "/api/reportes/compras-gastos", [&] { return service.obtenerComprasGastos(desde, hasta); } },
            { "/api/reportes/ganancias", [&] { return service.obtenerGanancias(desde, hasta); } },
            { "/api/reportes/balance-ingredientes-productos",
                [&] { return service.obtenerBalanceIngredientesProductos(desde, hasta); } },
        };
        for (const auto &[path, call] : calls) {
            api.reply("GET", path, 200, j(R"({"data": [], "totales": {}})"));
            QCOMPARE(compact(runTask(call())), QStringLiteral(R"({"data":[],"totales":{}})"));
            QCOMPARE(api.last().path, path);
            QCOMPARE(api.last().rawQuery, std::string("fecha_desde=2024-01-01&fecha_hasta=2024-12-31"));
        }
        // No new reply is registered, as the last round of the loop left one for this path. The
        // branch is an optional third argument.
        runTask(service.obtenerBalanceIngredientesProductos(desde, hasta, QStringLiteral("2")));
        QCOMPARE(api.last().rawQuery, std::string("fecha_desde=2024-01-01&fecha_hasta=2024-12-31&sucursal_id=2"));
        // A null branch drops sucursal_id and gives the same query as leaving the argument out.
        runTask(service.obtenerBalanceIngredientesProductos(desde, hasta, QString()));
        QCOMPARE(api.last().rawQuery, std::string("fecha_desde=2024-01-01&fecha_hasta=2024-12-31"));

        api.reply("GET", "/api/reportes/clientes-saldo-favor", 200, j(R"({"data": []})"));
        runTask(service.obtenerClientesSaldoFavor(QStringLiteral("  ana ")));
        QCOMPARE(api.last().path, std::string("/api/reportes/clientes-saldo-favor"));
        QCOMPARE(api.last().rawQuery, std::string("q=ana"));
        // This report has no other parameter, so a blank search leaves the query string empty.
        runTask(service.obtenerClientesSaldoFavor(QStringLiteral("  ")));
        QCOMPARE(api.last().rawQuery, std::string());
    }

    // Reports have their own message for a body that is not an object, where the dashboard call
    // above raises a TypeError.
    void refusesAReportThatIsNoObject()
    {
        api.replyText("GET", "/api/reportes/ganancias", 200, "[1]");
        QCOMPARE(failureOf(ReportesService(api.client).obtenerGanancias(QString(), QString())),
            QStringLiteral("Exception: Respuesta inválida del reporte"));
    }

    // A filter has three outcomes: a whole number is sent as a number, any other given text as
    // null, and a filter that is not given leaves its key out.
    void sendsTheAttributeFilters_data()
    {
        QTest::addColumn<QString>("categoria"); // "<none>" for not given
        QTest::addColumn<QString>("marca");
        QTest::addColumn<QString>("body");
        // The fixed start and end of the body are kept apart so that each row spells out just the
        // filter keys between them.
        const QString tail = QStringLiteral(R"("atributos":[{"atributo_id":3,"valor":"Rojo"}]})");
        const QString head = QStringLiteral(R"({"fecha_desde":"2024-01-01","fecha_hasta":"2024-01-31",)");
        QTest::newRow("whole numbers") << "4"
                                       << "7" << head + R"("categoria_id":4,"marca_id":7,)" + tail;
        QTest::newRow("not a whole number") << "abc"
                                            << "<none>" << head + R"("categoria_id":null,)" + tail;
        // Empty text is still a given value and becomes null. The 2.5 is not cut down to 2 but
        // becomes null as well.
        QTest::newRow("empty text") << ""
                                    << "2.5" << head + R"("marca_id":null,)" + tail;
        QTest::newRow("none given") << "<none>"
                                    << "<none>" << head + tail;
    }
    void sendsTheAttributeFilters()
    {
        QFETCH(QString, categoria);
        QFETCH(QString, marca);
        QFETCH(QString, body);
        // Turns the marker into an absent value and leaves "" as a present one, since the two lead
        // to different bodies.
        const auto given
            = [](const QString &t) { return t == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(t); };
        api.replyText("POST", "/api/reportes/ventas-atributos", 200, R"({"data": []})");
        runTask(ReportesService(api.client)
                    .obtenerVentasPorAtributos(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"),
                        given(categoria), given(marca), j(R"([{"atributo_id": 3, "valor": "Rojo"}])")));
        QCOMPARE(api.last().method, std::string("POST"));
        QCOMPARE(api.last().path, std::string("/api/reportes/ventas-atributos"));
        QCOMPARE(api.lastBody(), body);
    }

    // Business intelligence.

    void keepsTheGoals()
    {
        // A goal goes through create, update and delete, with the id from the first reply used in
        // the later paths. Optional fields are left out until they are set.
        NegocioInteligenteService service(api.client);
        MetaDatos meta;
        meta.nombre = QStringLiteral("Ventas de marzo");
        meta.valorObjetivo = 50000;
        meta.tipo = QStringLiteral("ventas");
        meta.fechaInicio = QStringLiteral("2024-03-01");
        meta.fechaFin = QStringLiteral("2024-03-31");
        // A blank state is treated as not given, so the create body below has no estado key.
        meta.estado = QStringLiteral("   ");
        api.reply("POST", "/api/negocio-inteligente/metas/store", 201, j(R"({"data": {"id": 6}})"));
        api.reply("POST", "/api/negocio-inteligente/metas/update/6", 200, j(R"({"data": {"id": 6}})"));
        api.reply("DELETE", "/api/negocio-inteligente/metas/6", 200, j(R"({"message": "Registro eliminado"})"));
        const Json created = runTask(service.crearMeta(meta));
        QCOMPARE(api.last().path, std::string("/api/negocio-inteligente/metas/store"));
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"nombre":"Ventas de marzo","valor_objetivo":50000.0,"tipo":"ventas","fecha_inicio":"2024-03-01","fecha_fin":"2024-03-31"})"));
        const qint64 id = created["data"]["id"].get<qint64>();

        // Once set, the current value and the assignee appear in the body at fixed places. The
        // text comparison depends on that order.
        meta.valorActual = 1200.5;
        meta.asignadoA = 2;
        // The state is sent trimmed, as "activa".
        meta.estado = QStringLiteral(" activa ");
        runTask(service.actualizarMeta(id, meta));
        QCOMPARE(api.last().path, "/api/negocio-inteligente/metas/update/" + std::to_string(id));
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"nombre":"Ventas de marzo","valor_objetivo":50000.0,"valor_actual":1200.5,"tipo":"ventas","asignado_a":2,"fecha_inicio":"2024-03-01","fecha_fin":"2024-03-31","estado":"activa"})"));

        QCOMPARE(runTask(service.eliminarMeta(id))["message"], Json("Registro eliminado"));
        QCOMPARE(api.last().method, std::string("DELETE"));
        QCOMPARE(api.last().path, std::string("/api/negocio-inteligente/metas/6"));
        // The update and the delete use other paths, so the count of 1 shows that the goal was
        // created once.
        QCOMPARE(api.requestsTo("POST", "/api/negocio-inteligente/metas/store"), 1);
    }

    // The goals are taken from the "metas" list of an object. Loaded tells an answer with few or
    // no goals from a body of the wrong shape.
    void readsTheGoalList_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("goals");
        QTest::addColumn<bool>("loaded");
        // The 7 and the null are filtered out, yet the reply still counts as loaded, because metas
        // itself is a list.
        QTest::newRow("objects kept") << R"({"metas": [{"id": 1}, 7, null]})"
                                      << R"([{"id":1}])" << true;
        QTest::newRow("metas not a list") << R"({"metas": {}})"
                                          << "[]" << false;
        // A bare list is not accepted in place of the object, even when its entries look like
        // goals.
        QTest::newRow("list body") << R"([{"id": 1}])"
                                   << "[]" << false;
    }
    void readsTheGoalList()
    {
        QFETCH(QString, reply);
        QFETCH(QString, goals);
        QFETCH(bool, loaded);
        api.replyText("GET", "/api/negocio-inteligente/metas", 200, reply.toStdString());
        const Loaded<Json> metas = runTask(NegocioInteligenteService(api.client).obtenerMetas());
        QCOMPARE(compact(metas.value), goals);
        QCOMPARE(metas.loaded, loaded);
    }

    void generatesTheBusinessReport()
    {
        NegocioInteligenteService service(api.client);
        api.reply("POST", "/api/negocio-inteligente/reporte/generar", 200,
            j(R"({"message": "Reporte generado", "reporte": {"id": 3, "fecha": "2024-03-05"}})"));
        api.reply(
            "GET", "/api/negocio-inteligente/estado", 200, j(R"({"reporte_hoy": {"id": 3}, "metas_activas": 1})"));
        const Json generated = runTask(service.generarReporte());
        QCOMPARE(api.last().method, std::string("POST"));
        QCOMPARE(api.last().path, std::string("/api/negocio-inteligente/reporte/generar"));
        // The report is requested by a post with no body at all, not even an empty JSON object.
        QVERIFY(api.last().body.empty());
        QCOMPARE(compact(generated),
            QStringLiteral(R"({"message":"Reporte generado","reporte":{"id":3,"fecha":"2024-03-05"}})"));
        const Loaded<Json> estado = runTask(service.obtenerEstado());
        QVERIFY(estado.loaded);
        QCOMPARE(api.last().path, std::string("/api/negocio-inteligente/estado"));
        QCOMPARE(compact(estado.value), QStringLiteral(R"({"reporte_hoy":{"id":3},"metas_activas":1})"));

        // Plain text is not a usable state. The call does not fail, so the flag is what the caller
        // has to check.
        api.replyText("GET", "/api/negocio-inteligente/estado", 200, R"("apagado")");
        QVERIFY(!runTask(service.obtenerEstado()).loaded);
        // Generating returns plain Json without a flag, so a list in the reply shows up as an
        // empty object.
        api.replyText("POST", "/api/negocio-inteligente/reporte/generar", 200, "[1]");
        QCOMPARE(compact(runTask(service.generarReporte())), QStringLiteral("{}"));
    }
};

#include "runner/test_registry.h"
// The moc include has to follow the class, as the generated code refers to its full definition.
MARVA_TEST_GUILESS_MAIN(TestReportsServices)
#include "test_reports_services.moc"
