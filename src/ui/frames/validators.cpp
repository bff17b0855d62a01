/*
 * Makes form checks as closures that own their message and bound, so they can outlive the call
 * that made them. firstError runs a list of them over one value and stops at the first message.
 * Values are trimmed before they are judged, and blank input is left to required: the format and
 * range checks let it through. decimal, atLeast and atMost all read numbers through decimalValue,
 * so they agree on what a number is.
 */
#include "ui/frames/validators.h"

#include <QRegularExpression>

namespace validators {

std::optional<double> decimalValue(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    const QString text = value.trimmed();
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Digits alone can still fail here, when the number is too large for a double.
    if (!ok)
        return std::nullopt;
    return number;
}

Validator required(QString message)
{
    return [message = std::move(message)](
               const QString &value) { return value.trimmed().isEmpty() ? message : QString(); };
}

Validator maxLength(int count, QString message)
{
    return [count, message = std::move(message)](
               const QString &value) { return value.trimmed().size() > count ? message : QString(); };
}

Validator minLength(int count, QString message)
{
    return [count, message = std::move(message)](const QString &value) {
        const qsizetype length = value.trimmed().size();
        // With count 3, an empty value passes, "ab" fails and "abc" passes.
        return length > 0 && length < count ? message : QString();
    };
}

Validator integer(QString message)
{
    return [message = std::move(message)](const QString &value) {
        static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?\d+$)"));
        const QString text = value.trimmed();
        return text.isEmpty() || pattern.match(text).hasMatch() ? QString() : message;
    };
}

Validator decimal(QString message)
{
    // The optional is tested for holding a number, not for its value, so "0" passes.
    return [message = std::move(message)](
               const QString &value) { return value.trimmed().isEmpty() || decimalValue(value) ? QString() : message; };
}

Validator atLeast(double minimum, QString message)
{
    return [minimum, message = std::move(message)](const QString &value) {
        const auto number = decimalValue(value);
        // The bound itself passes: with minimum 0, "0" is accepted and "-0.5" is not, while "abc"
        // is no number and passes.
        return number && *number < minimum ? message : QString();
    };
}

Validator atMost(double maximum, QString message)
{
    return [maximum, message = std::move(message)](const QString &value) {
        const auto number = decimalValue(value);
        return number && *number > maximum ? message : QString();
    };
}

Validator email(QString message)
{
    return [message = std::move(message)](const QString &value) {
        // The part after the @ needs at least two non-empty labels joined by dots: b.c fits, b and
        // b..c do not.
        static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$)"));
        const QString text = value.trimmed();
        return text.isEmpty() || pattern.match(text).hasMatch() ? QString() : message;
    };
}

QString firstError(const QString &value, const QList<Validator> &checks)
{
    for (const Validator &check : checks) {
        // An empty std::function counts as passed; calling it would throw.
        const QString message = check ? check(value) : QString();
        if (!message.isEmpty())
            return message;
    }
    return QString();
}

} // namespace validators
