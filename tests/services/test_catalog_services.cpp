/*
 * Checks the requests that the product, category, brand, unit, attribute and tax services send,
 * and what they make of the replies, with a Testbed standing in for the backend. A static table of
 * request cases drives one slot. The other slots register canned replies, run a service call and
 * compare its result, usually as text, so that a value and a failure can be expected in the same
 * way. All slots share one testbed, which is signed in once before the first of them, and those
 * that register replies themselves reset it first, so that request counts start from nothing.
 */
#include "services/atributos_service.h"
#include "services/categorias_service.h"
#include "services/impuestos_service.h"
#include "services/marcas_service.h"
#include "services/productos_service.h"
#include "services/unidades_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QTest>

namespace {

// Each row gives a name, the call, the verb, the path, the query items and the expected JSON body,
// with std::nullopt where no body is expected. An optional last field is the reply to serve,
// needed where the call rejects or reacts to the default one: the history call, for instance,
// accepts only a list. The table is a function-local static, built on first use, so the reference
// stays valid and an index means the same row in the _data slot and in the test slot.
const std::vector<RequestCase> &catalogRequestCases()
{
    using P = ProductosService;
    using C = CategoriasService;
    using M = MarcasService;
    using U = UnidadesService;
    using A = AtributosService;
    using T = ImpuestosService;
    // Rows that use this helper inside their call capture it by copy. The table is static and
    // outlives this local, so a capture by reference would dangle by the time a later slot runs
    // the call.
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    static const std::vector<RequestCase> cases {
        { "products: default filters keep all but the brand", sends<P>([](P &p) {
             // The arguments run category, sort order, page, branch, search, brand, which is not
             // the order of the query. In the next row "2", "Precio Asc", 2, "1", " café", "3"
             // become categoria=2, orden=Precio Asc, page=2, sucursal=1, busqueda=" café" and
             // marca=3. The search keeps its leading space here, while the category and brand
             // lists further down trim theirs.
             return p.obtenerProductos(
                 QStringLiteral("all"), QStringLiteral("Fecha creado Desc"), 1, QStringLiteral("all"));
         }),
            "GET", "/api/productos",
            { { "page", "1" }, { "sucursal", "all" }, { "categoria", "all" }, { "orden", "Fecha creado Desc" } },
            std::nullopt },
        { "products: every filter in order",
            sends<P>([s](P &p) { return p.obtenerProductos(s("2"), s("Precio Asc"), 2, s("1"), s(" café"), s("3")); }),
            "GET", "/api/productos",
            { { "page", "2" }, { "sucursal", "1" }, { "categoria", "2" }, { "marca", "3" }, { "orden", "Precio Asc" },
                { "busqueda", " café" } },
            std::nullopt },
        { "one product", sends<P>([](P &p) { return p.obtenerProducto(5); }), "GET", "/api/productos/5", {},
            std::nullopt },
        { "product deleted", sends<P>([](P &p) { return p.eliminarProducto(5); }), "DELETE", "/api/productos/5", {},
            std::nullopt },
        { "lookup tables", sends<P>([](P &p) { return p.obtenerTablasForaneas(); }), "GET", "/api/productos/foraneas",
            {}, std::nullopt, j(R"({"marcas": []})") },
        { "lookup tables of a branch and category", sends<P>([](P &p) { return p.obtenerTablasForaneas(1, 2); }), "GET",
            "/api/productos/foraneas", { { "sucursal_id", "1" }, { "categoria_id", "2" } }, std::nullopt,
            j(R"({"marcas": []})") },
        { "point-of-sale catalogue", sends<P>([](P &p) { return p.obtenerProductosPOS(); }), "GET",
            "/api/productos/productosPOS", {}, std::nullopt },
        { "export: category all is sent, brand all is not",
            sends<P>([s](P &p) { return p.obtenerProductosExport(QString(), s("all"), s("all"), QString()); }), "GET",
            "/api/productos/export", { { "categoria", "all" } }, std::nullopt },
        { "export: every filter in order",
            sends<P>([s](P &p) { return p.obtenerProductosExport(s(" x"), s("2"), s("3"), s("1")); }), "GET",
            "/api/productos/export",
            { { "busqueda", " x" }, { "sucursal", "1" }, { "categoria", "2" }, { "marca", "3" } }, std::nullopt },
        { "stock movements", sends<P>([](P &p) { return p.obtenerMovimientosInventario(5); }), "GET",
            "/api/productos/5/movimientos", {}, std::nullopt },
        { "product history", sends<P>([](P &p) { return p.listarHistorial(QStringLiteral("5")); }), "GET",
            "/api/productos/5/history", {}, std::nullopt, Json::array() },
        { "stock in with prices and a blank detail", sends<P>([s](P &p) {
             // The last three numbers are purchase price, sale price and wholesale price, so 10,
             // 20, 18.5 become precio_compra, precio and precio_mayorista. A detail made up only
             // of spaces leaves the detalle key out, yet the next row shows that a detail with
             // text is sent untrimmed, as " roto ".
             return p.ajustarStockProducto(5, 1, s("entrada"), 2, s("Compra"), s("   "), 10, 20, 18.5);
         }),
            "POST", "/api/productos/5/ajustar-stock", {},
            j(R"({"sucursal_id": 1, "tipo": "entrada", "cantidad": 2.0, "motivo": "Compra", "precio_compra": 10.0,
                "precio": 20.0, "precio_mayorista": 18.5})") },
        { "stock out keeps the detail as typed",
            sends<P>([s](P &p) { return p.ajustarStockProducto(5, 1, s("salida"), 1.5, s("Merma"), s(" roto ")); }),
            "POST", "/api/productos/5/ajustar-stock", {},
            j(R"({"sucursal_id": 1, "tipo": "salida", "cantidad": 1.5, "motivo": "Merma", "detalle": " roto "})") },
        { "production", sends<P>([](P &p) { return p.producirProducto(5, 1, 3); }), "POST", "/api/productos/producir/5",
            {}, j(R"({"sucursal_id": 1, "cantidad": 3.0})") },
        { "transfer without a date", sends<P>([](P &p) { return p.transferirStock(5, 1, 2, 4); }), "POST",
            "/api/productos/transferir", {},
            j(R"({"producto_id": 5, "sucursal_origen_id": 1, "sucursal_destino_id": 2, "cantidad": 4.0})") },
        { "transfer with a date", sends<P>([](P &p) { return p.transferirStock(5, 1, 2, 4, QDate(2024, 3, 5)); }),
            "POST", "/api/productos/transferir", {},
            j(R"({"producto_id": 5, "sucursal_origen_id": 1, "sucursal_destino_id": 2, "cantidad": 4.0,
                "fecha": "2024-03-05"})") },
        { "catalogue picture deleted", sends<P>([](P &p) { return p.eliminarImagenCatalogo(9, 5); }), "DELETE",
            "/api/catalogo/productos/5/imagenes/9", {}, std::nullopt },
        { "categories: page size only", sends<C>([](C &c) { return c.listarCategorias(500, QStringLiteral("   ")); }),
            "GET", "/api/categorias", { { "per_page", "500" } }, std::nullopt },
        { "categories: trimmed search and page",
            sends<C>([](C &c) { return c.listarCategorias(25, QStringLiteral(" beb "), 2); }), "GET", "/api/categorias",
            { { "q", "beb" }, { "page", "2" }, { "per_page", "25" } }, std::nullopt },
        { "one category", sends<C>([](C &c) { return c.obtenerCategoria(1); }), "GET", "/api/categorias/1", {},
            std::nullopt },
        { "category created", sends<C>([](C &c) {
             // A missing description or slug must arrive as an explicit null, not as an absent
             // key. Brands and units follow the same rule for descripcion and simbolo, whereas the
             // stock calls drop the optional keys they have no value for.
             return c.crearCategoria(QStringLiteral("Bebidas"), std::nullopt, true, std::nullopt);
         }),
            "POST", "/api/categorias/store", {},
            j(R"({"nombre": "Bebidas", "descripcion": null, "publicado_catalogo": true, "catalogo_slug": null})") },
        { "category updated",
            sends<C>([s](C &c) { return c.actualizarCategoria(1, s("Bebidas"), s("Frías"), false, s("bebidas")); }),
            "POST", "/api/categorias/update/1", {},
            j(R"({"nombre": "Bebidas", "descripcion": "Frías", "publicado_catalogo": false, "catalogo_slug": "bebidas"})") },
        { "category deleted", sends<C>([](C &c) { return c.eliminarCategoria(1); }), "DELETE", "/api/categorias/1", {},
            std::nullopt },
        { "brands: blank search left out", sends<M>([](M &m) { return m.listarMarcas(QStringLiteral("  "), 1); }),
            "GET", "/api/marcas", { { "page", "1" }, { "per_page", "25" } }, std::nullopt },
        { "brands: trimmed search", sends<M>([](M &m) { return m.listarMarcas(QStringLiteral(" sol "), 3); }), "GET",
            "/api/marcas", { { "busqueda", "sol" }, { "page", "3" }, { "per_page", "25" } }, std::nullopt },
        { "one brand", sends<M>([](M &m) { return m.obtenerMarca(2); }), "GET", "/api/marcas/2", {}, std::nullopt },
        { "brand created", sends<M>([](M &m) { return m.crearMarca(QStringLiteral("Sol"), std::nullopt); }), "POST",
            "/api/marcas/store", {}, j(R"({"nombre": "Sol", "descripcion": null})") },
        { "brand updated", sends<M>([s](M &m) { return m.actualizarMarca(2, s("Sol"), s("Local")); }), "POST",
            "/api/marcas/update/2", {}, j(R"({"nombre": "Sol", "descripcion": "Local"})") },
        { "brand deleted", sends<M>([](M &m) { return m.eliminarMarca(2); }), "DELETE", "/api/marcas/2", {},
            std::nullopt },
        { "units on the singular path", sends<U>([](U &u) { return u.listarUnidades(25, QStringLiteral("kg")); }),
            "GET", "/api/unidad", { { "q", "kg" }, { "per_page", "25" } }, std::nullopt },
        { "one unit", sends<U>([](U &u) { return u.obtenerUnidad(2); }), "GET", "/api/unidad/2", {}, std::nullopt },
        { "unit created with a blank symbol",
            sends<U>([](U &u) { return u.crearUnidad(QStringLiteral("Kilo"), std::nullopt); }), "POST",
            "/api/unidad/store", {}, j(R"({"nombre": "Kilo", "simbolo": null})") },
        { "unit updated", sends<U>([s](U &u) { return u.actualizarUnidad(2, s("Libra"), s("lb")); }), "POST",
            "/api/unidad/update/2", {}, j(R"({"nombre": "Libra", "simbolo": "lb"})") },
        { "unit deleted", sends<U>([](U &u) { return u.eliminarUnidad(2); }), "DELETE", "/api/unidad/2", {},
            std::nullopt },
        { "attributes", sends<A>([](A &a) { return a.listarAtributos(QString(), 1); }), "GET", "/api/atributos",
            { { "page", "1" }, { "per_page", "25" } }, std::nullopt },
        { "attribute lookups", sends<A>([](A &a) { return a.obtenerForaneas(); }), "GET", "/api/atributos/foraneas", {},
            std::nullopt },
        { "attribute lookups of a category", sends<A>([](A &a) { return a.obtenerForaneas(3); }), "GET",
            "/api/atributos/foraneas", { { "categoria_id", "3" } }, std::nullopt },
        { "attribute created", sends<A>([](A &a) { return a.crearAtributo(QStringLiteral("Color")); }), "POST",
            "/api/atributos/store", {}, j(R"({"nombre": "Color"})") },
        { "attribute updated", sends<A>([](A &a) { return a.actualizarAtributo(1, QStringLiteral("Talla")); }), "POST",
            "/api/atributos/update/1", {}, j(R"({"nombre": "Talla"})") },
        { "attribute deleted", sends<A>([](A &a) { return a.eliminarAtributo(1); }), "DELETE", "/api/atributos/1", {},
            std::nullopt },
        { "taxes", sends<T>([](T &t) { return t.listarImpuestos(2); }), "GET", "/api/impuestos",
            { { "page", "2" }, { "per_page", "25" } }, std::nullopt },
        { "one tax", sends<T>([](T &t) { return t.obtenerImpuesto(1); }), "GET", "/api/impuestos/1", {}, std::nullopt },
        { "tax created", sends<T>([](T &t) { return t.crearImpuesto(QStringLiteral("ISV 15%"), 15, true); }), "POST",
            "/api/impuestos/store", {}, j(R"({"nombre": "ISV 15%", "porcentaje": 15.0, "activo": true})") },
        { "tax updated", sends<T>([](T &t) { return t.actualizarImpuesto(1, QStringLiteral("ISV"), 18, false); }),
            "POST", "/api/impuestos/update/1", {}, j(R"({"nombre": "ISV", "porcentaje": 18.0, "activo": false})") },
        { "tax deleted", sends<T>([](T &t) { return t.eliminarImpuesto(1); }), "DELETE", "/api/impuestos/1", {},
            std::nullopt },
    };
    return cases;
}

// Runs the task to its end and gives one string either way: the shown value, or the description of
// whatever was thrown, such as "HttpError 500: ...". A row that expects a value but meets a
// failure therefore prints the failure text in the QCOMPARE message.
template<typename T> QString catalogOutcomeOf(QCoro::Task<T> task)
{
    try {
        // The task has to be moved because a QCoro task cannot be copied. Showing the value
        // happens inside the try as well, so an exception from either step ends up as text.
        return show(runTask(std::move(task)));
    } catch (...) {
        // Catching everything keeps an exception from leaving the test slot, where it would end
        // the run instead of failing one row.
        return describe(std::current_exception());
    }
}

} // namespace

