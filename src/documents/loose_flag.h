// The one reader of the sale's loose yes/no flags ("es_envio",
// "is_combo_line", a tax's "activo", an address's "predeterminada"). The
// backend sends them as true, 1 or "1" (and false, 0, "0", "no"); each
// caller only decides what a value outside those forms means to it.
#pragma once

#include "data/json.h"

enum class LooseFlag {
    Absent, // absent or JSON null
    Set, // true, or a text form that is "1" (the number 1, the text "1")
    Cleared, // false, or a text form that is "0", "false" or "no" (any case)
    Unknown, // anything else: "true", "si", 1.0 ("1.0"), 2, a list...
};

// Whether texts count. Some printed documents take only the JSON forms
// (true, the number 1) and treat the text "1" as not set.
enum class FlagText { Read, Ignore };

// Text forms are trimmed and lower-cased before they are compared. With
// FlagText::Ignore a JSON string is Unknown.
LooseFlag readLooseFlag(const Json &value, FlagText text = FlagText::Read);

// Set gives true, Cleared false, and Absent or Unknown give `otherwise`.
// A shipping or combo line: isLooseFlagSet(v) (otherwise false). An active
// tax: isLooseFlagSet(v, true), so only an explicit "off" turns it off.
bool isLooseFlagSet(const Json &value, bool otherwise = false, FlagText text = FlagText::Read);
