// Requests and replies of the purchase, expense and supplier services
// against the fake backend's scripted replies, the purchase lines as one
// JSON-text field and the supplier sort.
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include "models/compras.h"
#include "services/compras_service.h"
#include "services/gastos_service.h"
#include "services/proveedores_service.h"

#include <QTest>

namespace {

// Every element yields one entry, so the length and order of the list stay visible to the
// comparison. An element that is no object, or has no "nombre" key, gives "-", while a name of
// null goes through jsonToText and gives an empty text:
// [{"nombre":"Beta"},{"id":3},{"nombre":null}] becomes "Beta", "-", "".
QStringList supplierNames(const Json &list)
{
    QStringList out;
    for (const Json &element : list)
        out << (element.is_object() && element.contains("nombre") ? jsonToText(element["nombre"])
                                                                  : QStringLiteral("-"));
    return out;
}

// The table is built on the first call and the same vector is handed out afterwards. The data
// function stores only positions in it and the test function looks them up again, so both must see
// the same rows in the same order.
const std::vector<RequestCase> &purchaseRequestCases()
{
    using C = ComprasService;
    using G = GastosService;
    using P = ProveedoresService;
    // Filters left at "" are missing from the expected query instead of being sent empty, and a
    // category of "all" counts as no filter too. The ingredient and product searches differ: they
    // send "q" even when it is empty. Search text keeps its blanks, so " café" and "luz " are
    // expected exactly as typed.
    static const std::vector<RequestCase> cases {
        { "purchases, nothing chosen", sends<C>([](C &s) { return s.obtenerCompras("", "", "", 1, ""); }), "GET",
            "/api/compras", { { "page", "1" }, { "per_page", "20" } }, std::nullopt },
        { "purchases, everything chosen",
            sends<C>([](C &s) { return s.obtenerCompras(" café", "Activa", "fecha_desc", 3, "2"); }), "GET",
            "/api/compras",
            { { "page", "3" }, { "per_page", "20" }, { "busqueda", " café" }, { "sucursal", "2" },
                { "orden", "fecha_desc" }, { "estado", "Activa" } },
            std::nullopt },
        { "one purchase", sends<C>([](C &s) { return s.obtenerCompra(4); }), "GET", "/api/compras/4", {},
            std::nullopt },
        { "void without a reason", sends<C>([](C &s) { return s.anularCompra(99, ""); }), "POST",
            "/api/compras/anular/99", {}, Json::object() },
        { "void with a reason", sends<C>([](C &s) { return s.anularCompra(99, "Duplicada"); }), "POST",
            "/api/compras/anular/99", {}, j(R"({"notas":"Duplicada"})") },
        { "purchase suppliers", sends<C>([](C &s) { return s.obtenerProveedores(); }), "GET",
            "/api/compras/proveedores", {}, std::nullopt, Json::array() },
        { "purchase branches", sends<C>([](C &s) { return s.obtenerSucursales(); }), "GET", "/api/productos/foraneas",
            {}, std::nullopt },
        { "purchase ingredient search", sends<C>([](C &s) { return s.buscarIngredientes(1, ""); }), "GET",
            "/api/compras/ingredientes", { { "sucursal_id", "1" }, { "q", "" } }, std::nullopt, Json::array() },
        { "purchase product search", sends<C>([](C &s) { return s.buscarProductos(2, ""); }), "GET",
            "/api/compras/productos", { { "sucursal_id", "2" }, { "q", "" } }, std::nullopt, Json::array() },

        { "expenses, nothing chosen", sends<G>([](G &s) { return s.obtenerGastos("", 1, ""); }), "GET", "/api/gastos",
            { { "page", "1" } }, std::nullopt },
        { "expenses, search and branch", sends<G>([](G &s) { return s.obtenerGastos("luz ", 2, "1"); }), "GET",
            "/api/gastos", { { "page", "2" }, { "busqueda", "luz " }, { "sucursal", "1" } }, std::nullopt },
        { "one expense", sends<G>([](G &s) { return s.obtenerGasto(5); }), "GET", "/api/gastos/5", {}, std::nullopt },
        { "expense branches", sends<G>([](G &s) { return s.obtenerSucursales(); }), "GET", "/api/gastos/sucursales", {},
            std::nullopt, Json::array() },
        { "expense suppliers, category all", sends<G>([](G &s) { return s.obtenerProveedores("all"); }), "GET",
            "/api/gastos/proveedores", {}, std::nullopt, Json::array() },
        { "expense suppliers, one category", sends<G>([](G &s) { return s.obtenerProveedores("Lácteos"); }), "GET",
            "/api/gastos/proveedores", { { "categoria", "Lácteos" } }, std::nullopt, Json::array() },

        { "suppliers, nothing chosen", sends<P>([](P &s) { return s.obtenerProveedores("", "all"); }), "GET",
            "/api/proveedores", {}, std::nullopt, Json::array() },
        { "suppliers, search kept as typed", sends<P>([](P &s) { return s.obtenerProveedores("  ", "Bebidas"); }),
            "GET", "/api/proveedores", { { "busqueda", "  " }, { "categoria", "Bebidas" } }, std::nullopt,
            Json::array() },
        { "one supplier", sends<P>([](P &s) { return s.obtenerProveedor(2); }), "GET", "/api/proveedores/2", {},
            std::nullopt },
    };
    return cases;
}

} // namespace

