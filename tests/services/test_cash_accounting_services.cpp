// Requests and replies of the cash-register, cash-flow, accounting and
// fiscal authorisation services against the fake backend, the accounting
// path fallback among them.
#include "stock_harness.h"
#include "support/json_text.h"

#include "services/asientos_service.h"
#include "services/balances_service.h"
#include "services/cai_service.h"
#include "services/cajas_service.h"
#include "services/cuentas_contables_service.h"
#include "services/flujo_caja_service.h"
#include "services/monedas_service.h"
#include "services/periodos_contables_service.h"
#include "support/routes_accounting.h"

#include <QTest>

namespace {

struct Sent {
    std::string method, path, query, body;
    bool operator==(const Sent &) const = default;
};

std::vector<Sent> sent(const FakeBackend &backend)
{
    std::vector<Sent> out;
    for (const auto &r : backend.requests())
        out.push_back({ r.method, r.path, r.rawQuery, r.body });
    return out;
}

char *toString(const std::vector<Sent> &list)
{
    std::string text;
    for (const Sent &s : list)
        text += s.method + " " + s.path + "?" + s.query + " " + s.body + "; ";
    return qstrdup(text.c_str());
}

DatosMoneda lempira()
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

} // namespace

class TestCashAccountingServices : public QObject {
    Q_OBJECT

    DemoRules demoRules;

    StockHarness h;
    std::unique_ptr<CajasService> cajas;
    std::unique_ptr<FlujoCajaService> flujos;
    std::unique_ptr<AsientosService> asientos;
    std::unique_ptr<BalancesService> balances;
    std::unique_ptr<MonedasService> monedas;
    std::unique_ptr<CaiService> cai;
    std::unique_ptr<CuentasContablesService> cuentas;
    std::unique_ptr<PeriodosContablesService> periodos;

private slots:
    void initTestCase()
    {
        QVERIFY(h.start());
        cajas = std::make_unique<CajasService>(h.client);
        flujos = std::make_unique<FlujoCajaService>(h.client);
        asientos = std::make_unique<AsientosService>(h.client);
        balances = std::make_unique<BalancesService>(h.client);
        monedas = std::make_unique<MonedasService>(h.client);
        cai = std::make_unique<CaiService>(h.client);
        cuentas = std::make_unique<CuentasContablesService>(h.client);
        periodos = std::make_unique<PeriodosContablesService>(h.client);
    }
    void init()
    {
        h.reset();
        serveAccountingUnderscoreOnly(h.backend, false);
    }

    void sendsEachRequestInItsShape_data();
    void sendsEachRequestInItsShape() { checkShape(h); }

    void guardsTheRegisterAndFlowLists();
    void readsTheBranchListOfTheRegisterScreens();
    void opensCountsAndClosesARegister();
    void retriesAnAccountsRequestOnceUnderTheUnderscorePath();
    void retriesAWriteWithTheSameVerbAndBody();
    void keepsTheHyphenatedPathWhenTheRetryFails();
    void neverRetriesAServerError();
    void raisesA404AfterTheSwitch();
    void readsAnOddAccountListAsAnEmptyPage();
    void refusesAnUnbalancedEntry();
    void requiresAnObjectForOneCurrency();
    void sendsTheCurrencyKeysItShould();
    void readsAuthorisationsAsModels();
    void failsAnAuthorisationReplyThatIsNoObject();
    void leavesAbsentValuesOutOfAnAuthorisationUpdate();
};

