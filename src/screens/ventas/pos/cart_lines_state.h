// The rules of the cart's line cards, without widgets: what a card shows,
// stepping a quantity within the stock, the typed quantity and the typed
// unit price with their messages, and the price worked out from a
// percentage off the list price. Every change goes through the SaleModel,
// which runs the combo check after it.
#pragma once

#include "models/cart_item.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

class SaleModel;

namespace cart_lines {

// The most units one line takes when typed: six digits. More is a slip of
// the finger, and keeps quantity × price far inside the cents' range.
inline constexpr int maxCantidadTecleada = 999999;

// "7501 - Café molido", or the name alone when the barcode is blank.
QString lineTitle(const Producto &producto);
// The list price stands struck under the unit price when they differ by more than 0.001.
bool showsListPrice(const CartItem &line);
// Unit price in cents × quantity, as "L. 50.00".
QString lineTotal(const CartItem &line);

// The whole units a stock allows: its whole part, 0 when negative.
qint64 unidadesDisponibles(double existencias);
// None when the product has no stock limit; otherwise its stock, a negative one counting as 0.
std::optional<double> maximo(const Producto &producto);
// "Sin límite de stock" or "Máximo en stock: 5".
QString stockLine(const Producto &producto);
// "No hay existencias suficientes. Disponible: 5".
QString sinExistencias(const Producto &producto);

// One unit more on the line at `index`. Refused above the stock: the line
// stays and the answer is the message to show. Nothing happens for an index
// outside the cart.
std::optional<QString> increment(SaleModel &model, int index);
// One unit less; the line goes at 0.
void decrement(SaleModel &model, int index);

// The quantity dialog's "Aplicar": the whole number typed, or the field's message.
std::variant<int, QString> readCantidad(const QString &text, const Producto &producto);

// The price dialog's "Aplicar": the typed unit price rounded to two
// decimals (a comma counts as a point), or the field's message.
std::variant<double, QString> readPrecio(const QString &text, double costo);
// The price field after a percentage was typed: the list price less that
// percentage, to two decimals; none (the field stays as it is) for a text
// that is not a number from 0 to 100.
std::optional<QString> precioDesdePorcentaje(const QString &porcentaje, double precioLista);
// The percentage chips of the price and discount dialogs.
QList<int> chips();
// "12.50".
QString twoDecimals(double value);

// Sets the unit price of the line at `index` to `precio` (already rounded),
// the manual flag on when it differs from the customer's base price by more
// than 0.001. False, and nothing changed, when that line no longer holds the
// product `productoId` (the cart was replaced while the dialog was open).
bool aplicarPrecio(SaleModel &model, int index, qint64 productoId, double precio);
// Sets the quantity of the line at `index`, under the same condition.
bool aplicarCantidad(SaleModel &model, int index, qint64 productoId, int cantidad);

} // namespace cart_lines
