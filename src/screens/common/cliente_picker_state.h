// What the customer picker decides without a window: which customers of the
// compact list it offers, in which order, which match a query, and the line
// under each name.
#pragma once

#include "data/json.h"

#include <QString>

#include <vector>

namespace cliente_picker {

// The picker's list: the map entries of "clientes", sorted by the trimmed,
// lower-cased name in character order.
std::vector<Json> pickerList(const Json &posReply);
bool pickerMatches(const Json &cliente, const QString &query);
// "RTN: …", else "Tel: …", else empty.
QString pickerSubtitle(const Json &cliente);

} // namespace cliente_picker
