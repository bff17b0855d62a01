/*
 * Exports JSON lists to an Excel workbook or a CSV file and gives the path written. Each public
 * method hands exportFile a closure that checks the rows, sorts them where stock matters, and
 * turns them into a Sheet or into CSV bytes; exportFile then picks the folder and the matching
 * writer. The helpers report trouble by throwing, and exportFile alone catches it, logs it and
 * returns none. Header lists and row functions are paired by position, so a column must be added
 * to both at the same index.
 */
#include "services/export_service.h"

#include "core/module_loader.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "modules/xlsx_module_api.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// One sheet as it will be written: text cells, some bold, and column widths.
struct Sheet {
    struct Cell {
        int row; // from 0
        int column; // from 0
        QString text;
        bool bold;
    };
    QList<Cell> cells;
    QList<std::pair<int, double>> widths; // column (from 0), width

    // Adds a cell for each text, empty ones included, starting at column 0; writeXlsx drops the
    // empty ones that are not bold.
    void addRow(int row, const QStringList &texts, bool bold)
    {
        for (int column = 0; column < texts.size(); ++column)
            cells.append(Cell { row, column, texts.at(column), bold });
    }
};

// Refuses null too, unlike nested, which lets it through as "absent". `what` only names the value
// in the message.
void requireObject(const Json &value, const char *what)
{
    if (!value.is_object())
        throw TypeFailure(
            QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(what), jsonTypeName(value)));
}

// The value's text, or the column's default when it is absent or null.
QString textOr(const Json &object, std::string_view key, const QString &fallback)
{
    // Only null takes the fallback: an empty text is a value of its own and is kept, so a column
    // whose default is "-" can still come out blank.
    const Json &value = valueAt(object, key);
    return value.is_null() ? fallback : jsonToText(value);
}

// A nested object: null when absent or null; anything else but an object ends the export.
const Json &nested(const Json &object, std::string_view key)
{
    const Json &value = valueAt(object, key);
    // A string_view need not end in a zero byte, so the message takes the key by pointer and size.
    if (!value.is_null() && !value.is_object())
        throw TypeFailure(QStringLiteral("%1: expected an object, got %2")
                              .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), jsonTypeName(value)));
    return value;
}

// Every row is checked here, so the row functions may take objects for granted; one bad entry ends
// the whole export instead of being skipped. The rows are copies, and sorting them leaves the
// caller's list in its order.
QList<Json> rowsOf(const Json &list)
{
    if (!list.is_array())
        throw TypeFailure(QStringLiteral("Expected a list, got ") + jsonTypeName(list));
    QList<Json> rows;
    for (const Json &row : list) {
        requireObject(row, "row");
        rows.append(row);
    }
    return rows;
}

// The rows, lowest stock first; a missing or unreadable stock counts as 0.
QList<Json> rowsByStock(const Json &list)
{
    QList<Json> rows = rowsOf(list);
    const auto stock
        = [](const Json &row) { return parseDoubleText(jsonToText(valueAt(row, "existencias"))).value_or(0.0); };
    // Compares numbers, not texts, so 9 comes before 10. The sort is stable: rows with stock 5, 0,
    // none and 2 come out as 0, none, 2, 5, the two that count as 0 keeping their order.
    std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) { return stock(a) < stock(b); });
    return rows;
}

// Takes the first non-empty name of "marca", "marcas" and "marca_nombre", else "-". An empty
// "nombre" moves on to the next source, but a "marca" that is neither null nor an object ends the
// export through nested.
QString marcaNombre(const Json &producto)
{
    const QString fromMarca = textOr(nested(producto, "marca"), "nombre", QString());
    if (!fromMarca.isEmpty())
        return fromMarca;
    const QString fromMarcas = textOr(nested(producto, "marcas"), "nombre", QString());
    if (!fromMarcas.isEmpty())
        return fromMarcas;
    const QString plain = textOr(producto, "marca_nombre", QString());
    return plain.isEmpty() ? QStringLiteral("-") : plain;
}

const QStringList productHeaders { QStringLiteral("ID"), QStringLiteral("Nombre"), QStringLiteral("Código"),
    QStringLiteral("Precio Costo (L.)"), QStringLiteral("Precio Venta (L.)"), QStringLiteral("Existencias"),
    QStringLiteral("Categoría"), QStringLiteral("Marca"), QStringLiteral("Impuesto"), QStringLiteral("Descripción"),
    QStringLiteral("Fecha Creado") };

