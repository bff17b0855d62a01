/*
 * Works out the figures of a cash reconciliation from a backend reply, a typed amount and the last
 * count by denomination. The results are computed on demand from those three inputs, so the
 * setters can be called in any order. sections() and efectivoEsperado() read the reply through
 * resumen(), which always yields an object; cuadra() and impresion() build on the expected and
 * counted amounts.
 */
#include "screens/flujo_caja/conteo_caja_state.h"

#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/lenient_money.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

const QString ConteoCajaState::rechazo = QStringLiteral("Primero registra el conteo para imprimir");
const QString ConteoCajaState::aviso = QStringLiteral("Aviso: el total digitado no coincide con el detalle");

Json ConteoCajaState::resumen() const
{
    // The conditional makes a temporary, and binding it to the const reference keeps it alive
    // until the function returns.
    const Json &value = m_flujo ? valueAt(*m_flujo, "resumen") : Json();
    return value.is_object() ? value : Json::object();
}

QList<ConteoCajaState::Section> ConteoCajaState::sections() const
{
    const Json r = resumen();
    const Json top = m_flujo ? *m_flujo : Json::object();
    // The first summary key present (null counts as missing), else the
    // reply's own key; a blank text reads 0.
    const auto amount = [&](std::initializer_list<std::string_view> keys, std::string_view topKey = {}) {
        // The order of the keys is their priority. For "Total cobrado" that is total_cobrado in
        // the summary, then total_ingresos in the summary, then total_ingresos in the reply
        // itself. A key present with 0 ends the search, so a real zero is not replaced by a later
        // key.
        for (std::string_view key : keys) {
            if (isPresent(r, key))
                return lenient_money::parse(valueAt(r, key));
        }
        // Rows without a reply key of their own read 0 when the summary lacks them.
        return topKey.empty() ? 0.0 : lenient_money::parse(valueAt(top, topKey));
    };
    QList<Section> out;
    out.append(
        { QString(), { { QStringLiteral("Saldo inicial"), lenient_money::parse(valueAt(top, "saldo_inicial")) } } });
    out.append({ QStringLiteral("Cuadre final"),
        { { QStringLiteral("Debe tener en caja"), amount({ "efectivo_esperado" }) } } });
    // Everything appended below this point is for administrators only, so a new row's position
    // decides who sees it.
    if (!m_admin)
        return out;
    out.append({ QStringLiteral("Cobros"),
        { { QStringLiteral("Efectivo"), amount({ "efectivo_total" }, "efectivo_total") },
            { QStringLiteral("Transferencia"), amount({ "transferencia_total" }, "transferencia_total") },
            { QStringLiteral("Tarjeta"), amount({ "tarjeta_total" }, "tarjeta_total") },
            { QStringLiteral("Total cobrado"), amount({ "total_cobrado", "total_ingresos" }, "total_ingresos") } } });
    out.append({ QStringLiteral("Ventas (referencia)"),
        { { QStringLiteral("Total ventas"), amount({ "total_ventas", "ventas_total" }) },
            { QStringLiteral("Ventas contado"), amount({ "ventas_contado_total" }) },
            { QStringLiteral("Ventas credito"), amount({ "ventas_credito_total" }) } } });
    out.append({ QStringLiteral("Egresos (si aplica)"),
        { { QStringLiteral("Gastos"), amount({ "gastos_total", "total_gastos" }) },
            { QStringLiteral("Gastos efectivo"), amount({ "gastos_efectivo_total", "gastos_efectivo" }) },
            { QStringLiteral("Compras"), amount({ "compras_total", "total_compras" }) },
            { QStringLiteral("Compras efectivo"), amount({ "compras_efectivo_total", "compras_efectivo" }) } } });
    return out;
}

double ConteoCajaState::efectivoEsperado() const
{
    return lenient_money::parse(valueAt(resumen(), "efectivo_esperado"));
}

double ConteoCajaState::efectivoContado() const
{
    // Text that is not blank wins even when it reads 0: typing "0" after a count of 1450 gives 0,
    // not 1450.
    if (!m_contado.trimmed().isEmpty())
        return lenient_money::parseText(m_contado);
    return m_ultimo ? m_ultimo->total : 0.0;
}

bool ConteoCajaState::cuadra() const
{
    // Sums of doubles are rarely exact, so a remainder of 0.004 balances while a whole cent, 0.01,
    // does not.
    return std::abs(diferencia()) < 0.005;
}

ConteoCajaState::Impresion ConteoCajaState::impresion() const
{
    // Refused only when both amounts are zero or less; an expected 800 can be printed with nothing
    // counted.
    if (efectivoContado() <= 0 && efectivoEsperado() <= 0)
        return Impresion::Rechazada;
    // Applies only when an amount is typed and a count exists. Typed 1500 against a count of 1450
    // differs by 50 and warns; with a blank field the counted amount is that total itself.
    if (!m_contado.trimmed().isEmpty() && m_ultimo && std::abs(efectivoContado() - m_ultimo->total) > 0.005)
        return Impresion::ConAviso;
    return Impresion::Directa;
}

QString ConteoCajaState::fmtMoney(double amount)
{
    return QStringLiteral("L. ") + Formatters::formatMoney(amount);
}
