// Requests and replies of the ingredient, operative-inventory, transfer and
// damaged-stock services against the fake backend.
#include "stock_harness.h"
#include "support/json_text.h"

#include "services/damaged_stock_service.h"
#include "services/ingredientes_service.h"
#include "services/inventario_operativo_service.h"
#include "services/transferencia_inventario_service.h"

#include <QTest>

class TestStockServices : public QObject {
    Q_OBJECT

    StockHarness h;
    std::unique_ptr<IngredientesService> ingredientes;
    std::unique_ptr<InventarioOperativoService> operativo;
    std::unique_ptr<TransferenciaInventarioService> transferencias;
    std::unique_ptr<DamagedStockService> damaged;

private slots:
    void initTestCase()
    {
        QVERIFY(h.start());
        ingredientes = std::make_unique<IngredientesService>(h.client);
        operativo = std::make_unique<InventarioOperativoService>(h.client);
        transferencias = std::make_unique<TransferenciaInventarioService>(h.client);
        damaged = std::make_unique<DamagedStockService>(h.client);
    }
    void init() { h.reset(); }

    void sendsEachRequestInItsShape_data();
    void sendsEachRequestInItsShape() { checkShape(h); }

    void postsASimpleIngredientWithRealQuantities();
    void leavesTheBranchFieldsOutOfACompositeWithoutBranch();
    void numbersUpdatedComponentsWithoutGaps();
    void postsTheOneBranchFormsAsUpdates();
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
    void refusesToChangeAFinishedRecord();
    void failsAReportThatIsNotAnObject();
};