QStringList productRow(const Json &p)
{
    // The last column keeps what stands before the "T": "YYYY-MM-DDThh:mm" gives "YYYY-MM-DD", and
    // a text without a "T" is kept whole.
    const QString createdAt = textOr(p, "created_at", QString());
    return { textOr(p, "id", QString()), textOr(p, "nombre", QString()), textOr(p, "codigo_barra", QString()),
        textOr(p, "precio_compra", QStringLiteral("0")), textOr(p, "precio", QStringLiteral("0")),
        textOr(p, "existencias", QStringLiteral("0")), textOr(nested(p, "categorias"), "nombre", QStringLiteral("-")),
        marcaNombre(p), textOr(nested(p, "impuestos"), "nombre", QStringLiteral("-")),
        textOr(p, "descripcion", QString()), createdAt.section(QLatin1Char('T'), 0, 0) };
}

const QStringList ingredientHeaders { QStringLiteral("ID"), QStringLiteral("Nombre"), QStringLiteral("Tipo"),
    QStringLiteral("Unidad"), QStringLiteral("Existencias"), QStringLiteral("Sucursal") };

QStringList ingredientRow(const Json &row)
{
    // `ingrediente` is a reference, so the empty object behind it must outlast the expression. A
    // row without an ingredient then gets blank ingredient columns but keeps its own stock and
    // branch.
    static const Json emptyObject = Json::object();
    const Json &found = nested(row, "ingrediente");
    const Json &ingrediente = found.is_null() ? emptyObject : found;
    return { textOr(ingrediente, "id", QString()), textOr(ingrediente, "nombre", QString()),
        textOr(ingrediente, "tipo", QString()), textOr(nested(ingrediente, "unidades"), "nombre", QString()),
        textOr(row, "existencias", QStringLiteral("0")), textOr(nested(row, "sucursal"), "nombre", QString()) };
}

const QStringList damagedHeaders { QStringLiteral("Fecha"), QStringLiteral("Producto"), QStringLiteral("Proveedor"),
    QStringLiteral("Sucursal"), QStringLiteral("Cantidad"), QStringLiteral("Etapa"), QStringLiteral("Resultado") };

QStringList damagedRow(const Json &r)
{
    QString fecha = textOr(r, "created_at", QString());
    // Cuts by length rather than at the "T" as productRow does, so a stamp with a space between
    // date and time is shortened as well.
    if (fecha.size() >= 10)
        fecha = fecha.left(10);
    return { fecha, textOr(r, "producto_nombre", QString()),
        textOr(r, "proveedor_nombre", QStringLiteral("Sin proveedor")),
        textOr(r, "sucursal_nombre", QStringLiteral("N/A")), textOr(r, "cantidad", QStringLiteral("0")),
        textOr(r, "etapa", QString()), textOr(r, "resultado", QString()) };
}

// The bold headers take row 0 and item i goes to row i + 1. `rowOf` may throw on a malformed
// nested value, which ends the export while no file exists yet.
template<typename RowFn> Sheet listSheet(const QStringList &headers, const QList<Json> &rows, RowFn rowOf)
{
    Sheet sheet;
    sheet.addRow(0, headers, true);
    for (int i = 0; i < rows.size(); ++i)
        sheet.addRow(i + 1, rowOf(rows.at(i)), false);
    for (int column = 0; column < headers.size(); ++column)
        sheet.widths.append({ column, 20.0 });
    return sheet;
}

// A cell that a spreadsheet program would read as a formula ("=", "+", "-",
// "@", or a tab or carriage return before one) gets a leading "'", so an
// exported name such as "=HYPERLINK(...)" shows as text and never runs.
// A text that is a plain decimal number ("-5", "+2.5", "-1e3") is left as it
// is: it cannot hold a formula, and the stock and prices stay numbers. So is
// a lone "-" or "+", the columns' own mark for a missing value.
QString neutralized(const QString &text)
{
    // Anchored at both ends, so the whole text must be a number: "-5" passes unchanged, while
    // "-5+A1" only begins like one and becomes "'-5+A1".
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return text;
    const QChar first = text.front();
    const bool risky = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    if (!risky || number.match(text).hasMatch())
        return text;
    return QLatin1Char('\'') + text;
}

template<typename RowFn> QByteArray listCsv(const QStringList &headers, const QList<Json> &rows, RowFn rowOf)
{
    const auto line = [](const QStringList &fields) {
        QStringList escaped;
        // The order matters: quoting first would put a '"' in front, and neutralized would no
        // longer see the "=" as the first character. "=A1,B1" becomes "'=A1,B1" and is then quoted
        // as a whole because of its comma.
        for (const QString &field : fields)
            escaped.append(ExportService::escapeCsv(neutralized(field)));
        return escaped.join(QLatin1Char(',')) + QLatin1Char('\n');
    };
    QString text = line(headers);
    for (const Json &row : rows)
        text += line(rowOf(row));
    return text.toUtf8();
}

