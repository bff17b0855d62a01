/*
 * Works out what a combo costs from typed text and product prices. A line's unit price is its
 * manual price if it has a valid one, otherwise the product's price times one factor shared by the
 * automatic lines. With a fixed discount that factor depends on all lines, so buildPricingPreview
 * computes it once, then prices, rounds and sums line by line. Unreadable or negative text counts
 * as 0 or as no price and raises no error here.
 */
#include "screens/combos/combo_pricing.h"

#include "data/json_cast.h"

#include <algorithm>
#include <cmath>

namespace combo_pricing {

double roundMoney(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    // The product in doubles and its exact error: the true x * 100 is
    // scaled + error, so a half in `scaled` is a true half only without error.
    const double scaled = amount * 100.0;
    // The bound also keeps the cents within long long for the cast below.
    if (std::fabs(scaled) >= 9.0e15)
        return amount; // whole cents already: nothing below a cent is held
    // 2.675 is stored slightly below its written value, yet its product rounds to exactly 267.5.
    // The error is negative, so 268 goes back to 267 and the result is 2.67.
    const double error = std::fma(amount, 100.0, -scaled);
    double cents = std::round(scaled); // halves away from zero
    // A half in `scaled` that the true product misses goes the other way.
    const double rest = scaled - cents; // exact
    if (rest == -0.5 && error < 0)
        cents -= 1; // a positive value just below the half
    else if (rest == 0.5 && error > 0)
        cents += 1; // a negative value just above the half
    // The cents written as a two-decimal text and read back, as the rule says.
    const auto whole = static_cast<long long>(cents);
    // The sign is written apart because -5 / 100 is 0 in integers and would lose it: -5 cents must
    // read "-0.05".
    const long long magnitude = whole < 0 ? -whole : whole;
    const QString text = (whole < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.'
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return text.toDouble();
}

std::optional<double> toDouble(const QString &text)
{
    return parseDecimalText(text);
}

std::optional<qint64> toInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound keeps the cast inside qint64; 2.9 becomes 2.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(number));
    }
    if (value.is_null())
        return std::nullopt;
    return parseIntText(readString(value));
}

// A result of 0 marks text that does not read as a positive integer; such a line adds nothing to
// the totals.
qint64 itemQuantity(const ItemInput &item)
{
    const std::optional<qint64> quantity = parseIntText(item.quantity.trimmed());
    return quantity && *quantity > 0 ? *quantity : 0;
}

double effectiveDiscountValue(const Inputs &inputs)
{
    const double value = toDouble(inputs.discountText).value_or(0.0);
    return value > 0 ? value : 0.0;
}

std::optional<double> manualComboUnitPrice(const ItemInput &item)
{
    if (item.comboUnitPrice.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> price = toDouble(item.comboUnitPrice);
    if (!price || *price < 0)
        return std::nullopt;
    return roundMoney(*price);
}

// The pointer goes into `products` and holds only until that list changes.
const Json *findProduct(const Json &products, std::optional<qint64> id)
{
    if (!id || !products.is_array())
        return nullptr;
    for (const Json &product : products) {
        if (product.is_object() && toInt(valueAt(product, "id")) == id)
            return &product;
    }
    return nullptr;
}

double productPrice(const Json &products, std::optional<qint64> id)
{
    const Json *product = findProduct(products, id);
    if (!product)
        return 0;
    return readDecimal(valueAt(*product, "precio")).value_or(0.0);
}

// The share of the normal price that automatic lines keep. A percentage ignores manual lines; a
// fixed amount first counts what they already save. With a discount of 30, an automatic line of
// 100 and a manual one down from 100 to 90, 20 is left to take, so the factor is 0.8.
double autoComboFactor(const Inputs &inputs)
{
    const double discount = effectiveDiscountValue(inputs);
    if (inputs.discountType == percentage)
        return std::clamp(1.0 - discount / 100.0, 0.0, 1.0);
    double automatic = 0;
    double manualSaving = 0;
    for (const ItemInput &item : inputs.items) {
        const auto quantity = static_cast<double>(itemQuantity(item));
        const double normal = roundMoney(productPrice(inputs.products, item.productId) * quantity);
        // A manual price above the normal one counts as no saving, so it does not enlarge the
        // discount on the other lines.
        if (const std::optional<double> manual = manualComboUnitPrice(item))
            manualSaving += std::max(normal - roundMoney(*manual * quantity), 0.0);
        else
            automatic += normal;
    }
    // There is no automatic amount to spread the discount over, and the division below needs one
    // above zero.
    if (!(automatic > 0))
        return 1.0;
    const double rest = std::clamp(discount - manualSaving, 0.0, automatic);
    return std::clamp((automatic - rest) / automatic, 0.0, 1.0);
}

namespace {

    double unitPriceWith(const Inputs &inputs, const ItemInput &item, double factor)
    {
        if (const std::optional<double> manual = manualComboUnitPrice(item))
            return *manual;
        return roundMoney(productPrice(inputs.products, item.productId) * factor);
    }

} // namespace

double resolvedComboUnitPrice(const Inputs &inputs, const ItemInput &item)
{
    return unitPriceWith(inputs, item, autoComboFactor(inputs));
}

Preview buildPricingPreview(const Inputs &inputs)
{
    Preview preview;
    const double factor = autoComboFactor(inputs);
    double normalSum = 0;
    double comboSum = 0;
    for (const ItemInput &item : inputs.items) {
        const auto quantity = static_cast<double>(itemQuantity(item));
        LinePreview line;
        line.baseUnitPrice = roundMoney(productPrice(inputs.products, item.productId));
        line.normalTotal = roundMoney(line.baseUnitPrice * quantity);
        // The unit price is rounded before multiplying: 9.99 at factor 0.9 is 8.99, so ten cost
        // 89.90, not 89.91.
        line.comboTotal = roundMoney(unitPriceWith(inputs, item, factor) * quantity);
        line.manual = manualComboUnitPrice(item).has_value();
        normalSum += line.normalTotal;
        comboSum += line.comboTotal;
        preview.lines.append(line);
    }
    preview.normalTotal = roundMoney(normalSum);
    preview.comboTotal = roundMoney(comboSum);
    preview.saving = roundMoney(std::max(preview.normalTotal - preview.comboTotal, 0.0));
    return preview;
}

} // namespace combo_pricing
