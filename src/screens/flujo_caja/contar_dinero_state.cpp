/*
 * Keeps a count of lempira notes and coins as the raw text of each quantity field and turns it
 * into amounts. The texts sit in m_qty at the same index as their value in denominaciones(), and
 * the sums parse them afresh on each call, so no cached total can go stale. A refused text counts
 * as 0 in the sums and in result(), so a caller has to ask primeraInvalida() before using a count.
 */
#include "screens/flujo_caja/contar_dinero_state.h"

#include "data/json_cast.h"
#include "data/lenient_money.h"

ContarDineroState::ContarDineroState(const std::optional<ContarDineroResult> &initial)
{
    for (double value : denominaciones()) {
        const qint64 q = initial ? initial->cantidad(ContarDineroResult::denomKey(value)) : 0;
        m_qty.append(QString::number(q));
    }
}

QString ContarDineroState::rowLabel(double value)
{
    return QStringLiteral("L. ") + ContarDineroResult::denomKey(value);
}

QString ContarDineroState::amountText(double amount)
{
    return QStringLiteral("L. ") + lenient_money::twoDecimals(amount);
}

std::optional<qint64> ContarDineroState::cantidadValida(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // Digits only: no sign, no decimals, no grouping.
    for (const QChar c : t) {
        // Compared with '0' and '9' rather than with QChar::isDigit(), which would also accept the
        // digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return parseIntText(t);
}

qint64 ContarDineroState::cantidadDe(const QString &text)
{
    return cantidadValida(text).value_or(0);
}

QString ContarDineroState::cantidadError(const QString &text)
{
    return cantidadValida(text) ? QString() : QStringLiteral("La cantidad debe ser un número entero de 0 o más.");
}

std::optional<int> ContarDineroState::primeraInvalida() const
{
    for (int i = 0; i < m_qty.size(); ++i) {
        if (!cantidadValida(m_qty[i]))
            return i;
    }
    return std::nullopt;
}

void ContarDineroState::setQtyText(int index, const QString &text)
{
    if (index >= 0 && index < m_qty.size())
        m_qty[index] = text;
}

double ContarDineroState::rowAmount(int index) const
{
    // Both lookups use QList::value(), so an index out of range gives 0 instead of failing; "12"
    // in the 0.50 row gives 6.00.
    return double(cantidad(index)) * denominaciones().value(index);
}

double ContarDineroState::total() const
{
    double sum = 0.0;
    for (int i = 0; i < m_qty.size(); ++i)
        sum += rowAmount(i);
    return sum;
}

double ContarDineroState::totalUsado() const
{
    // Only blank text falls back to the sum: a typed "0" over a count of 500 gives 0.
    return hasManual() ? lenient_money::parseText(m_manual) : total();
}

void ContarDineroState::limpiar(bool manualToo)
{
    for (QString &q : m_qty)
        q = QStringLiteral("0");
    if (manualToo)
        m_manual.clear();
}

ContarDineroResult ContarDineroState::result(double total) const
{
    ContarDineroResult r;
    r.total = total;
    for (int i = 0; i < m_qty.size(); ++i)
        r.cantidades.append({ ContarDineroResult::denomKey(denominaciones().value(i)), cantidad(i) });
    return r;
}
