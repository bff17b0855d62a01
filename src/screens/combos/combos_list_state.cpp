/*
 * Turns one stored combo record into the figures and texts of the list, with free functions that
 * keep no state and read the record afresh on each call. pricingSummary() is the centre: it takes
 * the lines from comboItems(), reads them with listNumber() and listItemQuantity(), and prices
 * them by their own prices or by the combo's discount. pricingModeLabel() asks it which of the two
 * applied. The status and validity texts both rest on listFlag().
 */
#include "screens/combos/combos_list_state.h"

#include "data/json_cast.h"
#include "screens/combos/combo_form_state.h"
#include "screens/combos/combo_pricing.h"

#include <algorithm>

namespace combos {

double listNumber(const Json &value)
{
    return readDecimal(value).value_or(0.0);
}

qint64 listItemQuantity(const Json &item)
{
    const Json &quantity = valueAt(item, "quantity");
    // A null quantity is taken as 1 before any parsing; a parsed 0 or -3 fails the test below and
    // becomes 1 as well.
    const std::optional<qint64> whole = quantity.is_null() ? std::optional<qint64>(1) : readInt(quantity);
    return whole && *whole >= 1 ? *whole : 1;
}

Json comboItems(const Json &combo)
{
    Json items = Json::array();
    const Json &stored = valueAt(combo, "items");
    if (stored.is_array()) {
        for (const Json &item : stored) {
            if (item.is_object())
                items.push_back(item);
        }
    }
    return items;
}

int itemsCount(const Json &combo)
{
    const Json &stored = valueAt(combo, "items");
    return stored.is_array() ? int(stored.size()) : 0;
}

ComboPricingSummary pricingSummary(const Json &combo)
{
    using combo_pricing::roundMoney;
    ComboPricingSummary summary;
    const Json items = comboItems(combo);
    double normal = 0;
    // A combo without lines takes the discount branch. A single line without "combo_unit_price"
    // sends the whole combo there too, and the other lines' own prices are then ignored.
    bool everyPriced = !items.empty();
    for (const Json &item : items) {
        const Json &product = valueAt(item, "product");
        const double price = product.is_object() ? listNumber(valueAt(product, "precio")) : 0.0;
        normal += price * static_cast<double>(listItemQuantity(item));
        if (!isPresent(item, "combo_unit_price"))
            everyPriced = false;
    }
    summary.normalTotal = roundMoney(normal);
    summary.usesItemPrices = everyPriced;
    if (everyPriced) {
        double total = 0;
        for (const Json &item : items)
            total += listNumber(valueAt(item, "combo_unit_price")) * static_cast<double>(listItemQuantity(item));
        summary.comboTotal = roundMoney(total);
    } else {
        // With a normal total of 200, a percentage of 10 gives 180. Any other type counts as an
        // amount, so 250 gives -50, which the clamp raises to 0.
        const double discount = listNumber(valueAt(combo, "discount_value"));
        const double raw = readString(valueAt(combo, "discount_type")) == combo_pricing::percentage
            ? summary.normalTotal - discount / 100.0 * summary.normalTotal
            : summary.normalTotal - discount;
        summary.comboTotal = roundMoney(std::clamp(raw, 0.0, std::max(summary.normalTotal, 0.0)));
    }
    // Taken from the two rounded totals, so the three figures agree. Own prices may add up to more
    // than the normal total: 100 against 120 gives -20, kept as a saving of 0.
    summary.saving
        = roundMoney(std::clamp(summary.normalTotal - summary.comboTotal, 0.0, std::max(summary.normalTotal, 0.0)));
    return summary;
}

bool listFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    return !value.is_null() && readString(value) == u"1";
}

QString comboTitle(const Json &combo)
{
    const Json &name = valueAt(combo, "name");
    return name.is_null() ? QStringLiteral("Combo") : readString(name);
}

QString statusText(const Json &combo)
{
    return listFlag(valueAt(combo, "is_active")) ? QStringLiteral("Activo") : QStringLiteral("Inactivo");
}

QString listDateTime(const Json &value)
{
    const QString text = readString(value);
    if (text.trimmed().isEmpty())
        return QStringLiteral("-");
    const std::optional<QDateTime> moment = parseDate(value);
    return moment ? formatDateTime(*moment) : text;
}

QString scheduleLabel(const Json &combo)
{
    if (!listFlag(valueAt(combo, "is_limited_time")))
        return QStringLiteral("Sin vigencia limitada");
    return QStringLiteral("Desde ") + listDateTime(valueAt(combo, "starts_at")) + QStringLiteral(" hasta ")
        + listDateTime(valueAt(combo, "ends_at"));
}

QString discountLabel(const Json &combo)
{
    const QString value = readString(valueAt(combo, "discount_value"));
    return readString(valueAt(combo, "discount_type")) == combo_pricing::percentage ? value + u'%'
                                                                                    : QStringLiteral("L ") + value;
}

QString pricingModeLabel(const Json &combo)
{
    // The label follows the branch the pricing took, so the two cannot disagree. A discount above
    // 0 is named beside own prices although it did not enter the total.
    if (!pricingSummary(combo).usesItemPrices)
        return QStringLiteral("Descuento global: ") + discountLabel(combo);
    if (listNumber(valueAt(combo, "discount_value")) > 0)
        return QStringLiteral("Precio por item con ") + discountLabel(combo) + QStringLiteral(" como base");
    return QStringLiteral("Precio por item ajustado manualmente");
}

bool matchesSearch(const Json &combo, const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    // A blank search keeps the whole list.
    if (wanted.isEmpty())
        return true;
    return readString(valueAt(combo, "name")).toLower().contains(wanted)
        || readString(valueAt(combo, "description")).toLower().contains(wanted);
}

} // namespace combos
