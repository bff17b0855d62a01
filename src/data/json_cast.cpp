/*
 * Turns loosely typed JSON values into the shapes and scalars callers ask for, without changing
 * the input. Lookups go through findValue, which gives a pointer into the object, and its wrappers
 * substitute one shared null when nothing is found. Scalar readers test the JSON type first and
 * hand strings to parseIntText or parseDoubleText, which check the grammar themselves before
 * std::from_chars computes the number. An unreadable value comes back as an empty optional, while
 * asStringKeyedMap, requireObject and readStrictText throw on a wrong type.
 */
#include "data/json_cast.h"

#include "data/app_error.h"
#include "data/json_objects.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

Json normalizeJson(const Json &value)
{
    return value;
}

Json asStringKeyedMap(const Json &value)
{
    if (!value.is_object())
        throw ArgumentFailure(QStringLiteral("Expected a Map, got ") + jsonTypeName(value));
    return normalizeJson(value);
}

Json asDynamicList(const Json &value)
{
    if (!value.is_array())
        return Json::array();
    return normalizeJson(value);
}

Json asMap(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json asMapList(const Json &value)
{
    Json list = Json::array();
    if (!value.is_array())
        return list;
    for (const Json &element : value) {
        // Other elements are dropped without notice, so [{"a":1}, 3, null] gives a list of one and
        // positions need not match those of the input.
        if (element.is_object())
            list.push_back(element);
    }
    return list;
}

const Json *findValue(const Json &object, std::string_view key)
{
    // Must come before the loop: an iterator's key() throws when the value it walks is not an
    // object.
    if (!object.is_object())
        return nullptr;
    // ordered_json's find wants a key_type; a linear scan avoids building a
    // std::string for every lookup of the model readers.
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The pointer refers into the caller's object, so it is good only while that object lives
        // and its members are not added to or removed.
        if (it.key() == key)
            return &it.value();
    }
    return nullptr;
}

namespace {
const Json &nullJson()
{
    // Static, so that valueAt and firstPresent can return a reference to it that outlives the
    // call.
    static const Json null;
    return null;
}

bool isAsciiDigit(QChar c)
{
    // Compared by range because QChar::isDigit also accepts digits of other scripts, which
    // std::from_chars cannot read.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Latin-1 copy of a text made only of the characters a number may hold; none
// when anything else is in it, so that from_chars never sees a non-ASCII digit.
std::optional<std::string> numberChars(QStringView text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        // Tested before the cast to char, which would cut U+0131 down to 0x31, the character '1'.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        out.push_back(char(c.unicode()));
    }
    return out;
}
}

const Json &valueAt(const Json &object, std::string_view key)
{
    const Json *found = findValue(object, key);
    // The result borrows from `object`; binding it to a reference after passing a temporary leaves
    // it dangling.
    return found ? *found : nullJson();
}

void requireObject(const Json &value, QStringView what)
{
    if (!value.is_object())
        throw TypeFailure(what.toString() + QStringLiteral(": expected an object, got ") + jsonTypeName(value));
}

bool isPresent(const Json &object, std::string_view key)
{
    const Json *found = findValue(object, key);
    return found && !found->is_null();
}

const Json &firstPresent(const Json &object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const Json *found = findValue(object, key);
        // A null under an earlier spelling does not end the search: {"a":null,"b":5} with keys a,
        // b gives 5. Zero, false and "" do count as present.
        if (found && !found->is_null())
            return *found;
    }
    return nullJson();
}

std::optional<qint64> parseIntText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype start = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        start = 1;
    if (start == t.size())
        return std::nullopt;
    for (qsizetype i = start; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i]))
            return std::nullopt;
    }
    // std::from_chars takes a leading minus but no plus, so only the plus is cut. Keeping the
    // minus lets -9223372036854775808 parse, whose positive counterpart does not fit.
    const auto chars = numberChars(t[0] == QLatin1Char('+') ? t.mid(1) : t);
    if (!chars)
        return std::nullopt;
    qint64 result = 0;
    const auto [end, ec] = std::from_chars(chars->data(), chars->data() + chars->size(), result);
    // Digits alone can still overflow: 9223372036854775808 passes the loop above and is refused
    // here.
    if (ec != std::errc() || end != chars->data() + chars->size())
        return std::nullopt;
    return result;
}

