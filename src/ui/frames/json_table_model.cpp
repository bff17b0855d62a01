/*
 * Turns JSON records into a flat Qt table whose texts, looks, tints and icons are worked out ahead
 * into arrays that data() reads by position. setRows and setColumns swap their part inside a model
 * reset and refill the arrays through fillTexts, which runs fillLooks first. The arrays must match
 * the current rows and columns, because data() computes an offset without checking their size. A
 * palette change of the parent widget refills the looks but not the texts, and empties the icon
 * cache.
 */
#include "ui/frames/json_table_model.h"

#include "data/json_cast.h"
#include "ui/material_icons.h"
#include "ui/theme.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

JsonTableModel::JsonTableModel(QList<JsonColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
    // Palette changes reach the model through its parent, so a parent that is no widget gives no
    // refresh.
    if (parent && parent->isWidgetType())
        parent->installEventFilter(this);
}

bool JsonTableModel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)) {
        // The cache key holds no palette, so icons drawn in the old colours would otherwise still
        // be found.
        m_iconCache.clear();
        // Without rows there is no last index to report, and with all three arrays empty no cell
        // depends on the palette.
        if (!m_rows.empty() && (!m_looks.isEmpty() || !m_tints.isEmpty() || !m_icons.isEmpty())) {
            fillLooks();
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                { Qt::ForegroundRole, Qt::BackgroundRole, Qt::FontRole, Qt::DecorationRole });
        }
    }
    return QAbstractTableModel::eventFilter(watched, event);
}

void JsonTableModel::setColumns(QList<JsonColumn> columns)
{
    // The columns fix the stride of the arrays, so they change together with the texts between
    // begin and end; a view asking after the reset finds offsets that fit.
    beginResetModel();
    m_columns = std::move(columns);
    fillTexts();
    endResetModel();
}

void JsonTableModel::setRows(const Json &list)
{
    std::vector<Json> rows;
    if (list.is_array()) {
        rows.reserve(list.size());
        for (const Json &element : list)
            rows.push_back(element);
    }
    // The move selects the vector overload, which does the reset; a list that is no array arrives
    // there empty and clears the table.
    setRows(std::move(rows));
}

void JsonTableModel::setRows(std::vector<Json> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    fillTexts();
    endResetModel();
}

// The reference points into m_rows and holds until the next setRows; a row out of range gives a
// shared default Json instead.
const Json &JsonTableModel::record(int row) const
{
    static const Json none;
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : none;
}

QString JsonTableModel::text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QString();
    return m_texts[row * m_columns.size() + column];
}

int JsonTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JsonTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant JsonTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    // Row-major offset: with 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7.
    const qsizetype cell = index.row() * m_columns.size() + index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (m_columns[index.column()].iconAlone)
            return QString();
        return m_texts[cell];
    case Qt::ToolTipRole:
        return m_texts[cell];
    case Qt::DecorationRole:
        // An array that no column or tint needs stays empty, so emptiness is tested before
        // indexing, here and in the roles below.
        if (!m_icons.isEmpty() && m_icons[cell])
            return iconOf(*m_icons[cell]);
        return QVariant();
    case PillRole:
        return !m_looks.isEmpty() && m_looks[cell].pill;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].alignment);
    case Qt::ForegroundRole: {
        if (!m_looks.isEmpty()) {
            // The cell's own valid colour comes before the black of a tinted row.
            const QColor &color = m_looks[index.row() * m_columns.size() + index.column()].color;
            if (color.isValid())
                return color;
        }
        if (!m_tints.isEmpty() && m_tints[index.row()].isValid())
            return QColor(Qt::black);
        return QVariant();
    }
    case Qt::FontRole: {
        if (m_looks.isEmpty() || !m_looks[index.row() * m_columns.size() + index.column()].bold)
            return QVariant();
        // Only the weight is set on this font, so Qt's delegate takes family and size from the
        // view's font when it merges the two.
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        if (!m_tints.isEmpty() && m_tints[index.row()].isValid())
            return m_tints[index.row()];
        return QVariant();
    case RecordRole:
        // The pointer goes into m_rows, so a view or delegate must not keep it past the next
        // setRows.
        return QVariant::fromValue(static_cast<const void *>(&m_rows[size_t(index.row())]));
    default:
        return QVariant();
    }
}

QVariant JsonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        // The tooltip tells a heading that a narrow table cut.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return m_columns[section].header;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_columns[section].alignment);
        if (role == Qt::FontRole && m_boldHeadings) {
            QFont font;
            font.setBold(true);
            return font;
        }
    }
    // Row headings and the remaining roles get Qt's defaults, such as the row number counted from
    // 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

