/*
 * Turns the report's reply into rows and a summary, and those into the text the screen shows, with
 * a fallback for each value that is missing.
 */
#include "screens/saldo_favor/clientes_saldo_favor_state.h"

#include "data/json_cast.h"
#include "data/lenient_money.h"

namespace saldo_favor {

QString fmtMoney(const Json &value)
{
    return QStringLiteral("L. ") + lenient_money::twoDecimals(readDouble(value).value_or(0.0));
}

std::optional<Reporte> readReporte(const Json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    Reporte reporte;
    const Json &data = valueAt(reply, "data");
    // Null leaves the empty default, whereas {"data": {}} ends in nullopt, so a malformed reply is
    // not taken for a report without customers.
    if (!data.is_null()) {
        if (!data.is_array())
            return std::nullopt;
        reporte.rows = data;
    }
    const Json &resumen = valueAt(reply, "resumen");
    if (!resumen.is_null()) {
        if (!resumen.is_object())
            return std::nullopt;
        reporte.resumen = resumen;
    }
    return reporte;
}

QString totalClientes(const Json &resumen)
{
    return cell(resumen, "total_clientes", QStringLiteral("0"));
}

QString totalSaldo(const Json &resumen)
{
    return fmtMoney(valueAt(resumen, "total_saldo_favor"));
}

QString cell(const Json &row, std::string_view key, const QString &missing)
{
    // Only null takes the placeholder: an empty string that is present is passed on as it is, not
    // replaced by "-".
    const Json &value = valueAt(row, key);
    return value.is_null() ? missing : readString(value);
}

QStringList cardLines(const Json &row)
{
    return { QStringLiteral("DNI: ") + cell(row, "dni"), QStringLiteral("Teléfono: ") + cell(row, "telefono"),
        QStringLiteral("Email: ") + cell(row, "email"), QStringLiteral("Tipo: ") + cell(row, "tipo_cliente"),
        QStringLiteral("Crédito: ") + fmtMoney(valueAt(row, "credito")) };
}

} // namespace saldo_favor
