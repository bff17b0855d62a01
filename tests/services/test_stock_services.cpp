// Requests and replies of the ingredient, operative-inventory, transfer and
// damaged-stock services against the fake backend's scripted replies.
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include "services/damaged_stock_service.h"
#include "services/ingredientes_service.h"
#include "services/inventario_operativo_service.h"
#include "services/transferencia_inventario_service.h"

#include <QTest>

namespace {

// Checks what the four stock services send and how they read the replies, all against one fake
// backend. A table of cases pins each call's method, path, query and body, and one data-driven
// test walks it by index. The other tests script a reply, run the call to its end and compare the
// result or the failure text, or use sent() to look at the form parts that were posted. The
// services are built once after signing in and shared, while the backend is reset before each
// test.
const std::vector<RequestCase> &stockRequestCases()
{
    using I = IngredientesService;
    using O = InventarioOperativoService;
    using T = TransferenciaInventarioService;
    using D = DamagedStockService;
    // Built on first use and then shared, so an index means the same case in the data function and
    // in the test. The word "all" is not treated alike across the services: the ingredient list
    // sends it for the branch but drops it for the kind, the operative list drops it for branch
    // and category, and the damaged list sends it and drops empty filters instead. Searches differ
    // too: the ingredient and operative lists send the text as typed, while the transfer list
    // trims it and drops a blank one.
    static const std::vector<RequestCase> cases {
        { "ingredient list, kind all, default size",
            sends<I>([](I &s) { return s.obtenerIngredientes(2, "all", "all"); }), "GET", "/api/ingredientes",
            { { "page", "2" }, { "sucursal", "all" }, { "per_page", "20" } }, std::nullopt },
        { "ingredient list, empty kind and a search",
            sends<I>([](I &s) { return s.obtenerIngredientes(1, "3", "", "  harina ", 500); }), "GET",
            "/api/ingredientes",
            { { "page", "1" }, { "sucursal", "3" }, { "busqueda", "  harina " }, { "tipo", "" },
                { "per_page", "500" } },
            std::nullopt },
        { "one ingredient", sends<I>([](I &s) { return s.obtenerIngrediente(3); }), "GET", "/api/ingredientes/3", {},
            std::nullopt },
        { "units", sends<I>([](I &s) { return s.obtenerUnidades(); }), "GET", "/api/ingredientes/unidades", {},
            std::nullopt, Json::array() },
        { "ingredient movements", sends<I>([](I &s) { return s.obtenerMovimientosIngrediente(1); }), "GET",
            "/api/ingredientes/1/movimientos", {}, std::nullopt },
        { "adjustment, blank detail",
            sends<I>([](I &s) { return s.ajustarStockIngrediente(1, 1, "entrada", 5, "Compra", "   "); }), "POST",
            "/api/ingredientes/1/ajustar-stock", {},
            j(R"({"sucursal_id":1,"tipo":"entrada","cantidad":5.0,"motivo":"Compra"})") },
        { "adjustment, detail kept untrimmed",
            sends<I>([](I &s) { return s.ajustarStockIngrediente(1, 1, "salida", 2.5, "Merma", " roto "); }), "POST",
            "/api/ingredientes/1/ajustar-stock", {},
            j(R"({"sucursal_id":1,"tipo":"salida","cantidad":2.5,"motivo":"Merma","detalle":" roto "})") },
        { "transfer without a date", sends<I>([](I &s) { return s.transferir(1, 1, 2, 3); }), "POST",
            "/api/ingredientes/transferir", {},
            j(R"({"ingrediente_id":1,"sucursal_origen_id":1,"sucursal_destino_id":2,"cantidad":3.0})") },
        { "transfer dated late in the evening",
            sends<I>([](I &s) { return s.transferir(1, 1, 2, 3, QDateTime(QDate(2025, 3, 4), QTime(23, 59))); }),
            "POST", "/api/ingredientes/transferir", {},
            j(R"({"ingrediente_id":1,"sucursal_origen_id":1,"sucursal_destino_id":2,"cantidad":3.0,"fecha":"2025-03-04"})") },
        { "production", sends<I>([](I &s) { return s.producir(3, 1, 2); }), "POST", "/api/ingredientes/producir/3", {},
            j(R"({"sucursal_id":1,"lotes":2.0})") },
        { "export, every filter", sends<I>([](I &s) { return s.obtenerIngredientesExport("masa", "all", "Simple"); }),
            "GET", "/api/ingredientes/export", { { "busqueda", "masa" }, { "sucursal", "all" }, { "tipo", "Simple" } },
            std::nullopt, Json::array() },
        { "export, kind all and no search", sends<I>([](I &s) { return s.obtenerIngredientesExport("", "", "all"); }),
            "GET", "/api/ingredientes/export", {}, std::nullopt, Json::array() },

        { "operative items, every filter at all",
            sends<O>([](O &s) { return s.obtenerItems("", "all", 1, false, "all"); }), "GET",
            "/api/inventario-operativo", { { "page", "1" } }, std::nullopt },
        { "operative items, filtered alerts", sends<O>([](O &s) { return s.obtenerItems("vaso ", "2", 3, true, "1"); }),
            "GET", "/api/inventario-operativo",
            { { "page", "3" }, { "busqueda", "vaso " }, { "categoria", "2" }, { "sucursal", "1" },
                { "solo_alertas", "true" } },
            std::nullopt },
        { "operative lookups", sends<O>([](O &s) { return s.obtenerForaneas(); }), "GET",
            "/api/inventario-operativo/foraneas", {}, std::nullopt },
        { "operative creation", sends<O>([](O &s) {
             // The caller's object is the whole body; the service adds no field of its own.
             return s.crearItem(Json { { "nombre", "Servilletas" } });
         }),
            "POST", "/api/inventario-operativo/store", {}, j(R"({"nombre":"Servilletas"})") },
        { "operative update", sends<O>([](O &s) {
             // An update is a POST to a path that carries the id, and the body holds just the
             // fields the caller gave.
             return s.actualizarItem(2, Json { { "activo", false } });
         }),
            "POST", "/api/inventario-operativo/update/2", {}, j(R"({"activo":false})") },
        { "operative deletion", sends<O>([](O &s) { return s.eliminarItem(9); }), "DELETE",
            "/api/inventario-operativo/9", {}, std::nullopt },
        { "operative movements", sends<O>([](O &s) { return s.obtenerMovimientos(1); }), "GET",
            "/api/inventario-operativo/1/movimientos", {}, std::nullopt },
        { "operative adjustment, detail trimmed",
            sends<O>([](O &s) { return s.ajustarStock(Json(4), "  semanal ", 1, "Reposición de stock", "entrada"); }),
            "POST", "/api/inventario-operativo/1/ajustar-stock", {},
            j(R"({"tipo":"entrada","cantidad":4,"motivo":"Reposición de stock","detalle":"semanal"})") },

        { "transfers, blank search", sends<T>([](T &s) { return s.obtenerTransferencias(2, "   "); }), "GET",
            "/api/transferencias-inventario", { { "page", "2" }, { "per_page", "20" } }, std::nullopt },
        { "transfers, search trimmed", sends<T>([](T &s) { return s.obtenerTransferencias(1, " TRF "); }), "GET",
            "/api/transferencias-inventario", { { "page", "1" }, { "per_page", "20" }, { "q", "TRF" } }, std::nullopt },
        { "bulk transfer", sends<T>([](T &s) {
             TransferenciaMasiva t;
             t.sucursalOrigenId = 1;
             t.sucursalDestinoId = 2;
             // One second past midnight, where the ingredient transfer above uses 23:59. Both must
             // send the day 2025-03-04, so a shift to another time zone on the way would show up
             // at one end of the day or the other.
             t.fecha = QDateTime(QDate(2025, 3, 4), QTime(0, 0, 1));
             // One row of kind, referenced id and quantity. The quantity 2 is written as the real
             // number 2.0.
             t.detalles = { { QStringLiteral("Producto"), 4, 2 } };
             return s.transferirMasivo(t.toJson());
         }),
            "POST", "/api/transferencias-inventario/masiva", {},
            j(R"({"sucursal_origen_id":1,"sucursal_destino_id":2,"fecha":"2025-03-04","detalles":[{"tipo":"Producto","referencia_id":4,"cantidad":2.0}]})") },
        { "transfer item search, empty text", sends<T>([](T &s) { return s.buscarProductos(2, ""); }), "GET",
            "/api/compras/productos", { { "sucursal_id", "2" }, { "q", "" } }, std::nullopt, Json::array() },
        { "transfer ingredient search", sends<T>([](T &s) { return s.buscarIngredientes(1, "har"); }), "GET",
            "/api/compras/ingredientes", { { "sucursal_id", "1" }, { "q", "har" } }, std::nullopt, Json::array() },
        { "transfer branches", sends<T>([](T &s) { return s.obtenerSucursales(); }), "GET", "/api/productos/foraneas",
            {}, std::nullopt },

        { "damaged list, the screen's defaults",
            sends<D>([](D &s) { return s.obtenerDamagedStock("", "all", "all", 1, "all", "all"); }), "GET",
            "/api/damaged-stock",
            { { "page", "1" }, { "per_page", "20" }, { "sucursal_id", "all" }, { "item_type", "all" },
                { "etapa", "all" }, { "resultado", "all" }, { "orden", "Fecha creado Desc" } },
            std::nullopt },
        { "damaged list, empty filters left out",
            sends<D>([](D &s) { return s.obtenerDamagedStock("jugo", "", "", 2, "", ""); }), "GET",
            "/api/damaged-stock",
            { { "page", "2" }, { "per_page", "20" }, { "busqueda", "jugo" }, { "orden", "Fecha creado Desc" } },
            std::nullopt },
        { "damaged record", sends<D>([](D &s) { return s.obtenerDamagedStockPorId(1); }), "GET", "/api/damaged-stock/1",
            {}, std::nullopt },
        { "quarantine entry", sends<D>([](D &s) {
             // The empty notes are part of the expected body: the service does not strip blank
             // values from an entry.
             return s.ingresarACuarentena(Json { { "item_id", 3 }, { "item_type", "PRODUCTO" }, { "cantidad", 1 },
                 { "sucursal_id", 1 }, { "etapa", "RECIBIDO" }, { "resultado", "PENDIENTE" }, { "notas", "" } });
         }),
            "POST", "/api/damaged-stock/ingresar", {},
            j(R"({"item_id":3,"item_type":"PRODUCTO","cantidad":1,"sucursal_id":1,"etapa":"RECIBIDO","resultado":"PENDIENTE","notas":""})") },
        { "damaged update", sends<D>([](D &s) {
             // The record's id goes into the path and not into the body, and fields left out by
             // the caller stay out of the request.
             return s.actualizarDamagedStock(1, Json { { "etapa", "EN_RECLAMO" }, { "notas", "x" } });
         }),
            "POST", "/api/damaged-stock/update/1", {}, j(R"({"etapa":"EN_RECLAMO","notas":"x"})") },
        { "resolution", sends<D>([](D &s) {
             // Resolving has a path of its own, apart from the update, and again the empty notes
             // are sent.
             return s.resolverStock(1, Json { { "resultado", "RECUPERADO" }, { "notas", "" } });
         }),
            "POST", "/api/damaged-stock/resolver/1", {}, j(R"({"resultado":"RECUPERADO","notas":""})") },
        { "damaged deletion", sends<D>([](D &s) { return s.eliminarDamagedStock(7); }), "DELETE",
            "/api/damaged-stock/7", {}, std::nullopt },
        { "damaged product search", sends<D>([](D &s) { return s.buscarProductos(1, ""); }), "GET",
            "/api/damaged-stock/productos", { { "sucursal_id", "1" }, { "q", "" } }, std::nullopt, Json::array() },
        { "damaged ingredient search", sends<D>([](D &s) { return s.buscarIngredientes(2, "fri"); }), "GET",
            "/api/damaged-stock/ingredientes", { { "sucursal_id", "2" }, { "q", "fri" } }, std::nullopt,
            Json::array() },
        { "damaged branches", sends<D>([](D &s) { return s.obtenerSucursales(); }), "GET", "/api/productos/foraneas",
            {}, std::nullopt },
        { "report, supplier all",
            sends<D>([](D &s) { return s.obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "all"); }), "GET",
            "/api/damaged-stock/reporte-productos",
            { { "fecha_desde", "2024-03-01" }, { "fecha_hasta", "2024-03-31" } }, std::nullopt },
        { "report, one supplier",
            sends<D>([](D &s) { return s.obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "2"); }), "GET",
            "/api/damaged-stock/reporte-productos",
            { { "fecha_desde", "2024-03-01" }, { "fecha_hasta", "2024-03-31" }, { "proveedor_id", "2" } },
            std::nullopt },
    };
    return cases;
}

} // namespace

