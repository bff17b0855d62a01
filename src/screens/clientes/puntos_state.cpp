/*
 * Turns typed or received text into settings values and back into display text, with no widget
 * involved. Typed text passes through normalised() both for the example and for a save, so both
 * read a number alike. The example treats unreadable text as 0, whereas buildSave() reports it as
 * an error.
 */
#include "screens/clientes/puntos_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace puntos {

namespace {

    // Turns " 0,05 " into "0.05". Every comma becomes a point, so there are no thousands
    // separators: "1,000" becomes "1.000".
    QString normalised(const QString &text)
    {
        QString t = text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t;
    }

    // Rounds first and looks at the sign afterwards: -0.001 with two decimals gives "-0.00", where
    // nothing but zeros remains, so the minus goes; "-0.01" keeps its own.
    QString fixed(double value, int decimals)
    {
        QString text = QString::number(value, 'f', decimals);
        // -0.00 reads as 0.00.
        if (text.startsWith(QLatin1Char('-'))
            && QString(text).remove(QLatin1Char('-')).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
            text.remove(0, 1);
        return text;
    }

} // namespace

double numberOf(const QString &text)
{
    return parseDoubleText(normalised(text)).value_or(0.0);
}

Record readReply(const Json &reply)
{
    Json record = Json::object();
    if (reply.is_object()) {
        record = reply;
    } else if (reply.is_array() && !reply.empty() && reply.front().is_object()) {
        // Later elements are ignored. An empty list does not get here; it is not null either, so
        // it ends in the error below.
        record = reply.front();
    } else if (!reply.is_null()) {
        throw DataError(QStringLiteral("la configuración no es un objeto: ") + jsonToText(reply));
    }
    Record r;
    const Json &id = valueAt(record, "id");
    // Accepts the id as a JSON integer or as text; anything unreadable becomes 0, the id of
    // settings not yet stored.
    r.id = id.is_number_integer() ? id.get<qint64>() : parseIntText(readString(id)).value_or(0);
    r.valorPunto = readString(valueAt(record, "valor_punto"));
    r.factorAcumulacion = readString(valueAt(record, "factor_acumulacion"));
    return r;
}

QString Example::factorText() const
{
    // Rounding affects the display only: a factor of 0.012 shows as "0.01", yet 500 still earns
    // 6.0 points.
    return fixed(factor, 2);
}
QString Example::valorText() const
{
    return QStringLiteral("L. ") + fixed(valorPunto, 2);
}
QString Example::montoText() const
{
    return QStringLiteral("L. ") + fixed(monto, 2);
}
QString Example::puntosText() const
{
    return fixed(puntos(), 1) + QStringLiteral(" puntos");
}
QString Example::descuentoText() const
{
    return QStringLiteral("L. ") + fixed(descuento(), 2);
}

QStringList Example::calculo() const
{
    return { QStringLiteral("Cálculo:"),
        QStringLiteral("• ") + montoText() + QStringLiteral(" × ") + factorText() + QStringLiteral(" = ")
            + puntosText(),
        QStringLiteral("• ") + puntosText() + QStringLiteral(" × ") + valorText() + QStringLiteral(" = ")
            + descuentoText() + QStringLiteral(" de descuento") };
}

Example example(const QString &valorPunto, const QString &factor, const QString &monto)
{
    return Example { numberOf(factor), numberOf(valorPunto), numberOf(monto) };
}

Save buildSave(const QString &valorPunto, const QString &factor)
{
    Save save;
    const QString message = QStringLiteral("Ingrese un número mayor o igual a 0");
    const QString valor = normalised(valorPunto);
    const QString fact = normalised(factor);
    const auto check = [&](const QString &key, const QString &text) {
        const auto n = parseDoubleText(text);
        // Zero is accepted here, although Example::complete() needs more than zero.
        if (!n || *n < 0)
            save.errors.append({ key, message });
    };
    check(QStringLiteral("factor_acumulacion"), fact);
    check(QStringLiteral("valor_punto"), valor);
    // Built even when there are errors, so callers must check those first. The values travel as
    // text, which keeps the digits as typed.
    save.body = Json { { "valor_punto", toStd(valor) }, { "factor_acumulacion", toStd(fact) } };
    return save;
}

} // namespace puntos
