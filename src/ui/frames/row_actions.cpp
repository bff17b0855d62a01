/*
 * Draws a list's row commands as icons in one table column and turns a point in that column back
 * into a command. Painting, clicks and tooltips take their squares from the same geometry, and an
 * action is known throughout by its place in the list. Each paint asks the pixmap cache for a
 * normal and a grey set, then picks per record between normal, grey and nothing. The free
 * functions take the geometry as a callback and a card flag, so other drawings of the same actions
 * can follow the same rules. Two more helpers serve menus opened from the keyboard.
 */
#include "ui/frames/row_actions_delegate.h"

#include "ui/frames/json_table_model.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace row_actions {
bool asksRowMenu(const QEvent *event)
{
    // The casts below rest on the event's type, which is tested before each one.
    if (!event)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The keypad flag is dropped because the modifiers are compared exactly: Shift+F10 passes,
        // Ctrl+Shift+F10 does not.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        return (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
            || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    }
    // A right click sends a ContextMenu event too; its reason is Mouse, so it gives false here.
    return event->type() == QEvent::ContextMenu
        && static_cast<const QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
}

void readyFirstCommand(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        // A separator is an enabled, visible QAction as well, hence its own test. When no command
        // qualifies, the menu is left without an active one.
        if (action->isEnabled() && action->isVisible() && !action->isSeparator()) {
            menu->setActiveAction(action);
            return;
        }
    }
}

QIcon iconOf(const RowAction &action, const QColor &color)
{
    return material_icons::icon(action.icon, color, iconSize);
}

bool offeredOn(const RowAction &action, const Json &record)
{
    // An unset `offered` means offered on every record; the short circuit also keeps an empty
    // std::function from being called, which would throw.
    return !action.offered || action.offered(record);
}

bool greyedWhereNotOffered(const RowAction &action, bool onCard)
{
    // This doesn't look at the record, so callers test offeredOn first. With `notOffered` set and
    // `greyedOnCards` false, the table greys the action and a card leaves it out.
    return action.notOffered && (!onCard || action.greyedOnCards);
}

QString tooltipOn(const RowAction &action, const Json &record, bool onCard)
{
    if (offeredOn(action, record))
        return action.tooltip ? action.tooltip(record) : action.text;
    // `notOffered` is called only once greyedWhereNotOffered has found it set. The empty string
    // otherwise makes showTip show nothing.
    return greyedWhereNotOffered(action, onCard) ? action.notOffered(record) : QString();
}

QColor iconColorOf(const QStyleOptionViewItem &option, const QModelIndex &index, bool selectionFills)
{
    // The selection comes before the tint, so a row that is both takes the selection's text
    // colour.
    if (selectionFills && (option.state & QStyle::State_Selected))
        return option.palette.color(QPalette::HighlightedText);
    // The tint is read from column 0 whatever column is painted, so the icons follow the row
    // rather than their own cell.
    const QVariant tint = index.model()->index(index.row(), 0).data(Qt::BackgroundRole);
    if (tint.canConvert<QColor>() && tint.value<QColor>().isValid())
        return QColor(Qt::black);
    return option.palette.color(QPalette::Active, QPalette::ButtonText);
}

int hitAction(const QPoint &pos, int count, const std::function<QRect(int)> &rectOf)
{
    // The first square holding the point wins. With the table's squares in a cell starting at x =
    // 0, action 0 covers x 4 to 31 and action 1 covers 32 to 59, so x = 40 gives 1 and x = 2 gives
    // -1.
    for (int i = 0; i < count; ++i) {
        if (rectOf(i).contains(pos))
            return i;
    }
    return -1;
}

const Json *recordOf(const QModelIndex &index)
{
    return static_cast<const Json *>(index.data(JsonTableModel::RecordRole).value<const void *>());
}

const QPixmap *pixmapOn(const QList<RowAction> &actions, const QList<QPixmap> &normal, const QList<QPixmap> &grey,
    int i, const QModelIndex &index, bool onCard)
{
    // Without a record there is nothing to ask, so the normal icon is drawn. `actions`, `normal`
    // and `grey` must run in the same order, and the pointer returned is into one of those lists,
    // valid only as long as they are.
    const Json *record = recordOf(index);
    if (!record || offeredOn(actions[i], *record))
        return &normal[i];
    return greyedWhereNotOffered(actions[i], onCard) ? &grey[i] : nullptr;
}

