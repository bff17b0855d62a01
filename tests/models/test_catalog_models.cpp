/*
 * Feeds small JSON records to the product, category, brand and tax models and compares what comes
 * out as text. Qt Test runs a slot ending in _data before its namesake, which then runs once per
 * row. Most tests read inside outcome(), so a thrown failure becomes text and good and failing
 * inputs share one expected column. Products are compared through describe(), while categories,
 * brands and taxes are read and written again, so their rows check both directions at once.
 */
#include "data/app_error.h"
#include "models/categoria.h"
#include "models/impuesto.h"
#include "models/marca.h"
#include "models/producto.h"
#include "read_outcome.h"
#include "support/json_text.h"

#include <QTest>

namespace {

// The fields the edge cases look at, in one line.
QString describe(const Producto &p)
{
    // One arg() call with eight texts fills the markers in a single pass, so a bar code or brand
    // name holding something like %1 is not replaced in turn. QString::number() drops a trailing
    // .0, so a price of 10.0 prints as 10. A missing tax id prints as none, which keeps it apart
    // from a tax id of 0.
    return QStringLiteral("id=%1 precio=%2 mayorista=%3 existencias=%4 sin_limite=%5 impuesto=%6 barra=%7 marca=%8")
        .arg(QString::number(p.id), QString::number(p.precio), QString::number(p.precioMayorista),
            QString::number(p.existencias), p.sinLimite ? QStringLiteral("si") : QStringLiteral("no"),
            p.impuestoId ? QString::number(*p.impuestoId) : QStringLiteral("none"), p.codigoBarra,
            p.marcas ? QString::number(p.marcas->id) + QLatin1Char('/') + p.marcas->nombre : QStringLiteral("none"));
}

} // namespace

// Qt Test finds the slots by name: a table slot must be called exactly like its test plus _data,
// and both must stay private slots to be picked up.
class TestCatalogModels : public QObject {
    Q_OBJECT
private slots:
    void readsAProductTolerantly_data();
    void readsAProductTolerantly();
    void readsTheToleratedScalars_data();
    void readsTheToleratedScalars();
    void writesAProductBack();
    void skipsUnreadableProductsOfThePointOfSale();
    void readsACategory_data();
    void readsACategory();
    void readsABrand_data();
    void readsABrand();
    void readsATax_data();
    void readsATax();
};