class TestStockServices : public QObject {
    Q_OBJECT

    Testbed h;
    // The services are held by pointer because they are made from the signed-in client, which is
    // ready only once initTestCase has run.
    std::unique_ptr<IngredientesService> ingredientes;
    std::unique_ptr<InventarioOperativoService> operativo;
    std::unique_ptr<TransferenciaInventarioService> transferencias;
    std::unique_ptr<DamagedStockService> damaged;

    // Runs a write whose reply is scripted as a plain success and gives the request it sent.
    template<typename T> FakeBackend::RecordedRequest sent(const std::string &path, QCoro::Task<T> task)
    {
        // Clears what earlier calls left, so a test can use this helper several times and each
        // result belongs to its own call.
        h.reset();
        // Scripted for POST, which the updates use as well as the creations. The empty object is
        // enough of a reply for these writes to succeed.
        h.reply("POST", path, 200, Json::object());
        // The result is dropped, as the request is what matters here, but the task has to finish
        // before last() can be read.
        runTask(std::move(task));
        return h.last();
    }

private slots:
    void initTestCase()
    {
        // If signing in fails, Qt Test runs none of the test functions, so none of them meets a
        // service pointer that was not filled.
        QVERIFY(h.signInAs("admin"));
        ingredientes = std::make_unique<IngredientesService>(h.client);
        operativo = std::make_unique<InventarioOperativoService>(h.client);
        transferencias = std::make_unique<TransferenciaInventarioService>(h.client);
        damaged = std::make_unique<DamagedStockService>(h.client);
    }
    // Runs before every test function and before every data row, so a reply scripted in one is not
    // met by the next.
    void init() { h.reset(); }

