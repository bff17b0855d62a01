/*
 * Converts lempira doubles to whole cents, formats and taxes those cents, and reads typed amounts.
 * toCents(), round2(), money() and lineTaxCents() all round through roundHalfAway(), so a change
 * there shifts all their figures. parseAmount() stands apart and returns the typed double without
 * rounding it to cents.
 */
#include "documents/pos_money.h"

#include <QRegularExpression>

#include <cmath>

namespace pos_money {

namespace {

    // Doubles from -2^63 up to (not including) 2^63 convert to qint64 exactly.
    constexpr double int64Limit = 9223372036854775808.0;

} // namespace

qint64 roundHalfAway(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double rounded = std::round(v); // std::round rounds halves away from zero
    // Checked before the cast, because converting a double outside the qint64 range is undefined
    // behaviour. -2^63 itself fits, hence the strict comparison on that side.
    if (rounded >= int64Limit || rounded < -int64Limit)
        return 0;
    return static_cast<qint64>(rounded);
}

qint64 toCents(double v)
{
    return roundHalfAway(v * 100.0);
}

double round2(double v)
{
    return static_cast<double>(toCents(v)) / 100.0;
}

QString moneyCents(qint64 cents)
{
    // The sign is written apart because whole-number division would lose it: -5 cents has 0
    // lempiras, yet must read "L. -0.05".
    const bool negative = cents < 0;
    // Unsigned so that the most negative value has a magnitude too.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    QString text = QStringLiteral("L. ");
    if (negative)
        text += u'-';
    text += QString::number(magnitude / 100);
    text += u'.';
    text += QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return text;
}

QString money(double v)
{
    return moneyCents(toCents(v));
}

qint64 lineTaxCents(qint64 unitCents, qint64 cantidad, double porcentaje, bool inclusive)
{
    // Written as a negation so that a NaN rate gives 0 too.
    if (!(porcentaje > 0))
        return 0;
    // The cents product is exact in integers; only the rate brings a double in.
    const double base = static_cast<double>(unitCents * cantidad) * porcentaje;
    // Two units of 11500 cents at 15 percent make 345000: contained in the price that is 345000 /
    // 115 = 3000 cents, added on top 345000 / 100 = 3450.
    return roundHalfAway(inclusive ? base / (porcentaje + 100.0) : base / 100.0);
}

AmountInput parseAmount(const QString &text, Comma comma)
{
    AmountInput input;
    QString value = text.trimmed();
    if (value.isEmpty())
        return input;
    // From here each early return needs only its message; the status turns Ok at the very end.
    input.status = AmountInput::Status::Invalid;
    if (value.contains(u',')) {
        if (comma == Comma::Refused) {
            input.error
                = QStringLiteral("Use el punto como separador decimal, sin separador de miles (por ejemplo 1234.50).");
            return input;
        }
        // Grouping is not recognised: "1,234.50" becomes "1.234.50" and fails below for its second
        // point.
        value.replace(u',', u'.');
    }
    static const QRegularExpression number(QStringLiteral(R"(^([+-]?)(\d+(\.\d*)?|\.\d+)$)"));
    const QRegularExpressionMatch match = number.match(value);
    if (!match.hasMatch()) {
        input.error = value.count(u'.') > 1
            ? QStringLiteral("El monto tiene más de un punto decimal.")
            : QStringLiteral("Ingrese un monto válido: solo números y un punto decimal.");
        return input;
    }
    bool ok = false;
    const double parsed = value.toDouble(&ok);
    if (!ok || !std::isfinite(parsed)) {
        input.error = QStringLiteral("Ingrese un monto válido: solo números y un punto decimal.");
        return input;
    }
    if (match.captured(1) == QLatin1String("-") && parsed != 0) {
        input.error = QStringLiteral("El monto no puede ser negativo.");
        return input;
    }
    if (parsed > maxTypedAmount) {
        input.error = QStringLiteral("El monto es demasiado grande.");
        return input;
    }
    input.status = AmountInput::Status::Ok;
    input.value = parsed == 0 ? 0.0 : parsed; // no negative zero
    return input;
}

} // namespace pos_money