// Expected holds either the line from describe() or the failure text from outcome(). The column
// names must match the variables that QFETCH declares in the test.
void TestCatalogModels::readsAProductTolerantly_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // With no wholesale price sent, the retail price stands in for it, so 45.5 shows up twice.
    QTest::newRow("texts and the stock spelling")
        << R"({"id": "12", "precio": "45.5", "stock": "3"})"
        << "id=12 precio=45.5 mayorista=45.5 existencias=3 sin_limite=no impuesto=none barra= marca=none";
    // The type is matched regardless of case, and a service counts as unlimited without any flag.
    QTest::newRow("service in capitals")
        << R"({"tipo": "SERVICIO"})"
        << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=si impuesto=none barra= marca=none";
    // "existencias" wins over "stock", and -1 both stays as the stock and marks the product as
    // unlimited.
    QTest::newRow("stock -1")
        << R"({"existencias": -1, "stock": 5})"
        << "id=0 precio=0 mayorista=0 existencias=-1 sin_limite=si impuesto=none barra= marca=none";
    QTest::newRow("unlimited si")
        << R"({"sin_limite": "si"})"
        << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=si impuesto=none barra= marca=none";
    QTest::newRow("unlimited 1")
        << R"({"sinLimite": 1})"
        << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=si impuesto=none barra= marca=none";
    // Only the number's kind differs from the row before: the integer 1 turns the flag on, the
    // real 1.0 does not.
    QTest::newRow("unlimited 1.0")
        << R"({"sin_limite": 1.0})"
        << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=no impuesto=none barra= marca=none";
    // A real is not taken as a whole number even when its fraction is zero, so the id falls back
    // to 0. A null tax id stays none.
    QTest::newRow("id a real")
        << R"({"id": 7.0, "impuesto_id": null})"
        << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=no impuesto=none barra= marca=none";
    // A tax id that is present but unreadable becomes 0, unlike the null one above, which stays
    // none.
    QTest::newRow("tax id not a number")
        << R"({"id": "7", "impuestoId": "IVA"})"
        << "id=7 precio=0 mayorista=0 existencias=0 sin_limite=no impuesto=0 barra= marca=none";
    QTest::newRow("wholesale price of its own")
        << R"({"precio": 10, "precioMayorista": "8.5", "impuesto_id": 2})"
        << "id=0 precio=10 mayorista=8.5 existencias=0 sin_limite=no impuesto=2 barra= "
           "marca=none";
    QTest::newRow("bar code second spelling") << R"({"codigoBarra": "750100", "barcode": "x"})"
                                              << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=no impuesto=none "
                                                 "barra=750100 marca=none";
    // A null under the first spelling does not end the search: "barcode" is read next, and its
    // number is kept as text.
    QTest::newRow("bar code as a number") << R"({"codigo_barra": null, "barcode": 750100})"
                                          << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=no impuesto=none "
                                             "barra=750100 marca=none";
    // A null brand name reads as empty text, hence nothing after the slash.
    QTest::newRow("brand without a name")
        << R"({"marcas": {"id": 3, "nombre": null}})"
        << "id=0 precio=0 mayorista=0 existencias=0 sin_limite=no impuesto=none barra= "
           "marca=3/";
    // Tolerance stops at nested records: a brand of the wrong shape fails the whole product
    // instead of being dropped.
    QTest::newRow("brand as a list") << R"({"marcas": [{"id": 3}]})"
                                     << "TypeFailure: Producto.marcas: expected an object, got array";
    // The failure raised by the category reader passes through the product reader unchanged, so
    // the message names Categoria and not Producto.
    QTest::newRow("category without an id") << R"({"categorias": {"id": null, "nombre": "Bebidas"}})"
                                            << "FormatFailure: Categoria: \"id\" is not a whole number: null";
    QTest::newRow("tax as text") << R"({"impuestos": "ISV"})"
                                 << "TypeFailure: Producto.impuestos: expected an object, got string";
    QTest::newRow("branch of the wrong shape") << R"({"sucursales": {"id": 1, "nombre": 5}})"
                                               << "TypeFailure: nombre: expected a string, got number";
    QTest::newRow("not an object") << R"("Café")"
                                   << "TypeFailure: Producto: expected an object, got string";
}

void TestCatalogModels::readsAProductTolerantly()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // The reading happens inside the lambda, so a failure is caught by outcome() and compared as
    // text instead of ending the test.
    QCOMPARE(outcome([&] { return describe(Producto::fromJson(j(json))); }), expected);
}

// Four readers get the same value, and none of them fails on a type it cannot use: numbers fall
// back to 0 and flags to false. The text is quoted in the result so that its blanks can be seen.
void TestCatalogModels::readsTheToleratedScalars_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // int / double / bool / string of the same JSON value
    QTest::newRow("null") << "null"
                          << "0 0 false ''";
    QTest::newRow("integer") << "5"
                             << "5 5 false '5'";
    QTest::newRow("one") << "1"
                         << "1 1 true '1'";
    // The integer reader gives 0 for 2.5; it neither truncates to 2 nor rounds to 3.
    QTest::newRow("real") << "2.5"
                          << "0 2.5 false '2.5'";
    // The text keeps the JSON spelling 1.0, while the double prints as 1 because of
    // QString::number().
    QTest::newRow("real one") << "1.0"
                              << "0 1 false '1.0'";
    // Blanks are ignored when reading a number but kept when reading text.
    QTest::newRow("text with blanks") << R"(" 42 ")"
                                      << "42 42 false ' 42 '";
    // A decimal comma makes the text no number at all: the result is 0, not 12 or 12.5.
    QTest::newRow("decimal comma") << R"("12,5")"
                                   << "0 0 false '12,5'";
    QTest::newRow("yes") << R"(" YES ")"
                         << "0 0 true ' YES '";
    // The accented form is not a yes, although plain "si" turns on sin_limite in the product rows.
    QTest::newRow("si with accent") << R"("sí")"
                                    << "0 0 false 'sí'";
    QTest::newRow("true") << "true"
                          << "0 0 true 'true'";
    // A list has no number or flag to give, but its text is its compact JSON.
    QTest::newRow("list") << "[1]"
                          << "0 0 false '[1]'";
}

