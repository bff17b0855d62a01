// Amounts and quantities as the screens show them, in "en_US" style: a comma
// groups thousands, a point separates decimals, a minus sign leads negative
// values, no currency sign. Written here rather than taken from QLocale so
// that the machine's locale can never change a figure.
//
// Rounding is half away from zero on the value's shortest decimal form, the
// digits that print back to the same double: 1.005 is taken as the 1.005 the
// user typed and becomes 1.01, although the nearest double lies a little
// below it; 0.125 becomes 0.13 and -0.125 becomes -0.13. A value that rounds
// to zero is shown without a minus sign. NaN and infinities show as 0.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

class Formatters {
public:
    // "#,##0.00": always two decimals (1,234.50; 0.00).
    static QString formatMoney(const Json &value);
    static QString formatMoney(double value);
    static QString formatMoney(std::optional<double> value);

    // "#,##0.##": at most two decimals, no trailing zeros (1,234.5; 12).
    static QString formatQty(const Json &value);
    static QString formatQty(double value);
    static QString formatQty(std::optional<double> value);

    // Any pattern of the "#,##0.0#" family: the integer part's '0's give the
    // fewest integer digits and its last ',' the grouping size; the fraction's
    // '0's are always shown and its '#'s only when not zero. Text before and
    // after the digits is copied; a '%' there multiplies by 100. Only the
    // first of "positive;negative" patterns is read. A pattern without digits
    // formats as "0".
    static QString formatNumber(const Json &value, const QString &pattern);
    static QString formatNumber(double value, const QString &pattern);

    // The number the formatters read from a JSON value: null is none, a
    // finite number is itself, anything else has its text form parsed as a
    // decimal (blanks around allowed). Text with a grouping comma ("1,234.50")
    // does not parse. Formatting shows none as 0.
    static std::optional<double> toNumber(const Json &value);
};
