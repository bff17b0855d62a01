// The column texts the catalog master lists share.
#pragma once

#include "data/json.h"

#include <QString>

#include <functional>
#include <string>

namespace catalogo_columns {

// The value's text; `missing` when it is absent, null or (when told) empty.
std::function<QString(const Json &)> texto(std::string key, QString missing, bool emptyIsMissing);
// "Visible" or "Oculta" by the catalog flag rule.
QString catalogo(const Json &record);

} // namespace catalogo_columns
