/*
 * Checks that the sales service turns its calls into the expected HTTP requests and turns replies,
 * good or bad, into the right result or failure. A reply is registered on the shared testbed, the
 * service runs against the testbed's client, and the test then compares the returned JSON, the
 * described exception or the request that arrived. Request shapes are held in one table and run
 * row by row, while reply handling has its own data-driven tests. Sign-in comes first because the
 * tests share one session. The last test chains the calls, feeding the id and lock token from
 * earlier replies into later requests.
 */
#include "models/ventas_response.h"
#include "services/ventas_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include "data/api_error.h"

#include <QTest>

namespace {

// Deduces the lambda's type, so the table below can pass a plain lambda without naming the service
// on each row.
template<typename F> auto ventasCall(F f)
{
    return sends<VentasService>(f);
}

// Each row gives a name, the call, the HTTP method, the path, the query pairs, and the body or
// nullopt where none is expected. The history and branches rows add an empty array at the end,
// because those two calls want a list where most others want an object.
const std::vector<RequestCase> &ventasRequestCases()
{
    // Built once, on first use, and then shared. The data slot and the test slot both look rows up
    // by index, so they must see the same list in the same order.
    static const std::vector<RequestCase> cases {
        { "list with a search and a page sends tipo_saldo all",
            ventasCall([](VentasService &s) { return s.obtenerVentas(QStringLiteral("Ana"), 2); }), "GET",
            "/api/ventas", { { "page", "2" }, { "busqueda", "Ana" }, { "tipo_saldo", "all" } }, std::nullopt },
        { "list sends every filter in order", ventasCall([](VentasService &s) {
             // The fields are set in a different order from the expected query, so the order
             // checked comes from the service and not from this lambda. The search text is two
             // spaces and is expected to arrive as two spaces: unlike the lock tokens further
             // down, it is not trimmed.
             VentasFiltros f;
             f.clienteId = 4;
             f.estado = QStringLiteral("Facturada");
             f.fechaDesde = QStringLiteral("2025-03-01");
             f.fechaHasta = QStringLiteral("2025-03-15");
             f.sucursal = QStringLiteral("all");
             f.tipoRegistro = QStringLiteral("Apartado");
             f.tipoSaldo = QStringLiteral("deuda_pendiente");
             f.vendedor = QStringLiteral("3");
             return s.obtenerVentas(QStringLiteral("  "), 1, f);
         }),
            "GET", "/api/ventas",
            { { "page", "1" }, { "busqueda", "  " }, { "sucursal", "all" }, { "vendedor", "3" },
                { "estado", "Facturada" }, { "fecha_desde", "2025-03-01" }, { "fecha_hasta", "2025-03-15" },
                { "cliente_id", "4" }, { "tipo_saldo", "deuda_pendiente" }, { "tipo_registro", "Apartado" } },
            std::nullopt },
        { "list without a balance filter sends only the page", ventasCall([](VentasService &s) {
             // Clearing the field is needed: the first row passes no filters and still gets
             // tipo_saldo=all, so an untouched VentasFiltros would add that pair here. With it
             // cleared and a null search, page=1 is all that remains.
             VentasFiltros f;
             f.tipoSaldo.clear();
             return s.obtenerVentas(QString(), 1, f);
         }),
            "GET", "/api/ventas", { { "page", "1" } }, std::nullopt },
        { "one sale", ventasCall([](VentasService &s) { return s.obtenerVenta(7); }), "GET", "/api/ventas/7", {},
            std::nullopt },
        { "store", ventasCall([](VentasService &s) { return s.agregarVenta(j(R"({"cliente_id": 2, "items": []})")); }),
            "POST", "/api/ventas/store", {}, j(R"({"cliente_id": 2, "items": []})") },
        { "update", ventasCall([](VentasService &s) { return s.editarVenta(7, j(R"({"solo_actualizar": true})")); }),
            "POST", "/api/ventas/update/7", {}, j(R"({"solo_actualizar": true})") },
        { "invoice", ventasCall([](VentasService &s) {
             // The null cliente_id has to arrive as an explicit null. A service that dropped null
             // keys would fail this row.
             return s.facturar(7, j(R"({"edit_lock_token": "t", "cliente_id": null, "condicion_pago": "Contado"})"));
         }),
            "POST", "/api/ventas/facturar/7", {},
            j(R"({"edit_lock_token": "t", "cliente_id": null, "condicion_pago": "Contado"})") },
        { "invoice data", ventasCall([](VentasService &s) { return s.obtenerFactura(7); }), "GET",
            "/api/ventas/factura/7", {}, std::nullopt },
        { "annul", ventasCall([](VentasService &s) {
             // The caller passes bare text and the service wraps it as {"notas": ...}. The
             // accented letter also checks that the text survives the trip through QString and
             // JSON.
             return s.anularVenta(7, QStringLiteral("Reversión de venta por administrador"));
         }),
            "POST", "/api/ventas/7/anular", {}, j(R"({"notas": "Reversión de venta por administrador"})") },
        { "notes",
            ventasCall([](VentasService &s) { return s.actualizarNotasVenta(7, QStringLiteral("Entregar a las 5")); }),
            "POST", "/api/ventas/7/notas", {}, j(R"({"notas": "Entregar a las 5"})") },
        { "partial payment", ventasCall([](VentasService &s) {
             return s.abonar(7, j(R"({"pagos": [{"metodo": "Efectivo", "monto": 50.0}]})"));
         }),
            "POST", "/api/ventas/7/abonar", {}, j(R"({"pagos": [{"metodo": "Efectivo", "monto": 50.0}]})") },
        { "payment adjustment", ventasCall([](VentasService &s) { return s.ajustarPagos(7, j(R"({"pagos": []})")); }),
            "POST", "/api/ventas/ajuste/7", {}, j(R"({"pagos": []})") },
        { "delete", ventasCall([](VentasService &s) { return s.eliminarVenta(7); }), "DELETE", "/api/ventas/7", {},
            std::nullopt },
        { "history", ventasCall([](VentasService &s) { return s.listarHistorial(QStringLiteral("7")); }), "GET",
            "/api/ventas/7/history", {}, std::nullopt, Json::array() },
        { "sales of a product", ventasCall([](VentasService &s) { return s.obtenerVentasPorProducto(3, 12); }), "GET",
            "/api/ventas/producto/12", { { "page", "3" } }, std::nullopt },
        { "sellers always send the branch, even empty",
            ventasCall([](VentasService &s) { return s.obtenerVendedores(QString()); }), "GET",
            "/api/ventas/vendedores", { { "sucursal", "" } }, std::nullopt },
        { "kitchen orders", ventasCall([](VentasService &s) { return s.obtenerOrdenesCocina(); }), "GET",
            "/api/ventas/cocina", {}, std::nullopt },
        { "kitchen state", ventasCall([](VentasService &s) {
             // The state is free text with spaces, and it travels in the body under estado_cocina,
             // not in the path.
             return s.actualizarEstadoCocina(7, QStringLiteral("Listo para Entrega"));
         }),
            "POST", "/api/ventas/7/estado-cocina", {}, j(R"({"estado_cocina": "Listo para Entrega"})") },
        { "acquire without a token sends an empty object",
            ventasCall([](VentasService &s) { return s.acquireEditLock(7); }), "POST",
            "/api/ventas/7/edit-lock/acquire", {}, Json::object() },
        { "acquire with a blank token sends an empty object",
            ventasCall([](VentasService &s) { return s.acquireEditLock(7, QStringLiteral("   ")); }), "POST",
            "/api/ventas/7/edit-lock/acquire", {}, Json::object() },
        { "heartbeat sends the token trimmed",
            ventasCall([](VentasService &s) { return s.heartbeatEditLock(7, QStringLiteral(" tok-1 ")); }), "POST",
            "/api/ventas/7/edit-lock/heartbeat", {}, j(R"({"edit_lock_token": "tok-1"})") },
        { "release sends the token trimmed",
            ventasCall([](VentasService &s) { return s.releaseEditLock(7, QStringLiteral("  tok-1\t")); }), "POST",
            "/api/ventas/7/edit-lock/release", {}, j(R"({"edit_lock_token": "tok-1"})") },
        { "combo check",
            ventasCall([](VentasService &s) { return s.checkCombos(j(R"([{"product_id": 5, "quantity": 2}])")); }),
            "POST", "/api/pos/check-combos", {}, j(R"({"items": [{"product_id": 5, "quantity": 2}]})") },
        { "tables for the point of sale", ventasCall([](VentasService &s) { return s.obtenerMesas(); }), "GET",
            "/api/mesas", {}, std::nullopt },
        { "branches for the point of sale", ventasCall([](VentasService &s) { return s.obtenerSucursales(); }), "GET",
            "/api/gastos/sucursales", {}, std::nullopt, Json::array() },
    };
    // Returned by reference to the static, so callers can index it repeatedly without copying the
    // table.
    return cases;
}

} // namespace

