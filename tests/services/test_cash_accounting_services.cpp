// Requests and replies of the cash-register, cash-flow, accounting and
// fiscal authorisation services against the fake backend's scripted
// replies, the accounting path fallback among them.
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include "services/asientos_service.h"
#include "services/balances_service.h"
#include "services/cai_service.h"
#include "services/cajas_service.h"
#include "services/cuentas_contables_service.h"
#include "services/flujo_caja_service.h"
#include "services/monedas_service.h"
#include "services/periodos_contables_service.h"

#include <QTest>

namespace {

// One recorded request cut down to four texts, so that a whole exchange can be compared as a list
// in a single check. The query is the raw string, so parameter order counts in the comparison.
struct Sent {
    std::string method, path, query, body;
    // Memberwise equality; comparing two vectors of Sent, as QCOMPARE does below, will not compile
    // without it.
    bool operator==(const Sent &) const = default;
};

// No path filter is applied: everything the backend recorded comes back in the order it arrived,
// for accounts and periods alike. A stray extra request therefore breaks the comparison instead of
// going unnoticed.
std::vector<Sent> sentToAccounts(const FakeBackend &backend)
{
    std::vector<Sent> out;
    for (const auto &r : backend.requests())
        out.push_back({ r.method, r.path, r.rawQuery, r.body });
    return out;
}

// QCOMPARE picks this overload up by argument-dependent lookup to print both lists when they
// differ, so it has to stay in the same namespace as Sent.
char *toString(const std::vector<Sent> &list)
{
    std::string text;
    for (const Sent &s : list)
        text += s.method + " " + s.path + "?" + s.query + " " + s.body + "; ";
    // Qt Test releases the text with delete[], so it must be a heap copy made by qstrdup and not a
    // pointer into the local string.
    return qstrdup(text.c_str());
}

// The shared starting point of the currency key test. The blank plural and the null symbol are
// deliberate: creation leaves both keys out, while an update sends them.
DatosMoneda euroCurrency()
{
    DatosMoneda m;
    m.codigo = QStringLiteral("EUR");
    m.esPredeterminada = false;
    m.nombre = QStringLiteral("Euro");
    m.nombrePlural = QStringLiteral("   ");
    m.simbolo = QString();
    m.tasaCambio = 27.5;
    return m;
}

// The table behind the data-driven test. A row holds a label, the call to make, then the verb,
// path, query parameters and JSON body that call must produce; the GET and DELETE rows give
// nullopt for the body.
const std::vector<RequestCase> &cashRequestCases()
{
    // Built once on the first call and kept for the whole run, so an index handed out by the _data
    // slot still names the same row when the test slot looks it up.
    static const std::vector<RequestCase> cases {
        { "registers, defaults", sends<CajasService>([](CajasService &s) { return s.obtenerCajas(1); }), "GET",
            "/api/cajas", { { "page", "1" }, { "per_page", "20" } }, std::nullopt },
        { "registers, blank search kept",
            sends<CajasService>([](CajasService &s) { return s.obtenerCajas(1, std::nullopt, std::nullopt, "  "); }),
            "GET", "/api/cajas", { { "page", "1" }, { "per_page", "20" }, { "q", "  " } }, std::nullopt },
        { "registers, every filter",
            sends<CajasService>([](CajasService &s) { return s.obtenerCajas(2, 1, 5, "Caja", 3); }), "GET",
            "/api/cajas",
            { { "page", "2" }, { "per_page", "5" }, { "q", "Caja" }, { "sucursal_id", "1" }, { "caja_id", "3" } },
            std::nullopt },
        { "one register", sends<CajasService>([](CajasService &s) { return s.obtenerCaja(2); }), "GET", "/api/cajas/2",
            {}, std::nullopt },
        { "register creation", sends<CajasService>([](CajasService &s) {
             // The JSON object goes out as given: the numeric sucursal_id stays a number and no
             // key is added.
             return s.crearCaja(Json { { "nombre", "Caja Sur" }, { "sucursal_id", 2 }, { "estado", "Activa" } });
         }),
            "POST", "/api/cajas/store", {}, j(R"({"nombre":"Caja Sur","sucursal_id":2,"estado":"Activa"})") },
        { "register update", sends<CajasService>([](CajasService &s) {
             // An explicit null has to survive into the body. If nulls were dropped, the request
             // would be an empty object and the field would not be mentioned at all.
             return s.editarCaja(2, Json { { "responsable_id", nullptr } });
         }),
            "POST", "/api/cajas/update/2", {}, j(R"({"responsable_id":null})") },
        { "register branches", sends<CajasService>([](CajasService &s) { return s.obtenerSucursales(); }), "GET",
            "/api/sucursales", { { "page", "1" }, { "per_page", "100" } }, std::nullopt },
        { "flows, defaults",
            sends<FlujoCajaService>([](FlujoCajaService &s) { return s.obtenerFlujos(std::nullopt, 1); }), "GET",
            "/api/flujo-caja", { { "page", "1" }, { "per_page", "20" } }, std::nullopt },
        { "flows, is one open", sends<FlujoCajaService>([](FlujoCajaService &s) {
             // The arguments run state, page, branch, page size, register: 1, 2, 1, 3 become
             // page=1, sucursal_id=2, per_page=1 and caja_id=3. A page size of one is enough to
             // learn whether any open flow exists.
             return s.obtenerFlujos(QStringLiteral("Abierta"), 1, 2, 1, 3);
         }),
            "GET", "/api/flujo-caja",
            { { "page", "1" }, { "per_page", "1" }, { "estado", "Abierta" }, { "caja_id", "3" },
                { "sucursal_id", "2" } },
            std::nullopt },
        { "flows, empty state sent",
            sends<FlujoCajaService>([](FlujoCajaService &s) { return s.obtenerFlujos(QString(), 4); }), "GET",
            "/api/flujo-caja", { { "page", "4" }, { "per_page", "20" }, { "estado", "" } }, std::nullopt },
        { "open flow", sends<FlujoCajaService>([](FlujoCajaService &s) { return s.obtenerFlujoActual(3); }), "GET",
            "/api/flujo-caja/actual", { { "caja_id", "3" } }, std::nullopt },
        { "count", sends<FlujoCajaService>([](FlujoCajaService &s) { return s.obtenerFlujoConteo(5); }), "GET",
            "/api/flujo-caja/conteo/5", {}, std::nullopt },
        { "one flow", sends<FlujoCajaService>([](FlujoCajaService &s) { return s.obtenerFlujo(5); }), "GET",
            "/api/flujo-caja/5", {}, std::nullopt },
        { "flow update", sends<FlujoCajaService>([](FlujoCajaService &s) {
             // A partial record is posted with just the keys given, and 100.5 stays a JSON number.
             return s.editarFlujo(5, Json { { "saldo_inicial", 100.5 }, { "estado", "Cerrada" } });
         }),
            "POST", "/api/flujo-caja/update/5", {}, j(R"({"saldo_inicial":100.5,"estado":"Cerrada"})") },
        { "entries, blank search",
            sends<AsientosService>([](AsientosService &s) { return s.obtenerAsientos("  ", 2); }), "GET",
            "/api/asientos", { { "page", "2" }, { "per_page", "50" } }, std::nullopt },
        { "entries, search trimmed",
            sends<AsientosService>([](AsientosService &s) { return s.obtenerAsientos(" venta ", 1); }), "GET",
            "/api/asientos", { { "page", "1" }, { "per_page", "50" }, { "busqueda", "venta" } }, std::nullopt },
        { "one entry", sends<AsientosService>([](AsientosService &s) { return s.obtenerAsiento(1); }), "GET",
            "/api/asientos/1", {}, std::nullopt },
        { "entry update", sends<AsientosService>([](AsientosService &s) { return s.editarAsiento(1, Json::object()); }),
            "POST", "/api/asientos/update/1", {}, j(R"({})") },
        { "entry deletion", sends<AsientosService>([](AsientosService &s) { return s.eliminarAsiento(8); }), "DELETE",
            "/api/asientos/8", {}, std::nullopt },
        { "balances", sends<BalancesService>([](BalancesService &s) { return s.obtenerBalances(3); }), "GET",
            "/api/balances", { { "page", "3" }, { "per_page", "50" } }, std::nullopt },
        { "one balance", sends<BalancesService>([](BalancesService &s) { return s.obtenerBalance(1); }), "GET",
            "/api/balances/1", {}, std::nullopt },
        { "balance creation", sends<BalancesService>([](BalancesService &s) {
             // The empty object under datos must stay {} in the body; it is neither dropped nor
             // turned into a list.
             return s.crearBalance(
                 Json { { "tipo", "general" }, { "fecha", "2024-03-31" }, { "datos", Json::object() } });
         }),
            "POST", "/api/balances/store", {}, j(R"({"tipo":"general","fecha":"2024-03-31","datos":{}})") },
        { "balance update", sends<BalancesService>([](BalancesService &s) {
             return s.editarBalance(1, Json { { "tipo", "x" } });
         }),
            "POST", "/api/balances/update/1", {}, j(R"({"tipo":"x"})") },
        { "balance deletion", sends<BalancesService>([](BalancesService &s) { return s.eliminarBalance(1); }), "DELETE",
            "/api/balances/1", {}, std::nullopt },
        { "accounts, no search",
            sends<CuentasContablesService>([](CuentasContablesService &s) { return s.obtenerCuentas(1, 200); }), "GET",
            "/api/cuentas-contables", { { "page", "1" }, { "per_page", "200" } }, std::nullopt },
        { "accounts, blank search", sends<CuentasContablesService>([](CuentasContablesService &s) {
             // A search of blanks trims to nothing and the busqueda key is left out. The register
             // list differs: it sends its q parameter with the blanks intact.
             return s.obtenerCuentas(1, 50, QStringLiteral("  "));
         }),
            "GET", "/api/cuentas-contables", { { "page", "1" }, { "per_page", "50" } }, std::nullopt },
        { "accounts, search", sends<CuentasContablesService>([](CuentasContablesService &s) {
             // The trailing space is trimmed before sending, so "caja " arrives as busqueda=caja.
             return s.obtenerCuentas(2, 50, QStringLiteral("caja "));
         }),
            "GET", "/api/cuentas-contables", { { "page", "2" }, { "per_page", "50" }, { "busqueda", "caja" } },
            std::nullopt },
        { "account update", sends<CuentasContablesService>([](CuentasContablesService &s) {
             // A false value is still a value: it must reach the body and not be taken for an
             // absent field.
             return s.editarCuenta(2, Json { { "activa", false } });
         }),
            "POST", "/api/cuentas-contables/update/2", {}, j(R"({"activa":false})") },
        { "account deletion",
            sends<CuentasContablesService>([](CuentasContablesService &s) { return s.eliminarCuenta(3); }), "DELETE",
            "/api/cuentas-contables/3", {}, std::nullopt },
        { "periods", sends<PeriodosContablesService>([](PeriodosContablesService &s) { return s.obtenerPeriodos(1); }),
            "GET", "/api/periodos-contables", { { "page", "1" }, { "per_page", "50" } }, std::nullopt },
        { "one period",
            sends<PeriodosContablesService>([](PeriodosContablesService &s) { return s.obtenerPeriodo(1); }), "GET",
            "/api/periodos-contables/1", {}, std::nullopt },
        { "period update", sends<PeriodosContablesService>([](PeriodosContablesService &s) {
             return s.editarPeriodo(1, Json { { "estado", "Cerrado" } });
         }),
            "POST", "/api/periodos-contables/update/1", {}, j(R"({"estado":"Cerrado"})") },
        { "period deletion",
            sends<PeriodosContablesService>([](PeriodosContablesService &s) { return s.eliminarPeriodo(1); }), "DELETE",
            "/api/periodos-contables/1", {}, std::nullopt },
        { "every currency", sends<MonedasService>([](MonedasService &s) { return s.listarMonedas(); }), "GET",
            "/api/monedas", {}, std::nullopt },
        { "currencies", sends<MonedasService>([](MonedasService &s) { return s.obtenerMonedas(" dó", 1); }), "GET",
            "/api/monedas", { { "page", "1" }, { "per_page", "50" }, { "busqueda", "dó" } }, std::nullopt },
        { "one currency", sends<MonedasService>([](MonedasService &s) { return s.obtenerMoneda(2); }), "GET",
            "/api/monedas/2", {}, std::nullopt },
        { "currency deletion", sends<MonedasService>([](MonedasService &s) { return s.eliminarMoneda(9); }), "DELETE",
            "/api/monedas/9", {}, std::nullopt },
        { "authorisations, blank search", sends<CaiService>([](CaiService &s) { return s.obtenerCai("   "); }), "GET",
            "/api/cai", {}, std::nullopt },
        { "authorisations, search", sends<CaiService>([](CaiService &s) { return s.obtenerCai(" A1B2 "); }), "GET",
            "/api/cai", { { "busqueda", "A1B2" } }, std::nullopt },
        { "one authorisation", sends<CaiService>([](CaiService &s) { return s.obtenerCaiPorId(1); }), "GET",
            "/api/cai/1", {}, std::nullopt },
    };
    // Returned by reference to the static table, so callers may index it repeatedly without
    // copying the rows.
    return cases;
}

} // namespace

