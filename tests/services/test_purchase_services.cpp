// Requests and replies of the purchase, expense and supplier services
// against the fake backend, the purchase lines as one JSON-text field and
// the supplier sort.
#include "stock_harness.h"

#include "models/compras.h"
#include "services/compras_service.h"
#include "services/gastos_service.h"
#include "services/proveedores_service.h"

#include <QTest>

namespace {

QStringList names(const Json &list)
{
    QStringList out;
    for (const Json &element : list)
        out << (element.is_object() && element.contains("nombre") ? jsonToText(element["nombre"])
                                                                  : QStringLiteral("-"));
    return out;
}

} // namespace

using ResultCall = std::function<Json()>;
Q_DECLARE_METATYPE(ResultCall)

class TestPurchaseServices : public QObject {
    Q_OBJECT

    DemoRules demoRules;

    StockHarness h;
    std::unique_ptr<ComprasService> compras;
    std::unique_ptr<GastosService> gastos;
    std::unique_ptr<ProveedoresService> proveedores;

private slots:
    void initTestCase()
    {
        QVERIFY(h.start());
        compras = std::make_unique<ComprasService>(h.client);
        gastos = std::make_unique<GastosService>(h.client);
        proveedores = std::make_unique<ProveedoresService>(h.client);
    }
    void init() { h.reset(); }

    void sendsEachRequestInItsShape_data();
    void sendsEachRequestInItsShape() { checkShape(h); }

    void givesEmptyListsInsteadOfFailures_data();
    void givesEmptyListsInsteadOfFailures();
    void opensAStoredPurchaseOfIngredients();
    void sendsPurchaseLinesAsOneJsonField();
    void returnsARefusedPurchaseWithItsStatus();
    void failsAPurchaseOnAServerError();
    void voidsAPurchaseOnce();
    void failsAnExpenseCreationRefused();
    void returnsARefusedExpenseUpdateWithItsStatus();
    void sendsAnExpenseWithoutSupplierAsEmptyFields();
    void sortsSuppliersByNameCodeUnitByCodeUnit_data();
    void sortsSuppliersByNameCodeUnitByCodeUnit();
    void takesNoPagedSupplierList();
    void sendsOnlyTheSupplierFieldsTyped();
};

void TestPurchaseServices::sendsEachRequestInItsShape_data()
{
    shapeColumns();
    const auto row = [](const char *name, Call call, const char *method, const char *path, const char *query,
                         const char *body = "") {
        QTest::newRow(name) << call << QString::fromLatin1(method) << QString::fromLatin1(path)
                            << QString::fromUtf8(query) << QString::fromUtf8(body);
    };
    auto *self = this;
    row(
        "purchases, nothing chosen", [self] { send(self->compras->obtenerCompras("", "", "", 1, "")); }, "GET",
        "/api/compras", "page=1&per_page=20");
    row(
        "purchases, everything chosen",
        [self] { send(self->compras->obtenerCompras(" café", "Activa", "fecha_desc", 3, "2")); }, "GET", "/api/compras",
        "page=3&per_page=20&busqueda=%20caf%C3%A9&sucursal=2&orden=fecha_desc&estado=Activa");
    row(
        "one purchase", [self] { send(self->compras->obtenerCompra(4)); }, "GET", "/api/compras/4", "");
    row(
        "void without a reason", [self] { send(self->compras->anularCompra(99, "")); }, "POST",
        "/api/compras/anular/99", "", "{}");
    row(
        "void with a reason", [self] { send(self->compras->anularCompra(99, "Duplicada")); }, "POST",
        "/api/compras/anular/99", "", R"({"notas":"Duplicada"})");
    row(
        "purchase suppliers", [self] { send(self->compras->obtenerProveedores()); }, "GET", "/api/compras/proveedores",
        "");
    row(
        "purchase branches", [self] { send(self->compras->obtenerSucursales()); }, "GET", "/api/productos/foraneas",
        "");
    row(
        "purchase ingredient search", [self] { send(self->compras->buscarIngredientes(1, "")); }, "GET",
        "/api/compras/ingredientes", "sucursal_id=1&q=");
    row(
        "purchase product search", [self] { send(self->compras->buscarProductos(2, "")); }, "GET",
        "/api/compras/productos", "sucursal_id=2&q=");

    row(
        "expenses, nothing chosen", [self] { send(self->gastos->obtenerGastos("", 1, "")); }, "GET", "/api/gastos",
        "page=1");
    row(
        "expenses, search and branch", [self] { send(self->gastos->obtenerGastos("luz ", 2, "1")); }, "GET",
        "/api/gastos", "page=2&busqueda=luz%20&sucursal=1");
    row(
        "one expense", [self] { send(self->gastos->obtenerGasto(5)); }, "GET", "/api/gastos/5", "");
    row(
        "expense branches", [self] { send(self->gastos->obtenerSucursales()); }, "GET", "/api/gastos/sucursales", "");
    row(
        "expense suppliers, category all", [self] { send(self->gastos->obtenerProveedores("all")); }, "GET",
        "/api/gastos/proveedores", "");
    row(
        "expense suppliers, one category", [self] { send(self->gastos->obtenerProveedores("Lácteos")); }, "GET",
        "/api/gastos/proveedores", "categoria=L%C3%A1cteos");

    row(
        "suppliers, nothing chosen", [self] { send(self->proveedores->obtenerProveedores("", "all")); }, "GET",
        "/api/proveedores", "");
    row(
        "suppliers, search kept as typed", [self] { send(self->proveedores->obtenerProveedores("  ", "Bebidas")); },
        "GET", "/api/proveedores", "busqueda=%20%20&categoria=Bebidas");
    row(
        "one supplier", [self] { send(self->proveedores->obtenerProveedor(2)); }, "GET", "/api/proveedores/2", "");
}