// QTest runs the private slots in order of declaration, and a slot named X_data supplies the rows
// for slot X, so the two names must change together. The testbed is a member and outlives each
// test, so replies and recorded requests carry over until a reset.
class TestVentasService : public QObject {
    Q_OBJECT

    Testbed h;

private slots:
    // Runs once before the other slots. If the sign-in fails, QTest skips the remaining tests, so
    // they can rely on a session being there.
    void initTestCase() { QVERIFY(h.signInAs("admin", QStringLiteral("demo"))); }

    void sendsEachRequestShape_data();
    void sendsEachRequestShape();
    void postsTheSaleFormUnchanged();
    void pagedListsNeedExactly200AndAnObject_data();
    void pagedListsNeedExactly200AndAnObject();
    void lockAndKitchenRepliesMustBeObjects_data();
    void lockAndKitchenRepliesMustBeObjects();
    void aLostLockReachesTheCallerWithItsStatus();
    void sellersNeverFail_data();
    void sellersNeverFail();
    void kitchenOrdersTakeTheDataList_data();
    void kitchenOrdersTakeTheDataList();
    void posListsNeverFail();
    void historyIsAListOfEntries_data();
    void historyIsAListOfEntries();
    void encodesTheHistoryIdAsOneSegment();
    void carriesASaleFromItsStoreToItsInvoice();
};