using PurchaseResultCall = std::function<Json()>;
// Qt Test keeps the columns of a data table by metatype, so the callable has to be declared as one
// before addColumn and QFETCH can use it. The macro must stand at global scope, outside the
// unnamed namespace above.
Q_DECLARE_METATYPE(PurchaseResultCall)

class TestPurchaseServices : public QObject {
    Q_OBJECT

    Testbed h;
    // The three services stay null until initTestCase has signed in, and are then shared by all
    // test functions. They are declared after the testbed, so they are destroyed before it and
    // before the client they were built with.
    std::unique_ptr<ComprasService> compras;
    std::unique_ptr<GastosService> gastos;
    std::unique_ptr<ProveedoresService> proveedores;

    // Runs a write whose reply is scripted as a plain success and gives the request it sent.
    template<typename T> FakeBackend::RecordedRequest sent(const std::string &path, QCoro::Task<T> task)
    {
        // The service call is evaluated as an argument, so the task already exists when this line
        // runs. The reset drops what an earlier use in the same test left behind, and the reply
        // must be scripted before runTask waits for the answer. Creations and updates both go out
        // as POST, so one verb is enough.
        h.reset();
        h.reply("POST", path, 200, Json::object());
        runTask(std::move(task));
        // The request is returned by value, so a test can keep it or overwrite it with the next
        // one although the following call resets the testbed.
        return h.last();
    }

private slots:
    void initTestCase()
    {
        // Signing in comes first because the services are built on the testbed's client. If it
        // fails, QVERIFY leaves the function and Qt Test runs none of the test functions, so none
        // of them meets a null service.
        QVERIFY(h.signInAs("admin"));
        compras = std::make_unique<ComprasService>(h.client);
        gastos = std::make_unique<GastosService>(h.client);
        proveedores = std::make_unique<ProveedoresService>(h.client);
    }
    // Qt Test calls this before each test function and before each row of a data table. The
    // request counts below rely on it: a check for exactly one request would otherwise also count
    // those of earlier rows.
    void init() { h.reset(); }

    void sendsEachRequestInItsShape_data()
    {
        // The column holds a position instead of the case itself, since int is a type Qt already
        // knows and the case would need its own metatype declaration.
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < purchaseRequestCases().size(); ++i)
            QTest::newRow(purchaseRequestCases()[i].name) << int(i);
    }
    void sendsEachRequestInItsShape()
    {
        QFETCH(int, index);
        checkRequestCase(h, purchaseRequestCases()[size_t(index)]);
    }

    void givesEmptyListsInsteadOfFailures_data();
    void givesEmptyListsInsteadOfFailures();
    void readsAStoredPurchaseOfIngredients();
    void sendsPurchaseLinesAsOneJsonField();
    void returnsARefusedPurchaseWithItsStatus();
    void failsAPurchaseOnAServerError();
    void voidsAPurchaseWithOneRequestPerCall();
    void failsAnExpenseCreationRefused();
    void returnsARefusedExpenseUpdateWithItsStatus();
    void sendsAnExpenseWithoutSupplierAsEmptyFields();
    void sortsSuppliersByNameCodeUnitByCodeUnit_data();
    void sortsSuppliersByNameCodeUnitByCodeUnit();
    void takesNoPagedSupplierList();
    void sendsOnlyTheSupplierFieldsTyped();
};

