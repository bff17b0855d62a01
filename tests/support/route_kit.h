// Small readers shared by the personnel, relations, report and
// administration endpoints of the fake backend.
#pragma once

#include "support/fake_backend.h"

#include <optional>
#include <string>

namespace routekit {

using Request = FakeBackend::RecordedRequest;
using Reply = FakeBackend::ScriptedReply;
using Store = FakeBackend::Store;

// A missing key or a non-object gives a shared null, so lookups can be nested without checks. The
// result may point into object, which has to outlive it.
inline const Json &at(const Json &object, const std::string &key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// Strings come without quotes and null as empty; other values as their JSON, so 7 gives "7".
inline std::string text(const Json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

inline std::optional<long long> idOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_string()) {
        try {
            std::size_t used = 0;
            const long long id = std::stoll(value.get<std::string>(), &used);
            // std::stoll stops at the first non-digit: "12abc" uses 2 of 5 characters and is no
            // id.
            if (used == value.get<std::string>().size())
                return id;
        } catch (...) {
        }
    }
    return std::nullopt;
}

inline double number(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    try {
        // Unlike idOf, this accepts trailing text: "12.5 kg" gives 12.5. Text without a leading
        // number gives 0.
        return value.is_string() ? std::stod(value.get<std::string>()) : 0.0;
    } catch (...) {
        return 0.0;
    }
}

// The query value of key: none when absent; an empty text for a bare key.
inline std::optional<std::string> query(const Request &request, const std::string &key)
{
    // The first match wins when a key is repeated.
    for (const auto &[k, v] : request.queryItems()) {
        if (k == key)
            return v.value_or(std::string());
    }
    return std::nullopt;
}

inline Reply message(int status, const std::string &text)
{
    return FakeBackend::json(status, Json { { "message", text } });
}

inline Reply notFound()
{
    return message(404, "No encontrado.");
}

// A validation refusal in the backend's shape.
inline Reply invalid(const std::string &field, const std::string &text)
{
    return FakeBackend::json(
        422, Json { { "message", text }, { "errors", Json { { field, Json::array({ text }) } } } });
}

// The group has to capture digits that fit a long long; otherwise std::stoll throws.
inline long long matchId(const std::smatch &match, int group = 1)
{
    return std::stoll(match[group].str());
}

}
