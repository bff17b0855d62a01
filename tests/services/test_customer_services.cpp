/*
 * Exercises the services for customers, points, returns, supplies, tables and combos against a
 * scripted backend. One table of cases fixes the method, path, query and body of single calls. The
 * other tests script replies, run the service's task to its end, and compare the JSON text or the
 * described failure that comes out. One signed-in testbed is shared by all the tests, so a reply
 * has to be scripted before the call it answers, and request counts only mean something after a
 * reset. Much of what is pinned down is how lenient each call is: some soften a bad reply to an
 * empty value, others raise.
 */
#include "services/clientes_service.h"
#include "services/combos_service.h"
#include "services/devoluciones_service.h"
#include "services/insumos_service.h"
#include "services/mesas_service.h"
#include "services/puntos_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QTest>

namespace {

// Builds the table on first use and hands out a reference to that one static vector. The data
// function and the test body both index into it, so an index stored in a row still means the same
// case when the row runs. In a case, nullopt in the body's place stands for a request without a
// body, and an empty query list for a call that adds no parameters.
const std::vector<RequestCase> &customerRequestCases()
{
    using C = ClientesService;
    using P = PuntosService;
    using D = DevolucionesService;
    using I = InsumosService;
    using M = MesasService;
    using K = CombosService;
    // Static, so the captureless lambdas below can name it. The same value is both the argument
    // and the expected body, so a field that the service added, dropped or renamed would show up
    // as a difference.
    static const Json insumo
        = j(R"({"sucursal_id": 1, "nombre": "Vaso", "categoria_id": 2, "unidad_id": 1, "stock_actual": 10})");
    // Carries a null "notas" and an empty "observacion" on purpose of the comparison: both must
    // reach the backend as they are, not be left out of the body.
    static const Json devolucion = j(R"({"sucursal_id": 1, "cliente_id": 2, "fecha": "2024-03-05", "motivo": "Dañado",
        "notas": null, "detalles": [{"producto_id": 1, "cantidad": 1, "monto_saldo": 25.0, "observacion": ""}]})");
    // Blank searches differ by service. Customers, returns and tables send spaces exactly as
    // typed, and only a null search drops "busqueda". A customer's sales are trimmed first: " 0001
    // " goes out as q=0001, and three spaces leave no q at all. Unifying this handling in the
    // services would break rows here.
    static const std::vector<RequestCase> cases {
        { "customers: page and order always, plain search",
            sends<C>([](C &s) { return s.obtenerClientes(QStringLiteral("  "), QStringLiteral("Nombre Asc"), 2); }),
            "GET", "/api/clientes", { { "page", "2" }, { "orden", "Nombre Asc" }, { "busqueda", "  " } },
            std::nullopt },
        { "customers: type when given, empty order still sent", sends<C>([](C &s) {
             // A null order still goes out as an empty "orden", while the customer type is
             // optional: the row above passes none and expects no "tipo_cliente". Page 1 is sent
             // too, not treated as a default to omit.
             return s.obtenerClientes(QStringLiteral("Ana"), QString(), 1, QStringLiteral("Empresa"));
         }),
            "GET", "/api/clientes",
            { { "page", "1" }, { "orden", "" }, { "tipo_cliente", "Empresa" }, { "busqueda", "Ana" } }, std::nullopt },
        { "customers for the point of sale", sends<C>([](C &s) { return s.obtenerClientesPOS(); }), "GET",
            "/api/clientes/clientesPOS", {}, std::nullopt },
        { "one customer", sends<C>([](C &s) { return s.obtenerCliente(3); }), "GET", "/api/clientes/3", {},
            std::nullopt },
        { "customer history", sends<C>([](C &s) { return s.listarHistorial(QStringLiteral("3")); }), "GET",
            "/api/clientes/3/history", {}, std::nullopt, Json::array() },
        { "countries", sends<C>([](C &s) { return s.paises(); }), "GET", "/api/geo/paises", {}, std::nullopt,
            Json::array() },
        { "departments", sends<C>([](C &s) { return s.departamentos(1); }), "GET", "/api/geo/1/departamentos", {},
            std::nullopt, Json::array() },
        { "cities", sends<C>([](C &s) { return s.ciudades(8); }), "GET", "/api/geo/8/ciudades", {}, std::nullopt,
            Json::array() },
        { "points settings", sends<P>([](P &s) { return s.getConfiguracion(); }), "GET", "/api/puntos/configuracion",
            {}, std::nullopt },
        { "points update", sends<P>([](P &s) {
             return s.updateConfiguracion(1, j(R"({"valor_punto": 0.5, "factor_acumulacion": 0.01})"));
         }),
            "POST", "/api/puntos/update/1", {}, j(R"({"valor_punto": 0.5, "factor_acumulacion": 0.01})") },
        { "returns: per_page 20 always, spaces sent as typed", sends<D>([](D &s) {
             // The caller never passes a page size, so per_page=20 comes from the service itself.
             // The null status, order and branch leave no parameters behind, whereas the three
             // spaces count as a search.
             return s.obtenerDevoluciones(QStringLiteral("   "), QString(), QString(), 3, QString());
         }),
            "GET", "/api/devoluciones", { { "page", "3" }, { "per_page", "20" }, { "busqueda", "   " } },
            std::nullopt },
        { "returns: every filter in order", sends<D>([](D &s) {
             // The arguments run search, status, order, page, branch, but the expected query runs
             // page, per_page, search, branch, order, status. Since four of the arguments are
             // strings, swapping two of them would still compile; distinct values in each make
             // such a swap visible.
             return s.obtenerDevoluciones(
                 QStringLiteral("Ana"), QStringLiteral("Activa"), QStringLiteral("recientes"), 1, QStringLiteral("2"));
         }),
            "GET", "/api/devoluciones",
            { { "page", "1" }, { "per_page", "20" }, { "busqueda", "Ana" }, { "sucursal", "2" },
                { "orden", "recientes" }, { "estado", "Activa" } },
            std::nullopt },
        { "one return", sends<D>([](D &s) { return s.obtenerDevolucion(4); }), "GET", "/api/devoluciones/4", {},
            std::nullopt },
        { "return created", sends<D>([](D &s) { return s.crearDevolucion(devolucion); }), "POST",
            "/api/devoluciones/store", {}, devolucion },
        { "return edited", sends<D>([](D &s) { return s.editarDevolucion(4, devolucion); }), "POST",
            "/api/devoluciones/update/4", {}, devolucion },
        { "return annulled without a body", sends<D>([](D &s) { return s.anularDevolucion(4); }), "POST",
            "/api/devoluciones/anular/4", {}, std::nullopt },
        { "customer's sales without a blank search",
            sends<D>([](D &s) { return s.obtenerVentasCliente(2, QStringLiteral("   "), 1); }), "GET",
            "/api/devoluciones/ventas", { { "sucursal_id", "1" }, { "cliente_id", "2" } }, std::nullopt,
            Json::array() },
        { "customer's sales with the search trimmed",
            sends<D>([](D &s) { return s.obtenerVentasCliente(2, QStringLiteral(" 0001 "), 1); }), "GET",
            "/api/devoluciones/ventas", { { "sucursal_id", "1" }, { "cliente_id", "2" }, { "q", "0001" } },
            std::nullopt, Json::array() },
        { "return branches", sends<D>([](D &s) { return s.obtenerSucursales(); }), "GET", "/api/productos/foraneas", {},
            std::nullopt },
        { "supplies: page and size always", sends<I>([](I &s) { return s.obtenerInsumos(QString(), 1, 100); }), "GET",
            "/api/insumos", { { "page", "1" }, { "per_page", "100" } }, std::nullopt },
        { "supplies: plain search", sends<I>([](I &s) { return s.obtenerInsumos(QStringLiteral(" vaso"), 2, 20); }),
            "GET", "/api/insumos", { { "page", "2" }, { "per_page", "20" }, { "busqueda", " vaso" } }, std::nullopt },
        { "one supply", sends<I>([](I &s) { return s.obtenerInsumo(3); }), "GET", "/api/insumos/3", {}, std::nullopt },
        { "supply created", sends<I>([](I &s) { return s.crearInsumo(insumo); }), "POST", "/api/insumos/store", {},
            insumo },
        { "supply updated", sends<I>([](I &s) { return s.actualizarInsumo(3, insumo); }), "POST",
            "/api/insumos/update/3", {}, insumo },
        { "supply deleted", sends<I>([](I &s) { return s.eliminarInsumo(3); }), "DELETE", "/api/insumos/3", {},
            std::nullopt },
        { "supplies handed out", sends<I>([](I &s) {
             // The service wraps the bare list: sale 7 becomes "id_venta" and the list goes under
             // "insumos", with its entries unchanged.
             return s.registrarUsoInsumos(
                 7, j(R"([{"id_insumo": 1, "cantidad": 2, "nombre": "Vaso", "unidad_medida": "und"}])"));
         }),
            "POST", "/api/insumos/registrar-uso", {},
            j(R"({"id_venta": 7, "insumos": [{"id_insumo": 1, "cantidad": 2, "nombre": "Vaso", "unidad_medida": "und"}]})") },
        { "supplies of a sale", sends<I>([](I &s) { return s.historialVenta(7); }), "GET", "/api/insumos/historial/7",
            {}, std::nullopt },
        { "supply use deleted", sends<I>([](I &s) { return s.eliminarUsoVenta(12); }), "DELETE", "/api/insumos/uso/12",
            {}, std::nullopt },
        { "tables: plain search", sends<M>([](M &s) { return s.obtenerMesas(QStringLiteral(" ")); }), "GET",
            "/api/mesas", { { "busqueda", " " } }, std::nullopt },
        { "tables: no search", sends<M>([](M &s) { return s.obtenerMesas(QString()); }), "GET", "/api/mesas", {},
            std::nullopt },
        { "one table", sends<M>([](M &s) { return s.obtenerMesa(2); }), "GET", "/api/mesas/2", {}, std::nullopt },
        { "combos", sends<K>([](K &s) { return s.listarCombos(); }), "GET", "/api/combos", {}, std::nullopt },
        { "one combo", sends<K>([](K &s) { return s.obtenerCombo(1); }), "GET", "/api/combos/1", {}, std::nullopt },
        { "combo created", sends<K>([](K &s) { return s.crearCombo(j(R"({"name": "Dúo", "items": []})")); }), "POST",
            "/api/combos/store", {}, j(R"({"name": "Dúo", "items": []})") },
        { "combo updated", sends<K>([](K &s) { return s.actualizarCombo(1, j(R"({"is_active": false})")); }), "POST",
            "/api/combos/update/1", {}, j(R"({"is_active": false})") },
        { "combo deleted", sends<K>([](K &s) { return s.eliminarCombo(1); }), "DELETE", "/api/combos/1", {},
            std::nullopt },
        { "combos of the point of sale", sends<K>([](K &s) { return s.listarCombosPos(); }), "GET", "/api/pos/combos",
            {}, std::nullopt },
    };
    return cases;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, on one instance, so the testbed
// and its session carry over from one test to the next.
class TestCustomerServices : public QObject {
    Q_OBJECT

