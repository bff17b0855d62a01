// The "Sucursal" drop-down an administrator narrows the register and the
// cash-flow lists with: "Todas las Sucursales" ("all") and one entry per
// branch, showing the filter the list holds once the branches arrived.
#pragma once

#include "data/json.h"

#include <QString>

#include <functional>

class PagedListView;
class QComboBox;

namespace sucursal_filter {

// Added to the list's filters; `chosen` gets the entry's value ("all" when none).
QComboBox *add(PagedListView *list, std::function<void(const QString &value)> chosen);
// The branches of a "/sucursales" list, and the entry of `current` shown
// ("Todas las Sucursales" when no branch carries it).
void fill(QComboBox *filter, const Json &branches, const QString &current);

} // namespace sucursal_filter
