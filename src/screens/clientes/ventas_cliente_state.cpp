#include "screens/clientes/ventas_cliente_state.h"

#include "data/json_cast.h"
#include "models/ventas_response.h"
#include "screens/clientes/clientes_state.h"

namespace ventas_cliente {

const QList<Filtro> &filtros()
{
    static const QList<Filtro> list = {
        { QStringLiteral("all"), QStringLiteral("Todas") },
        { QStringLiteral("deuda_pendiente"), QStringLiteral("Deuda pendiente") },
        { QStringLiteral("uso_saldo"), QStringLiteral("Uso de Saldo") },
    };
    return list;
}

Cabecera cabecera(const Json &cliente, qint64 id)
{
    Cabecera c;
    c.nombre = busqueda(cliente);
    if (c.nombre.isEmpty())
        c.nombre = QStringLiteral("Cliente #") + QString::number(id);
    c.saldo = QStringLiteral("Saldo: ") + clientes::money(clientes::amountOf(valueAt(cliente, "saldo")));
    c.credito = QStringLiteral("Crédito: ") + clientes::money(clientes::amountOf(valueAt(cliente, "credito")));
    return c;
}

QString busqueda(const Json &cliente)
{
    return readString(valueAt(cliente, "nombre")).trimmed();
}

QString ventasText(qint64 total)
{
    return QStringLiteral("Ventas: ") + QString::number(total);
}

QString documento(const Venta &venta)
{
    const QString numero = venta.numeroFactura.trimmed();
    return numero.isEmpty() ? QStringLiteral("Recibo") : venta.numeroFactura;
}

QString fecha(const Venta &venta)
{
    const std::optional<QDateTime> &when = venta.fecha ? venta.fecha : venta.updatedAt;
    if (!when || !when->isValid())
        return QStringLiteral("-");
    return when->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

bool cobrable(const Venta &venta)
{
    return venta.estado == QLatin1String("Facturada")
        && venta.condicionPago.value_or(QString()) == QLatin1String("Credito") && venta.saldoPendiente > 0;
}

QString cobrarTooltip(const Venta &venta)
{
    return QStringLiteral("Cobrar (saldo: ") + clientes::money(venta.saldoPendiente) + QLatin1Char(')');
}

Json fila(const Venta &venta)
{
    const auto orDash = [](const std::optional<QString> &text) {
        return toStd(text && !text->isEmpty() ? *text : QStringLiteral("-"));
    };
    const QString doc = documento(venta);
    return Json {
        { "id", venta.id },
        { "titulo", toStd(QStringLiteral("Venta #") + QString::number(venta.id) + QStringLiteral(" · ") + doc) },
        { "documento", toStd(doc) },
        { "estado", toStd(venta.estado) },
        { "condicion", orDash(venta.condicionPago) },
        { "cobro", orDash(venta.estadoCobro) },
        { "total", toStd(clientes::money(venta.total)) },
        { "saldo", toStd(clientes::money(venta.saldoPendiente)) },
        { "fecha", toStd(fecha(venta)) },
        { "cobrable", cobrable(venta) },
        { "cobrar", toStd(cobrarTooltip(venta)) },
    };
}

Json pagina(const Json &body, Json (*row)(const Venta &))
{
    const VentasResponse page = VentasResponse::fromJson(body);
    Json rows = Json::array();
    for (const Venta &v : page.ventas)
        rows.push_back(row(v));
    return Json { { "data", std::move(rows) },
        { "meta", { { "current_page", page.currentPage }, { "last_page", page.lastPage }, { "total", page.total } } } };
}

} // namespace ventas_cliente