void TestPurchaseServices::givesEmptyListsInsteadOfFailures_data()
{
    QTest::addColumn<PurchaseResultCall>("call");
    QTest::addColumn<QString>("expected");
    // The rows are only stored here and run later from the test function, so the lambdas keep the
    // pointer to the test object, which outlives them. No local of this function may be captured
    // by reference.
    auto *self = this;
    const auto row = [](const char *name, PurchaseResultCall call, const char *expected) {
        QTest::newRow(name) << call << QString::fromLatin1(expected);
    };
    // The purchase list is paged, so its substitute for a failure is an object with an empty
    // "data" list and not a bare list. A caller that reads "data" then needs no separate path for
    // failures. The expenses row below expects the same shape.
    row(
        "purchases", [self] { return runTask(self->compras->obtenerCompras("", "", "", 1, "")); }, R"({"data":[]})");
    row(
        "purchase suppliers", [self] { return runTask(self->compras->obtenerProveedores()); }, "[]");
    // The remaining lookups give a bare empty list, the shape their callers loop over.
    row(
        "purchase branches", [self] { return runTask(self->compras->obtenerSucursales()); }, "[]");
    row(
        "purchase ingredients", [self] { return runTask(self->compras->buscarIngredientes(1, "")); }, "[]");
    row(
        "purchase products", [self] { return runTask(self->compras->buscarProductos(1, "")); }, "[]");
    row(
        "expenses", [self] { return runTask(self->gastos->obtenerGastos("", 1, "")); }, R"({"data":[]})");
    row(
        "expense branches", [self] { return runTask(self->gastos->obtenerSucursales()); }, "[]");
    row(
        "expense suppliers", [self] { return runTask(self->gastos->obtenerProveedores("")); }, "[]");
    row(
        "suppliers", [self] { return runTask(self->proveedores->obtenerProveedores("", "")); }, "[]");
}

void TestPurchaseServices::givesEmptyListsInsteadOfFailures()
{
    QFETCH(PurchaseResultCall, call);
    QFETCH(QString, expected);
    // The rows go to different paths, so one handler answers 500 to whatever comes in and no path
    // has to be scripted for each row.
    h.backend.setHandler([](const FakeBackend::RecordedRequest &) {
        return std::optional(FakeBackend::json(500, Json { { "message", "Server Error" } }));
    });
    const Json result = call();
    // A failing QCOMPARE returns from the function at once, so the handler is taken out before the
    // first comparison and not after the last.
    h.backend.setHandler(nullptr);
    QCOMPARE(compact(result), expected);
    // Exactly one request shows two things: the empty result came from a reply that failed and not
    // from a call that was skipped, and the failure was not tried again.
    QCOMPARE(h.backend.requests().size(), size_t(1));
}

