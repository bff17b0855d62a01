/*
 * Turns a product record and its sales into the texts and rows a screen shows, keeping no state.
 * The row and page work is left to the shared ventas_registro helpers: fila passes them the date
 * text made here, and pagina passes them fila.
 */
#include "screens/productos/ventas_producto_state.h"

#include "data/json_cast.h"
#include "screens/common/ventas_registro.h"

namespace ventas_producto {

QString nombre(const Json &producto, qint64 id)
{
    const QString name = readString(valueAt(producto, "nombre"));
    return name.isEmpty() ? QStringLiteral("Producto #") + QString::number(id) : name;
}

QStringList facts(const Json &producto, qint64 total)
{
    QStringList parts;
    const QString codigo = readString(valueAt(producto, "codigo_barra"));
    if (!codigo.isEmpty())
        parts << QStringLiteral("Código: ") + codigo;
    parts << QStringLiteral("Ventas: ") + QString::number(total);
    return parts;
}

QString fecha(const Venta &venta)
{
    // updatedAt is read only when fecha is absent. A fecha that is present but invalid gives "-"
    // without trying the other.
    const std::optional<QDateTime> &when = venta.fecha ? venta.fecha : venta.updatedAt;
    if (!when || !when->isValid())
        return QStringLiteral("-");
    return when->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

Json fila(const Venta &venta)
{
    // The same document, collect rule and tooltip as every record's sales.
    return ventas_registro::fila(venta, fecha(venta), /*conCliente=*/true);
}

Json pagina(const Json &body)
{
    return ventas_registro::pagina(body, fila);
}

} // namespace ventas_producto
