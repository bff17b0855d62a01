// The readers and reply builders every endpoint of the fake backend shares:
// loose field reads (a number or an id sent as JSON or as form text), query
// values, the backend's reply shapes (messages, validation refusals, pages).
#pragma once

#include "support/fake_backend.h"
#include "support/fake_routes.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace fakekit {

using Request = FakeBackend::RecordedRequest;
using Reply = FakeBackend::ScriptedReply;
using Store = FakeBackend::Store;

// The value under key; null when the object lacks it or is no object.
inline const Json &field(const Json &object, const std::string &key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// A string as it is, null as "", anything else as its JSON text.
inline std::string text(const Json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

// A number sent as JSON or as form text; 0 for anything else, "12abc" included.
inline double num(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        char *end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0' && std::isfinite(parsed))
            return parsed;
    }
    return 0;
}

// An id sent as an integer or as its digits; none for anything else (signs,
// blanks, decimals).
inline std::optional<long long> idOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (!text.empty() && text.size() < 19
            && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            return std::stoll(text);
    }
    return std::nullopt;
}

inline bool truthy(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    const std::string t = text(value);
    return t == "1" || t == "true";
}

inline double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// An amount as the backend's decimal columns write it: a text with two
// places ("387.50", "15000.00", "-30.00"), never a JSON number.
inline Json money(double amount)
{
    char out[48];
    const double rounded = round2(amount);
    std::snprintf(out, sizeof out, "%.2f", rounded == 0 ? 0.0 : rounded);
    return Json(std::string(out));
}

inline std::string isoFromEpoch(std::time_t when)
{
    std::tm utc {};
    gmtime_r(&when, &utc);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
    return buffer;
}

// The Honduras day ("yyyy-MM-dd") of a stored stamp, as the backend files
// and filters dates: Honduras keeps UTC-6 all year, whatever the zone of the
// machine the demo runs on. A stamp in UTC ("…Z", "…+00:00") moves six hours
// back ("2024-03-07T02:15:00.000000Z" is the 6th); a bare day or a stamp
// without a zone is already Honduras time.
inline std::string hondurasDay(const std::string &stamp)
{
    if (stamp.size() < 10)
        return stamp;
    const std::string day = stamp.substr(0, 10);
    const bool utc = stamp.back() == 'Z' || stamp.find("+00:00") != std::string::npos;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (!utc || std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d", &y, &mo, &d, &h, &mi) != 5)
        return day;
    using namespace std::chrono;
    const sys_days date { year(y) / month(unsigned(mo)) / unsigned(d) };
    const year_month_day local { floor<days>(date + hours(h) + minutes(mi) - hours(6)) };
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(local.year()), unsigned(local.month()), unsigned(local.day()));
    return out;
}

// Today in Honduras, "2024-03-05".
inline std::string hondurasToday()
{
    return hondurasDay(isoFromEpoch(std::time(nullptr)));
}

// The query value of key: none when absent; an empty text for a bare key.
inline std::optional<std::string> query(const Request &request, const std::string &key)
{
    for (const auto &[k, v] : request.queryItems()) {
        if (k == key)
            return v.value_or(std::string());
    }
    return std::nullopt;
}

inline long long queryNumber(const Request &request, const std::string &key, long long fallback)
{
    const auto value = query(request, key);
    if (!value)
        return fallback;
    return idOf(Json(*value)).value_or(fallback);
}

// The integer of a pattern's capture group (the groups are digits by pattern).
inline long long matchId(const std::smatch &match, int group = 1)
{
    return std::stoll(match[group].str());
}

inline Reply ok(const Json &body, int status = 200)
{
    return FakeBackend::json(status, body);
}

// A reply with only "message", as the backend words refusals and confirmations.
inline Reply failure(int status, const std::string &message)
{
    return FakeBackend::json(status, Json { { "message", message } });
}

inline Reply notFound()
{
    return failure(404, "No encontrado.");
}

// A validation refusal as the backend words it: "message" and "errors" for one field.
inline Reply invalid(const std::string &fieldName, const std::string &message)
{
    Json errors = Json::object();
    errors[fieldName] = Json::array({ message });
    return FakeBackend::json(422, Json { { "message", message }, { "errors", errors } });
}

// A paged reply of the backend's shape over the given records.
inline Json page(const std::vector<Json> &records, const Request &request, long long perPageDefault = 15)
{
    long long perPage = std::max(1LL, queryNumber(request, "per_page", perPageDefault));
    const long long total = static_cast<long long>(records.size());
    const long long lastPage = std::max(1LL, (total + perPage - 1) / perPage);
    const long long current = std::clamp(queryNumber(request, "page", 1), 1LL, std::max(1LL, lastPage));
    Json data = Json::array();
    for (long long i = (current - 1) * perPage; i < total && i < current * perPage; ++i)
        data.push_back(records[size_t(i)]);
    const auto link = [&](long long p) { return Json(request.path + "?page=" + std::to_string(p)); };
    Json links { { "first", link(1) }, { "last", link(lastPage) },
        { "prev", current > 1 ? link(current - 1) : Json(nullptr) },
        { "next", current < lastPage ? link(current + 1) : Json(nullptr) } };
    Json meta { { "current_page", current }, { "last_page", lastPage }, { "per_page", perPage }, { "total", total } };
    return Json { { "data", std::move(data) }, { "links", std::move(links) }, { "meta", std::move(meta) } };
}

// A page in the paginator's flat shape, paging keys beside "data", as the
// backend's category, unit, attribute and tax lists answer.
inline Json flatPage(const std::vector<Json> &records, const Request &request, long long perPageDefault = 15)
{
    Json nested = page(records, request, perPageDefault);
    const Json &meta = nested["meta"];
    const long long current = meta["current_page"].get<long long>();
    const long long perPage = meta["per_page"].get<long long>();
    const long long total = meta["total"].get<long long>();
    const long long lastPage = meta["last_page"].get<long long>();
    const auto link = [&](long long p) { return Json(request.path + "?page=" + std::to_string(p)); };
    return Json { { "current_page", current }, { "data", nested["data"] }, { "first_page_url", link(1) },
        { "from", total ? Json((current - 1) * perPage + 1) : Json() }, { "last_page", lastPage },
        { "last_page_url", link(lastPage) }, { "next_page_url", current < lastPage ? link(current + 1) : Json() },
        { "path", request.path }, { "per_page", perPage },
        { "prev_page_url", current > 1 ? link(current - 1) : Json() },
        { "to", total ? Json(std::min(total, current * perPage)) : Json() }, { "total", total } };
}

// True when any text value of the record holds the needle, whatever the
// case, as the backend's searches match ("caf" finds "Café americano").
inline bool mentions(const Json &record, const std::string &needle)
{
    if (needle.empty())
        return true;
    if (record.is_string())
        return QString::fromStdString(record.get_ref<const std::string &>())
            .contains(QString::fromStdString(needle), Qt::CaseInsensitive);
    if (record.is_object() || record.is_array()) {
        for (const auto &value : record) {
            if (mentions(value, needle))
                return true;
        }
    }
    return false;
}

}
