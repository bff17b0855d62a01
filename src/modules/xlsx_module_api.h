// What the program asks of its spreadsheet module: one sheet of text cells
// written as an XLSX workbook. The module is a library of its own
// (libxlsxwriter, and the zip and crypto libraries it pulls in, are linked
// into it alone), opened the first time a spreadsheet is exported. Only Qt's
// own types cross this line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace xlsx_module {

struct Cell {
    int row; // from 0
    int column; // from 0
    QByteArray text; // UTF-8, written as it is
    bool bold;
};

struct Sheet {
    QList<Cell> cells;
    QList<std::pair<int, double>> widths; // column (from 0), width
};

enum class Outcome {
    Written,
    NotCreated, // the workbook could not be started at that path
    NotWritten, // a cell, a width or the closing failed
};

class Module {
public:
    virtual ~Module() = default;
    // Writes the sheet to the file named `path` (encoded as the file system
    // wants it). With NotWritten, `failure` holds the library's own words.
    virtual Outcome write(const QByteArray &path, const Sheet &sheet, QString *failure) = 0;
};

inline constexpr char entryPoint[] = "marva_xlsx_module";
using Entry = Module *(*)();

} // namespace xlsx_module