// Qt Test calls the slots in the order they are declared and, for each slot with a _data partner,
// runs the partner first and then the slot once per row. The testbed is a member, so its state
// carries over from one slot or row to the next unless it is reset.
class TestCatalogServices : public QObject {
    Q_OBJECT

    Testbed h;

private slots:
    // Qt Test runs this before any other slot and runs none of them if it fails. The session has
    // to survive h.reset(), because later slots reset first and still check the session headers of
    // what was sent.
    void initTestCase() { QVERIFY(h.signInAs("admin", QStringLiteral("demo"))); }

    void sendsEachRequestShape_data();
    void sendsEachRequestShape();
    void postsProductAndPictureFormsUnchanged();
    void productListBecomesAPage_data();
    void productListBecomesAPage();
    void lookupTablesFallBackOnTheBrandList_data();
    void lookupTablesFallBackOnTheBrandList();
    void productRepliesOfTheWrongShape_data();
    void productRepliesOfTheWrongShape();
    void catalogListsReadTheirPaging_data();
    void catalogListsReadTheirPaging();
    void recordCallsNeedAnObject();
    void handsStockAndPictureRepliesOn();
};

void TestCatalogServices::sendsEachRequestShape_data()
{
    // A row carries only its position in the table. The case itself, with its callable, is looked
    // up again by the test slot.
    QTest::addColumn<int>("index");
    // The case name becomes the row's tag, which is what the log prints and what selects a single
    // row on the command line, so names should stay distinct.
    for (size_t i = 0; i < catalogRequestCases().size(); ++i)
        QTest::newRow(catalogRequestCases()[i].name) << int(i);
}

