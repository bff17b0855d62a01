/*
 * Checks which requests the personnel services send and what they make of the answers, against
 * replies prepared in the test itself. A test registers a reply for a method and path on the
 * shared Testbed, builds a service on its client, runs the returned task to its end, and then
 * compares the result or the last request recorded. The reply therefore has to be registered
 * before the call, and last() has to be read before another request replaces it. Plain create and
 * update bodies come from one static table that the rows reach by index. Reads have their own
 * tests, since the services differ in how far they unwrap an envelope and in whether an odd reply
 * fails, passes through or becomes an empty value.
 */
#include "services/asistencias_service.h"
#include "services/beneficios_service.h"
#include "services/comisiones_service.h"
#include "services/contratos_service.h"
#include "services/deducciones_service.h"
#include "services/departamentos_service.h"
#include "services/empleados_service.h"
#include "services/planillas_service.h"
#include "services/puestos_service.h"
#include "services/vacaciones_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <functional>

namespace {

// A write called for its request alone.
template<typename F> std::function<QCoro::Task<void>(std::shared_ptr<ApiClient>)> writes(F f)
{
    // Awaiting f and dropping its result gives calls with different result types one common
    // signature. The coroutine reads f from the closure, not from its own frame, so the
    // std::function must outlive the task it started; the static table below keeps it alive for
    // the whole run.
    return [f](std::shared_ptr<ApiClient> client) -> QCoro::Task<void> { co_await f(std::move(client)); };
}

// Built on the first call and kept until the program ends, so the returned reference and the
// positions in it stay valid between the _data slot and the test that looks a case up again. The
// expected bodies fix, for every service, whether a missing value is left out of the JSON or sent
// as null; the two are different requests.
const std::vector<RequestCase> &personnelWriteCases()
{
    using C = std::shared_ptr<ApiClient>;
    // One minimal reply serves the whole table, because these cases judge the request and throw
    // the parsed answer away.
    static const Json created = j(R"({"data": {"id": 1}})");
    static const std::vector<RequestCase> cases {
        { "department create drops nulls", writes([](C c) {
             // The missing second argument is the descripcion, which disappears from the body
             // instead of travelling as null.
             return DepartamentosService(c).crearDepartamento(QStringLiteral("Bodega"), std::nullopt, true);
         }),
            "POST", "/api/departamentos/store", {}, j(R"({"nombre":"Bodega","activo":true})"), created },
        { "department update keeps nombre and activo", writes([](C c) {
             // All three values are missing here, yet the body is not empty: nombre and activo go
             // out as null and only descripcion is dropped. A general "drop every null" step in
             // the service would break this case.
             return DepartamentosService(c).actualizarDepartamento(1, std::nullopt, std::nullopt, std::nullopt);
         }),
            "POST", "/api/departamentos/update/1", {}, j(R"({"nombre":null,"activo":null})"), created },
        { "position create sends its department",
            writes([](C c) { return PuestosService(c).crearPuesto(QStringLiteral("Bodeguero"), std::nullopt, 2); }),
            "POST", "/api/puestos/store", {}, j(R"({"nombre":"Bodeguero","departamento_id":2})"), created },
        { "position update leaves out what is not given", writes([](C c) {
             // Unlike the department update, a missing value is dropped here whatever its key, so
             // one given name makes a body with a single key.
             return PuestosService(c).actualizarPuesto(1, QStringLiteral("Jefe"), std::nullopt, std::nullopt);
         }),
            "POST", "/api/puestos/update/1", {}, j(R"({"nombre":"Jefe"})"), created },
        { "contract create without an end sends no fecha_fin", writes([](C c) {
             return ContratosService(c).crearContrato(1, 2, QStringLiteral("2024-01-01"), std::nullopt, 15000.5,
                 QStringLiteral("indefinido"), QStringLiteral("completa"), 1);
         }),
            "POST", "/api/contratos/store", {},
            j(R"({"empleado_id":1,"puesto_id":2,"fecha_inicio":"2024-01-01","salario":15000.5,"tipo_contrato":"indefinido","jornada":"completa","moneda_id":1})"),
            created },
        { "contract update without an end sends fecha_fin null", writes([](C c) {
             // Three values are missing and they are not treated alike: fecha_fin is sent as null,
             // while puesto_id and moneda_id are left out. On create, the case above, a missing
             // fecha_fin is left out as well.
             return ContratosService(c).actualizarContrato(4, std::nullopt, QStringLiteral("2024-01-01"), std::nullopt,
                 15000.0, QStringLiteral("temporal"), QStringLiteral("media"), std::nullopt);
         }),
            "POST", "/api/contratos/update/4", {},
            j(R"({"fecha_inicio":"2024-01-01","fecha_fin":null,"salario":15000.0,"tipo_contrato":"temporal","jornada":"media"})"),
            created },
        { "payroll create sends every key", writes([](C c) {
             // The missing user still appears as usuario_id null, so the create body has the same
             // five keys with or without a user.
             return PlanillasService(c).crearPlanilla(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-15"),
                 QStringLiteral("quincenal"), QStringLiteral("borrador"), std::nullopt);
         }),
            "POST", "/api/planillas/store", {},
            j(R"({"fecha_inicio":"2024-03-01","fecha_fin":"2024-03-15","tipo":"quincenal","estado":"borrador","usuario_id":null})"),
            created },
        { "payroll update has no user", writes([](C c) {
             return PlanillasService(c).actualizarPlanilla(1, QStringLiteral("2024-03-01"),
                 QStringLiteral("2024-03-31"), QStringLiteral("mensual"), QStringLiteral("cerrada"));
         }),
            "POST", "/api/planillas/update/1", {},
            j(R"({"fecha_inicio":"2024-03-01","fecha_fin":"2024-03-31","tipo":"mensual","estado":"cerrada"})"),
            created },
        { "deduction create drops nulls", writes([](C c) {
             return DeduccionesService(c).crearDeduccion(QStringLiteral("IHSS"), 3.5, std::nullopt, true);
         }),
            "POST", "/api/deducciones/store", {}, j(R"({"nombre":"IHSS","porcentaje":3.5,"activo":true})"), created },
        { "deduction update sends the given amounts", writes([](C c) {
             // The percentage is missing and its key goes away, but activo false stays in the
             // body: false is a given value, and a test for truth instead of presence would lose
             // it.
             return DeduccionesService(c).actualizarDeduccion(2, QStringLiteral("RAP"), std::nullopt, 100.0, false);
         }),
            "POST", "/api/deducciones/update/2", {}, j(R"({"nombre":"RAP","monto_fijo":100.0,"activo":false})"),
            created },
        { "benefit create", writes([](C c) {
             return BeneficiosService(c).crearBeneficio(QStringLiteral("Bono"), 500.0, std::nullopt);
         }),
            "POST", "/api/beneficios/store", {}, j(R"({"nombre":"Bono","monto":500.0})"), created },
        { "benefit update without an amount", writes([](C c) {
             return BeneficiosService(c).actualizarBeneficio(3, QStringLiteral("Bono"), std::nullopt, true);
         }),
            "POST", "/api/beneficios/update/3", {}, j(R"({"nombre":"Bono","activo":true})"), created },
        { "vacation create with comments", writes([](C c) {
             return VacacionesService(c).crearVacacion(2, QStringLiteral("2024-05-01"), QStringLiteral("2024-05-05"),
                 QStringLiteral("pendiente"), QStringLiteral("Viaje"));
         }),
            "POST", "/api/vacaciones/store", {},
            j(R"({"empleado_id":2,"fecha_inicio":"2024-05-01","fecha_fin":"2024-05-05","estado":"pendiente","comentarios":"Viaje"})"),
            created },
        { "vacation update without comments", writes([](C c) {
             return VacacionesService(c).actualizarVacacion(5, QStringLiteral("2024-05-01"),
                 QStringLiteral("2024-05-06"), QStringLiteral("aprobada"), std::nullopt);
         }),
            "POST", "/api/vacaciones/update/5", {},
            j(R"({"fecha_inicio":"2024-05-01","fecha_fin":"2024-05-06","estado":"aprobada"})"), created },
        { "attendance create without an exit", writes([](C c) {
             return AsistenciasService(c).crearAsistencia(
                 2, QStringLiteral("2024-03-05"), QStringLiteral("08:00"), std::nullopt, QStringLiteral("presente"));
         }),
            "POST", "/api/asistencias/store", {},
            j(R"({"empleado_id":2,"fecha":"2024-03-05","hora_entrada":"08:00","estado":"presente"})"), created },
        { "attendance update keeps fecha and estado", writes([](C c) {
             // The two missing values part ways: hora_entrada is dropped, estado is sent as null.
             // The number 7 goes into the path only and does not show up in the body.
             return AsistenciasService(c).actualizarAsistencia(
                 7, QStringLiteral("2024-03-05"), std::nullopt, QStringLiteral("17:00"), std::nullopt);
         }),
            "POST", "/api/asistencias/update/7", {}, j(R"({"fecha":"2024-03-05","hora_salida":"17:00","estado":null})"),
            created },
    };
    return cases;
}

}

