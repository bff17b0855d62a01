/*
 * Writes numbers by patterns such as "#,##0.00". Every public formatter ends in format(), which
 * parses the pattern, turns the magnitude into decimal digits, rounds those digits and then lays
 * them out with grouping, sign, prefix and suffix. Rounding works on decimal text and not on the
 * binary double, so results follow the digits a reader sees. A value that cannot be read as a
 * number is shown as zero.
 */
#include "data/formatters.h"

#include "data/json_cast.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

struct Pattern {
    QString prefix;
    QString suffix;
    int minInt = 1;
    int grouping = 0; // 0: no grouping
    int minFrac = 0;
    int maxFrac = 0;
    int shift = 0; // powers of ten applied by '%'
};

bool isNumberChar(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

Pattern parsePattern(const QString &text)
{
    Pattern p;
    QStringView pattern(text);
    // Only the part before a semicolon is used; negative values get a minus sign in format()
    // instead of a pattern of their own.
    const qsizetype semicolon = pattern.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        pattern = pattern.left(semicolon);

    qsizetype start = 0;
    while (start < pattern.size() && !isNumberChar(pattern[start]))
        ++start;
    qsizetype end = start;
    while (end < pattern.size() && isNumberChar(pattern[end]))
        ++end;
    p.prefix = pattern.left(start).toString();
    p.suffix = pattern.mid(end).toString();
    if (p.prefix.contains(QLatin1Char('%')) || p.suffix.contains(QLatin1Char('%')))
        p.shift = 2;

    const QStringView number = pattern.mid(start, end - start);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QStringView intPart = point >= 0 ? number.left(point) : number;
    const QStringView fracPart = point >= 0 ? number.mid(point + 1) : QStringView();

    p.minInt = int(intPart.count(QLatin1Char('0')));
    // The group size is the count of characters after the last comma: "#,##0" has five with the
    // comma at index 1, so groups of three.
    const qsizetype lastComma = intPart.lastIndexOf(QLatin1Char(','));
    if (lastComma >= 0)
        p.grouping = int(intPart.size() - lastComma - 1);
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0')) {
            ++p.minFrac;
            ++p.maxFrac;
        } else if (c == QLatin1Char('#')) {
            ++p.maxFrac;
        }
    }
    if (p.minInt == 0 && intPart.count(QLatin1Char('#')) == 0 && p.maxFrac == 0)
        p.minInt = 1; // no digits at all
    return p;
}

// The shortest decimal digits of |value| that read back as the same double,
// with the position of the decimal point: value = 0.DIGITS x 10^pointPos.
struct Decimal {
    std::string digits; // no leading zeros; empty for zero
    int pointPos = 0;
};

