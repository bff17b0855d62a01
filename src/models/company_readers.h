// The reading rules shared by the company and branch records: lenient
// numbers that never fail, strict texts that fail on another JSON type.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace CompanyReaders {

// The value under key, or null when the object has no such key.
const Json &field(const Json &object, const char *key);

// An integer as is; null gives none; anything else read from its text
// (blanks around it ignored), none when that is no decimal integer.
std::optional<qint64> lenientInt(const Json &value);
// A number as is; null gives none; anything else read from its text, none when unreadable.
std::optional<double> lenientDouble(const Json &value);
// A text, or none for null; TypeFailure naming the key for any other type.
std::optional<QString> strictText(const Json &value, const char *key);
// Null gives none; any other value its text.
std::optional<QString> anyText(const Json &value);
// Null gives none; a boolean as is; otherwise the lower-cased text (not
// trimmed): "1"/"true" true, "0"/"false" false, anything else none.
std::optional<bool> flag(const Json &value);

inline Json orNull(const std::optional<QString> &v)
{
    return v ? Json(toStd(*v)) : Json();
}
inline Json orNull(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json();
}
inline Json orNull(const std::optional<double> &v)
{
    return v ? Json(*v) : Json();
}
inline Json orNull(const std::optional<bool> &v)
{
    return v ? Json(*v) : Json();
}

// "null" for none, the value's text otherwise (for debugging texts).
QString show(const std::optional<qint64> &v);
QString show(const std::optional<QString> &v);

}