// The column holds an index, not the case itself, since a QTest column needs a type known to Qt's
// meta-type system and an int already is one.
void TestVentasService::sendsEachRequestShape_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < ventasRequestCases().size(); ++i)
        QTest::newRow(ventasRequestCases()[i].name) << int(i);
}

void TestVentasService::sendsEachRequestShape()
{
    QFETCH(int, index);
    checkRequestCase(h, ventasRequestCases()[size_t(index)]);
}

// Sends one multipart form through both calls that accept one, and expects the parts to arrive in
// the order they were added. The form is reused, so the second pass would also show if the first
// had altered it.
void TestVentasService::postsTheSaleFormUnchanged()
{
    MultipartForm form;
    // A null QString must still produce the part "cliente_id=". Leaving the field out would be a
    // different request.
    form.addField(QStringLiteral("cliente_id"), QString());
    form.addBool(QStringLiteral("solo_actualizar"), true);
    // Keys count from 0 and the values from 1, so i = 0 gives items[0][producto_id]=1 and i = 1
    // gives items[1][producto_id]=2. Differing numbers would expose a swap of key and value.
    for (int i = 0; i < 2; ++i)
        form.addField(MultipartForm::indexedKey(QStringLiteral("items"), i, QStringLiteral("producto_id")),
            QString::number(i + 1));
    form.addField(
        MultipartForm::indexedKey(QStringLiteral("pagos"), 0, QStringLiteral("monto")), QStringLiteral("12.50"));
    // The length is passed explicitly and the first byte is not ASCII, so the content check at the
    // end of the loop would catch a file treated as text.
    form.addFile(MultipartForm::indexedKey(QStringLiteral("pagos"), 0, QStringLiteral("recibo")),
        QStringLiteral("recibo_0.bin"), QByteArray("\x89PNG", 4));

    VentasService service(h.client);
    for (const std::string path : { "/api/ventas/update/9", "/api/ventas/9/abonar" }) {
        // Clears what the previous pass left, so the request read by last() belongs to this path.
        h.reset();
        h.reply("POST", path, 200, Json::object());
        // The conditional operator evaluates just the chosen branch, so one request is sent per
        // pass: abonar for the path containing "abonar", editarVenta for the other.
        const auto failure = path.find("abonar") != std::string::npos ? failureIn(service.abonar(9, form))
                                                                      : failureIn(service.editarVenta(9, form));
        QVERIFY2(!failure, qPrintable(describe(failure)));
        const auto r = h.last();
        QCOMPARE(QString::fromStdString(r.path), QString::fromStdString(path));
        checkSessionHeaders(h, r);
        QCOMPARE(sentParts(r),
            QStringList({ "cliente_id=", "solo_actualizar=1", "items[0][producto_id]=1", "items[1][producto_id]=2",
                "pagos[0][monto]=12.50", "pagos[0][recibo]=file:recibo_0.bin" }));
        // The file was added to the form last, so it is the last part received. sentParts shows
        // its name but not its bytes, which are compared here.
        QCOMPARE(QByteArray::fromStdString(r.parts.back().content), QByteArray("\x89PNG", 4));
    }
}

