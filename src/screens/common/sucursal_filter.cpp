/*
 * Makes the branch filter in two steps: add() creates the box with its "all" entry before the
 * branches are known, and fill() appends them later. The value travels as the entry's item data,
 * so the visible name plays no part in the choice.
 */
#include "screens/common/sucursal_filter.h"

#include "data/json_cast.h"
#include "screens/common/caja_asignada.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"

#include <QComboBox>

namespace sucursal_filter {

// The list is the connection's context, so `chosen` isn't called after the list is destroyed.
QComboBox *add(PagedListView *list, std::function<void(const QString &value)> chosen)
{
    auto *filter = new QComboBox;
    filter->setObjectName(QStringLiteral("sucursalFilter"));
    filter->setAccessibleName(QStringLiteral("Sucursal"));
    filter->setToolTip(QStringLiteral("Sucursal"));
    filter->addItem(QStringLiteral("Todas las Sucursales"), QStringLiteral("all"));
    list->filtersPanel()->addFilter(filter, 220);
    // activated fires on a user's choice and not on setCurrentIndex(), so fill() can show the
    // current branch without triggering a reload.
    QObject::connect(filter, &QComboBox::activated, list, [filter, chosen = std::move(chosen)](int index) {
        const QString value = index >= 0 ? filter->itemData(index).toString() : QString();
        chosen(value.isEmpty() ? QStringLiteral("all") : value);
    });
    return filter;
}

// Entries are appended without clearing the box, so a second call would list the branches twice. A
// branch whose id gives no text is skipped.
void fill(QComboBox *filter, const Json &branches, const QString &current)
{
    for (const Json &s : asDynamicList(branches)) {
        if (const auto id = caja_asignada::idText(valueAt(s, "id")))
            filter->addItem(readString(valueAt(s, "nombre")), *id);
    }
    // findData() gives -1 for an unknown value, and index 0 is the "all" entry that add() put
    // first.
    const int shown = filter->findData(current);
    filter->setCurrentIndex(shown >= 0 ? shown : 0);
}

} // namespace sucursal_filter