void TestCatalogServices::sendsEachRequestShape()
{
    QFETCH(int, index);
    checkRequestCase(h, catalogRequestCases()[size_t(index)]);
}

// The two product calls and the picture upload must pass a ready-made form through with its parts
// complete, in order and under the same names.
void TestCatalogServices::postsProductAndPictureFormsUnchanged()
{
    MultipartForm producto;
    producto.addField(QStringLiteral("nombre"), QStringLiteral("Café molido"));
    // A true flag travels as the text "1", which is why the expected part below reads
    // acumula_puntos=1.
    producto.addBool(QStringLiteral("acumula_puntos"), true);
    producto.addField(QStringLiteral("atributos[0][atributo_id]"), QStringLiteral("2"));
    producto.addField(QStringLiteral("atributos[0][valor]"), QStringLiteral("500 g"));
    producto.addFile(QStringLiteral("foto"), QStringLiteral("producto.webp"), QByteArray("webp"));
    MultipartForm imagenes;
    // Both files use the same field name on purpose of the check: each must arrive as a part of
    // its own, so a form keyed by name would lose a.jpg.
    imagenes.addFile(QStringLiteral("imagenes[]"), QStringLiteral("a.jpg"), QByteArray("a"));
    imagenes.addFile(QStringLiteral("imagenes[]"), QStringLiteral("b.jpg"), QByteArray("b"));

    ProductosService service(h.client);
    // Parts are compared as text in the order they were added: name=value for a field and
    // name=file:filename for a file. The file's bytes do not appear in this form; the last slot
    // compares the bytes of an upload.
    const QStringList productoParts { "nombre=Café molido", "acumula_puntos=1", "atributos[0][atributo_id]=2",
        "atributos[0][valor]=500 g", "foto=file:producto.webp" };
    // The call is held as a function so that nothing is sent until the loop has reset the testbed
    // and registered the reply. The lambdas capture the service and forms by reference, which is
    // fine only while they run inside this method.
    const struct {
        std::string path;
        std::function<QCoro::Task<Json>()> call;
        QStringList parts;
        // The three calls get the same reply but return different things: the product calls hand
        // back the whole object, {"data":[{"id":1}]}, and the upload hands back only the list
        // under data, [{"id":1}].
        QString result;
    } cases[] = {
        { "/api/productos/store", [&] { return service.agregarProducto(producto); }, productoParts,
            R"({"data":[{"id":1}]})" },
        { "/api/productos/update/5", [&] { return service.editarProducto(5, producto); }, productoParts,
            R"({"data":[{"id":1}]})" },
        { "/api/catalogo/productos/5/imagenes", [&] { return service.subirImagenesCatalogo(imagenes, 5); },
            { "imagenes[]=file:a.jpg", "imagenes[]=file:b.jpg" }, R"([{"id":1}])" },
    };
    for (const auto &c : cases) {
        h.reset();
        h.reply("POST", c.path, 200, j(R"({"data": [{"id": 1}]})"));
        QCOMPARE(show(runTask(c.call())), c.result);
        // Read only after runTask has returned, so the recorded request is the one from this pass.
        const auto r = h.last();
        QCOMPARE(QString::fromStdString(r.path), QString::fromStdString(c.path));
        checkSessionHeaders(h, r);
        QCOMPARE(sentParts(r), c.parts);
    }
}