void TestPurchaseServices::givesEmptyListsInsteadOfFailures_data()
{
    QTest::addColumn<ResultCall>("call");
    QTest::addColumn<QString>("expected");
    auto *self = this;
    const auto row = [](const char *name, ResultCall call, const char *expected) {
        QTest::newRow(name) << call << QString::fromLatin1(expected);
    };
    row(
        "purchases", [self] { return run(self->compras->obtenerCompras("", "", "", 1, "")); }, R"({"data":[]})");
    row(
        "purchase suppliers", [self] { return run(self->compras->obtenerProveedores()); }, "[]");
    row(
        "purchase branches", [self] { return run(self->compras->obtenerSucursales()); }, "[]");
    row(
        "purchase ingredients", [self] { return run(self->compras->buscarIngredientes(1, "")); }, "[]");
    row(
        "purchase products", [self] { return run(self->compras->buscarProductos(1, "")); }, "[]");
    row(
        "expenses", [self] { return run(self->gastos->obtenerGastos("", 1, "")); }, R"({"data":[]})");
    row(
        "expense branches", [self] { return run(self->gastos->obtenerSucursales()); }, "[]");
    row(
        "expense suppliers", [self] { return run(self->gastos->obtenerProveedores("")); }, "[]");
    row(
        "suppliers", [self] { return run(self->proveedores->obtenerProveedores("", "")); }, "[]");
}

void TestPurchaseServices::givesEmptyListsInsteadOfFailures()
{
    QFETCH(ResultCall, call);
    QFETCH(QString, expected);
    h.backend.setHandler([](const FakeBackend::RecordedRequest &) {
        return std::optional(FakeBackend::json(500, Json { { "message", "Server Error" } }));
    });
    const Json result = call();
    h.backend.setHandler(nullptr);
    QCOMPARE(compact(result), expected);
    QCOMPARE(h.backend.requests().size(), size_t(1));
}

void TestPurchaseServices::opensAStoredPurchaseOfIngredients()
{
    const QList<LineaCompra> lineas { { LineaCompra::Tipo::Ingrediente, 1, QStringLiteral("10"),
                                          QStringLiteral("12.5") },
        { LineaCompra::Tipo::Producto, 4, QStringLiteral("2"), QStringLiteral("8") } };
    const ApiResponse stored = run(
        compras->agregarCompra(formularioCompra(1, 1, QStringLiteral("2024-03-05"), QStringLiteral("141"), lineas)));
    QCOMPARE(stored.status, 201);
    const qint64 id = stored.body["data"]["id"].get<qint64>();

    const Json body = run(compras->obtenerCompra(id));
    const Compras compra = Compras::fromJson(body["data"]);
    QCOMPARE(compra.detalle.size(), 2);
    QCOMPARE(compra.detalle[0].productoId, std::nullopt);
    QCOMPARE(compra.detalle[0].ingredienteId, std::optional<qint64>(1));
    QCOMPARE(compra.detalle[0].subtotal, 125.0);
    QCOMPARE(compra.detalle[1].productoId, std::optional<qint64>(4));
    QCOMPARE(compra.proveedor->nombre, std::optional<QString>(QStringLiteral("Café Montaña S.A.")));
}

