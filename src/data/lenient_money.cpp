/*
 * Turns loosely written amounts into doubles and back. readText strips the currency mark, keeps
 * only digits and separators, settles what a comma means and checks the shape before converting.
 * parse and parseText build on it and give 0 where it gives none, so a caller that must tell a
 * blank from a zero needs readText.
 */
#include "data/lenient_money.h"

#include "data/formatters.h"
#include "data/json_cast.h"

#include <QRegularExpression>

#include <cmath>

namespace lenient_money {

std::optional<double> readText(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // "L." goes as a whole before the lone "L": the filter below keeps points, so "L.250.75" would
    // otherwise become ".250.75" and be refused.
    t.remove(QStringLiteral("L."));
    t.remove(QLatin1Char('L'));
    t = t.trimmed();
    QString kept;
    kept.reserve(t.size());
    for (const QChar c : t) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.')
            || c == QLatin1Char('-'))
            kept.append(c);
    }
    const bool comma = kept.contains(QLatin1Char(','));
    if (comma && kept.contains(QLatin1Char('.'))) {
        kept.remove(QLatin1Char(','));
    } else if (comma) {
        // "1,500" has three characters after the comma and gives 1500; "1,5" gives 1.5; "1,2,3"
        // becomes "1.2.3", which the pattern refuses.
        const qsizetype last = kept.lastIndexOf(QLatin1Char(','));
        if (kept.size() - last - 1 == 3)
            kept.remove(QLatin1Char(','));
        else
            kept.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // An optional leading minus, digits, an optional point and digits: "5."
    // and ".5" read, a lone point or minus does not.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(kept).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = kept.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double parseText(const QString &text)
{
    return readText(text).value_or(0.0);
}

double parse(const Json &value)
{
    if (value.is_number()) {
        const double v = value.get<double>();
        return std::isfinite(v) ? v : 0.0;
    }
    return parseText(readString(value));
}

QString twoDecimals(double amount)
{
    return Formatters::formatNumber(amount, QStringLiteral("0.00"));
}

} // namespace lenient_money