// The page text serves as both reply body and expected output, so it is written compactly, the way
// show() prints it. The 201 row carries that same valid page and must still fail, which proves
// that the status is tested and not just the body.
void TestVentasService::pagedListsNeedExactly200AndAnObject_data()
{
    QTest::addColumn<bool>("byProduct");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    const QString page = QStringLiteral(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})");
    QTest::newRow("200 object") << false << 200 << page << page;
    QTest::newRow("204") << false << 204 << QString() << QStringLiteral("PlainError: Error HTTP 204");
    QTest::newRow("200 list") << false << 200 << QStringLiteral("[]")
                              << QStringLiteral("TypeFailure: Expected an object, got array");
    // The expected text comes from the status alone: the "x" from the body does not appear in it.
    QTest::newRow("422") << false << 422 << QStringLiteral(R"({"message":"x"})")
                         << QStringLiteral("HttpError 422: El servidor respondió con el estado HTTP 422.");
    QTest::newRow("by product 201") << true << 201 << page << QStringLiteral("PlainError: Error HTTP 201");
    QTest::newRow("by product 200") << true << 200 << page << page;
}

// Success and failure are folded into one string, so a row needs a single outcome column: the
// printed JSON when the call returns, the described exception when it throws.
void TestVentasService::pagedListsNeedExactly200AndAnObject()
{
    QFETCH(bool, byProduct);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    h.reset();
    // Uses replyText because the 204 row needs an empty body, which is not valid JSON.
    h.replyText("GET", byProduct ? "/api/ventas/producto/3" : "/api/ventas", status, body.toStdString());
    VentasService service(h.client);
    Json result;
    // A default exception_ptr is null, and that null is what the comparison below reads as
    // success.
    std::exception_ptr failure;
    try {
        result = runTask(byProduct ? service.obtenerVentasPorProducto(1, 3) : service.obtenerVentas(QString(), 1));
    } catch (...) {
        failure = std::current_exception();
    }
    QCOMPARE(failure ? describe(failure) : show(result), outcome);
}

// The method column is a key for the if chain in the test, and the path must be the one that
// method calls. "combos" has no branch of its own there: it is what the chain falls through to.
void TestVentasService::lockAndKitchenRepliesMustBeObjects_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("acquire") << "acquire"
                             << "/api/ventas/4/edit-lock/acquire";
    QTest::newRow("heartbeat") << "heartbeat"
                               << "/api/ventas/4/edit-lock/heartbeat";
    QTest::newRow("kitchen state") << "cocina"
                                   << "/api/ventas/4/estado-cocina";
    QTest::newRow("combo check") << "combos"
                                 << "/api/pos/check-combos";
}

