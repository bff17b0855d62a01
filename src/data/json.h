// The data layer's JSON value. nlohmann's ordered_json keeps what the
// backend's replies depend on and QJsonDocument loses: the order of object
// keys (the first entry of "errors") and 7 versus 7.0.
#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

using Json = nlohmann::ordered_json;

// The JSON type's own code is compiled once, in json_instances.cpp, rather
// than in every unit that reads or builds a value.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template struct nlohmann::ordered_map<std::string, Json>;
extern template class std::vector<Json>;

// The deepest nesting of objects and lists parseJson accepts.
inline constexpr std::size_t maxJsonDepth = 512;

// Parses bytes as JSON; none when they are not one complete JSON text or nest
// deeper than maxJsonDepth.
std::optional<Json> parseJson(const QByteArray &bytes);

// Compact JSON text (UTF-8); invalid UTF-8 inside strings is replaced, never thrown.
QByteArray dumpJson(const Json &value);

inline QString toQString(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string toStd(const QString &s)
{
    return s.toStdString();
}

// A JSON value "turned to text": a string is itself, null is the empty text,
// numbers and booleans print as JSON, objects and lists as compact JSON.
QString jsonToText(const Json &value);

// The type name used in data-error messages ("object", "array", "string", ...).
QString jsonTypeName(const Json &value);
