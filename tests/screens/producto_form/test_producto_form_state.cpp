// The product forms' rules without a window: the create request's fields
// per product type, the checks of "Guardar" in their order, the yes/no
// reader, a copy read from a stored product, the lookups and recipe rows
// (the ingredient option list, the edit form's id translation) and the
// attribute rows.
#include "screens/productos/crear_producto_rules.h"
#include "screens/productos/producto_form_state.h"
#include "support/json_text.h"

#include <QtTest>

using namespace producto_form;

namespace {

// "name=value" per part in order; a file part as "name=<file:filename>".
QStringList formPartsOf(const MultipartForm &form)
{
    // File parts are shown by name, without their bytes or content type, so
    // thePhotoKeepsItsNameAndType checks those. Because the result is an ordered list, a missing,
    // extra or moved part makes the comparison in theRequestCarriesTheFieldsOfEachType fail.
    QStringList out;
    for (const auto &part : form.parts())
        out << part.name + QLatin1Char('=')
                + (part.isFile() ? QStringLiteral("<file:") + part.fileName + QLatin1Char('>')
                                 : QString::fromUtf8(part.value));
    return out;
}

// The smallest set of choices that passes saveProblem for a standard product: branch, unit and
// category. Brand, tax and supplier stay unset, so a test that expects them in the request has to
// set them itself.
ProductoFormState selected()
{
    ProductoFormState s;
    s.sucursalId = QStringLiteral("1");
    s.categoriaId = QStringLiteral("4");
    s.unidadId = QStringLiteral("3");
    return s;
}

// The spaces around name and price are deliberate: the request is expected to carry "nombre=Pan"
// and "precio=10", which shows that both are trimmed. Members not set here keep their defaults,
// and the expected lists rely on those defaults.
ProductoCampos named(const QString &tipo)
{
    ProductoCampos c;
    c.nombre = QStringLiteral(" Pan ");
    c.precio = QStringLiteral(" 10 ");
    c.tipo = tipo;
    return c;
}

// The flags as an untouched form sends them: off is sent as 0 and not left out, and showing the
// catalogue price is the one that starts on. The order is that of the request, so this list can't
// be sorted or regrouped.
const QStringList flagsOff = { "acumula_puntos=0", "publicado_catalogo=0", "mostrar_precio_catalogo=1",
    "mostrar_stock_catalogo=0", "catalogo_destacado=0" };

// Here "id" is the ingredient's record in the branch and "ingrediente_id" the ingredient itself,
// so record 70 stands for ingredient 7. The entries differ in shape on purpose: flat with a unit,
// flat without one, nested with the unit under "unidades", and one that leads to no ingredient at
// all.
Json ingredientOptions()
{
    return j(R"([{"id": 70, "ingrediente_id": 7, "nombre": "Harina", "unidad": "kg"},
        {"id": 80, "ingrediente_id": 8, "nombre": "Azúcar"},
        {"id": 90, "ingrediente": {"id": 9, "nombre": "Sal", "unidades": {"simbolo": "lb"}}},
        {"id": 95, "nombre": "Sin ingrediente"}])");
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Renaming one of such a pair without the other breaks the link.
class TestProductoFormState : public QObject {
    Q_OBJECT
private slots:
    void theRequestCarriesTheFieldsOfEachType_data()
    {
        QTest::addColumn<QString>("tipo");
        // The variant picks the case of the switch in the test body, so a new row here needs a
        // matching case there.
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("expected");
        // The fields shared by the rows that leave the optional texts blank. A blank cost is sent
        // as 0 and a blank wholesale price takes the sale price, here 10.
        const QStringList head = { "nombre=Pan", "descripcion=", "codigo_barra=", "precio_compra=0", "precio=10",
            "precio_mayorista=10", "sucursal_id=1" };
        // Attribute rows keep their position in the form as index, gaps included. Of the four rows
        // set up in variant 0, row 1 has no value and row 3 has a blank name, so indexes 0 and 2
        // are sent. The supplier, an empty text, isn't sent at all.
        QTest::newRow("standard, blanks filled in, leftover recipe not sent")
            << "Estandar" << 0
            << head + QStringList { "tipo=Estandar", "categoria_id=4", "marca_id=2", "impuesto_id=1" } + flagsOff
                + QStringList { "unidad_id=3", "sin_limite=0", "existencias=0", "producible=0", "atributos_presentes=1",
                      "atributos[0][atributo_id]=5", "atributos[0][valor]=Rojo", "atributos[2][nombre]=Material",
                      "atributos[2][valor]=Lana" };
        // Variant 1 leaves stock "7" and producible on in the form, yet the request says stock 0,
        // not producible and unlimited. The missing unit goes as 0 and not as an absent field.
        QTest::newRow("service: no unit, no stock whatever the hidden controls hold")
            << "Servicio" << 1
            << head + QStringList { "tipo=Servicio", "categoria_id=4" } + flagsOff
                + QStringList { "unidad_id=0", "sin_limite=1", "existencias=0", "producible=0",
                      "atributos_presentes=1" };
        // The rows' sucursal_id is the branch chosen in the form, 1, and not the record id 70 that
        // the first recipe row holds. Quantities keep a decimal, so 2 goes as "2.0". The brand is
        // a single space and counts as not chosen, so no marca_id appears.
        QTest::newRow("composed with its recipe, catalogue, commission and a nameless photo")
            << "Compuesto" << 2
            << QStringList { "nombre=Pan", "descripcion=Dulce", "codigo_barra=750", "precio_compra=4.5", "precio=10",
                   "precio_mayorista=9", "sucursal_id=1", "tipo=Compuesto", "categoria_id=4", "proveedor_id=3",
                   "acumula_puntos=1", "publicado_catalogo=1", "mostrar_precio_catalogo=0", "mostrar_stock_catalogo=1",
                   "catalogo_destacado=1", "catalogo_slug=pan-dulce", "descripcion_catalogo=Recién hecho",
                   "precio_catalogo=11", "unidad_id=3", "sin_limite=0", "existencias=12", "producible=1", "comision=5",
                   "atributos_presentes=1", "ingredientes[0][ingrediente_id]=7", "ingredientes[0][sucursal_id]=1",
                   "ingredientes[0][cantidad]=2.0", "ingredientes[1][ingrediente_id]=9",
                   "ingredientes[1][sucursal_id]=1", "ingredientes[1][cantidad]=0.25", "foto=<file:producto.webp>" };
        // Unlimited stock overrides what was typed: the form holds stock "40" and producible on,
        // and both are sent as 0.
        QTest::newRow("standard with unlimited stock")
            << "Estandar" << 3
            << head + QStringList { "tipo=Estandar", "categoria_id=4" } + flagsOff
                + QStringList { "unidad_id=3", "sin_limite=1", "existencias=0", "producible=0",
                      "atributos_presentes=1" };
    }
    void theRequestCarriesTheFieldsOfEachType()
    {
        QFETCH(QString, tipo);
        QFETCH(int, variant);
        QFETCH(QStringList, expected);
        ProductoFormState s = selected();
        ProductoCampos c = named(tipo);
        // Set for all variants, so the product type alone decides whether the ingredientes fields
        // appear: variant 2 expects them and the others don't.
        s.receta = { { 7, 2.0, 70 }, { 9, 0.25, std::nullopt } };
        switch (variant) {
        case 0:
            c.descripcion = QStringLiteral("  ");
            s.marcaId = QStringLiteral("2");
            s.impuestoId = QStringLiteral("1");
            s.proveedorId = QString();
            c.acumulaPuntos = false;
            // A row is sent when it has a value and either a known attribute id or a non-blank
            // name. The third row also shows that name and value are trimmed on sending, "
            // Material " becoming "Material".
            s.filasAtributos
                = { { 5, QString(), QStringLiteral("Rojo") }, { std::nullopt, QStringLiteral("Talla"), {} },
                      { std::nullopt, QStringLiteral(" Material "), QStringLiteral(" Lana ") },
                      { std::nullopt, QStringLiteral("  "), QStringLiteral("x") } };
            break;
        case 1:
            // A service may have no unit at all; saveProblem accepts this too, as
            // theChecksRunInTheirOrder shows.
            s.unidadId.reset();
            c.existencias = QStringLiteral("7");
            c.producible = true;
            break;
        case 2:
            c.descripcion = QStringLiteral(" Dulce ");
            c.codigoBarra = QStringLiteral("750");
            c.precioCompra = QStringLiteral("4.5");
            c.precioMayorista = QStringLiteral("9");
            s.marcaId = QStringLiteral(" ");
            s.proveedorId = QStringLiteral("3");
            c.acumulaPuntos = true;
            c.publicadoCatalogo = true;
            c.mostrarPrecioCatalogo = false;
            c.mostrarStockCatalogo = true;
            c.catalogoDestacado = true;
            c.catalogoSlug = QStringLiteral(" pan-dulce ");
            c.descripcionCatalogo = QStringLiteral("Recién hecho");
            c.precioCatalogo = QStringLiteral("11");
            c.existencias = QStringLiteral(" 12 ");
            c.producible = true;
            c.comision = QStringLiteral("5");
            // The length is given explicitly: 8 signature bytes and 3 dots make 11. The empty name
            // is what makes the request fall back to "producto.webp".
            c.foto = FotoElegida { QString(), QByteArray("\x89PNG\r\n\x1A\n...", 11), "image/png" };
            break;
        case 3:
            c.sinLimite = true;
            c.existencias = QStringLiteral("40");
            c.producible = true;
            break;
        }
        QCOMPARE(formPartsOf(crear_producto::formulario(c, s)), expected);
    }

