// The row commands as a table draws them: the icons of a list's actions
// column, painted once per colour, and the small rules of where an icon
// is, which one a point hits and its tooltip, which the cards
// (card_delegate.h) share with the table.
#pragma once

#include "ui/frames/row_actions.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class QHelpEvent;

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

namespace row_actions {
// The colour of a row's icons: the selection's text colour on a table row
// filled by the selection, black on a tinted row, the buttons' text colour
// elsewhere.
QColor iconColorOf(const QStyleOptionViewItem &option, const QModelIndex &index, bool selectionFills);
// The action whose place (`rectOf`) holds `pos`; -1 for none.
int hitAction(const QPoint &pos, int count, const std::function<QRect(int)> &rectOf);
// The record of a JsonTableModel's row; null for another model.
const Json *recordOf(const QModelIndex &index);
// The pixmap of action `i` on the row, or none when it is not drawn there.
const QPixmap *pixmapOn(const QList<RowAction> &actions, const QList<QPixmap> &normal, const QList<QPixmap> &grey,
    int i, const QModelIndex &index, bool onCard);
// Shows the tooltip of the action under the pointer; false when there is none.
bool showTip(QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index, const QList<RowAction> &actions,
    const std::function<QRect(int)> &rectOf, bool onCard);
} // namespace row_actions
