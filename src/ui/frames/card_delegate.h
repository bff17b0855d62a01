// Draws each row of a JsonTableModel as a card on narrow windows: the first
// column's text as the card's title, then one "Header: text" line per other
// column, and the row's action icons at the card's top right. One delegate
// paints every card; no widget is made per row.
#pragma once

#include "ui/frames/row_actions.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// The row actions' icons drawn once per colour: painting never renders a
// glyph, and a change of theme, a selected row or a tinted one gets icons
// in its own colour.
class RowActionPixmaps {
public:
    void setActions(const QList<RowAction> &actions);
    // The icons in `color`; with `tones`, an action with a tone of its own
    // takes that tone's colour in those tones' palette instead.
    const QList<QPixmap> &in(const QColor &color, const QPalette *tones = nullptr) const;

private:
    QList<RowAction> m_actions;
    mutable QHash<quint64, QList<QPixmap>> m_byColor;
};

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
    };
    void setCardLine(int column, CardLine line) { m_cardLines.insert(column, std::move(line)); }
    // The lines a row's card shows under its title, each label and value.
    QStringList lines(const QModelIndex &index) const;
    void setRowActions(QList<RowAction> actions);

    // Where a card of `rowRect` draws action `i` (for hit tests and tests).
    QRect actionRect(const QRect &rowRect, int i) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The tooltip of the action under the pointer.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

signals:
    void actionClicked(int action, const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    QList<int> lineColumns(const QAbstractItemModel *model) const;
    // The label and the one-line value of `column` on the card of `index`'s row.
    std::pair<QString, QString> lineOf(const QModelIndex &index, int column) const;

    QList<int> m_hidden;
    int m_titleColumn = 0;
    QHash<int, CardLine> m_cardLines;
    QList<RowAction> m_actions;
    RowActionPixmaps m_pixmaps;
};

// Paints the action icons in a table's actions column and reports clicks.
class RowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RowActionsDelegate(QObject *parent = nullptr);
    void setRowActions(QList<RowAction> actions);
    QRect actionRect(const QRect &cellRect, int i) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The tooltip of the action under the pointer.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

signals:
    void actionClicked(int action, const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    QList<RowAction> m_actions;
    RowActionPixmaps m_pixmaps;
};
