/*
 * Writes a double as text from its shortest digits and the position of its decimal point.
 * ecmaNumberText settles NaN, the infinities and zero first, because shortestDigits takes only
 * finite, positive values, and then chooses a layout from the digit count k and the point position
 * n. decimalNumberText adds ".0" and the signed zero on top.
 */
#include "data/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The shortest digits of a finite, positive value and its decimal point
// position n: value = 0.DIGITS x 10^n.
void shortestDigits(double magnitude, std::string &digits, int &pointPos)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    digits.clear();
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The exponent counts from behind the first digit, but 0.DIGITS has its point before it, hence
    // the + 1: 1500 is written "1.5e+03" and gives digits "15" and position 4.
    pointPos = std::stoi(text.substr(e + 1)) + 1;
}

} // namespace

QString ecmaNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return QStringLiteral("0");
    std::string digits;
    int n = 0;
    shortestDigits(std::fabs(value), digits, n);
    const int k = int(digits.size());
    std::string out = value < 0 ? "-" : "";
    // 1500 has k = 2 and n = 4, so two zeros are appended.
    if (k <= n && n <= 21) {
        out += digits + std::string(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, std::size_t(n)) + '.' + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // 0.00025 has digits "25" and n = -3: three zeros follow the "0.".
        out += "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        const int exponent = n - 1;
        out += digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString decimalNumberText(double value)
{
    // Handled before ecmaNumberText, which drops the sign of a zero.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    QString text = ecmaNumberText(value);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