void TestCatalogModels::readsTheToleratedScalars()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const Json v = j(value);
    QCOMPARE(QStringLiteral("%1 %2 %3 '%4'")
                 .arg(QString::number(Producto::asInt(v)), QString::number(Producto::asDouble(v)),
                     Producto::asBool(v) ? QStringLiteral("true") : QStringLiteral("false"), Producto::asString(v)),
        expected);
}

void TestCatalogModels::writesAProductBack()
{
    // The input mixes spellings and types on purpose: "imagen" comes back as "foto", "categorias"
    // as "categoria", and the texts "2" and "9" as the numbers 2.0 and 9.
    const Producto p = Producto::fromJson(j(R"({"id": 4, "nombre": "Agua", "imagen": "agua.png", "marca_id": 3,
        "precio": 15, "categorias": {"id": 1, "nombre": "Bebidas"}, "proveedor": "Distribuidora",
        "impuestos": {"id": 3, "porcentaje": 0, "activo": true}, "sucursales": {"id": 1, "nombre": "Casa Matriz"},
        "comision": "2", "proveedor_id": "9"})"));
    // A supplier sent as plain text is left out without a failure, whereas a tax sent as text
    // fails the product.
    QVERIFY(!p.proveedor);
    // Comparing the whole text also pins the key order, the keys written as null, and which
    // numbers are written as reals: marca_id goes in as 3 and comes out as 3.0.
    QCOMPARE(compact(p.toJson()),
        QStringLiteral(
            R"({"id":4,"nombre":"Agua","descripcion":null,"codigo_barra":"","foto":"agua.png","marca_id":3.0,)"
            R"("precio_compra":0.0,"precio":15.0,"precio_mayorista":15.0,"unidad_id":0,"sucursal_id":0,"impuesto_id":null,)"
            R"("tipo":"","existencias":0.0,"sin_limite":false,"categoria_id":0,"acumula_puntos":false,"comision":2.0,)"
            R"("proveedor_id":9,"proveedor":null,"impuestos":{"id":3,"porcentaje":0.0,"activo":true},"marcas":null,)"
            R"("categoria":{"id":1,"nombre":"Bebidas","descripcion":null},)"
            R"("sucursales":{"id":1,"nombre":"Casa Matriz","direccion":null,"telefono":null,"email":null,)"
            R"("cai":null,"gastos":null,"productos":null}})"));
    // With both picture keys present, "foto" wins over "imagen"; the product above shows "imagen"
    // used alone.
    const Producto withSupplier
        = Producto::fromJson(j(R"({"proveedor": {"id": 9, "nombre": "Sol"}, "foto": "f.jpg", "imagen": "i.jpg"})"));
    QCOMPARE(compact(withSupplier.toJson()["proveedor"]), QStringLiteral(R"({"id":9,"nombre":"Sol"})"));
    QCOMPARE(compact(withSupplier.toJson()["foto"]), QStringLiteral(R"("f.jpg")"));
}

void TestCatalogModels::skipsUnreadableProductsOfThePointOfSale()
{
    // The second entry fails on its brand list and the third is no object. Both are skipped, and
    // the readable ones around them keep their order.
    const auto products = Producto::fromPosReply(
        j(R"({"productos": [{"id": 1, "nombre": "Café"}, {"id": 2, "marcas": []}, "x", {"id": 3, "nombre": "Té"}]})"));
    QVERIFY(products.has_value());
    QStringList names;
    for (const Producto &p : *products)
        names << p.nombre;
    QCOMPARE(names, QStringList({ "Café", "Té" }));
    // A reply whose "productos" is missing or not a list gives no value at all, so a caller can
    // tell it from a list without readable products.
    QVERIFY(!Producto::fromPosReply(j("{}")).has_value());
    QVERIFY(!Producto::fromPosReply(j(R"({"productos": {}})")).has_value());
}

