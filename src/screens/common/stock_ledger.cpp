/*
 * Checks a ledger reply, works out the stock after each movement and formats quantities and dates.
 * read() rejects parts of the wrong kind and fills the missing ones with empty defaults; its
 * stocks and rows have the form walk() takes. walk() matches the two through stockKey() and
 * rowKey(), which share keyOf() so that one branch gets the same key on both sides.
 */
#include "screens/common/stock_ledger.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"

#include <QHash>

#include <cmath>

namespace stock_ledger {

QString plainQty(double value)
{
    // The bound keeps the cast within qint64. 12.0 gives "12" and 12.5 gives "12.50"; whole values
    // from 1e15 on take the two-decimal form.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

QString qty(const Json &value)
{
    return plainQty(readDouble(value).value_or(0));
}

QString fecha(const Json &value)
{
    const QString text = readString(value);
    if (text.trimmed().isEmpty())
        return QStringLiteral("-");
    const std::optional<QDateTime> moment = parseBackendDateTime(text, ZoneLess::Local);
    if (!moment)
        return text;
    return formatDateTimeHondurasDMYHM(*moment);
}

namespace {

    QString keyOf(const Json &name, const Json &id)
    {
        const QString trimmed = readString(name).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
        const QString own = readString(id);
        return own.isEmpty() ? QStringLiteral("sin-sucursal") : own;
    }

} // namespace

QString stockKey(const Json &entry)
{
    const Json &sucursal = valueAt(entry, "sucursal");
    // A "sucursal" that is no object counts as no name, so the key comes from "sucursal_id".
    return keyOf(sucursal.is_object() ? valueAt(sucursal, "nombre") : Json(), valueAt(entry, "sucursal_id"));
}

QString rowKey(const Json &row)
{
    return keyOf(valueAt(row, "sucursal"), valueAt(row, "sucursal_id"));
}

QList<Json> walk(const Json &branchStocks, const Json &rows)
{
    QHash<QString, double> stock;
    if (branchStocks.is_array()) {
        for (const Json &entry : branchStocks) {
            // When two entries share a key, the last one replaces the earlier stock.
            if (entry.is_object())
                stock.insert(stockKey(entry), readDouble(valueAt(entry, "existencias")).value_or(0));
        }
    }
    QList<Json> prepared;
    if (!rows.is_array())
        return prepared;
    for (const Json &row : rows) {
        if (!row.is_object())
            continue;
        Json copy = row;
        const QString key = rowKey(row);
        // A branch without a stock entry starts at 0, so its older rows can show negative stock.
        const double running = stock.value(key, 0);
        const double entrada = readDouble(valueAt(row, "entrada")).value_or(0);
        const double salida = readDouble(valueAt(row, "salida")).value_or(0);
        copy["stock_resultante"] = running;
        // Undoes this movement to get the stock before it, which is what the next older row left.
        // From a stock of 10, a newest row with entrada 3 shows 10 and leaves 7; an older row with
        // salida 2 then shows 7 and leaves 9. Rows in any other order would give wrong figures.
        stock.insert(key, running - (entrada - salida));
        prepared.append(std::move(copy));
    }
    return prepared;
}

QString stockActualTexto(const Json &entries, const std::optional<QString> &branch)
{
    if (!branch || branch->isEmpty())
        return QStringLiteral("-");
    if (entries.is_array()) {
        for (const Json &entry : entries) {
            // Compares the id's text, not the branch key that walk() uses; the first match wins.
            if (readString(valueAt(entry, "sucursal_id")) == *branch)
                return qty(valueAt(entry, "existencias"));
        }
    }
    return QStringLiteral("0");
}

std::optional<double> cantidadAjuste(const QString &text)
{
    const std::optional<double> value = parseDoubleText(text.trimmed());
    // Written as a negated test so that NaN is refused along with zero and negatives.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

namespace {

    void checkReply(bool ok)
    {
        if (!ok)
            throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    }

} // namespace

QString movimientosFact(const Json &resumen)
{
    const Json &total = valueAt(resumen, "total_movimientos");
    return QStringLiteral("Movimientos: ") + (total.is_null() ? QStringLiteral("0") : readString(total));
}

Reply read(const Json &reply, const char *recordKey, const char *stocksKey, bool rowsAreMaps)
{
    const Json &record = valueAt(reply, recordKey);
    const Json &resumen = valueAt(reply, "resumen");
    const Json &data = valueAt(reply, "data");
    checkReply(record.is_null() || record.is_object());
    checkReply(resumen.is_null() || resumen.is_object());
    checkReply(data.is_null() || data.is_array());
    // Without `rowsAreMaps` other kinds of row pass here, and walk() skips them.
    if (rowsAreMaps && data.is_array()) {
        for (const Json &row : data)
            checkReply(row.is_object());
    }
    const Json &stocks = valueAt(record, stocksKey);
    checkReply(stocks.is_null() || stocks.is_array());
    // Filled only after the checks, so a bad reply throws before anything is copied; a null record
    // stays nullopt.
    Reply out;
    if (record.is_object())
        out.record = record;
    if (resumen.is_object())
        out.resumen = resumen;
    if (data.is_array())
        out.rows = data;
    if (stocks.is_array())
        out.stocks = stocks;
    return out;
}

} // namespace stock_ledger
