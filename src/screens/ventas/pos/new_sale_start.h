// The starting cart of the new-sale screen: the lines of a reversed sale
// handed over by the invoice view ({"producto_id" or "id", "cantidad",
// "precio"} per line), matched against the catalogue when it arrives.
#pragma once

#include "data/json.h"
#include "models/cart_item.h"
#include "models/producto.h"

#include <QList>
#include <QString>

#include <optional>

class SaleModel;

namespace new_sale {

inline const QString revertedToast = QStringLiteral("Venta revertida. Revisa el carrito y cobra de nuevo.");

// One line per item that names a known product with a quantity of at least
// 1: a given price is a manual price, else the customer's base price.
QList<CartItem> initialItems(const Json &items, const QList<Producto> &productos, const SaleModel &model);

// Puts the starting cart into the model (when any line could be built) and
// answers the toast to show: the reversal's, when a starting customer was given.
std::optional<QString> applyInitialItems(
    SaleModel &model, const Json &items, const QList<Producto> &productos, std::optional<qint64> startingClienteId);

} // namespace new_sale