// The downloads folder (made when missing), else the temporary folder.
QString downloadDirectory(const Folders &folders)
{
    // An unset or empty downloads path goes straight to the temporary folder without a log line;
    // only a folder that cannot be made is logged.
    if (folders.downloads && !folders.downloads->isEmpty()) {
        // mkpath also succeeds when the folder already exists, so repeated exports take this
        // branch.
        if (QDir().mkpath(*folders.downloads))
            return *folders.downloads;
        qDebug().noquote() << QStringLiteral("No se pudo obtener directorio de descargas: no se pudo crear ")
                + *folders.downloads;
    }
    // The temporary folder is never created here, only checked; when it is missing there is
    // nowhere left to write and the export fails.
    if (folders.temporary.isEmpty() || !QDir(folders.temporary).exists())
        throw PlainError(QStringLiteral("No hay carpeta temporal donde guardar el archivo"));
    return folders.temporary;
}

// The workbook goes to a temporary file beside the target and replaces it
// only once complete, so a failed export never leaves half a file behind.
void writeXlsx(const QString &path, const Sheet &sheet)
{
    // It lies in the target's own folder so that the rename below stays within one file system.
    // The object deletes its file when it goes out of scope, so any throw further down removes the
    // unfinished workbook.
    QTemporaryFile temporary(QFileInfo(path).absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!temporary.open())
        throw PlainError(QStringLiteral("No se pudo escribir en ") + QFileInfo(path).absolutePath());
    // Closing does not delete the file: the name stays reserved while the module writes to it by
    // path.
    temporary.close();
    const QByteArray temporaryPath = QFile::encodeName(temporary.fileName());

    // libxlsxwriter (with the zip and crypto libraries it needs) is reached
    // through the spreadsheet module, opened on the first export.
    xlsx_module::Sheet cells;
    cells.widths = sheet.widths;
    for (const Sheet::Cell &cell : sheet.cells) {
        // Each cell carries its own row and column, so leaving out a blank one shifts no other.
        if (cell.text.isEmpty() && !cell.bold)
            continue;
        cells.cells.append({ cell.row, cell.column, neutralized(cell.text).toUtf8(), cell.bold });
    }
    // `open` gives the module's entry function, and the trailing "()" calls it to get the
    // interface used below.
    auto *module = module_loader::open<xlsx_module::Entry>(QStringLiteral("marva_xlsx"), xlsx_module::entryPoint)();
    QString failure;
    const xlsx_module::Outcome outcome = module->write(temporaryPath, cells, &failure);
    if (outcome == xlsx_module::Outcome::NotCreated)
        throw PlainError(QStringLiteral("No se pudo crear el libro"));
    if (outcome != xlsx_module::Outcome::Written)
        throw PlainError(QStringLiteral("No se pudo escribir el libro: ") + failure);

    // The temporary file was made private; the export is an ordinary file.
    temporary.setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code error;
    // The permissions are set before this step, so the file never appears under its final name
    // with the private ones. A file already there is replaced, and with the error_code overload a
    // failure is reported through `error` and gets a message naming the path.
    std::filesystem::rename(temporaryPath.constData(), QFile::encodeName(path).constData(), error);
    if (error)
        throw PlainError(QStringLiteral("No se pudo guardar ") + path + QStringLiteral(": ")
            + QString::fromStdString(error.message()));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // QSaveFile puts the bytes in place only on commit, so a failed open or write leaves an
    // earlier export of that name as it was. The chain stops at the first failure, and a short
    // write counts as one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlainError(QStringLiteral("No se pudo guardar ") + path + QStringLiteral(": ") + file.errorString());
}

// Only a plain name: no folder part ("/", "\\"), no step up (".."), no
// drive or stream (":"), no control character, nothing blank.
bool isPlainFileName(const QString &name)
{
    // The ".." test looks anywhere in the name, so "a..b.csv" is refused too, while a single
    // leading dot as in ".a.csv" passes.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c == QLatin1Char(':'))
            return false;
    }
    return !QDir::isAbsolutePath(name);
}

// Builds the file's content first, so a bad row fails before anything is
// written, then writes it; any failure is logged and gives none.
template<typename Build>
std::optional<QString> exportFile(const QString &fileName, const Folders &folders, Build build,
    const QString &successLine, const QString &failureLine)
{
    try {
        // Checked before anything else because the name is joined to the folder unchanged below.
        if (!isPlainFileName(fileName))
            throw PlainError(QStringLiteral("El nombre del archivo no es válido: use un nombre sin carpetas ni "
                                            "caracteres especiales."));
        auto content = build();
        const QString path = downloadDirectory(folders) + QLatin1Char('/') + fileName;
        // The closure's return type picks the writer at compile time. An ordinary "if" would not
        // compile, since each writer accepts only its own kind of content.
        if constexpr (std::is_same_v<decltype(content), Sheet>)
            writeXlsx(path, content);
        else
            writeBytes(path, content);
        qDebug().noquote() << successLine + path;
        return path;
    } catch (...) {
        // The exception ends here whatever its type: the caller sees an empty optional, and the
        // reason is found only in the log.
        qDebug().noquote() << failureLine + printedText(std::current_exception());
    }
    return std::nullopt;
}

}

