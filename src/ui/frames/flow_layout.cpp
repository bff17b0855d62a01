/*
 * Lays out a list of items left to right and starts a new row when the next one would pass the
 * right edge. Measuring a height and setting geometries run through the same arrange pass, so the
 * height reported for a width matches what is then placed. Items that report themselves empty,
 * such as hidden widgets, take neither room nor gap.
 */
#include "ui/frames/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt gives null once the list is empty, which ends the loop. Only the layout items die
    // here; the widgets belong to their parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    // Moving a widget already held: out of its old place first.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->widget() == widget) {
            delete m_items.takeAt(i);
            break;
        }
    }
    addChildWidget(widget);
    // The index counts places after the widget's old item was removed; out of range, it goes to
    // the nearest end.
    m_items.insert(std::clamp(index, 0, int(m_items.size())), new QWidgetItem(widget));
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    // The largest single item, not the sum: rows can wrap, and heightForWidth reports the extra
    // height.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything, when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_gap : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void FlowLayout::setRightAligned(bool right)
{
    if (m_right == right)
        return;
    m_right = right;
    invalidate();
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // A row is placed once it is complete: right-aligned, it moves by the room left at its end.
    QList<std::pair<QLayoutItem *, QRect>> row;
    const auto place = [&] {
        const int shift = m_right && !row.isEmpty() ? std::max(0, area.right() - row.constLast().second.right()) : 0;
        if (apply) {
            for (const auto &[item, geometry] : std::as_const(row))
                item->setGeometry(geometry.translated(shift, 0));
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        // A hint of 400 in an area of 300 shrinks to 300, but never below the item's own minimum.
        size.setWidth(std::min(size.width(), std::max(item->minimumSize().width(), area.width())));
        // A row's first item never wraps, however wide. With gap 12 and width 300, two items of
        // 150 need 312, so the second wraps.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            place();
            x = area.x();
            y += rowHeight + m_gap / 2;
            rowHeight = 0;
        }
        row.append({ item, QRect(QPoint(x, y), size) });
        x += size.width() + m_gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The last row has no wrap after it to place it.
    place();
    const QMargins margins = contentsMargins();
    return y + rowHeight - rect.y() + margins.bottom();
}
