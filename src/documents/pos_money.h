// The point of sale's money rules: amounts in whole cents (qint64), the
// conversion from the lempira doubles of the models and the keyboard, the tax
// of one cart line, and the "L. 12.50" text of the sale screens. Both sale
// screens and the documents that repeat their figures use these, so that a
// cent is rounded the same way everywhere.
#pragma once

#include <QString>

#include <optional>

namespace pos_money {

// round(v × 100), halves away from zero, on the double product (1.005 gives
// 100, 2.675 gives 268). 0 for NaN, infinities and values whose cents do not
// fit in 64 bits.
qint64 toCents(double v);

// toCents(v) / 100: the amount rounded to two decimals.
double round2(double v);

// The nearest whole number, halves away from zero; 0 when not finite or out of range.
qint64 roundHalfAway(double v);

// "L. " and the amount with two decimals, a point, no grouping (L. 1234.50, L. -5.00).
QString money(double v);
QString moneyCents(qint64 cents);

// The tax of one line of `unitCents` × `cantidad` at `porcentaje` percent,
// rounded by itself: contained in the price when `inclusive`
// (c·q·p / (p + 100)), added on top otherwise (c·q·p / 100). 0 for a rate of 0 or less.
qint64 lineTaxCents(qint64 unitCents, qint64 cantidad, double porcentaje, bool inclusive);

// What a cashier typed into an amount field.
struct AmountInput {
    enum class Status { Empty, Ok, Invalid };
    Status status = Status::Empty;
    double value = 0; // the amount when Ok, else 0
    QString error; // one Spanish sentence when Invalid

    bool ok() const { return status == Status::Ok; }
};

// The largest amount a field takes: a figure above it is a slip of the
// finger, not a sale.
inline constexpr double maxTypedAmount = 999999999.99;

enum class Comma { AsPoint, Refused };

// Reads a typed amount: blanks around are ignored; digits with at most one
// point; with Comma::AsPoint every comma counts as a point first. Letters,
// inner blanks, several points, "NaN", negative and huge amounts are
// Invalid with a message that says what is wrong.
AmountInput parseAmount(const QString &text, Comma comma);

} // namespace pos_money