void TestCashAccountingServices::sendsEachRequestInItsShape_data()
{
    shapeColumns();
    const auto row = [](const char *name, Call call, const char *method, const char *path, const char *query,
                         const char *body = "") {
        QTest::newRow(name) << call << QString::fromLatin1(method) << QString::fromLatin1(path)
                            << QString::fromUtf8(query) << QString::fromUtf8(body);
    };
    auto *self = this;
    row(
        "registers, defaults", [self] { send(self->cajas->obtenerCajas(1)); }, "GET", "/api/cajas",
        "page=1&per_page=20");
    row(
        "registers, blank search kept",
        [self] { send(self->cajas->obtenerCajas(1, std::nullopt, std::nullopt, "  ")); }, "GET", "/api/cajas",
        "page=1&per_page=20&q=%20%20");
    row(
        "registers, every filter", [self] { send(self->cajas->obtenerCajas(2, 1, 5, "Caja", 3)); }, "GET", "/api/cajas",
        "page=2&per_page=5&q=Caja&sucursal_id=1&caja_id=3");
    row(
        "one register", [self] { send(self->cajas->obtenerCaja(2)); }, "GET", "/api/cajas/2", "");
    row(
        "register creation",
        [self] {
            send(self->cajas->crearCaja(
                Json { { "nombre", "Caja Sur" }, { "sucursal_id", 2 }, { "estado", "Activa" } }));
        },
        "POST", "/api/cajas/store", "", R"({"nombre":"Caja Sur","sucursal_id":2,"estado":"Activa"})");
    row(
        "register update",
        [self] {
            send(self->cajas->editarCaja(2, Json { { "responsable_id", nullptr } }));
        },
        "POST", "/api/cajas/update/2", "", R"({"responsable_id":null})");
    row(
        "register branches", [self] { send(self->cajas->obtenerSucursales()); }, "GET", "/api/sucursales",
        "page=1&per_page=100");

    row(
        "flows, defaults", [self] { send(self->flujos->obtenerFlujos(std::nullopt, 1)); }, "GET", "/api/flujo-caja",
        "page=1&per_page=20");
    row(
        "flows, is one open", [self] { send(self->flujos->obtenerFlujos(QStringLiteral("Abierta"), 1, 2, 1, 3)); },
        "GET", "/api/flujo-caja", "page=1&per_page=1&estado=Abierta&caja_id=3&sucursal_id=2");
    row(
        "flows, empty state sent", [self] { send(self->flujos->obtenerFlujos(QString(), 4)); }, "GET",
        "/api/flujo-caja", "page=4&per_page=20&estado=");
    row(
        "open flow", [self] { send(self->flujos->obtenerFlujoActual(3)); }, "GET", "/api/flujo-caja/actual",
        "caja_id=3");
    row(
        "count", [self] { send(self->flujos->obtenerFlujoConteo(5)); }, "GET", "/api/flujo-caja/conteo/5", "");
    row(
        "one flow", [self] { send(self->flujos->obtenerFlujo(5)); }, "GET", "/api/flujo-caja/5", "");
    row(
        "flow update",
        [self] {
            send(self->flujos->editarFlujo(5, Json { { "saldo_inicial", 100.5 }, { "estado", "Cerrada" } }));
        },
        "POST", "/api/flujo-caja/update/5", "", R"({"saldo_inicial":100.5,"estado":"Cerrada"})");

    row(
        "entries, blank search", [self] { send(self->asientos->obtenerAsientos("  ", 2)); }, "GET", "/api/asientos",
        "page=2&per_page=50");
    row(
        "entries, search trimmed", [self] { send(self->asientos->obtenerAsientos(" venta ", 1)); }, "GET",
        "/api/asientos", "page=1&per_page=50&busqueda=venta");
    row(
        "one entry", [self] { send(self->asientos->obtenerAsiento(1)); }, "GET", "/api/asientos/1", "");
    row(
        "entry update", [self] { send(self->asientos->editarAsiento(1, Json::object())); }, "POST",
        "/api/asientos/update/1", "", "{}");
    row(
        "entry deletion", [self] { send(self->asientos->eliminarAsiento(8)); }, "DELETE", "/api/asientos/8", "");
    row(
        "balances", [self] { send(self->balances->obtenerBalances(3)); }, "GET", "/api/balances", "page=3&per_page=50");
    row(
        "one balance", [self] { send(self->balances->obtenerBalance(1)); }, "GET", "/api/balances/1", "");
    row(
        "balance creation",
        [self] {
            send(self->balances->crearBalance(
                Json { { "tipo", "general" }, { "fecha", "2024-03-31" }, { "datos", Json::object() } }));
        },
        "POST", "/api/balances/store", "", R"({"tipo":"general","fecha":"2024-03-31","datos":{}})");
    row(
        "balance update",
        [self] {
            send(self->balances->editarBalance(1, Json { { "tipo", "x" } }));
        },
        "POST", "/api/balances/update/1", "", R"({"tipo":"x"})");
    row(
        "balance deletion", [self] { send(self->balances->eliminarBalance(1)); }, "DELETE", "/api/balances/1", "");
    row(
        "accounts, no search", [self] { send(self->cuentas->obtenerCuentas(1, 200)); }, "GET", "/api/cuentas-contables",
        "page=1&per_page=200");
    row(
        "accounts, blank search", [self] { send(self->cuentas->obtenerCuentas(1, 50, QStringLiteral("  "))); }, "GET",
        "/api/cuentas-contables", "page=1&per_page=50");
    row(
        "accounts, search", [self] { send(self->cuentas->obtenerCuentas(2, 50, QStringLiteral("caja "))); }, "GET",
        "/api/cuentas-contables", "page=2&per_page=50&busqueda=caja");
    row(
        "account update",
        [self] {
            send(self->cuentas->editarCuenta(2, Json { { "activa", false } }));
        },
        "POST", "/api/cuentas-contables/update/2", "", R"({"activa":false})");
    row(
        "account deletion", [self] { send(self->cuentas->eliminarCuenta(3)); }, "DELETE", "/api/cuentas-contables/3",
        "");
    row(
        "periods", [self] { send(self->periodos->obtenerPeriodos(1)); }, "GET", "/api/periodos-contables",
        "page=1&per_page=50");
    row(
        "one period", [self] { send(self->periodos->obtenerPeriodo(1)); }, "GET", "/api/periodos-contables/1", "");
    row(
        "period update",
        [self] {
            send(self->periodos->editarPeriodo(1, Json { { "estado", "Cerrado" } }));
        },
        "POST", "/api/periodos-contables/update/1", "", R"({"estado":"Cerrado"})");
    row(
        "period deletion", [self] { send(self->periodos->eliminarPeriodo(1)); }, "DELETE", "/api/periodos-contables/1",
        "");
    row(
        "every currency", [self] { send(self->monedas->listarMonedas()); }, "GET", "/api/monedas", "");
    row(
        "currencies", [self] { send(self->monedas->obtenerMonedas(" dó", 1)); }, "GET", "/api/monedas",
        "page=1&per_page=50&busqueda=d%C3%B3");
    row(
        "one currency", [self] { send(self->monedas->obtenerMoneda(2)); }, "GET", "/api/monedas/2", "");
    row(
        "currency deletion", [self] { send(self->monedas->eliminarMoneda(9)); }, "DELETE", "/api/monedas/9", "");
    row(
        "authorisations, blank search", [self] { send(self->cai->obtenerCai("   ")); }, "GET", "/api/cai", "");
    row(
        "authorisations, search", [self] { send(self->cai->obtenerCai(" A1B2 ")); }, "GET", "/api/cai",
        "busqueda=A1B2");
    row(
        "one authorisation", [self] { send(self->cai->obtenerCaiPorId(1)); }, "GET", "/api/cai/1", "");
}