    Testbed h;

private slots:
    // Runs once before the other slots. If signing in fails, Qt Test skips the rest, which is
    // right because the requests are checked for the session's headers.
    void initTestCase() { QVERIFY(h.signInAs("admin", QStringLiteral("demo"))); }

    // Qt Test pairs a test with the slot of the same name plus "_data", calls that one first to
    // fill the rows, then runs the test once for each row. Renaming one without the other breaks
    // the pair.
    void sendsEachRequestShape_data();
    void sendsEachRequestShape();
    void postsCustomerAndTableFormsUnchanged();
    void customerListsNeverFail();
    void customerHistoryNeedsAList();
    void pointsSettingsNeverFail();
    void returnWritesRaiseTheServerWords_data();
    void returnWritesRaiseTheServerWords();
    void returnLookupsSoftenOnlyTheShape();
    void supplyWritesKeepTheStatus_data();
    void supplyWritesKeepTheStatus();
    void tablesAndCombosReadTheirForms();
    void createsAndAnnulsAReturnWithOneRequestEach();
    void readsTheSuppliesHandedOutWithASale();
};

void TestCustomerServices::sendsEachRequestShape_data()
{
    // Only the position travels through the data table, so RequestCase, which holds a callable,
    // need not be a type that QFETCH can carry. The row takes the case's name, so a failure report
    // tells which request went wrong.
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < customerRequestCases().size(); ++i)
        QTest::newRow(customerRequestCases()[i].name) << int(i);
}