void TestCatalogServices::productListBecomesAPage_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    // A bare list is wrapped into a page. The current page is the one that was asked for, 3, while
    // last_page is fixed at 1 and total is the list's length, 7, so current_page may exceed
    // last_page.
    QTest::newRow("bare list at page 3")
        << R"([1, 2, 3, 4, 5, 6, 7])"
        << R"({"data":[1,2,3,4,5,6,7],"meta":{"current_page":3,"last_page":1,"total":7}})";
    // An object goes through as it came: links stays, and the missing last_page and total are not
    // filled in.
    QTest::newRow("paged object unchanged") << R"({"data": [], "meta": {"current_page": 3}, "links": {}})"
                                            << R"({"data":[],"meta":{"current_page":3},"links":{}})";
    // Anything that is neither an object nor a list fails, and the message names the type that was
    // received.
    QTest::newRow("text") << R"("nada")"
                          << "TypeFailure: Expected an object or a list, got string";
    // An empty body is read as null and then fails in the same way as other wrong types, not as a
    // parse error.
    QTest::newRow("empty body") << ""
                                << "TypeFailure: Expected an object or a list, got null";
}

void TestCatalogServices::productListBecomesAPage()
{
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    h.reset();
    // The body is registered as raw text because one row has an empty body, which is not a JSON
    // document.
    h.replyText("GET", "/api/productos", 200, body.toStdString());
    ProductosService service(h.client);
    // The page argument 3 is what the bare-list row expects back as current_page, so the two must
    // change together.
    QCOMPARE(catalogOutcomeOf(service.obtenerProductos(
                 QStringLiteral("all"), QStringLiteral("Precio Desc"), 3, QStringLiteral("all"))),
        outcome);
}