// All tests share one Testbed and, for the most part, one set of services. Tests of the path
// fallback build their own service instead, because the path a service has settled on is state
// inside that object and would carry over into later tests.
class TestCashAccountingServices : public QObject {
    Q_OBJECT

    Testbed h;
    // The services are created late, in initTestCase, and so start out null. They are declared
    // after the Testbed whose client they are built with, which means they are destroyed before
    // it; keep that order.
    std::unique_ptr<CajasService> cajas;
    std::unique_ptr<FlujoCajaService> flujos;
    std::unique_ptr<AsientosService> asientos;
    std::unique_ptr<BalancesService> balances;
    std::unique_ptr<MonedasService> monedas;
    std::unique_ptr<CaiService> cai;
    // Used just where the reply is a 200, so this shared object keeps its hyphenated path. A test
    // that scripts a 404 for the accounts path should create its own service.
    std::unique_ptr<CuentasContablesService> cuentas;
    std::unique_ptr<PeriodosContablesService> periodos;

private slots:
    // Runs once before the other slots. If the sign-in check fails, the function returns early
    // with the services still null, and Qt Test then skips the remaining tests, so none of them
    // dereferences a null pointer.
    void initTestCase()
    {
        QVERIFY(h.signInAs("admin"));
        cajas = std::make_unique<CajasService>(h.client);
        flujos = std::make_unique<FlujoCajaService>(h.client);
        asientos = std::make_unique<AsientosService>(h.client);
        balances = std::make_unique<BalancesService>(h.client);
        monedas = std::make_unique<MonedasService>(h.client);
        cai = std::make_unique<CaiService>(h.client);
        cuentas = std::make_unique<CuentasContablesService>(h.client);
        periodos = std::make_unique<PeriodosContablesService>(h.client);
    }
    // Qt Test calls this before each test function and before each data row. The request counts
    // and exact request lists below depend on starting from an empty record.
    void init() { h.reset(); }

