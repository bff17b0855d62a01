#pragma once
// A check of a table's columns that the list screens' tests share.

#include <QHeaderView>
#include <QScrollBar>
#include <QString>
#include <QTableView>

namespace testsupport {

// Empty when the table's last column lies whole inside its viewport, so that
// its commands are reached without scrolling sideways; else by how much it
// does not ("start + width > viewport"), for the failure's message.
inline QString lastColumnOverflow(const QTableView *table)
{
    const QHeaderView *header = table->horizontalHeader();
    const int last = header->count() - 1;
    const int start = header->sectionViewportPosition(last);
    const int width = header->sectionSize(last);
    if (start + width <= table->viewport()->width())
        return {};
    return QStringLiteral("%1 + %2 > %3").arg(start).arg(width).arg(table->viewport()->width());
}

// Empty when the table's commands are reached without scrolling sideways:
// nothing to scroll, and the last column whole inside the viewport; else
// what is off ("scrolls 240" or the overflow above).
inline QString sidewaysOverflow(const QTableView *table)
{
    if (const int range = table->horizontalScrollBar()->maximum(); range > 0)
        return QStringLiteral("scrolls %1").arg(range);
    return lastColumnOverflow(table);
}

} // namespace testsupport