void TestStockServices::sendsEachRequestInItsShape_data()
{
    shapeColumns();
    const auto row = [](const char *name, Call call, const char *method, const char *path, const char *query,
                         const char *body = "") {
        QTest::newRow(name) << call << QString::fromLatin1(method) << QString::fromLatin1(path)
                            << QString::fromUtf8(query) << QString::fromUtf8(body);
    };
    // The rows reach the services through the test object: they are made in initTestCase.
    auto *self = this;

    row(
        "ingredient list, kind all, default size",
        [self] { send(self->ingredientes->obtenerIngredientes(2, "all", "all")); }, "GET", "/api/ingredientes",
        "page=2&sucursal=all&per_page=20");
    row(
        "ingredient list, empty kind and a search",
        [self] { send(self->ingredientes->obtenerIngredientes(1, "3", "", "  harina ", 500)); }, "GET",
        "/api/ingredientes", "page=1&sucursal=3&busqueda=%20%20harina%20&tipo=&per_page=500");
    row(
        "one ingredient", [self] { send(self->ingredientes->obtenerIngrediente(3)); }, "GET", "/api/ingredientes/3",
        "");
    row(
        "units", [self] { send(self->ingredientes->obtenerUnidades()); }, "GET", "/api/ingredientes/unidades", "");
    row(
        "ingredient movements", [self] { send(self->ingredientes->obtenerMovimientosIngrediente(1)); }, "GET",
        "/api/ingredientes/1/movimientos", "");
    row(
        "adjustment, blank detail",
        [self] { send(self->ingredientes->ajustarStockIngrediente(1, 1, "entrada", 5, "Compra", "   ")); }, "POST",
        "/api/ingredientes/1/ajustar-stock", "",
        R"({"sucursal_id":1,"tipo":"entrada","cantidad":5.0,"motivo":"Compra"})");
    row(
        "adjustment, detail kept untrimmed",
        [self] { send(self->ingredientes->ajustarStockIngrediente(1, 1, "salida", 2.5, "Merma", " roto ")); }, "POST",
        "/api/ingredientes/1/ajustar-stock", "",
        R"({"sucursal_id":1,"tipo":"salida","cantidad":2.5,"motivo":"Merma","detalle":" roto "})");
    row(
        "transfer without a date", [self] { send(self->ingredientes->transferir(1, 1, 2, 3)); }, "POST",
        "/api/ingredientes/transferir", "",
        R"({"ingrediente_id":1,"sucursal_origen_id":1,"sucursal_destino_id":2,"cantidad":3.0})");
    row(
        "transfer dated late in the evening",
        [self] { send(self->ingredientes->transferir(1, 1, 2, 3, QDateTime(QDate(2025, 3, 4), QTime(23, 59)))); },
        "POST", "/api/ingredientes/transferir", "",
        R"({"ingrediente_id":1,"sucursal_origen_id":1,"sucursal_destino_id":2,"cantidad":3.0,"fecha":"2025-03-04"})");
    row(
        "production", [self] { send(self->ingredientes->producir(3, 1, 2)); }, "POST", "/api/ingredientes/producir/3",
        "", R"({"sucursal_id":1,"lotes":2.0})");
    row(
        "export, every filter",
        [self] { send(self->ingredientes->obtenerIngredientesExport("masa", "all", "Simple")); }, "GET",
        "/api/ingredientes/export", "busqueda=masa&sucursal=all&tipo=Simple");
    row(
        "export, kind all and no search",
        [self] { send(self->ingredientes->obtenerIngredientesExport("", "", "all")); }, "GET",
        "/api/ingredientes/export", "");

    row(
        "operative items, every filter at all",
        [self] { send(self->operativo->obtenerItems("", "all", 1, false, "all")); }, "GET", "/api/inventario-operativo",
        "page=1");
    row(
        "operative items, filtered alerts", [self] { send(self->operativo->obtenerItems("vaso ", "2", 3, true, "1")); },
        "GET", "/api/inventario-operativo", "page=3&busqueda=vaso%20&categoria=2&sucursal=1&solo_alertas=true");
    row(
        "operative lookups", [self] { send(self->operativo->obtenerForaneas()); }, "GET",
        "/api/inventario-operativo/foraneas", "");
    row(
        "operative creation",
        [self] {
            send(self->operativo->crearItem(Json { { "nombre", "Servilletas" } }));
        },
        "POST", "/api/inventario-operativo/store", "", R"({"nombre":"Servilletas"})");
    row(
        "operative update",
        [self] {
            send(self->operativo->actualizarItem(2, Json { { "activo", false } }));
        },
        "POST", "/api/inventario-operativo/update/2", "", R"({"activo":false})");
    row(
        "operative deletion", [self] { send(self->operativo->eliminarItem(9)); }, "DELETE",
        "/api/inventario-operativo/9", "");
    row(
        "operative movements", [self] { send(self->operativo->obtenerMovimientos(1)); }, "GET",
        "/api/inventario-operativo/1/movimientos", "");
    row(
        "operative adjustment, detail trimmed",
        [self] { send(self->operativo->ajustarStock(Json(4), "  semanal ", 1, "Reposición de stock", "entrada")); },
        "POST", "/api/inventario-operativo/1/ajustar-stock", "",
        R"({"tipo":"entrada","cantidad":4,"motivo":"Reposición de stock","detalle":"semanal"})");

    row(
        "transfers, blank search", [self] { send(self->transferencias->obtenerTransferencias(2, "   ")); }, "GET",
        "/api/transferencias-inventario", "page=2&per_page=20");
    row(
        "transfers, search trimmed", [self] { send(self->transferencias->obtenerTransferencias(1, " TRF ")); }, "GET",
        "/api/transferencias-inventario", "page=1&per_page=20&q=TRF");
    row(
        "bulk transfer",
        [self] {
            TransferenciaMasiva t;
            t.sucursalOrigenId = 1;
            t.sucursalDestinoId = 2;
            t.fecha = QDateTime(QDate(2025, 3, 4), QTime(0, 0, 1));
            t.detalles = { { QStringLiteral("Producto"), 4, 2 } };
            send(self->transferencias->transferirMasivo(t.toJson()));
        },
        "POST", "/api/transferencias-inventario/masiva", "",
        R"({"sucursal_origen_id":1,"sucursal_destino_id":2,"fecha":"2025-03-04","detalles":[{"tipo":"Producto","referencia_id":4,"cantidad":2.0}]})");
    row(
        "transfer item search, empty text", [self] { send(self->transferencias->buscarProductos(2, "")); }, "GET",
        "/api/compras/productos", "sucursal_id=2&q=");
    row(
        "transfer ingredient search", [self] { send(self->transferencias->buscarIngredientes(1, "har")); }, "GET",
        "/api/compras/ingredientes", "sucursal_id=1&q=har");
    row(
        "transfer branches", [self] { send(self->transferencias->obtenerSucursales()); }, "GET",
        "/api/productos/foraneas", "");

    row(
        "damaged list, the screen's defaults",
        [self] { send(self->damaged->obtenerDamagedStock("", "all", "all", 1, "all", "all")); }, "GET",
        "/api/damaged-stock",
        "page=1&per_page=20&sucursal_id=all&item_type=all&etapa=all&resultado=all&orden=Fecha%20creado%20Desc");
    row(
        "damaged list, empty filters left out",
        [self] { send(self->damaged->obtenerDamagedStock("jugo", "", "", 2, "", "")); }, "GET", "/api/damaged-stock",
        "page=2&per_page=20&busqueda=jugo&orden=Fecha%20creado%20Desc");
    row(
        "damaged record", [self] { send(self->damaged->obtenerDamagedStockPorId(1)); }, "GET", "/api/damaged-stock/1",
        "");
    row(
        "quarantine entry",
        [self] {
            send(self->damaged->ingresarACuarentena(
                Json { { "item_id", 3 }, { "item_type", "PRODUCTO" }, { "cantidad", 1 }, { "sucursal_id", 1 },
                    { "etapa", "RECIBIDO" }, { "resultado", "PENDIENTE" }, { "notas", "" } }));
        },
        "POST", "/api/damaged-stock/ingresar", "",
        R"({"item_id":3,"item_type":"PRODUCTO","cantidad":1,"sucursal_id":1,"etapa":"RECIBIDO","resultado":"PENDIENTE","notas":""})");
    row(
        "damaged update",
        [self] {
            send(self->damaged->actualizarDamagedStock(1, Json { { "etapa", "EN_RECLAMO" }, { "notas", "x" } }));
        },
        "POST", "/api/damaged-stock/update/1", "", R"({"etapa":"EN_RECLAMO","notas":"x"})");
    row(
        "resolution",
        [self] {
            send(self->damaged->resolverStock(1, Json { { "resultado", "RECUPERADO" }, { "notas", "" } }));
        },
        "POST", "/api/damaged-stock/resolver/1", "", R"({"resultado":"RECUPERADO","notas":""})");
    row(
        "damaged deletion", [self] { send(self->damaged->eliminarDamagedStock(7)); }, "DELETE", "/api/damaged-stock/7",
        "");
    row(
        "damaged product search", [self] { send(self->damaged->buscarProductos(1, "")); }, "GET",
        "/api/damaged-stock/productos", "sucursal_id=1&q=");
    row(
        "damaged ingredient search", [self] { send(self->damaged->buscarIngredientes(2, "fri")); }, "GET",
        "/api/damaged-stock/ingredientes", "sucursal_id=2&q=fri");
    row(
        "damaged branches", [self] { send(self->damaged->obtenerSucursales()); }, "GET", "/api/productos/foraneas", "");
    row(
        "report, supplier all",
        [self] { send(self->damaged->obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "all")); }, "GET",
        "/api/damaged-stock/reporte-productos", "fecha_desde=2024-03-01&fecha_hasta=2024-03-31");
    row(
        "report, one supplier",
        [self] { send(self->damaged->obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "2")); }, "GET",
        "/api/damaged-stock/reporte-productos", "fecha_desde=2024-03-01&fecha_hasta=2024-03-31&proveedor_id=2");
}

