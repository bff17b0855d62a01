/*
 * Turns the reply of the balance report into lists of rows, and each row into text ready for
 * display. readReporte sorts the reply into a Reporte and drops entries of the wrong shape, so the
 * functions after it can expect objects. Those look up fields by key and put a dash, a zero or
 * "N/D" where one is missing. No function keeps state between calls, but the header and text
 * functions of each table are tied by column order and must change together.
 */
#include "screens/reportes/balance_ingredientes_state.h"

#include "data/formatters.h"
#include "data/json_cast.h"

#include <cmath>

namespace balance_ingredientes {

namespace {

    // Only a null value is replaced by the fallback; an empty text from the backend stays empty.
    QString biTextOr(const Json &row, std::string_view key, const QString &missing)
    {
        const Json &value = valueAt(row, key);
        return value.is_null() ? missing : readString(value);
    }

    // Keeps the object entries in their order: [{"id": 1}, 5, null] yields one entry. Anything but
    // an array yields an empty list, which callers cannot tell from a list that was empty.
    QList<Json> biObjects(const Json &reply, std::string_view key)
    {
        QList<Json> out;
        const Json &list = valueAt(reply, key);
        if (!list.is_array())
            return out;
        for (const Json &entry : list) {
            if (entry.is_object())
                out.append(entry);
        }
        return out;
    }

} // namespace

// Accepts a figure sent as number or as text. Text that parseDoubleText rejects counts as 0, as do
// null, booleans, arrays and objects.
double toDouble(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return parseDoubleText(QString::fromStdString(value.get<std::string>())).value_or(0.0);
    return 0.0;
}

qint64 toInt(const Json &value)
{
    // Tested before the general number case, so a whole number never passes through a double,
    // which cannot hold every integer above 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double d = value.get<double>();
        // 7.9 becomes 7 and -7.9 becomes -7. Infinity and NaN have no integer value, and
        // converting them would be undefined, hence the test.
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    if (value.is_string())
        return parseIntText(QString::fromStdString(value.get<std::string>())).value_or(0);
    return 0;
}

QString qty(const Json &value)
{
    return Formatters::formatNumber(toDouble(value), QStringLiteral("0.00"));
}

QString money(double amount)
{
    // The en_US grouping with its two marks swapped.
    QString grouped = Formatters::formatNumber(amount, QStringLiteral("#,##0.00"));
    // One pass with else-if, so a comma just turned into a point is not turned back, as two
    // replacements in a row would do. 1234.5 arrives as "1,234.50" and leaves as "1.234,50".
    for (QChar &c : grouped) {
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        else if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
    }
    // The no-break space keeps the amount and its currency mark on the same line.
    return grouped + QChar(0x00A0) + QStringLiteral("L. ");
}

QString cobertura(const Json &value)
{
    // Null is kept apart from zero: null reads "N/D", while 0 reads "0.0 días".
    if (value.is_null())
        return QStringLiteral("N/D");
    return Formatters::formatNumber(toDouble(value), QStringLiteral("0.0")) + QStringLiteral(" días");
}

bool bajoStock(const Json &row)
{
    const Json &value = valueAt(row, "bajo_stock");
    // The type is tested first because get<bool> throws on other types. A 1 or the text "true"
    // does not mark the row.
    return value.is_boolean() && value.get<bool>();
}

Reporte readReporte(const Json &reply)
{
    Reporte r;
    const Json &resumen = valueAt(reply, "resumen");
    // Otherwise r.resumen keeps its default empty object, so the summary can still look up its
    // keys.
    if (resumen.is_object())
        r.resumen = resumen;
    r.ingredientes = biObjects(reply, "ingredientes");
    r.productos = biObjects(reply, "productos");
    r.sucursales = biObjects(reply, "sucursales_disponibles");
    return r;
}

// The order is fixed: the screen pairs these entries by index with its icons and value labels. The
// two counts go through toInt, the two quantities through qty.
QList<Resumen> resumen(const Json &resumen)
{
    return {
        { QStringLiteral("Ingredientes monitoreados"),
            QString::number(toInt(valueAt(resumen, "ingredientes_monitoreados"))) },
        { QStringLiteral("Ingredientes bajo stock"),
            QString::number(toInt(valueAt(resumen, "ingredientes_bajo_stock"))) },
        { QStringLiteral("Sugerido comprar/producir"), qty(valueAt(resumen, "compra_produccion_sugerida")) },
        { QStringLiteral("Productos vendidos"), qty(valueAt(resumen, "cantidad_total_productos_vendidos")) },
    };
}

QStringList ingredienteHeaders()
{
    return { QStringLiteral("Sucursal"), QStringLiteral("Ingrediente"), QStringLiteral("Consumido"),
        QStringLiteral("Promedio/día"), QStringLiteral("Actual"), QStringLiteral("Umbral"), QStringLiteral("Sugerido"),
        QStringLiteral("Cobertura") };
}

// Entry i belongs under header i. The unit is attached to the consumed quantity alone; the other
// figures stand bare.
QStringList ingredienteTexts(const Json &row)
{
    return { biTextOr(row, "sucursal", QStringLiteral("-")), biTextOr(row, "ingrediente", QStringLiteral("-")),
        qty(valueAt(row, "consumido_periodo")) + QLatin1Char(' ') + biTextOr(row, "unidad", QString()),
        qty(valueAt(row, "promedio_consumo_diario")), qty(valueAt(row, "existencias_actuales")),
        qty(valueAt(row, "stock_minimo")), qty(valueAt(row, "faltante_siguiente_dia")),
        cobertura(valueAt(row, "cobertura_dias")) };
}

QStringList productoHeaders()
{
    return { QStringLiteral("Sucursal"), QStringLiteral("Producto"), QStringLiteral("Cantidad vendida"),
        QStringLiteral("Total vendido") };
}

QStringList productoTexts(const Json &row)
{
    return { biTextOr(row, "sucursal", QStringLiteral("-")), biTextOr(row, "producto", QStringLiteral("-")),
        qty(valueAt(row, "cantidad_vendida")), money(toDouble(valueAt(row, "total_vendido"))) };
}

QList<Json> alertas(const QList<Json> &ingredientes)
{
    QList<Json> out;
    for (const Json &row : ingredientes) {
        // The limit is tested before a row is added, so of 15 low-stock rows the first 12 are
        // returned, in the order received, and the search stops there.
        if (out.size() == maxAlertas)
            break;
        if (bajoStock(row))
            out.append(row);
    }
    return out;
}

// The ingredient must stay first: the screen shows entry 0 in bold and joins the rest below it.
QStringList alertaLines(const Json &row)
{
    return { biTextOr(row, "ingrediente", QStringLiteral("-")),
        biTextOr(row, "sucursal", QStringLiteral("Sin sucursal")) + QStringLiteral(" | Stock actual: ")
            + qty(valueAt(row, "existencias_actuales")) + QLatin1Char(' ') + biTextOr(row, "unidad", QString()),
        QStringLiteral("Umbral siguiente día: ") + qty(valueAt(row, "stock_minimo")) + QStringLiteral(" | Sugerido: ")
            + qty(valueAt(row, "faltante_siguiente_dia")) };
}

// Given as text because the screen compares it with m_sucursal, which is also text, when it
// restores the selection.
QString sucursalValue(const Json &sucursal)
{
    return readString(valueAt(sucursal, "id"));
}

QString sucursalLabel(const Json &sucursal)
{
    return biTextOr(sucursal, "nombre", QStringLiteral("-"));
}

} // namespace balance_ingredientes
