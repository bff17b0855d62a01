// The rules of the point of sale's catalogue, without widgets: which products
// the search and the category show, which categories get a chip, the stock
// badge, the grid's columns, and the tap that puts one unit into the cart
// under the stock rule.
#pragma once

#include "models/categoria.h"
#include "models/producto.h"

#include <QList>
#include <QString>

#include <optional>

class SaleModel;

namespace pos_catalogo {

// The search text as the filter compares it: lower case, trimmed.
QString searchKey(const QString &search);
// The product's no-limit flag: "sin_limite", a "servicio" or a stock of exactly -1.
bool sinLimite(const Producto &producto);
// Whether a product passes the search (already a searchKey) and the category
// (none is "Todos"): its lower-case name or barcode holds the search anywhere.
bool passes(const Producto &producto, const QString &key, std::optional<qint64> categoria);
// The same over precomputed lower-case name and barcode (the grid keeps them).
bool passes(const QString &nombreLower, const QString &codigoLower, qint64 categoriaId, const QString &key,
    std::optional<qint64> categoria);

// The catalogue after the search and the category filter (none = "Todos"), in catalogue order.
QList<Producto> filteredProducts(
    const QList<Producto> &productos, const QString &search, std::optional<qint64> categoria);
// The categories some product of the catalogue belongs to, in the categories' order.
QList<Categoria> categoriasConProductos(const QList<Categoria> &categorias, const QList<Producto> &productos);

// The stock badge: "∞" for a no-limit product, else the stock (0 when
// negative) rounded to a whole number.
QString stockLabel(const Producto &producto);
enum class StockColor { Green, Orange, Red };
// Green for a no-limit product or above 10, orange above 2, red at 2 or less.
StockColor stockColor(const Producto &producto);
// The stock offered to the cashier: 0 when negative.
double stockDisponible(const Producto &producto);

// The grid's columns for a window this wide: 2 below 800, 3 below 1200, else 4.
int gridColumns(int windowWidth);

// The tap: one unit more of the product. A new line goes at the end at the
// base price for the selected customer; an existing line (the first with the
// product's id) grows by one and keeps its price, hand-set or not. The
// model's combo check follows. Refused, with the cart unchanged, when the
// stock does not cover the new quantity: the text to show is returned
// ("No hay existencias suficientes. Disponible: N").
std::optional<QString> addToCart(SaleModel &model, const Producto &producto);
// Whether a cart line already holds the product (same id).
bool yaEnCarrito(const SaleModel &model, const Producto &producto);
// The confirmation asked before adding a product already in the cart.
QString yaEnCarritoTitulo();
QString yaEnCarritoTexto(const Producto &producto);

// "Seleccionado: (ninguno)" or "Seleccionado: " and the customer's name.
QString seleccionadoTexto(const SaleModel &model);

} // namespace pos_catalogo