void TestStockServices::postsASimpleIngredientWithRealQuantities()
{
    send(ingredientes->agregarIngrediente(
        formularioIngredienteSimple(QStringLiteral(" Azúcar "), 2, 1, QStringLiteral("5"), QStringLiteral("2,5"))));
    QCOMPARE(h.last().method, std::string("POST"));
    QCOMPARE(h.last().path, std::string("/api/ingredientes/store"));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> { "nombre", "unidad_id", "tipo", "sucursal_id", "existencias", "stock_minimo" }));
    QCOMPARE(h.part("nombre"), std::optional<std::string>("Azúcar"));
    QCOMPARE(h.part("existencias"), std::optional<std::string>("5.0"));
    QCOMPARE(h.part("stock_minimo"), std::optional<std::string>("2.5"));

    send(ingredientes->agregarIngrediente(formularioIngredienteSimple(
        QStringLiteral("Sal"), std::nullopt, 1, QStringLiteral("mucho"), QStringLiteral(" "))));
    QCOMPARE(h.part("unidad_id"), std::optional<std::string>(""));
    QCOMPARE(h.part("existencias"), std::optional<std::string>("0.0"));
    QVERIFY(!h.part("stock_minimo"));
}

void TestStockServices::leavesTheBranchFieldsOutOfACompositeWithoutBranch()
{
    const QList<ComponenteIngrediente> rows { { 1, QStringLiteral("0.25") }, { 2, QStringLiteral("1") } };
    send(ingredientes->agregarIngrediente(formularioIngredienteCompuesto(
        QStringLiteral("Relleno"), 1, rows, std::nullopt, QStringLiteral("10"), QStringLiteral("3"))));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> { "nombre", "unidad_id", "tipo", "componentes[0][ingrediente_id]",
            "componentes[0][cantidad]", "componentes[1][ingrediente_id]", "componentes[1][cantidad]" }));
    QCOMPARE(h.part("componentes[1][cantidad]"), std::optional<std::string>("1.0"));

    send(ingredientes->agregarIngrediente(
        formularioIngredienteCompuesto(QStringLiteral("Relleno"), 1, rows, 2, QString(), QStringLiteral("3"))));
    QCOMPARE(h.part("sucursal_id"), std::optional<std::string>("2"));
    QVERIFY(!h.part("cantidad_lote"));
    QCOMPARE(h.part("stock_minimo"), std::optional<std::string>("3.0"));
}

