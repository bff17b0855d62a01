// How a supply row reads (the stock and its pill, the unit and the category
// in each form the backend may give them, the date of the last change), the
// stock the form accepts and the list reply's reading.
#include "data/app_error.h"
#include "screens/insumos/insumos_lectura.h"
#include "support/json_text.h"
#include "ui/frames/module_frame.h"

#include <QTest>

#include <ctime>

// Each check parses a small JSON text and hands it to one reading function, so no screen or
// backend takes part. Only the time zone set before the first check is shared.
class TestInsumosLectura : public QObject {
    Q_OBJECT
private slots:
    // The dates are shown in the computer's time: here Honduras (UTC−6).
    void initTestCase()
    {
        // Qt calls initTestCase once, before the first check. tzset makes the C library read TZ
        // again; without the fixed zone the expected dates would depend on the machine. The
        // setting then holds for the rest of the process.
        qputenv("TZ", "America/Tegucigalpa");
        tzset();
    }

    void aRowReadsItsStockUnitAndCategory_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("unidad");
        QTest::addColumn<QString>("categoria");
        // The limit is inclusive: 100 is ok and 99.99, in the next row, is low.
        QTest::newRow("exactly 100 is ok")
            << R"({"stock_actual": 100, "unidad": {"nombre": "Unidad", "simbolo": "und"}, "categoria": {"nombre": "Desechables"}})"
            << "Stock ok: 100.00 und"
            << "Unidad"
            << "Desechables";
        // Stock sent as text is read as a number. A missing category gets its own placeholder.
        QTest::newRow("99.99 is low") << R"({"stock_actual": "99.99", "unidad": {"nombre": "Kilo", "simbolo": "kg"}})"
                                      << "Stock bajo: 99.99 kg"
                                      << "Kilo"
                                      << "Sin categoría";
        QTest::newRow("12.5 kg") << R"({"stock_actual": 12.5, "unidad": {"nombre": "Kilogramo", "simbolo": "kg"}})"
                                 << "Stock bajo: 12.50 kg"
                                 << "Kilogramo"
                                 << "Sin categoría";
        // A missing stock counts as 0, hence low. The unit and the category may also come as plain
        // strings, and the unit's string then serves both as the pill's symbol and as the chip.
        QTest::newRow("no stock") << R"({"unidad": "kg", "categoria": "Limpieza"})"
                                  << "Stock bajo: 0.00 kg"
                                  << "kg"
                                  << "Limpieza";
        // An empty symbol falls back to the unit's name. A category object without a name reads
        // the same as no category.
        QTest::newRow("null stock, empty symbol")
            << R"({"stock_actual": null, "unidad": {"nombre": "Caja", "simbolo": ""}, "categoria": {"id": 3}})"
            << "Stock bajo: 0.00 Caja"
            << "Caja"
            << "Sin categoría";
        // Text that is no number counts as 0 instead of failing, and a missing unit reads N/D in
        // both the pill and the chip.
        QTest::newRow("a word for stock, no unit") << R"({"stock_actual": "mucho", "categoria": null})"
                                                   << "Stock bajo: 0.00 N/D"
                                                   << "N/D"
                                                   << "Sin categoría";
        // The text is compared as a number with 100 and written without a thousands separator. A
        // unit with an empty name is treated like no unit.
        QTest::newRow("numeric text above 100") << R"({"stock_actual": "1200", "unidad": {"nombre": ""}})"
                                                << "Stock ok: 1200.00 N/D"
                                                << "N/D"
                                                << "Sin categoría";
    }
    void aRowReadsItsStockUnitAndCategory()
    {
        QFETCH(QString, row);
        QFETCH(QString, pill);
        QFETCH(QString, unidad);
        QFETCH(QString, categoria);
        const Json record = j(row.toStdString().c_str());
        QCOMPARE(insumos::pillTexto(record), pill);
        QCOMPARE(insumos::unidadChip(record), unidad);
        QCOMPARE(insumos::categoriaDe(record), categoria);
        // The flag is checked against the expected pill text, so the two cannot use different
        // limits.
        QCOMPARE(insumos::esStockBajo(record), pill.startsWith(QStringLiteral("Stock bajo")));
    }

    void theLastChangeIsALocalDate_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("shown");
        // 03:00 UTC on 1 February is 21:00 on 31 January at UTC−6, so the date must be converted
        // before it is cut to the day.
        QTest::newRow("UTC early morning is the day before") << R"({"fecha_actualizacion": "2024-02-01T03:00:00Z"})"
                                                             << "31/01/2024";
        // 14:00 UTC is 08:00 the same day. The six digits of fractional seconds must not stop the
        // reading.
        QTest::newRow("updated_at when the other is absent") << R"({"updated_at": "2024-01-15T14:00:00.000000Z"})"
                                                             << "15/01/2024";
        QTest::newRow("none") << R"({})"
                              << "--/--/----";
        QTest::newRow("empty") << R"({"fecha_actualizacion": ""})"
                               << "--/--/----";
        // Text that cannot be read as a date is shown as it came, while an absent or empty value
        // gives the placeholder.
        QTest::newRow("unreadable") << R"({"fecha_actualizacion": "ayer"})"
                                    << "ayer";
    }
    void theLastChangeIsALocalDate()
    {
        QFETCH(QString, row);
        QFETCH(QString, shown);
        QCOMPARE(insumos::fechaDe(j(row.toStdString().c_str())), shown);
    }

    void theStockMustBeAPlainNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "7" << true << 7.0;
        // Blanks around the number are dropped before it is read.
        QTest::newRow("blanks around") << " 15.50 " << true << 15.5;
        QTest::newRow("signed") << "-2.5" << true << -2.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("point first") << ".5" << true << 0.5;
        // A comma is refused both as a decimal mark and as a separator of thousands. Accepting it
        // would leave "1,200" open to being read as 1.2 or as 1200.
        QTest::newRow("decimal comma") << "12,5" << false << 0.0;
        QTest::newRow("grouped") << "1,200" << false << 0.0;
        QTest::newRow("a word") << "diez" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void theStockMustBeAPlainNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> read = insumos::numero(typed);
        QCOMPARE(read.has_value(), valid);
        // The value of a refused row is only a filler: an empty optional holds nothing to read, so
        // the comparison is made for valid rows alone.
        if (valid)
            QCOMPARE(*read, value);
    }

    void aListReplyBecomesAPage()
    {
        // The backend's id_insumo comes out as id, the key the page's rows are read by here. A
        // fractional last_page is cut, not rounded: 3.7 gives 3.
        const Json page = insumos::pagina(j(R"({"data": [{"id_insumo": 4, "nombre": "Hielo"}],
            "meta": {"current_page": 2, "last_page": 3.7, "total": 41}})"));
        QCOMPARE(page["data"][0]["id"].get<int>(), 4);
        QCOMPARE(page["meta"]["current_page"].get<int>(), 2);
        QCOMPARE(page["meta"]["last_page"].get<int>(), 3);
        QCOMPARE(page["meta"]["total"].get<int>(), 41);

        // Without "meta": the page asked for stays (not set here), one page, the rows counted.
        const Json bare = insumos::pagina(j(R"({"data": [{"id_insumo": 1}, {"id_insumo": 2}]})"));
        QVERIFY(!bare["meta"].contains("current_page"));
        QCOMPARE(bare["meta"]["last_page"].get<int>(), 1);
        QCOMPARE(bare["meta"]["total"].get<int>(), 2);

        // Each of these shapes is refused: a bare array, an object in place of the rows, a "meta"
        // that is an array, and a total sent as text. A missing "meta" is accepted, but one of the
        // wrong type is not.
        for (const char *bad : { R"([{"id_insumo": 1}])", R"({"data": {"id_insumo": 1}})",
                 R"({"data": [], "meta": []})", R"({"data": [], "meta": {"total": "3"}})" })
            QVERIFY_THROWS_EXCEPTION(DataError, insumos::pagina(j(bad)));
    }

    void theEditedRecordMustHoldSomething()
    {
        // The record may come wrapped in "insumo" or bare, and both give the same flat record.
        QCOMPARE(
            insumos::registroDe(j(R"({"insumo": {"nombre": "Hielo", "categoria_id": 2}})"))["nombre"], Json("Hielo"));
        QCOMPARE(insumos::registroDe(j(R"({"nombre": "Vasos"})"))["nombre"], Json("Vasos"));
        // Refused are empty records, wrapped or not, values that are not objects, and ids that are
        // not whole numbers. Unlike last_page above, an id of 2.5 is not cut to 2, which would
        // name another category.
        for (const char *bad : { "{}", R"({"insumo": {}})", "null", R"([1])", R"({"nombre": "x", "unidad_id": "2"})",
                 R"({"insumo": {"categoria_id": 2.5}})" })
            QVERIFY_THROWS_EXCEPTION(DataError, insumos::registroDe(j(bad)));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestInsumosLectura)
#include "test_insumos_lectura.moc"