void TestCashAccountingServices::guardsTheRegisterAndFlowLists()
{
    QVERIFY(run(cajas->obtenerCajas(1))["meta"].contains("per_page"));
    h.reply("GET", "/api/flujo-caja", 200, Json::array({ 1, 2 }));
    QCOMPARE(
        compact(run(flujos->obtenerFlujos(std::nullopt, 1))), QStringLiteral(R"({"data":[1,2],"meta":{},"links":{}})"));
    const QString empty = QStringLiteral(R"({"data":[],"meta":{},"links":{}})");
    h.reply("GET", "/api/flujo-caja", 401, Json { { "message", "Unauthenticated." } });
    QCOMPARE(compact(run(flujos->obtenerFlujos(QStringLiteral("Abierta"), 1))), empty);
    h.reply("GET", "/api/cajas", 500, Json::object());
    QCOMPARE(compact(run(cajas->obtenerCajas(1))), empty);
}

void TestCashAccountingServices::readsTheBranchListOfTheRegisterScreens()
{
    QCOMPARE(run(cajas->obtenerSucursales()).size(), size_t(2));
    h.reply("GET", "/api/sucursales", 200, Json { { "data", nullptr } });
    QCOMPARE(compact(run(cajas->obtenerSucursales())), QStringLiteral("[]"));
    h.reply("GET", "/api/sucursales", 200, Json::array({ Json { { "id", 4 } } }));
    QCOMPARE(compact(run(cajas->obtenerSucursales())), QStringLiteral(R"([{"id":4}])"));
    h.reply("GET", "/api/sucursales", 503, Json::object());
    QCOMPARE(compact(run(cajas->obtenerSucursales())), QStringLiteral("[]"));
}

