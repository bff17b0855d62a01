// The record of a one-record reply that may come bare, inside "data", inside
// its record key, inside "result" or inside one-element lists.
#pragma once

#include "data/json.h"

#include <string_view>

// The record unwrap of the reply forms; FormatFailure "Respuesta no es un
// objeto JSON" when the value reached is not an object.
Json unwrappedRecordObject(const Json &body, std::string_view recordKey);