void TestCustomerServices::sendsEachRequestShape()
{
    QFETCH(int, index);
    checkRequestCase(h, customerRequestCases()[size_t(index)]);
}

// Sends each form twice, once to create and once to update, and expects the same parts both times.
// A service that consumed or altered the caller's form on the first call would fail on the second.
void TestCustomerServices::postsCustomerAndTableFormsUnchanged()
{
    MultipartForm cliente;
    cliente.addField(QStringLiteral("nombre"), QStringLiteral("Ana Cruz"));
    // A false flag is not left out: it is expected as the part "mayorista=0".
    cliente.addBool(QStringLiteral("mayorista"), false);
    // The address travels as JSON text inside a single form field, so its numbers and its true
    // must arrive as that exact text, not split into fields of their own.
    cliente.addField(QStringLiteral("direccion"),
        QStringLiteral(R"({"direccion":"Col. Palmira","pais":1,"departamento":8,"ciudad":801,"predeterminada":true})"));
    cliente.addFile(QStringLiteral("foto"), QStringLiteral("ana.jpg"), QByteArray("jpeg"));
    MultipartForm mesa;
    mesa.addField(QStringLiteral("nombre"), QStringLiteral("Mesa 9"));
    mesa.addNumber(QStringLiteral("capacidad"), qint64(6));
    // An optional without a value still produces a part, "comentarios=", so the backend sees the
    // field as empty instead of missing.
    mesa.addField(QStringLiteral("comentarios"), std::optional<QString>());

    // The parts are compared as an ordered list, so the order of the add calls above matters. The
    // file shows up by its name alone, which means this list does not check its bytes.
    const QStringList clienteParts { "nombre=Ana Cruz", "mayorista=0",
        R"(direccion={"direccion":"Col. Palmira","pais":1,"departamento":8,"ciudad":801,"predeterminada":true})",
        "foto=file:ana.jpg" };
    const QStringList mesaParts { "nombre=Mesa 9", "capacidad=6", "comentarios=" };
    ClientesService clientes(h.client);
    MesasService mesas(h.client);
    // The calls are wrapped in functions so that nothing is sent until the loop has scripted the
    // reply for that path. They capture by reference, so the services and forms have to outlive
    // the loop.
    const struct {
        std::string path;
        std::function<QCoro::Task<Json>()> call;
        QStringList parts;
    } cases[] = {
        { "/api/clientes/store", [&] { return clientes.agregarCliente(cliente); }, clienteParts },
        { "/api/clientes/update/5", [&] { return clientes.editarCliente(5, cliente); }, clienteParts },
        { "/api/mesas/store", [&] { return mesas.agregarMesa(mesa); }, mesaParts },
        { "/api/mesas/update/2", [&] { return mesas.editarMesa(2, mesa); }, mesaParts },
    };
    for (const auto &c : cases) {
        h.reset();
        h.reply("POST", c.path, 200, j(R"({"message": "ok"})"));
        QCOMPARE(show(runTask(c.call())), QStringLiteral(R"({"message":"ok"})"));
        const auto r = h.last();
        QCOMPARE(QString::fromStdString(r.path), QString::fromStdString(c.path));
        checkSessionHeaders(h, r);
        QCOMPARE(sentParts(r), c.parts);
    }
}

