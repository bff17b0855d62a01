/*
 * Turns product and combo JSON into an editable form, checks it and writes it back as JSON.
 * Quantities, prices and the discount stay as typed text in m_inputs, and the field checks, the
 * preview and toJson parse that one source. setProducts comes before applyStored, which adds the
 * products its lines need to the list; a later setProducts would replace that list. fieldsPass
 * comes before saveCheck and toJson, because the numbers those two read fall back to 0 or none on
 * bad text instead of reporting it.
 */
#include "screens/combos/combo_form_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

#include <QSet>

#include <algorithm>

using namespace combo_pricing;

namespace combos {

bool toBool(const Json &value, bool fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_null())
        return fallback;
    const QString text = readString(value).trimmed().toLower();
    if (text == u"1" || text == u"true")
        return true;
    if (text == u"0" || text == u"false")
        return false;
    return fallback;
}

std::optional<QDateTime> parseDate(const Json &value)
{
    QString text = readString(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Index 10 follows the ten characters of "2025-03-01"; the size test keeps a bare date from
    // being read past its end.
    if (text.size() > 10 && text[10] == u' ')
        text[10] = u'T';
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    // Text without a zone is already read as local time and stays the same; a 14:30 marked "Z"
    // becomes 08:30 on a machine six hours behind UTC.
    return moment.toLocalTime();
}

QString formatDateTime(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString localIsoText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString productLabel(const Json &product)
{
    const Json &nombre = valueAt(product, "nombre");
    QString label = nombre.is_null() ? QStringLiteral("Producto") : readString(nombre);
    const Json &precio = valueAt(product, "precio");
    if (!precio.is_null()) {
        const QString price = readString(precio);
        if (!price.isEmpty())
            label += QStringLiteral(" | L ") + price;
    }
    return label;
}

// Names compare by character code, so "Zumo" comes before "agua"; the stable sort keeps products
// of equal name in their former order.
void ComboFormState::sortProducts()
{
    Json &list = m_inputs.products;
    std::stable_sort(list.begin(), list.end(), [](const Json &a, const Json &b) {
        return readString(valueAt(a, "nombre")) < readString(valueAt(b, "nombre"));
    });
}

void ComboFormState::setProducts(const Json &reply)
{
    const Json &list = valueAt(reply, "productos");
    // Built aside because the loop may throw midway. A "productos" that is no array gives an empty
    // list, not an error.
    Json products = Json::array();
    if (list.is_array()) {
        for (const Json &entry : list) {
            if (!entry.is_object())
                throw DataError(QStringLiteral("un producto no es un objeto"));
            products.push_back(entry);
        }
    }
    m_inputs.products = std::move(products);
    sortProducts();
}

// A stored combo may name a product that the current list lacks. Without an entry productOptions
// would not offer it and its line would be priced at 0, so one is made from the product data
// stored with the item.
void ComboFormState::ensureProductPresent(std::optional<qint64> id, const Json &product)
{
    if (!id || findProduct(m_inputs.products, id))
        return;
    const Json stored = product.is_object() ? product : Json::object();
    const Json &nombre = valueAt(stored, "nombre");
    Json entry = Json::object();
    entry["id"] = *id;
    entry["nombre"]
        = nombre.is_null() ? toStd(QStringLiteral("Producto #") + QString::number(*id)) : toStd(readString(nombre));
    entry["precio"] = valueAt(stored, "precio");
    m_inputs.products.push_back(std::move(entry));
    sortProducts();
}

// Two lines are the fewest that removeItem leaves and saveCheck accepts.
void ComboFormState::startNew()
{
    m_inputs.items = { ItemInput {}, ItemInput {} };
}

void ComboFormState::applyStored(const Json &combo)
{
    name = readString(valueAt(combo, "name"));
    description = readString(valueAt(combo, "description"));
    const Json &type = valueAt(combo, "discount_type");
    m_inputs.discountType = type.is_null() ? percentage : readString(type);
    const Json &value = valueAt(combo, "discount_value");
    const double discount = readDecimal(value).value_or(0.0);
    m_inputs.discountText = discount == 0 ? QStringLiteral("0") : QString::number(roundMoney(discount), 'f', 2);
    active = toBool(valueAt(combo, "is_active"), true);
    m_limited = toBool(valueAt(combo, "is_limited_time"), false);
    // The dates are read even with the flag off; toJson sends them only while it is on.
    m_start = parseDate(valueAt(combo, "starts_at"));
    m_end = parseDate(valueAt(combo, "ends_at"));

    // Lines gather here and are installed after the loop, so an item that throws leaves the old
    // ones; products already added for earlier items stay in the list.
    QList<ItemInput> items;
    const Json &stored = valueAt(combo, "items");
    if (stored.is_array()) {
        for (const Json &item : stored) {
            if (!item.is_object())
                throw DataError(QStringLiteral("un producto del combo no es un objeto"));
            const std::optional<qint64> productId = toInt(valueAt(item, "product_id"));
            ensureProductPresent(productId, valueAt(item, "product"));
            ItemInput line;
            line.productId = productId;
            // A quantity that does not read becomes 1, but a stored 0 stays "0" and fails
            // quantityError.
            line.quantity = QString::number(toInt(valueAt(item, "quantity")).value_or(1));
            const Json &price = valueAt(item, "combo_unit_price");
            // An empty text marks the line as automatically priced; "0" would be a manual price of
            // 0.
            line.comboUnitPrice = price.is_null() ? QString() : readString(price);
            items.append(line);
        }
    }
    m_inputs.items = items;
    if (m_inputs.items.isEmpty())
        startNew();
}

void ComboFormState::setProduct(int line, std::optional<qint64> id)
{
    if (line >= 0 && line < m_inputs.items.size())
        m_inputs.items[line].productId = id;
}

void ComboFormState::setQuantity(int line, const QString &text)
{
    if (line >= 0 && line < m_inputs.items.size())
        m_inputs.items[line].quantity = text;
}

void ComboFormState::setPrice(int line, const QString &text)
{
    if (line >= 0 && line < m_inputs.items.size())
        m_inputs.items[line].comboUnitPrice = text;
}

void ComboFormState::addItem()
{
    m_inputs.items.append(ItemInput {});
}

bool ComboFormState::removeItem(int line)
{
    if (m_inputs.items.size() <= 2 || line < 0 || line >= m_inputs.items.size())
        return false;
    m_inputs.items.removeAt(line);
    return true;
}

void ComboFormState::setLimitedTime(bool on)
{
    m_limited = on;
    if (!on) {
        m_start.reset();
        m_end.reset();
    }
}

void ComboFormState::setStart(const QDateTime &moment)
{
    m_start = moment;
    // With an end at 15:00, a start of 16:00 moves the end to 17:00. An end equal to the start
    // stays, and saveCheck rejects it.
    if (m_end && *m_end < moment)
        m_end = moment.addSecs(3600);
}

QDateTime ComboFormState::pickerStart(bool forEnd, const QDateTime &now) const
{
    if (forEnd)
        return m_end.value_or(m_start.value_or(now));
    return m_start.value_or(now);
}

QList<ComboFormState::Option> ComboFormState::productOptions() const
{
    QList<Option> options;
    for (const Json &product : m_inputs.products) {
        const std::optional<qint64> id = toInt(valueAt(product, "id"));
        if (!id)
            continue;
        options.append({ *id, productLabel(product),
            readString(valueAt(product, "id")) + u' ' + readString(valueAt(product, "nombre")) });
    }
    return options;
}

QString ComboFormState::nameError() const
{
    return name.trimmed().isEmpty() ? QStringLiteral("Requerido") : QString();
}

QString ComboFormState::discountError() const
{
    // Blank passes because effectiveDiscountValue counts it as no discount.
    if (m_inputs.discountText.trimmed().isEmpty())
        return {};
    const std::optional<double> value = toDouble(m_inputs.discountText);
    if (!value || *value < 0)
        return QStringLiteral("Ingresa un valor valido");
    if (m_inputs.discountType == percentage && *value > 100)
        return QStringLiteral("Max 100%");
    return {};
}

QString ComboFormState::productError(int line) const
{
    // For an index outside the lines, value() gives a default ItemInput instead of reading out of
    // range; the quantity and price checks rely on this too.
    return m_inputs.items.value(line).productId ? QString() : QStringLiteral("Selecciona un producto");
}

QString ComboFormState::quantityError(int line) const
{
    // itemQuantity returns 0 for text that does not read as a positive integer, so one message
    // covers unreadable, zero and negative input.
    return itemQuantity(m_inputs.items.value(line)) > 0 ? QString() : QStringLiteral("Min 1");
}

QString ComboFormState::priceError(int line) const
{
    const QString text = m_inputs.items.value(line).comboUnitPrice;
    if (text.trimmed().isEmpty())
        return {};
    // manualComboUnitPrice drops text like "abc" or "-5" and lets the line be priced
    // automatically, so the mistake has to be reported here.
    const std::optional<double> value = toDouble(text);
    return value && *value >= 0 ? QString() : QStringLiteral("Ingresa un precio valido");
}

// Asks the same functions that supply the messages, so the result agrees with what they report.
// Rules that span lines, such as repeated products, are left to saveCheck.
bool ComboFormState::fieldsPass() const
{
    if (!nameError().isEmpty() || !discountError().isEmpty())
        return false;
    for (int line = 0; line < m_inputs.items.size(); ++line) {
        if (!productError(line).isEmpty() || !quantityError(line).isEmpty() || !priceError(line).isEmpty())
            return false;
    }
    return true;
}

QString ComboFormState::saveCheck() const
{
    if (m_inputs.discountType == percentage && effectiveDiscountValue(m_inputs) > 100)
        return QStringLiteral("El descuento porcentual no puede ser mayor a 100%");
    if (m_limited) {
        if (!m_start || !m_end)
            return QStringLiteral("Debes indicar inicio y fin de vigencia");
        if (!(*m_end > *m_start))
            return QStringLiteral("La fecha final debe ser mayor a la inicial");
    }
    // Manual prices can lift the total: lines at 100 and 50 with the first set to 120 give 170
    // against 150. The totals are compared because the preview's saving stops at 0 and would hide
    // the excess.
    const Preview pricing = preview();
    if (pricing.comboTotal > pricing.normalTotal)
        return QStringLiteral("El total del combo no puede ser mayor al precio normal.");
    QSet<qint64> taken;
    for (const ItemInput &item : m_inputs.items) {
        if (!item.productId)
            return QStringLiteral("Todos los items deben tener producto");
        if (itemQuantity(item) < 1)
            return QStringLiteral("La cantidad debe ser al menos 1");
        if (taken.contains(*item.productId))
            return QStringLiteral("No repitas el mismo producto en un combo");
        taken.insert(*item.productId);
    }
    if (taken.size() < 2)
        return minItemsMessage;
    return {};
}

// Checks nothing itself: an unfinished line gives a null product or a quantity of 0, so both
// checks belong before a save.
Json ComboFormState::toJson() const
{
    Json combo = Json::object();
    combo["name"] = toStd(name.trimmed());
    const QString blurb = description.trimmed();
    combo["description"] = blurb.isEmpty() ? Json() : Json(toStd(blurb));
    combo["discount_type"] = toStd(m_inputs.discountType);
    combo["discount_value"] = effectiveDiscountValue(m_inputs);
    combo["is_active"] = active;
    combo["is_limited_time"] = m_limited;
    combo["starts_at"] = m_limited && m_start ? Json(toStd(localIsoText(*m_start))) : Json();
    combo["ends_at"] = m_limited && m_end ? Json(toStd(localIsoText(*m_end))) : Json();
    Json items = Json::array();
    for (const ItemInput &item : m_inputs.items) {
        Json entry = Json::object();
        entry["product_id"] = item.productId ? Json(*item.productId) : Json();
        entry["quantity"] = itemQuantity(item);
        const std::optional<double> manual = manualComboUnitPrice(item);
        // Null keeps the line automatic when applyStored reads it back; the calculated unit price
        // is not sent.
        entry["combo_unit_price"] = manual ? Json(*manual) : Json();
        items.push_back(std::move(entry));
    }
    combo["items"] = std::move(items);
    return combo;
}

} // namespace combos
