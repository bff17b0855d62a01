/*
 * Turns a stored sale into the data its two corrections need, with plain functions that share no
 * state. For a reversal, reversalCart picks the cart out of the sale and toVariant converts its
 * values for navigation. For an adjustment, pagoObjects extracts the payments, ajusteRefusal
 * decides whether they may be edited, ajusteRows makes editable texts of them and ajusteBody turns
 * the edited texts into the request. The refusal check has to come before the rows are edited,
 * because ajusteBody does not check the method again.
 */
#include "screens/ventas/factura_corrections.h"

#include "data/json_cast.h"
#include "documents/sale_presentation.h"

#include <QVariantList>

#include <cmath>

namespace factura_corrections {

namespace {

    QString twoDecimals(double value)
    {
        // Fixed notation with a dot whatever the locale, so 1234.5 becomes "1234.50", which
        // parseMonto can read back.
        return QString::number(value, 'f', 2);
    }

} // namespace

QString reversalNotas(const QString &motivo)
{
    // A reason made of spaces alone counts as none and gets the default text.
    const QString trimmed = motivo.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Reversión de venta por administrador") : trimmed;
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QVariant();
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<qint64>());
    // Kept apart from signed integers so that values above the signed 64-bit maximum do not wrap.
    // The JSON parser gives non-negative integers this type, so a parsed 12 arrives as qulonglong
    // and -12 as qlonglong.
    case Json::value_t::number_unsigned:
        return QVariant::fromValue<qulonglong>(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::array: {
        QVariantList list;
        for (const Json &item : value)
            list.append(toVariant(item));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    case Json::value_t::binary:
        break;
    }
    return QVariant();
}

QVariantMap reversalCart(const Json &venta)
{
    QVariantList items;
    const Json &detalles = valueAt(venta, "detalles");
    if (detalles.is_array()) {
        for (const Json &line : detalles) {
            // A line without a product cannot be put back in the cart, so it is left out while the
            // rest are kept. "items" is present even when no line qualifies.
            if (!line.is_object() || valueAt(line, "producto_id").is_null())
                continue;
            QVariantMap item;
            item.insert(QStringLiteral("producto_id"), toVariant(valueAt(line, "producto_id")));
            item.insert(QStringLiteral("cantidad"), toVariant(valueAt(line, "cantidad")));
            item.insert(QStringLiteral("precio"), toVariant(valueAt(line, "precio")));
            items.append(item);
        }
    }
    QVariantMap cart;
    cart.insert(QStringLiteral("cliente_id"), toVariant(valueAt(venta, "cliente_id")));
    cart.insert(QStringLiteral("items"), items);
    return cart;
}

QStringList metodoChoices()
{
    return { QStringLiteral("Efectivo"), QStringLiteral("Tarjeta"), QStringLiteral("Transferencia"),
        QStringLiteral("RarerAzo") };
}

Json pagoObjects(const Json &venta)
{
    // Started as an explicit array because a default Json is null, and a sale without payments
    // must still give an empty list.
    Json out = Json::array();
    const Json &pagos = valueAt(venta, "pagos");
    if (!pagos.is_array())
        return out;
    for (const Json &pago : pagos) {
        if (pago.is_object())
            out.push_back(pago);
    }
    return out;
}

std::optional<QString> metodoChoice(const QString &metodo)
{
    // The result is the spelling of the choice, not the stored one, so later exact comparisons
    // with "Efectivo" hold.
    const QString wanted = metodo.trimmed();
    for (const QString &choice : metodoChoices()) {
        if (choice.compare(wanted, Qt::CaseInsensitive) == 0)
            return choice;
    }
    return std::nullopt;
}

std::optional<QString> ajusteRefusal(const Json &pagosObjects)
{
    if (!pagosObjects.is_array() || pagosObjects.empty())
        return QStringLiteral("No hay pagos para ajustar");
    // Balance and points payments are settled by the backend against the
    // customer's account, however the method was written.
    for (const Json &pago : pagosObjects) {
        const QString metodo = readString(valueAt(pago, "metodo")).trimmed();
        if (metodo.compare(QLatin1String("Saldo"), Qt::CaseInsensitive) == 0
            || metodo.compare(QLatin1String("Puntos"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("El ajuste no está disponible para pagos con Saldo/Puntos");
    }
    // A second pass, run after the whole list has been searched for Saldo and Puntos. Those two
    // are not among the choices either, so a single pass could report them as unknown methods.
    // With "Cheque" first and "Saldo" second, the answer is the Saldo/Puntos message and not the
    // one about payment #1.
    qsizetype number = 0;
    for (const Json &pago : pagosObjects) {
        ++number;
        if (!metodoChoice(readString(valueAt(pago, "metodo"))))
            return QStringLiteral("El pago #") + QString::number(number)
                + QStringLiteral(" tiene un método de pago desconocido y no se puede ajustar");
    }
    return std::nullopt;
}

QList<AjusteRow> ajusteRows(const Json &pagosObjects)
{
    QList<AjusteRow> rows;
    for (const Json &pago : pagosObjects) {
        AjusteRow row;
        row.id = valueAt(pago, "id");
        const QString metodo = readString(valueAt(pago, "metodo"));
        row.metodo = metodoChoice(metodo).value_or(metodo);
        row.monto = twoDecimals(venta_doc::toDouble(valueAt(pago, "monto")));
        row.montoEntregado = twoDecimals(venta_doc::toDouble(valueAt(pago, "monto_entregado")));
        row.referencia = readString(valueAt(pago, "referencia"));
        rows.append(row);
    }
    return rows;
}

std::optional<double> parseMonto(const QString &text)
{
    QString normalised = text;
    // "12,50" reads as 12.5, but a thousands mark is not understood: "1,234.50" becomes "1.234.50"
    // and gives none.
    normalised.replace(u',', u'.');
    bool ok = false;
    const double value = normalised.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::variant<Json, QString> ajusteBody(const QList<AjusteRow> &rows)
{
    Json pagos = Json::array();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AjusteRow &row = rows.at(i);
        // Messages count payments from 1, as ajusteRefusal does.
        const QString number = QString::number(i + 1);
        const std::optional<double> monto = parseMonto(row.monto);
        if (!monto || *monto <= 0)
            return QStringLiteral("Monto inválido en el pago #") + number;
        Json pago = Json::object();
        pago["id"] = row.id;
        pago["metodo"] = row.metodo.toStdString();
        pago["monto"] = *monto;
        if (row.metodo == QLatin1String("Efectivo")) {
            // An empty or unreadable delivered amount is taken as the exact amount, so it does not
            // fail the row.
            const double entregado = parseMonto(row.montoEntregado).value_or(*monto);
            // The small margin absorbs floating-point error without hiding a missing cent: for
            // 100.00, a delivered 99.99 gives 99.99001 and is refused.
            if (entregado + 0.00001 < *monto)
                return QStringLiteral("El monto entregado no puede ser menor al monto (#") + number + u')';
            pago["monto_entregado"] = entregado;
        } else {
            // Here the delivered amount is left out of the request, and a blank reference is
            // omitted instead of being sent as empty text.
            const QString referencia = row.referencia.trimmed();
            if (!referencia.isEmpty())
                pago["referencia"] = referencia.toStdString();
        }
        pagos.push_back(std::move(pago));
    }
    // The inner braces are read as a key and its value, which makes an object and not a nested
    // array.
    return Json { { "pagos", pagos } };
}

} // namespace factura_corrections
