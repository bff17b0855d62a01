/*
 * Builds cart lines from a JSON list by matching each entry's product id against the catalogue,
 * then hands them to the sale model. Each field is read leniently through its own helper, and an
 * entry that cannot give a known product and a quantity of 1 or more is skipped without stopping
 * the others. applyInitialItems() touches the model only when at least one line came out.
 */
#include "screens/ventas/pos/new_sale_start.h"

#include "screens/ventas/pos/sale_model.h"

#include <cmath>

namespace new_sale {

namespace {

    // Gives a string without its JSON quotes and anything else as its JSON text, so 12 and "12"
    // are parsed alike.
    QString asText(const Json &value)
    {
        if (value.is_string())
            return QString::fromStdString(value.get<std::string>());
        return QString::fromStdString(value.dump());
    }

    // A null "producto_id" falls back to "id"; text that is not a whole number gives none.
    std::optional<qint64> productIdOf(const Json &item)
    {
        const Json *value = nullptr;
        if (item.contains("producto_id") && !item["producto_id"].is_null())
            value = &item["producto_id"];
        else if (item.contains("id"))
            value = &item["id"];
        if (!value || value->is_null())
            return std::nullopt;
        bool ok = false;
        const qint64 id = asText(*value).trimmed().toLongLong(&ok);
        return ok ? std::optional(id) : std::nullopt;
    }

    // A missing or unreadable quantity counts as 1, so "2.5" as text gives 1, while the number 2.9
    // is cut to 2. A non-finite number gives 0, which makes the caller drop the line.
    qint64 quantityOf(const Json &item)
    {
        if (!item.contains("cantidad"))
            return 1;
        const Json &value = item["cantidad"];
        if (value.is_number()) {
            const double q = std::trunc(value.get<double>());
            return std::isfinite(q) ? qint64(q) : 0;
        }
        bool ok = false;
        const qint64 q = asText(value).trimmed().toLongLong(&ok);
        return ok ? q : 1;
    }

    // None for a missing, null, unreadable or non-finite price; the line then takes the model's
    // base price and is not marked as manual.
    std::optional<double> priceOf(const Json &item)
    {
        if (!item.contains("precio") || item["precio"].is_null())
            return std::nullopt;
        bool ok = false;
        const double price = asText(item["precio"]).trimmed().toDouble(&ok);
        return ok && std::isfinite(price) ? std::optional(price) : std::nullopt;
    }

} // namespace

QList<CartItem> initialItems(const Json &items, const QList<Producto> &productos, const SaleModel &model)
{
    QList<CartItem> lines;
    if (!items.is_array() || productos.isEmpty())
        return lines;
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        const auto id = productIdOf(item);
        if (!id)
            continue;
        const auto product
            = std::find_if(productos.begin(), productos.end(), [&](const Producto &p) { return p.id == *id; });
        if (product == productos.end())
            continue;
        const qint64 cantidad = quantityOf(item);
        if (cantidad < 1)
            continue;
        const auto price = priceOf(item);
        lines.append(CartItem {
            *product, int(cantidad), price.value_or(model.precioBaseProducto(*product)), price.has_value() });
    }
    return lines;
}

std::optional<QString> applyInitialItems(
    SaleModel &model, const Json &items, const QList<Producto> &productos, std::optional<qint64> startingClienteId)
{
    QList<CartItem> lines = initialItems(items, productos, model);
    if (lines.isEmpty())
        return std::nullopt;
    model.setItems(std::move(lines));
    return startingClienteId ? std::optional(revertedToast) : std::nullopt;
}

} // namespace new_sale