void TestCashAccountingServices::opensCountsAndClosesARegister()
{
    QCOMPARE(compact(run(flujos->obtenerFlujoActual(2))), QStringLiteral("{}"));
    const Json opened = run(flujos->abrir(Json { { "caja_id", 2 }, { "saldo_inicial", "500" } }));
    QCOMPARE(opened["message"], Json("Caja abierta"));
    const Json open = run(flujos->obtenerFlujoActual(2));
    QCOMPARE(open["id"], opened["data"]["id"]);
    const qint64 id = open["id"].get<qint64>();
    QCOMPARE(run(flujos->obtenerFlujoConteo(id))["total_esperado"], Json(500.0));
    // Opening is an ordinary call: the refusal of a second opening fails.
    QVERIFY(failureOf(flujos->abrir(Json { { "caja_id", 2 }, { "saldo_inicial", "0" } }))
                .startsWith(QStringLiteral("HttpError")));
    const Json closed = run(flujos->cerrar(id, Json { { "saldo_final", "480" } }));
    QCOMPARE(closed["data"]["estado"], Json("Cerrada"));
    QCOMPARE(closed["data"]["diferencia"], Json(-20.0));
}

void TestCashAccountingServices::retriesAnAccountsRequestOnceUnderTheUnderscorePath()
{
    serveAccountingUnderscoreOnly(h.backend, true);
    CuentasContablesService service(h.client);
    const Json page = run(service.obtenerCuentas(1, 50, QStringLiteral("Caja")));
    QCOMPARE(page["data"].size(), size_t(1));
    QCOMPARE(page["data"][0]["nombre"], Json("Caja general"));
    QCOMPARE(sent(h.backend),
        (std::vector<Sent> { { "GET", "/api/cuentas-contables", "page=1&per_page=50&busqueda=Caja", "" },
            { "GET", "/api/cuentas_contables", "page=1&per_page=50&busqueda=Caja", "" } }));
    QCOMPARE(service.basePath(), QStringLiteral("/cuentas_contables"));

    h.reset();
    QCOMPARE(run(service.obtenerCuenta(1))["data"]["codigo"], Json("1"));
    QCOMPARE(sent(h.backend), (std::vector<Sent> { { "GET", "/api/cuentas_contables/1", "", "" } }));

    // A new object finds the path again, as each screen's service does.
    h.reset();
    PeriodosContablesService fresh(h.client);
    run(fresh.obtenerPeriodos(1));
    QCOMPARE(h.backend.requests().size(), size_t(2));
    QCOMPARE(fresh.basePath(), QStringLiteral("/periodos_contables"));
}

void TestCashAccountingServices::retriesAWriteWithTheSameVerbAndBody()
{
    serveAccountingUnderscoreOnly(h.backend, true);
    CuentasContablesService service(h.client);
    const Json created = run(service.crearCuenta(Json { { "codigo", "1.2" }, { "nombre", "Bancos" } }));
    QCOMPARE(created["data"]["nombre"], Json("Bancos"));
    const std::string body = R"({"codigo":"1.2","nombre":"Bancos"})";
    QCOMPARE(sent(h.backend),
        (std::vector<Sent> { { "POST", "/api/cuentas-contables/store", "", body },
            { "POST", "/api/cuentas_contables/store", "", body } }));

    h.backend.seedResource("periodos-contables", j(R"([{"id": 7, "estado": "Cerrado"}])"));
    PeriodosContablesService periods(h.client);
    h.reset();
    run(periods.eliminarPeriodo(7));
    QCOMPARE(sent(h.backend),
        (std::vector<Sent> {
            { "DELETE", "/api/periodos-contables/7", "", "" }, { "DELETE", "/api/periodos_contables/7", "", "" } }));
    QCOMPARE(periods.basePath(), QStringLiteral("/periodos_contables"));
}

void TestCashAccountingServices::keepsTheHyphenatedPathWhenTheRetryFails()
{
    serveAccountingUnderscoreOnly(h.backend, true);
    CuentasContablesService service(h.client);
    QVERIFY(failureOf(service.obtenerCuenta(99)).startsWith(QStringLiteral("HttpError")));
    QCOMPARE(h.backend.requests().size(), size_t(2));
    QCOMPARE(service.basePath(), QStringLiteral("/cuentas-contables"));
    h.reset();
    run(service.obtenerCuentas(1, 200));
    QCOMPARE(h.backend.requests().front().path, std::string("/api/cuentas-contables"));
    QCOMPARE(h.backend.requests().size(), size_t(2));
}