// Covers three ways for a lookup to go wrong: no connection, an error status and a body of the
// wrong shape. Each ends in an empty value of the type the caller expects, a list for most and an
// object for the point of sale's customers.
void TestCustomerServices::customerListsNeverFail()
{
    // This client shares the testbed's session but cannot reach a server, so the five calls below
    // fail before there is any reply to read.
    ClientesService offline(unreachableClient(h.session.get()));
    QCOMPARE(show(runTask(offline.obtenerClientes(QString(), QString(), 1))), QStringLiteral("[]"));
    QCOMPARE(show(runTask(offline.obtenerClientesPOS())), QStringLiteral("{}"));
    QCOMPARE(show(runTask(offline.paises())), QStringLiteral("[]"));
    QCOMPARE(show(runTask(offline.departamentos(1))), QStringLiteral("[]"));
    QCOMPARE(show(runTask(offline.ciudades(8))), QStringLiteral("[]"));

    ClientesService service(h.client);
    h.reset();
    // One fault for each call: a 500 for the customers, a list where the point of sale expects an
    // object, and an object where the countries should be a bare list. The countries sit under
    // "data" there and still come out as [], so that wrapper is not opened for them.
    h.reply("GET", "/api/clientes", 500, j(R"({"message": "x"})"));
    h.reply("GET", "/api/clientes/clientesPOS", 200, j(R"([{"id": 1}])"));
    h.reply("GET", "/api/geo/paises", 200, j(R"({"data": [{"id": 1}]})"));
    QCOMPARE(show(runTask(service.obtenerClientes(QString(), QString(), 1))), QStringLiteral("[]"));
    QCOMPARE(show(runTask(service.obtenerClientesPOS())), QStringLiteral("{}"));
    QCOMPARE(show(runTask(service.paises())), QStringLiteral("[]"));

    // The point of sale's customers come as an object under "clientes"; the
    // places as bare lists.
    h.reset();
    h.reply("GET", "/api/clientes/clientesPOS", 200, j(R"({"clientes": [{"id": 1, "nombre": "Consumidor Final"}]})"));
    h.reply("GET", "/api/geo/8/ciudades", 200, j(R"([{"id": 801, "name": "Tegucigalpa"}])"));
    QCOMPARE(show(runTask(service.obtenerClientesPOS())),
        QStringLiteral(R"({"clientes":[{"id":1,"nombre":"Consumidor Final"}]})"));
    QCOMPARE(show(runTask(service.ciudades(8))), QStringLiteral(R"([{"id":801,"name":"Tegucigalpa"}])"));
}

