#include "screens/productos/ventas_producto_state.h"

#include "data/json_cast.h"
#include "screens/clientes/clientes_state.h"
#include "screens/clientes/ventas_cliente_state.h"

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
    const std::optional<QDateTime> &when = venta.fecha ? venta.fecha : venta.updatedAt;
    if (!when || !when->isValid())
        return QStringLiteral("-");
    return when->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

Json fila(const Venta &venta)
{
    const auto orDash = [](const std::optional<QString> &text) {
        return toStd(text && !text->isEmpty() ? *text : QStringLiteral("-"));
    };
    // The same document, collect rule and tooltip as the customer's sales.
    const QString doc = ventas_cliente::documento(venta);
    return Json {
        { "id", venta.id },
        { "titulo", toStd(QStringLiteral("Venta #") + QString::number(venta.id) + QStringLiteral(" · ") + doc) },
        { "cliente", orDash(venta.clienteNombre) },
        { "documento", toStd(doc) },
        { "estado", toStd(venta.estado) },
        { "condicion", orDash(venta.condicionPago) },
        { "cobro", orDash(venta.estadoCobro) },
        { "total", toStd(clientes::money(venta.total)) },
        { "saldo", toStd(clientes::money(venta.saldoPendiente)) },
        { "fecha", toStd(fecha(venta)) },
        { "cobrable", ventas_cliente::cobrable(venta) },
        { "cobrar", toStd(ventas_cliente::cobrarTooltip(venta)) },
    };
}

Json pagina(const Json &body)
{
    return ventas_cliente::pagina(body, fila);
}

} // namespace ventas_producto