void JsonTableModel::setBoldHeadings(bool bold)
{
    if (bold == m_boldHeadings)
        return;
    m_boldHeadings = bold;
    // Without columns the last section would be -1, so nothing is announced.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void JsonTableModel::setRowTint(std::function<QColor(const Json &record)> tint)
{
    // Only stores the function: m_tints keeps its old colours until fillLooks runs again.
    m_tint = std::move(tint);
}

void JsonTableModel::fillTexts()
{
    fillLooks();
    m_texts.clear();
    m_texts.reserve(qsizetype(m_rows.size()) * m_columns.size());
    for (const Json &row : m_rows) {
        // A column without a display function still adds an empty text, which keeps the later
        // cells at their offsets.
        for (const JsonColumn &column : m_columns)
            m_texts.append(column.display ? column.display(row) : QString());
    }
}

// Draws an icon on its first request and then serves it from the cache. It is const because data()
// calls it, hence the mutable cache.
QIcon JsonTableModel::iconOf(const CellIcon &icon) const
{
    const auto *owner = qobject_cast<const QWidget *>(parent());
    const QPalette palette = owner ? owner->palette() : QGuiApplication::palette();
    // Glyph, tone and kind all enter the key: glyph "x" with tone value 2 gives "x#2", and its
    // avatar "x#2@avatar".
    const QString key = icon.glyph + QLatin1Char('#') + QString::number(int(icon.tone))
        + (icon.avatar ? QStringLiteral("@avatar") : QString());
    if (const auto found = m_iconCache.constFind(key); found != m_iconCache.constEnd())
        return *found;
    const QColor ink = style_roles::color(icon.tone, palette);
    QIcon made;
    if (!icon.avatar) {
        made = material_icons::icon(icon.glyph, ink, 20);
    } else {
        // A round tint of the tone with the glyph in the tone: a notice's own
        // tint would read as grey on so small a disc.
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        constexpr int size = 24;
        // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 it holds 48
        // x 48 pixels, while the drawing below still counts to 24.
        QPixmap disc(QSize(size, size) * ratio);
        disc.setDevicePixelRatio(ratio);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::mix(palette.color(QPalette::Base), ink, style_roles::isDark(palette) ? 0.28 : 0.16));
        painter.drawEllipse(QRectF(0, 0, size, size));
        const QPixmap glyph = material_icons::icon(icon.glyph, ink, 16).pixmap(16, 16);
        // Centres the glyph with a margin of (24 - 16) / 2 = 4 on each side.
        painter.drawPixmap((size - 16) / 2, (size - 16) / 2, glyph);
        // Painting ends before the icon takes its copy of the pixmap.
        painter.end();
        made = QIcon(disc);
    }
    m_iconCache.insert(key, made);
    return made;
}

void JsonTableModel::fillLooks()
{
    // The looks, tints and icons are worked out with the texts, so painting never reads JSON.
    m_looks.clear();
    m_tints.clear();
    m_icons.clear();
    // The icons come before the early return below, so a table with icons but neither looks nor a
    // tint still gets them.
    if (std::any_of(m_columns.begin(), m_columns.end(), [](const JsonColumn &column) { return bool(column.icon); })) {
        m_icons.reserve(qsizetype(m_rows.size()) * m_columns.size());
        for (const Json &row : m_rows) {
            for (const JsonColumn &column : m_columns)
                m_icons.append(column.icon ? column.icon(row) : std::nullopt);
        }
    }
    const bool looks
        = std::any_of(m_columns.begin(), m_columns.end(), [](const JsonColumn &column) { return bool(column.look); });
    if (!looks && !m_tint)
        return;
    for (const Json &row : m_rows) {
        if (m_tint)
            m_tints.append(m_tint(row));
        // Tints go in one per row and looks one per cell, so each array is filled only when
        // something supplies it.
        if (looks) {
            for (const JsonColumn &column : m_columns)
                m_looks.append(column.look ? column.look(row) : CellLook {});
        }
    }
}

namespace json_columns {

std::function<QString(const Json &)> nested(std::vector<std::string> path, QString missing)
{
    // The function owns its path and missing text, since it outlives this call. It goes one key
    // deeper per step and stops at the first null: for {"cliente", "nombre"}, a null under
    // "cliente" gives `missing` without looking for "nombre". An empty path reads the record
    // itself.
    return [path = std::move(path), missing = std::move(missing)](const Json &record) {
        const Json *value = &record;
        for (const std::string &key : path) {
            value = &valueAt(*value, key);
            if (value->is_null())
                return missing;
        }
        return readString(*value);
    };
}

std::function<QString(const Json &)> text(std::string key, QString missing)
{
    return nested({ std::move(key) }, std::move(missing));
}

} // namespace json_columns