// Here a wrong shape is an error, unlike for the countries or cities. The reply has status 200, so
// the failure is a PlainError with the service's own sentence, not an HttpError with a status.
void TestCustomerServices::customerHistoryNeedsAList()
{
    h.reset();
    h.reply("GET", "/api/clientes/3/history", 200, j(R"({"data": []})"));
    ClientesService service(h.client);
    QCOMPARE(describe(failureIn(service.listarHistorial(QStringLiteral("3")))),
        QStringLiteral("PlainError: Respuesta inválida del servidor"));
}

void TestCustomerServices::pointsSettingsNeverFail()
{
    PuntosService service(h.client);
    h.reset();
    // A list comes back untouched even though the fallback is an object: reading the settings does
    // not check the shape of a successful reply.
    h.reply("GET", "/api/puntos/configuracion", 200, j(R"([{"id": 1, "valor_punto": 2}])"));
    QCOMPARE(show(runTask(service.getConfiguracion())), QStringLiteral(R"([{"id":1,"valor_punto":2}])"));
    // The second reply to the same route takes over from the first. Its body is a well-formed
    // object, but the 503 decides, so the result is {} and not {"id":1}.
    h.reply("GET", "/api/puntos/configuracion", 503, j(R"({"id": 1})"));
    QCOMPARE(show(runTask(service.getConfiguracion())), QStringLiteral("{}"));
    // Saving is not softened as reading is. The failure uses the general sentence with the status,
    // and the backend's "x" does not appear in it, unlike the writes of returns below.
    h.reply("POST", "/api/puntos/update/1", 422, j(R"({"message": "x"})"));
    QCOMPARE(describe(failureIn(service.updateConfiguracion(1, Json::object()))),
        QStringLiteral("HttpError 422: El servidor respondió con el estado HTTP 422."));
}

// Fixes how the sentence of a refused write is chosen. The outcome column holds either the reply's
// JSON text or the described failure, so one comparison serves both kinds of row.
void TestCustomerServices::returnWritesRaiseTheServerWords_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("created") << "crear" << 201 << R"({"data": {"id": 9}})"
                             << R"({"data":{"id":9}})";
    // The message is present but empty, so it does not count and the search goes on to "errors".
    // Of its two fields the first one is used, and of that field's list the first text.
    QTest::newRow("first errors entry")
        << "crear" << 422 << R"({"message": "", "errors": {"detalles": ["Debe agregar un producto."], "x": ["y"]}})"
        << "HttpError 422: Debe agregar un producto.";
    QTest::newRow("empty body") << "crear" << 400 << ""
                                << "HttpError 400: No se pudo crear la devolución";
    // "error" wins although "message" also has text, and the spaces around " Sin saldo " are
    // trimmed off.
    QTest::newRow("error before message")
        << "crear" << 422 << R"({"message": "Datos inválidos", "error": " Sin saldo "})"
        << "HttpError 422: Sin saldo";
    QTest::newRow("message") << "crear" << 409 << R"({"message": "Ya existe"})"
                             << "HttpError 409: Ya existe";
    // A field's entry may be plain text instead of a list, and it is trimmed as well. The next two
    // rows hold nothing usable, an empty list and a body that is not an object, so the fallback
    // sentence is used.
    QTest::newRow("errors entry as text") << "crear" << 422 << R"({"errors": {"cliente_id": " Falta el cliente "}})"
                                          << "HttpError 422: Falta el cliente";
    QTest::newRow("errors entry an empty list") << "crear" << 422 << R"({"errors": {"cliente_id": []}})"
                                                << "HttpError 422: No se pudo crear la devolución";
    QTest::newRow("a list body") << "crear" << 422 << R"(["x"])"
                                 << "HttpError 422: No se pudo crear la devolución";
    // A 500 never reaches the search for a sentence: "Fallo" is ignored and the general text with
    // the status is raised.
    QTest::newRow("server error is the client's own") << "crear" << 500 << R"({"message": "Fallo"})"
                                                      << "HttpError 500: El servidor respondió con el estado HTTP 500.";
    // The fallback names the action, so editing and annulling each have their own wording. In the
    // last row a null "error" counts as absent.
    QTest::newRow("edit fallback") << "editar" << 404 << "{}"
                                   << "HttpError 404: No se pudo editar la devolución";
    QTest::newRow("annul fallback") << "anular" << 422 << R"({"error": null})"
                                    << "HttpError 422: No se pudo anular la devolución";
}

