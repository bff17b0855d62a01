// The strict id of the category and brand records.
#pragma once

#include "data/json.h"

#include <QString>

namespace catalog_ids {

// The value's text form parsed as a whole decimal number; FormatFailure
// naming `record` when it is absent or does not parse.
qint64 strictId(const Json &map, const char *record);

}
