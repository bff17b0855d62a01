// How the record lists of several modules read a reply and write its money:
// the loose amount reader, the "L. " amount, the short decimal, the
// {"data", "meta"} page form, a one-record reply's record and a row's id.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace record_texts {

// A decimal read loosely: a number as it is, any other value's text parsed;
// missing or unreadable counts as 0.
double amountOf(const Json &value);
// "L. " and the amount with two decimals, no grouping ("L. 1234.50").
QString money(double amount);
// "1.0", "2.5", "3.0": the shortest form with at least one decimal.
QString shortDecimal(double value);
// The list's reply as {"data", "meta"}: a map gives its "data" (none or
// null: no rows) and the whole numbers of its "meta" (a page left out when
// unreadable, so the page asked stands in; the total 0); a list is one page;
// anything else no rows. DataError for a "data" that is no list or a "meta"
// that is no map.
Json listReply(const Json &body);
// The record of a one-record reply: its "data" object, else the reply.
Json recordOf(const Json &reply);
// A row's id when it reads as an integer above 0; none otherwise (nothing
// is opened for a row whose id cannot be read).
std::optional<qint64> usableId(const Json &row);

} // namespace record_texts