    // Each row carries an index into the static table and not the case itself, so the test data
    // needs no column type beyond int. The case name becomes the row tag shown in failures.
    void sendsEachRequestInItsShape_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < cashRequestCases().size(); ++i)
            QTest::newRow(cashRequestCases()[i].name) << int(i);
    }
    // Called once for each row prepared by the matching _data slot.
    void sendsEachRequestInItsShape()
    {
        // The variable name and type must match the column declared in the _data slot, otherwise
        // the fetch fails at run time.
        QFETCH(int, index);
        checkRequestCase(h, cashRequestCases()[size_t(index)]);
    }

    // Qt Test finds private slots through the meta-object and runs them in the order declared
    // here. A test function that is not declared in this section is not run.
    void guardsTheRegisterAndFlowLists();
    void readsTheBranchListOfTheRegisterScreens();
    void opensCountsAndClosesARegister();
    void failsASecondOpeningRefused();
    void retriesAnAccountsRequestOnceUnderTheUnderscorePath();
    void retriesAWriteWithTheSameVerbAndBody();
    void keepsTheHyphenatedPathWhenTheRetryFails();
    void neverRetriesAServerError();
    void raisesA404AfterTheSwitch();
    void readsAnOddAccountListAsAnEmptyPage();
    void failsAnEntryTheBackendRefuses();
    void requiresAnObjectForOneCurrency();
    void sendsTheCurrencyKeysItShould();
    void readsAuthorisationsAsModels();
    void readsACreatedAuthorisation();
    void failsAnAuthorisationReplyThatIsNoObject();
    void leavesAbsentValuesOutOfAnAuthorisationUpdate();
};

