/*
 * Drives the quote, activity, opportunity, order and subscription services against canned HTTP
 * replies, checking both the request a service sends and the value or failure it gives back. A
 * test registers a reply for a method and path, runs the service call to its end with runTask or
 * failureOf, and then often reads api.last(), which holds the latest request. The Testbed is
 * shared by the whole class, so a test registers the replies it needs before it makes a call.
 * Slots ending in _data supply the rows for the slot of the same name.
 */
#include "services/actividades_service.h"
#include "services/cotizaciones_service.h"
#include "services/oportunidades_service.h"
#include "services/pedidos_service.h"
#include "services/suscripciones_clientes_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

class TestRelationsServices : public QObject {
    Q_OBJECT

    Testbed api;

private slots:
    // Qt Test runs this once before the first test. If the sign-in fails here, the tests are
    // skipped instead of each failing for the same reason.
    void initTestCase() { QVERIFY(api.signInAs("admin")); }
    // Runs before each test and again before each row of a data-driven one. The sign-in above is
    // not repeated after a reset.
    void init() { api.reset(); }

    // An object with a "data" key keeps that value and becomes "meta" as a whole. Other replies
    // get a made-up meta of page 1 of 1, with the length of the returned list as the total.
    void splitsTheListReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("page");
        // The paging figures sit beside the data, so the entire body is copied into meta, data
        // included, and the total of 130 is found at meta.total.
        QTest::newRow("paginator at the top level")
            << R"({"data": [1], "current_page": 3, "last_page": 7, "total": 130})"
            << R"({"data":[1],"meta":{"data":[1],"current_page":3,"last_page":7,"total":130}})";
        // The presence of the key decides, not its value: null is handed on as null and is not
        // turned into an empty list.
        QTest::newRow("null data still counts") << R"({"data": null})"
                                                << R"({"data":null,"meta":{"data":null}})";
        // Page 4 is requested below, yet five bare items are reported as page 1 of 1 with a total
        // of 5.
        QTest::newRow("bare list whatever the page")
            << "[1, 2, 3, 4, 5]"
            << R"({"data":[1,2,3,4,5],"meta":{"current_page":1,"last_page":1,"total":5}})";
        // A list under another key is not picked up, so the result is an empty page and not a
        // failure.
        QTest::newRow("object without data") << R"({"items": [1]})"
                                             << R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})";
        QTest::newRow("text") << R"("x")"
                              << R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})";
    }
    void splitsTheListReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, page);
        api.replyText("GET", "/api/pedidos", 200, reply.toStdString());
        // Page 4 matches no page number in the rows, so a result that merely echoed the requested
        // page would fail.
        QCOMPARE(compact(runTask(PedidosService(api.client).listarPedidos(QString(), 4))), page);
    }

    // Blanks around the search word are cut. When nothing is left, the q key is dropped altogether
    // instead of being sent empty, while the page is still sent.
    void sendsTheSearchTrimmed_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("query");
        QTest::newRow("blanks") << "   "
                                << "page=2";
        QTest::newRow("word among blanks") << "  ana  "
                                           << "q=ana&page=2";
        QTest::newRow("empty") << ""
                               << "page=2";
    }
    void sendsTheSearchTrimmed()
    {
        QFETCH(QString, q);
        QFETCH(QString, query);
        api.replyText("GET", "/api/cotizaciones", 200, R"({"data": []})");
        api.replyText("GET", "/api/actividades", 200, R"({"data": []})");
        runTask(CotizacionesService(api.client).listarCotizaciones(q, 2));
        QCOMPARE(api.last().path, std::string("/api/cotizaciones"));
        QCOMPARE(QString::fromStdString(api.last().rawQuery), query);
        // The checks on the quotes request have to come before this call, because last() moves on
        // to the newest request.
        runTask(ActividadesService(api.client).listarActividades(q, 2));
        QCOMPARE(api.last().path, std::string("/api/actividades"));
        QCOMPARE(QString::fromStdString(api.last().rawQuery), query);
    }

    void listsOpportunitiesByPageOnly()
    {
        api.replyText("GET", "/api/oportunidades", 200, R"({"data": []})");
        runTask(OportunidadesService(api.client).listarOportunidades(3));
        QCOMPARE(api.last().path, std::string("/api/oportunidades"));
        // The whole query string is compared, so any parameter besides the page would fail the
        // test.
        QCOMPARE(api.last().rawQuery, std::string("page=3"));
    }

    // Follows one quote through create, update and read. The id 4 in the create reply leads to
    // update/4 and then to /4, so the three replies must agree on it.
    void keepsRecordsThroughTheirPaths()
    {
        Json quote = j(R"({"cliente_id": 1, "fecha": "2024-03-05", "total": 150.5, "estado": "borrador",
            "detalles": [{"producto_id": 1, "cantidad": 2}]})");
        api.replyText("POST", "/api/cotizaciones/store", 201, R"({"data": {"id": 4, "estado": "borrador"}})");
        api.replyText("POST", "/api/cotizaciones/update/4", 200, R"({"data": {"id": 4, "estado": "borrador"}})");
        api.replyText("GET", "/api/cotizaciones/4", 200, R"({"data": {"id": 4, "estado": "borrador"}})");
        const Json created = runTask(CotizacionesService(api.client).crearCotizacion(quote));
        QCOMPARE(api.last().path, std::string("/api/cotizaciones/store"));
        // The quote has to arrive as it was given, nested detalles included, with no key added or
        // dropped.
        QCOMPARE(*api.last().json(), quote);
        const qint64 id = created["data"]["id"].get<qint64>();

        // With estado removed, the comparison after the update also shows that the service does
        // not put a default state back into the body.
        quote.erase("estado");
        runTask(CotizacionesService(api.client).actualizarCotizacion(id, quote));
        QCOMPARE(api.last().path, std::string("/api/cotizaciones/update/4"));
        QCOMPARE(*api.last().json(), quote);
        const Json read = runTask(CotizacionesService(api.client).obtenerCotizacion(id));
        QCOMPARE(api.last().path, std::string("/api/cotizaciones/4"));
        QCOMPARE(read["data"]["estado"], Json("borrador"));

        // Status 200 is not enough for a single record: a list where an object is expected ends in
        // a failure whose text starts with TypeError.
        api.replyText("GET", "/api/actividades/2", 200, "[]");
        QVERIFY(failureOf(ActividadesService(api.client).obtenerActividad(2)).startsWith(QLatin1String("TypeError")));
        // A refused create surfaces as a failure that carries the status code. The server's
        // message is not checked here.
        api.replyText("POST", "/api/oportunidades/store", 422, R"({"message": "La etapa es obligatoria."})");
        QVERIFY(failureOf(OportunidadesService(api.client).crearOportunidad(j("{}"))).contains(QLatin1String("422")));
    }

    // Loaded pairs a value with a flag for whether the reply had the expected shape. On a wrong
    // shape the value is an empty container of the expected kind, so callers need the flag to tell
    // "nothing there" from "not readable".
    void readsTheLookups()
    {
        api.replyText("GET", "/api/cotizaciones/foraneas", 200, R"({"clientes": [], "monedas": [{"id": 1}]})");
        const Loaded<Json> foraneas = runTask(CotizacionesService(api.client).obtenerForaneas());
        QVERIFY(foraneas.loaded);
        QCOMPARE(compact(foraneas.value), QStringLiteral(R"({"clientes":[],"monedas":[{"id":1}]})"));
        // Registering the same method and path again has to replace the earlier reply, as the
        // second call expects the list.
        api.replyText("GET", "/api/cotizaciones/foraneas", 200, "[1]");
        const Loaded<Json> odd = runTask(CotizacionesService(api.client).obtenerForaneas());
        QCOMPARE(compact(odd.value), QStringLiteral("{}"));
        QVERIFY(!odd.loaded);

        // This lookup unwraps "data" and wants a list. The obtenerForaneas call further down uses
        // the same path but takes the whole body and wants an object.
        api.replyText("GET", "/api/oportunidades/foraneas", 200, R"({"data": ["x"]})");
        QCOMPARE(compact(runTask(OportunidadesService(api.client).obtenerOportunidadesForaneas()).value),
            QStringLiteral(R"(["x"])"));
        // An object under "data" is not converted or passed through: the caller gets an empty list
        // with loaded false.
        api.replyText("GET", "/api/oportunidades/foraneas", 200, R"({"data": {"a": 1}})");
        const Loaded<Json> notList = runTask(OportunidadesService(api.client).obtenerOportunidadesForaneas());
        QCOMPARE(compact(notList.value), QStringLiteral("[]"));
        QVERIFY(!notList.loaded);

        api.replyText("GET", "/api/oportunidades/foraneas", 200, R"({"clientes": [{"id": 1}], "usuarios": []})");
        const Loaded<Json> whole = runTask(OportunidadesService(api.client).obtenerForaneas());
        QVERIFY(whole.loaded);
        QCOMPARE(compact(whole.value), QStringLiteral(R"({"clientes":[{"id":1}],"usuarios":[]})"));
        // The body is now a bare list, which does not count as loaded for the call that wants an
        // object.
        api.replyText("GET", "/api/oportunidades/foraneas", 200, R"(["x"])");
        QVERIFY(!runTask(OportunidadesService(api.client).obtenerForaneas()).loaded);
    }

    // Subscriptions.

    void sendsTheSubscriptionListFilters_data()
    {
        // The word "all" for the state or the plan means no filter, so neither key is sent. A
        // blank search text is left out in the same way.
        QTest::addColumn<QString>("busqueda");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("query");
        QTest::newRow("all") << "   "
                             << "all"
                             << "all"
                             << "page=1&per_page=20";
        // The search text is trimmed and the plan goes out as plan_id. The order of the parameters
        // matters, since the query is compared as text.
        QTest::newRow("filters") << " luis "
                                 << "activa"
                                 << "2"
                                 << "page=1&per_page=20&busqueda=luis&estado=activa&plan_id=2";
    }
    void sendsTheSubscriptionListFilters()
    {
        QFETCH(QString, busqueda);
        QFETCH(QString, estado);
        QFETCH(QString, plan);
        QFETCH(QString, query);
        api.replyText("GET", "/api/suscripciones-clientes", 200, R"({"data": [], "meta": {"total": 0}})");
        const Loaded<Json> page
            = runTask(SuscripcionesClientesService(api.client).obtenerSuscripciones(1, busqueda, estado, plan));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes"));
        QCOMPARE(QString::fromStdString(api.last().rawQuery), query);
        QVERIFY(page.loaded);
        // The body comes back unchanged, with the server's own meta, unlike the order list above,
        // where meta is built from the entire reply.
        QCOMPARE(compact(page.value), QStringLiteral(R"({"data":[],"meta":{"total":0}})"));
    }

    void readsPlansAndRenewals()
    {
        SuscripcionesClientesService service(api.client);
        api.replyText("GET", "/api/suscripciones-clientes/planes", 200, R"({"data": []})");
        api.replyText("GET", "/api/suscripciones-clientes/foraneas", 200, R"({"clientes": [], "planes": []})");
        api.replyText("GET", "/api/suscripciones-clientes/1/renovaciones", 200, R"({"data": [{"id": 3}], "meta": {}})");
        runTask(service.obtenerPlanes(2, QStringLiteral("oro"), QStringLiteral("1")));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/planes"));
        QCOMPARE(api.last().rawQuery, std::string("page=2&per_page=20&busqueda=oro&activo=1"));
        // Without arguments the call falls back to page 1 with 20 per page and sends no filter
        // keys.
        runTask(service.obtenerPlanes());
        QCOMPARE(api.last().rawQuery, std::string("page=1&per_page=20"));

        QCOMPARE(compact(runTask(service.obtenerForaneas()).value), QStringLiteral(R"({"clientes":[],"planes":[]})"));
        const Loaded<Json> renewals = runTask(service.obtenerRenovaciones(1));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/1/renovaciones"));
        QCOMPARE(api.last().rawQuery, std::string("page=1&per_page=20"));
        QCOMPARE(compact(renewals.value), QStringLiteral(R"({"data":[{"id":3}],"meta":{}})"));
    }

    // A list is not accepted as a subscription page, even though the order list above takes one.
    void aListReplyGivesAnEmptyObject()
    {
        api.replyText("GET", "/api/suscripciones-clientes", 200, "[1, 2]");
        const Loaded<Json> page = runTask(SuscripcionesClientesService(api.client).obtenerSuscripciones());
        QCOMPARE(compact(page.value), QStringLiteral("{}"));
        QVERIFY(!page.loaded);
        // Creating returns plain Json with no loaded flag, so an empty object is all the caller
        // sees when a successful reply is not an object.
        api.replyText("POST", "/api/suscripciones-clientes/store", 200, R"("ok")");
        QCOMPARE(compact(runTask(SuscripcionesClientesService(api.client).crearSuscripcion({}))), QStringLiteral("{}"));
    }

    // Create and update treat missing values differently: create leaves out a blank next payment
    // and unset numbers, whereas update sends them as empty text or null.
    void sendsTheSubscriptionBodies()
    {
        SuscripcionesClientesService service(api.client);
        SuscripcionDatos datos;
        datos.clienteId = 1;
        datos.planId = 2;
        datos.fechaInicio = QStringLiteral("2024-03-01");
        // Blanks alone count as no date, so the create body below has no proximo_pago key.
        datos.proximoPago = QStringLiteral("  ");
        datos.aplicarMora = true;
        datos.estado = QStringLiteral("activa");
        // The trailing space is deliberate: notes are sent as typed, without trimming.
        datos.notas = QStringLiteral("Cliente puntual ");
        api.replyText("POST", "/api/suscripciones-clientes/store", 201, R"({"data": {"id": 1}})");
        api.replyText("POST", "/api/suscripciones-clientes/update/1", 200, R"({"data": {"id": 1}})");
        runTask(service.crearSuscripcion(datos));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/store"));
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"cliente_id":1,"plan_id":2,"fecha_inicio":"2024-03-01","aplicar_mora":true,"estado":"activa","notas":"Cliente puntual "})"));

        datos.proximoPago = QString();
        datos.diaCobro = 15;
        datos.montoPersonalizado = 250.0;
        datos.notas = QStringLiteral("   ");
        // On update the null next payment goes out as "" and is not dropped. Notes made of three
        // blanks stay three blanks, and the amount keeps its decimal form, 250.0.
        runTask(service.actualizarSuscripcion(1, datos));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/update/1"));
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"cliente_id":1,"plan_id":2,"fecha_inicio":"2024-03-01","proximo_pago":"","dia_cobro":15,"monto_personalizado":250.0,"aplicar_mora":true,"estado":"activa","notas":"   "})"));

        // A cleared billing day, amount and notes go as cleared.
        datos.diaCobro.reset();
        datos.montoPersonalizado.reset();
        datos.notas = QString();
        runTask(service.actualizarSuscripcion(1, datos));
        // Unset numbers become null while null text becomes "". The keys stay in the body in both
        // cases.
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"cliente_id":1,"plan_id":2,"fecha_inicio":"2024-03-01","proximo_pago":"","dia_cobro":null,"monto_personalizado":null,"aplicar_mora":true,"estado":"activa","notas":""})"));

        api.replyText("DELETE", "/api/suscripciones-clientes/9", 200, R"({"message": "Eliminada"})");
        QCOMPARE(compact(runTask(service.eliminarSuscripcion(9))), QStringLiteral(R"({"message":"Eliminada"})"));
    }

    void renewsWithOrWithoutASale()
    {
        SuscripcionesClientesService service(api.client);
        api.replyText("POST", "/api/suscripciones-clientes/1/renovar", 200, R"({"message": "Suscripción renovada"})");
        api.replyText("POST", "/api/suscripciones-clientes/1/renovar-facturar", 200,
            R"({"message": "Suscripción renovada", "venta": {"id": 31, "numero_factura": "000-001-01-00000044"}})");
        // The null date and the blank last text add no keys, but the false flag is still sent, so
        // the body is never empty here.
        const Json plain = runTask(service.renovarSuscripcion(1, QString(), false, QStringLiteral(" ")));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/1/renovar"));
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"registrar_mora":false})"));
        QCOMPARE(plain["message"], Json("Suscripción renovada"));

        RenovacionFacturaDatos factura;
        factura.fechaPago = QStringLiteral("2024-04-01");
        factura.registrarMora = true;
        factura.tipoDocumento = QStringLiteral("factura");
        factura.metodoPago = QStringLiteral("efectivo");
        factura.montoEntregado = 500.0;
        // A blank reference is treated as not given and is missing from the body below, next to
        // five filled fields.
        factura.referencia = QStringLiteral(" ");
        const Json invoiced = runTask(service.renovarFacturarSuscripcion(1, factura));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/1/renovar-facturar"));
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"fecha_pago":"2024-04-01","registrar_mora":true,"tipo_documento":"factura","metodo_pago":"efectivo","monto_entregado":500.0})"));
        QCOMPARE(compact(invoiced["venta"]), QStringLiteral(R"({"id":31,"numero_factura":"000-001-01-00000044"})"));
        // One call must make one request, as a repeated post would ask for another renewal and
        // another sale.
        QCOMPARE(api.requestsTo("POST", "/api/suscripciones-clientes/1/renovar-facturar"), 1);
    }

    // Plans send the full set of keys even on create, with null for a description, late rate or
    // tax that is not set. A new subscription leaves its unset fields out instead.
    void sendsEveryPlanKey()
    {
        SuscripcionesClientesService service(api.client);
        PlanDatos plan;
        plan.nombre = QStringLiteral("Oro");
        plan.precioMensual = 300.0;
        plan.intervaloMeses = 1;
        plan.activo = true;
        api.replyText("POST", "/api/suscripciones-clientes/planes/store", 201, R"({"data": {"id": 5}})");
        api.replyText("POST", "/api/suscripciones-clientes/planes/update/5", 200, R"({"data": {"id": 5}})");
        api.replyText("DELETE", "/api/suscripciones-clientes/planes/5", 200, R"({"message": "Eliminado"})");
        const Json created = runTask(service.crearPlan(plan));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/planes/store"));
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"nombre":"Oro","descripcion":null,"precio_mensual":300.0,"intervalo_meses":1,"tasa_mora":null,"impuesto_id":null,"activo":true})"));
        const qint64 id = created["data"]["id"].get<qint64>();
        plan.tasaMora = 25.0;
        runTask(service.actualizarPlan(id, plan));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/planes/update/5"));
        // Setting the rate replaces the null sent on create with 25.0.
        QCOMPARE((*api.last().json())["tasa_mora"], Json(25.0));
        runTask(service.eliminarPlan(id));
        QCOMPARE(api.last().method, std::string("DELETE"));
        QCOMPARE(api.last().path, std::string("/api/suscripciones-clientes/planes/5"));
    }

    // An HTTP error is raised as a failure and not folded into a result with loaded false, which
    // is what a reply of the wrong shape gives.
    void aFailureTravelsToTheScreen()
    {
        api.replyText("GET", "/api/suscripciones-clientes/foraneas", 500, R"({"message": "Error"})");
        QVERIFY(failureOf(SuscripcionesClientesService(api.client).obtenerForaneas()).contains(QLatin1String("500")));
    }
};

#include "runner/test_registry.h"
// The moc file is included below because the Q_OBJECT class is declared in a .cpp file. Without
// it, the class's meta-object code would be missing from the build.
MARVA_TEST_GUILESS_MAIN(TestRelationsServices)
#include "test_relations_services.moc"
