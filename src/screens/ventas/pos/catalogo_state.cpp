/*
 * Rules over a product list and the sale, with nothing kept between calls: what the search and
 * category let through, how stock is labelled and coloured, how many columns fit, and how one unit
 * enters the cart. The label, the colour and the add all ask sinLimite first, so a product without
 * limit is treated alike in all three. Only addToCart changes the SaleModel, through a single
 * setItems call once the stock rule has passed.
 */
#include "screens/ventas/pos/catalogo_state.h"

#include "documents/pos_money.h"
#include "screens/ventas/pos/sale_model.h"

#include <QSet>

namespace pos_catalogo {

QString searchKey(const QString &search)
{
    return search.toLower().trimmed();
}

bool sinLimite(const Producto &producto)
{
    // Only -1 means no limit. Another negative stock, such as -3, counts as limited: it is
    // labelled "0", coloured red and refused by addToCart.
    return producto.sinLimite || producto.tipo.toLower() == QLatin1String("servicio") || producto.existencias == -1;
}

bool passes(const QString &nombreLower, const QString &codigoLower, qint64 categoriaId, const QString &key,
    std::optional<qint64> categoria)
{
    if (categoria && *categoria != categoriaId)
        return false;
    // An empty key lets every product of the category through. The comparison is case-sensitive,
    // so the name, the barcode and the key must all arrive in lower case.
    return key.isEmpty() || nombreLower.contains(key) || codigoLower.contains(key);
}

bool passes(const Producto &producto, const QString &key, std::optional<qint64> categoria)
{
    return passes(producto.nombre.toLower(), producto.codigoBarra.toLower(), producto.categoriaId, key, categoria);
}

QList<Producto> filteredProducts(
    const QList<Producto> &productos, const QString &search, std::optional<qint64> categoria)
{
    const QString key = searchKey(search);
    QList<Producto> out;
    for (const Producto &p : productos) {
        if (passes(p, key, categoria))
            out.append(p);
    }
    return out;
}

QList<Categoria> categoriasConProductos(const QList<Categoria> &categorias, const QList<Producto> &productos)
{
    // Collecting the ids first makes each category a single lookup instead of a walk through the
    // products.
    QSet<qint64> used;
    for (const Producto &p : productos)
        used.insert(p.categoriaId);
    QList<Categoria> out;
    for (const Categoria &c : categorias) {
        if (used.contains(c.id))
            out.append(c);
    }
    return out;
}

double stockDisponible(const Producto &producto)
{
    return producto.existencias < 0 ? 0.0 : producto.existencias;
}

QString stockLabel(const Producto &producto)
{
    if (sinLimite(producto))
        return QStringLiteral("∞");
    return QString::number(pos_money::roundHalfAway(stockDisponible(producto)));
}

StockColor stockColor(const Producto &producto)
{
    if (sinLimite(producto))
        return StockColor::Green;
    // The colour is judged on the unrounded stock: 2.4 is labelled "2" but is orange, while
    // exactly 2 is red and exactly 10 is orange.
    const double s = stockDisponible(producto);
    if (s > 10)
        return StockColor::Green;
    if (s > 2)
        return StockColor::Orange;
    return StockColor::Red;
}

int gridColumns(int windowWidth)
{
    if (windowWidth >= 1200)
        return 4;
    if (windowWidth >= 800)
        return 3;
    return 2;
}

std::optional<QString> addToCart(SaleModel &model, const Producto &producto)
{
    QList<CartItem> copy = model.items();
    qsizetype at = -1;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (copy[i].producto.id == producto.id) {
            at = i;
            break;
        }
    }
    const int enCarrito = at >= 0 ? copy[at].cantidad : 0;
    // The stock must cover the quantity after the tap: with a stock of 3, a line of 2 may grow to
    // 3, but a line of 3 is refused because 3 < 4.
    if (!sinLimite(producto) && producto.existencias < double(enCarrito) + 1) {
        return QStringLiteral("No hay existencias suficientes. Disponible: %1")
            .arg(pos_money::roundHalfAway(stockDisponible(producto)));
    }
    if (at < 0) {
        CartItem line;
        line.producto = producto;
        line.cantidad = 1;
        // Through cents, as the customer's repricing rounds it, so the line
        // shows what the card showed.
        line.precio = pos_money::round2(model.precioBaseProducto(producto));
        line.precioManual = false;
        copy.append(line);
    } else {
        copy[at].cantidad += 1;
    }
    // The work was done on a copy, so the refusal above leaves the model untouched.
    model.setItems(std::move(copy));
    return std::nullopt;
}

bool yaEnCarrito(const SaleModel &model, const Producto &producto)
{
    for (const CartItem &line : model.items()) {
        if (line.producto.id == producto.id)
            return true;
    }
    return false;
}

QString yaEnCarritoTitulo()
{
    return QStringLiteral("Producto ya en carrito");
}

QString yaEnCarritoTexto(const Producto &producto)
{
    return QStringLiteral("\"%1\" ya está en el carrito. ¿Desea agregarlo de nuevo?").arg(producto.nombre);
}

QString seleccionadoTexto(const SaleModel &model)
{
    const std::optional<Cliente> cliente = model.clienteSeleccionadoObj();
    if (!cliente)
        return QStringLiteral("Seleccionado: (ninguno)");
    return QStringLiteral("Seleccionado: ") + cliente->nombre;
}

} // namespace pos_catalogo