void TestPurchaseServices::readsAStoredPurchaseOfIngredients()
{
    // What the store answers is the caller's; the stored purchase is then
    // read with its ingredient and product lines told apart.
    const QList<LineaCompra> lineas { { LineaCompra::Tipo::Ingrediente, 1, QStringLiteral("10"),
                                          QStringLiteral("12.5") },
        { LineaCompra::Tipo::Producto, 4, QStringLiteral("2"), QStringLiteral("8") } };
    h.reply("POST", "/api/compras/store", 201, j(R"({"message": "Compra registrada", "data": {"id": 12}})"));
    // The total agrees with the lines: 10 × 12.5 is 125 and 2 × 8 is 16, which makes 141. The
    // stored record scripted below repeats these amounts.
    const ApiResponse stored = runTask(
        compras->agregarCompra(formularioCompra(1, 1, QStringLiteral("2024-03-05"), QStringLiteral("141"), lineas)));
    QCOMPARE(stored.status, 201);
    QVERIFY(stored.isSuccess());
    // The id is taken from the reply and used for the next call, so the path check after it also
    // shows that 12 was read correctly.
    const qint64 id = stored.body["data"]["id"].get<qint64>();
    QCOMPARE(h.requestsTo("POST", "/api/compras/store"), 1);

    // The two lines leave out the other kind of item in different ways: the first has
    // "producto_id" as null, the second has no "ingrediente_id" key at all. Both must be read as
    // no value. The second subtotal is the text "16.00", which must come out as the number 16.
    h.reply("GET", "/api/compras/12", 200, j(R"({"data": {"id": 12, "proveedor_id": 1, "sucursal_id": 1,
        "fecha": "2024-03-05", "total": 141, "proveedor": {"id": 1, "nombre": "Molinos del Norte"},
        "detalle": [{"id": 1, "compra_id": 12, "ingrediente_id": 1, "producto_id": null, "cantidad": 10,
                     "precio": 12.5, "subtotal": 125},
                    {"id": 2, "compra_id": 12, "producto_id": 4, "cantidad": 2, "precio": 8, "subtotal": "16.00"}]}})"));
    const Json body = runTask(compras->obtenerCompra(id));
    QCOMPARE(h.last().path, std::string("/api/compras/12"));
    // obtenerCompra hands back the body with its "data" wrapper still on, so the record is
    // unwrapped here before it is parsed.
    const Compras compra = Compras::fromJson(body["data"]);
    QCOMPARE(compra.detalle.size(), 2);
    QCOMPARE(compra.detalle[0].productoId, std::nullopt);
    QCOMPARE(compra.detalle[0].ingredienteId, std::optional<qint64>(1));
    QCOMPARE(compra.detalle[0].subtotal, 125.0);
    QCOMPARE(compra.detalle[1].productoId, std::optional<qint64>(4));
    QCOMPARE(compra.detalle[1].ingredienteId, std::nullopt);
    QCOMPARE(compra.detalle[1].subtotal, 16.0);
    QCOMPARE(compra.proveedor->nombre, std::optional<QString>(QStringLiteral("Molinos del Norte")));
}

void TestPurchaseServices::sendsPurchaseLinesAsOneJsonField()
{
    // The second line has no item chosen and two amounts that do not parse: a word, and "1,5" with
    // a decimal comma. The comma form is not read as 1.5 but falls back to 0.
    const QList<LineaCompra> lineas { { LineaCompra::Tipo::Producto, 4, QStringLiteral("2"), QStringLiteral("8.5") },
        { LineaCompra::Tipo::Ingrediente, std::nullopt, QStringLiteral("dos"), QStringLiteral("1,5") } };
    auto r = sent("/api/compras/store",
        compras->agregarCompra(formularioCompra(std::nullopt, 1, QStringLiteral("2024-03-05"), QStringLiteral(" 17 "),
            lineas, ComprobanteAdjunto { QStringLiteral("factura.pdf"), QByteArray("%PDF-1.4") })));
    // The comparison covers the order of the parts as well as their names. It also establishes
    // that the attachment is the last part, which the checks on parts.back() below depend on.
    QCOMPARE(partNames(r),
        (std::vector<std::string> { "proveedor_id", "sucursal_id", "fecha", "total", "detalles", "comprobante" }));
    // A missing supplier is sent as an empty field and is not left out, and the total goes exactly
    // as typed, blanks included. The expense amount further down is trimmed instead.
    QCOMPARE(partValue(r, "proveedor_id"), std::optional<std::string>(""));
    QCOMPARE(partValue(r, "total"), std::optional<std::string>(" 17 "));
    // A line without an item carries no id key; what is no number goes as 0.
    QCOMPARE(partValue(r, "detalles"),
        std::optional<std::string>(R"([{"producto_id":4,"cantidad":2.0,"precio":8.5},{"cantidad":0,"precio":0}])"));
    QCOMPARE(r.parts.back().filename, std::string("factura.pdf"));
    QCOMPARE(r.parts.back().content, std::string("%PDF-1.4"));

    // Without an attachment there is no "comprobante" part at all, whereas a null date, a null
    // total and an empty list of lines still produce their parts.
    r = sent("/api/compras/store", compras->agregarCompra(formularioCompra(1, 1, QString(), QString(), {})));
    QCOMPARE(partNames(r), (std::vector<std::string> { "proveedor_id", "sucursal_id", "fecha", "total", "detalles" }));
}