// One Testbed serves all the slots, so they share its client, replies and record of requests. Qt
// Test runs initTestCase once, then init before each test function and again before each of its
// data rows.
class TestPersonnelServices : public QObject {
    Q_OBJECT

    Testbed api;

private slots:
    // When this check fails, Qt Test skips the test functions altogether, so a failed sign-in
    // shows up once and not as a failure in every slot.
    void initTestCase() { QVERIFY(api.signInAs("admin")); }
    // Several tests expect exactly one request to a path or look at the last request, which only
    // holds if nothing is carried over from the test or row before.
    void init() { api.reset(); }

    // The loaded column tells apart two results with the same value: an empty list sent by the
    // backend gives [] with loaded true, while a reply holding no list, such as an object under
    // "data" or a plain text, gives [] with loaded false.
    void readsTheListReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("data list") << R"({"data": [{"id": 1}, {"id": 2}]})"
                                   << R"([{"id":1},{"id":2}])" << true;
        QTest::newRow("bare list") << R"([{"id": 3}])"
                                   << R"([{"id":3}])" << true;
        QTest::newRow("empty list") << "[]"
                                    << "[]" << true;
        QTest::newRow("data object") << R"({"data": {"id": 1}})"
                                     << "[]" << false;
        QTest::newRow("text") << R"("hola")"
                              << "[]" << false;
    }
    void readsTheListReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, list);
        QFETCH(bool, loaded);
        api.replyText("GET", "/api/departamentos", 200, reply.toStdString());
        const Loaded<Json> result = runTask(DepartamentosService(api.client).listarDepartamentos());
        // Compared as text, which takes white space out of the question: the reply is written with
        // spaces after its colons and commas, the expected list without.
        QCOMPARE(compact(result.value), list);
        QCOMPARE(result.loaded, loaded);
        QVERIFY(api.last().rawQuery.empty());
    }

    void unwrapsThePayrollRecord_data()
    {
        // The service peels envelopes one after another until it reaches the record. For {"data":
        // {"planilla": {...}}} it steps into data, then into planilla, and stops there because the
        // object has neither key.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("record"); // empty: the read fails
        const char *r = R"({"id": 9, "tipo": "mensual"})";
        QTest::newRow("bare") << r << R"({"id":9,"tipo":"mensual"})";
        QTest::newRow("in data and key") << QStringLiteral(R"({"data": {"planilla": %1}})").arg(r)
                                         << R"({"id":9,"tipo":"mensual"})";
        // A list counts as an envelope only when it holds exactly one element; the empty and the
        // two-element lists further down make the read fail instead of yielding a first or blank
        // record.
        QTest::newRow("one-element list") << QStringLiteral("[%1]").arg(r) << R"({"id":9,"tipo":"mensual"})";
        QTest::newRow("result list") << QStringLiteral(R"({"result": [%1]})").arg(r) << R"({"id":9,"tipo":"mensual"})";
        // A null under "data" does not end the search: the next known key, planilla, is tried and
        // holds the record.
        QTest::newRow("null data skipped")
            << QStringLiteral(R"({"data": null, "planilla": %1})").arg(r) << R"({"id":9,"tipo":"mensual"})";
        QTest::newRow("record with its own data field is descended") << R"({"id": 9, "data": {"id": 10}})"
                                                                     << R"({"id":10})";
        QTest::newRow("empty data list") << R"({"data": []})"
                                         << "";
        // A single arg call replaces both %1 markers, so the list holds the same record twice.
        // Even equal elements are not accepted as one record.
        QTest::newRow("two-element list") << QStringLiteral("[%1, %1]").arg(r) << "";
        QTest::newRow("text") << R"("planilla")"
                              << "";
        QTest::newRow("nothing") << "null"
                                 << "";
        // The loop wraps {"id":1} in nine "data" objects. Eight steps take off eight of them, and
        // the ninth is returned as if it were the record, so deep nesting ends in a result and not
        // in an error.
        QString nine = QStringLiteral(R"({"id": 1})");
        for (int i = 0; i < 9; ++i)
            nine = QStringLiteral(R"({"data": %1})").arg(nine);
        QTest::newRow("nine envelopes stop after eight steps") << nine << R"({"data":{"id":1}})";
    }
    void unwrapsThePayrollRecord()
    {
        QFETCH(QString, reply);
        QFETCH(QString, record);
        api.replyText("GET", "/api/planillas/9", 200, reply.toStdString());
        // An empty expected record stands for a failed read. failureOf runs the task and returns
        // the text of what it threw, so the error's kind and wording are both fixed here.
        if (record.isEmpty()) {
            QCOMPARE(failureOf(PlanillasService(api.client).obtenerPlanilla(9)),
                QStringLiteral("FormatException: Respuesta no es un objeto JSON"));
        } else {
            QCOMPARE(compact(runTask(PlanillasService(api.client).obtenerPlanilla(9))), record);
        }
    }

    // The record key belongs to the service: contrato is an envelope here and planilla is not, the
    // reverse of the payroll test. The second half also relies on a later replyText for the same
    // method and path taking over from the earlier one.
    void unwrapsTheContractUnderItsOwnKey()
    {
        api.replyText("GET", "/api/contratos/4", 200, R"({"contrato": {"id": 4}})");
        QCOMPARE(compact(runTask(ContratosService(api.client).obtenerContrato(4))), QStringLiteral(R"({"id":4})"));
        // Another record's key is not descended into: the object itself is the record.
        api.replyText("GET", "/api/contratos/4", 200, R"({"planilla": {"id": 4}})");
        QCOMPARE(compact(runTask(ContratosService(api.client).obtenerContrato(4))),
            QStringLiteral(R"({"planilla":{"id":4}})"));
    }

    // Positions are handed over with their envelope: nombre is read below "data", where the
    // payroll and contract reads would already have stepped inside. A list is refused as a
    // TypeError even with status 200, and a 404 surfaces as a failure that names the status.
    void readsOneRecordAsAnObject()
    {
        api.replyText("GET", "/api/puestos/1", 200, R"({"data": {"id": 1, "nombre": "Gerente"}})");
        api.replyText("GET", "/api/puestos/77", 404, R"({"message": "No encontrado"})");
        const Json puesto = runTask(PuestosService(api.client).obtenerPuesto(1));
        QCOMPARE(puesto["data"]["nombre"], Json("Gerente"));
        QCOMPARE(api.last().path, std::string("/api/puestos/1"));
        api.replyText("GET", "/api/puestos/1", 200, "[1]");
        QVERIFY(failureOf(PuestosService(api.client).obtenerPuesto(1)).startsWith(QLatin1String("TypeError")));
        QVERIFY(failureOf(PuestosService(api.client).obtenerPuesto(77)).contains(QLatin1String("404")));
    }

    // Only the index travels through the data row, and the case is fetched again from the static
    // table. The table's name becomes the row's tag, so a failing row can be traced to its entry.
    void sendsTheWriteBodies_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < personnelWriteCases().size(); ++i)
            QTest::newRow(personnelWriteCases()[i].name) << int(i);
    }
    void sendsTheWriteBodies()
    {
        QFETCH(int, index);
        checkRequestCase(api, personnelWriteCases()[std::size_t(index)]);
    }

    // Follows one record through its life: the id 12 is taken from the create reply, not written
    // into the delete call, so the path /api/departamentos/12 proves that the reply reached the
    // caller with its "data" intact.
    void deletesTheRecordItCreated()
    {
        api.replyText("POST", "/api/departamentos/store", 201, R"({"data": {"id": 12, "nombre": "Cocina"}})");
        api.replyText("DELETE", "/api/departamentos/12", 200, R"({"message": "Registro eliminado"})");
        const Json created
            = runTask(DepartamentosService(api.client)
                          .crearDepartamento(QStringLiteral("Cocina"), QStringLiteral("Producción"), true));
        // This has to come before the deletion, because lastBody belongs to the latest request.
        // With a description given, all three keys are sent, in this order.
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"nombre":"Cocina","descripcion":"Producción","activo":true})"));
        const qint64 id = created["data"]["id"].get<qint64>();
        runTask(DepartamentosService(api.client).eliminarDepartamento(id));
        QCOMPARE(api.last().method, std::string("DELETE"));
        QCOMPARE(api.last().path, std::string("/api/departamentos/12"));
        // Counts the creations after the deletion has run, so a repeated POST would be noticed
        // even though last() now shows the DELETE.
        QCOMPARE(api.requestsTo("POST", "/api/departamentos/store"), 1);
    }

    // With status 200 the body may be anything, here a bare JSON text, and failureOf returns an
    // empty string because nothing was thrown. The status alone decides: the same call answered
    // with 500 must fail.
    void aDeletionIgnoresTheReplyBody()
    {
        api.replyText("DELETE", "/api/beneficios/3", 200, R"("borrado")");
        QCOMPARE(failureOf(BeneficiosService(api.client).eliminarBeneficio(3)), QString());
        api.replyText("DELETE", "/api/beneficios/3", 500, R"({"message": "fallo"})");
        QVERIFY(!failureOf(BeneficiosService(api.client).eliminarBeneficio(3)).isEmpty());
    }

    void generatesThePayrollLines()
    {
        // Generating keeps what was there ("reemplazar": false), is sent once
        // and hands back the backend's summary; the payroll read back is
        // unwrapped from its "data".
        api.replyText("POST", "/api/planillas/generar-detalles/1", 200,
            R"({"message": "Detalles generados", "resumen": {"detalles_creados": 2, "detalles_actualizados": 1}})");
        const Json generated = runTask(PlanillasService(api.client).generarDetallesPlanilla(1));
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"reemplazar":false})"));
        QCOMPARE(api.last().path, std::string("/api/planillas/generar-detalles/1"));
        QCOMPARE(api.requestsTo("POST", "/api/planillas/generar-detalles/1"), 1);
        // detalles_creados comes before detalles_actualizados, as in the reply and against
        // alphabetical order. Json therefore keeps keys in the order they arrived, and the compact
        // texts expected in these tests depend on that.
        QCOMPARE(compact(generated["resumen"]), QStringLiteral(R"({"detalles_creados":2,"detalles_actualizados":1})"));
        api.replyText("GET", "/api/planillas/1", 200, R"({"data": {"id": 1, "detalles": [{"empleado_id": 1}]}})");
        QCOMPARE(compact(runTask(PlanillasService(api.client).obtenerPlanilla(1))["detalles"][0]["empleado_id"]),
            QStringLiteral("1"));
    }

    // The query is built from the options: page, orden and per_page are sent in every row, while
    // an empty busqueda and the sucursal "all" add no key. The search text is not trimmed, so
    // three blanks become %20%20%20 and still count as a search.
    void listsEmployeesWithTheirOptions_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("busqueda");
        QTest::addColumn<QString>("sucursal");
        QTest::addColumn<QString>("query");
        QTest::newRow("defaults") << 1 << ""
                                  << "all"
                                  << "page=1&orden=Fecha%20creado%20Desc&per_page=20";
        QTest::newRow("blanks go as typed") << 2 << "   "
                                            << "all"
                                            << "page=2&orden=Fecha%20creado%20Desc&per_page=20&busqueda=%20%20%20";
        QTest::newRow("a branch") << 1 << "ana"
                                  << "3"
                                  << "page=1&orden=Fecha%20creado%20Desc&per_page=20&busqueda=ana&sucursal_id=3";
    }
    void listsEmployeesWithTheirOptions()
    {
        QFETCH(int, page);
        QFETCH(QString, busqueda);
        QFETCH(QString, sucursal);
        QFETCH(QString, query);
        EmpleadosListOptions options;
        options.page = page;
        options.busqueda = busqueda;
        options.sucursal_id = sucursal;
        api.replyText("GET", "/api/empleados", 200, R"({"data": [], "meta": {"current_page": 1, "total": 0}})");
        const Json result = runTask(EmpleadosService(api.client).obtenerEmpleados(options));
        // The raw query is compared as text, so the order of the keys and the encoding of a blank
        // as %20, not as a plus sign, are part of what is checked.
        QCOMPARE(QString::fromStdString(api.last().rawQuery), query);
        QCOMPARE(compact(result), QStringLiteral(R"({"data":[],"meta":{"current_page":1,"total":0}})"));
    }

    // A bare list is turned into the shape of a paged reply. Its meta is made up from the request
    // and the list: current_page is the 2 that was asked for, total is the 3 elements received,
    // last_page is 1 and per_page is 20. Callers can thus read data and meta without knowing which
    // form the backend sent.
    void wrapsABareEmployeeList()
    {
        api.replyText("GET", "/api/empleados", 200, R"([{"id": 1}, {"id": 2}, {"id": 3}])");
        EmpleadosListOptions options;
        options.page = 2;
        options.departamento_id = QStringLiteral("4");
        const Json page = runTask(EmpleadosService(api.client).obtenerEmpleados(options));
        QCOMPARE(compact(page["meta"]), QStringLiteral(R"({"current_page":2,"last_page":1,"total":3,"per_page":20})"));
        QCOMPARE(compact(page["links"]), QStringLiteral(R"({"first":null,"last":null,"prev":null,"next":null})"));
        QCOMPARE(page["data"].size(), std::size_t(3));
        QVERIFY(QString::fromStdString(api.last().rawQuery).endsWith(QLatin1String("&departamento_id=4")));

        // A reply that is neither an object nor a list gives an empty page with total 0 and no
        // failure.
        api.replyText("GET", "/api/empleados", 200, R"("nada")");
        const Json empty = runTask(EmpleadosService(api.client).obtenerEmpleados());
        QCOMPARE(compact(empty["data"]), QStringLiteral("[]"));
        QCOMPARE(empty["meta"]["total"], Json(0));
    }

    void readsTheEmployeeLookups()
    {
        api.replyText("GET", "/api/empleados/foraneas", 200, R"({"departamentos": [{"id": 1}], "puestos": []})");
        const Loaded<Json> lookups = runTask(EmpleadosService(api.client).obtenerTablasForaneas());
        QVERIFY(lookups.loaded);
        QCOMPARE(compact(lookups.value), QStringLiteral(R"({"departamentos":[{"id":1}],"puestos":[]})"));
        QVERIFY(api.last().rawQuery.empty());
        // The reply registered above is used again; only the query changes. Without an employee no
        // key is sent at all, with one it is empleado_id=5.
        runTask(EmpleadosService(api.client).obtenerTablasForaneas(5));
        QCOMPARE(api.last().rawQuery, std::string("empleado_id=5"));

        // The lookups have to be an object. A list gives {} in its place, and loaded false tells
        // that apart from a backend that really sent an empty object.
        api.replyText("GET", "/api/empleados/foraneas", 200, "[1, 2]");
        const Loaded<Json> odd = runTask(EmpleadosService(api.client).obtenerTablasForaneas());
        QCOMPARE(compact(odd.value), QStringLiteral("{}"));
        QVERIFY(!odd.loaded);
    }

    // Only an object under "data" is unwrapped, and then its neighbours, such as extra, are lost.
    // Anything else comes back whole, so this read does not fail on a list or a text as the
    // payroll read does.
    void readsOneEmployee_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("result");
        QTest::newRow("data object") << R"({"data": {"id": 1}, "extra": 2})"
                                     << R"({"id":1})";
        QTest::newRow("data list stays whole") << R"({"data": [1]})"
                                               << R"({"data":[1]})";
        QTest::newRow("list as it came") << R"([{"id": 1}])"
                                         << R"([{"id":1}])";
        QTest::newRow("text as it came") << R"("x")"
                                         << R"("x")";
    }
    void readsOneEmployee()
    {
        QFETCH(QString, reply);
        QFETCH(QString, result);
        api.replyText("GET", "/api/empleados/1", 200, reply.toStdString());
        QCOMPARE(compact(runTask(EmpleadosService(api.client).obtenerEmpleado(1))), result);
    }

    void postsTheEmployeeFormUnchanged()
    {
        MultipartForm form;
        form.addField(QStringLiteral("nombre"), QStringLiteral("Rosa"));
        form.addBool(QStringLiteral("activo"), true);
        // The blank after \xd8 ends the hexadecimal escape; a character from 0 to 9 or a to f in
        // its place would be read as part of it.
        form.addFile(QStringLiteral("foto"), QStringLiteral("rosa.jpg"), QByteArray("\xff\xd8 jpeg"), "image/jpeg");
        api.replyText("POST", "/api/empleados/store", 201, R"({"data": {"id": 8, "nombre": "Rosa"}})");
        const Json created = runTask(EmpleadosService(api.client).agregarEmpleado(form));
        QCOMPARE(api.last().path, std::string("/api/empleados/store"));
        // The parts arrive in the order they were added. The boolean true is sent as the text 1,
        // and the file is listed by its name, not by its bytes.
        QCOMPARE(sentParts(api.last()),
            (QStringList {
                QStringLiteral("nombre=Rosa"), QStringLiteral("activo=1"), QStringLiteral("foto=file:rosa.jpg") }));
        QCOMPARE(created["data"]["nombre"], Json("Rosa"));

        // The same form is posted a second time, so sending must not use it up. The reply is a
        // bare text and is handed back as it came.
        api.replyText("POST", "/api/empleados/update/1", 200, R"("ok")");
        QCOMPARE(compact(runTask(EmpleadosService(api.client).editarEmpleado(1, form))), QStringLiteral(R"("ok")"));
    }

    // Without an employee the query is the bare key empleado_id, with no equals sign and no value;
    // with employee 2 it becomes empleado_id=2. This differs from the employee lookups, which
    // leave the key out.
    void alwaysSendsTheCommissionEmployeeKey()
    {
        api.replyText("GET", "/api/movimientos-comisiones", 200, R"({"data": [{"id": 1}, {"id": 2}]})");
        const Loaded<Json> all = runTask(ComisionesService(api.client).listarComisiones());
        QCOMPARE(api.last().path, std::string("/api/movimientos-comisiones"));
        QCOMPARE(api.last().rawQuery, std::string("empleado_id"));
        QCOMPARE(all->size(), std::size_t(2));
        api.replyText("GET", "/api/movimientos-comisiones", 200, R"({"data": [{"id": 2}]})");
        const Loaded<Json> one = runTask(ComisionesService(api.client).listarComisiones(2));
        QCOMPARE(api.last().rawQuery, std::string("empleado_id=2"));
        QCOMPARE(one->size(), std::size_t(1));
        QVERIFY(one.loaded);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestPersonnelServices)
#include "test_personnel_services.moc"
