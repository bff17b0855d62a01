/*
 * Reads a typed balance into the amount, the text to send and the error for its field, and formats
 * one for the ticket.
 */
#include "screens/flujo_caja/saldo_caja.h"

#include "data/lenient_money.h"

namespace saldo_caja {

Lectura leer(const QString &typed)
{
    Lectura l;
    if (typed.trimmed().isEmpty()) {
        l.vacio = true;
        l.monto = 0.0;
        l.texto = QStringLiteral("0");
        return l;
    }
    l.monto = lenient_money::readText(typed);
    // Here texto stays empty and monto has no value, so check error before using either.
    if (!l.monto) {
        l.error = noValido;
        return l;
    }
    l.texto = lenient_money::twoDecimals(*l.monto);
    return l;
}

QString ticketMoney(const QString &typed)
{
    return QStringLiteral("L. ") + lenient_money::twoDecimals(lenient_money::parseText(typed));
}

} // namespace saldo_caja
