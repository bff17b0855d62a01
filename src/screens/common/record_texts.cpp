/*
 * Reads loosely typed reply values into amounts, ids and one fixed page form, and writes amounts
 * as text. An unreadable number falls back to 0 or to none, while a "data" or "meta" of the wrong
 * kind throws DataError. listReply() starts from an empty page and overwrites only what the body
 * supplies, so callers find "data", "meta" and "total" in each page it returns.
 */
#include "screens/common/record_texts.h"

#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"

#include <QLocale>

namespace record_texts {

namespace {

    // A whole number read through its text form ("7" and 7 are 7; 7.0 is not).
    std::optional<qint64> wholeNumberOf(const Json &value)
    {
        if (value.is_null())
            return std::nullopt;
        return parseIntText(jsonToText(value));
    }

} // namespace

double amountOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    return parseDoubleText(readString(value)).value_or(0.0);
}

QString money(double amount)
{
    return QStringLiteral("L. ") + Formatters::formatNumber(amount, QStringLiteral("0.00"));
}

QString shortDecimal(double value)
{
    // The 'f' format keeps large and small values out of exponent form; 2.5 stays "2.5", while 3.0
    // comes out as "3" and gets its ".0" below.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

Json listReply(const Json &body)
{
    Json rows = Json::array();
    Json meta = Json::object();
    qint64 total = 0;
    if (body.is_object()) {
        const Json &data = valueAt(body, "data");
        if (data.is_array())
            rows = data;
        else if (!data.is_null())
            throw DataError(QStringLiteral("\"data\" no es una lista"));
        const Json &paging = valueAt(body, "meta");
        if (paging.is_object()) {
            if (const auto current = wholeNumberOf(valueAt(paging, "current_page")))
                meta["current_page"] = *current;
            if (const auto last = wholeNumberOf(valueAt(paging, "last_page")))
                meta["last_page"] = *last;
            total = wholeNumberOf(valueAt(paging, "total")).value_or(0);
        } else if (!paging.is_null()) {
            throw DataError(QStringLiteral("\"meta\" no es un objeto"));
        }
    } else if (body.is_array()) {
        // A bare list brings no count, so the total stays 0 even when there are rows.
        rows = body;
    }
    meta["total"] = total;
    // The total also at the top: the paging is read there when "meta" names no page.
    return Json { { "data", rows }, { "meta", meta }, { "total", total } };
}

Json recordOf(const Json &reply)
{
    const Json &data = valueAt(reply, "data");
    return data.is_object() ? data : reply;
}

std::optional<qint64> usableId(const Json &row)
{
    const std::optional<qint64> id = parseIntText(readString(valueAt(row, "id")));
    // "15" gives 15; "0", "-3" and "abc" give none.
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

} // namespace record_texts