void TestPurchaseServices::returnsARefusedPurchaseWithItsStatus()
{
    // A 422 on a purchase comes back as an ordinary response and is not thrown, so the caller can
    // show the errors by field. The single request counted at the end rules out a second attempt,
    // which could store a purchase twice.
    h.reply("POST", "/api/compras/store", 422,
        j(R"({"message": "Datos inválidos", "errors": {"proveedor_id": ["El proveedor es obligatorio."]}})"));
    const ApiResponse refused
        = runTask(compras->agregarCompra(formularioCompra(std::nullopt, 1, QString(), QString(), {})));
    QCOMPARE(refused.status, 422);
    QVERIFY(!refused.isSuccess());
    QCOMPARE(refused.body["errors"]["proveedor_id"][0], Json("El proveedor es obligatorio."));
    QCOMPARE(h.requestsTo("POST", "/api/compras/store"), 1);
}

void TestPurchaseServices::failsAPurchaseOnAServerError()
{
    h.reply("POST", "/api/compras/store", 503, Json { { "message", "Mantenimiento" } });
    // Unlike the 422 above, a 503 ends the call with an error. Only the start of the failure text
    // is compared, so the rest of the message may change freely.
    QVERIFY(failureOf(compras->agregarCompra(formularioCompra(1, 1, QString(), QString(), {})))
                .startsWith(QStringLiteral("HttpError")));
}

void TestPurchaseServices::voidsAPurchaseWithOneRequestPerCall()
{
    // The first void succeeds, the second is refused in the backend's words:
    // each call sends its one request and hands back what came.
    h.backend.replyOnce("POST", "/api/compras/anular/7", 200, j(R"({"data": {"id": 7, "estado": "Anulada"}})"));
    // Both scripts share verb and path and are used up in the order they were added: the first
    // call gets the 200, the second the 422.
    h.backend.replyOnce("POST", "/api/compras/anular/7", 422, j(R"({"message": "La compra ya está anulada."})"));
    const ApiResponse first = runTask(compras->anularCompra(7, QStringLiteral("Duplicada")));
    QCOMPARE(first.status, 200);
    QVERIFY(first.isSuccess());
    QCOMPARE(first.body["data"]["estado"], Json("Anulada"));
    QCOMPARE(h.requestsTo("POST", "/api/compras/anular/7"), 1);
    const ApiResponse second = runTask(compras->anularCompra(7, QString()));
    QCOMPARE(second.status, 422);
    QVERIFY(!second.isSuccess());
    QCOMPARE(second.body["message"], Json("La compra ya está anulada."));
    // The count is cumulative because nothing is reset between the two calls, so 2 means that the
    // refused void added exactly one request.
    QCOMPARE(h.requestsTo("POST", "/api/compras/anular/7"), 2);
}

void TestPurchaseServices::failsAnExpenseCreationRefused()
{
    // Creating an expense treats a 422 as a failure, unlike storing a purchase or updating an
    // expense, which hand the refusal back. Code that calls agregarGasto must therefore be ready
    // for an error here.
    h.reply("POST", "/api/gastos/store", 422, Json { { "message", "El monto es obligatorio." } });
    QVERIFY(
        failureOf(gastos->agregarGasto(formularioCrearGasto(DatosGasto {}))).startsWith(QStringLiteral("HttpError")));
}

void TestPurchaseServices::returnsARefusedExpenseUpdateWithItsStatus()
{
    h.reply("POST", "/api/gastos/update/3", 422, Json { { "errors", { { "monto", Json::array({ "Inválido" }) } } } });
    const ApiResponse reply = runTask(gastos->editarGasto(3, formularioEditarGasto(DatosGasto {}, 7)));
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.body["errors"]["monto"][0], Json("Inválido"));
    // Scripting the same path again replaces the 422 with a 500, which separates the two outcomes
    // of one call: a refusal is returned with its status, a server error is raised.
    h.reply("POST", "/api/gastos/update/3", 500, Json::object());
    QVERIFY(failureOf(gastos->editarGasto(3, formularioEditarGasto(DatosGasto {}, 7)))
                .startsWith(QStringLiteral("HttpError")));
}