// The register and flow lists always hand the screen a page with data, meta and links. A complete
// page passes through, a bare array is wrapped, and an error status gives an empty page instead of
// a failure.
void TestCashAccountingServices::guardsTheRegisterAndFlowLists()
{
    // A full page, meta included, so that the comparison shows nothing is rebuilt or lost on the
    // way through.
    const Json own
        = j(R"({"data": [{"id": 1}], "meta": {"current_page": 1, "per_page": 20, "total": 1}, "links": {}})");
    h.reply("GET", "/api/cajas", 200, own);
    QCOMPARE(runTask(cajas->obtenerCajas(1)), own);
    // A bare array becomes the data of a page with empty meta and links. The items are plain
    // numbers, which shows that they are not checked or converted.
    h.reply("GET", "/api/flujo-caja", 200, Json::array({ 1, 2 }));
    QCOMPARE(compact(runTask(flujos->obtenerFlujos(std::nullopt, 1))),
        QStringLiteral(R"({"data":[1,2],"meta":{},"links":{}})"));
    const QString empty = QStringLiteral(R"({"data":[],"meta":{},"links":{}})");
    // Even a 401 ends as an empty page here, so a caller cannot tell a refused read from a list
    // without rows.
    h.reply("GET", "/api/flujo-caja", 401, Json { { "message", "Unauthenticated." } });
    QCOMPARE(compact(runTask(flujos->obtenerFlujos(QStringLiteral("Abierta"), 1))), empty);
    h.reply("GET", "/api/cajas", 500, Json::object());
    QCOMPARE(compact(runTask(cajas->obtenerCajas(1))), empty);
}

// The branch list comes back as a plain array, not as a page. The rows are taken from data or from
// a bare array, meta is dropped, and a null data or an error status yields an empty array.
void TestCashAccountingServices::readsTheBranchListOfTheRegisterScreens()
{
    h.reply("GET", "/api/sucursales", 200, j(R"({"data": [{"id": 1}, {"id": 2}], "meta": {"total": 2}})"));
    QCOMPARE(compact(runTask(cajas->obtenerSucursales())), QStringLiteral(R"([{"id":1},{"id":2}])"));
    // The key exists but holds null, a different case from an absent key; it must read as no
    // branches.
    h.reply("GET", "/api/sucursales", 200, Json { { "data", nullptr } });
    QCOMPARE(compact(runTask(cajas->obtenerSucursales())), QStringLiteral("[]"));
    h.reply("GET", "/api/sucursales", 200, Json::array({ Json { { "id", 4 } } }));
    QCOMPARE(compact(runTask(cajas->obtenerSucursales())), QStringLiteral(R"([{"id":4}])"));
    // A 503 is swallowed too, so the register screens get an empty branch list and not an
    // exception.
    h.reply("GET", "/api/sucursales", 503, Json::object());
    QCOMPARE(compact(runTask(cajas->obtenerSucursales())), QStringLiteral("[]"));
}

// Follows one flow, id 14, from lookup through opening and counting to closing, checking body and
// reply at each step.
void TestCashAccountingServices::opensCountsAndClosesARegister()
{
    // No open flow reads as an empty record; each step sends its one request
    // and gives the backend's reply as it came.
    h.reply("GET", "/api/flujo-caja/actual", 200, Json::object());
    QCOMPARE(compact(runTask(flujos->obtenerFlujoActual(2))), QStringLiteral("{}"));
    h.reply("POST", "/api/flujo-caja/abrir", 201,
        j(R"({"message": "Caja abierta", "data": {"id": 14, "estado": "Abierta"}})"));
    const Json opened = runTask(flujos->abrir(Json { { "caja_id", 2 }, { "saldo_inicial", "500" } }));
    // The body is compared as text, which pins the key order and shows that the amount typed as
    // "500" stays a quoted string.
    QCOMPARE(h.lastBody(), QStringLiteral(R"({"caja_id":2,"saldo_inicial":"500"})"));
    QCOMPARE(opened["message"], Json("Caja abierta"));
    QCOMPARE(opened["data"]["id"], Json(14));
    h.reply("GET", "/api/flujo-caja/conteo/14", 200, j(R"({"total_esperado": 500.0, "ventas": []})"));
    QCOMPARE(runTask(flujos->obtenerFlujoConteo(14))["total_esperado"], Json(500.0));
    // The scripted figures fit a shift without sales: 500 expected, 480 handed in, a difference of
    // -20. The service computes none of this; it passes on what the reply says.
    h.reply("POST", "/api/flujo-caja/cerrar/14", 200,
        j(R"({"data": {"id": 14, "estado": "Cerrada", "diferencia": -20.0}})"));
    const Json closed = runTask(flujos->cerrar(14, Json { { "saldo_final", "480" } }));
    QCOMPARE(h.lastBody(), QStringLiteral(R"({"saldo_final":"480"})"));
    QCOMPARE(closed["data"]["estado"], Json("Cerrada"));
    QCOMPARE(closed["data"]["diferencia"], Json(-20.0));
    // Counting both writes shows that neither opening nor closing is sent twice, which matters for
    // calls that change the register's state.
    QCOMPARE(h.requestsTo("POST", "/api/flujo-caja/abrir"), 1);
    QCOMPARE(h.requestsTo("POST", "/api/flujo-caja/cerrar/14"), 1);
}