void TestCashAccountingServices::neverRetriesAServerError()
{
    h.reply("GET", "/api/periodos-contables", 500, Json { { "message", "Server Error" } });
    PeriodosContablesService service(h.client);
    QVERIFY(failureOf(service.obtenerPeriodos(1)).startsWith(QStringLiteral("HttpError")));
    QCOMPARE(h.backend.requests().size(), size_t(1));
    QCOMPARE(service.basePath(), QStringLiteral("/periodos-contables"));
}

void TestCashAccountingServices::raisesA404AfterTheSwitch()
{
    serveAccountingUnderscoreOnly(h.backend, true);
    CuentasContablesService service(h.client);
    run(service.obtenerCuentas(1, 50));
    h.reset();
    QVERIFY(failureOf(service.eliminarCuenta(99)).startsWith(QStringLiteral("HttpError")));
    QCOMPARE(sent(h.backend), (std::vector<Sent> { { "DELETE", "/api/cuentas_contables/99", "", "" } }));
}

void TestCashAccountingServices::readsAnOddAccountListAsAnEmptyPage()
{
    h.replyText("GET", "/api/cuentas-contables", 200, "\"nada\"");
    QCOMPARE(compact(run(cuentas->obtenerCuentas(1, 50))), QStringLiteral(R"({"data":[],"meta":{},"links":{}})"));
    h.reply("GET", "/api/asientos", 200, Json::array({ 1 }));
    QCOMPARE(compact(run(asientos->obtenerAsientos("", 1))), QStringLiteral(R"({"data":[1],"meta":{},"links":{}})"));
}

void TestCashAccountingServices::refusesAnUnbalancedEntry()
{
    const Json lines = j(R"([{"cuenta_contable_id":2,"debe":100,"haber":0},
        {"cuenta_contable_id":3,"debe":0,"haber":90}])");
    const Json entry { { "fecha", "2024-03-05" }, { "descripcion", "Venta" }, { "tipo", "Diario" },
        { "detalles", lines } };
    QVERIFY(failureOf(asientos->crearAsiento(entry)).startsWith(QStringLiteral("HttpError")));
    Json balanced = entry;
    balanced["detalles"][1]["haber"] = 100;
    const Json created = run(asientos->crearAsiento(balanced));
    QCOMPARE(created["data"]["descripcion"], Json("Venta"));
}

void TestCashAccountingServices::requiresAnObjectForOneCurrency()
{
    h.reply("GET", "/api/monedas", 200, Json::array({ Json { { "id", 1 } } }));
    QCOMPARE(
        failureOf(monedas->obtenerMonedas("", 1)), QStringLiteral("Invalid argument(s): Expected a Map, got array"));
    QCOMPARE(compact(run(monedas->listarMonedas())), QStringLiteral(R"([{"id":1}])"));
    h.reset();
    QCOMPARE(run(monedas->listarMonedas()).size(), size_t(2));
    QCOMPARE(run(monedas->obtenerMoneda(2))["data"]["codigo"], Json("USD"));
}

void TestCashAccountingServices::sendsTheCurrencyKeysItShould()
{
    send(monedas->crearMoneda(lempira()));
    QCOMPARE(h.last().path, std::string("/api/monedas/store"));
    QCOMPARE(compact(*h.last().json()),
        QStringLiteral(R"({"nombre":"Euro","codigo":"EUR","tasa_cambio":27.5,"es_predeterminada":false})"));
    DatosMoneda named = lempira();
    named.nombrePlural = QStringLiteral(" Euros ");
    named.simbolo = QStringLiteral(" € ");
    send(monedas->crearMoneda(named));
    QCOMPARE(compact(*h.last().json()),
        QStringLiteral(
            R"({"nombre":"Euro","nombre_plural":"Euros","simbolo":"€","codigo":"EUR","tasa_cambio":27.5,"es_predeterminada":false})"));
    send(monedas->actualizarMoneda(2, lempira()));
    QCOMPARE(h.last().path, std::string("/api/monedas/update/2"));
    QCOMPARE(compact(*h.last().json()),
        QStringLiteral(
            R"({"nombre":"Euro","nombre_plural":"   ","simbolo":"","codigo":"EUR","tasa_cambio":27.5,"es_predeterminada":false})"));
}