void TestVentasService::lockAndKitchenRepliesMustBeObjects()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    VentasService service(h.client);
    // The lambda makes a new task on each call, which matters because the test runs the same
    // request twice with different replies. The return type is spelled out to show that a task
    // comes back, not its result.
    const auto call = [&]() -> QCoro::Task<Json> {
        if (method == QLatin1String("acquire"))
            return service.acquireEditLock(4, QStringLiteral("t"));
        if (method == QLatin1String("heartbeat"))
            return service.heartbeatEditLock(4, QStringLiteral("t"));
        if (method == QLatin1String("cocina"))
            return service.actualizarEstadoCocina(4, QStringLiteral("Entregado"));
        return service.checkCombos(Json::array());
    };
    h.reset();
    // All the rows share this lock body, even the kitchen and combo ones. The calls hand an object
    // back as it came, null included, and do not look for particular keys.
    h.reply("POST", path.toStdString(), 200, j(R"({"lock": {"token": "t2", "expires_at": null}})"));
    QCOMPARE(show(runTask(call())), QStringLiteral(R"({"lock":{"token":"t2","expires_at":null}})"));
    // Registered without a reset for the same path, so the second call has to get this reply and
    // not the earlier one. A list with status 200 must be refused.
    h.reply("POST", path.toStdString(), 200, j("[1]"));
    QCOMPARE(describe(failureIn(call())), QStringLiteral("TypeFailure: Expected an object, got array"));
}

// A 409 on heartbeat must reach the caller as an HttpError, so that a screen can tell a lost lock
// from other trouble.
void TestVentasService::aLostLockReachesTheCallerWithItsStatus()
{
    h.reset();
    h.reply("POST", "/api/ventas/4/edit-lock/heartbeat", 409, j(R"({"message": "La reserva expiró."})"));
    VentasService service(h.client);
    const auto failure = failureIn(service.heartbeatEditLock(4, QStringLiteral("t")));
    QCOMPARE(describe(failure), QStringLiteral("HttpError 409: El servidor respondió con el estado HTTP 409."));
    // The message in the reply body wins over the fallback passed in. describe() above gives the
    // generic status text for the same failure, so the two must not be used interchangeably.
    QCOMPARE(apiErrorMessage(failure,
                 QStringLiteral("Se perdió la reserva de edición de esta venta. Ábrala nuevamente para continuar.")),
        QStringLiteral("La reserva expiró."));

    // The release's reply is not read, but its failure is not hidden either.
    h.reply("POST", "/api/ventas/4/edit-lock/release", 500, j("{}"));
    QVERIFY(failureIn(service.releaseEditLock(4, QStringLiteral("t"))));
    // A list here passes, although the same shape makes acquire and heartbeat fail. Just the
    // status counts for a release.
    h.reply("POST", "/api/ventas/4/edit-lock/release", 200, j("[]"));
    QVERIFY(!failureIn(service.releaseEditLock(4, QStringLiteral("t"))));
}

// obtenerVendedores takes the list from "vendedores" or accepts a bare list, and turns everything
// else in these rows into an empty list without throwing.
void TestVentasService::sellersNeverFail_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("sellers");
    QTest::newRow("object") << 200 << R"({"vendedores": [{"usuario_id": 2}]})"
                            << R"([{"usuario_id":2}])";
    QTest::newRow("null list") << 200 << R"({"vendedores": null})"
                               << "[]";
    QTest::newRow("object without list") << 200 << R"({"data": []})"
                                         << "[]";
    QTest::newRow("bare list") << 200 << R"([{"usuario_id": 3}])"
                               << R"([{"usuario_id":3}])";
    QTest::newRow("text") << 200 << R"("ok")"
                          << "[]";
    // The body holds a usable list, yet the result must be empty: a failed status is not
    // overridden by what the body contains.
    QTest::newRow("server error") << 500 << R"({"vendedores": [1]})"
                                  << "[]";
}