// The contrast with the list reads: a refused write must surface as a failure and may not be
// turned into an empty result.
void TestCashAccountingServices::failsASecondOpeningRefused()
{
    // Opening is an ordinary call: a refusal fails with the backend's words, sent once.
    h.reply("POST", "/api/flujo-caja/abrir", 422, j(R"({"message": "La caja ya tiene un flujo abierto."})"));
    const QString failure = failureOf(flujos->abrir(Json { { "caja_id", 2 }, { "saldo_inicial", "0" } }));
    // Only the start of the failure text is checked, so the rest may change; the full text is
    // printed if the check fails.
    QVERIFY2(failure.startsWith(QStringLiteral("HttpError")), qPrintable(failure));
    QCOMPARE(h.requestsTo("POST", "/api/flujo-caja/abrir"), 1);
}

// On a 404 from the hyphenated path the service repeats the request under the underscore path.
// Once that succeeds, the object keeps the new path for its later calls.
void TestCashAccountingServices::retriesAnAccountsRequestOnceUnderTheUnderscorePath()
{
    // A backend that serves the chart of accounts under the underscore path only.
    h.reply("GET", "/api/cuentas-contables", 404, j(R"({"message": "Not Found"})"));
    h.reply("GET", "/api/cuentas_contables", 200,
        j(R"({"data": [{"id": 1, "codigo": "1", "nombre": "Caja general"}], "meta": {"total": 1}, "links": {}})"));
    // A local service, since the path switch stays in the object and would affect other tests if
    // the shared one were used.
    CuentasContablesService service(h.client);
    const Json page = runTask(service.obtenerCuentas(1, 50, QStringLiteral("Caja")));
    QCOMPARE(page["data"].size(), size_t(1));
    QCOMPARE(page["data"][0]["nombre"], Json("Caja general"));
    // Exactly two requests with an identical raw query: the retry changes the path segment and
    // nothing else.
    QCOMPARE(sentToAccounts(h.backend),
        (std::vector<Sent> { { "GET", "/api/cuentas-contables", "page=1&per_page=50&busqueda=Caja", "" },
            { "GET", "/api/cuentas_contables", "page=1&per_page=50&busqueda=Caja", "" } }));
    // The base path is held without the /api prefix that appears in the recorded requests.
    QCOMPARE(service.basePath(), QStringLiteral("/cuentas_contables"));

    // This clears the backend's record but not the service, whose switched path is what the next
    // call checks.
    h.reset();
    h.reply("GET", "/api/cuentas_contables/1", 200, j(R"({"data": {"id": 1, "codigo": "1"}})"));
    QCOMPARE(runTask(service.obtenerCuenta(1))["data"]["codigo"], Json("1"));
    // A single entry proves that the hyphenated path is not tried first any more.
    QCOMPARE(sentToAccounts(h.backend), (std::vector<Sent> { { "GET", "/api/cuentas_contables/1", "", "" } }));

    // A new object finds the path again, as each screen's service does.
    h.reset();
    h.reply("GET", "/api/periodos-contables", 404, j(R"({"message": "Not Found"})"));
    h.reply("GET", "/api/periodos_contables", 200, j(R"({"data": [], "meta": {}, "links": {}})"));
    // It starts out on the hyphenated path whatever other services have learned, hence the two
    // requests counted below.
    PeriodosContablesService fresh(h.client);
    runTask(fresh.obtenerPeriodos(1));
    QCOMPARE(h.backend.requests().size(), size_t(2));
    QCOMPARE(fresh.basePath(), QStringLiteral("/periodos_contables"));
}

// The fallback covers POST and DELETE as well as reads. The repeated request must keep its verb
// and its body, otherwise the record would be stored incomplete or the wrong operation would run.
void TestCashAccountingServices::retriesAWriteWithTheSameVerbAndBody()
{
    h.reply("POST", "/api/cuentas-contables/store", 404, j(R"({"message": "Not Found"})"));
    h.reply(
        "POST", "/api/cuentas_contables/store", 201, j(R"({"data": {"id": 5, "codigo": "1.2", "nombre": "Bancos"}})"));
    CuentasContablesService service(h.client);
    const Json created = runTask(service.crearCuenta(Json { { "codigo", "1.2" }, { "nombre", "Bancos" } }));
    QCOMPARE(created["data"]["nombre"], Json("Bancos"));
    const std::string body = R"({"codigo":"1.2","nombre":"Bancos"})";
    QCOMPARE(sentToAccounts(h.backend),
        (std::vector<Sent> { { "POST", "/api/cuentas-contables/store", "", body },
            { "POST", "/api/cuentas_contables/store", "", body } }));

    PeriodosContablesService periods(h.client);
    // Drops the two POST requests recorded above, so the list compared below holds just the
    // deletions.
    h.reset();
    h.reply("DELETE", "/api/periodos-contables/7", 404, j(R"({"message": "Not Found"})"));
    h.reply("DELETE", "/api/periodos_contables/7", 200, j(R"({"message": "Periodo eliminado"})"));
    runTask(periods.eliminarPeriodo(7));
    QCOMPARE(sentToAccounts(h.backend),
        (std::vector<Sent> {
            { "DELETE", "/api/periodos-contables/7", "", "" }, { "DELETE", "/api/periodos_contables/7", "", "" } }));
    // A successful deletion settles the path just as a successful read does.
    QCOMPARE(periods.basePath(), QStringLiteral("/periodos_contables"));
}