QString ExportService::escapeCsv(const QString &value)
{
    // A field without a comma, a quote or a line feed needs no quoting and is returned unchanged.
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too: 5" tubo becomes "5"" tubo".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QCoro::Task<std::optional<QString>> ExportService::exportProductosToExcel(
    QString fileName, Json productos, Folders folders)
{
    // The parameters are taken by value and live in the coroutine, and exportFile calls the
    // closure before it returns, so capturing by reference holds. The other exports rely on the
    // same.
    co_return exportFile(
        fileName, folders, [&] { return listSheet(productHeaders, rowsByStock(productos), productRow); },
        QStringLiteral("Excel guardado en: "), QStringLiteral("Error exportando productos: "));
}

QCoro::Task<std::optional<QString>> ExportService::exportProductosToCSV(
    QString fileName, Json productos, Folders folders)
{
    co_return exportFile(
        fileName, folders, [&] { return listCsv(productHeaders, rowsByStock(productos), productRow); },
        QStringLiteral("CSV guardado en: "), QStringLiteral("Error exportando CSV: "));
}

QCoro::Task<std::optional<QString>> ExportService::exportIngredientesToExcel(
    Json ingredientes, QString fileName, Folders folders)
{
    // The sort reads "existencias" from the row itself, not from its nested "ingrediente";
    // ingredientRow prints that same value.
    co_return exportFile(
        fileName, folders, [&] { return listSheet(ingredientHeaders, rowsByStock(ingredientes), ingredientRow); },
        QStringLiteral("Excel ingredientes guardado en: "), QStringLiteral("Error exportando ingredientes: "));
}

QCoro::Task<std::optional<QString>> ExportService::exportIngredientesToCSV(
    Json ingredientes, QString fileName, Folders folders)
{
    co_return exportFile(
        fileName, folders, [&] { return listCsv(ingredientHeaders, rowsByStock(ingredientes), ingredientRow); },
        QStringLiteral("CSV ingredientes guardado en: "), QStringLiteral("Error exportando CSV ingredientes: "));
}

QCoro::Task<std::optional<QString>> ExportService::exportDamagedStockReportToExcel(QString fechaDesde,
    QString fechaHasta, QString fileName, QString proveedor, Json resumen, Json registros, Folders folders)
{
    co_return exportFile(
        fileName, folders,
        [&] {
            const QList<Json> rows = rowsOf(registros);
            // A null summary is accepted and its five totals print as "0"; any other value that is
            // not an object ends the export.
            if (!resumen.is_null())
                requireObject(resumen, "resumen");
            Sheet sheet;
            const QList<std::pair<QString, QString>> header {
                { QStringLiteral("Reporte"), QStringLiteral("Inventario Dañado") },
                { QStringLiteral("Desde"), fechaDesde },
                { QStringLiteral("Hasta"), fechaHasta },
                { QStringLiteral("Proveedor"), proveedor },
                { QStringLiteral("Registros"), textOr(resumen, "total_registros", QStringLiteral("0")) },
                { QStringLiteral("Cantidad total"), textOr(resumen, "total_cantidad", QStringLiteral("0")) },
                { QStringLiteral("Recuperado"), textOr(resumen, "total_recuperado", QStringLiteral("0")) },
                { QStringLiteral("Desechado"), textOr(resumen, "total_desechado", QStringLiteral("0")) },
                { QStringLiteral("Pendiente"), textOr(resumen, "total_pendiente", QStringLiteral("0")) },
            };
            for (int row = 0; row < header.size(); ++row) {
                sheet.cells.append({ row, 0, header.at(row).first, true });
                sheet.cells.append({ row, 1, header.at(row).second, false });
            }
            // The nine label lines fill rows 0 to 8 and row 9 stays blank. This 10 and the 11
            // below are fixed: one more label line would use up the gap, and a second would land
            // on the headers.
            sheet.addRow(10, damagedHeaders, true);
            for (int i = 0; i < rows.size(); ++i)
                sheet.addRow(11 + i, damagedRow(rows.at(i)), false);
            // Column 1 is wider because it holds the product names as well as the values of the
            // label lines above.
            for (int column = 0; column < damagedHeaders.size(); ++column)
                sheet.widths.append({ column, column == 1 ? 28.0 : 20.0 });
            return sheet;
        },
        QStringLiteral("Excel inventario dañado guardado en: "),
        QStringLiteral("Error exportando inventario dañado: "));
}
