// The rows of a reply as a table: one row per JSON record, one column per
// JsonColumn (its header, the text a record shows in it, its alignment). The
// texts are worked out once when the rows are set, so painting a page never
// reads JSON. The looks and tints are worked out again when the theme changes
// (the palette of the widget that owns the model), so a colour picked for the
// light theme never stays on the dark one.
#pragma once

#include "data/json.h"
#include "ui/style_roles.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

// How a cell is drawn beyond its text: its colour (an invalid one leaves
// the view's) and weight, and whether its text stands on a pill (a rounded
// tint of the theme's, drawn by the list's table).
struct CellLook {
    QColor color;
    bool bold = false;
    bool pill = false;
};

// An icon of a cell: its glyph in its tone's colour, or, as an avatar, on a
// round tint of that tone.
struct CellIcon {
    QString glyph;
    style_roles::Tone tone = style_roles::Tone::Muted;
    bool avatar = false;
};

struct JsonColumn {
    QString header;
    std::function<QString(const Json &record)> display;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // When set, the cell's look for a record (in the table and on the card).
    std::function<CellLook(const Json &record)> look = {};
    // When set, the cell's icon for a record, before its text (none: no icon).
    std::function<std::optional<CellIcon>(const Json &record)> icon = {};
    // The icon stands for the text, which the cell then shows only as its tooltip.
    bool iconAlone = false;
    // A narrow table gives way in its other columns before it cuts this
    // one's texts (a figure; a right-aligned column is one already).
    bool whole = false;
};

class JsonTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The record of a row, as the view's own role (a const Json *).
    static constexpr int RecordRole = Qt::UserRole + 1;
    // Whether a cell's text stands on a pill (CellLook::pill), as a bool.
    static constexpr int PillRole = Qt::UserRole + 2;

    explicit JsonTableModel(QList<JsonColumn> columns = {}, QObject *parent = nullptr);

    void setColumns(QList<JsonColumn> columns);
    const QList<JsonColumn> &columns() const { return m_columns; }
    // The elements of a JSON list (anything else gives no rows).
    void setRows(const Json &list);
    void setRows(std::vector<Json> rows);
    const Json &record(int row) const;
    const std::vector<Json> &records() const { return m_rows; }
    QString text(int row, int column) const;
    // When set, the background of a record's row (an invalid colour: none);
    // a tinted row's text is black, whatever the theme. Applies from the
    // next setRows.
    void setRowTint(std::function<QColor(const Json &record)> tint);
    const std::function<QColor(const Json &record)> &rowTint() const { return m_tint; }
    // The column headings in bold (the header view's font, made bold).
    void setBoldHeadings(bool bold);
    bool boldHeadings() const { return m_boldHeadings; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTexts();
    void fillLooks();
    // The icon of a cell drawn in the owner's palette, made once per glyph,
    // tone and kind until the palette changes.
    QIcon iconOf(const CellIcon &icon) const;

    QList<JsonColumn> m_columns;
    std::vector<Json> m_rows;
    QVector<QString> m_texts; // row-major, rows x columns
    QVector<CellLook> m_looks; // the same, empty when no column has a look
    QVector<QColor> m_tints; // one per row, empty without a tint
    QVector<std::optional<CellIcon>> m_icons; // row-major, empty when no column has an icon
    mutable QHash<QString, QIcon> m_iconCache;
    std::function<QColor(const Json &record)> m_tint;
    bool m_boldHeadings = false;
};

// The usual display functions: the text form of a key's value (of a nested
// key with a path such as {"cliente", "nombre"}), or `missing` when absent.
namespace json_columns {
std::function<QString(const Json &)> text(std::string key, QString missing = QStringLiteral("-"));
std::function<QString(const Json &)> nested(std::vector<std::string> path, QString missing = QStringLiteral("-"));
}
