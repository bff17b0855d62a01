// The product edit form's rules without a window: a stored product read in
// either reply shape with its flags, stock and references; the update's
// fields per product type, with cleared fields sent empty; the checks of
// "Actualizar" with the recipe's availability pass; the addresses of the
// catalogue pictures.
#include "screens/productos/editar_producto_rules.h"
#include "screens/productos/producto_form_state.h"
#include "support/json_text.h"
#include "support/request_shape.h"

#include <QtTest>

using namespace producto_form;

namespace editar_rules_test {

// Flattens the form to "name=value" texts in the order its parts were added, so comparing two
// lists checks the order of the fields as well as their values. A file part shows its file name in
// place of its bytes.
QStringList fieldsOf(const MultipartForm &form)
{
    QStringList out;
    for (const auto &part : form.parts())
        out << part.name + QLatin1Char('=')
                + (part.isFile() ? QStringLiteral("<file:") + part.fileName + QLatin1Char('>')
                                 : QString::fromUtf8(part.value));
    return out;
}

// Branch 2 and category 4 are the ones productReply names. The ingredient carries two different
// ids, 70 for the branch's record and 7 for the ingredient, so code that mixes them up gives a
// wrong number instead of passing by luck.
const char *lookupsText = R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Norte"}],
    "categorias": [{"id": 4, "nombre": "Panadería"}], "unidades": [{"id": 6, "nombre": "Unidad"}],
    "ingredientes": [{"id": 70, "ingrediente_id": 7, "nombre": "Harina"}]})";

// The product of the tests, inside {"producto": ...} or bare.
Json productReply(bool wrapped, const Json &overrides = Json::object())
{
    // Numbers and numeric texts are mixed on purpose of coverage: "12.5" and "1" are texts, 6 and
    // 30 are numbers. The wholesale price, the supplier and the flags are absent, so the tests see
    // their defaults. The product's own stock of 30 differs from the 12 of its branch, which shows
    // which one was read.
    Json producto = j(R"({"id": 9, "nombre": "Pan", "tipo": "Estandar", "precio": "12.5", "precio_compra": "8",
        "codigo_barra": "750", "sucursales": {"id": 2, "nombre": "Norte"}, "categoria": {"id": 4},
        "marca_id": 3, "impuesto_id": "1", "unidad_id": 6, "existencias": 30, "comision": "1.5",
        "catalogo_slug": "pan", "precio_catalogo": "13", "foto": "pan.jpg",
        "catalogo_imagenes": [{"id": 1, "url": "storage/a.jpg"}]})");
    // An override replaces a whole top-level value and is not merged into it: {"sucursales":
    // {"id": 3}} also drops the branch's name. The lists below are added afterwards, so overrides
    // reach only the product's own fields.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        producto[it.key()] = it.value();
    // The entry of branch 2 holds its id and its count as texts while branch 1 uses numbers, so
    // finding the product's branch depends on comparing ids across both types.
    const Json stocks = j(R"([{"sucursal_id": 1, "existencias": 4}, {"sucursal_id": "2", "existencias": "12"}])");
    const Json receta = j(R"([{"ingrediente_id": 7, "ingrediente_sucursal_id": 70, "cantidad": 2}])");
    const Json atributos = j(R"([{"atributo_id": 5, "nombre": "Color", "valor": "Dorado"}])");
    // The bare shape holds the three lists inside the product. The wrapped one places them beside
    // "producto", so a reader that looks in one place alone would lose the stock, recipe and
    // attributes of the other shape.
    if (!wrapped) {
        producto["stocks_por_sucursal"] = stocks;
        producto["ingredientes"] = receta;
        producto["atributos"] = atributos;
        return producto;
    }
    return Json { { "producto", producto }, { "stocks_por_sucursal", stocks }, { "ingredientes", receta },
        { "atributos", atributos } };
}

// The activity that makes cargar set state.restaurante. The screen's tests send the same word in
// lower case and under "data".
const Json restaurante = j(R"({"empresa": {"actividad_economica": "Restaurante"}})");

} // namespace editar_rules_test

