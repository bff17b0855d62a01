// Loose readers of a reply's shape, for screens that must show a fallback
// rather than fail on an ill-typed value.
#pragma once

#include "data/json.h"

// An object as it is; anything else an empty object.
Json asMap(const Json &value);
// The objects of a list, in order (other elements dropped); anything that is
// not a list gives an empty list.
Json asMapList(const Json &value);