void TestPurchaseServices::sendsAnExpenseWithoutSupplierAsEmptyFields()
{
    DatosGasto datos;
    // Only the day is sent, so 22:30 on 5 March goes as 2024-03-05. Converting to UTC first would
    // move it to 6 March in any zone two or more hours behind, since 22:30 plus two hours is 00:30
    // of the next day.
    datos.fecha = QDateTime(QDate(2024, 3, 5), QTime(22, 30));
    datos.descripcion = QStringLiteral(" Luz eléctrica ");
    datos.monto = QStringLiteral(" 1,250.00 ");
    datos.sucursalId = 1;
    datos.metodoPago = QStringLiteral("Efectivo ");
    auto r = sent("/api/gastos/store", gastos->agregarGasto(formularioCrearGasto(datos)));
    QCOMPARE(partNames(r),
        (std::vector<std::string> {
            "fecha", "descripcion", "monto", "proveedor_id", "cliente_id", "sucursal_id", "metodo_pago" }));
    QCOMPARE(partValue(r, "fecha"), std::optional<std::string>("2024-03-05"));
    QCOMPARE(partValue(r, "descripcion"), std::optional<std::string>("Luz eléctrica"));
    // The amount loses its outer blanks but keeps its thousands comma: it travels as text and is
    // not parsed on the way.
    QCOMPARE(partValue(r, "monto"), std::optional<std::string>("1,250.00"));
    QCOMPARE(partValue(r, "proveedor_id"), std::optional<std::string>(""));
    QCOMPARE(partValue(r, "cliente_id"), std::optional<std::string>(""));

    // The same data is reused with a supplier and an attachment added, so the second request
    // differs from the first only by these and by what the update form adds.
    datos.proveedorId = 2;
    datos.comprobante = ComprobanteAdjunto { QStringLiteral("recibo.jpg"), QByteArray("jpg") };
    // The 9 passed to the update form becomes "usuario_id", a field the creation form does not
    // have. It sits between the branch and the payment method, and the order is compared too.
    r = sent("/api/gastos/update/1", gastos->editarGasto(1, formularioEditarGasto(datos, 9)));
    QCOMPARE(partNames(r),
        (std::vector<std::string> { "fecha", "descripcion", "monto", "proveedor_id", "cliente_id", "sucursal_id",
            "usuario_id", "metodo_pago", "comprobante" }));
    QCOMPARE(partValue(r, "usuario_id"), std::optional<std::string>("9"));
    QCOMPARE(partValue(r, "proveedor_id"), std::optional<std::string>("2"));
}

void TestPurchaseServices::sortsSuppliersByNameCodeUnitByCodeUnit_data()
{
    // The reply is kept as raw text, so a row can script any shape, including lists with elements
    // that are no suppliers.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("expected");
    // Code units decide the order: the blank is 0x20, "b" is 0x62 and "Ñ" is 0xD1. The blank in "
    // Alfa" is neither trimmed for the comparison nor removed from the result.
    QTest::newRow("blank, case and ñ") << QStringLiteral(R"([{"nombre":"beta"},{"nombre":" Alfa"},{"nombre":"Ñandú"}])")
                                       << QStringList { QStringLiteral(" Alfa"), QStringLiteral("beta"),
                                              QStringLiteral("Ñandú") };
    // "A" is 0x41, "z" is 0x7A and "Á" is 0xC1, so Árbol comes last. A sort by language rules
    // would place it among the names with A, ahead of zeta.
    QTest::newRow("accent after z") << QStringLiteral(R"([{"nombre":"Árbol"},{"nombre":"zeta"},{"nombre":"Avena"}])")
                                    << QStringList { QStringLiteral("Avena"), QStringLiteral("zeta"),
                                           QStringLiteral("Árbol") };
    // A missing name, a null name and an element that is plain text all sort under an empty key,
    // ahead of any real name, and none of them is dropped from the list.
    QTest::newRow("no name first") << QStringLiteral(R"([{"nombre":"Beta"},{"id":3},{"nombre":null},"texto"])")
                                   << QStringList { QStringLiteral("-"), QStringLiteral(""), QStringLiteral("-"),
                                          QStringLiteral("Beta") };
    // A number is compared by its text: "10" starts with 0x31, which is below "b" at 0x62.
    QTest::newRow("number as name") << QStringLiteral(R"([{"nombre":"b"},{"nombre":10}])")
                                    << QStringList { QStringLiteral("10"), QStringLiteral("b") };
    QTest::newRow("not a list") << QStringLiteral(R"({"data":[{"nombre":"a"}]})") << QStringList {};
}

