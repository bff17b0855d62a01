// A service (or the form holding it) may be destroyed while its request is
// still in flight: the request must still end with the reply's result and
// never touch the gone service. Every backend reply here is held back, the
// service is dropped right after the call starts, and the call is then run to
// its end; the AddressSanitizer build catches any read of the freed service.
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include "services/cajas_service.h"
#include "services/compras_service.h"
#include "services/cuentas_contables_service.h"
#include "services/flujo_caja_service.h"
#include "services/gastos_service.h"
#include "services/ingredientes_service.h"
#include "services/periodos_contables_service.h"
#include "services/productos_service.h"
#include "services/proveedores_service.h"

#include <QTest>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Starts a call on a service of its own, drops the service and hands back
// the call still in flight, its result as JSON.
using DroppedCall = std::function<QCoro::Task<Json>(std::shared_ptr<ApiClient>)>;

template<typename T> QCoro::Task<Json> asJson(QCoro::Task<T> task)
{
    co_return Json(co_await std::move(task));
}

QCoro::Task<Json> asJson(QCoro::Task<Json> task)
{
    return task;
}

template<typename Service, typename Call> DroppedCall dropped(Call call)
{
    return [call](std::shared_ptr<ApiClient> client) {
        auto service = std::make_unique<Service>(std::move(client));
        auto task = asJson(call(*service));
        service.reset();
        return task;
    };
}

// One held-back reply of the backend.
struct Held {
    std::string method, path;
    int status;
    std::string body;
};

} // namespace

Q_DECLARE_METATYPE(DroppedCall)
Q_DECLARE_METATYPE(std::vector<Held>)

class TestServiceLifetime : public QObject {
    Q_OBJECT

    Testbed h;

private slots:
    void initTestCase() { QVERIFY(h.signInAs("admin")); }
    void init() { h.reset(); }

    void endsACallWhoseServiceWasDestroyed_data();
    void endsACallWhoseServiceWasDestroyed();
};