// The switch is made only after the retry succeeds, so a record that does not exist cannot move
// the service to the other path.
void TestCashAccountingServices::keepsTheHyphenatedPathWhenTheRetryFails()
{
    // Neither path knows the record: the 404 stands and the next call starts
    // from the hyphenated path again.
    h.reply("GET", "/api/cuentas-contables/99", 404, j(R"({"message": "Not Found"})"));
    h.reply("GET", "/api/cuentas_contables/99", 404, j(R"({"message": "Not Found"})"));
    CuentasContablesService service(h.client);
    QVERIFY(failureOf(service.obtenerCuenta(99)).startsWith(QStringLiteral("HttpError")));
    // One attempt for each path and then the failure; there is no third request.
    QCOMPARE(h.backend.requests().size(), size_t(2));
    QCOMPARE(service.basePath(), QStringLiteral("/cuentas-contables"));
    h.reset();
    // The list is now scripted to answer under the underscore path alone. The first recorded
    // request still has to be the hyphenated one, which shows the failed retry left nothing
    // behind.
    h.reply("GET", "/api/cuentas-contables", 404, j(R"({"message": "Not Found"})"));
    h.reply("GET", "/api/cuentas_contables", 200, j(R"({"data": [], "meta": {}, "links": {}})"));
    runTask(service.obtenerCuentas(1, 200));
    QCOMPARE(h.backend.requests().front().path, std::string("/api/cuentas-contables"));
    QCOMPARE(h.backend.requests().size(), size_t(2));
}

// The fallback reacts to a 404, not to any error: a 500 fails after a single request and leaves
// the base path as it was.
void TestCashAccountingServices::neverRetriesAServerError()
{
    h.reply("GET", "/api/periodos-contables", 500, Json { { "message", "Server Error" } });
    PeriodosContablesService service(h.client);
    QVERIFY(failureOf(service.obtenerPeriodos(1)).startsWith(QStringLiteral("HttpError")));
    QCOMPARE(h.backend.requests().size(), size_t(1));
    QCOMPARE(service.basePath(), QStringLiteral("/periodos-contables"));
}

// After the switch a 404 is final. The service does not fall back to the hyphenated path, so an
// unknown record is reported after one request.
void TestCashAccountingServices::raisesA404AfterTheSwitch()
{
    h.reply("GET", "/api/cuentas-contables", 404, j(R"({"message": "Not Found"})"));
    h.reply("GET", "/api/cuentas_contables", 200, j(R"({"data": [], "meta": {}, "links": {}})"));
    CuentasContablesService service(h.client);
    // This call is needed to move the service to the underscore path; without it the deletion
    // would start from the hyphenated one.
    runTask(service.obtenerCuentas(1, 50));
    h.reset();
    h.reply("DELETE", "/api/cuentas_contables/99", 404, j(R"({"message": "Not Found"})"));
    QVERIFY(failureOf(service.eliminarCuenta(99)).startsWith(QStringLiteral("HttpError")));
    QCOMPARE(sentToAccounts(h.backend), (std::vector<Sent> { { "DELETE", "/api/cuentas_contables/99", "", "" } }));
}

// Account and entry lists tolerate an unexpected reply as long as the status is a success.
void TestCashAccountingServices::readsAnOddAccountListAsAnEmptyPage()
{
    // Raw text is scripted so that the body is a valid JSON string, neither object nor array; it
    // reads as an empty page.
    h.replyText("GET", "/api/cuentas-contables", 200, "\"nada\"");
    QCOMPARE(compact(runTask(cuentas->obtenerCuentas(1, 50))), QStringLiteral(R"({"data":[],"meta":{},"links":{}})"));
    // An array is kept as the rows of a page, even when its items are not objects.
    h.reply("GET", "/api/asientos", 200, Json::array({ 1 }));
    QCOMPARE(
        compact(runTask(asientos->obtenerAsientos("", 1))), QStringLiteral(R"({"data":[1],"meta":{},"links":{}})"));
}

// The lines do not balance, with 100 on the debit side and 90 on the credit side, yet the entry is
// sent. The service does no sum of its own, so the backend's 422 decides.
void TestCashAccountingServices::failsAnEntryTheBackendRefuses()
{
    const Json lines = j(R"([{"cuenta_contable_id":2,"debe":100,"haber":0},
        {"cuenta_contable_id":3,"debe":0,"haber":90}])");
    const Json entry { { "fecha", "2024-03-05" }, { "descripcion", "Venta" }, { "tipo", "Diario" },
        { "detalles", lines } };
    h.reply("POST", "/api/asientos/store", 422, j(R"({"message": "El asiento no está balanceado."})"));
    QVERIFY(failureOf(asientos->crearAsiento(entry)).startsWith(QStringLiteral("HttpError")));
    // The whole entry, nested lines included, must have gone out unchanged even though it was
    // refused.
    QCOMPARE(*h.last().json(), entry);
    QCOMPARE(h.requestsTo("POST", "/api/asientos/store"), 1);
    // Scripting the same route again replaces the earlier reply, so the identical entry is now
    // accepted.
    h.reply("POST", "/api/asientos/store", 201, j(R"({"data": {"id": 3, "descripcion": "Venta"}})"));
    const Json created = runTask(asientos->crearAsiento(entry));
    QCOMPARE(created["data"]["descripcion"], Json("Venta"));
}