    void sendsEachRequestInItsShape_data()
    {
        // The column holds an index and not the case itself; the test fetches the case, with its
        // call, from the shared list again.
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < stockRequestCases().size(); ++i)
            QTest::newRow(stockRequestCases()[i].name) << int(i);
    }
    void sendsEachRequestInItsShape()
    {
        QFETCH(int, index);
        checkRequestCase(h, stockRequestCases()[size_t(index)]);
    }

    void postsASimpleIngredientWithRealQuantities();
    void leavesTheBranchFieldsOutOfACompositeWithoutBranch();
    void numbersUpdatedComponentsWithoutGaps();
    void postsTheOneBranchFormsAsUpdates();
    void writesTinyAndHugeQuantitiesInTheExponentForm();
    void turnsABareIngredientListIntoThePageAsked();
    void refusesAnIngredientListThatIsNeitherObjectNorList();
    void readsOperativeItemsWithATotalThatStaysZero();
    void reportsAnUnexpectedIngredientReplyAsInvalid();
    void givesEmptyUnitsOnAnyFailure();
    void findsTheExportListInsideOrAsTheBody();
    void readsBranchesFromTheProductLookups();
    void encodesTheLotCodeOfABatch();
    void returnsARefusedQuarantineEntryWithItsStatus();
    void failsAQuarantineEntryOnAServerError();
    void returnsEachRefusedWriteWithTheBackendsWords();
    void failsAReportThatIsNotAnObject();
};

