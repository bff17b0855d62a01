// Draws each row of a JsonTableModel as a card on narrow windows: the first
// column's text as the card's title, then one "Header: text" line per other
// column, and the row's action icons at the card's top right. One delegate
// paints every card; no widget is made per row. The table's own cells
// (pills, two lines) are in table_cells.h, the row commands' icons in
// row_actions_delegate.h.
#pragma once

#include "ui/frames/row_actions_delegate.h"
#include "ui/style_roles.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(QObject *parent = nullptr);

    // Columns left out of the card's lines (an actions column, say).
    void setHiddenColumns(QList<int> columns) { m_hidden = std::move(columns); }
    // The column whose text is the card's title (the first by default); it
    // has no line of its own.
    void setTitleColumn(int column) { m_titleColumn = column; }
    // A column whose card line reads otherwise than the table's "Header:
    // text": `label` (no label when empty) followed by `value` of the record.
    struct CardLine {
        QString label;
        std::function<QString(const Json &record)> value;
        // A label that depends on the record or on the screen's state; it
        // takes the place of `label` when set.
        std::function<QString(const Json &record)> labelOf = {};
    };
    void setCardLine(int column, CardLine line) { m_cardLines.insert(column, std::move(line)); }
    // The card's own lines, in this order, instead of one per column; a line
    // whose value is empty is left out of that card.
    void setOwnLines(QList<CardLine> lines) { m_ownLines = std::move(lines); }
    // The card's title, instead of the title column's text.
    void setTitle(std::function<QString(const Json &record)> title) { m_title = std::move(title); }
    // A line of small muted text under the title, left out when empty.
    void setSubtitle(std::function<QString(const Json &record)> subtitle) { m_subtitle = std::move(subtitle); }
    // The column whose cell icon (JsonColumn::icon) stands at the end of the
    // card's title line; none when negative.
    void setTitleIconColumn(int column) { m_titleIconColumn = column; }
    // A small labelled chip: an icon, the label in bold followed by ": ", and
    // the value, cut with an ellipsis when the card is too narrow for it.
    struct Chip {
        QString icon;
        QString label;
        QString value;
    };
    // Under a divider after the card's lines: a pill-shaped tag on a line of
    // its own (left out when empty), then the chips side by side, wrapping
    // onto further lines. Either one draws the divider, unless it is off.
    void setTag(std::function<QString(const Json &record)> tag) { m_tag = std::move(tag); }
    void setChips(std::function<QList<Chip>(const Json &record)> chips) { m_chips = std::move(chips); }
    void setChipsDivider(bool divider) { m_chipsDivider = divider; }
    QString tagOf(const QModelIndex &index) const;
    QList<Chip> chipsOf(const QModelIndex &index) const;
    // Where the chips of a row's card stand, in order, for a card of `rowRect`.
    QList<QRect> chipRects(const QRect &rowRect, const QModelIndex &index) const;
    // A square tile at the card's start: the icon in the tone's colour on the
    // tone's tint, telling the record's state at a glance.
    struct Tile {
        QString icon;
        style_roles::Tone tone = style_roles::Tone::Muted;
        // The icon's own tone, when it differs from the tile's.
        std::optional<style_roles::Tone> iconTone = std::nullopt;
    };
    void setTile(std::function<Tile(const Json &record)> tile) { m_tile = std::move(tile); }
    // The tile of a row's card, none without a tile.
    std::optional<Tile> tileOf(const QModelIndex &index) const;
    // The title and the muted line of a row's card.
    QString titleOf(const QModelIndex &index) const;
    QString subtitleOf(const QModelIndex &index) const;
    static constexpr int tileSize = 48;
    // The lines a row's card shows under its title, each label and value.
    QStringList lines(const QModelIndex &index) const;
    void setRowActions(QList<RowAction> actions);
    // The row's actions behind one three-dot button instead of one icon each.
    void setActionsAsMenu(bool menu) { m_menu = menu; }
    bool actionsAsMenu() const { return m_menu; }
    // Each record a row of one card rather than a card of its own: no
    // border or gap of its own, a thin line under it (but the last), and its
    // commands at its end, centred on its height. Cards (the default) draw
    // icons at their top right and labelled buttons under their lines.
    void setRowsLook(bool rows) { m_rows = rows; }
    bool rowsLook() const { return m_rows; }

    // Where a card of `rowRect` draws action `i` (for hit tests and tests);
    // with the actions as a menu, slot 0 is the menu's button.
    QRect actionRect(const QRect &rowRect, int i) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The tooltip of the action under the pointer.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

signals:
    void actionClicked(int action, const QModelIndex &index);
    // The menu button of the card at `index`, pressed at `pos` of the view's viewport.
    void menuRequested(const QModelIndex &index, const QPoint &pos);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    // How many action slots a card draws.
    int actionSlots() const { return m_actions.isEmpty() ? 0 : (m_menu ? 1 : int(m_actions.size())); }
    // Whether the actions are labelled buttons (any of them not an icon).
    bool labelled() const;
    // The labelled buttons' size in the card's font, and the place of one.
    QSize buttonSize(const QFontMetrics &metrics, int i) const;
    QRect buttonRect(const QRect &rowRect, int i) const;
    // What the actions take of a card's width beside its title and lines.
    int actionsWidth() const;
    void paintButton(QPainter *painter, const QRect &rect, int i, bool offered, const QPalette &palette) const;
    QList<int> lineColumns(const QAbstractItemModel *model) const;
    // Each line of the card of `index`'s row: its label and one-line value.
    QList<std::pair<QString, QString>> linesOf(const QModelIndex &index) const;
    const QPixmap &glyphPixmap(const QString &icon, const QColor &color, int size) const;
    // The label and the one-line value of `column` on the card of `index`'s row.
    std::pair<QString, QString> lineOf(const QModelIndex &index, int column) const;
    // Whether the cards draw the divider, tag and chips under their lines.
    bool hasChipsPart() const { return bool(m_tag) || bool(m_chips); }
    // Where a card's text starts and how wide its lines are, for a card of `rowRect`.
    int textLeft(const QRect &card) const;
    int textWidth(const QRect &card) const;
    // The height of the divider, tag and chips of a card whose lines are `width` wide.
    int chipsPartHeight(const QModelIndex &index, int width, const QFont &font) const;
    // The chips laid out from (0, 0) in rows `width` wide, and the tag's size.
    QList<QRect> layChips(const QList<Chip> &chips, int width, const QFont &font) const;
    // The card of a row's rectangle (rows of one card: the row itself).
    QRect cardOf(const QRect &rowRect) const;
    void paintChipsPart(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, int top,
        int left, int width) const;

    QList<int> m_hidden;
    int m_titleColumn = 0;
    QHash<int, CardLine> m_cardLines;
    QList<CardLine> m_ownLines;
    std::function<QString(const Json &)> m_title;
    std::function<QString(const Json &)> m_subtitle;
    std::function<Tile(const Json &)> m_tile;
    int m_titleIconColumn = -1;
    std::function<QString(const Json &)> m_tag;
    std::function<QList<Chip>(const Json &)> m_chips;
    bool m_chipsDivider = true;
    mutable QHash<QString, QPixmap> m_glyphPixmaps;
    bool m_menu = false;
    bool m_rows = false;
    // The font the cards were last measured in: the buttons' size follows it.
    mutable QFont m_font;
    QList<RowAction> m_actions;
    RowActionPixmaps m_pixmaps;
};