using namespace editar_rules_test;

// QtTest runs the private slots as tests, and a slot with the same name plus "_data" supplies the
// rows of its test. The tests build their own ProductoFormState, so nothing carries over from one
// to the next.
class TestEditarProductoRules : public QObject {
    Q_OBJECT
private slots:
    void bothReplyShapesFillTheFormAlike()
    {
        // The same expectations run for both shapes. Only the first check prints which shape
        // failed; a later QCOMPARE reports its line without it.
        for (bool wrapped : { true, false }) {
            ProductoFormState state;
            const auto c = editar_producto::cargar(j(lookupsText), productReply(wrapped), restaurante, state);
            const QString shape = wrapped ? QStringLiteral("wrapped") : QStringLiteral("bare");
            QVERIFY2(c.campos.nombre == QLatin1String("Pan"), qPrintable(shape));
            QCOMPARE(c.campos.precioMayorista, QStringLiteral("12.5")); // absent: the price
            QCOMPARE(state.sucursalId, std::optional(QStringLiteral("2")));
            QCOMPARE(state.categoriaId, std::optional(QStringLiteral("4")));
            QCOMPARE(state.impuestoId, std::optional(QStringLiteral("1")));
            // The reply has no supplier, and the state keeps that as unset. An unset or empty
            // supplier is left out of the update, unlike a blank tax, which is sent as an empty
            // field.
            QVERIFY(!state.proveedorId);
            QVERIFY(state.restaurante);
            QCOMPARE(c.campos.existencias, QStringLiteral("12")); // the branch's own, not the product's 30
            QCOMPARE(c.stocks.size(), size_t(2));
            QCOMPARE(c.imagenes.size(), size_t(1));
            QCOMPARE(c.fotoGuardada, QStringLiteral("pan.jpg"));
            QCOMPARE(state.receta.size(), 1);
            QCOMPARE(state.receta[0].ingredienteSucursalId, std::optional<qint64>(70));
            QCOMPARE(state.filasAtributos.size(), 1);
            QCOMPARE(state.filasAtributos[0].valor, QStringLiteral("Dorado"));
            // The ids in the state are texts while the list holds the number 2, so the name is
            // found by comparing them as the same kind of value.
            QCOMPARE(editar_producto::nombreSucursal(state.sucursales, state.sucursalId), QStringLiteral("Norte"));
        }
        // A reply that is no product is a failed load, not an empty form.
        ProductoFormState state;
        // cargar reports a wrong shape by throwing. An array has no product in it, and neither has
        // a "producto" that is a number; returning blank fields instead would let a save overwrite
        // the stored product with them.
        QVERIFY_THROWS_EXCEPTION(std::exception, editar_producto::cargar(j(lookupsText), j("[]"), restaurante, state));
        QVERIFY_THROWS_EXCEPTION(
            std::exception, editar_producto::cargar(j(lookupsText), j(R"({"producto": 5})"), restaurante, state));
    }

