// The rules of the two corrections the invoice view offers for a stored
// sale: the administrator's reversal, which reopens the sale's cart in the
// point of sale, and the adjustment of its recorded payments. Kept apart
// from the dialogs so that every rule is proved without a window.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace factura_corrections {

// The reason sent when the administrator gives none.
QString reversalNotas(const QString &motivo);

// The extra map of the navigation to "/ventas/pos": "cliente_id" as
// received (an invalid QVariant when absent or null) and "items", one map
// per line with a non-null "producto_id": "producto_id", "cantidad",
// "precio", copied as received.
QVariantMap reversalCart(const Json &venta);

// A JSON value as the navigation's QVariant: integers as qlonglong, null
// as an invalid QVariant, objects and lists as maps and lists.
QVariant toVariant(const Json &value);

// The method choices of the adjustment, in order.
QStringList metodoChoices();

// One row of the adjustment dialog with its three texts.
struct AjusteRow {
    Json id;
    QString metodo;
    QString monto;
    QString montoEntregado;
    QString referencia;
};

// The choice a stored method names, compared trimmed and in any case
// ("tarjeta " is "Tarjeta"); none for a method outside the choices.
std::optional<QString> metodoChoice(const QString &metodo);

// Why the adjustment cannot start; none when the rows can be edited.
// Payments are the objects of the sale's "pagos". A balance or points
// payment ("Saldo", "puntos", in any case) blocks it, and so does a payment
// whose method is none of the choices: saving would rename it.
std::optional<QString> ajusteRefusal(const Json &pagosObjects);

// The objects of the sale's "pagos" list, copied; an empty list when the
// value is absent or not a list.
Json pagoObjects(const Json &venta);

// The initial rows: the method as its choice (metodoChoice), or as stored
// when it is none (ajusteRefusal keeps such rows from being edited);
// amounts with two decimals.
QList<AjusteRow> ajusteRows(const Json &pagosObjects);

// A decimal typed with "," or "." as the mark; none when it does not read
// (or is not a finite number).
std::optional<double> parseMonto(const QString &text);

// The request body {"pagos": [...]}, or the message of the first row that
// fails.
std::variant<Json, QString> ajusteBody(const QList<AjusteRow> &rows);

} // namespace factura_corrections
