// The damaged-stock report as it is shown and printed: its dates and
// quantities, the fallbacks of an entry, the supplier label of the filter,
// and the landscape document read back (heading, totals, entries, the
// header row again on every page).
#include "documents/inventario_danado_pdf.h"

#include "core/preferences.h"
#include "pdf_support/pdf_read.h"
#include "runner/test_registry.h"
#include "support/json_text.h"

#include <QTest>

using namespace inventario_danado;

namespace {

// Rows are numbered from 1 and cantidad repeats the number. The names differ in that number alone,
// so a search for "Producto 5" would also hit "Producto 59"; end the text with a space to pin one
// entry.
Json idpEntries(int count)
{
    // Starting from an array keeps a count of 0 an empty list; a default Json would be null.
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back(
            Json { { "created_at", "2025-03-05T10:00:00Z" }, { "producto_nombre", "Producto " + std::to_string(i) },
                { "proveedor_nombre", "Lácteos del Valle" }, { "sucursal_nombre", "Casa Matriz" }, { "cantidad", i },
                { "etapa", "RECIBIDO" }, { "resultado", "PENDIENTE" } });
    return rows;
}

} // namespace

// Q_OBJECT stands in a .cpp, so the generated .moc must be included after the class. Qt Test runs
// the private slots as tests and calls a slot once per row of the slot of the same name ending in
// _data.
class TestInventarioDanadoPdf : public QObject {
    Q_OBJECT
private slots:
    void datesShowAsDayMonthYear_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // The values are JSON source that j() parses, which is why a text carries its own quotes
        // inside the raw string while null and numbers go without.
        QTest::newRow("timestamp") << R"("2025-03-05T10:00:00Z")"
                                   << "05/03/2025";
        QTest::newRow("day only") << R"("2025-03-05")"
                                  << "05/03/2025";
        // One character short of yyyy-MM-dd, so the text comes back unchanged and is not
        // reordered.
        QTest::newRow("nine characters") << R"("2025-3-05")"
                                         << "2025-3-05";
        QTest::newRow("absent") << "null"
                                << "";
        // A number shows its digits; it is not taken for a compact date.
        QTest::newRow("a number") << "20250305"
                                  << "20250305";
    }
    void datesShowAsDayMonthYear()
    {
        QFETCH(QString, value);
        QTEST(fmtFecha(j(value)), "shown");
    }

    void quantitiesShowWithTwoDecimals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole number") << "3"
                                      << "3.00";
        QTest::newRow("text") << R"("3")"
                              << "3.00";
        QTest::newRow("real") << "3.0"
                              << "3.00";
        QTest::newRow("no grouping") << "1234.5"
                                     << "1234.50";
        QTest::newRow("not a number") << R"("tres")"
                                      << "0.00";
        // The comma is not read as a decimal point and the leading 1 is not salvaged: the whole
        // text counts as no number and gives 0.00.
        QTest::newRow("decimal comma") << R"("1,5")"
                                       << "0.00";
        QTest::newRow("absent") << "null"
                                << "0.00";
        QTest::newRow("negative") << "-2.5"
                                  << "-2.50";
    }
    void quantitiesShowWithTwoDecimals()
    {
        QFETCH(QString, value);
        QTEST(fmtNum(j(value)), "shown");
    }

    void anEntryFallsBackWhereKeysAreMissing()
    {
        QCOMPARE(rowTexts(j(R"({"created_at": "2025-03-05T10:00:00Z", "producto_nombre": "Leche", "cantidad": "2"})")),
            (QStringList { "05/03/2025", "Leche", "Sin proveedor", "N/A", "2.00", "", "" }));
        // A null supplier falls back just like a missing one, but an empty branch name stays
        // empty: "N/A" appears in the row above, where the key is absent.
        QCOMPARE(rowTexts(j(R"({"proveedor_nombre": null, "sucursal_nombre": "", "etapa": "RECIBIDO"})")),
            (QStringList { "", "", "Sin proveedor", "", "0.00", "RECIBIDO", "" }));
    }

    void theSupplierLabelFollowsTheLatestList_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("proveedores");
        QTest::addColumn<QString>("label");
        // One id is a number and the other a text, while the selection is always text, so "1" has
        // to match 1 and "2" has to match "2".
        const QString listed = R"([{"id": 1, "nombre": " Café Montaña "}, {"id": "2", "nombre": "   "}])";
        QTest::newRow("every supplier") << "all" << listed << "Todos los proveedores";
        QTest::newRow("listed, trimmed") << "1" << listed << "Café Montaña";
        // Trimming leaves nothing of the three spaces, so the label falls back to the id.
        QTest::newRow("blank name") << "2" << listed << "Proveedor #2";
        QTest::newRow("no longer listed") << "7" << listed << "Proveedor #7";
        QTest::newRow("no list") << "1"
                                 << "null"
                                 << "Proveedor #1";
    }
    void theSupplierLabelFollowsTheLatestList()
    {
        QFETCH(QString, selection);
        QFETCH(QString, proveedores);
        QTEST(proveedorLabel(selection, j(proveedores)), "label");
    }

    void theDocumentIsALandscapeLetterListing()
    {
        Documento d;
        d.desde = QDate(2025, 3, 1);
        d.hasta = QDate(2025, 3, 14);
        d.proveedor = QStringLiteral("Lácteos del Valle");
        // The totals arrive partly as text and partly as numbers, and both must print alike: "1"
        // as 1.00 and 7.5 as 7.50.
        d.resumen = j(R"({"total_registros": "2", "total_cantidad": 7.5, "total_recuperado": "1",
            "total_desechado": 4, "total_pendiente": 2.5})");
        // The entry has no proveedor_nombre, so its row must say "Sin proveedor" even though the
        // filter label above names a supplier.
        d.rows = j(R"([{"created_at": "2025-03-05T10:00:00Z", "producto_nombre": "Leche entera", "cantidad": 3,
            "sucursal_nombre": "Casa Matriz", "etapa": "EN_RECLAMO", "resultado": "PENDIENTE"}])");
        const QByteArray pdf = buildInventarioDanadoPdf(d);
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        // Points are 1/72 inch, so 792 by 612 is 11 by 8.5 inches, letter paper on its side.
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(792, 612));
        const QString text = pdftest::pdfPlainText(pdf);
        for (const char *phrase :
            { "Reporte de Inventario Dañado", "Rango: 01/03/2025 - 14/03/2025", "Proveedor: Lácteos del Valle",
                "Registros", "Cantidad total", "7.50", "Recuperado", "1.00", "Desechado", "4.00", "Pendiente", "2.50",
                "05/03/2025", "Leche entera", "Sin proveedor", "Casa Matriz", "3.00", "EN_RECLAMO", "PENDIENTE" })
            QVERIFY2(text.contains(QString::fromUtf8(phrase)), phrase);
    }

    void theHeaderRowRepeatsOnEveryPage()
    {
        Documento d;
        d.desde = QDate(2025, 3, 1);
        d.hasta = QDate(2025, 3, 31);
        d.proveedor = todosLosProveedores;
        // Sixty entries have to overflow the first page; otherwise the repeated header would not
        // be put to the test.
        d.rows = idpEntries(60);
        const QByteArray pdf = buildInventarioDanadoPdf(d);
        const QStringList pages = pdftest::pdfText(pdf);
        QVERIFY(pages.size() >= 2);
        for (const QString &page : pages) {
            // Exactly one per page: 0 would mean a continued page without its header row, 2 a
            // doubled one. The entries hold neither word, so the count sees the header alone.
            QCOMPARE(page.count(QStringLiteral("Etapa")), 1);
            QCOMPARE(page.count(QStringLiteral("Resultado")), 1);
        }
        // Every entry once, in the order given.
        const QString all = pdftest::pdfPlainText(pdf);
        QVERIFY(all.contains(QStringLiteral("Producto 60")));
        QVERIFY(all.indexOf(QStringLiteral("Producto 59 ")) < all.indexOf(QStringLiteral("Producto 60 ")));
        // The last page is measured as well, because a continued page must keep the landscape size
        // of the first.
        QCOMPARE(pdftest::pdfPageSizePt(pdf, pages.size() - 1), QSizeF(792, 612));
    }
};

MARVA_TEST_MAIN(TestInventarioDanadoPdf)
#include "test_inventario_danado_pdf.moc"
