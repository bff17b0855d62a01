// Reads back what a spreadsheet file holds, for checking what was written:
// the zip's entries, and the first sheet's text cells with their boldness.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The entries of a zip archive by name; none when the bytes are no readable zip.
std::optional<QMap<QString, QByteArray>> unzipEntries(const QByteArray &zip);

struct XlsxSheet {
    QString name; // of the first sheet
    QList<QList<QString>> rows; // rows from 1, columns from A; "" for a cell not written
    QList<QList<bool>> bold;
    QMap<int, double> widths; // column (from 1) to width
    bool allText = true; // every written cell is a text cell

    QString cell(int row, int column) const; // from 1
    // The row's first `width` cells, "" where none was written.
    QList<QString> row(int row, int width) const;
    bool isBold(int row, int column) const;
};

// None when the file is no workbook this reader understands.
std::optional<XlsxSheet> readFirstSheet(const QString &path);