// Categories are stricter than products: an unreadable id or a missing name is a failure, not a
// default.
void TestCatalogModels::readsACategory_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("category") << R"({"id": 1, "nombre": "Bebidas", "descripcion": "Frías"})"
                              << R"({"id":1,"nombre":"Bebidas","descripcion":"Frías"})";
    QTest::newRow("id as text") << R"({"id": " 4 ", "nombre": "Postres"})"
                                << R"({"id":4,"nombre":"Postres","descripcion":null})";
    QTest::newRow("id null") << R"({"id": null, "nombre": "x"})"
                             << "FormatFailure: Categoria: \"id\" is not a whole number: null";
    // The same kind of value that gives a product the id 0 is refused here.
    QTest::newRow("id a real") << R"({"id": 4.0, "nombre": "x"})"
                               << "FormatFailure: Categoria: \"id\" is not a whole number: 4.0";
    // An absent name is reported as null, so the message does not tell a missing key from a null
    // one.
    QTest::newRow("without a name") << R"({"id": 4})"
                                    << "TypeFailure: Categoria.nombre: expected a string, got null";
    QTest::newRow("name a number") << R"({"id": 4, "nombre": 4})"
                                   << "TypeFailure: Categoria.nombre: expected a string, got number";
    QTest::newRow("description a number") << R"({"id": 4, "nombre": "x", "descripcion": 1})"
                                          << "TypeFailure: Categoria.descripcion: expected a string, got number";
}

void TestCatalogModels::readsACategory()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(outcome([&] { return compact(Categoria::fromJson(j(json)).toJson()); }), expected);
}

// A brand needs a readable id as a category does, but takes its name and description from any
// scalar shown here, as text.
void TestCatalogModels::readsABrand_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // A missing name becomes empty text while a missing description stays null.
    QTest::newRow("id as text, no name") << R"({"id": "5"})"
                                         << R"({"id":5,"nombre":"","descripcion":null})";
    QTest::newRow("texts of any type") << R"({"id": 5, "nombre": 12, "descripcion": false})"
                                       << R"({"id":5,"nombre":"12","descripcion":"false"})";
    QTest::newRow("without an id") << R"({"nombre": "Sol"})"
                                   << "FormatFailure: Marca: \"id\" is not a whole number: null";
    QTest::newRow("id not a number") << R"({"id": "cinco"})"
                                     << "FormatFailure: Marca: \"id\" is not a whole number: cinco";
}

void TestCatalogModels::readsABrand()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(outcome([&] { return compact(Marca::fromJson(j(json)).toJson()); }), expected);
}

// The rate comes from "porcentaje", "tasa" or "valor" and is written under "porcentaje" in every
// row. A missing name or active flag is left out of the output instead of being written as null.
void TestCatalogModels::readsATax_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rate under tasa") << R"({"id": 2, "tasa": "15"})"
                                     << R"({"id":2,"porcentaje":15.0})";
    // Both rates are present and 18 is kept, so "porcentaje" goes before "tasa".
    QTest::newRow("porcentaje first")
        << R"({"id": 2, "porcentaje": 18, "tasa": 15, "nombre": "ISV 18%", "activo": false})"
        << R"({"id":2,"nombre":"ISV 18%","porcentaje":18.0,"activo":false})";
    // A null "porcentaje" counts as absent, and the search goes on to 0.5 under "valor".
    QTest::newRow("rate under valor") << R"({"id": "3", "porcentaje": null, "valor": 0.5})"
                                      << R"({"id":3,"porcentaje":0.5})";
    // The active flag is kept only when it is a JSON boolean; 1 here and "true" below drop the key
    // altogether.
    QTest::newRow("active as 1") << R"({"id": 1, "activo": 1})"
                                 << R"({"id":1,"porcentaje":0.0})";
    QTest::newRow("active as text") << R"({"id": 1, "activo": "true"})"
                                    << R"({"id":1,"porcentaje":0.0})";
    // A bad id or rate becomes 0 without a failure, unlike the ids of categories and brands.
    QTest::newRow("odd values") << R"({"id": 1.5, "porcentaje": "quince", "nombre": 7})"
                                << R"({"id":0,"nombre":"7","porcentaje":0.0})";
}

void TestCatalogModels::readsATax()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(outcome([&] { return compact(Impuesto::fromJson(j(json)).toJson()); }), expected);
}

#include "runner/test_registry.h"
// The class with Q_OBJECT lives in this source file, so the moc output has to be included after
// it.
MARVA_TEST_GUILESS_MAIN(TestCatalogModels)
#include "test_catalog_models.moc"