// The product lookups normally carry the brands. When they don't, the service asks the brand list
// for them, and these rows fix when that second request happens and what it may change.
void TestCatalogServices::lookupTablesFallBackOnTheBrandList_data()
{
    QTest::addColumn<int>("firstStatus");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("brandStatus");
    QTest::addColumn<QString>("brands");
    QTest::addColumn<QString>("outcome");
    // The total number of requests: 1 when the brand list is not consulted and 2 when it is.
    QTest::addColumn<int>("requests");
    // Brands are already there, so the reply prepared for the brand list must stay unused; if it
    // were used, marcas would come out as an empty list.
    QTest::newRow("brands present") << 200 << R"({"marcas": [{"id": 1}]})" << 200 << "[]"
                                    << R"({"marcas":[{"id":1}]})" << 1;
    // Only the list under data is taken from the brand page. Its meta is dropped, and marcas is
    // added after the keys that were already there.
    QTest::newRow("brands from their data list")
        << 200 << R"({"sucursales": []})" << 200 << R"({"data": [{"id": 2}], "meta": {}})"
        << R"({"sucursales":[],"marcas":[{"id":2}]})" << 2;
    // A null marcas counts as missing, so the fallback runs and overwrites it. The brand reply may
    // also be a bare list.
    QTest::newRow("brands from a bare list") << 200 << R"({"marcas": null})" << 200 << R"([{"id": 3}])"
                                             << R"({"marcas":[{"id":3}]})" << 2;
    // A failing brand request is swallowed: the caller gets the first reply without a marcas key,
    // not an exception.
    QTest::newRow("brand request fails") << 200 << R"({"sucursales": []})" << 500 << "{}"
                                         << R"({"sucursales":[]})" << 2;
    // Here data is an object, not a list, so the brand reply is ignored and no empty marcas is
    // added.
    QTest::newRow("brand reply of no use") << 200 << R"({"sucursales": []})" << 200 << R"({"data": {}})"
                                           << R"({"sucursales":[]})" << 2;
    // With no brands to add, even a reply that is not an object is handed on untouched.
    QTest::newRow("list body, brands fail") << 200 << R"([1, 2])" << 500 << "{}"
                                            << "[1,2]" << 2;
    // Once brands are found the result has to be an object, so the list [1,2] is discarded and
    // only marcas remains.
    QTest::newRow("list body, brands found") << 200 << R"([1, 2])" << 200 << R"([{"id": 4}])"
                                             << R"({"marcas":[{"id":4}]})" << 2;
    // If the first request fails the result is an empty object, without an exception and without
    // asking for the brands.
    QTest::newRow("lookup request fails") << 500 << "{}" << 200 << "[]"
                                          << "{}" << 1;
}

void TestCatalogServices::lookupTablesFallBackOnTheBrandList()
{
    QFETCH(int, firstStatus);
    QFETCH(QString, first);
    QFETCH(int, brandStatus);
    QFETCH(QString, brands);
    QFETCH(QString, outcome);
    QFETCH(int, requests);
    h.reset();
    h.replyText("GET", "/api/productos/foraneas", firstStatus, first.toStdString());
    h.replyText("GET", "/api/marcas", brandStatus, brands.toStdString());
    ProductosService service(h.client);
    QCOMPARE(catalogOutcomeOf(service.obtenerTablasForaneas(1)), outcome);
    const auto sent = h.backend.requests();
    QCOMPARE(int(sent.size()), requests);
    // Only the two-request rows have a second entry to look at. The size was compared just above,
    // and QCOMPARE leaves the slot on a mismatch, so index 1 exists here.
    if (requests == 2) {
        QCOMPARE(QString::fromStdString(sent[1].path), QStringLiteral("/api/marcas"));
        // The fallback asks for one large page and nothing else: the branch 1 passed to the lookup
        // call is not repeated in the brand request.
        QCOMPARE(show(sent[1].queryItems()), QStringLiteral("per_page=500"));
        checkSessionHeaders(h, sent[1]);
    }
}