    void thePhotoKeepsItsNameAndType()
    {
        ProductoCampos c = named(QStringLiteral("Estandar"));
        // The quotes in the file name must reach the form part unchanged; nothing is escaped or
        // stripped at this level.
        c.foto = FotoElegida { QStringLiteral("pan \"dulce\".jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4), "image/jpeg" };
        const MultipartForm form = crear_producto::formulario(c, selected());
        // Taking the last part relies on the photo being added after all the other fields, which
        // the composed row above also expects.
        const auto &last = form.parts().last();
        QCOMPARE(last.name, QStringLiteral("foto"));
        QCOMPARE(last.fileName, QStringLiteral("pan \"dulce\".jpg"));
        QCOMPARE(last.contentType, QByteArray("image/jpeg"));
        QCOMPARE(last.value, QByteArray("\xFF\xD8\xFF\xE0", 4));
    }

    // Most cases break one thing in a form that would otherwise pass; some break two, and the
    // message that comes back then proves which check runs first. The order shown is branch, unit,
    // category, then the recipe rows.
    void theChecksRunInTheirOrder()
    {
        struct Case {
            const char *what;
            // Both arguments are references, so a case edits the very form and state that are then
            // checked.
            std::function<void(ProductoCampos &, ProductoFormState &)> setUp;
            QString expected;
        };
        const QList<Case> cases = {
            { "no branch", [](ProductoCampos &, ProductoFormState &s) { s.sucursalId.reset(); },
                QStringLiteral("Seleccione una sucursal") },
            { "no unit", [](ProductoCampos &, ProductoFormState &s) { s.unidadId.reset(); },
                QStringLiteral("Seleccione la unidad") },
            { "a blank unit before the category",
                [](ProductoCampos &, ProductoFormState &s) {
                    // Unit and category are both missing here, so the unit's message proves its
                    // place before the category. A unit of only spaces counts as none.
                    s.unidadId = QStringLiteral(" ");
                    s.categoriaId.reset();
                },
                QStringLiteral("Seleccione la unidad") },
            { "a service needs no unit",
                [](ProductoCampos &c, ProductoFormState &s) {
                    // With the unit check skipped for a service, the next failure is the category,
                    // and an empty text there counts as not chosen just like an unset one.
                    c.tipo = QStringLiteral("Servicio");
                    s.unidadId.reset();
                    s.categoriaId = QString();
                },
                QStringLiteral("Seleccione la categoría") },
            { "a row without ingredient",
                [](ProductoCampos &c, ProductoFormState &s) {
                    c.tipo = QStringLiteral("Compuesto");
                    // Rows are numbered from 1 in the message: the faulty row has index 1 and is
                    // reported as "fila 2".
                    s.receta = { { 7, 1.0, {} }, { std::nullopt, 1.0, {} } };
                },
                QStringLiteral("Seleccione el ingrediente en la fila 2") },
            { "a row's quantity tested before its duplicate",
                [](ProductoCampos &c, ProductoFormState &s) {
                    c.tipo = QStringLiteral("Compuesto");
                    // Row 2 has two faults: it repeats ingredient 7 and its quantity is too small.
                    // The quantity's message wins. 0.009 is refused although it is above 0, while
                    // 0.01 passes in the next case, so the real lower bound lies between the two.
                    s.receta = { { 7, 1.0, {} }, { 7, 0.009, {} } };
                },
                QStringLiteral("La cantidad debe ser mayor a 0 en la fila 2") },
            { "two rows of one ingredient",
                [](ProductoCampos &c, ProductoFormState &s) {
                    c.tipo = QStringLiteral("Compuesto");
                    // Row 2 repeats ingredient 7 with an accepted quantity, while row 3 has
                    // neither ingredient nor quantity. The duplicate is reported, so rows are
                    // checked one by one and the first problem ends the check before row 3 is
                    // looked at.
                    s.receta = { { 7, 1.0, {} }, { 7, 0.01, {} }, { std::nullopt, 0, {} } };
                },
                QStringLiteral("Hay ingredientes duplicados. Verifique la selección.") },
            { "a composed product without recipe passes",
                [](ProductoCampos &c, ProductoFormState &) { c.tipo = QStringLiteral("Compuesto"); }, QString() },
            { "rows of an earlier composed choice do not count",
                [](ProductoCampos &, ProductoFormState &s) {
                    // This row would be refused in a composed product, but the type is still
                    // "Estandar", so the recipe is not looked at.
                    s.receta = { { std::nullopt, 0, {} } };
                },
                QString() },
        };
        // Each case starts from a fresh form and state, so no case inherits the changes of the one
        // before it.
        for (const Case &test : cases) {
            ProductoCampos c = named(QStringLiteral("Estandar"));
            ProductoFormState s = selected();
            test.setUp(c, s);
            // The typed fields must be free of problems first, so that what follows comes from
            // saveProblem alone. The case's name is printed on failure, since the loop gives no
            // other hint of which case it was.
            QVERIFY2(crear_producto::fieldProblems(c).isEmpty(), test.what);
            // No problem is turned into an empty text, which is why the passing cases expect
            // QString().
            QCOMPARE(crear_producto::saveProblem(c, s).value_or(QString()), test.expected);
        }
    }

    // The field is named by its request key, not by the struct's member. An empty message means
    // the text is accepted.
    void theFieldsAreCheckedFirst_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "nombre"
                                    << "   "
                                    << "Requerido";
        QTest::newRow("a name of 500 characters")
            << "nombre" << QString(500, QLatin1Char('a')) << "Máximo 255 caracteres";
        QTest::newRow("an emoji name is fine") << "nombre" << QStringLiteral("Pan 🍞") << "";
        QTest::newRow("blank price") << "precio"
                                     << ""
                                     << "Requerido";
        QTest::newRow("price with a comma") << "precio"
                                            << "12,50"
                                            << "Ingrese un número válido, con punto decimal";
        QTest::newRow("price in letters") << "precio"
                                          << "diez"
                                          << "Ingrese un número válido, con punto decimal";
        // A double can hold 1e308, yet the text is refused as not being a valid number and not as
        // too large; the size message is what plain digits such as 99999999999 get.
        QTest::newRow("price 1e308") << "precio"
                                     << "1e308"
                                     << "Ingrese un número válido, con punto decimal";
        QTest::newRow("negative cost") << "precio_compra"
                                       << "-1"
                                       << "No puede ser negativo";
        QTest::newRow("huge wholesale") << "precio_mayorista"
                                        << "99999999999"
                                        << "El valor es demasiado grande";
        QTest::newRow("stock with letters") << "existencias"
                                            << "diez"
                                            << "Ingrese un número válido, con punto decimal";
        QTest::newRow("commission negative") << "comision"
                                             << "-5"
                                             << "No puede ser negativo";
        QTest::newRow("catalogue price with a comma") << "precio_catalogo"
                                                      << "1,5"
                                                      << "Ingrese un número válido, con punto decimal";
    }
    void theFieldsAreCheckedFirst()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ProductoCampos c = named(QStringLiteral("Estandar"));
        // Puts the text into the member that belongs to the key. A key missing from this chain
        // would leave the form untouched and valid, so a new field in the rows needs a branch
        // here. The rest stays valid through named().
        if (field == QLatin1String("nombre"))
            c.nombre = text;
        else if (field == QLatin1String("precio"))
            c.precio = text;
        else if (field == QLatin1String("precio_compra"))
            c.precioCompra = text;
        else if (field == QLatin1String("precio_mayorista"))
            c.precioMayorista = text;
        else if (field == QLatin1String("existencias"))
            c.existencias = text;
        else if (field == QLatin1String("comision"))
            c.comision = text;
        else if (field == QLatin1String("precio_catalogo"))
            c.precioCatalogo = text;
        QCOMPARE(fieldErrorOf(crear_producto::fieldProblems(c), field), message);
    }

