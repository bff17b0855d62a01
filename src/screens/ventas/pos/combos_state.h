// The point of sale's combo picker without widgets: the combo records kept
// from GET "/pos/combos", the search over them, the two lines shown under a
// combo's name, and putting every item of a chosen combo into the cart under
// the same stock rule as a single product. A combo is priced by the backend's
// combo check afterwards: its products enter the cart at their ordinary
// prices.
#pragma once

#include "data/json.h"
#include "models/cart_item.h"
#include "models/producto.h"
#include "ui/toast_service.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pos_combos {

inline const QString loadingText = QStringLiteral("Cargando combos...");
inline const QString loadErrorPrefix = QStringLiteral("Error al cargar combos: ");

// The map entries of a combo list (a copy each); anything else is dropped.
Json readCombos(const Json &list);

// "name", or "Combo" when it has none.
QString comboName(const Json &combo);
// An item's units in one combo: its "quantity" read as a whole number, 1
// when missing or not a plain whole number.
qint64 itemQuantity(const Json &item);

// The combos whose name, description or one of whose products' names holds
// the trimmed, lower-cased query, in the given order; an empty query keeps all.
Json filteredCombos(const Json &combos, const QString &query);
// "2 x Café | 1 x Baleada", or "Sin productos".
QString itemsLabel(const Json &combo);
// "10% desc." or "L. 25.50 desc.", the value as the reply wrote it.
QString discountLabel(const Json &combo);

// A product that is never refused for its stock.
bool sinLimite(const Producto &producto);

// What adding a combo comes to: the new cart when anything was added, and
// the message to show with its kind.
struct AddResult {
    std::optional<QList<CartItem>> items; // none: the cart stays as it was
    QString message;
    ToastKind kind = ToastKind::Plain;
};

// Adds every item of the combo to a copy of `cart`: an item names its product
// by "product_id" in `catalogo` (the whole loaded catalogue), a new line takes
// the price `precioBase` gives (the customer's wholesale rule), an existing
// line grows and keeps its price; an item whose product lacks the stock for
// the line's new quantity is refused and told.
AddResult agregarCombo(const QList<CartItem> &cart, const Json &combo, const QList<Producto> &catalogo,
    const std::function<double(const Producto &)> &precioBase);

} // namespace pos_combos
