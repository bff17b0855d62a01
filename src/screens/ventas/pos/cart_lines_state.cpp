/*
 * Turns cart lines and typed text into display strings, checked values and changes to the sale.
 * The read functions return either a value or the message to show, and change nothing. The apply
 * functions take a value already checked and first confirm that the line still holds the same
 * product. Stock checks share maximo() and unidadesDisponibles(), so a limit and the number shown
 * for it come from the same figure.
 */
#include "screens/ventas/pos/cart_lines_state.h"

#include "documents/pos_money.h"
#include "screens/ventas/pos/sale_model.h"

#include <QRegularExpression>

#include <cmath>

using pos_money::money;
using pos_money::round2;
using pos_money::toCents;

namespace cart_lines {

namespace {

    const QString numeroPositivo = QStringLiteral("Ingrese un número positivo");
    const QString precioInvalido = QStringLiteral("Ingrese un precio válido");

    // The bounds are tested first, since indexing outside the list is not allowed. The id then
    // catches a row that now belongs to another product.
    bool holds(const SaleModel &model, int index, qint64 productoId)
    {
        return index >= 0 && index < model.items().size() && model.items()[index].producto.id == productoId;
    }

} // namespace

QString lineTitle(const Producto &producto)
{
    if (producto.codigoBarra.trimmed().isEmpty())
        return producto.nombre;
    return producto.codigoBarra + QStringLiteral(" - ") + producto.nombre;
}

bool showsListPrice(const CartItem &line)
{
    return std::abs(line.precio - line.producto.precio) > 0.001;
}

QString lineTotal(const CartItem &line)
{
    // Multiplying whole cents avoids adding up binary fractions: 12.35 × 3 is 1235 × 3 = 3705,
    // shown as 37.05.
    return pos_money::moneyCents(toCents(line.precio) * line.cantidad);
}

qint64 unidadesDisponibles(double existencias)
{
    // NaN and infinity count as no stock, because converting them to an integer is undefined.
    if (!std::isfinite(existencias) || existencias <= 0)
        return 0;
    // A stock a hair under a whole number is that number (4.9999999999 is 5).
    return static_cast<qint64>(std::floor(existencias + 1e-9));
}

std::optional<double> maximo(const Producto &producto)
{
    if (producto.sinLimite)
        return std::nullopt;
    return producto.existencias < 0 ? 0.0 : producto.existencias;
}

QString stockLine(const Producto &producto)
{
    const std::optional<double> max = maximo(producto);
    if (!max)
        return QStringLiteral("Sin límite de stock");
    return QStringLiteral("Máximo en stock: ") + QString::number(unidadesDisponibles(*max));
}

QString sinExistencias(const Producto &producto)
{
    return QStringLiteral("No hay existencias suficientes. Disponible: ")
        + QString::number(unidadesDisponibles(producto.existencias));
}

std::optional<QString> increment(SaleModel &model, int index)
{
    if (index < 0 || index >= model.items().size())
        return std::nullopt;
    const CartItem &line = model.items()[index];
    const int nueva = line.cantidad + 1;
    // The comparison uses the stock with its fraction: at 5.5, going from 5 to 6 is refused and
    // the message says 5.
    if (!line.producto.sinLimite && nueva > line.producto.existencias)
        return sinExistencias(line.producto);
    model.setCantidad(index, nueva);
    return std::nullopt;
}

void decrement(SaleModel &model, int index)
{
    if (index < 0 || index >= model.items().size())
        return;
    model.setCantidad(index, model.items()[index].cantidad - 1);
}

std::variant<int, QString> readCantidad(const QString &text, const Producto &producto)
{
    // Accepts "12" and "+12", but not "2.5", "1e3" or an empty text.
    static const QRegularExpression whole(QStringLiteral(R"(^([+-]?)(\d+)$)"));
    const QRegularExpressionMatch match = whole.match(text.trimmed());
    if (!match.hasMatch())
        return numeroPositivo;
    const bool negative = match.captured(1) == QLatin1String("-");
    bool ok = false;
    const qlonglong value = match.captured(2).toLongLong(&ok);
    // "-0" passes this test and is refused by the next one with the same message.
    if (negative && (!ok || value != 0))
        return numeroPositivo;
    if (ok && value < 1)
        return numeroPositivo;
    // Digits past what a 64-bit number holds are above any stock too.
    const std::optional<double> max = maximo(producto);
    // The stock message comes before the typing limit: with a stock of 5, both 6 and a
    // thirty-digit number answer that 5 is the most.
    if (max && (!ok || static_cast<double>(value) > *max + 0.000000001))
        return QStringLiteral("No puede superar el stock (") + QString::number(unidadesDisponibles(*max))
            + QLatin1Char(')');
    if (!ok || value > maxCantidadTecleada)
        return QStringLiteral("La cantidad no puede pasar de %1.").arg(maxCantidadTecleada);
    // The value is now between 1 and 999999, so it fits an int.
    return static_cast<int>(value);
}

std::variant<double, QString> readPrecio(const QString &text, double costo)
{
    const pos_money::AmountInput input = pos_money::parseAmount(text, pos_money::Comma::AsPoint);
    // Written as a negation so that NaN is refused along with zero.
    if (!input.ok() || !(input.value > 0))
        return precioInvalido;
    // The typed value is compared before rounding: with a cost of 10, 9.999 is refused although it
    // would round to 10.00.
    if (costo > input.value + 0.00001)
        return QStringLiteral("No puede ser menor al costo (") + money(costo) + QLatin1Char(')');
    return round2(input.value);
}

std::optional<QString> precioDesdePorcentaje(const QString &porcentaje, double precioLista)
{
    const pos_money::AmountInput input = pos_money::parseAmount(porcentaje, pos_money::Comma::AsPoint);
    if (!input.ok() || input.value > 100)
        return std::nullopt;
    // A list price of 80 less 15 gives 80 × 0.85 = "68.00". A percentage of 100 gives "0.00",
    // which readPrecio() then refuses.
    return twoDecimals(round2(precioLista * (1 - input.value / 100)));
}

QList<int> chips()
{
    return { 5, 10, 15, 20, 25, 50 };
}

QString twoDecimals(double value)
{
    return QString::number(static_cast<double>(toCents(value)) / 100.0, 'f', 2);
}

bool aplicarPrecio(SaleModel &model, int index, qint64 productoId, double precio)
{
    if (!holds(model, index, productoId))
        return false;
    // Edits a copy and hands the whole list back, so the sale learns of the change through
    // setItems().
    QList<CartItem> lines = model.items();
    CartItem &line = lines[index];
    const double base = round2(model.precioBaseProducto(line.producto));
    line.precio = precio;
    // Measured against the customer's base price, not the list price: with a base of 90, typing 90
    // leaves the flag off even if the list says 100.
    line.precioManual = std::abs(precio - base) > 0.001;
    model.setItems(std::move(lines));
    return true;
}

bool aplicarCantidad(SaleModel &model, int index, qint64 productoId, int cantidad)
{
    if (!holds(model, index, productoId))
        return false;
    model.setCantidad(index, cantidad);
    return true;
}

} // namespace cart_lines