    // The stock is skipped for two separate reasons, tested one at a time: first the service type,
    // then a standard product with unlimited stock. Without either, letters in the stock are a
    // problem, as the "stock with letters" row shows.
    void aHiddenStockIsNotChecked()
    {
        ProductoCampos c = named(QStringLiteral("Servicio"));
        c.existencias = QStringLiteral("abc");
        QVERIFY(crear_producto::fieldProblems(c).isEmpty());
        c.tipo = QStringLiteral("Estandar");
        c.sinLimite = true;
        QVERIFY(crear_producto::fieldProblems(c).isEmpty());
    }

    void aCopyIsFilledFromTheStoredProduct()
    {
        ProductoCampos c;
        ProductoFormState s;
        // A branch chosen beforehand, to show that the stored product's branch, 2, replaces it.
        s.sucursalId = QStringLiteral("9");
        // The reply mixes the shapes the reader must accept: ids nested in an object or flat as
        // "marca_id", and flags as true, 0, 1 or the text "1". The cost and wholesale price are
        // left out on purpose to test their fallbacks.
        crear_producto::fillFromDuplicate(j(R"({"nombre": "Pan", "codigo_barra": "750", "precio": 25.5,
            "tipo": "Compuesto", "sucursales": {"id": 2, "nombre": "Norte"}, "categoria": {"id": 4},
            "marca_id": 3, "impuestos": {"id": 1}, "unidades": {"id": 6}, "proveedor": {"id": 8},
            "acumula_puntos": "1", "publicado_catalogo": true, "mostrar_precio_catalogo": 0,
            "mostrar_stock_catalogo": "1", "catalogo_destacado": 1, "sin_limite": 0, "producible": "1",
            "existencias": 40, "comision": null, "descripcion_catalogo": "Rico", "catalogo_slug": "pan"})"),
            c, s);
        // The name is marked as a copy, while the barcode is dropped although the stored product
        // has one.
        QCOMPARE(c.nombre, QStringLiteral("Pan + Copia"));
        QCOMPARE(c.codigoBarra, QString());
        // An absent cost becomes "0" and an absent wholesale price takes the sale price, 25.5.
        // These are the same fallbacks the request applies to blank fields.
        QCOMPARE(c.precioCompra, QStringLiteral("0"));
        QCOMPARE(c.precio, QStringLiteral("25.5"));
        QCOMPARE(c.precioMayorista, QStringLiteral("25.5"));
        QCOMPARE(c.tipo, QStringLiteral("Compuesto"));
        QCOMPARE(s.sucursalId, std::optional(QStringLiteral("2")));
        QCOMPARE(s.categoriaId, std::optional(QStringLiteral("4")));
        QCOMPARE(s.marcaId, std::optional(QStringLiteral("3")));
        QCOMPARE(s.impuestoId, std::optional(QStringLiteral("1")));
        QCOMPARE(s.unidadId, std::optional(QStringLiteral("6")));
        QCOMPARE(s.proveedorId, std::optional(QStringLiteral("8")));
        QVERIFY(c.acumulaPuntos);
        // A copy starts unpublished even though the original is published, while the other
        // catalogue flags are taken over as stored.
        QVERIFY(!c.publicadoCatalogo);
        QVERIFY(!c.mostrarPrecioCatalogo); // a stored 0 stays off
        QVERIFY(c.mostrarStockCatalogo); // a stored "1" stays on
        QVERIFY(c.catalogoDestacado);
        QVERIFY(!c.sinLimite);
        QVERIFY(c.producible);
        // The stock of 40 belongs to the original; the copy starts at "0". A null commission gives
        // an empty text, not "0".
        QCOMPARE(c.existencias, QStringLiteral("0"));
        QCOMPARE(c.comision, QString());
        QCOMPARE(c.descripcionCatalogo, QStringLiteral("Rico"));
        // The slug is dropped like the barcode, although the catalogue description next to it is
        // kept. The photo isn't carried over either.
        QCOMPARE(c.catalogoSlug, QString());
        QVERIFY(!c.foto);
    }

