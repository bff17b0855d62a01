// The export against hostile input: file names that would leave the
// downloads folder, and cell texts that a spreadsheet would run as formulas.
#include "core/run_task.h"
#include "services/export_service.h"
#include "support/json_text.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so a missing export shows up as a failed
// comparison.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The debug lines written while it lives.
struct DebugCapture {
    // Qt takes the message handler as a plain function pointer with no room for an object, so the
    // lines have to be kept in static storage. Only one capture should therefore live at a time.
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    // Takes messages of every type, although the name speaks of debug only, and passes none on to
    // the previous handler.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; }
    // The test run switches debug output off; the export's lines are wanted here.
    static void enableDefault(QLoggingCategory *category)
    {
        if (QLatin1String(category->categoryName()) == QLatin1String("default"))
            category->setEnabled(QtDebugMsg, true);
    }
    QtMessageHandler previous;
    QLoggingCategory::CategoryFilter previousFilter;
    DebugCapture()
    {
        // The list outlives each capture, so it is emptied here; otherwise a message from an
        // earlier row could satisfy a later one.
        lines().clear();
        previous = qInstallMessageHandler(handler);
        // Qt runs a newly installed filter over the categories that already exist, so the default
        // category is switched on at once.
        previousFilter = QLoggingCategory::installFilter(enableDefault);
    }
    ~DebugCapture()
    {
        // Done in the destructor so that a check that fails and returns early still gives the test
        // run its own handler and filter back.
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(previousFilter);
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }
};

// Texts as the backend might send them; each row names the product.
Json hostileProducts()
{
    Json rows = Json::array();
    // Returns a pointer into the array so that the caller can add fields. The next call may move
    // the rows in memory, so each pointer is used up before another product is made.
    const auto product = [&](int id, const char *nombre, Json existencias) {
        rows.push_back(Json { { "id", id }, { "nombre", nombre }, { "existencias", existencias } });
        return &rows.back();
    };
    Json *formula = product(1, "=HYPERLINK(\"http://x.example\",\"Ver\")", 1);
    (*formula)["descripcion"] = "+1+2";
    (*formula)["marca_nombre"] = "@SUM(A1:A9)";
    (*formula)["codigo_barra"] = "-2+3";
    // A tab or a carriage return in front can also lead a spreadsheet to a formula, so these must
    // be caught like "=", "+", "-" and "@".
    Json *spaced = product(2, "\tTAB", 2);
    (*spaced)["descripcion"] = "\r=1";
    (*spaced)["marca_nombre"] = "-A1";
    // Numbers, given as numbers and as texts, stay as they are.
    Json *numbers = product(3, "Pan", -5);
    (*numbers)["precio"] = "-12.50";
    (*numbers)["precio_compra"] = "+3";
    (*numbers)["codigo_barra"] = "-1e3";
    (*numbers)["descripcion"] = "Precio = costo + 10%";
    return rows;
}

} // namespace

class TestExportSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // Gives each case its own pair of folders below the temporary root. Only the temporary one is
    // created; making the downloads folder is left to the export.
    Folders folders(const QString &name) const
    {
        Folders f;
        f.downloads = m_root.filePath(name + QStringLiteral("/Descargas"));
        f.temporary = m_root.filePath(name + QStringLiteral("/tmp"));
        QDir().mkpath(f.temporary);
        return f;
    }