void TestCustomerServices::returnWritesRaiseTheServerWords()
{
    QFETCH(QString, write);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    // Any word other than "crear" or "editar" means annulling, here and in the lambda below. The
    // two choices must stay in step, or the call would go to a path with no scripted reply.
    const std::string path = write == QLatin1String("crear") ? "/api/devoluciones/store"
        : write == QLatin1String("editar")                   ? "/api/devoluciones/update/4"
                                                             : "/api/devoluciones/anular/4";
    h.reset();
    // Scripted as raw text because one row has an empty body, which is not valid JSON, and because
    // the raw reply is compared byte for byte further down.
    h.replyText("POST", path, status, body.toStdString());
    DevolucionesService service(h.client);
    const auto run = [&]() -> QCoro::Task<Json> {
        if (write == QLatin1String("crear"))
            return service.crearDevolucion(Json::object());
        if (write == QLatin1String("editar"))
            return service.editarDevolucion(4, Json::object());
        return service.anularDevolucion(4);
    };
    QString result;
    // Only HttpError is caught, so another exception type fails the test instead of being
    // compared. On success the catch is skipped and the result is the reply's JSON.
    try {
        result = show(runTask(run()));
    } catch (const HttpError &e) {
        result = describe(std::current_exception());
        // The refusal keeps the reply for whoever needs more than the sentence.
        QVERIFY(e.response().has_value());
        // This holds for every refused row, the 500 and the empty body included: a reply was
        // received, so the failure must carry it.
        QCOMPARE(e.kind(), HttpErrorKind::BadResponse);
        QCOMPARE(e.response()->raw, body.toUtf8());
    }
    QCOMPARE(result, outcome);
}

// A reply of the wrong shape turns into an empty list, but an error status still raises. Someone
// looking at an empty list can therefore trust that the request itself was answered with success.
void TestCustomerServices::returnLookupsSoftenOnlyTheShape()
{
    DevolucionesService service(h.client);
    h.reset();
    // Both bodies parse but miss the expected form: the sales are wrapped in "data" instead of
    // being a bare list, and "sucursales" holds an object instead of a list.
    h.reply("GET", "/api/devoluciones/ventas", 200, j(R"({"data": [{"id": 1}]})"));
    h.reply("GET", "/api/productos/foraneas", 200, j(R"({"sucursales": {"id": 1}})"));
    QCOMPARE(show(runTask(service.obtenerVentasCliente(2, QString(), 1))), QStringLiteral("[]"));
    QCOMPARE(show(runTask(service.obtenerSucursales())), QStringLiteral("[]"));
    // With a real list under "sucursales" the service strips the wrapper and returns the list
    // alone.
    h.reply("GET", "/api/productos/foraneas", 200, j(R"({"sucursales": [{"id": 1}]})"));
    QCOMPARE(show(runTask(service.obtenerSucursales())), QStringLiteral(R"([{"id":1}])"));
    h.reply("GET", "/api/devoluciones/ventas", 403, j("{}"));
    h.reply("GET", "/api/productos/foraneas", 500, j("{}"));
    QCOMPARE(describe(failureIn(service.obtenerVentasCliente(2, QString(), 1))),
        QStringLiteral("HttpError 403: El servidor respondió con el estado HTTP 403."));
    QVERIFY(failureIn(service.obtenerSucursales()));
}