// Two calls read the same path with different demands: the paged one insists on a JSON object,
// while the full list takes either a bare array or an object with data.
void TestCashAccountingServices::requiresAnObjectForOneCurrency()
{
    h.reply("GET", "/api/monedas", 200, Json::array({ Json { { "id", 1 } } }));
    // The exact failure text is pinned, so rewording it breaks this check.
    QCOMPARE(
        failureOf(monedas->obtenerMonedas("", 1)), QStringLiteral("Invalid argument(s): Expected a Map, got array"));
    // No new reply is scripted: the same array that the paged call rejected is served again and
    // accepted here.
    QCOMPARE(compact(runTask(monedas->listarMonedas())), QStringLiteral(R"([{"id":1}])"));
    h.reply("GET", "/api/monedas", 200, j(R"({"data": [{"id": 1}, {"id": 2}], "meta": {"total": 2}})"));
    QCOMPARE(compact(runTask(monedas->listarMonedas())), QStringLiteral(R"([{"id":1},{"id":2}])"));
    h.reply("GET", "/api/monedas/2", 200, j(R"({"data": {"id": 2, "codigo": "USD"}})"));
    // A single currency is returned with its data wrapper still on, so callers have to unwrap it
    // themselves.
    QCOMPARE(runTask(monedas->obtenerMoneda(2))["data"]["codigo"], Json("USD"));
}

// Creation and update treat optional texts differently. Creation trims them and omits those left
// empty; update sends them untouched, which lets a stored plural or symbol be overwritten with an
// empty one.
void TestCashAccountingServices::sendsTheCurrencyKeysItShould()
{
    h.reply("POST", "/api/monedas/store", 201, Json::object());
    h.reply("POST", "/api/monedas/update/2", 200, Json::object());
    runTask(monedas->crearMoneda(euroCurrency()));
    QCOMPARE(h.last().path, std::string("/api/monedas/store"));
    // With a blank plural and a null symbol just four keys remain. The false default flag is still
    // sent, and the text comparison fixes the key order as well.
    QCOMPARE(compact(*h.last().json()),
        QStringLiteral(R"({"nombre":"Euro","codigo":"EUR","tasa_cambio":27.5,"es_predeterminada":false})"));
    // The same currency with both optional texts filled in and padded: " Euros " and " € " must
    // arrive as "Euros" and "€", placed right after the name.
    DatosMoneda named = euroCurrency();
    named.nombrePlural = QStringLiteral(" Euros ");
    named.simbolo = QStringLiteral(" € ");
    runTask(monedas->crearMoneda(named));
    QCOMPARE(compact(*h.last().json()),
        QStringLiteral(
            R"({"nombre":"Euro","nombre_plural":"Euros","simbolo":"€","codigo":"EUR","tasa_cambio":27.5,"es_predeterminada":false})"));
    runTask(monedas->actualizarMoneda(2, euroCurrency()));
    QCOMPARE(h.last().path, std::string("/api/monedas/update/2"));
    // On update the three blanks stay as they are and the null symbol goes out as an empty string,
    // so both keys are present.
    QCOMPARE(compact(*h.last().json()),
        QStringLiteral(
            R"({"nombre":"Euro","nombre_plural":"   ","simbolo":"","codigo":"EUR","tasa_cambio":27.5,"es_predeterminada":false})"));
}

// Authorisations are turned into typed records, and the list is expected as a bare array.
void TestCashAccountingServices::readsAuthorisationsAsModels()
{
    h.reply("GET", "/api/cai", 200, j(R"([{"id": 1, "cai": "A1B2", "prefijo": "000-001-01", "numero_inicial": 1,
        "numero_final": 500, "numero_actual": 42, "sucursal": {"id": 1, "nombre": "Casa Matriz"}}])"));
    const QList<Cai> stored = runTask(cai->obtenerCai(QString()));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].numeroActual, 42);
    // The name is lifted out of the nested sucursal object into an optional field of the record.
    QCOMPARE(stored[0].sucursalNombre, std::optional<QString>(QStringLiteral("Casa Matriz")));
    // A reply with few fields is still read, so absent keys do not make the conversion fail.
    h.reply("GET", "/api/cai/1", 200, j(R"({"id": 1, "prefijo": "000-001-01"})"));
    QCOMPARE(runTask(cai->obtenerCaiPorId(1)).prefijo, QStringLiteral("000-001-01"));

    // Of four items two survive: the number 5 and the text are skipped, and the id given as "3" is
    // read as the integer 3.
    h.reply("GET", "/api/cai", 200, j(R"([{"id": 2}, 5, "texto", {"id": "3"}])"));
    const QList<Cai> mixed = runTask(cai->obtenerCai(QString()));
    QCOMPARE(mixed.size(), 2);
    QCOMPARE(mixed[1].id, 3);
    // An object with data is not unwrapped here, unlike in the other lists: it yields no
    // authorisations and no error.
    h.reply("GET", "/api/cai", 200, Json { { "data", Json::array({ Json { { "id", 2 } } }) } });
    QVERIFY(runTask(cai->obtenerCai(QString())).isEmpty());
}