void TestPurchaseServices::sortsSuppliersByNameCodeUnitByCodeUnit()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, expected);
    // Two services read suppliers from different paths. Both get the same reply and must give the
    // same order.
    h.replyText("GET", "/api/gastos/proveedores", 200, reply.toStdString());
    h.replyText("GET", "/api/proveedores", 200, reply.toStdString());
    QStringList gastosNames = supplierNames(runTask(gastos->obtenerProveedores("all")));
    QStringList proveedoresNames = supplierNames(runTask(proveedores->obtenerProveedores("", "")));
    // Equal keys (the nameless ones) may come in any order.
    if (QTest::currentDataTag() == QLatin1String("no name first")) {
        // Sorting the first three entries on each side makes their mutual order irrelevant: "-",
        // "", "-" becomes "", "-", "-". The fourth entry is not touched, so Beta must still come
        // after the nameless ones.
        std::sort(gastosNames.begin(), gastosNames.begin() + 3);
        std::sort(proveedoresNames.begin(), proveedoresNames.begin() + 3);
        std::sort(expected.begin(), expected.begin() + 3);
    }
    QCOMPARE(gastosNames, expected);
    QCOMPARE(proveedoresNames, expected);
}

void TestPurchaseServices::takesNoPagedSupplierList()
{
    // A bare list is the suppliers; a paged object is none of them.
    h.reply("GET", "/api/proveedores", 200,
        j(R"([{"id": 2, "nombre": "Lácteos del Valle"}, {"id": 1, "nombre": "Café Montaña S.A."}])"));
    QCOMPARE(supplierNames(runTask(proveedores->obtenerProveedores("", "all"))),
        (QStringList { QStringLiteral("Café Montaña S.A."), QStringLiteral("Lácteos del Valle") }));
    // This replaces the bare list scripted above on the same path. The supplier inside "data" must
    // not be picked up, and the result must be an empty list and not null.
    h.reply("GET", "/api/proveedores", 200, Json { { "data", Json::array({ Json { { "nombre", "a" } } }) } });
    QCOMPARE(compact(runTask(proveedores->obtenerProveedores("", ""))), QStringLiteral("[]"));
}

void TestPurchaseServices::sendsOnlyTheSupplierFieldsTyped()
{
    // The third field is blank and the fifth is null; they correspond to "rtn" and "email" in the
    // part names below. The two forms treat such fields differently.
    DatosProveedor datos { QStringLiteral(" Panadería Sol "), QStringLiteral("Pan"), QStringLiteral("  "),
        QStringLiteral(" 2233-4455 "), QString(), QStringLiteral("Col. Kennedy") };
    // Creation leaves out every field that is empty after trimming, so two spaces count as nothing
    // typed. The other values are sent without their outer blanks.
    auto r = sent("/api/proveedores/store", proveedores->agregarProveedor(formularioCrearProveedor(datos)));
    QCOMPARE(partNames(r), (std::vector<std::string> { "nombre", "categoria", "telefono", "direccion" }));
    QCOMPARE(partValue(r, "nombre"), std::optional<std::string>("Panadería Sol"));
    QCOMPARE(partValue(r, "telefono"), std::optional<std::string>("2233-4455"));

    // The update sends all six fields, the empty ones too, so a value that the user cleared
    // reaches the backend as an empty text instead of going unmentioned.
    r = sent("/api/proveedores/update/3", proveedores->editarProveedor(3, formularioEditarProveedor(datos)));
    QCOMPARE(
        partNames(r), (std::vector<std::string> { "nombre", "categoria", "rtn", "telefono", "email", "direccion" }));
    QCOMPARE(partValue(r, "rtn"), std::optional<std::string>(""));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestPurchaseServices)
#include "test_purchase_services.moc"
