// Reading decoded JSON whose shapes and value types are loose: the backend
// sends ids as 12 or "12", flags as true, 1 or "1", and lists or objects where
// either may come. This is the one family of readers every model and service
// uses; each picks the reader whose strictness its keys need.
#pragma once

#include "data/json.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <string_view>

// A deep copy in which every object has text keys. Our Json objects can only
// hold text keys, so this is a plain copy; it stays the one name callers use
// where a reply is normalised.
Json normalizeJson(const Json &value);

// The value as an object. Raises ArgumentFailure "Expected a Map, got <type>"
// (the type name of jsonTypeName) for anything that is not an object.
Json asStringKeyedMap(const Json &value);

// The value as a list; anything that is not a list gives an empty list.
Json asDynamicList(const Json &value);

// ---- Looking values up -------------------------------------------------

// The value under key, or nullptr when the object lacks it or `object` is
// not an object. A JSON null is returned as a pointer to that null.
const Json *findValue(const Json &object, std::string_view key);

// The value under key; a JSON null when absent or when `object` is not an object.
const Json &valueAt(const Json &object, std::string_view key);

// True when the key holds something other than JSON null.
bool isPresent(const Json &object, std::string_view key);

// Raises TypeFailure "<what>: expected an object, got <type>" unless the
// value is an object.
void requireObject(const Json &value, QStringView what);

// The first of `keys` whose value is present (not absent, not null); a JSON
// null when none is. For records whose keys come in several spellings
// ("codigo_barra", "codigoBarra", "barcode").
const Json &firstPresent(const Json &object, std::initializer_list<std::string_view> keys);

// ---- Lenient scalar readers --------------------------------------------
// Every reader takes any JSON value; null counts as absent. "Text form" is
// jsonToText: a string is itself, 5 is "5", 5.0 is "5.0", true is "true".

// An integer stays as it is; anything else has its text form parsed as a
// whole decimal number (optional sign, surrounding blanks ignored). A real
// such as 3.0 or 2.5 is not an integer and its text ("3.0") does not parse.
// None when absent, unparsable or outside the 64-bit range.
std::optional<qint64> readInt(const Json &value);

// Any finite number as a double; anything else has its text form parsed as a
// decimal number ("12.5", " -3 ", "1e3"; blanks around allowed). None when
// absent, unparsable or outside the range of a double; "1,234.50", "12,5",
// "NaN", "Infinity" and "1e400" do not parse.
std::optional<double> readDouble(const Json &value);

// Text parsed as a whole decimal number / a decimal number, as readInt and
// readDouble do with text forms.
std::optional<qint64> parseIntText(QStringView text);
std::optional<double> parseDoubleText(QStringView text);

// A price or a quantity as the backend and the sale documents write one: a
// finite number as it is; a text with every "," taken as "." and then read
// as readDouble reads text ("25.00", "25,50" and " 7 " are 25, 25.5 and 7).
// None when absent or null, for any other type, and for a text that does not
// read ("", "abc", and "1,234.50", whose comma becomes a second point).
// Callers decide what a missing or unreadable value means.
std::optional<double> readDecimal(const Json &value);
// The same rule over a typed text.
std::optional<double> parseDecimalText(QStringView text);

enum class Blanks { Trim, Keep };

// A flag: a boolean stays; otherwise the lower-cased text form (trimmed
// unless told otherwise) gives true for "1" and "true", false for "0" and
// "false", and none for anything else (absent, "si", "yes", 2, 1.0...).
std::optional<bool> readBool(const Json &value, Blanks blanks = Blanks::Trim);

// A truthy test: absent is false, a boolean stays; otherwise true exactly
// when the trimmed, lower-cased text form is one of `trueWords`
// (for example {u"1", u"true", u"si"}). 1.0 has the text "1.0" and is false.
bool readTruthy(const Json &value, std::initializer_list<QStringView> trueWords);

// The text form of any present value; none when absent.
std::optional<QString> readText(const Json &value);

// The text form of any value; the empty text when absent.
QString readString(const Json &value);

// A value that must be a JSON string when present: none when absent; a
// string as it is; any other type raises TypeFailure naming `what` and the
// type met ("nombre: expected a string, got number").
std::optional<QString> readStrictText(const Json &value, const QString &what);

// ---- Writing optional values back --------------------------------------

// The value as JSON, or JSON null when there is none.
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

// The value's text, or "null" when there is none (for debugging texts).
QString debugText(const std::optional<qint64> &v);
QString debugText(const std::optional<QString> &v);
