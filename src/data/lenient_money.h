// Amounts typed by a cashier or sent loosely by the backend, read leniently:
// "L. 1,500", "L.250.75", "1,5" and 1500 are all amounts. A comma is taken as
// the thousands separator when a point is present too or when exactly three
// characters follow the last comma, else as the decimal comma. These are the
// rules of the money count, the reconciliation and the cash tickets; the one
// reader keeps what the screen shows, what is sent and what is printed in
// agreement.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace lenient_money {

// The amount of a text; none when nothing readable is left ("abc", "1,2,3",
// "-"). An empty or blank text is none as well: callers decide what a blank
// means.
std::optional<double> readText(const QString &text);

// The amount of a text, 0 for a blank or unreadable one.
double parseText(const QString &text);

// A JSON number unchanged; anything else through its text form (none and
// null are 0).
double parse(const Json &value);

// Exactly two decimals, a point, no grouping, rounded half away from zero
// (150.5 -> "150.50", -3 -> "-3.00"): what the amount fields hold and send.
QString twoDecimals(double amount);

} // namespace lenient_money