void TestVentasService::sellersNeverFail()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, sellers);
    h.reset();
    h.replyText("GET", "/api/ventas/vendedores", status, body.toStdString());
    VentasService service(h.client);
    QCOMPARE(show(runTask(service.obtenerVendedores(QStringLiteral("1")))), sellers);
}

// The list is taken from "data" or from a bare array. A list under another key, such as "ordenes",
// is not picked up and gives an empty result.
void TestVentasService::kitchenOrdersTakeTheDataList_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("orders");
    QTest::newRow("data list") << R"({"data": [{"id": 1}, {"id": 2}]})"
                               << R"([{"id":1},{"id":2}])";
    QTest::newRow("object without data") << R"({"ordenes": [{"id": 1}]})"
                                         << "[]";
    QTest::newRow("bare list") << R"([{"id": 3}])"
                               << R"([{"id":3}])";
    // An empty body with status 200 counts as no orders, not as a parse failure.
    QTest::newRow("empty body") << ""
                                << "[]";
}

void TestVentasService::kitchenOrdersTakeTheDataList()
{
    QFETCH(QString, body);
    QFETCH(QString, orders);
    h.reset();
    h.replyText("GET", "/api/ventas/cocina", 200, body.toStdString());
    VentasService service(h.client);
    QCOMPARE(show(runTask(service.obtenerOrdenesCocina())), orders);
}

// Each of these calls has a fallback of the shape its callers expect: an object for the tables, a
// list for branches and sellers. It applies both when the server cannot be reached and when a 200
// reply has the wrong shape.
void TestVentasService::posListsNeverFail()
{
    VentasService offline(unreachableClient(h.session.get()));
    QCOMPARE(show(runTask(offline.obtenerMesas())), QStringLiteral("{}"));
    QCOMPARE(show(runTask(offline.obtenerSucursales())), QStringLiteral("[]"));
    QCOMPARE(show(runTask(offline.obtenerVendedores(QString()))), QStringLiteral("[]"));

    VentasService service(h.client);
    h.reset();
    // Both shapes are deliberately the wrong way round: a list where an object is wanted, and an
    // object where a list is wanted. Even with a list inside "data", the branches call gives back
    // [].
    h.reply("GET", "/api/mesas", 200, j("[]"));
    h.reply("GET", "/api/gastos/sucursales", 200, j(R"({"data": [{"id": 1}]})"));
    QCOMPARE(show(runTask(service.obtenerMesas())), QStringLiteral("{}"));
    QCOMPARE(show(runTask(service.obtenerSucursales())), QStringLiteral("[]"));
    // With the right shapes the replies come through whole; the tables keep their "data" wrapper.
    h.reply("GET", "/api/mesas", 200, j(R"({"data": [{"id": 1}]})"));
    h.reply("GET", "/api/gastos/sucursales", 200, j(R"([{"id": 1}])"));
    QCOMPARE(show(runTask(service.obtenerMesas())), QStringLiteral(R"({"data":[{"id":1}]})"));
    QCOMPARE(show(runTask(service.obtenerSucursales())), QStringLiteral(R"([{"id":1}])"));
}

// Unlike the sellers and kitchen lists, history does not fall back to empty. A wrapped list is an
// error, and one bad entry fails the whole call instead of being skipped.
void TestVentasService::historyIsAListOfEntries_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    // The numeric id 3 is expected as text, and the time must keep its UTC marker, so a conversion
    // to local time would fail this row.
    QTest::newRow("entries") << R"([{"id": 3, "modificado_por": "Ana", "creado_en": "2024-03-05T14:30:00Z"}])"
                             << "3 Ana 2024-03-05T14:30:00Z";
    QTest::newRow("empty list") << "[]"
                                << "";
    QTest::newRow("object") << R"({"data": []})"
                            << "PlainError: Respuesta invalida del servidor";
    QTest::newRow("entry not an object") << "[5]"
                                         << "TypeFailure: Expected an object in the list, got number";
}