bool showTip(QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index, const QList<RowAction> &actions,
    const std::function<QRect(int)> &rectOf, bool onCard)
{
    const int hit = row_actions::hitAction(event->pos(), int(actions.size()), rectOf);
    const Json *record = recordOf(index);
    // A point outside the squares, a row without a record and an action not drawn on it all end as
    // an empty tip, and the caller then falls back to its default handling.
    const QString tip = hit >= 0 && record ? tooltipOn(actions[hit], *record, onCard) : QString();
    if (tip.isEmpty())
        return false;
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace row_actions

void RowActionPixmaps::setActions(const QList<RowAction> &actions)
{
    m_actions = actions;
    // The cached lists are matched to actions by position, so pixmaps of the former actions would
    // appear under the wrong commands.
    m_byColor.clear();
}

const QList<QPixmap> &RowActionPixmaps::in(const QColor &color, const QPalette *tones) const
{
    // A theme's tones differ between light and dark palettes, whose button
    // text differs too; the key still tells the two apart.
    const quint64 key = (quint64(color.rgba()) << 2) | (tones ? (style_roles::isDark(*tones) ? 3 : 1) : 0);
    auto it = m_byColor.find(key);
    if (it == m_byColor.end()) {
        QList<QPixmap> pixmaps;
        for (const RowAction &action : m_actions) {
            // An action's tone wins over the row's colour, on a selected row too. Without `tones`,
            // as for the grey set, it is ignored.
            const QColor own = tones && action.tone ? style_roles::color(*action.tone, *tones) : color;
            pixmaps.append(row_actions::iconOf(action, own).pixmap(row_actions::iconSize, row_actions::iconSize));
        }
        it = m_byColor.insert(key, pixmaps);
    }
    return *it;
}

RowActionsDelegate::RowActionsDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void RowActionsDelegate::setRowActions(QList<RowAction> actions)
{
    m_actions = std::move(actions);
    // The painter's loop counts the pixmaps and indexes m_actions with the same number, so both
    // must change together.
    m_pixmaps.setActions(m_actions);
}

QRect RowActionsDelegate::actionRect(const QRect &cellRect, int i) const
{
    // Squares stand side by side from 4 pixels in, centred in height. For a cell at left 100, top
    // 10 and height 40, action 2 starts at x = 100 + 4 + 56 = 160, y = 10 + 6 = 16.
    const int top = cellRect.top() + (cellRect.height() - row_actions::cellSize) / 2;
    return QRect(cellRect.left() + 4 + i * row_actions::cellSize, top, row_actions::cellSize, row_actions::cellSize);
}

void RowActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style still paints the cell's background and selection, but any text the model gives for
    // this column would run under the icons.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const QList<QPixmap> &normal = m_pixmaps.in(row_actions::iconColorOf(option, index, true), &option.palette);
    const QList<QPixmap> &grey = m_pixmaps.in(option.palette.color(QPalette::Disabled, QPalette::ButtonText));
    for (int i = 0; i < normal.size(); ++i) {
        const QRect cell = actionRect(option.rect, i);
        if (const QPixmap *pixmap = row_actions::pixmapOn(m_actions, normal, grey, i, index, false))
            painter->drawPixmap(cell.center() - QPoint(row_actions::iconSize / 2, row_actions::iconSize / 2), *pixmap);
    }
}

QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The 8 is the 4 pixel margin of actionRect on both sides; change them together. Three actions
    // ask for 92 by 32.
    return QSize(8 + int(m_actions.size()) * row_actions::cellSize, row_actions::cellSize + 4);
}

bool RowActionsDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The squares are worked out again from the option's rectangle, as in painting, so nothing
        // about a cell's layout has to be stored.
        const int hit = row_actions::hitAction(
            mouse->position().toPoint(), int(m_actions.size()), [&](int i) { return actionRect(option.rect, i); });
        if (hit >= 0) {
            // The signal goes out for any square hit, with no test of whether the action is
            // offered on that record; that decision is the receiver's. Returning true marks the
            // release as handled.
            emit actionClicked(hit, index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RowActionsDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The last argument asks for the table's rule, where `greyedOnCards` plays no part.
    if (event->type() == QEvent::ToolTip
        && row_actions::showTip(
            event, view, index, m_actions, [&](int i) { return actionRect(option.rect, i); }, false))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