void TestStockServices::numbersUpdatedComponentsWithoutGaps()
{
    const Json rows = j(R"([{"ingrediente_id": 1, "cantidad": 2},
        {"nombre": "sin id", "cantidad": 9},
        {"componente_id": 5, "cantidad": "0,5"},
        {"id": 6, "ingrediente_id": null, "cantidad": 1.25}])");
    send(ingredientes->editarIngrediente(
        3, formularioActualizarIngrediente(QStringLiteral("Masa "), 1, QStringLiteral("Compuesto"), rows)));
    QCOMPARE(h.last().path, std::string("/api/ingredientes/update/3"));
    QCOMPARE(h.partNames(),
        (std::vector<std::string> { "nombre", "unidad_id", "tipo", "componentes[0][ingrediente_id]",
            "componentes[0][cantidad]", "componentes[1][ingrediente_id]", "componentes[1][cantidad]",
            "componentes[2][ingrediente_id]", "componentes[2][cantidad]" }));
    QCOMPARE(h.part("componentes[1][ingrediente_id]"), std::optional<std::string>("5"));
    QCOMPARE(h.part("componentes[1][cantidad]"), std::optional<std::string>("0.5"));
    QCOMPARE(h.part("componentes[2][ingrediente_id]"), std::optional<std::string>("6"));

    send(ingredientes->editarIngrediente(
        1, formularioActualizarIngrediente(QStringLiteral("Harina"), 2, QStringLiteral("Simple"), rows)));
    QCOMPARE(h.partNames(), (std::vector<std::string> { "nombre", "unidad_id", "tipo" }));
}

void TestStockServices::postsTheOneBranchFormsAsUpdates()
{
    send(ingredientes->editarIngrediente(1, formularioStockMinimo(2, QStringLiteral("4"))));
    QCOMPARE(h.last().path, std::string("/api/ingredientes/update/1"));
    QCOMPARE(h.partNames(), (std::vector<std::string> { "sucursal_id", "stock_minimo" }));
    QCOMPARE(h.part("stock_minimo"), std::optional<std::string>("4.0"));
    send(ingredientes->editarIngrediente(1, formularioCantidadLote(2, QStringLiteral("12.5"))));
    QCOMPARE(h.partNames(), (std::vector<std::string> { "sucursal_id", "cantidad_lote" }));
    QCOMPARE(h.part("cantidad_lote"), std::optional<std::string>("12.5"));
}

void TestStockServices::turnsABareIngredientListIntoThePageAsked()
{
    h.reply("GET", "/api/ingredientes", 200, Json::array({ Json { { "id", 1 } }, Json { { "id", 2 } } }));
    const Json page = run(ingredientes->obtenerIngredientes(2, "all", "all"));
    QCOMPARE(compact(page),
        QStringLiteral(R"({"data":[{"id":1},{"id":2}],"meta":{"current_page":2,"last_page":1,"total":2}})"));
}

void TestStockServices::refusesAnIngredientListThatIsNeitherObjectNorList()
{
    h.replyText("GET", "/api/ingredientes", 200, "\"mantenimiento\"");
    QVERIFY(failureOf(ingredientes->obtenerIngredientes(1, "all", "all")).startsWith(QStringLiteral("TypeError")));
}

