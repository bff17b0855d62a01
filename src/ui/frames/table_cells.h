// The cells of a list's table that draw more than their text: a state on a
// pill, a name over a muted description. Apart from the cards
// (card_delegate.h), which draw a whole record each.
#pragma once

#include "data/json.h"

#include <QStyledItemDelegate>

#include <functional>

// Draws a table cell's own background (its tint, the selection, the hover)
// as its view's style does, without its text, for a delegate that draws the
// text itself; answers that text, which `item` (filled by initStyleOption)
// no longer holds.
QString drawCellWithoutText(QPainter *painter, QStyleOptionViewItem &item);

// The cells of a list's table: a cell whose look puts its text on a pill
// (CellLook::pill) draws a rounded tint of the theme behind it; any other
// cell is drawn as the style draws it.
class PillCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the pill of a cell's text is drawn inside the cell.
    static QRect pillRect(const QRect &text, const QFontMetrics &metrics, const QString &value);
};

// A table cell of two lines: the cell's text, and under it a line of small
// muted text from the record (a description), when there is one.
class SubtitleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SubtitleDelegate(std::function<QString(const Json &record)> subtitle, QObject *parent = nullptr);

    QString subtitleOf(const QModelIndex &index) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<QString(const Json &)> m_subtitle;
};