void TestVentasService::historyIsAListOfEntries()
{
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    h.reset();
    h.replyText("GET", "/api/ventas/8/history", 200, body.toStdString());
    VentasService service(h.client);
    QString result;
    // A throw leaves result to be replaced by the error text. An empty list leaves it as an empty
    // string, which is what the "empty list" row expects.
    try {
        for (const HistoryEntry &e : runTask(service.listarHistorial(QStringLiteral("8"))))
            result += e.id + QLatin1Char(' ') + e.modificadoPor + QLatin1Char(' ') + e.creadoEn.toString(Qt::ISODate);
    } catch (...) {
        result = describe(std::current_exception());
    }
    QCOMPARE(result, outcome);
}

// An id containing ? and # must stay inside its path segment. Sent raw, the ? would start a query
// string and the # a fragment, and "/history" would never reach the server as part of the path.
void TestVentasService::encodesTheHistoryIdAsOneSegment()
{
    h.reset();
    h.reply("GET", "/api/ventas/5?x=1#/history", 200, Json::array());
    VentasService service(h.client);
    const auto failure = failureIn(service.listarHistorial(QStringLiteral("5?x=1#")));
    QVERIFY2(!failure, qPrintable(describe(failure)));
    QCOMPARE(QString::fromStdString(h.last().path), QStringLiteral("/api/ventas/5?x=1#/history"));
    // The path above is compared in decoded form, so this empty query is the proof that the ? was
    // encoded on the way out.
    QCOMPARE(QString::fromStdString(h.last().rawQuery), QString());
}