// The line between answering and raising lies between 422 and 500: 404 and 422 come back as a
// reply marked refused, with the body kept, while 500 is raised.
void TestCustomerServices::supplyWritesKeepTheStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("success") << 201 << R"(201 success {"message":"hecho"})";
    QTest::newRow("refusal") << 422 << R"(422 refused {"message":"hecho"})";
    QTest::newRow("not found") << 404 << R"(404 refused {"message":"hecho"})";
    QTest::newRow("server error") << 500 << "HttpError 500: El servidor respondió con el estado HTTP 500.";
}

// A lenient write answers a refusal instead of failing, and says which it is.
void TestCustomerServices::supplyWritesKeepTheStatus()
{
    QFETCH(int, status);
    QFETCH(QString, outcome);
    InsumosService service(h.client);
    // Each route is written as "METHOD path" so that one string can script the reply and also name
    // the route in a failure.
    const std::vector<std::pair<std::string, std::function<QCoro::Task<ApiResponse>()>>> writes {
        { "POST /api/insumos/store", [&] { return service.crearInsumo(Json::object()); } },
        { "POST /api/insumos/update/3", [&] { return service.actualizarInsumo(3, Json::object()); } },
        { "DELETE /api/insumos/3", [&] { return service.eliminarInsumo(3); } },
        { "POST /api/insumos/registrar-uso", [&] { return service.registrarUsoInsumos(7, Json::array()); } },
        { "DELETE /api/insumos/uso/12", [&] { return service.eliminarUsoVenta(12); } },
    };
    for (const auto &[route, write] : writes) {
        h.reset();
        // Splits at the first space: in "DELETE /api/insumos/3" it is at position 6, which gives
        // "DELETE" and, from position 7, the path.
        const auto space = route.find(' ');
        h.reply(route.substr(0, space), route.substr(space + 1), status, j(R"({"message": "hecho"})"));
        QString result;
        try {
            const ApiResponse reply = runTask(write());
            // The last arg call fills %2 and %3 in one pass, so a percent sign in the body would
            // not be taken for a placeholder.
            result
                = QStringLiteral("%1 %2 %3")
                      .arg(reply.status)
                      .arg(reply.isSuccess() ? QStringLiteral("success") : QStringLiteral("refused"), show(reply.body));
        } catch (...) {
            result = describe(std::current_exception());
        }
        // Five routes share each row, so the message adds the route; the row's name alone would
        // not tell which write differed.
        QVERIFY2(result == outcome, qPrintable(QString::fromStdString(route) + QStringLiteral(": ") + result));
    }
}

void TestCustomerServices::tablesAndCombosReadTheirForms()
{
    MesasService mesas(h.client);
    CombosService combos(h.client);
    h.reset();
    // Tables must be a bare list. An object wrapped in "data" is softened to [], while the list
    // scripted next passes through.
    h.reply("GET", "/api/mesas", 200, j(R"({"data": {"id": 1}})"));
    QCOMPARE(show(runTask(mesas.obtenerMesas(QString()))), QStringLiteral("[]"));
    h.reply("GET", "/api/mesas", 200, j(R"([{"id": 1}])"));
    QCOMPARE(show(runTask(mesas.obtenerMesas(QString()))), QStringLiteral(R"([{"id":1}])"));

    // Combos are the opposite of tables: the list is taken out of "data" and "meta" is dropped.
    h.reply("GET", "/api/combos", 200, j(R"({"data": [{"id": 1}], "meta": {}})"));
    QCOMPARE(show(runTask(combos.listarCombos())), QStringLiteral(R"([{"id":1}])"));
    // Single combos are strict about the type. A list, or the bare JSON string in the next reply,
    // raises a TypeFailure even though the status is 200.
    h.reply("GET", "/api/combos/1", 200, j(R"([{"id": 1}])"));
    QCOMPARE(describe(failureIn(combos.obtenerCombo(1))), QStringLiteral("TypeFailure: Expected an object, got array"));
    h.reply("POST", "/api/combos/store", 200, j(R"("creado")"));
    QCOMPARE(describe(failureIn(combos.crearCombo(Json::object()))),
        QStringLiteral("TypeFailure: Expected an object, got string"));
    // A delete answered with no body at all gives {}, so the caller gets an object either way; a
    // body that is present is returned as it is.
    h.replyText("DELETE", "/api/combos/1", 200, "");
    QCOMPARE(show(runTask(combos.eliminarCombo(1))), QStringLiteral("{}"));
    h.reply("DELETE", "/api/combos/1", 200, j(R"({"message": "Combo eliminado"})"));
    QCOMPARE(show(runTask(combos.eliminarCombo(1))), QStringLiteral(R"({"message":"Combo eliminado"})"));
    // A table keeps the open sale that sits at it, as the backend nests it.
    h.reply("GET", "/api/mesas", 200, j(R"([{"id": 1, "nombre": "Mesa 1", "venta_abierta": {"id": 3, "total": 90}}])"));
    QCOMPARE(show(runTask(mesas.obtenerMesas(QStringLiteral("Mesa 1")))[0]["venta_abierta"]),
        QStringLiteral(R"({"id":3,"total":90})"));
}

