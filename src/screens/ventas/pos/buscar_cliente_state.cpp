/*
 * Decides by plain text comparison which customers a query finds and how the second line of each
 * one reads, with no state between calls.
 */
#include "screens/ventas/pos/buscar_cliente_state.h"

namespace pos_clientes {

bool matches(const QString &query, const Cliente &cliente)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    // A missing RTN or phone counts as empty text, which cannot contain a query that is not empty.
    return cliente.nombre.toLower().contains(q) || cliente.rtn.value_or(QString()).toLower().contains(q)
        || cliente.telefono.value_or(QString()).toLower().contains(q);
}

QList<Cliente> filter(const QList<Cliente> &clientes, const QString &query)
{
    QList<Cliente> out;
    for (const Cliente &cliente : clientes) {
        if (matches(query, cliente))
            out.append(cliente);
    }
    return out;
}

QString subtitle(const Cliente &cliente)
{
    // A blank RTN falls through to the phone: " " with phone "9988" gives "Tel: 9988".
    const QString rtn = cliente.rtn.value_or(QString()).trimmed();
    if (!rtn.isEmpty())
        return QStringLiteral("RTN: ") + rtn;
    const QString telefono = cliente.telefono.value_or(QString()).trimmed();
    if (!telefono.isEmpty())
        return QStringLiteral("Tel: ") + telefono;
    return QString();
}

} // namespace pos_clientes
