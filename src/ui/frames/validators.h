// Checks of one form value, pure: each gives the message to show under the
// field, or an empty text when the value passes. The messages are the
// screen's own; the checks only decide.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

using Validator = std::function<QString(const QString &value)>;

namespace validators {

// Not blank (blanks alone count as empty).
Validator required(QString message);
// At most `count` characters after trimming.
Validator maxLength(int count, QString message);
// At least `count` characters after trimming; an empty value passes (pair it
// with required).
Validator minLength(int count, QString message);
// A whole number (optional sign); empty passes.
Validator integer(QString message);
// A decimal number with "." ("12", "12.5", "-3.25"); no grouping, no
// exponent; empty passes.
Validator decimal(QString message);
// A number (as decimal reads it) not below / not above the bound; empty or
// non-numbers pass (decimal tells those).
Validator atLeast(double minimum, QString message);
Validator atMost(double maximum, QString message);
// name@domain.tld, no blanks; empty passes.
Validator email(QString message);

// The first message of the checks in order, empty when all pass.
QString firstError(const QString &value, const QList<Validator> &checks);

// The number decimal accepts, none otherwise.
std::optional<double> decimalValue(const QString &value);

} // namespace validators
