/*
 * Turns a customer record and its sales into the texts and rows on show, with no state besides the
 * constant filter list. fila() hands the text from fecha() to the shared sales row, and pagina()
 * applies a row function, fila() by default, to the sales of a reply.
 */
#include "screens/clientes/ventas_cliente_state.h"

#include "data/json_cast.h"
#include "screens/common/record_texts.h"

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
    // busqueda() has already trimmed the name, so one made only of spaces falls back too: id 7
    // gives "Cliente #7".
    if (c.nombre.isEmpty())
        c.nombre = QStringLiteral("Cliente #") + QString::number(id);
    c.saldo = QStringLiteral("Saldo: ") + record_texts::money(record_texts::amountOf(valueAt(cliente, "saldo")));
    c.credito = QStringLiteral("Crédito: ") + record_texts::money(record_texts::amountOf(valueAt(cliente, "credito")));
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

QString fecha(const Venta &venta)
{
    // Only an absent date falls back to updatedAt; one that is present but invalid ends as "-".
    const std::optional<QDateTime> &when = venta.fecha ? venta.fecha : venta.updatedAt;
    if (!when || !when->isValid())
        return QStringLiteral("-");
    return when->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

Json fila(const Venta &venta)
{
    return ventas_registro::fila(venta, fecha(venta), /*conCliente=*/false);
}

Json pagina(const Json &body, Json (*row)(const Venta &))
{
    return ventas_registro::pagina(body, row);
}

} // namespace ventas_cliente