void TestStockServices::readsOperativeItemsWithATotalThatStaysZero()
{
    h.reply("GET", "/api/inventario-operativo", 200, Json::array({ 1, 2, 3, 4 }));
    QCOMPARE(compact(run(operativo->obtenerItems("", "all", 2, false, "all"))),
        QStringLiteral(R"({"data":[1,2,3,4],"meta":{"current_page":2,"last_page":1,"total":0}})"));
    h.replyText("GET", "/api/inventario-operativo", 200, "\"texto\"");
    QCOMPARE(compact(run(operativo->obtenerItems("", "all", 1, false, "all"))),
        QStringLiteral(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
    // The backend's own page passes unchanged ("per_page" is only in its meta).
    h.reset();
    const Json page = run(operativo->obtenerItems("", "all", 1, false, "all"));
    QVERIFY(page["meta"].contains("per_page"));
}

void TestStockServices::reportsAnUnexpectedIngredientReplyAsInvalid()
{
    h.reply("GET", "/api/ingredientes/1/movimientos", 200, Json::array());
    QCOMPARE(failureOf(ingredientes->obtenerMovimientosIngrediente(1)),
        QStringLiteral("Exception: Respuesta invalida del servidor"));
    h.reply("POST", "/api/ingredientes/1/ajustar-stock", 200, Json("ok"));
    QCOMPARE(failureOf(ingredientes->ajustarStockIngrediente(1, 1, "entrada", 1, "m", "")),
        QStringLiteral("Exception: Respuesta invalida del servidor"));
}

void TestStockServices::givesEmptyUnitsOnAnyFailure()
{
    h.reply("GET", "/api/ingredientes/unidades", 200, j(R"([{"id": 1, "nombre": "Kilogramo"}, {"id": 2}])"));
    QCOMPARE(
        compact(run(ingredientes->obtenerUnidades())), QStringLiteral(R"([{"id":1,"nombre":"Kilogramo"},{"id":2}])"));
    h.reply("GET", "/api/ingredientes/unidades", 500, Json { { "message", "caído" } });
    QCOMPARE(compact(run(ingredientes->obtenerUnidades())), QStringLiteral("[]"));
    h.reply("GET", "/api/ingredientes/unidades", 200, Json { { "data", Json::array({ 1 }) } });
    QCOMPARE(compact(run(ingredientes->obtenerUnidades())), QStringLiteral("[]"));
}

void TestStockServices::findsTheExportListInsideOrAsTheBody()
{
    h.reply("GET", "/api/ingredientes/export", 200, j(R"({"ingredientes": [{"id": 4}], "total": 1})"));
    QCOMPARE(
        compact(run(ingredientes->obtenerIngredientesExport("", "all", "Compuesto"))), QStringLiteral(R"([{"id":4}])"));
    h.reply("GET", "/api/ingredientes/export", 200, Json::array({ 7 }));
    QCOMPARE(compact(run(ingredientes->obtenerIngredientesExport("", "", ""))), QStringLiteral("[7]"));
    h.reply("GET", "/api/ingredientes/export", 200, Json { { "data", Json::array({ 7 }) } });
    QCOMPARE(compact(run(ingredientes->obtenerIngredientesExport("", "", ""))), QStringLiteral("[]"));
}

void TestStockServices::readsBranchesFromTheProductLookups()
{
    h.reply("GET", "/api/productos/foraneas", 200, j(R"({"categorias": [], "sucursales": [{"id": 1}, {"id": 2}]})"));
    QCOMPARE(compact(run(transferencias->obtenerSucursales())), QStringLiteral(R"([{"id":1},{"id":2}])"));
    QCOMPARE(compact(run(damaged->obtenerSucursales())), QStringLiteral(R"([{"id":1},{"id":2}])"));
    h.reply("GET", "/api/productos/foraneas", 200, Json::array({ Json { { "id", 1 } } }));
    QCOMPARE(compact(run(damaged->obtenerSucursales())), QStringLiteral("[]"));
    h.reply("GET", "/api/productos/foraneas", 200, Json { { "sucursales", "ninguna" } });
    QCOMPARE(compact(run(transferencias->obtenerSucursales())), QStringLiteral("[]"));
}

void TestStockServices::encodesTheLotCodeOfABatch()
{
    h.reply("GET", "/api/transferencias-inventario/TRF-1", 200, j(R"({"lote": "TRF-1", "detalles": []})"));
    QCOMPARE(run(transferencias->obtenerTransferencia("TRF-1"))["lote"], Json("TRF-1"));
    // Unencoded, "?" and "#" would cut the path; "/" would add a segment.
    h.reply("GET", "/api/transferencias-inventario/L 1/2?x#y", 200, j(R"({"lote": "L 1/2?x#y"})"));
    QCOMPARE(run(transferencias->obtenerTransferencia("L 1/2?x#y"))["lote"], Json("L 1/2?x#y"));
    QCOMPARE(h.last().path, std::string("/api/transferencias-inventario/L 1/2?x#y"));
    QCOMPARE(h.last().rawQuery, std::string());
    h.reply("GET", "/api/transferencias-inventario/TRF-1", 200, Json::array());
    QVERIFY(failureOf(transferencias->obtenerTransferencia("TRF-1")).startsWith(QStringLiteral("TypeError")));
}

void TestStockServices::returnsARefusedQuarantineEntryWithItsStatus()
{
    // A refusal is the caller's to word: it comes back with its status and
    // the backend's words, sent once.
    h.reply("POST", "/api/damaged-stock/ingresar", 422, j(R"({"message": "Cantidad no válida."})"));
    const ApiResponse refused = run(damaged->ingresarACuarentena(Json { { "item_id", 3 }, { "cantidad", 0 } }));
    QCOMPARE(refused.status, 422);
    QVERIFY(!refused.isSuccess());
    QCOMPARE(refused.body["message"], Json("Cantidad no válida."));
    QCOMPARE(h.requestsTo("POST", "/api/damaged-stock/ingresar"), 1);

    h.reply("POST", "/api/damaged-stock/ingresar", 201, j(R"({"data": {"id": 9, "etapa": "RECIBIDO"}})"));
    const ApiResponse stored = run(damaged->ingresarACuarentena(Json { { "item_id", 3 }, { "cantidad", 1.5 } }));
    QCOMPARE(stored.status, 201);
    QVERIFY(stored.isSuccess());
    QCOMPARE(stored.body["data"]["id"], Json(9));
}

void TestStockServices::failsAQuarantineEntryOnAServerError()
{
    h.reply("POST", "/api/damaged-stock/ingresar", 500, Json { { "message", "Server Error" } });
    QVERIFY(failureOf(damaged->ingresarACuarentena(Json::object())).startsWith(QStringLiteral("HttpError")));
}

void TestStockServices::refusesToChangeAFinishedRecord()
{
    // A finished record refuses every write: each refusal reaches the caller
    // with the backend's words, and no write is sent twice.
    const Json finished = j(R"({"message": "El registro ya fue resuelto."})");
    h.reply("POST", "/api/damaged-stock/update/2", 422, finished);
    h.reply("POST", "/api/damaged-stock/resolver/2", 422, finished);
    h.reply("DELETE", "/api/damaged-stock/2", 422, finished);
    const ApiResponse update = run(damaged->actualizarDamagedStock(2, Json { { "etapa", "RECIBIDO" } }));
    const ApiResponse resolution = run(damaged->resolverStock(2, Json { { "resultado", "RECUPERADO" } }));
    const ApiResponse deletion = run(damaged->eliminarDamagedStock(2));
    for (const ApiResponse *reply : { &update, &resolution, &deletion }) {
        QCOMPARE(reply->status, 422);
        QVERIFY(!reply->isSuccess());
        QCOMPARE(reply->body, finished);
    }
    QCOMPARE(h.requestsTo("POST", "/api/damaged-stock/update/2"), 1);
    QCOMPARE(h.requestsTo("POST", "/api/damaged-stock/resolver/2"), 1);
    QCOMPARE(h.requestsTo("DELETE", "/api/damaged-stock/2"), 1);
}

void TestStockServices::failsAReportThatIsNotAnObject()
{
    h.reply(
        "GET", "/api/damaged-stock/reporte-productos", 200, j(R"({"resumen": {"total_registros": 2}, "items": []})"));
    const Json report = run(damaged->obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "all"));
    QCOMPARE(compact(report), QStringLiteral(R"({"resumen":{"total_registros":2},"items":[]})"));
    h.reply("GET", "/api/damaged-stock/reporte-productos", 200, Json::array());
    QCOMPARE(failureOf(damaged->obtenerReporteProductosDanados("2024-03-01", "2024-03-31", "all")),
        QStringLiteral("Exception: Respuesta inválida del reporte de inventario dañado"));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestStockServices)
#include "test_stock_services.moc"