void TestCustomerServices::createsAndAnnulsAReturnWithOneRequestEach()
{
    h.reset();
    DevolucionesService service(h.client);
    const Json devolucion = j(R"({"sucursal_id": 1, "cliente_id": 2, "fecha": "2024-03-07",
        "motivo": "Producto dañado", "notas": null,
        "detalles": [{"producto_id": 8, "cantidad": 1, "monto_saldo": 60.0, "observacion": "Golpeado"}]})");
    h.reply("POST", "/api/devoluciones/store", 201, j(R"({"message": "Devolución registrada", "data": {"id": 5}})"));
    const Json created = runTask(service.crearDevolucion(devolucion));
    // Compares the body that was actually sent with the caller's document, nulls and nested lines
    // included.
    QCOMPARE(*h.last().json(), devolucion);
    // The expected text has "message" before "data", as the reply did, so the order of the keys
    // has to survive parsing and printing.
    QCOMPARE(show(created), QStringLiteral(R"({"message":"Devolución registrada","data":{"id":5}})"));

    // The second annulment is refused in the backend's words; neither is sent again.
    h.backend.replyOnce("POST", "/api/devoluciones/anular/5", 200, j(R"({"message": "Devolución anulada"})"));
    // One-time replies are used up in the order they were queued, so the first annulment gets the
    // 200 and the second the 422. Swapping the two would swap the outcomes checked below.
    h.backend.replyOnce(
        "POST", "/api/devoluciones/anular/5", 422, j(R"({"message": "La devolución ya está anulada."})"));
    QCOMPARE(show(runTask(service.anularDevolucion(5))), QStringLiteral(R"({"message":"Devolución anulada"})"));
    QCOMPARE(describe(failureIn(service.anularDevolucion(5))),
        QStringLiteral("HttpError 422: La devolución ya está anulada."));
    // One creation and two annulments were called since the reset, and the counts match exactly. A
    // retry after the 422 would make the second count 3.
    QCOMPARE(h.requestsTo("POST", "/api/devoluciones/store"), 1);
    QCOMPARE(h.requestsTo("POST", "/api/devoluciones/anular/5"), 2);
}

void TestCustomerServices::readsTheSuppliesHandedOutWithASale()
{
    h.reset();
    InsumosService service(h.client);
    const Json history = j(R"({"venta_id": 1, "insumos_entregados": [{"id_insumo_venta": 40, "id_insumo": 2,
        "cantidad": 3, "nombre": "Servilletas"}]})");
    h.reply("GET", "/api/insumos/historial/1", 200, history);
    // The whole document comes back, with "venta_id" and the list still under
    // "insumos_entregados"; the service does not unwrap it.
    QCOMPARE(runTask(service.historialVenta(1)), history);
    // A refusal of a hand-out carries the backend's words for the screen to say.
    h.reply("POST", "/api/insumos/registrar-uso", 422,
        j(R"({"message": "Stock insuficiente de Contenedor para llevar."})"));
    // No exception is expected here: the 422 arrives as an ordinary reply, so a caller has to test
    // isSuccess before treating the supplies as handed out.
    const ApiResponse tooMany = runTask(service.registrarUsoInsumos(
        1, j(R"([{"id_insumo": 3, "cantidad": 100000, "nombre": "Contenedor", "unidad_medida": "und"}])")));
    QCOMPARE(tooMany.status, 422);
    QVERIFY(!tooMany.isSuccess());
    // The value is a JSON string, so its printed form includes the quotation marks.
    QCOMPARE(show(tooMany.body["message"]), QStringLiteral("\"Stock insuficiente de Contenedor para llevar.\""));
    QCOMPARE(h.requestsTo("POST", "/api/insumos/registrar-uso"), 1);
}

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in a source file, so its generated .moc has to be included in
// that same file, after the class definition.
MARVA_TEST_GUILESS_MAIN(TestCustomerServices)
#include "test_customer_services.moc"