// Follows typed text into the form: the name is trimmed, a whole number gains a decimal part, and
// a decimal comma becomes a point.
void TestStockServices::postsASimpleIngredientWithRealQuantities()
{
    auto r = sent("/api/ingredientes/store",
        ingredientes->agregarIngrediente(
            formularioIngredienteSimple(QStringLiteral(" Azúcar "), 2, 1, QStringLiteral("5"), QStringLiteral("2,5"))));
    QCOMPARE(r.method, std::string("POST"));
    // The comparison covers the order of the parts and leaves no room for an extra one. The outer
    // parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(partNames(r),
        (std::vector<std::string> { "nombre", "unidad_id", "tipo", "sucursal_id", "existencias", "stock_minimo" }));
    QCOMPARE(partValue(r, "nombre"), std::optional<std::string>("Azúcar"));
    QCOMPARE(partValue(r, "existencias"), std::optional<std::string>("5.0"));
    QCOMPARE(partValue(r, "stock_minimo"), std::optional<std::string>("2.5"));

    // The three ways a value can be missing differ. A unit that was not chosen is sent as an empty
    // part, an unreadable stock becomes 0.0, and a blank minimum is left out of the form.
    r = sent("/api/ingredientes/store",
        ingredientes->agregarIngrediente(formularioIngredienteSimple(
            QStringLiteral("Sal"), std::nullopt, 1, QStringLiteral("mucho"), QStringLiteral(" "))));
    QCOMPARE(partValue(r, "unidad_id"), std::optional<std::string>(""));
    QCOMPARE(partValue(r, "existencias"), std::optional<std::string>("0.0"));
    QVERIFY(!partValue(r, "stock_minimo"));
}

