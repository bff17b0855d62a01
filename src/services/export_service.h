// Writes the lists the backend prepares for export into files a spreadsheet
// program opens: the product list and the ingredient stock list (XLSX or
// CSV) and the damaged-stock report (XLSX). Files go into the downloads
// folder, or the temporary folder when there is none; an existing file of
// the same name is replaced. The file name must be a plain name (no folder,
// no "..", no drive); anything else fails. Cells that a spreadsheet program
// would take for a formula are written with a leading "'". Every operation
// completes with the written file's full path, or with none when anything
// failed (the reason goes to the debug log); none raises.
#pragma once

#include "core/folders.h"
#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ExportService {
public:
    ExportService() = delete;

    // Eleven columns from "ID" to "Fecha Creado", rows sorted by stock, lowest first.
    static QCoro::Task<std::optional<QString>> exportProductosToExcel(
        QString fileName, Json productos, Folders folders = Folders::system());
    static QCoro::Task<std::optional<QString>> exportProductosToCSV(
        QString fileName, Json productos, Folders folders = Folders::system());
    // Six columns from "ID" to "Sucursal", rows sorted by stock, lowest first.
    static QCoro::Task<std::optional<QString>> exportIngredientesToExcel(
        Json ingredientes, QString fileName, Folders folders = Folders::system());
    static QCoro::Task<std::optional<QString>> exportIngredientesToCSV(
        Json ingredientes, QString fileName, Folders folders = Folders::system());
    // The period, supplier and totals in rows 1 to 9, the records from row 12
    // under the headers of row 11, in the order given.
    static QCoro::Task<std::optional<QString>> exportDamagedStockReportToExcel(QString fechaDesde, QString fechaHasta,
        QString fileName, QString proveedor, Json resumen, Json registros, Folders folders = Folders::system());

    // A CSV field: quoted, with its double quotes doubled, when it holds a
    // comma, a double quote or a line feed; as it is otherwise.
    static QString escapeCsv(const QString &value);
};