void TestServiceLifetime::endsACallWhoseServiceWasDestroyed_data()
{
    QTest::addColumn<DroppedCall>("call");
    QTest::addColumn<std::vector<Held>>("replies");
    QTest::addColumn<QStringList>("sent"); // "METHOD path", in order
    QTest::addColumn<QString>("result"); // compact JSON

    const std::string list = R"([{"id":1,"nombre":"Uno"}])";
    const std::string page = R"({"data":[{"id":1,"nombre":"Uno"}]})";

    // The brands are asked for after the first reply came back.
    QTest::newRow("product form tables with the brands asked for next")
        << dropped<ProductosService>([](ProductosService &s) { return s.obtenerTablasForaneas(2, std::nullopt); })
        << std::vector<Held> { { "GET", "/api/productos/foraneas", 200, R"({"categorias":[]})" },
               { "GET", "/api/marcas", 200, page } }
        << QStringList { "GET /api/productos/foraneas", "GET /api/marcas" }
        << R"({"categorias":[],"marcas":[{"id":1,"nombre":"Uno"}]})";
    // The retry under the underscore path follows the first request's 404.
    QTest::newRow("account list retried under the underscore path")
        << dropped<CuentasContablesService>(
               [](CuentasContablesService &s) { return s.obtenerCuentas(1, 50, std::nullopt); })
        << std::vector<Held> { { "GET", "/api/cuentas-contables", 404, R"({"message":"Not Found"})" },
               { "GET", "/api/cuentas_contables", 200, page } }
        << QStringList { "GET /api/cuentas-contables", "GET /api/cuentas_contables" }
        << R"({"data":[{"id":1,"nombre":"Uno"}]})";
    QTest::newRow("period creation retried under the underscore path")
        << dropped<PeriodosContablesService>([](PeriodosContablesService &s) {
               return s.crearPeriodo(Json { { "nombre", "2024" } });
           })
        << std::vector<Held> { { "POST", "/api/periodos-contables/store", 404, R"({"message":"Not Found"})" },
               { "POST", "/api/periodos_contables/store", 201, R"({"id":4})" } }
        << QStringList { "POST /api/periodos-contables/store", "POST /api/periodos_contables/store" } << R"({"id":4})";

    // The reads that give an empty result on failure run an inner coroutine.
    const auto listRow = [&](const char *name, DroppedCall call, const char *path, const char *result) {
        QTest::newRow(name) << call << std::vector<Held> { { "GET", path, 200, list } }
                            << QStringList { QStringLiteral("GET ") + QLatin1String(path) }
                            << QString::fromLatin1(result);
    };
    const char *asList = R"([{"id":1,"nombre":"Uno"}])";
    listRow("purchases", dropped<ComprasService>([](ComprasService &s) {
        return s.obtenerCompras(QString(), QString(), QString(), 1, QString());
    }),
        "/api/compras", asList);
    listRow("purchase suppliers", dropped<ComprasService>([](ComprasService &s) { return s.obtenerProveedores(); }),
        "/api/compras/proveedores", asList);
    listRow("purchase ingredients",
        dropped<ComprasService>([](ComprasService &s) { return s.buscarIngredientes(1, QStringLiteral("ha")); }),
        "/api/compras/ingredientes", asList);
    listRow("purchase products",
        dropped<ComprasService>([](ComprasService &s) { return s.buscarProductos(1, QStringLiteral("ca")); }),
        "/api/compras/productos", asList);
    listRow("expenses",
        dropped<GastosService>([](GastosService &s) { return s.obtenerGastos(QString(), 1, QString()); }),
        "/api/gastos", asList);
    listRow("expense branches", dropped<GastosService>([](GastosService &s) { return s.obtenerSucursales(); }),
        "/api/gastos/sucursales", asList);
    listRow("expense suppliers",
        dropped<GastosService>([](GastosService &s) { return s.obtenerProveedores(QString()); }),
        "/api/gastos/proveedores", asList);
    listRow("registers",
        dropped<CajasService>([](CajasService &s) { return s.obtenerCajas(1, std::nullopt, std::nullopt, QString()); }),
        "/api/cajas", R"({"data":[{"id":1,"nombre":"Uno"}],"meta":{},"links":{}})");
    listRow("register branches", dropped<CajasService>([](CajasService &s) { return s.obtenerSucursales(); }),
        "/api/sucursales", asList);
    listRow("cash flows",
        dropped<FlujoCajaService>([](FlujoCajaService &s) { return s.obtenerFlujos(std::nullopt, 1); }),
        "/api/flujo-caja", R"({"data":[{"id":1,"nombre":"Uno"}],"meta":{},"links":{}})");
    listRow("ingredient units",
        dropped<IngredientesService>([](IngredientesService &s) { return s.obtenerUnidades(); }),
        "/api/ingredientes/unidades", asList);
    listRow("suppliers",
        dropped<ProveedoresService>([](ProveedoresService &s) { return s.obtenerProveedores(QString(), QString()); }),
        "/api/proveedores", asList);
}

void TestServiceLifetime::endsACallWhoseServiceWasDestroyed()
{
    QFETCH(DroppedCall, call);
    QFETCH(std::vector<Held>, replies);
    QFETCH(QStringList, sent);
    QFETCH(QString, result);
    for (const Held &held : replies) {
        FakeBackend::ScriptedReply reply;
        reply.status = held.status;
        reply.body = held.body;
        reply.delay = 150ms;
        h.backend.script(held.method, held.path, reply);
    }

    QCoro::Task<Json> inFlight = call(h.client);
    QCOMPARE(compact(runTask(std::move(inFlight))), result);

    QStringList requests;
    for (const auto &request : h.backend.requests())
        requests << QString::fromStdString(request.method + " " + request.path);
    QCOMPARE(requests, sent);
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestServiceLifetime)
#include "test_service_lifetime.moc"