// The lot size and the minimum belong to a branch. Without one they are dropped together with the
// branch field, although the user filled both in.
void TestStockServices::leavesTheBranchFieldsOutOfACompositeWithoutBranch()
{
    const QList<ComponenteIngrediente> rows { { 1, QStringLiteral("0.25") }, { 2, QStringLiteral("1") } };
    auto r = sent("/api/ingredientes/store",
        ingredientes->agregarIngrediente(formularioIngredienteCompuesto(
            QStringLiteral("Relleno"), 1, rows, std::nullopt, QStringLiteral("10"), QStringLiteral("3"))));
    // Neither "10" nor "3" appears among the parts, because the branch was not given.
    QCOMPARE(partNames(r),
        (std::vector<std::string> { "nombre", "unidad_id", "tipo", "componentes[0][ingrediente_id]",
            "componentes[0][cantidad]", "componentes[1][ingrediente_id]", "componentes[1][cantidad]" }));
    QCOMPARE(partValue(r, "componentes[1][cantidad]"), std::optional<std::string>("1.0"));

    // The same rows with branch 2: the minimum is sent now, and the lot size stays out because it
    // is empty, not because of the branch.
    r = sent("/api/ingredientes/store",
        ingredientes->agregarIngrediente(
            formularioIngredienteCompuesto(QStringLiteral("Relleno"), 1, rows, 2, QString(), QStringLiteral("3"))));
    QCOMPARE(partValue(r, "sucursal_id"), std::optional<std::string>("2"));
    QVERIFY(!partValue(r, "cantidad_lote"));
    QCOMPARE(partValue(r, "stock_minimo"), std::optional<std::string>("3.0"));
}

void TestStockServices::numbersUpdatedComponentsWithoutGaps()
{
    // Four rows for the four ways an id can appear: under ingrediente_id, not at all, under
    // componente_id, and under id when ingrediente_id is null. The second row cannot name an
    // ingredient and is skipped.
    const Json rows = j(R"([{"ingrediente_id": 1, "cantidad": 2},
        {"nombre": "sin id", "cantidad": 9},
        {"componente_id": 5, "cantidad": "0,5"},
        {"id": 6, "ingrediente_id": null, "cantidad": 1.25}])");
    auto r = sent("/api/ingredientes/update/3",
        ingredientes->editarIngrediente(
            3, formularioActualizarIngrediente(QStringLiteral("Masa "), 1, QStringLiteral("Compuesto"), rows)));
    QCOMPARE(r.path, std::string("/api/ingredientes/update/3"));
    // The index counts the rows written and not the rows read: source rows 0, 2 and 3 become 0, 1
    // and 2. Numbering by source position would leave a gap at 1.
    QCOMPARE(partNames(r),
        (std::vector<std::string> { "nombre", "unidad_id", "tipo", "componentes[0][ingrediente_id]",
            "componentes[0][cantidad]", "componentes[1][ingrediente_id]", "componentes[1][cantidad]",
            "componentes[2][ingrediente_id]", "componentes[2][cantidad]" }));
    // The third source row, which took the place of the skipped one.
    QCOMPARE(partValue(r, "componentes[1][ingrediente_id]"), std::optional<std::string>("5"));
    // The comma is also accepted in a quantity that arrives as JSON text, not just in one typed
    // into a field.
    QCOMPARE(partValue(r, "componentes[1][cantidad]"), std::optional<std::string>("0.5"));
    QCOMPARE(partValue(r, "componentes[2][ingrediente_id]"), std::optional<std::string>("6"));

    // The same rows are passed with the kind Simple, and then none of them is sent: the kind
    // decides, not whether rows are present.
    r = sent("/api/ingredientes/update/1",
        ingredientes->editarIngrediente(
            1, formularioActualizarIngrediente(QStringLiteral("Harina"), 2, QStringLiteral("Simple"), rows)));
    QCOMPARE(partNames(r), (std::vector<std::string> { "nombre", "unidad_id", "tipo" }));
}

// A quantity goes from text to a number and back to text, so its printed form is the service's
// choice. The rows sit on both sides of each switch: 1e-7 takes the exponent and 1e-6 does not,
// 1e21 takes it and 1e20 does not. A number written out in full keeps its decimal part, hence the
// .0 after the twenty zeros.
void TestStockServices::writesTinyAndHugeQuantitiesInTheExponentForm()
{
    // The exponent has a sign and no padding ("1e-7", not "1e-07"), and
    // 1e-6 and 1e20 are still written out in full.
    const QList<QPair<QString, std::string>> cases { { QStringLiteral("0.0000001"), "1e-7" },
        { QStringLiteral("0,00000015"), "1.5e-7" }, { QStringLiteral("0.000001"), "0.000001" },
        { QStringLiteral("1e21"), "1e+21" }, { QStringLiteral("100000000000000000000"), "100000000000000000000.0" } };
    for (const auto &[typed, expected] : cases) {
        // Each round goes through sent(), which resets the backend, so the part read below comes
        // from this round's request.
        const auto r
            = sent("/api/ingredientes/update/1", ingredientes->editarIngrediente(1, formularioStockMinimo(2, typed)));
        QCOMPARE(partValue(r, "stock_minimo"), std::optional<std::string>(expected));
    }
}