// A sale's way through the service: stored, read in the list, locked,
// invoiced under the lock, released; each step one request, the backend's
// replies read as the screens need them.
void TestVentasService::carriesASaleFromItsStoreToItsInvoice()
{
    h.reset();
    VentasService service(h.client);
    const Json sale = j(R"({"mesa_id": null, "cliente_id": 2, "tipo_documento": "Factura",
        "tipo_registro": "Venta", "condicion_pago": "Contado", "costo_envio": 0.0, "propina": 0.0,
        "items": [{"producto_id": 1, "cantidad": 2, "precio": 25.0}], "pagos": []})");
    // The store reply is a 201 and is accepted, whereas the paged lists insist on 200.
    h.reply("POST", "/api/ventas/store", 201, j(R"({"venta": {"id": 21, "estado": "Pendiente", "total": 50.0}})"));
    const Json stored = runTask(service.agregarVenta(sale));
    QCOMPARE(*h.last().json(), sale);
    const qint64 id = stored["venta"]["id"].get<qint64>();
    QCOMPARE(id, qint64(21));

    // The list sends the total as the string "50.00" and the invoice number as null. The model is
    // expected to read them as 50.0 and an empty string, which the comparisons below check.
    h.reply("GET", "/api/ventas", 200, j(R"({"data": [{"id": 21, "estado": "Pendiente", "total": "50.00",
        "numero_factura": null, "cliente": {"id": 2, "nombre": "María López"}}],
        "meta": {"current_page": 1, "last_page": 1, "total": 1}})"));
    const VentasResponse page = VentasResponse::fromJson(runTask(service.obtenerVentas(QString(), 1)));
    QCOMPARE(page.ventas.size(), 1);
    // A reference into page, so page has to stay alive while listed is used.
    const Venta &listed = page.ventas.first();
    QCOMPARE(listed.id, id);
    QCOMPARE(listed.estado, QStringLiteral("Pendiente"));
    QCOMPARE(listed.clienteNombre, std::optional<QString>(QStringLiteral("María López")));
    QCOMPARE(listed.total, 50.0);
    QCOMPARE(listed.numeroFactura, QString());

    h.reply("POST", "/api/ventas/21/edit-lock/acquire", 200,
        j(R"({"lock": {"token": "tok-21", "expires_at": "2024-03-05T14:35:00Z"}})"));
    h.reply("POST", "/api/ventas/21/edit-lock/heartbeat", 200,
        j(R"({"lock": {"token": "tok-21", "expires_at": "2024-03-05T14:40:00Z"}})"));
    const Json lock = runTask(service.acquireEditLock(id));
    const QString token = QString::fromStdString(lock["lock"]["token"].get<std::string>());
    QCOMPARE(token, QStringLiteral("tok-21"));
    // The heartbeat sends the token that acquire returned, not a constant, so the body check that
    // follows covers the whole way from reply to next request.
    const Json renewed = runTask(service.heartbeatEditLock(id, token));
    QCOMPARE(h.lastBody(), QStringLiteral(R"({"edit_lock_token":"tok-21"})"));
    QCOMPARE(show(renewed["lock"]["token"]), show(lock["lock"]["token"]));

    // Someone else's write refused while the lock is held fails with its status.
    h.reply("POST", "/api/ventas/update/21", 409, j(R"({"message": "La venta está siendo editada."})"));
    QCOMPARE(describe(failureIn(service.editarVenta(id, j(R"({"edit_lock_token": "another"})")))),
        QStringLiteral("HttpError 409: El servidor respondió con el estado HTTP 409."));

    // Built key by key because the token is known only at run time, having come from the acquire
    // reply.
    Json invoice = Json::object();
    invoice["edit_lock_token"] = token.toStdString();
    invoice["cliente_id"] = 2;
    invoice["condicion_pago"] = "Contado";
    invoice["pagos"] = j(R"([{"metodo": "Efectivo", "monto": 50.0, "monto_entregado": 100.0}])");
    h.reply("POST", "/api/ventas/facturar/21", 200,
        j(R"({"venta": {"id": 21, "estado": "Facturada", "numero_factura": "000-001-01-00000043"}})"));
    const Json invoiced = runTask(service.facturar(id, invoice));
    QCOMPARE(*h.last().json(), invoice);
    // show() prints JSON, so a string value keeps its quotes and the expected text has to include
    // them.
    QCOMPARE(show(invoiced["venta"]["numero_factura"]), QStringLiteral("\"000-001-01-00000043\""));
    h.reply("POST", "/api/ventas/21/edit-lock/release", 200, j(R"({"released": true})"));
    runTask(service.releaseEditLock(id, token));
    QCOMPARE(h.lastBody(), QStringLiteral(R"({"edit_lock_token":"tok-21"})"));
    // Replaces the earlier 200 for this path: after the release, the same token is refused and the
    // heartbeat must fail.
    h.reply("POST", "/api/ventas/21/edit-lock/heartbeat", 409, j(R"({"message": "La reserva expiró."})"));
    QCOMPARE(describe(failureIn(service.heartbeatEditLock(id, token))),
        QStringLiteral("HttpError 409: El servidor respondió con el estado HTTP 409."));

    const Json shown = j(R"({"venta": {"id": 21, "numero_factura": "000-001-01-00000043", "estado": "Facturada",
        "saldo_pendiente": 0}, "empresa": {"rtn": "08019000000000"}})");
    h.reply("GET", "/api/ventas/factura/21", 200, shown);
    QCOMPARE(runTask(service.obtenerFactura(id)), shown);

    // The second attempt to invoice is refused with 422, and the failure must come through even
    // though the first attempt succeeded.
    h.reply("POST", "/api/ventas/facturar/21", 422, j(R"({"message": "La venta ya fue facturada."})"));
    QCOMPARE(describe(failureIn(service.facturar(id, Json::object()))),
        QStringLiteral("HttpError 422: El servidor respondió con el estado HTTP 422."));
    // Refused requests are counted too: one 200 and one 422 make two invoice posts. A higher count
    // would mean that the service had repeated a request by itself.
    QCOMPARE(h.requestsTo("POST", "/api/ventas/store"), 1);
    QCOMPARE(h.requestsTo("POST", "/api/ventas/facturar/21"), 2);
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestVentasService)
#include "test_ventas_service.moc"
