/*
 * Reads the backend's combo JSON for the point of sale: it filters the records, builds their
 * display texts and works out the cart that results from picking one. The functions keep no state;
 * each takes its data as arguments and returns a new value, so the caller's cart and combo list
 * are left as they were. readCombos reduces a reply to a list of maps, filteredCombos narrows that
 * list, and agregarCombo matches a combo's items against the loaded catalogue. Missing JSON fields
 * fall back to default texts or to a quantity of 1.
 */
#include "screens/ventas/pos/combos_state.h"

#include "data/json_cast.h"

#include <QStringList>

#include <cmath>

namespace pos_combos {

namespace {

    // A null value becomes empty text, which cannot contain a non-empty query, so a missing field
    // simply does not match.
    QString lowerText(const Json &object, std::string_view key)
    {
        const Json &value = valueAt(object, key);
        return value.is_null() ? QString() : jsonToText(value).toLower();
    }

    // The "product" map of an item; null when the item has none.
    const Json &productOf(const Json &item)
    {
        // The function returns a reference, so the null it hands back has to outlive the call; a
        // local one would dangle.
        static const Json none;
        const Json &product = valueAt(item, "product");
        return product.is_object() ? product : none;
    }

    QString productName(const Json &item)
    {
        const Json &product = productOf(item);
        const Json &nombre = valueAt(product, "nombre");
        return nombre.is_null() ? QStringLiteral("Producto") : jsonToText(nombre);
    }

    QString quoted(const QString &name)
    {
        return QLatin1Char('"') + name + QLatin1Char('"');
    }

