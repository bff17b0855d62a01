// What a combo costs, worked out from the combo form's inputs without any
// widget: the rounding to cents, how the typed texts and the product list
// are read, each line's combo unit price under a percentage discount, a
// fixed amount spread over the lines or a manual price, and the totals with
// the saving. Nothing here keeps state: the form asks afresh on every change
// and once more when it saves. Amounts are lempiras held as doubles, each
// result already rounded to cents.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace combo_pricing {

// The amount written with exactly two decimals, correctly rounded from the
// exact value the double holds, an exact half going away from zero, then
// read back: 10.625 gives 10.63 and 0.125 gives 0.13, while 1.005 (held a
// little below 1.005) gives 1.00. Infinite and undefined amounts stay as they are.
double roundMoney(double amount);

// A typed decimal: trimmed, every "," taken as ".", then parsed; none when
// it does not read ("12,5" is 12.5, "1,234.50" does not read).
std::optional<double> toDouble(const QString &text);
// An integer stays; another number is truncated toward zero; anything else
// has its text parsed as an integer. None when absent or unreadable.
std::optional<qint64> toInt(const Json &value);

// One line of the combo as the form holds it.
struct ItemInput {
    std::optional<qint64> productId;
    QString quantity = QStringLiteral("1");
    QString comboUnitPrice; // the manual price; empty: the discount prices the line

    bool operator==(const ItemInput &) const = default;
};

inline const QString percentage = QStringLiteral("percentage");
inline const QString fixed = QStringLiteral("fixed");

// Everything the pricing reads.
struct Inputs {
    Json products = Json::array(); // the sellable products' maps ("id", "precio")
    QList<ItemInput> items;
    QString discountType = percentage;
    QString discountText = QStringLiteral("0");
};

struct LinePreview {
    double baseUnitPrice = 0;
    double normalTotal = 0;
    double comboTotal = 0;
    bool manual = false;
};

struct Preview {
    QList<LinePreview> lines;
    double normalTotal = 0;
    double comboTotal = 0;
    double saving = 0;
};

// The trimmed quantity text as an integer; 0 when it does not read or is negative.
qint64 itemQuantity(const ItemInput &item);
// The discount text read as a decimal; 0 when empty, unreadable or negative.
double effectiveDiscountValue(const Inputs &inputs);
// The line's manual price rounded to cents, when its text is not blank,
// reads and is not negative; none otherwise.
std::optional<double> manualComboUnitPrice(const ItemInput &item);
// The first product whose "id" reads to the id; none without one.
const Json *findProduct(const Json &products, std::optional<qint64> id);
// The product's "precio" unrounded (a number, or its text read as a
// decimal); 0 when there is no product, no price or it does not read.
double productPrice(const Json &products, std::optional<qint64> id);
// The factor applied to the lines without a manual price, from 0 to 1: the
// percentage taken off, or what is left of a fixed discount after the
// manual prices' saving, spread in proportion to the other lines' amounts.
double autoComboFactor(const Inputs &inputs);
double resolvedComboUnitPrice(const Inputs &inputs, const ItemInput &item);
Preview buildPricingPreview(const Inputs &inputs);

} // namespace combo_pricing
