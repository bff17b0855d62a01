/*
 * Runs the exports of products, ingredients and damaged stock on small JSON lists and reads the
 * written files back, CSV as raw bytes and workbooks through readFirstSheet. Each case works in
 * its own folders below one temporary root, so files of one case cannot satisfy another. Besides
 * the contents, the cases pin down where a file goes, that an older file is replaced, and that
 * malformed input yields no path and no file. Expected rows follow the export's order, lowest
 * stock first for products and ingredients, and not the order of the input.
 */
#include "core/run_task.h"
#include "services/export_service.h"
#include "support/json_text.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable file gives empty bytes, which no expected content here equals, so a missing export
// fails the comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each product takes other fallbacks. The first has an empty name in "marca", so "marca_nombre"
// supplies the brand; the second has its brand under "marcas" and null for category and price; the
// third has almost nothing and a stock that is no number. The stocks are texts on purpose:
// compared as texts, "10" would come before "2.5".
const char *const products = R"([
    {"id": 1, "nombre": "Café", "codigo_barra": "750", "precio_compra": 20, "precio": 35.5, "existencias": "10",
     "categorias": {"nombre": "Bebidas"}, "marca": {"nombre": ""}, "marca_nombre": "Maya",
     "impuestos": {"nombre": "ISV 15%"}, "descripcion": "Molido", "created_at": "2024-03-05T14:30:00.000000Z"},
    {"id": 2, "nombre": "Té", "existencias": "2.5", "categorias": null, "precio": null, "marcas": {"nombre": "Lipo"},
     "created_at": "2024-03-05"},
    {"id": 3, "nombre": "Pan", "existencias": "muchos"}
])";

}

class TestExportService : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // A downloads folder that does not exist yet, and a temporary folder.
    Folders folders(const QString &name) const
    {
        Folders f;
        // Two levels are missing below the case's folder, so the export has to create the parents
        // as well.
        f.downloads = m_root.filePath(name + QStringLiteral("/Descargas/Marva"));
        f.temporary = m_root.filePath(name + QStringLiteral("/tmp"));
        // The temporary folder must exist beforehand, since the export does not create it;
        // choosesTheFolder relies on that.
        QDir().mkpath(f.temporary);
        return f;
    }

