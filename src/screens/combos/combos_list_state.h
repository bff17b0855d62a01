// How the combo list reads a stored combo, without widgets: the normal and
// combo price with the saving (a simpler rule than the form's live preview:
// either every line carries its own price, or the combo's discount applies
// to the whole normal total), the status, the validity window, the pricing
// mode, and the search over names and descriptions.
#pragma once

#include "data/json.h"

#include <QString>

namespace combos {

struct ComboPricingSummary {
    double normalTotal = 0;
    double comboTotal = 0;
    double saving = 0;
    bool usesItemPrices = false;
};

// A number unchanged; any other value's text trimmed, "," as ".", parsed; 0 otherwise.
double listNumber(const Json &value);
// The line's "quantity" as a whole number of at least 1 (1 otherwise).
qint64 listItemQuantity(const Json &item);
// The entries of "items" that are objects.
Json comboItems(const Json &combo);
// Every entry of "items", objects or not; 0 when it is no list.
int itemsCount(const Json &combo);
ComboPricingSummary pricingSummary(const Json &combo);

// The list's flag rule: the boolean true or the text "1" (so 1 as well);
// anything else, the text "true" included, is off.
bool listFlag(const Json &value);
// "name", or "Combo".
QString comboTitle(const Json &combo);
// "Activo" or "Inactivo".
QString statusText(const Json &combo);
// "-" for a blank text, the text itself when it is no date-time, else
// "dd/MM/yyyy HH:mm" in local time.
QString listDateTime(const Json &value);
// "Sin vigencia limitada", or "Desde … hasta …".
QString scheduleLabel(const Json &combo);
// "10%" or "L 25.5": the stored value as it came.
QString discountLabel(const Json &combo);
QString pricingModeLabel(const Json &combo);
// Whether the trimmed, lower-cased query is in the name or the description.
bool matchesSearch(const Json &combo, const QString &query);

} // namespace combos