// The product calls don't share one rule for an unexpected reply: some fall back to an empty
// value, others fail. Each row pins the rule of one call, so a common helper for all of them would
// break some rows.
void TestCatalogServices::productRepliesOfTheWrongShape_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    // The point-of-sale call wants an object and answers anything else with an empty one.
    QTest::newRow("POS catalogue, list") << "pos"
                                         << "/api/productos/productosPOS" << 200 << "[]"
                                         << "{}";
    // A server error also becomes {}, so the result alone does not tell a caller whether the
    // request failed.
    QTest::newRow("POS catalogue, server error") << "pos"
                                                 << "/api/productos/productosPOS" << 500 << "{}"
                                                 << "{}";
    QTest::newRow("POS catalogue") << "pos"
                                   << "/api/productos/productosPOS" << 200 << R"({"productos": []})"
                                   << R"({"productos":[]})";
    // The export accepts its list either under productos or, as in the next row, as the whole
    // body.
    QTest::newRow("export, object") << "export"
                                    << "/api/productos/export" << 200 << R"({"productos": [{"id": 1}]})"
                                    << R"([{"id":1}])";
    QTest::newRow("export, list") << "export"
                                  << "/api/productos/export" << 200 << R"([{"id": 2}])"
                                  << R"([{"id":2}])";
    // A list under data is not looked for, so this gives an empty list and no failure.
    QTest::newRow("export, no list") << "export"
                                     << "/api/productos/export" << 200 << R"({"data": [{"id": 2}]})"
                                     << "[]";
    // Unlike the point-of-sale call, the export lets an HTTP error reach its caller.
    QTest::newRow("export, failure") << "export"
                                     << "/api/productos/export" << 500 << "{}"
                                     << "HttpError 500: El servidor respondió con el estado HTTP 500.";
    // Stock movements must be an object. Even an empty list is refused, with a plain error that
    // carries a fixed message in place of the type that was received.
    QTest::newRow("movements, list") << "movimientos"
                                     << "/api/productos/5/movimientos" << 200 << "[]"
                                     << "PlainError: Respuesta invalida del servidor";
    QTest::newRow("adjustment, text") << "ajuste"
                                      << "/api/productos/5/ajustar-stock" << 200 << R"("ok")"
                                      << "PlainError: Respuesta invalida del servidor";
    QTest::newRow("adjustment, object") << "ajuste"
                                        << "/api/productos/5/ajustar-stock" << 200 << R"({"message": "ok"})"
                                        << R"({"message":"ok"})";
    // The history has the opposite requirement to the movements: it must be a list, so an empty
    // object fails.
    QTest::newRow("history, object") << "historial"
                                     << "/api/productos/5/history" << 200 << "{}"
                                     << "PlainError: Respuesta invalida del servidor";
    // The upload returns what lies under data. A bare list has no such key, so the result is null
    // although the request succeeded.
    QTest::newRow("pictures, bare list") << "imagenes"
                                         << "/api/catalogo/productos/5/imagenes" << 200 << R"([{"id": 1}])"
                                         << "null";
    // The described failure holds the status and a general sentence; the server's own message,
    // "Tiene ventas", is not part of that text.
    QTest::newRow("delete refused") << "eliminar"
                                    << "/api/productos/5" << 409 << R"({"message": "Tiene ventas"})"
                                    << "HttpError 409: El servidor respondió con el estado HTTP 409.";
}

void TestCatalogServices::productRepliesOfTheWrongShape()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    h.reset();
    // Replies are registered by verb and path, so the verb must match the one the chosen call
    // uses. A new method name that posts or deletes has to be added here as well as in the chain
    // below.
    const std::string verb = method == QLatin1String("ajuste") || method == QLatin1String("imagenes") ? "POST"
        : method == QLatin1String("eliminar")                                                         ? "DELETE"
                                                                                                      : "GET";
    h.replyText(verb, path.toStdString(), status, body.toStdString());
    ProductosService service(h.client);
    QString result;
    // The final else takes every name not listed before it and deletes product 5, so a new or
    // misspelt name would end there. History and delete are read through failureIn because their
    // rows expect a failure.
    if (method == QLatin1String("pos"))
        result = catalogOutcomeOf(service.obtenerProductosPOS());
    else if (method == QLatin1String("export"))
        result = catalogOutcomeOf(service.obtenerProductosExport(QString(), QString(), QString(), QString()));
    else if (method == QLatin1String("movimientos"))
        result = catalogOutcomeOf(service.obtenerMovimientosInventario(5));
    else if (method == QLatin1String("ajuste"))
        result = catalogOutcomeOf(
            service.ajustarStockProducto(5, 1, QStringLiteral("entrada"), 1, QStringLiteral("x"), QString()));
    else if (method == QLatin1String("historial"))
        result = describe(failureIn(service.listarHistorial(QStringLiteral("5"))));
    else if (method == QLatin1String("imagenes"))
        result = catalogOutcomeOf(service.subirImagenesCatalogo(MultipartForm(), 5));
    else
        result = describe(failureIn(service.eliminarProducto(5)));
    QCOMPARE(result, outcome);
}

