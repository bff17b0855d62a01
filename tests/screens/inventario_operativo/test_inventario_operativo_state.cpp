// The operative inventory's readers and checks without a window: ids and
// quantities read loosely, the backend's alert, the item form's values,
// checks and map, the adjustment's checks and the movements' cells.
#include "screens/inventario_operativo/inventario_operativo_state.h"
#include "support/json_text.h"

#include <QTest>

using namespace inventario_operativo;

// Lets the tables below carry an optional id: addColumn and QFETCH find a column's type through
// Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestInventarioOperativoState : public QObject {
    Q_OBJECT
private slots:
    // Every value is JSON source, so 12 is a number and "12" with its quotes is a string; both
    // give the id 12. An empty optional in the second column means that the reader must find no
    // id.
    void idsAreWholeNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("integer") << "12" << std::optional<qint64>(12);
        QTest::newRow("text") << R"("12")" << std::optional<qint64>(12);
        QTest::newRow("decimal") << "3.5" << std::optional<qint64>();
        // Text has to be an integer as written: "3.0" is refused although its value is whole.
        QTest::newRow("decimal text") << R"("3.0")" << std::optional<qint64>();
        QTest::newRow("a word") << R"("doce")" << std::optional<qint64>();
        QTest::newRow("empty text") << R"("")" << std::optional<qint64>();
        QTest::newRow("null") << "null" << std::optional<qint64>();
        QTest::newRow("boolean") << "true" << std::optional<qint64>();
    }
    void idsAreWholeNumbers()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(intValue(j(value)), id);
    }

    // A decimal comma is read; any other text is refused rather than saved as 0.
    void quantitiesKeepWholeNumbersWhole_data()
    {
        QTest::addColumn<QString>("typed");
        // Comparing the dumped text also tells an integer from a double: 5 is written "5", while a
        // double of the same value would come out as "5.0".
        QTest::addColumn<QString>("sent"); // the JSON, empty when refused
        QTest::newRow("whole") << "5"
                               << "5";
        QTest::newRow("blanks around") << " 7 "
                                       << "7";
        QTest::newRow("point") << "2.5"
                               << "2.5";
        QTest::newRow("comma") << "2,5"
                               << "2.5";
        // A field left blank counts as zero and is sent as 0, unlike a word, which gives no value
        // at all.
        QTest::newRow("blank") << "  "
                               << "0";
        QTest::newRow("a word") << "cinco"
                                << "";
        QTest::newRow("two marks") << "1.2.3"
                                   << "";
    }
    void quantitiesKeepWholeNumbersWhole()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        const std::optional<Json> value = numValue(typed);
        // Refusal is settled first: a row with an empty expectation must give no value, and only a
        // value that exists is dumped and compared.
        QCOMPARE(value.has_value(), !sent.isEmpty());
        if (value)
            QCOMPARE(QString::fromStdString(value->dump()), sent);
    }

    // The number 1 and the text "true" do not raise the alert, nor does a missing key. The same
    // test holds the small readers to their fallbacks when a key is absent or the JSON is no
    // object.
    void onlyTheBooleanTrueIsAnAlert()
    {
        QVERIFY(alertaActiva(j(R"({"alerta_activa": true})")));
        for (const char *item :
            { R"({"alerta_activa": false})", "{}", R"({"alerta_activa": 1})", R"({"alerta_activa": "true"})" })
            QVERIFY2(!alertaActiva(j(item)), item);
        QCOMPARE(nombreRelacionado(j(R"({"nombre": "Limpieza"})")), QStringLiteral("Limpieza"));
        // A bare id in place of the related object, or an object without a name, gives an empty
        // string and no exception.
        QCOMPARE(nombreRelacionado(j("3")), QString());
        QCOMPARE(nombreRelacionado(j(R"({"id": 3})")), QString());
        QCOMPARE(texto(j("{}"), "cantidad_actual", QStringLiteral("0")), QStringLiteral("0"));
        // The number keeps the form it has in the JSON: the double 8.0 shows as "8.0", not "8".
        // The fallback of the line above serves only for a missing key here.
        QCOMPARE(texto(j(R"({"cantidad_actual": 8.0})"), "cantidad_actual"), QStringLiteral("8.0"));
    }

    // The record mixes what a backend may send: numbers for the quantities, text for one id, null
    // for another, and keys left out, here presentacion and stock_minimo.
    void anEditedItemFillsTheForm()
    {
        const ItemForm f = ItemForm::of(j(R"({"id": 2, "nombre": "Detergente", "cantidad_actual": 1,
            "consumo_diario_promedio": 0.2, "categoria_operativa_id": "2", "proveedor_id": null,
            "sucursal_id": 1, "notas": "Pedir los lunes", "activo": false})"));
        QCOMPARE(f.nombre, QStringLiteral("Detergente"));
        QCOMPARE(f.presentacion, QString());
        QCOMPARE(f.cantidadActual, QStringLiteral("1"));
        // A quantity missing from the record becomes "0" in its field, whereas a missing text such
        // as presentacion stays empty.
        QCOMPARE(f.stockMinimo, QStringLiteral("0"));
        QCOMPARE(f.consumoDiarioPromedio, QStringLiteral("0.2"));
        QCOMPARE(f.categoriaOperativaId, std::optional<qint64>(2));
        QCOMPARE(f.proveedorId, std::optional<qint64>());
        QCOMPARE(f.sucursalId, std::optional<qint64>(1));
        QVERIFY(!f.activo);
        // An item is active unless the record holds the boolean false: with no key, or with the
        // number 0, the form still opens as active.
        QVERIFY(ItemForm::of(j(R"({"nombre": "Vasos"})")).activo);
        QVERIFY(ItemForm::of(j(R"({"activo": 0})")).activo);
    }

    // The bodies are compared as text, so the order of the keys is checked along with their
    // values. Unset ids are sent as null, and categoria_nombre appears only when a new category
    // was typed.
    void theItemMapFromTheForm_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("minimo");
        QTest::addColumn<QString>("nueva");
        QTest::addColumn<bool>("withCategory");
        QTest::addColumn<QString>("body");
        QTest::newRow("only a name")
            << "  Vasos  "
            << "0"
            << "" << false
            << R"({"nombre":"Vasos","presentacion":"","cantidad_actual":0,"consumo_diario_promedio":0,"stock_minimo":0,)"
               R"("categoria_operativa_id":null,"proveedor_id":null,"sucursal_id":null,"notas":"","activo":true})";
        // Both categories go out: the chosen id 4 and the new name, trimmed from " Limpieza fuerte
        // " to "Limpieza fuerte".
        QTest::newRow("a new category beside a chosen one")
            << "Cloro"
            << "2.5"
            << " Limpieza fuerte " << true
            << R"({"nombre":"Cloro","presentacion":"","cantidad_actual":0,"consumo_diario_promedio":0,"stock_minimo":2.5,)"
               R"("categoria_operativa_id":4,"proveedor_id":null,"sucursal_id":null,"notas":"","activo":true,)"
               R"("categoria_nombre":"Limpieza fuerte"})";
        // Blanks are no category name, so the key is left out altogether and not sent as an empty
        // string.
        QTest::newRow("a new category of blanks")
            << "Cloro"
            << " 7 "
            << "   " << false
            << R"({"nombre":"Cloro","presentacion":"","cantidad_actual":0,"consumo_diario_promedio":0,"stock_minimo":7,)"
               R"("categoria_operativa_id":null,"proveedor_id":null,"sucursal_id":null,"notas":"","activo":true})";
    }
    void theItemMapFromTheForm()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, minimo);
        QFETCH(QString, nueva);
        QFETCH(bool, withCategory);
        QFETCH(QString, body);
        ItemForm f;
        f.nombre = nombre;
        f.stockMinimo = minimo;
        f.categoriaNombre = nueva;
        if (withCategory)
            f.categoriaOperativaId = 4;
        // The map is taken from a form that has passed its checks, so each quantity in it can be
        // read as a number.
        QVERIFY(f.validate().isEmpty());
        QCOMPARE(QString::fromStdString(f.toItem().toJson().dump()), body);
    }

    // Only two of the three fields set here are reported: "2,5" passes as 2.5. The errors must
    // come in this order, the name before the consumption.
    void theItemFormRefusesBlankNamesAndWords()
    {
        ItemForm f;
        f.nombre = QStringLiteral("   ");
        f.stockMinimo = QStringLiteral("2,5");
        f.consumoDiarioPromedio = QStringLiteral("mucho");
        QCOMPARE(f.validate(),
            (FieldErrors { { QStringLiteral("nombre"), QStringLiteral("Ingrese un nombre") },
                { QStringLiteral("consumo_diario_promedio"), QStringLiteral("Ingrese un número válido") } }));
    }

    // The third column names the fields that must be reported, so an empty list means the
    // adjustment is accepted.
    void theAdjustmentNeedsAQuantityAndAReason_data()
    {
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("fine") << "3"
                              << "Reposición de stock" << QStringList {};
        // The quantity has to be above zero but not whole: "0,5" is read as 0.5 and passes, while
        // "0" in the next row is refused.
        QTest::newRow("comma") << "0,5"
                               << "x" << QStringList {};
        QTest::newRow("zero") << "0"
                              << "x" << QStringList { "cantidad" };
        QTest::newRow("negative") << "-2"
                                  << "x" << QStringList { "cantidad" };
        // Blanks are refused just as 0 is, although numValue itself reads them as 0.
        QTest::newRow("blanks") << "  "
                                << "x" << QStringList { "cantidad" };
        QTest::newRow("a word") << "tres"
                                << "x" << QStringList { "cantidad" };
        QTest::newRow("no reason") << "3"
                                   << "   " << QStringList { "motivo" };
    }
    void theAdjustmentNeedsAQuantityAndAReason()
    {
        QFETCH(QString, cantidad);
        QFETCH(QString, motivo);
        QFETCH(QStringList, fields);
        // para fills in a reason for the kind of movement, so the row's own motivo has to replace
        // it for the blank one to be tested.
        Ajuste a = Ajuste::para(QStringLiteral("entrada"));
        a.cantidad = cantidad;
        a.motivo = motivo;
        QStringList got;
        for (const FieldError &e : a.validate()) {
            got << e.field;
            QCOMPARE(e.message,
                e.field == QLatin1String("cantidad") ? QStringLiteral("Ingrese una cantidad mayor a cero")
                                                     : QStringLiteral("Ingrese un motivo"));
        }
        QCOMPARE(got, fields);
        // The ready-made reason depends on the kind: an entrada restocks, a salida is consumption.
        QCOMPARE(Ajuste::para(QStringLiteral("entrada")).motivo, QStringLiteral("Reposición de stock"));
        QCOMPARE(Ajuste::para(QStringLiteral("salida")).motivo, QStringLiteral("Consumo operativo"));
    }

    void aMovementIsWrittenAsTheBackendSentIt()
    {
        // Text cells pass through as they came, so "8" stays "8" and the date is not reformatted.
        // The number 2.50 loses its last zero when the JSON is parsed and shows as "2.5".
        QCOMPARE(filaMovimiento(j(R"({"fecha": "2024-03-05 14:30:00", "tipo": "salida", "cantidad": 2.50,
            "stock_anterior": "8", "stock_nuevo": 5.5, "usuario_nombre": "Ana", "motivo": "Consumo operativo"})")),
            (QStringList { "2024-03-05 14:30:00", "salida", "2.5", "8", "5.5", "Ana", "Consumo operativo" }));
        // An empty movement still gives all seven cells, with the three quantities as "0" and the
        // texts empty, so the columns stay aligned.
        QCOMPARE(filaMovimiento(j("{}")), (QStringList { "", "", "0", "0", "0", "", "" }));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestInventarioOperativoState)
#include "test_inventario_operativo_state.moc"