private slots:
    void refusesANameThatIsNotAPlainFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("parent folder") << "../fuera.csv";
        // Holds no separator and could not leave the folder, yet two dots in a row are refused
        // wherever they stand.
        QTest::newRow("dots inside") << "a..b.csv";
        QTest::newRow("sub-folder") << "sub/p.csv";
        QTest::newRow("backslash") << "..\\fuera.csv";
        QTest::newRow("absolute") << "/tmp/p.csv";
        // Has no slash, but on Windows it means a file in the current folder of drive C.
        QTest::newRow("drive letter") << "C:p.csv";
        QTest::newRow("drive path") << "C:\\p.csv";
        // The length is given because the text holds a NUL: p, NUL and ".csv" make 6 units.
        // Without it the conversion would stop at the NUL and the row would test the plain name
        // "p".
        QTest::newRow("nul") << QString::fromUtf16(u"p\u0000.csv", 6);
        QTest::newRow("line feed") << "p\n.csv";
    }
    void refusesANameThatIsNotAPlainFileName()
    {
        QFETCH(QString, name);
        const Folders where = folders(QStringLiteral("nombres"));
        const Json rows = j(R"([{"id": 1, "existencias": 1}])");
        // Installed before the first export, as the message is looked for in what the five calls
        // write together. One occurrence is enough, so the return values have to prove each
        // refusal.
        DebugCapture capture;
        QCOMPARE(runTask(ExportService::exportProductosToCSV(name, rows, where)), std::nullopt);
        QCOMPARE(runTask(ExportService::exportProductosToExcel(name, rows, where)), std::nullopt);
        QCOMPARE(runTask(ExportService::exportIngredientesToCSV(rows, name, where)), std::nullopt);
        QCOMPARE(runTask(ExportService::exportIngredientesToExcel(rows, name, where)), std::nullopt);
        QCOMPARE(runTask(ExportService::exportDamagedStockReportToExcel(
                     QString(), QString(), name, QString(), Json(), Json::array(), where)),
            std::nullopt);
        QVERIFY2(
            capture.text().contains(QStringLiteral("El nombre del archivo no es válido")), qPrintable(capture.text()));
        // Nothing was written anywhere: not in the folders, not above them.
        QVERIFY(QDir(*where.downloads).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(QDir(where.temporary).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // From nombres/Descargas or nombres/tmp, the row "../fuera.csv" would end up exactly here.
        QVERIFY(!QFile::exists(m_root.filePath(QStringLiteral("nombres/fuera.csv"))));
    }

    void acceptsOrdinaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("dated") << "Productos_2024-03-05.csv";
        QTest::newRow("spaces and accents") << "Inventario Dañado (marzo).csv";
        QTest::newRow("leading dot") << ".copia.csv";
    }
    void acceptsOrdinaryNames()
    {
        QFETCH(QString, name);
        const Folders where = folders(QStringLiteral("buenos"));
        const auto path = runTask(ExportService::exportProductosToCSV(name, Json::array(), where));
        // The name must come back unchanged, accents and leading dot included. The empty product
        // list also shows that having no rows is no reason to refuse.
        QCOMPARE(path, std::optional<QString>(*where.downloads + QLatin1Char('/') + name));
        QVERIFY(QFile::exists(*path));
    }

    void csvCellsNeverStartAFormula()
    {
        const auto path = runTask(ExportService::exportProductosToCSV(
            QStringLiteral("f.csv"), hostileProducts(), folders(QStringLiteral("csv"))));
        QVERIFY(path);
        // Rows come in order of stock, -5, 1, 2, so product 3 leads. A risky text gets an
        // apostrophe first and CSV quoting second, which is why the HYPERLINK cell opens with a
        // quote and then the apostrophe. The signed numbers -1e3, +3 and -12.50 stay bare, as does
        // a text with "=" further in.
        const QByteArray expected = QStringLiteral(
            "ID,Nombre,Código,Precio Costo (L.),Precio Venta "
            "(L.),Existencias,Categoría,Marca,Impuesto,Descripción,Fecha Creado\n"
            "3,Pan,-1e3,+3,-12.50,-5,-,-,-,Precio = costo + 10%,\n"
            "1,\"'=HYPERLINK(\"\"http://x.example\"\",\"\"Ver\"\")\",'-2+3,0,0,1,-,'@SUM(A1:A9),-,'+1+2,\n"
            "2,'\tTAB,,0,0,2,-,'-A1,-,'\r=1,\n")
                                        .toUtf8();
        QCOMPARE(contents(*path), expected);
    }

    void workbookCellsStayTextAndNeverStartAFormula()
    {
        const auto path = runTask(ExportService::exportProductosToExcel(
            QStringLiteral("f.xlsx"), hostileProducts(), folders(QStringLiteral("xlsx"))));
        QVERIFY(path);
        const auto sheet = readFirstSheet(*path);
        QVERIFY(sheet);
        // Even numbers are stored as text cells, so the spreadsheet has nothing to evaluate or
        // reformat.
        QVERIFY(sheet->allText);
        // Row 1 is the header, so the products start at row 2, in the same stock order as in the
        // CSV. Only the first ten columns are compared.
        QCOMPARE(sheet->row(2, 10),
            QList<QString>({ "3", "Pan", "-1e3", "+3", "-12.50", "-5", "-", "-", "-", "Precio = costo + 10%" }));
        QCOMPARE(sheet->row(3, 10),
            QList<QString>({ "1", "'=HYPERLINK(\"http://x.example\",\"Ver\")", "'-2+3", "0", "0", "1", "-",
                "'@SUM(A1:A9)", "-", "'+1+2" }));
        // The workbook stores a carriage return as "_x000D_", which the reader leaves as it is.
        QCOMPARE(
            sheet->row(4, 10), QList<QString>({ "2", "'\tTAB", "", "0", "0", "2", "-", "'-A1", "-", "'_x000D_=1" }));

        const auto entries = unzipEntries(contents(*path));
        QVERIFY(entries);
        const QByteArray xml = entries->value(QStringLiteral("xl/worksheets/sheet1.xml"));
        // Proves that the sheet was really found: value() gives empty bytes for a missing entry,
        // and the check for formulas would then pass on nothing.
        QVERIFY(xml.contains("<sheetData>"));
        // A formula element may stand bare or with attributes, so both openings are looked for.
        QVERIFY(!xml.contains("<f>") && !xml.contains("<f "));
    }

    void theReportsCallerTextsAreNeutralisedToo()
    {
        const Json records = j(R"([{"producto_nombre": "=1+1", "cantidad": -2, "etapa": "@x"}])");
        const auto path = runTask(ExportService::exportDamagedStockReportToExcel(QStringLiteral("2024-03-01"),
            QStringLiteral("2024-03-31"), QStringLiteral("d.xlsx"), QStringLiteral("=cmd|' /C calc'!A0"),
            Json::object(), records, folders(QStringLiteral("reporte"))));
        QVERIFY(path);
        const auto sheet = readFirstSheet(*path);
        QVERIFY(sheet);
        QVERIFY(sheet->allText);
        // The supplier's text comes from the caller and not from a record; it lands in the fourth
        // line of the report's head and is neutralised there as well.
        QCOMPARE(sheet->cell(4, 2), QStringLiteral("'=cmd|' /C calc'!A0"));
        QCOMPARE(sheet->row(12, 7), QList<QString>({ "", "'=1+1", "Sin proveedor", "N/A", "-2", "'@x", "" }));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestExportSafety)
#include "test_export_safety.moc"
