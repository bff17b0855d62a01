// The backend's yes/no values, read one lenient way. The backend writes a
// flag as true, 1, 1.0, 2 or "1" (and false, 0, 0.0 or "0") depending on the
// column and the driver; reading only some of those as "yes" loads a stored
// yes as "no" and a plain save then writes the "no" back.
#pragma once

#include "data/json.h"

#include <optional>

// A boolean as it is; a number: yes when other than 0; a text, trimmed and
// lower-cased: "1", "true" and "yes" are yes, "0" and "false" are no.
// None for anything else (absent, null, "si", "no", a list...).
std::optional<bool> readYesNo(const Json &value);

// readYesNo, with `otherwise` where it gives none.
bool isYes(const Json &value, bool otherwise = false);