// Creation posts a form, so the fields are checked as named parts and not as a JSON body.
void TestCashAccountingServices::readsACreatedAuthorisation()
{
    // The values are matched by position: branch, cai, limit date, prefix, first number, last
    // number, state. Several neighbours are texts, so reordering the fields of DatosCai would mix
    // them up without a compile error.
    DatosCai datos { 1, QStringLiteral(" X1 "), QStringLiteral("2026-01-31"), QStringLiteral("001-"),
        QStringLiteral(" 1 "), QStringLiteral("100"), QStringLiteral("Activo") };
    h.reply("POST", "/api/cai/store", 201, j(R"({"id": 4, "cai": "X1", "numero_inicial": 1, "numero_final": 100,
        "sucursal": {"id": 1, "nombre": "Casa Matriz"}})"));
    const Cai created = runTask(cai->crearCai(formularioCrearCai(datos)));
    // The padding is trimmed when the form is built: " X1 " goes out as X1 and " 1 " as 1.
    QCOMPARE(partValue(h.last(), "cai"), std::optional<std::string>("X1"));
    QCOMPARE(partValue(h.last(), "numero_inicial"), std::optional<std::string>("1"));
    QCOMPARE(created.cai, QStringLiteral("X1"));
    QCOMPARE(created.numeroInicial, 1);
    QCOMPARE(created.sucursalNombre, std::optional<QString>(QStringLiteral("Casa Matriz")));

    h.reply("POST", "/api/cai/store", 422, j(R"({"message": "El número final debe ser mayor que el inicial."})"));
    // A last number of 0 lies below the first number 1, but the form is sent all the same; the
    // refusal comes from the backend.
    datos.numeroFinal = QStringLiteral("0");
    QVERIFY(failureOf(cai->crearCai(formularioCrearCai(datos))).startsWith(QStringLiteral("HttpError")));
    // Two in total: the accepted creation and the refused one, each sent once.
    QCOMPARE(h.requestsTo("POST", "/api/cai/store"), 2);
}

// The statuses here are all 200, so the failures come from the shape of the reply alone. Creating,
// reading and updating each report their own message.
void TestCashAccountingServices::failsAnAuthorisationReplyThatIsNoObject()
{
    const DatosCai datos { 1, QStringLiteral(" X1 "), QStringLiteral("2026-01-31"), QStringLiteral("001-"),
        QStringLiteral(" 1 "), QStringLiteral("0"), QStringLiteral("Activo") };
    // An empty array is no object, so it may not pass for a record without fields.
    h.reply("POST", "/api/cai/store", 200, Json::array());
    QCOMPARE(failureOf(cai->crearCai(formularioCrearCai(datos))),
        QStringLiteral("Exception: Respuesta inesperada al crear CAI"));
    h.reply("GET", "/api/cai/1", 200, Json("x"));
    QCOMPARE(failureOf(cai->obtenerCaiPorId(1)), QStringLiteral("Exception: Respuesta inesperada al obtener CAI"));
    // An empty body under a 200 is scripted as raw text; it fails in the same way as JSON of the
    // wrong type.
    h.replyText("POST", "/api/cai/update/1", 200, "");
    QCOMPARE(failureOf(cai->editarCai(1, formularioEditarCai(datos))),
        QStringLiteral("Exception: Respuesta inesperada al actualizar CAI"));
    // A wrapped record is read at the top level: zeros and empty texts.
    h.reply("POST", "/api/cai/update/1", 200, Json { { "data", { { "id", 1 }, { "cai", "X1" } } } });
    // This does not fail, because the reply is an object. The id inside data is never looked at,
    // so the caller gets a record with id 0 and an empty cai.
    const Cai wrapped = runTask(cai->editarCai(1, formularioEditarCai(datos)));
    QCOMPARE(wrapped.id, 0);
    QCOMPARE(wrapped.cai, QString());
}

// Works through which form parts appear, first with values absent or unusable and then with
// everything filled in.
void TestCashAccountingServices::leavesAbsentValuesOutOfAnAuthorisationUpdate()
{
    // Three values must drop out of the update: the absent branch, the absent state, and "uno",
    // which is not a number. The last number " 300 " is usable once trimmed.
    DatosCai datos { std::nullopt, QStringLiteral(" X2 "), QStringLiteral("2026-01-31"), QStringLiteral("001-"),
        QStringLiteral("uno"), QStringLiteral(" 300 "), std::nullopt };
    h.reply("POST", "/api/cai/update/1", 200, j(R"({"id": 1})"));
    h.reply("POST", "/api/cai/store", 201, j(R"({"id": 2})"));
    runTask(cai->editarCai(1, formularioEditarCai(datos)));
    QCOMPARE(h.last().path, std::string("/api/cai/update/1"));
    // The names are compared as an ordered list, so an extra part or a changed order fails as
    // well.
    QCOMPARE(partNames(h.last()), (std::vector<std::string> { "cai", "fecha_limite", "prefijo", "numero_final" }));
    QCOMPARE(partValue(h.last(), "numero_final"), std::optional<std::string>("300"));
    // Filling in the three values left out before must bring their parts back: seven in all,
    // against four in the first update.
    datos.sucursalId = 2;
    datos.estado = QStringLiteral("Inactivo");
    datos.numeroInicial = QStringLiteral("10");
    runTask(cai->editarCai(1, formularioEditarCai(datos)));
    QCOMPARE(partNames(h.last()),
        (std::vector<std::string> {
            "cai", "fecha_limite", "prefijo", "numero_inicial", "numero_final", "sucursal_id", "estado" }));

    // The same data sent as a creation has the same seven parts in another order: sucursal_id
    // comes first here but follows the numbers in an update.
    runTask(cai->crearCai(formularioCrearCai(datos)));
    QCOMPARE(h.last().path, std::string("/api/cai/store"));
    QCOMPARE(partNames(h.last()),
        (std::vector<std::string> {
            "sucursal_id", "cai", "fecha_limite", "prefijo", "numero_inicial", "numero_final", "estado" }));
}

#include "runner/test_registry.h"
// The .moc include after this line has to stay: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there, and without it the program does not link.
MARVA_TEST_GUILESS_MAIN(TestCashAccountingServices)
#include "test_cash_accounting_services.moc"