void TestPurchaseServices::sendsPurchaseLinesAsOneJsonField()
{
    const QList<LineaCompra> lineas { { LineaCompra::Tipo::Producto, 4, QStringLiteral("2"), QStringLiteral("8.5") },
        { LineaCompra::Tipo::Ingrediente, std::nullopt, QStringLiteral("dos"), QStringLiteral("1,5") } };
    send(compras->agregarCompra(formularioCompra(std::nullopt, 1, QStringLiteral("2024-03-05"), QStringLiteral(" 17 "),
        lineas, ComprobanteAdjunto { QStringLiteral("factura.pdf"), QByteArray("%PDF-1.4") })));
    QCOMPARE(h.last().path, std::string("/api/compras/store"));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> { "proveedor_id", "sucursal_id", "fecha", "total", "detalles", "comprobante" }));
    QCOMPARE(h.part("proveedor_id"), std::optional<std::string>(""));
    QCOMPARE(h.part("total"), std::optional<std::string>(" 17 "));
    // A line without an item carries no id key; what is no number goes as 0.
    QCOMPARE(h.part("detalles"),
        std::optional<std::string>(R"([{"producto_id":4,"cantidad":2.0,"precio":8.5},{"cantidad":0,"precio":0}])"));
    QCOMPARE(h.last().parts.back().filename, std::string("factura.pdf"));
    QCOMPARE(h.last().parts.back().content, std::string("%PDF-1.4"));

    send(compras->agregarCompra(formularioCompra(1, 1, QString(), QString(), {})));
    QCOMPARE(h.partNames(), (std::vector<std::string> { "proveedor_id", "sucursal_id", "fecha", "total", "detalles" }));
}

void TestPurchaseServices::returnsARefusedPurchaseWithItsStatus()
{
    const ApiResponse refused
        = run(compras->agregarCompra(formularioCompra(std::nullopt, 1, QString(), QString(), {})));
    QCOMPARE(refused.status, 422);
    QVERIFY(refused.body["errors"].contains("proveedor_id"));
}

void TestPurchaseServices::failsAPurchaseOnAServerError()
{
    h.reply("POST", "/api/compras/store", 503, Json { { "message", "Mantenimiento" } });
    QVERIFY(failureOf(compras->agregarCompra(formularioCompra(1, 1, QString(), QString(), {})))
                .startsWith(QStringLiteral("HttpError")));
}

void TestPurchaseServices::voidsAPurchaseOnce()
{
    const QList<LineaCompra> lineas { { LineaCompra::Tipo::Producto, 4, QStringLiteral("1"), QStringLiteral("1") } };
    const ApiResponse stored = run(
        compras->agregarCompra(formularioCompra(1, 1, QStringLiteral("2024-03-05"), QStringLiteral("1"), lineas)));
    const qint64 id = stored.body["data"]["id"].get<qint64>();
    const ApiResponse first = run(compras->anularCompra(id, QStringLiteral("Duplicada")));
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body["data"]["estado"], Json("Anulada"));
    const ApiResponse second = run(compras->anularCompra(id, QString()));
    QCOMPARE(second.status, 422);
    QCOMPARE(second.body["message"], Json("La compra ya está anulada."));
}

void TestPurchaseServices::failsAnExpenseCreationRefused()
{
    h.reply("POST", "/api/gastos/store", 422, Json { { "message", "El monto es obligatorio." } });
    QVERIFY(
        failureOf(gastos->agregarGasto(formularioCrearGasto(DatosGasto {}))).startsWith(QStringLiteral("HttpError")));
}

void TestPurchaseServices::returnsARefusedExpenseUpdateWithItsStatus()
{
    h.reply("POST", "/api/gastos/update/3", 422, Json { { "errors", { { "monto", Json::array({ "Inválido" }) } } } });
    const ApiResponse reply = run(gastos->editarGasto(3, formularioEditarGasto(DatosGasto {}, 7)));
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.body["errors"]["monto"][0], Json("Inválido"));
    h.reply("POST", "/api/gastos/update/3", 500, Json::object());
    QVERIFY(failureOf(gastos->editarGasto(3, formularioEditarGasto(DatosGasto {}, 7)))
                .startsWith(QStringLiteral("HttpError")));
}

void TestPurchaseServices::sendsAnExpenseWithoutSupplierAsEmptyFields()
{
    DatosGasto datos;
    datos.fecha = QDateTime(QDate(2024, 3, 5), QTime(22, 30));
    datos.descripcion = QStringLiteral(" Luz eléctrica ");
    datos.monto = QStringLiteral(" 1,250.00 ");
    datos.sucursalId = 1;
    datos.metodoPago = QStringLiteral("Efectivo ");
    send(gastos->agregarGasto(formularioCrearGasto(datos)));
    QCOMPARE(h.last().path, std::string("/api/gastos/store"));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> {
            "fecha", "descripcion", "monto", "proveedor_id", "cliente_id", "sucursal_id", "metodo_pago" }));
    QCOMPARE(h.part("fecha"), std::optional<std::string>("2024-03-05"));
    QCOMPARE(h.part("descripcion"), std::optional<std::string>("Luz eléctrica"));
    QCOMPARE(h.part("monto"), std::optional<std::string>("1,250.00"));
    QCOMPARE(h.part("proveedor_id"), std::optional<std::string>(""));
    QCOMPARE(h.part("cliente_id"), std::optional<std::string>(""));

    datos.proveedorId = 2;
    datos.comprobante = ComprobanteAdjunto { QStringLiteral("recibo.jpg"), QByteArray("jpg") };
    send(gastos->editarGasto(1, formularioEditarGasto(datos, 9)));
    QCOMPARE(h.last().path, std::string("/api/gastos/update/1"));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> { "fecha", "descripcion", "monto", "proveedor_id", "cliente_id", "sucursal_id",
            "usuario_id", "metodo_pago", "comprobante" }));
    QCOMPARE(h.part("usuario_id"), std::optional<std::string>("9"));
    QCOMPARE(h.part("proveedor_id"), std::optional<std::string>("2"));
}