    // For the refusal message only: a negative stock is shown as 0 and a fraction goes to the
    // nearest whole number. The stock check itself compares the unrounded figure.
    qint64 wholeStock(double existencias)
    {
        return std::llround(std::max(0.0, existencias));
    }

} // namespace

Json readCombos(const Json &list)
{
    // A reply that is not an array gives an empty array, so callers can loop over the result
    // without checking it again.
    Json combos = Json::array();
    if (!list.is_array())
        return combos;
    for (const Json &entry : list) {
        if (entry.is_object())
            combos.push_back(entry);
    }
    return combos;
}

QString comboName(const Json &combo)
{
    const Json &name = valueAt(combo, "name");
    return name.is_null() ? QStringLiteral("Combo") : jsonToText(name);
}

// Zero and negative quantities are returned as read; agregarCombo is where they are skipped.
qint64 itemQuantity(const Json &item)
{
    const Json &quantity = valueAt(item, "quantity");
    if (quantity.is_null())
        return 1;
    return parseIntText(jsonToText(quantity)).value_or(1);
}

Json filteredCombos(const Json &combos, const QString &query)
{
    const QString q = query.trimmed().toLower();
    Json out = Json::array();
    if (!combos.is_array())
        return out;
    for (const Json &combo : combos) {
        bool listed
            = q.isEmpty() || lowerText(combo, "name").contains(q) || lowerText(combo, "description").contains(q);
        const Json &items = valueAt(combo, "items");
        // The products are searched only when neither the name nor the description matched. One
        // matching product is enough, and the combo is appended once however many of them match.
        if (!listed && items.is_array()) {
            for (const Json &item : items) {
                const Json &product = productOf(item);
                if (!product.is_null() && lowerText(product, "nombre").contains(q)) {
                    listed = true;
                    break;
                }
            }
        }
        if (listed)
            out.push_back(combo);
    }
    return out;
}

QString itemsLabel(const Json &combo)
{
    const Json &items = valueAt(combo, "items");
    if (!items.is_array() || items.empty())
        return QStringLiteral("Sin productos");
    QStringList parts;
    for (const Json &item : items) {
        if (item.is_object())
            parts << QString::number(itemQuantity(item)) + QStringLiteral(" x ") + productName(item);
    }
    return parts.join(QStringLiteral(" | "));
}

// Only "percentage" is shown as a percentage; another type, or none at all, is shown as an amount
// in lempiras.
QString discountLabel(const Json &combo)
{
    const Json &type = valueAt(combo, "discount_type");
    const Json &value = valueAt(combo, "discount_value");
    const QString t = type.is_null() ? QString() : jsonToText(type);
    const QString v = value.is_null() ? QString() : jsonToText(value);
    if (t == QLatin1String("percentage"))
        return v + QStringLiteral("% desc.");
    return QStringLiteral("L. ") + v + QStringLiteral(" desc.");
}

// Any one of three signs is enough: the flag, the type "servicio" in any letter case, or a stock
// of exactly -1. Another negative stock such as -2 is an ordinary figure, and agregarCombo refuses
// it because -2 is less than any quantity asked for.
bool sinLimite(const Producto &producto)
{
    return producto.sinLimite || producto.tipo.toLower() == QLatin1String("servicio") || producto.existencias == -1;
}

AddResult agregarCombo(const QList<CartItem> &cart, const Json &combo, const QList<Producto> &catalogo,
    const std::function<double(const Producto &)> &precioBase)
{
    const QString name = comboName(combo);
    const Json &itemsValue = valueAt(combo, "items");
    // Anything but an array is treated as an empty list, so the check below covers both cases.
    const Json items = itemsValue.is_array() ? itemsValue : Json::array();
    if (items.empty())
        return { std::nullopt,
            QStringLiteral("El combo ") + quoted(name) + QStringLiteral(" no tiene productos configurados."),
            ToastKind::Error };

    // Items are added one by one to this copy, and it is returned only when at least one went in.
    // A refused item does not undo those before it.
    QList<CartItem> copy = cart;
    QStringList problems;
    qint64 added = 0;
    for (const Json &item : items) {
        if (!item.is_object() || productOf(item).is_null())
            continue;
        // An item without a readable id is passed over without a message, unlike one whose id is
        // not in the catalogue.
        const std::optional<qint64> productId = readInt(valueAt(item, "product_id"));
        if (!productId)
            continue;
        const auto found
            = std::find_if(catalogo.cbegin(), catalogo.cend(), [&](const Producto &p) { return p.id == *productId; });
        if (found == catalogo.cend()) {
            // The catalogue has no name to offer here, so the message uses the combo's own, or for
            // id 7 "Producto #7".
            const Json &nombre = valueAt(productOf(item), "nombre");
            const QString shown
                = nombre.is_null() ? QStringLiteral("Producto #") + QString::number(*productId) : jsonToText(nombre);
            problems << shown + QStringLiteral(" no está disponible en el POS.");
            continue;
        }
        const Producto &producto = *found;
        const qint64 quantity = itemQuantity(item);
        // A quantity below 1 would add an empty line or shrink an existing one.
        if (quantity < 1)
            continue;
        // The search runs over the copy, not over the original cart, so a product listed twice in
        // the combo is counted together. With a stock of 3 and two items of 2 units, the first
        // makes a line of 2 and the second is refused, because 3 is less than 4.
        const auto line
            = std::find_if(copy.begin(), copy.end(), [&](const CartItem &l) { return l.producto.id == producto.id; });
        const qint64 newQuantity = (line == copy.end() ? 0 : line->cantidad) + quantity;
        // The stock must cover the whole line, not just this item: with 4 in the cart, 2 asked for
        // and a stock of 5, the new quantity is 6 and the item is refused. The message names the 2
        // asked for and the full stock of 5.
        if (!sinLimite(producto) && producto.existencias < double(newQuantity)) {
            problems << producto.nombre + QStringLiteral(": solicitado ") + QString::number(quantity)
                    + QStringLiteral(", disponible ") + QString::number(wholeStock(producto.existencias))
                    + QLatin1Char('.');
            continue;
        }
        // The cart line holds an int, so the 64-bit sum is checked before it is narrowed below.
        if (newQuantity > std::numeric_limits<int>::max())
            continue;
        if (line == copy.end())
            copy.append(CartItem { producto, int(quantity), precioBase(producto), false });
        else
            line->cantidad = int(newQuantity);
        added += quantity;
    }

    if (added > 0) {
        if (problems.isEmpty())
            return { copy, QStringLiteral("Combo ") + quoted(name) + QStringLiteral(" agregado al carrito."),
                ToastKind::Success };
        return { copy,
            QStringLiteral("Combo ") + quoted(name) + QStringLiteral(" agregado parcialmente. ")
                + problems.join(QLatin1Char(' ')),
            ToastKind::Plain };
    }
    // No problems and nothing added means that the items were all passed over without a message,
    // so only the general sentence is left to show.
    if (problems.isEmpty())
        return { std::nullopt, QStringLiteral("No se pudo agregar el combo seleccionado."), ToastKind::Error };
    return { std::nullopt, QStringLiteral("No se pudo agregar el combo. ") + problems.join(QLatin1Char(' ')),
        ToastKind::Error };
}

} // namespace pos_combos