void TestCatalogServices::catalogListsReadTheirPaging_data()
{
    // The name does two jobs: it is the last segment of the path and it picks the service. That is
    // why units appear as "unidad", the singular form their path uses.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    // What a list call returns when it finds no usable list: the first page of one, with nothing
    // in it.
    const QString emptyPage = QStringLiteral(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})");
    // Taxes have their paging beside data, not in a nested meta. The whole reply is used as meta,
    // which is why the records appear a second time inside it.
    QTest::newRow("taxes read top-level paging")
        << "impuestos"
        << R"({"data": [{"id": 1}], "current_page": 2, "last_page": 3, "total": 60})"
        << R"({"data":[{"id":1}],"meta":{"data":[{"id":1}],"current_page":2,"last_page":3,"total":60}})";
    // With no paging in the reply, the total is counted from the list, here 2, on page 1 of 1.
    QTest::newRow("categories, bare list")
        << "categorias"
        << R"([{"id": 1}, {"id": 2}])"
        << R"({"data":[{"id":1},{"id":2}],"meta":{"current_page":1,"last_page":1,"total":2}})";
    // Records under a key other than data are not picked up, so the page is empty.
    QTest::newRow("categories, no data") << "categorias"
                                         << R"({"items": []})" << emptyPage;
    QTest::newRow("units, no data") << "unidad"
                                    << R"({"meta": {}})" << emptyPage;
    // A plain text body gives an empty page here, while the product list fails on the same kind of
    // reply.
    QTest::newRow("attributes, text") << "atributos"
                                      << R"("x")" << emptyPage;
    QTest::newRow("brands read the nested meta")
        << "marcas"
        << R"({"data": [{"id": 1}], "meta": {"current_page": 2, "last_page": 4, "total": 80}})"
        << R"({"data":[{"id":1}],"meta":{"current_page":2,"last_page":4,"total":80}})";
    // Brands read paging only from meta. The top-level current_page of 2 is ignored, so the result
    // falls back to page 1 of 1 with the two records counted.
    QTest::newRow("brands without meta")
        << "marcas"
        << R"({"data": [{"id": 1}, {"id": 2}], "current_page": 2})"
        << R"({"data":[{"id":1},{"id":2}],"meta":{"current_page":1,"last_page":1,"total":2}})";
    // A meta of the wrong type is treated like a missing one.
    QTest::newRow("brands with a meta that is no object") << "marcas"
                                                          << R"({"data": [], "meta": [1]})" << emptyPage;
    QTest::newRow("brands, bare list") << "marcas"
                                       << R"([{"id": 1}])"
                                       << R"({"data":[{"id":1}],"meta":{"current_page":1,"last_page":1,"total":1}})";
    // A single object under data is not turned into a list of one; the total is 0.
    QTest::newRow("brands, data no list") << "marcas"
                                          << R"({"data": {"id": 1}})" << emptyPage;
}

void TestCatalogServices::catalogListsReadTheirPaging()
{
    QFETCH(QString, list);
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    h.reset();
    h.replyText("GET", "/api/" + list.toStdString(), 200, body.toStdString());
    QString result;
    // Each service is a temporary that lives until the end of the full expression, and
    // catalogOutcomeOf finishes the task within it. Keeping the task in a variable and running it
    // on a later line would leave it working on a destroyed service.
    if (list == QLatin1String("impuestos"))
        result = catalogOutcomeOf(ImpuestosService(h.client).listarImpuestos(1));
    else if (list == QLatin1String("categorias"))
        result = catalogOutcomeOf(CategoriasService(h.client).listarCategorias(25));
    else if (list == QLatin1String("unidad"))
        result = catalogOutcomeOf(UnidadesService(h.client).listarUnidades(25));
    else if (list == QLatin1String("atributos"))
        result = catalogOutcomeOf(AtributosService(h.client).listarAtributos(QString(), 1));
    else
        result = catalogOutcomeOf(MarcasService(h.client).listarMarcas(QString(), 1));
    QCOMPARE(result, outcome);
}

// Calls that read or write one record fail when a successful reply is not an object, whatever the
// success status. The attribute lookups are the exception and fall back to an empty object.
void TestCatalogServices::recordCallsNeedAnObject()
{
    h.reset();
    // The five replies belong to different verb and path pairs, so they can be registered together
    // and the calls made in any order.
    h.reply("GET", "/api/unidad/2", 200, j("[]"));
    h.reply("POST", "/api/marcas/store", 201, j(R"("creada")"));
    h.reply("POST", "/api/impuestos/update/1", 200, j("[1]"));
    h.reply("GET", "/api/atributos/foraneas", 200, j(R"([{"id": 1}])"));
    h.reply("DELETE", "/api/categorias/1", 422, j(R"({"message": "La categoría tiene productos"})"));
    UnidadesService unidades(h.client);
    MarcasService marcas(h.client);
    ImpuestosService impuestos(h.client);
    AtributosService atributos(h.client);
    CategoriasService categorias(h.client);
    QCOMPARE(catalogOutcomeOf(unidades.obtenerUnidad(2)), QStringLiteral("TypeFailure: Expected an object, got array"));
    QCOMPARE(catalogOutcomeOf(marcas.crearMarca(QStringLiteral("Sol"), std::nullopt)),
        QStringLiteral("TypeFailure: Expected an object, got string"));
    QCOMPARE(catalogOutcomeOf(impuestos.actualizarImpuesto(1, QStringLiteral("ISV"), 15, true)),
        QStringLiteral("TypeFailure: Expected an object, got array"));
    // The list [{"id": 1}] is dropped, not reported: for these lookups a wrong shape means no
    // lookups.
    QCOMPARE(catalogOutcomeOf(atributos.obtenerForaneas()), QStringLiteral("{}"));
    QCOMPARE(describe(failureIn(categorias.eliminarCategoria(1))),
        QStringLiteral("HttpError 422: El servidor respondió con el estado HTTP 422."));
}