    void theFlagsAreReadLeniently_data()
    {
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<QString>("expected"); // acumula, publicado, precio, stock, destacado, producible
        // Showing the price is the one flag that defaults to yes. The others are no when the reply
        // lacks them.
        QTest::newRow("absent") << "{}"
                                << "0 0 1 0 0 0";
        QTest::newRow("numbers") << R"({"acumula_puntos": 1, "publicado_catalogo": 1, "mostrar_precio_catalogo": 0,
            "mostrar_stock_catalogo": 1, "catalogo_destacado": 1, "producible": 1})"
                                 << "1 1 0 1 1 1";
        // Texts are trimmed and compared without regard to case, so " TRUE " is yes. "producible"
        // is left out of this row and falls back to no.
        QTest::newRow("texts") << R"({"acumula_puntos": "1", "publicado_catalogo": "1",
            "mostrar_precio_catalogo": "0", "mostrar_stock_catalogo": "true", "catalogo_destacado": " TRUE "})"
                               << "1 1 0 1 1 0";
        QTest::newRow("booleans") << R"({"acumula_puntos": true, "publicado_catalogo": false,
            "mostrar_precio_catalogo": false, "producible": true})"
                                  << "1 0 0 0 0 1";
        // A real or any number other than 0 is yes: a stored 1.0 saved back as 0
        // would stop the product earning points.
        QTest::newRow("other numbers") << R"({"acumula_puntos": 1.0, "publicado_catalogo": 2,
            "mostrar_precio_catalogo": 0.0, "mostrar_stock_catalogo": -1, "catalogo_destacado": 0.5,
            "producible": 3})"
                                       << "1 1 0 1 1 1";
        // A text that is neither yes nor no gives the flag's default: "si" leaves the points off,
        // while "x" leaves the price shown. The text "2" is unreadable although the number 2 in
        // the row above means yes.
        QTest::newRow("unreadable") << R"({"acumula_puntos": "si", "publicado_catalogo": "2",
            "mostrar_precio_catalogo": "x"})"
                                    << "0 0 1 0 0 0";
    }
    void theFlagsAreReadLeniently()
    {
        QFETCH(QString, overrides);
        QFETCH(QString, expected);
        ProductoFormState state;
        // Empty lookups and an empty company are accepted, so the flags come from the product
        // alone. Here "producible" is read even without a restaurant.
        const auto c = editar_producto::cargar(
            Json::object(), productReply(true, j(overrides.toStdString())), Json::object(), state)
                           .campos;
        QStringList got;
        // The order must stay that of the "expected" column, because the flags are joined and
        // compared by position.
        for (bool on : { c.acumulaPuntos, c.publicadoCatalogo, c.mostrarPrecioCatalogo, c.mostrarStockCatalogo,
                 c.catalogoDestacado, c.producible })
            got << (on ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
        // Sent back as read: a plain edit-and-save keeps the product published.
        const QStringList sent = fieldsOf(editar_producto::formulario(c, state).form);
        // section() takes the flag at that position of the expected text. For "1 0 0 0 0 1" the
        // form must hold acumula_puntos=1, publicado_catalogo=0 and mostrar_precio_catalogo=0. The
        // match is on the whole field, not on a part of it.
        QVERIFY(sent.contains(QStringLiteral("acumula_puntos=") + expected.section(QLatin1Char(' '), 0, 0)));
        QVERIFY(sent.contains(QStringLiteral("publicado_catalogo=") + expected.section(QLatin1Char(' '), 1, 1)));
        QVERIFY(sent.contains(QStringLiteral("mostrar_precio_catalogo=") + expected.section(QLatin1Char(' '), 2, 2)));
    }

    void unlimitedStockAndTheBranchStock_data()
    {
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<bool>("sinLimite");
        QTest::addColumn<QString>("stock");
        QTest::newRow("counted") << "{}" << false << "12";
        // A stock of -1 means unlimited, written as a text or as a number. It wins over the
        // branch's count of 12, and the stock field is left empty.
        QTest::newRow("minus one") << R"({"existencias": "-1", "producible": 1})" << true << "";
        QTest::newRow("minus one number") << R"({"existencias": -1})" << true << "";
        QTest::newRow("flag") << R"({"sin_limite": "1", "producible": true})" << true << "";
        // A service is unlimited by its type alone: the reply still carries a count of 12 for its
        // branch and no sin_limite flag.
        QTest::newRow("service") << R"({"tipo": "Servicio", "producible": 1})" << true << "";
        // Branch 3 has no entry in the stock list. Its stock is 0; falling back to the product's
        // total of 30 would show units that belong elsewhere.
        QTest::newRow("branch without entry") << R"({"sucursales": {"id": 3}})" << false << "0";
    }
    void unlimitedStockAndTheBranchStock()
    {
        QFETCH(QString, overrides);
        QFETCH(bool, sinLimite);
        QFETCH(QString, stock);
        ProductoFormState state;
        const auto c = editar_producto::cargar(
            Json::object(), productReply(true, j(overrides.toStdString())), restaurante, state)
                           .campos;
        QCOMPARE(c.sinLimite, sinLimite);
        QCOMPARE(c.existencias, stock);
        if (sinLimite)
            QVERIFY(!c.producible); // whatever "producible" says
    }

    void stockTexts()
    {
        // A whole count is written without decimals and a fraction with two, so 3.5 becomes "3.50"
        // while 12 stays "12".
        QCOMPARE(editar_producto::stockText(12), QStringLiteral("12"));
        QCOMPARE(editar_producto::stockText(3.5), QStringLiteral("3.50"));
        QCOMPARE(editar_producto::stockText(0), QStringLiteral("0"));
        QCOMPARE(editar_producto::stockChip(j(R"({"existencias": "3.5", "sucursal": {"nombre": "Norte"}})")),
            QStringLiteral("Norte: 3.50"));
        // An unreadable count is shown as 0, and an entry without a branch name gets the general
        // word "Sucursal". The next check gives the branch as a bare number, which has no name to
        // show either.
        QCOMPARE(editar_producto::stockChip(j(R"({"existencias": "x"})")), QStringLiteral("Sucursal: 0"));
        QCOMPARE(editar_producto::stockChip(j(R"({"existencias": 5, "sucursal": 2})")), QStringLiteral("Sucursal: 5"));
        // An id missing from the list gives an empty name, not an error and not the name of
        // another branch.
        QCOMPARE(editar_producto::nombreSucursal(j(R"([{"id": 1, "nombre": "A"}])"), QStringLiteral(" 7 ")), QString());
    }

    // The update's fields in the backend's order, per product type.
    void theUpdateSendsEachTypesFields_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("expected");
        // The values come out trimmed: " Pan " is sent as "Pan". The purchase price was never
        // filled in and is sent as 0, and the blank wholesale price takes the price, 10.
        const QStringList head { "nombre=Pan", "descripcion=Suave", "codigo_barra=750", "precio_compra=0", "precio=10",
            "precio_mayorista=10" };
        // The tax is present but blank, so it is sent empty. The supplier is empty too, yet its
        // field is missing from the list altogether.
        const QStringList refs { "categoria_id=4", "marca_id=3", "impuesto_id=", "acumula_puntos=1", "producible=1",
            "publicado_catalogo=1", "mostrar_precio_catalogo=1", "mostrar_stock_catalogo=0", "catalogo_destacado=0",
            "catalogo_slug=pan", "descripcion_catalogo=", "precio_catalogo=13" };
        // The index is the row's place in the form, so dropping the nameless middle row leaves 0
        // and 2 with a gap. A row with an attribute id sends the id; a row without one sends its
        // name.
        const QStringList attributes { "comision=", "atributos_presentes=1", "atributos[0][atributo_id]=5",
            "atributos[0][valor]=Rojo", "atributos[2][nombre]=Talla", "atributos[2][valor]=M" };
        QTest::newRow("Estandar") << "Estandar"
                                  << (head + QStringList { "tipo=Estandar" } + refs + QStringList { "unidad_id=6" }
                                         + attributes);
        // A service sends unit 0 even though the state still holds unit 6, so a unit chosen before
        // the type was changed does not reach the backend.
        QTest::newRow("Servicio") << "Servicio"
                                  << (head + QStringList { "tipo=Servicio" } + refs + QStringList { "unidad_id=0" }
                                         + attributes);
        // A composite product adds its recipe after the attributes. The rows are sent by the
        // branch's record id, 70 and 80, not by the ingredient ids 7 and 8, and a whole quantity
        // keeps one decimal, "2.0".
        QTest::newRow("Compuesto")
            << "Compuesto"
            << (head + QStringList { "tipo=Compuesto" } + refs + QStringList { "unidad_id=6" } + attributes
                   + QStringList { "ingredientes[0][ingrediente_sucursal_id]=70", "ingredientes[0][cantidad]=2.0",
                       "ingredientes[1][ingrediente_sucursal_id]=80", "ingredientes[1][cantidad]=0.5" });
    }
    void theUpdateSendsEachTypesFields()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, expected);
        ProductoFormState state;
        // Ingredient 8 belongs to record 80. The second recipe row has no record id of its own and
        // gets it from here.
        state.ingredientes = j(R"([{"id": 70, "ingrediente_id": 7}, {"id": 80, "ingrediente_id": 8}])");
        state.sucursalId = QStringLiteral("2");
        state.categoriaId = QStringLiteral("4");
        state.marcaId = QStringLiteral("3");
        state.impuestoId = QString(); // present though blank: still sent
        state.unidadId = QStringLiteral("6");
        state.proveedorId = QString(); // empty: left out
        // The second row was added in this form: its branch record is looked up.
        state.receta = { RecetaRow { 7, 2.0, 70 }, RecetaRow { 8, 0.5, std::nullopt } };
        state.filasAtributos = { AtributoRow { 5, QStringLiteral("Color"), QStringLiteral(" Rojo ") },
            AtributoRow { std::nullopt, QString(), QStringLiteral("sin nombre") },
            AtributoRow { std::nullopt, QStringLiteral("Talla"), QStringLiteral("M") } };
        ProductoCampos c;
        c.tipo = tipo;
        c.nombre = QStringLiteral(" Pan ");
        c.descripcion = QStringLiteral("\n Suave \n");
        c.codigoBarra = QStringLiteral("750");
        c.precio = QStringLiteral("10");
        c.precioMayorista = QStringLiteral("  ");
        c.acumulaPuntos = true;
        c.producible = true; // sent as it is, a service's too
        c.sinLimite = true; // never sent
        c.existencias = QStringLiteral("12"); // never sent
        c.publicadoCatalogo = true;
        c.catalogoSlug = QStringLiteral(" pan ");
        c.precioCatalogo = QStringLiteral("13");
        // The state is complete for the three types, so a refusal here would be a rule applied to
        // the wrong type. The state holds a recipe in every row, but the form sends it for
        // "Compuesto" alone.
        QVERIFY(!editar_producto::saveProblem(c, state));
        const auto request = editar_producto::formulario(c, state);
        QVERIFY(!request.problem);
        QCOMPARE(fieldsOf(request.form), expected);

        // A new photo goes last; without one no file part is sent.
        c.foto = FotoElegida { QString(), QByteArray("webp"), QByteArrayLiteral("image/webp") };
        // last() checks the place as well as the name: the photo follows the attributes and, for a
        // composite product, the recipe. The pick brings no name of its own, so the part is called
        // producto.webp, with an extension that fits its type.
        QCOMPARE(
            fieldsOf(editar_producto::formulario(c, state).form).last(), QStringLiteral("foto=<file:producto.webp>"));
    }

    // Left out, a cleared value would leave the stored one in place.
    void clearedFieldsAreSentEmpty()
    {
        ProductoFormState state;
        const auto loaded = editar_producto::cargar(Json::object(), productReply(true), Json::object(), state);
        ProductoCampos c = loaded.campos;
        // Makes sure there was a stored value to clear; otherwise the empty field below would
        // prove nothing. Spaces alone then count as cleared.
        QCOMPARE(c.catalogoSlug, QStringLiteral("pan"));
        c.catalogoSlug = QStringLiteral("  ");
        c.precioCatalogo.clear();
        c.comision.clear();
        c.descripcionCatalogo.clear();
        const QStringList sent = fieldsOf(editar_producto::formulario(c, state).form);
        for (const char *key : { "catalogo_slug=", "precio_catalogo=", "comision=", "descripcion_catalogo=" })
            QVERIFY2(sent.contains(QString::fromLatin1(key)), key);
        // The loaded product has a branch and a stock of 12, yet neither may travel with the
        // update. The prefix check rejects these fields with any value, an empty one too.
        for (const char *key : { "sucursal_id", "existencias", "sin_limite" }) {
            for (const QString &field : sent)
                QVERIFY2(!field.startsWith(QString::fromLatin1(key) + QLatin1Char('=')), key);
        }
    }

    void theChecksRunInOrder()
    {
        ProductoCampos c;
        c.nombre = QStringLiteral("Pan");
        c.precio = QStringLiteral("10");
        ProductoFormState state;
        // The branch and the unit are both missing here and the branch is reported first. Once it
        // is set, the same call reports the unit.
        QCOMPARE(editar_producto::saveProblem(c, state), std::optional(QStringLiteral("Seleccione una sucursal")));
        state.sucursalId = QStringLiteral("2");
        QCOMPARE(editar_producto::saveProblem(c, state), std::optional(QStringLiteral("Seleccione la unidad")));
        c.tipo = QStringLiteral("Servicio");
        QVERIFY(!editar_producto::saveProblem(c, state)); // no unit and no category needed
        // Only what is sent is checked: the shown stock is not.
        c.existencias = QStringLiteral("no es número");
        // 1e308 still fits in a double, so it reads as a number and must be refused for its size.
        // The single problem found also shows that the unreadable stock text was passed over.
        c.precio = QStringLiteral("1e308");
        const FieldErrors problems = editar_producto::fieldProblems(c);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].field, QStringLiteral("precio"));
    }

    // The recipe is checked against the branch's ingredients before anything is sent.
    void theRecipeIsCheckedAgainstTheBranch_data()
    {
        QTest::addColumn<QString>("rows"); // ingredient id / branch record / quantity per row
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("ids"); // the rows' ingredient ids after the pass
        QTest::newRow("available") << "7/70/2"
                                   << ""
                                   << "7";
        // 80 is not an ingredient id in the branch's list. It is the producto_id of the last
        // record there, whose ingredient is 8, so the pass rewrites the row from 80 to 8.
        QTest::newRow("a branch record id maps to its ingredient") << "80/-/1"
                                                                   << ""
                                                                   << "8";
        // Rows are counted from 1 in the messages. The row that could not be matched keeps its id
        // 42, and the good row after it stays as it was.
        QTest::newRow("nowhere in the branch") << "42/-/1;7/70/1"
                                               << "El ingrediente en la fila 1 no está disponible para esta "
                                                  "sucursal. Reemplácelo."
                                               << "42,7";
        QTest::newRow("no ingredient") << "7/70/1;-/-/1"
                                       << "Seleccione el ingrediente en la fila 2"
                                       << "7,";
        // 0.005 is greater than zero and is still refused, so the check is stricter than its
        // message reads.
        QTest::newRow("too little") << "7/70/0.005"
                                    << "La cantidad debe ser mayor a 0 en la fila 1"
                                    << "7";
        // The first and third rows share ingredient 7, although one has a record id and the other
        // has none. The second row has been mapped from 80 to 8 even though the recipe is refused.
        QTest::newRow("twice") << "7/70/1;80/-/1;7/-/2"
                               << "Hay ingredientes duplicados. Verifique la selección."
                               << "7,8,7";
        // Ingredient 9 is in the list, so the row counts as available. The failure comes when its
        // branch record is needed for sending and the list has no id for it.
        QTest::newRow("kept for the recipe, without a branch record")
            << "9/-/1"
            << "No se encontró el ingrediente en la sucursal (fila 1)."
            << "9";
    }
    void theRecipeIsCheckedAgainstTheBranch()
    {
        QFETCH(QString, rows);
        QFETCH(QString, problem);
        QFETCH(QString, ids);
        ProductoFormState state;
        state.sucursalId = QStringLiteral("2");
        // With a branch and a unit in place, the earlier checks pass and the problem that comes
        // back is the recipe's.
        state.unidadId = QStringLiteral("6");
        // 9 is in the list only as the recipe keeps it: it has no record of the branch.
        state.ingredientes = j(R"([{"id": 70, "ingrediente_id": 7}, {"id": 71, "ingrediente": {"id": 8}},
            {"ingrediente_id": 9, "nombre": "Levadura"}, {"producto_id": 80, "ingrediente_id": 8}])");
        // "-" stands for a value that is not set. It differs from 0, which would be an id to look
        // up.
        const auto number = [](const QString &t) { return t == QLatin1String("-") ? std::nullopt : std::optional(t); };
        for (const QString &row : rows.split(QLatin1Char(';'))) {
            const QStringList p = row.split(QLatin1Char('/'));
            RecetaRow r;
            if (const auto id = number(p[0]))
                r.ingredienteId = id->toLongLong();
            if (const auto record = number(p[1]))
                r.ingredienteSucursalId = record->toLongLong();
            r.cantidad = p[2].toDouble();
            state.receta.append(r);
        }
        // The name and the price stay blank, and the "available" row still passes. saveProblem
        // therefore does not cover them.
        ProductoCampos c;
        c.tipo = QStringLiteral("Compuesto");
        // A problem can come from either step. formulario runs only when the checks found nothing,
        // so the first message is the one compared.
        std::optional<QString> got = editar_producto::saveProblem(c, state);
        if (!got)
            got = editar_producto::formulario(c, state).problem;
        QCOMPARE(got.value_or(QString()), problem);
        QStringList after;
        // Read from the state after the calls, because the pass changes the rows in place. An
        // unset id leaves an empty place between the commas, as in "7,".
        for (const RecetaRow &r : state.receta)
            after << (r.ingredienteId ? QString::number(*r.ingredienteId) : QString());
        QCOMPARE(after.join(QLatin1Char(',')), ids);
    }

    void catalogueImageAddresses_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("url");
        // The "storage/" prefix is replaced by "imagenes/" at the root of the server; the "/api"
        // of the base address is not kept.
        QTest::newRow("storage path") << R"({"ruta": "storage/catalogo/a.jpg"})"
                                      << "https://api.example.hn/imagenes/catalogo/a.jpg";
        QTest::newRow("rooted storage path") << R"({"url": " /storage/b.png "})"
                                             << "https://api.example.hn/imagenes/b.png";
        // "url" is preferred to "ruta" when both are there, and a path already under imagenes does
        // not get the folder twice.
        QTest::newRow("under imagenes") << R"({"url": "/imagenes/c.png", "ruta": "x"})"
                                        << "https://api.example.hn/imagenes/c.png";
        // A full address is kept as it is, with its host and its query.
        QTest::newRow("absolute") << R"({"url": "https://cdn.example.com/d.jpg?v=2"})"
                                  << "https://cdn.example.com/d.jpg?v=2";
        QTest::newRow("bare name") << R"({"ruta": "e f.jpg"})"
                                   << "https://api.example.hn/imagenes/e%20f.jpg";
        QTest::newRow("none") << R"({"id": 3})"
                              << "";
        // A path with ".." steps gives no address at all, instead of one that leaves the imagenes
        // folder.
        QTest::newRow("climbing") << R"({"ruta": "storage/../../.env"})"
                                  << "";
    }
    void catalogueImageAddresses()
    {
        QFETCH(QString, record);
        QFETCH(QString, url);
        const auto got
            = editar_producto::catalogoImagenUrl(QStringLiteral("https://api.example.hn/api"), j(record.toStdString()));
        // Compared fully encoded, since the default text form of a QUrl can show the space as a
        // space and hide whether it was encoded as %20. A missing address is compared as empty
        // text.
        QCOMPARE(got ? got->toString(QUrl::FullyEncoded) : QString(), url);
    }

    void catalogueImageRecords()
    {
        QCOMPARE(editar_producto::catalogoImagenId(j(R"({"id": "12"})")), std::optional<qint64>(12));
        QVERIFY(!editar_producto::catalogoImagenId(j(R"({"id": "doce"})")));
        // The label needs a real true: the number 1 gives the ordinary label, unlike the product's
        // flags, where 1 is yes.
        QCOMPARE(editar_producto::catalogoImagenEtiqueta(j(R"({"principal": true})")), QStringLiteral("Principal"));
        QCOMPARE(editar_producto::catalogoImagenEtiqueta(j(R"({"principal": 1})")), QStringLiteral("Catalogo"));
        // The id is matched as a number, so the text "2" is removed by 2. A record whose id cannot
        // be read matches nothing and stays.
        QCOMPARE(show(editar_producto::sinImagen(j(R"([{"id": 1}, {"id": "2"}, {"id": "x"}])"), 2)),
            QStringLiteral(R"([{"id":1},{"id":"x"}])"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestEditarProductoRules)
#include "test_editar_producto_rules.moc"