void TestPurchaseServices::sortsSuppliersByNameCodeUnitByCodeUnit_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("blank, case and ñ") << QStringLiteral(R"([{"nombre":"beta"},{"nombre":" Alfa"},{"nombre":"Ñandú"}])")
                                       << QStringList { QStringLiteral(" Alfa"), QStringLiteral("beta"),
                                              QStringLiteral("Ñandú") };
    QTest::newRow("accent after z") << QStringLiteral(R"([{"nombre":"Árbol"},{"nombre":"zeta"},{"nombre":"Avena"}])")
                                    << QStringList { QStringLiteral("Avena"), QStringLiteral("zeta"),
                                           QStringLiteral("Árbol") };
    QTest::newRow("no name first") << QStringLiteral(R"([{"nombre":"Beta"},{"id":3},{"nombre":null},"texto"])")
                                   << QStringList { QStringLiteral("-"), QStringLiteral(""), QStringLiteral("-"),
                                          QStringLiteral("Beta") };
    QTest::newRow("number as name") << QStringLiteral(R"([{"nombre":"b"},{"nombre":10}])")
                                    << QStringList { QStringLiteral("10"), QStringLiteral("b") };
    QTest::newRow("not a list") << QStringLiteral(R"({"data":[{"nombre":"a"}]})") << QStringList {};
}

void TestPurchaseServices::sortsSuppliersByNameCodeUnitByCodeUnit()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, expected);
    h.replyText("GET", "/api/gastos/proveedores", 200, reply.toStdString());
    h.replyText("GET", "/api/proveedores", 200, reply.toStdString());
    QStringList gastosNames = names(run(gastos->obtenerProveedores("all")));
    QStringList proveedoresNames = names(run(proveedores->obtenerProveedores("", "")));
    // Equal keys (the nameless ones) may come in any order.
    if (QTest::currentDataTag() == QLatin1String("no name first")) {
        std::sort(gastosNames.begin(), gastosNames.begin() + 3);
        std::sort(proveedoresNames.begin(), proveedoresNames.begin() + 3);
        std::sort(expected.begin(), expected.begin() + 3);
    }
    QCOMPARE(gastosNames, expected);
    QCOMPARE(proveedoresNames, expected);
}

void TestPurchaseServices::takesNoPagedSupplierList()
{
    const Json demo = run(proveedores->obtenerProveedores("", "all"));
    QCOMPARE(names(demo),
        (QStringList { QStringLiteral("Café Montaña S.A."), QStringLiteral("Lácteos del Valle"),
            QStringLiteral("Mercado Zonal Belén") }));
    h.reply("GET", "/api/proveedores", 200, Json { { "data", Json::array({ Json { { "nombre", "a" } } }) } });
    QCOMPARE(compact(run(proveedores->obtenerProveedores("", ""))), QStringLiteral("[]"));
}

void TestPurchaseServices::sendsOnlyTheSupplierFieldsTyped()
{
    DatosProveedor datos { QStringLiteral(" Panadería Sol "), QStringLiteral("Pan"), QStringLiteral("  "),
        QStringLiteral(" 2233-4455 "), QString(), QStringLiteral("Col. Kennedy") };
    send(proveedores->agregarProveedor(formularioCrearProveedor(datos)));
    QCOMPARE(h.last().path, std::string("/api/proveedores/store"));
    QCOMPARE(h.partNames(), (std::vector<std::string> { "nombre", "categoria", "telefono", "direccion" }));
    QCOMPARE(h.part("nombre"), std::optional<std::string>("Panadería Sol"));
    QCOMPARE(h.part("telefono"), std::optional<std::string>("2233-4455"));

    send(proveedores->editarProveedor(3, formularioEditarProveedor(datos)));
    QCOMPARE(h.last().path, std::string("/api/proveedores/update/3"));
    QCOMPARE(
        h.partNames(), (std::vector<std::string> { "nombre", "categoria", "rtn", "telefono", "email", "direccion" }));
    QCOMPARE(h.part("rtn"), std::optional<std::string>(""));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestPurchaseServices)
#include "test_purchase_services.moc"