Decimal toDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double.
    // 1234.5 gives "1.2345e+03", hence digits "12345" and pointPos 4; the added one moves the
    // point from after the first digit to before it.
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    }
    d.pointPos = std::stoi(text.substr(e + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Half away from zero: on the magnitude's digits, a dropped first digit of 5
// or more rounds the kept ones up.
void roundTo(Decimal &d, int fractionDigits)
{
    if (d.digits.empty())
        return;
    // The number of leading digits that survive. 1.005 at two decimals has digits "1005" and
    // pointPos 1, so three are kept and the dropped 5 rounds them up to 1.01.
    const long keep = long(d.pointPos) + fractionDigits;
    if (keep >= long(d.digits.size()))
        return;
    // The first dropped place is then a zero in front of the digits, as with 0.0004 at two
    // decimals, so the value rounds to zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        // Nines turn to zero while the carry moves left. If it passes the first digit, a new 1
        // goes in front and the point moves: 9.999 at two decimals becomes 10. The same path
        // handles keep 0, where 0.006 becomes 0.01.
        long i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

QString format(double value, const QString &patternText)
{
    const Pattern p = parsePattern(patternText);
    // NaN and the infinities have no decimal digits to lay out, so they are shown as zero.
    if (!std::isfinite(value))
        value = 0;

    Decimal d = toDecimal(std::fabs(value));
    // The percent shift moves the decimal point instead of multiplying, which adds no binary
    // error. It has to precede rounding: 0.125 with "0%" becomes 12.5 and then "13%".
    if (!d.digits.empty())
        d.pointPos += p.shift;
    roundTo(d, p.maxFrac);
    // Tested after rounding, so -0.001 with two decimals prints "0.00" and not "-0.00".
    const bool negative = std::signbit(value) && !d.digits.empty();

    QString intDigits;
    // Places past the stored digits are zeros, since toDecimal drops trailing ones: 1200 is held
    // as "12" with pointPos 4.
    for (int i = 0; i < d.pointPos; ++i)
        intDigits.append(QLatin1Char(size_t(i) < d.digits.size() ? d.digits[size_t(i)] : '0'));
    while (intDigits.size() < p.minInt)
        intDigits.prepend(QLatin1Char('0'));

    QString frac;
    for (int i = 0; i < p.maxFrac; ++i) {
        // A negative position is a zero between the point and the first digit: 0.05 has pointPos
        // -1, so its decimals come out as "0" and "5".
        const long pos = long(d.pointPos) + i;
        frac.append(QLatin1Char(pos >= 0 && size_t(pos) < d.digits.size() ? d.digits[size_t(pos)] : '0'));
    }
    // Drops only the optional decimals: with "#,##0.##" 1.50 becomes "1.5", and 2 loses its
    // decimals and the point as well.
    while (frac.size() > p.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    if (intDigits.isEmpty() && frac.isEmpty())
        intDigits = QStringLiteral("0");

    QString grouped;
    if (p.grouping > 0 && intDigits.size() > p.grouping) {
        grouped.reserve(intDigits.size() + intDigits.size() / p.grouping);
        // Size of the short leading group. Seven digits in threes leave 1, so commas go before
        // indexes 1 and 4, as in 1,234,567; with six digits it is 0, and the i > 0 test prevents a
        // leading comma.
        const qsizetype first = intDigits.size() % p.grouping;
        for (qsizetype i = 0; i < intDigits.size(); ++i) {
            if (i > 0 && (i - first) % p.grouping == 0)
                grouped.append(QLatin1Char(','));
            grouped.append(intDigits[i]);
        }
    } else {
        grouped = intDigits;
    }

    QString out;
    if (negative)
        out.append(QLatin1Char('-'));
    out.append(p.prefix);
    out.append(grouped);
    if (!frac.isEmpty()) {
        out.append(QLatin1Char('.'));
        out.append(frac);
    }
    out.append(p.suffix);
    return out;
}

// Money keeps two decimals at all times, while a quantity shows up to two: 1234.5 is "1,234.50" in
// the first and "1,234.5" in the second.
const QString moneyPattern = QStringLiteral("#,##0.00");
const QString qtyPattern = QStringLiteral("#,##0.##");

} // namespace

std::optional<double> Formatters::toNumber(const Json &value)
{
    return readDouble(value);
}

QString Formatters::formatMoney(const Json &value)
{
    return format(toNumber(value).value_or(0), moneyPattern);
}

QString Formatters::formatMoney(double value)
{
    return format(value, moneyPattern);
}

QString Formatters::formatMoney(std::optional<double> value)
{
    // An absent amount reads "0.00", the same as a real zero; a caller that must tell them apart
    // has to check beforehand.
    return format(value.value_or(0), moneyPattern);
}

QString Formatters::formatQty(const Json &value)
{
    return format(toNumber(value).value_or(0), qtyPattern);
}

QString Formatters::formatQty(double value)
{
    return format(value, qtyPattern);
}

QString Formatters::formatQty(std::optional<double> value)
{
    return format(value.value_or(0), qtyPattern);
}

QString Formatters::formatNumber(const Json &value, const QString &pattern)
{
    return format(toNumber(value).value_or(0), pattern);
}

QString Formatters::formatNumber(double value, const QString &pattern)
{
    return format(value, pattern);
}