    // For a service the type outranks the stored values: sin_limite false and producible true are
    // both reversed, and the stock becomes an empty text where a composed copy gets "0". Prices
    // stored as text are read as they are.
    void aServiceCopyHasUnlimitedStock()
    {
        ProductoCampos c;
        ProductoFormState s;
        crear_producto::fillFromDuplicate(
            j(R"({"nombre": "Corte", "tipo": "Servicio", "sin_limite": false, "producible": true,
                "existencias": -1, "precio_compra": "3", "precio_mayorista": "8"})"),
            c, s);
        QVERIFY(c.sinLimite);
        QVERIFY(!c.producible);
        QCOMPARE(c.existencias, QString());
        QCOMPARE(c.precioCompra, QStringLiteral("3"));
        QCOMPARE(c.precioMayorista, QStringLiteral("8"));
        QVERIFY(c.mostrarPrecioCatalogo); // absent: on
        // The reply names no branch and none was chosen before, so it stays unset and saveProblem
        // would ask for one.
        QVERIFY(!s.sucursalId);
    }

    void aStoredRecipeAndAttributesAreRead()
    {
        // Each recipe entry tests another shape: ids as text or number, and the quantity under
        // "cantidad", "pivot.cantidad" or "cant". An unreadable id such as "x" still gives a row,
        // without an ingredient, and a missing quantity gives 0, so nothing of the stored recipe
        // disappears unnoticed.
        const RecetaYAtributos read = recetaYAtributosOf(j(R"({"producto": {"id": 1},
            "ingredientes": [{"ingrediente_id": "7", "ingrediente_sucursal_id": 70, "cantidad": "2.5", "nombre": "Harina"},
                {"ingrediente_id": 9, "pivot": {"cantidad": 0.75}, "ingrediente": {"nombre": "Sal"}},
                {"ingrediente_id": "x", "cant": 3}, {"ingrediente_id": 4}],
            "atributos": [{"atributo_id": 5, "valor": "Rojo"}, {"nombre": "Talla", "valor": 38}]})"));
        const QList<RecetaRow> receta { { 7, 2.5, 70 }, { 9, 0.75, std::nullopt }, { std::nullopt, 3.0, std::nullopt },
            { 4, 0.0, std::nullopt } };
        QCOMPARE(read.receta, receta);
        // Names are kept by ingredient id, apart from the rows, and may come from the entry or
        // from its nested ingredient. Ingredient 4 has no name and therefore no entry.
        // ensureSelectedIngredientesPresent uses this kind of map to label ingredients missing
        // from the branch's list.
        QCOMPARE(read.nombres.value(7), QStringLiteral("Harina"));
        QCOMPARE(read.nombres.value(9), QStringLiteral("Sal"));
        QVERIFY(!read.nombres.contains(4));
        // A numeric value such as 38 is read as the text "38", since attribute values are text in
        // the form.
        const QList<AtributoRow> atributos { { 5, QString(), QStringLiteral("Rojo") },
            { std::nullopt, QStringLiteral("Talla"), QStringLiteral("38") } };
        QCOMPARE(read.atributos, atributos);
    }

    void theLookupsFillTheLists()
    {
        ProductoFormState s;
        // No branch is chosen yet, so the reply's ingredient list is accepted. The categories are
        // missing from the reply and come out as an empty list, not as an error.
        s.applyForaneas(j(R"({"sucursales": [{"id": 1}], "atributos": [{"id": 2, "nombre": "Color"}],
            "atributos_sugeridos": ["Color", "Talla"], "ingredientes": [{"ingrediente_id": 7}]})"));
        QCOMPARE(s.sucursales.size(), size_t(1));
        QCOMPARE(s.categorias.size(), size_t(0));
        QCOMPARE(s.sugeridos, QStringList({ "Color", "Talla" }));
        QCOMPARE(s.ingredientes.size(), size_t(1));
        // Once a branch is chosen its own list stays.
        s.sucursalId = QStringLiteral("1");
        // This reply has neither ingredients nor suggestions. The ingredients survive because a
        // branch is chosen; the suggestions have no such protection and are emptied.
        s.applyForaneas(j(R"({"sucursales": []})"));
        QCOMPARE(s.ingredientes.size(), size_t(1));
        QVERIFY(s.sugeridos.isEmpty());
        // An object where a list is expected throws, so whoever applies a reply has to be ready to
        // catch it.
        QVERIFY_THROWS_EXCEPTION(std::exception, s.applyForaneas(j(R"({"categorias": {"id": 1}})")));
        QCOMPARE(s.sucursales.size(), size_t(0)); // the bad reply changed nothing

        // A category without attributes keeps them, without suggestions empties them.
        s.atributos = j(R"([{"id": 2, "nombre": "Color"}])");
        s.sugeridos = { QStringLiteral("Color") };
        s.applyCategoria(j(R"({})"));
        QCOMPARE(s.atributos.size(), size_t(1));
        QVERIFY(s.sugeridos.isEmpty());
        // A branch without suggestions keeps them; it empties the recipe when asked.
        s.sugeridos = { QStringLiteral("Talla") };
        s.receta = { { 7, 1.0, {} } };
        // Here "atributos" is present but empty, which does empty the list; an absent key, as in
        // the category reply above, leaves it alone. The final true asks for the recipe to be
        // cleared.
        s.applyIngredientesCrear(j(R"({"ingredientes": [{"ingrediente_id": 8}], "atributos": []})"), true);
        QCOMPARE(s.sugeridos, QStringList({ "Talla" }));
        QCOMPARE(s.atributos.size(), size_t(0));
        QVERIFY(s.receta.isEmpty());
        // No whole-number branch: the list and the recipe go at once.
        s.receta = { { 8, 1.0, {} } };
        // "x" can't be read as a branch number, so the call returns nothing usable and clears the
        // list itself without waiting for a reply.
        QVERIFY(!s.elegirSucursal(QStringLiteral("x")));
        QVERIFY(s.ingredientes.empty());
        QVERIFY(s.receta.isEmpty());
    }

    void recipeIngredientsStaySelectable()
    {
        ProductoFormState s;
        s.ingredientes
            = j(R"([{"ingrediente_id": 1, "nombre": "harina"}, {"ingrediente_id": 2, "nombre": "Zanahoria"}])");
        s.nombresIngredientes.insert(42, QStringLiteral("Azúcar"));
        // The rows cover each way through: 42 is missing from the list but has a known name, 43 is
        // missing, nameless and used twice, 1 is already listed, and the last row has no
        // ingredient. Two entries are therefore added, for 42 and 43.
        s.receta = { { 42, 1.0, {} }, { 43, 1.0, {} }, { 43, 2.0, {} }, { 1, 1.0, {} }, { std::nullopt, 1.0, {} } };
        s.ensureSelectedIngredientesPresent();
        QStringList names;
        for (const Json &entry : s.ingredientes)
            names << ingNombre(entry);
        // One entry per missing ingredient, the list in character-code order.
        QCOMPARE(names, QStringList({ "Azúcar", "Ingrediente #43", "Zanahoria", "harina" }));
        // An added entry must be readable like one from the server, so its ingredient id has to
        // come back out of it.
        QCOMPARE(disponibleIngredienteId(s.ingredientes[0]), std::optional<qint64>(42));
        QCOMPARE(labelForIngrediente(s.ingredientes[1], Form::Crear), QStringLiteral("Ingrediente #43"));
    }

    void entriesAreLabelledByForm()
    {
        // A name of only spaces counts as no name. The number in the replacement label depends on
        // the form: the create form shows the ingredient's id, 7, and the edit form the branch
        // record's, 90.
        const Json nameless = j(R"({"nombre": " ", "ingrediente_id": 7, "id": 90})");
        QCOMPARE(labelForIngrediente(nameless, Form::Crear), QStringLiteral("Ingrediente #7"));
        QCOMPARE(labelForIngrediente(nameless, Form::Editar), QStringLiteral("Ingrediente #90"));
        QCOMPARE(labelForIngrediente(ingredientOptions()[0], Form::Crear), QStringLiteral("Harina | kg"));
        QCOMPARE(labelForIngrediente(ingredientOptions()[2], Form::Editar), QStringLiteral("Sal | lb"));
        // An "id" that isn't a number doesn't end the search; the nested product's id is tried
        // next.
        QCOMPARE(ingId(j(R"({"id": "x", "producto": {"id": 3}})")), std::optional<qint64>(3));
    }

    void addingAnIngredientTakesTheFirstUnused()
    {
        ProductoFormState s;
        s.ingredientes = ingredientOptions();
        s.receta = { { 7, 1.0, {} } };
        // The returned optional holds a message on failure and is empty on success, hence the
        // negation. Ingredient 7 is in use, so 8 is the first free one; its row starts with
        // quantity 0 and no branch record.
        QVERIFY(!s.agregarIngrediente());
        QCOMPARE(s.receta.last(), (RecetaRow { 8, 0.0, std::nullopt }));
        QVERIFY(!s.agregarIngrediente());
        QCOMPARE(s.receta.last().ingredienteId, std::optional<qint64>(9));
        // The entry with id 95 leads to no ingredient and isn't offered, so the list is used up
        // after 7, 8 and 9. The refused call must not leave an empty row behind, so the size stays
        // 3.
        QCOMPARE(s.agregarIngrediente(), std::optional(QStringLiteral("No hay más ingredientes disponibles")));
        QCOMPARE(s.receta.size(), 3);
        // Unreadable text sets the quantity to 0 and doesn't keep the earlier 1.0.
        s.cantidadIngrediente(0, QStringLiteral("abc"));
        QCOMPARE(s.receta[0].cantidad, 0.0);
        s.cantidadIngrediente(0, QStringLiteral("1.5"));
        QCOMPARE(s.receta[0].cantidad, 1.5);
        // The create form's pickers: each row its own and the unused ones.
        s.quitarIngrediente(2);
        QList<qint64> values;
        for (const IngredienteOpcion &o : s.opcionesCrear(1))
            values << o.value;
        QCOMPARE(values, QList<qint64>({ 8, 9 }));
        // The search text joins id, name and unit; the trailing space is there because this entry
        // has no unit.
        QCOMPARE(s.opcionesCrear(1).first().extraSearchText, QStringLiteral("8 Azúcar "));
    }

    void theEditFormTranslatesIds()
    {
        ProductoFormState s;
        s.ingredientes = ingredientOptions();
        // Either kind of id is accepted: record 70 is translated to ingredient 7, and 7 stays 7.
        // Record 95 is in the list but leads to no ingredient, and 1234 isn't there at all; both
        // give nothing.
        QCOMPARE(s.mapAnyToIngredienteId(70), std::optional<qint64>(7));
        QCOMPARE(s.mapAnyToIngredienteId(7), std::optional<qint64>(7));
        QVERIFY(!s.mapAnyToIngredienteId(95));
        QVERIFY(!s.mapAnyToIngredienteId(1234));
        QCOMPARE(s.ingredienteSucursalIdFromIngredienteId(9), std::optional<qint64>(90));
        QVERIFY(!s.ingredienteSucursalIdFromIngredienteId(5));

        // One row knows just its ingredient and the other just its branch record. Both must be
        // understood, because the edit form's pickers work with record ids: row 0 is shown as 70.
        s.receta = { { 7, 1.0, std::nullopt }, { std::nullopt, 1.0, 90 } };
        QCOMPARE(s.valorEditar(0), std::optional<qint64>(70));
        // The state is captured by reference, so later calls see the rows as changed in between.
        const auto valuesOf = [&s](int row) {
            QList<qint64> out;
            for (const IngredienteOpcion &o : s.opcionesEditar(row))
                out << o.value;
            return out;
        };
        // Row 0 gets its own 70 and the free 80, while 90 is held by row 1, even though that row
        // has no ingredient id of its own. Record 95 is not offered.
        QCOMPARE(valuesOf(0), QList<qint64>({ 70, 80 }));
        QCOMPARE(valuesOf(1), QList<qint64>({ 80, 90 }));
        QCOMPARE(s.opcionesEditar(0).first().extraSearchText, QStringLiteral("70 7 Harina kg"));
        // Choosing record 80 moves row 1 to ingredient 8 and frees 7.
        s.elegirIngredienteEditar(0, 80);
        QCOMPARE(s.receta[0], (RecetaRow { 8, 1.0, 80 }));
        QCOMPARE(valuesOf(1), QList<qint64>({ 70, 90 }));
        // Removing a row leaves the others their own selections.
        s.receta.prepend({ 7, 1.0, std::nullopt });
        s.quitarIngrediente(0);
        QCOMPARE(s.valorEditar(0), std::optional<qint64>(80));
        QCOMPARE(s.valorEditar(1), std::optional<qint64>(90));
    }

    void attributeRowsFollowTheEditorsActions()
    {
        ProductoFormState s;
        // The first attribute has its id as text and a lower-case name; the second has an id that
        // can't be read as a number.
        s.atributos = j(R"([{"atributo_id": "7", "nombre": "color"}, {"id": "x", "nombre": "talla"}])");
        // A suggestion is matched to the list ignoring case and outer spaces, so "  Color " gives
        // attribute 7. Adding it twice gives two rows, as duplicates are not filtered. " Talla "
        // does match a name, but without a usable id it becomes a free-text row like " Peso ",
        // with its spaces kept until sending.
        s.agregarAtributoSugerido(QStringLiteral("  Color "));
        s.agregarAtributoSugerido(QStringLiteral("  Color "));
        s.agregarAtributoSugerido(QStringLiteral(" Talla "));
        s.agregarAtributoSugerido(QStringLiteral(" Peso "));
        const QList<AtributoRow> suggested { { 7, QString(), QString() }, { 7, QString(), QString() },
            { std::nullopt, QStringLiteral(" Talla "), QString() },
            { std::nullopt, QStringLiteral(" Peso "), QString() } };
        QCOMPARE(s.filasAtributos, suggested);
        // A blank name leaves the chosen attribute in place; a real one replaces it, because a row
        // holds either an id or its own name. Choosing an attribute afterwards clears the name
        // again.
        s.nombreAtributo(0, QStringLiteral("   "));
        QCOMPARE(s.filasAtributos[0].atributoId, std::optional<qint64>(7));
        s.nombreAtributo(0, QStringLiteral("Material"));
        QVERIFY(!s.filasAtributos[0].atributoId);
        s.elegirAtributo(0, 7);
        QCOMPARE(s.filasAtributos[0], (AtributoRow { 7, QString(), QString() }));
        // The value is given to row 1, and after row 0 is removed it must be found at index 0,
        // still with its attribute.
        s.valorAtributo(1, QStringLiteral("Rojo"));
        s.quitarAtributo(0);
        QCOMPARE(s.filasAtributos[0], (AtributoRow { 7, QString(), QStringLiteral("Rojo") }));
        s.agregarAtributo();
        QCOMPARE(s.filasAtributos.last(), AtributoRow {});
    }

    void onlyPicturesOfASensibleSizeAreTaken_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const QString notImage = QStringLiteral("El archivo no es una imagen válida (JPG, PNG, GIF o WEBP).");
        // The signature bytes at the start decide the format; the rest of the content is filler.
        // Lengths are passed explicitly so that the byte count doesn't depend on a terminating
        // zero.
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0rest", 8) << QString();
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\nrest", 12) << QString();
        // The explicit length is essential here: without it the array would end at the first zero
        // byte, right after "RIFF", and the "WEBP" mark would be lost.
        QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << QString();
        QTest::newRow("a text file") << QByteArray("hola, no soy foto") << notImage;
        // The literal is split because "f" is a hexadecimal digit: in one piece, "\x18f" would be
        // read as a single escape. The length of 12 keeps the leading zero bytes.
        QTest::newRow("heic left unconverted") << QByteArray("\0\0\0\x18"
                                                             "ftypheic",
            12) << notImage;
        // It starts like a JPEG, so the size is the one thing left to object to, and the message
        // has to be about the 5 MB limit and not about the format.
        QTest::newRow("30 MB") << QByteArray("\xFF\xD8\xFF", 3) + QByteArray(30 * 1024 * 1024, 'x')
                               << QStringLiteral("La imagen es demasiado grande (máximo 5 MB).");
    }
    void onlyPicturesOfASensibleSizeAreTaken()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QCOMPARE(fotoProblem(bytes).value_or(QString()), problem);
    }

    void thePhotoToastGivesTheSize()
    {
        // A kilobyte is 1024 bytes here: 2048 gives 2.00 and 153600 gives 150.00. The two decimals
        // are kept for whole numbers too.
        QCOMPARE(imagenCargadaText(2048), QStringLiteral("Imagen cargada: 2.00 KB"));
        QCOMPARE(imagenCargadaText(153600), QStringLiteral("Imagen cargada: 150.00 KB"));
    }
};

#include "runner/test_registry.h"
// The rules need no window, so the main used here is the one without a GUI. The .moc include after
// it is required because a class with Q_OBJECT is defined in this source file and not in a header.
MARVA_TEST_GUILESS_MAIN(TestProductoFormState)
#include "test_producto_form_state.moc"