std::optional<double> parseDoubleText(QStringView text)
{
    const QStringView t = text.trimmed();
    // Accept only [+-] digits [. digits] [e [+-] digits] (at least one digit
    // in the mantissa), so that "nan", "inf", hex floats and "1,5" stay out.
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    const qsizetype mantissaStart = i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" fail.
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(t[i])) {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(t[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    // Whatever the grammar did not consume refuses the text: "1,5" stops at index 1 of 3.
    if (i != n)
        return std::nullopt;

    // The sign is left out of the parsed characters, since std::from_chars rejects a plus, and a
    // minus is applied to the result at the end.
    const bool negative = mantissaStart > 0 && t[0] == QLatin1Char('-');
    const auto chars = numberChars(t.mid(mantissaStart));
    if (!chars)
        return std::nullopt;
    double result = 0;
    const auto [end, ec] = std::from_chars(chars->data(), chars->data() + chars->size(), result);
    // Out of range (1e400, 1e-400) is refused rather than turned into an
    // infinity or a silent zero.
    if (ec != std::errc() || end != chars->data() + chars->size() || !std::isfinite(result))
        return std::nullopt;
    return negative ? -result : result;
}

std::optional<qint64> readInt(const Json &value)
{
    // Tested first because is_number_integer is also true for unsigned values; there, one above
    // the signed maximum would wrap to a negative number instead of giving none.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // The text form of a real always carries a point or an exponent, and that
    // of a boolean, object or list is never a whole number: only text parses.
    if (value.is_string())
        return parseIntText(toQString(value.get_ref<const std::string &>()));
    return std::nullopt;
}

std::optional<double> readDouble(const Json &value)
{
    if (value.is_number()) {
        // Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    if (value.is_string())
        return parseDoubleText(toQString(value.get_ref<const std::string &>()));
    return std::nullopt;
}

std::optional<double> parseDecimalText(QStringView text)
{
    QString normal = text.toString();
    // No comma is treated as grouping: "1,234" reads as 1.234, and "1,234.50" becomes "1.234.50",
    // which fails at the second point.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDoubleText(normal);
}

std::optional<double> readDecimal(const Json &value)
{
    if (value.is_string())
        return parseDecimalText(toQString(value.get_ref<const std::string &>()));
    return readDouble(value);
}

std::optional<bool> readBool(const Json &value, Blanks blanks)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_boolean())
        return value.get<bool>();
    QString text = jsonToText(value).toLower();
    // With Blanks::Keep, " true " matches neither word and gives none.
    if (blanks == Blanks::Trim)
        text = text.trimmed();
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

bool readTruthy(const Json &value, std::initializer_list<QStringView> trueWords)
{
    if (value.is_null())
        return false;
    if (value.is_boolean())
        return value.get<bool>();
    const QString text = jsonToText(value).trimmed().toLower();
    for (QStringView word : trueWords) {
        // The comparison is exact against lower-cased text, so a word given with capitals or outer
        // blanks can never match.
        if (text == word)
            return true;
    }
    return false;
}

std::optional<QString> readText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    // An empty string is a present value and gives an empty text, not none.
    return jsonToText(value);
}

QString readString(const Json &value)
{
    return jsonToText(value);
}

std::optional<QString> readStrictText(const Json &value, const QString &what)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw TypeFailure(what + QStringLiteral(": expected a string, got ") + jsonTypeName(value));
    return toQString(value.get_ref<const std::string &>());
}

QString debugText(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QStringLiteral("null");
}

QString debugText(const std::optional<QString> &v)
{
    // A stored text "null" prints the same as an absent one.
    return v ? *v : QStringLiteral("null");
}