// Stock writes and the catalogue's pictures hand the backend's reply on as
// it came; a refusal fails with its status, each write sent once.
void TestCatalogServices::handsStockAndPictureRepliesOn()
{
    // This is the only reset in the slot. The request counts further down add up over all calls
    // since here, so another reset in between would change them.
    h.reset();
    ProductosService service(h.client);
    h.reply("POST", "/api/productos/1/ajustar-stock", 200,
        j(R"({"message": "Stock actualizado", "data": {"id": 1, "existencias": 205.0, "precio_compra": 8.5}})"));
    // Only the purchase price is given. The other two prices are passed as std::nullopt and the
    // detail is empty, so none of the three may show up in the body.
    const Json adjusted = runTask(service.ajustarStockProducto(1, 1, QStringLiteral("entrada"), 5,
        QStringLiteral("Compra a proveedor"), QString(), 8.5, std::nullopt, std::nullopt));
    // Compared as exact text, so key order and number format count too: the quantity 5 is written
    // as 5.0, and absent values are left out, not sent as null.
    QCOMPARE(h.lastBody(),
        QStringLiteral(
            R"({"sucursal_id":1,"tipo":"entrada","cantidad":5.0,"motivo":"Compra a proveedor","precio_compra":8.5})"));
    // The stock stays a floating-point number on the way through; read as an integer it would show
    // as 205.
    QCOMPARE(show(adjusted["data"]["existencias"]), QStringLiteral("205.0"));
    QCOMPARE(show(adjusted["data"]["precio_compra"]), QStringLiteral("8.5"));
    // Registered for the same verb and path as the first reply, and only after that one has been
    // used, so the next adjustment is the one refused.
    h.reply("POST", "/api/productos/1/ajustar-stock", 422, j(R"({"message": "Stock insuficiente."})"));
    QCOMPARE(catalogOutcomeOf(service.ajustarStockProducto(
                 1, 1, QStringLiteral("salida"), 1000, QStringLiteral("Merma"), QString())),
        QStringLiteral("HttpError 422: El servidor respondió con el estado HTTP 422."));
    // One accepted adjustment plus one refused makes 2. A higher count would mean a refused write
    // was repeated, which could move stock twice.
    QCOMPARE(h.requestsTo("POST", "/api/productos/1/ajustar-stock"), 2);
    h.reply("POST", "/api/productos/transferir", 422, j(R"({"message": "Las sucursales deben ser distintas."})"));
    // Origin and destination are both branch 1. The service does not reject this itself: the
    // request goes out once and the refusal comes from the backend.
    QCOMPARE(describe(failureIn(service.transferirStock(1, 1, 1, 2))),
        QStringLiteral("HttpError 422: El servidor respondió con el estado HTTP 422."));
    QCOMPARE(h.requestsTo("POST", "/api/productos/transferir"), 1);

    MultipartForm pictures;
    pictures.addFile(QStringLiteral("imagenes[]"), QStringLiteral("tres-leches-1.jpg"), QByteArray("jpeg1"));
    pictures.addFile(QStringLiteral("imagenes[]"), QStringLiteral("tres-leches-2.jpg"), QByteArray("jpeg2"));
    h.reply("POST", "/api/catalogo/productos/8/imagenes", 201,
        j(R"({"message": "Imágenes subidas", "data": [{"id": 31, "url": "/storage/tres-leches-1.jpg"},
            {"id": 32, "url": "/storage/tres-leches-2.jpg"}]})"));
    // Only the list under data comes back; the message beside it is dropped.
    const Json kept = runTask(service.subirImagenesCatalogo(pictures, 8));
    QCOMPARE(show(kept),
        QStringLiteral(
            R"([{"id":31,"url":"/storage/tres-leches-1.jpg"},{"id":32,"url":"/storage/tres-leches-2.jpg"}])"));
    // Taken before the delete below, which would otherwise be the last request.
    const auto upload = h.last();
    QCOMPARE(sentParts(upload),
        (QStringList { QStringLiteral("imagenes[]=file:tres-leches-1.jpg"),
            QStringLiteral("imagenes[]=file:tres-leches-2.jpg") }));
    // The part list above shows names only, so the bytes of the second file are compared here.
    // That comparison has already confirmed two parts, which makes index 1 valid.
    QCOMPARE(QByteArray::fromStdString(upload.parts[1].content), QByteArray("jpeg2"));
    h.reply("DELETE", "/api/catalogo/productos/8/imagenes/31", 404, j(R"({"message": "No encontrado"})"));
    // The picture id comes first and the product id second, the reverse of their order in the
    // path: (31, 8) becomes productos/8/imagenes/31.
    QCOMPARE(describe(failureIn(service.eliminarImagenCatalogo(31, 8))),
        QStringLiteral("HttpError 404: El servidor respondió con el estado HTTP 404."));
}

#include "runner/test_registry.h"
// The test class is declared in a .cpp file, so its moc output is included below, after the class.
// Without that include the meta-object code for Q_OBJECT would be missing and the program would
// not link.
MARVA_TEST_GUILESS_MAIN(TestCatalogServices)
#include "test_catalog_services.moc"