// These forms change one setting of one branch. They post to the same update path as the full form
// but carry just the branch and that setting, so the name, unit and kind are not sent along.
void TestStockServices::postsTheOneBranchFormsAsUpdates()
{
    auto r = sent("/api/ingredientes/update/1",
        ingredientes->editarIngrediente(1, formularioStockMinimo(2, QStringLiteral("4"))));
    QCOMPARE(partNames(r), (std::vector<std::string> { "sucursal_id", "stock_minimo" }));
    QCOMPARE(partValue(r, "stock_minimo"), std::optional<std::string>("4.0"));
    // The lot size goes under its own name, and the minimum is absent, so setting one does not
    // send a value for the other.
    r = sent("/api/ingredientes/update/1",
        ingredientes->editarIngrediente(1, formularioCantidadLote(2, QStringLiteral("12.5"))));
    QCOMPARE(partNames(r), (std::vector<std::string> { "sucursal_id", "cantidad_lote" }));
    QCOMPARE(partValue(r, "cantidad_lote"), std::optional<std::string>("12.5"));
}

// A reply that is a plain list is wrapped into a page. The current page is the one asked for, here
// 2, the last page is 1, and the total is the number of items received.
void TestStockServices::turnsABareIngredientListIntoThePageAsked()
{
    h.reply("GET", "/api/ingredientes", 200, Json::array({ Json { { "id", 1 } }, Json { { "id", 2 } } }));
    const Json page = runTask(ingredientes->obtenerIngredientes(2, "all", "all"));
    QCOMPARE(compact(page),
        QStringLiteral(R"({"data":[{"id":1},{"id":2}],"meta":{"current_page":2,"last_page":1,"total":2}})"));
}

// A text with status 200 is valid JSON but neither a page nor a list, and the call must fail
// instead of showing an empty list.
void TestStockServices::refusesAnIngredientListThatIsNeitherObjectNorList()
{
    h.replyText("GET", "/api/ingredientes", 200, "\"mantenimiento\"");
    // Just the start of the failure is compared, so the rest of its wording may change freely.
    QVERIFY(failureOf(ingredientes->obtenerIngredientes(1, "all", "all")).startsWith(QStringLiteral("TypeError")));
}