private slots:
    void writesTheProductWorkbook()
    {
        const Folders where = folders(QStringLiteral("productos"));
        const auto path = runTask(
            ExportService::exportProductosToExcel(QStringLiteral("Productos_2024-03-05.xlsx"), j(products), where));
        QVERIFY(path);
        // The returned path is the downloads folder plus the name as given, which also shows that
        // the missing folder was made.
        QCOMPARE(*path, *where.downloads + QStringLiteral("/Productos_2024-03-05.xlsx"));
        const auto sheet = readFirstSheet(*path);
        QVERIFY(sheet);
        QCOMPARE(sheet->name, QStringLiteral("Sheet1"));
        QVERIFY(sheet->allText);
        QCOMPARE(sheet->row(1, 11),
            QList<QString>({ "ID", "Nombre", "Código", "Precio Costo (L.)", "Precio Venta (L.)", "Existencias",
                "Categoría", "Marca", "Impuesto", "Descripción", "Fecha Creado" }));
        for (int column = 1; column <= 11; ++column) {
            QVERIFY(sheet->isBold(1, column));
            // The stored width may differ slightly from the one asked for, so anything within 1 of
            // 20 passes.
            QVERIFY(qAbs(sheet->widths.value(column) - 20) < 1);
        }
        // The header and three products: the product with the unreadable stock is kept, not
        // dropped.
        QCOMPARE(sheet->rows.size(), 4);
        // Lowest stock first; an unreadable stock counts as 0.
        QCOMPARE(sheet->row(2, 11), QList<QString>({ "3", "Pan", "", "0", "0", "muchos", "-", "-", "-", "", "" }));
        QCOMPARE(
            sheet->row(3, 11), QList<QString>({ "2", "Té", "", "0", "0", "2.5", "-", "Lipo", "-", "", "2024-03-05" }));
        // Stock 10 puts this product last. The creation time is cut to its date, and 35.5 keeps
        // its decimals.
        QCOMPARE(sheet->row(4, 11),
            QList<QString>(
                { "1", "Café", "750", "20", "35.5", "10", "Bebidas", "Maya", "ISV 15%", "Molido", "2024-03-05" }));
        // Only the header is bold; one cell of the first product stands for the rest.
        QVERIFY(!sheet->isBold(2, 2));
    }

    void anEmptyListGivesTheHeaderAlone()
    {
        const auto path = runTask(ExportService::exportIngredientesToExcel(
            Json::array(), QStringLiteral("Ingredientes.xlsx"), folders(QStringLiteral("vacio"))));
        QVERIFY(path);
        const auto sheet = readFirstSheet(*path);
        QVERIFY(sheet);
        // No products or ingredients is a valid export: the file exists and holds row 1 only.
        QCOMPARE(sheet->rows.size(), 1);
        // The rows list counts from 0, while row(), cell() and isBold() count from 1, so this is
        // the header.
        QCOMPARE(sheet->rows.value(0), QList<QString>({ "ID", "Nombre", "Tipo", "Unidad", "Existencias", "Sucursal" }));
    }

    void writesTheProductCsvBytes()
    {
        // Built in code: the texts hold the characters that CSV quoting is about.
        Json salsa = j(R"({"id": 7, "nombre": "Salsa, picante", "existencias": 5})");
        salsa["descripcion"] = "La \"mejor\"";
        salsa["marca_nombre"] = "A\rB";
        Json lineas = j(R"({"id": 8, "existencias": 1, "precio": 12.0, "created_at": "2024-01-02T00:00:00Z"})");
        lineas["nombre"] = "Dos\nlíneas";
        // Given as 7 and then 8, written as 8 and then 7, because their stocks are 5 and 1.
        const Json rows = Json::array({ salsa, lineas });
        const auto path = runTask(
            ExportService::exportProductosToCSV(QStringLiteral("Productos.csv"), rows, folders(QStringLiteral("csv"))));
        QVERIFY(path);
        // A comma, a quote or a line feed puts the field in quotes, and inner quotes are doubled.
        // A lone carriage return does not, so A\rB stays bare. The price 12.0 keeps its ".0",
        // missing prices become 0, missing category, brand and tax become "-", and a missing code
        // or description stays empty.
        const QByteArray expected
            = QStringLiteral("ID,Nombre,Código,Precio Costo (L.),Precio Venta "
                             "(L.),Existencias,Categoría,Marca,Impuesto,Descripción,Fecha Creado\n"
                             "8,\"Dos\nlíneas\",,0,12.0,1,-,-,-,,2024-01-02\n"
                             "7,\"Salsa, picante\",,0,0,5,-,A\rB,-,\"La \"\"mejor\"\"\",\n")
                  .toUtf8();
        QCOMPARE(fileBytes(*path), expected);
    }

    void writesTheIngredientList()
    {
        // The stock and the branch sit beside the nested ingredient, not inside it. The second row
        // has no ingredient at all and must still be written.
        const Json rows = j(R"([
            {"ingrediente": {"id": 4, "nombre": "Harina", "tipo": "simple", "unidades": {"nombre": "kg"}},
             "existencias": 12, "sucursal": {"nombre": "Centro"}},
            {"existencias": null, "sucursal": null},
            {"ingrediente": {"id": 5, "nombre": "Masa", "tipo": "compuesto"}, "existencias": "3"}
        ])");
        const Folders where = folders(QStringLiteral("ingredientes"));
        const auto csv
            = runTask(ExportService::exportIngredientesToCSV(rows, QStringLiteral("Ingredientes.csv"), where));
        QVERIFY(csv);
        // The null stock counts and prints as 0 and so comes first, followed by 3 and 12. Missing
        // texts stay empty here, unlike the "-" of the product list.
        QCOMPARE(fileBytes(*csv),
            QByteArray("ID,Nombre,Tipo,Unidad,Existencias,Sucursal\n,,,,0,\n5,Masa,compuesto,,3,\n4,Harina,simple,kg,"
                       "12,Centro\n"));
        const auto xlsx
            = runTask(ExportService::exportIngredientesToExcel(rows, QStringLiteral("Ingredientes.xlsx"), where));
        QVERIFY(xlsx);
        const auto sheet = readFirstSheet(*xlsx);
        QVERIFY(sheet);
        // Row 4 is the third ingredient after the header, Harina with stock 12, so the workbook is
        // sorted like the CSV.
        QCOMPARE(sheet->cell(4, 4), QStringLiteral("kg"));
        QCOMPARE(sheet->cell(2, 5), QStringLiteral("0"));
    }

    void writesTheDamagedStockReport()
    {
        // The second record tests the gaps: its date is not in the expected form and is written as
        // it stands, its quantity is null, and its supplier and branch are absent.
        const Json records = j(R"([
            {"created_at": "2024-03-05T14:30:00.000000Z", "producto_nombre": "Leche", "proveedor_nombre": "Lácteos",
             "sucursal_nombre": "Centro", "cantidad": 3, "etapa": "cuarentena", "resultado": null},
            {"created_at": "2024-3-5 1", "producto_nombre": "Queso", "cantidad": null}
        ])");
        // The pending total is left out on purpose; the head must then show 0 for "Pendiente".
        const Json resumen
            = j(R"({"total_registros": 2, "total_cantidad": 3.5, "total_recuperado": 1, "total_desechado": 0})");
        const auto path = runTask(ExportService::exportDamagedStockReportToExcel(QStringLiteral("2024-03-01"),
            QStringLiteral("2024-03-31"), QStringLiteral("InventarioDanado_2024-03-01_2024-03-31.xlsx"),
            QStringLiteral("Todos los proveedores"), resumen, records, folders(QStringLiteral("danado"))));
        QVERIFY(path);
        const auto sheet = readFirstSheet(*path);
        QVERIFY(sheet);
        const QList<QList<QString>> head { { "Reporte", "Inventario Dañado" }, { "Desde", "2024-03-01" },
            { "Hasta", "2024-03-31" }, { "Proveedor", "Todos los proveedores" }, { "Registros", "2" },
            { "Cantidad total", "3.5" }, { "Recuperado", "1" }, { "Desechado", "0" }, { "Pendiente", "0" } };
        // The loop counts sheet rows from 1, while both lists count from 0, hence the row - 1. In
        // the head the labels in column 1 are bold and the values in column 2 are not.
        for (int row = 1; row <= 9; ++row) {
            QCOMPARE(sheet->rows.value(row - 1), head.at(row - 1));
            QVERIFY(sheet->isBold(row, 1));
            QVERIFY(!sheet->isBold(row, 2));
        }
        // Index 9 is sheet row 10, the empty line between the head and the table.
        QVERIFY(sheet->rows.value(9).isEmpty());
        QCOMPARE(sheet->rows.value(10),
            QList<QString>({ "Fecha", "Producto", "Proveedor", "Sucursal", "Cantidad", "Etapa", "Resultado" }));
        // Column 7 is the last title, so the bold style is shown to reach the end of the header
        // row.
        QVERIFY(sheet->isBold(11, 7));
        QCOMPARE(
            sheet->row(12, 7), QList<QString>({ "2024-03-05", "Leche", "Lácteos", "Centro", "3", "cuarentena", "" }));
        // The records keep the order they came in: sorted by quantity, this one with 0 would stand
        // before Leche with 3.
        QCOMPARE(sheet->row(13, 7), QList<QString>({ "2024-3-5 1", "Queso", "Sin proveedor", "N/A", "0", "", "" }));
        // The product column is wider than the others, 28 against 20.
        QVERIFY(qAbs(sheet->widths.value(2) - 28) < 1);
        for (int column : { 1, 3, 4, 5, 6, 7 })
            QVERIFY(qAbs(sheet->widths.value(column) - 20) < 1);
    }

    void choosesTheFolder()
    {
        // No downloads folder: the temporary one.
        Folders none = folders(QStringLiteral("sin-descargas"));
        // The downloads folder is optional; without a value the export goes straight to the
        // temporary folder.
        none.downloads.reset();
        const auto inTemp = runTask(ExportService::exportProductosToCSV(QStringLiteral("a.csv"), Json::array(), none));
        QCOMPARE(inTemp, std::optional<QString>(none.temporary + QStringLiteral("/a.csv")));

        // A downloads folder that cannot be made: the temporary one.
        Folders blocked = folders(QStringLiteral("bloqueado"));
        // An ordinary file takes the place of the folder "Descargas", so "Descargas/Marva" cannot
        // be created below it. This blocks the folder on every platform without touching
        // permissions.
        QFile wall(m_root.filePath(QStringLiteral("bloqueado/Descargas")));
        // Opening a file for writing does not create its folder, so this has to come before the
        // open.
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("bloqueado"))));
        QVERIFY(wall.open(QIODevice::WriteOnly));
        wall.close();
        const auto fallback
            = runTask(ExportService::exportProductosToExcel(QStringLiteral("b.xlsx"), Json::array(), blocked));
        // The failure to make the folder is not reported as a failed export; the caller learns of
        // the change only from the returned path.
        QCOMPARE(fallback, std::optional<QString>(blocked.temporary + QStringLiteral("/b.xlsx")));

        // And no temporary folder either: nothing is written.
        blocked.temporary = m_root.filePath(QStringLiteral("no-existe"));
        QCOMPARE(runTask(ExportService::exportProductosToExcel(QStringLiteral("b.xlsx"), Json::array(), blocked)),
            std::nullopt);
    }

    void replacesAnExistingFile()
    {
        const Folders where = folders(QStringLiteral("reemplazo"));
        QVERIFY(QDir().mkpath(*where.downloads));
        for (const QString &name : { QStringLiteral("p.csv"), QStringLiteral("p.xlsx") }) {
            // Old content is planted under both names, so the checks below can tell a replaced
            // file from one left as it was or written under another name.
            QFile old(*where.downloads + QLatin1Char('/') + name);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("viejo");
            old.close();
        }
        const Json rows = j(R"([{"id": 1, "existencias": 1}])");
        // The CSV must begin with its header; "viejo" at the start would mean that the old file
        // survived.
        QVERIFY(fileBytes(*runTask(ExportService::exportProductosToCSV(QStringLiteral("p.csv"), rows, where)))
                    .startsWith("ID,"));
        // A workbook that can be read shows that the old bytes are gone.
        const auto xlsx = runTask(ExportService::exportProductosToExcel(QStringLiteral("p.xlsx"), rows, where));
        QVERIFY(readFirstSheet(*xlsx));
        // Nothing of the work is left behind beside the file.
        QCOMPARE(QDir(*where.downloads).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A single malformed value rejects the whole export, so no partial file can pass for a
    // complete one.
    void aMalformedRowWritesNothing_data()
    {
        QTest::addColumn<QString>("rows");
        // The first row is valid, so the export must not keep what came before the bad one.
        QTest::newRow("row not an object") << R"([{"id": 1}, 5])";
        // A category must be an object or null: null is accepted in the product list above, a bare
        // text is not.
        QTest::newRow("category not an object") << R"([{"id": 1, "categorias": "Bebidas"}])";
        // An empty list is not taken for a missing brand.
        QTest::newRow("brand list") << R"([{"id": 1, "marca": []}])";
        QTest::newRow("not a list") << R"({"data": []})";
    }
    void aMalformedRowWritesNothing()
    {
        QFETCH(QString, rows);
        const Folders where = folders(QStringLiteral("malo"));
        QCOMPARE(runTask(ExportService::exportProductosToExcel(QStringLiteral("m.xlsx"), j(rows.toStdString()), where)),
            std::nullopt);
        QCOMPARE(runTask(ExportService::exportProductosToCSV(QStringLiteral("m.csv"), j(rows.toStdString()), where)),
            std::nullopt);
        QVERIFY(!QFile::exists(*where.downloads + QStringLiteral("/m.xlsx")));
        QVERIFY(!QFile::exists(*where.downloads + QStringLiteral("/m.csv")));
        // The report's records are valid here and its summary is a list where an object belongs,
        // so the summary is checked as well.
        QCOMPARE(runTask(ExportService::exportDamagedStockReportToExcel(
                     QString(), QString(), QStringLiteral("d.xlsx"), QString(), j("[1]"), Json::array(), where)),
            std::nullopt);
    }

    void escapesCsvFields_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Café"
                               << "Café";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote") << "di \"hola\""
                               << "\"di \"\"hola\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        // Only a line feed, a comma or a quote calls for quoting; the same text with a line feed
        // is quoted in the row above.
        QTest::newRow("carriage return alone") << "a\rb"
                                               << "a\rb";
        QTest::newRow("empty") << ""
                               << "";
    }
    void escapesCsvFields()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        // Calls the quoting alone, without rows or files, so a failure here points at escapeCsv
        // and not at the export around it.
        QCOMPARE(ExportService::escapeCsv(value), field);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestExportService)
#include "test_export_service.moc"