void TestCashAccountingServices::readsAuthorisationsAsModels()
{
    const QList<Cai> stored = run(cai->obtenerCai(QString()));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].numeroActual, 42);
    QCOMPARE(stored[0].sucursalNombre, std::optional<QString>(QStringLiteral("Casa Matriz")));
    QCOMPARE(run(cai->obtenerCaiPorId(1)).prefijo, QStringLiteral("000-001-01"));

    h.reply("GET", "/api/cai", 200, j(R"([{"id": 2}, 5, "texto", {"id": "3"}])"));
    const QList<Cai> mixed = run(cai->obtenerCai(QString()));
    QCOMPARE(mixed.size(), 2);
    QCOMPARE(mixed[1].id, 3);
    h.reply("GET", "/api/cai", 200, Json { { "data", Json::array({ Json { { "id", 2 } } }) } });
    QVERIFY(run(cai->obtenerCai(QString())).isEmpty());
}

void TestCashAccountingServices::failsAnAuthorisationReplyThatIsNoObject()
{
    DatosCai datos { 1, QStringLiteral(" X1 "), QStringLiteral("2026-01-31"), QStringLiteral("001-"),
        QStringLiteral(" 1 "), QStringLiteral("100"), QStringLiteral("Activo") };
    const Cai created = run(cai->crearCai(formularioCrearCai(datos)));
    QCOMPARE(created.cai, QStringLiteral("X1"));
    QCOMPARE(created.numeroInicial, 1);
    QCOMPARE(created.sucursalNombre, std::optional<QString>(QStringLiteral("Casa Matriz")));

    datos.numeroFinal = QStringLiteral("0");
    QVERIFY(failureOf(cai->crearCai(formularioCrearCai(datos))).startsWith(QStringLiteral("HttpError")));

    h.reply("POST", "/api/cai/store", 200, Json::array());
    QCOMPARE(failureOf(cai->crearCai(formularioCrearCai(datos))),
        QStringLiteral("Exception: Respuesta inesperada al crear CAI"));
    h.reply("GET", "/api/cai/1", 200, Json("x"));
    QCOMPARE(failureOf(cai->obtenerCaiPorId(1)), QStringLiteral("Exception: Respuesta inesperada al obtener CAI"));
    h.replyText("POST", "/api/cai/update/1", 200, "");
    QCOMPARE(failureOf(cai->editarCai(1, formularioEditarCai(datos))),
        QStringLiteral("Exception: Respuesta inesperada al actualizar CAI"));
    // A wrapped record is read at the top level: zeros and empty texts.
    h.reply("POST", "/api/cai/update/1", 200, Json { { "data", { { "id", 1 }, { "cai", "X1" } } } });
    const Cai wrapped = run(cai->editarCai(1, formularioEditarCai(datos)));
    QCOMPARE(wrapped.id, 0);
    QCOMPARE(wrapped.cai, QString());
}

void TestCashAccountingServices::leavesAbsentValuesOutOfAnAuthorisationUpdate()
{
    DatosCai datos { std::nullopt, QStringLiteral(" X2 "), QStringLiteral("2026-01-31"), QStringLiteral("001-"),
        QStringLiteral("uno"), QStringLiteral(" 300 "), std::nullopt };
    send(cai->editarCai(1, formularioEditarCai(datos)));
    QCOMPARE(h.last().path, std::string("/api/cai/update/1"));
    QCOMPARE(h.partNames(), (std::vector<std::string> { "cai", "fecha_limite", "prefijo", "numero_final" }));
    QCOMPARE(h.part("numero_final"), std::optional<std::string>("300"));
    datos.sucursalId = 2;
    datos.estado = QStringLiteral("Inactivo");
    datos.numeroInicial = QStringLiteral("10");
    send(cai->editarCai(1, formularioEditarCai(datos)));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> {
            "cai", "fecha_limite", "prefijo", "numero_inicial", "numero_final", "sucursal_id", "estado" }));

    send(cai->crearCai(formularioCrearCai(datos)));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> {
            "sucursal_id", "cai", "fecha_limite", "prefijo", "numero_inicial", "numero_final", "estado" }));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestCashAccountingServices)
#include "test_cash_accounting_services.moc"