// The operative list wraps a bare list as the ingredient list does, but it differs in two ways
// that callers see: the total stays 0, and a reply of the wrong kind gives an empty page instead
// of a failure.
void TestStockServices::readsOperativeItemsWithATotalThatStaysZero()
{
    // Four items arrive and the total is still 0, so a screen cannot rely on it to tell whether
    // there are rows.
    h.reply("GET", "/api/inventario-operativo", 200, Json::array({ 1, 2, 3, 4 }));
    QCOMPARE(compact(runTask(operativo->obtenerItems("", "all", 2, false, "all"))),
        QStringLiteral(R"({"data":[1,2,3,4],"meta":{"current_page":2,"last_page":1,"total":0}})"));
    // Valid JSON text, but not a page: the data comes back empty with the page number that was
    // asked for.
    h.replyText("GET", "/api/inventario-operativo", 200, "\"texto\"");
    QCOMPARE(compact(runTask(operativo->obtenerItems("", "all", 1, false, "all"))),
        QStringLiteral(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
    // The backend's own page passes unchanged ("per_page" is only in its meta).
    const Json own
        = j(R"({"data": [{"id": 1}], "meta": {"current_page": 1, "last_page": 3, "per_page": 15, "total": 31}})");
    h.reply("GET", "/api/inventario-operativo", 200, own);
    // Compared as a value and not as text, so the order of the keys plays no part.
    QCOMPARE(runTask(operativo->obtenerItems("", "all", 1, false, "all")), own);
}

// Both calls expect an object. An empty list and a bare text each lead to the same failure,
// although the status is 200.
void TestStockServices::reportsAnUnexpectedIngredientReplyAsInvalid()
{
    h.reply("GET", "/api/ingredientes/1/movimientos", 200, Json::array());
    // The whole text is compared, letter for letter, so any change in the service's wording has to
    // be made here too.
    QCOMPARE(failureOf(ingredientes->obtenerMovimientosIngrediente(1)),
        QStringLiteral("Exception: Respuesta invalida del servidor"));
    h.reply("POST", "/api/ingredientes/1/ajustar-stock", 200, Json("ok"));
    QCOMPARE(failureOf(ingredientes->ajustarStockIngrediente(1, 1, "entrada", 1, "m", "")),
        QStringLiteral("Exception: Respuesta invalida del servidor"));
}

// The units call does not fail: an error status and a reply of the wrong shape both end as an
// empty list. The caller therefore cannot tell a broken backend from one without units.
void TestStockServices::givesEmptyUnitsOnAnyFailure()
{
    h.reply("GET", "/api/ingredientes/unidades", 200, j(R"([{"id": 1, "nombre": "Kilogramo"}, {"id": 2}])"));
    QCOMPARE(compact(runTask(ingredientes->obtenerUnidades())),
        QStringLiteral(R"([{"id":1,"nombre":"Kilogramo"},{"id":2}])"));
    h.reply("GET", "/api/ingredientes/unidades", 500, Json { { "message", "caído" } });
    QCOMPARE(compact(runTask(ingredientes->obtenerUnidades())), QStringLiteral("[]"));
    // The list is not looked for under "data"; a body that is not itself a list counts as no
    // units.
    h.reply("GET", "/api/ingredientes/unidades", 200, Json { { "data", Json::array({ 1 }) } });
    QCOMPARE(compact(runTask(ingredientes->obtenerUnidades())), QStringLiteral("[]"));
}

// The export list may be the body itself or sit under the key "ingredientes". The total beside it
// is not passed on.
void TestStockServices::findsTheExportListInsideOrAsTheBody()
{
    h.reply("GET", "/api/ingredientes/export", 200, j(R"({"ingredientes": [{"id": 4}], "total": 1})"));
    QCOMPARE(compact(runTask(ingredientes->obtenerIngredientesExport("", "all", "Compuesto"))),
        QStringLiteral(R"([{"id":4}])"));
    h.reply("GET", "/api/ingredientes/export", 200, Json::array({ 7 }));
    QCOMPARE(compact(runTask(ingredientes->obtenerIngredientesExport("", "", ""))), QStringLiteral("[7]"));
    // A list under another key is not searched for, and the result is empty instead of a failure.
    h.reply("GET", "/api/ingredientes/export", 200, Json { { "data", Json::array({ 7 }) } });
    QCOMPARE(compact(runTask(ingredientes->obtenerIngredientesExport("", "", ""))), QStringLiteral("[]"));
}

// Neither service has a branch call of its own here: both ask for the product lookups and take the
// "sucursales" list out of the reply.
void TestStockServices::readsBranchesFromTheProductLookups()
{
    h.reply("GET", "/api/productos/foraneas", 200, j(R"({"categorias": [], "sucursales": [{"id": 1}, {"id": 2}]})"));
    QCOMPARE(compact(runTask(transferencias->obtenerSucursales())), QStringLiteral(R"([{"id":1},{"id":2}])"));
    QCOMPARE(compact(runTask(damaged->obtenerSucursales())), QStringLiteral(R"([{"id":1},{"id":2}])"));
    // A body that is a list has no "sucursales" key to read, so the result is empty even though
    // the items look like branches.
    h.reply("GET", "/api/productos/foraneas", 200, Json::array({ Json { { "id", 1 } } }));
    QCOMPARE(compact(runTask(damaged->obtenerSucursales())), QStringLiteral("[]"));
    // The key is there but holds a text, and that is not passed on as if it were a list.
    h.reply("GET", "/api/productos/foraneas", 200, Json { { "sucursales", "ninguna" } });
    QCOMPARE(compact(runTask(transferencias->obtenerSucursales())), QStringLiteral("[]"));
}

void TestStockServices::encodesTheLotCodeOfABatch()
{
    h.reply("GET", "/api/transferencias-inventario/TRF-1", 200, j(R"({"lote": "TRF-1", "detalles": []})"));
    QCOMPARE(runTask(transferencias->obtenerTransferencia("TRF-1"))["lote"], Json("TRF-1"));
    // Unencoded, "?" and "#" would cut the path; "/" would add a segment.
    h.reply("GET", "/api/transferencias-inventario/L 1/2?x#y", 200, j(R"({"lote": "L 1/2?x#y"})"));
    QCOMPARE(runTask(transferencias->obtenerTransferencia("L 1/2?x#y"))["lote"], Json("L 1/2?x#y"));
    // The recorded path equals the raw code, so the space, slash, question mark and hash all
    // arrived as parts of the path.
    QCOMPARE(h.last().path, std::string("/api/transferencias-inventario/L 1/2?x#y"));
    // Had the question mark gone out bare, "x" would show up here as the query.
    QCOMPARE(h.last().rawQuery, std::string());
    // A batch has to be an object, so an empty list is a failure and not a batch without details.
    h.reply("GET", "/api/transferencias-inventario/TRF-1", 200, Json::array());
    QVERIFY(failureOf(transferencias->obtenerTransferencia("TRF-1")).startsWith(QStringLiteral("TypeError")));
}

void TestStockServices::returnsARefusedQuarantineEntryWithItsStatus()
{
    // A refusal is the caller's to word: it comes back with its status and
    // the backend's words, sent once.
    h.reply("POST", "/api/damaged-stock/ingresar", 422, j(R"({"message": "Cantidad no válida."})"));
    // Status 422 comes back as an ordinary response and raises nothing, so the caller has to check
    // isSuccess() before it treats the entry as stored.
    const ApiResponse refused = runTask(damaged->ingresarACuarentena(Json { { "item_id", 3 }, { "cantidad", 0 } }));
    QCOMPARE(refused.status, 422);
    QVERIFY(!refused.isSuccess());
    QCOMPARE(refused.body["message"], Json("Cantidad no válida."));
    // A single request shows that the refusal was not answered with another attempt, which for an
    // entry could otherwise store the goods twice.
    QCOMPARE(h.requestsTo("POST", "/api/damaged-stock/ingresar"), 1);

    h.reply("POST", "/api/damaged-stock/ingresar", 201, j(R"({"data": {"id": 9, "etapa": "RECIBIDO"}})"));
    const ApiResponse stored = runTask(damaged->ingresarACuarentena(Json { { "item_id", 3 }, { "cantidad", 1.5 } }));
    // Success is not tied to status 200: a creation answered with 201 counts as well, and its body
    // is handed over whole.
    QCOMPARE(stored.status, 201);
    QVERIFY(stored.isSuccess());
    QCOMPARE(stored.body["data"]["id"], Json(9));
}

// The other half of the contract: status 500 is raised as a failure and not returned as a
// response. A caller needs both paths, a check of the response for refusals and a handler for
// errors like this one.
void TestStockServices::failsAQuarantineEntryOnAServerError()
{
    h.reply("POST", "/api/damaged-stock/ingresar", 500, Json { { "message", "Server Error" } });
    QVERIFY(failureOf(damaged->ingresarACuarentena(Json::object())).startsWith(QStringLiteral("HttpError")));
}

// Covers the update, the resolution and the deletion together, since a screen words the refusal of
// each in the same way from the response it gets.
void TestStockServices::returnsEachRefusedWriteWithTheBackendsWords()
{
    // A finished record refuses every write: each refusal reaches the caller
    // with the backend's words, and no write is sent twice.
    const Json finished = j(R"({"message": "El registro ya fue resuelto."})");
    h.reply("POST", "/api/damaged-stock/update/2", 422, finished);
    h.reply("POST", "/api/damaged-stock/resolver/2", 422, finished);
    h.reply("DELETE", "/api/damaged-stock/2", 422, finished);
    // Each call runs to its end before the next starts, and the backend is not reset in between,
    // so the counts below cover all three.
    const ApiResponse update = runTask(damaged->actualizarDamagedStock(2, Json { { "etapa", "RECIBIDO" } }));
    const ApiResponse resolution = runTask(damaged->resolverStock(2, Json { { "resultado", "RECUPERADO" } }));
    const ApiResponse deletion = runTask(damaged->eliminarDamagedStock(2));
    // Goes through pointers so that the three named responses get the same checks without being
    // copied.
    for (const ApiResponse *reply : { &update, &resolution, &deletion }) {
        QCOMPARE(reply->status, 422);
        QVERIFY(!reply->isSuccess());
        QCOMPARE(reply->body, finished);
    }
    QCOMPARE(h.requestsTo("POST", "/api/damaged-stock/update/2"), 1);
    QCOMPARE(h.requestsTo("POST", "/api/damaged-stock/resolver/2"), 1);
    // The deletion is counted by its own method and path, since it shares neither with the two
    // POST requests.
    QCOMPARE(h.requestsTo("DELETE", "/api/damaged-stock/2"), 1);
}

// The report is passed on as it came when it is an object, even with no items in it. Any totals
// shown are therefore the backend's own and not worked out here.
void TestStockServices::failsAReportThatIsNotAnObject()
{
    h.reply(
        "GET", "/api/damaged-stock/reporte-productos", 200, j(R"({"resumen": {"total_registros": 2}, "items": []})"));
    // The report call is given "all" as the supplier, and no filter goes out for it; the table of
    // cases pins that part.
    const Json report = runTask(damaged->obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "all"));
    QCOMPARE(compact(report), QStringLiteral(R"({"resumen":{"total_registros":2},"items":[]})"));
    // An empty list is not read as an empty report: the call fails with words of its own, which
    // name the report, unlike the general text of the ingredient calls.
    h.reply("GET", "/api/damaged-stock/reporte-productos", 200, Json::array());
    QCOMPARE(failureOf(damaged->obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "all")),
        QStringLiteral("Exception: Respuesta inválida del reporte de inventario dañado"));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestStockServices)
#include "test_stock_services.moc"
