// An opening or closing balance as the cashier typed it, read by the one
// lenient money reader, so that the amount sent and the amount printed are
// the same: a blank field stands for "0"; a readable text is sent with two
// decimals ("1,500.00" goes as "1500.00"); an unreadable one is refused
// under the field and nothing is sent.
#pragma once

#include <QString>

#include <cmath>
#include <optional>

namespace saldo_caja {

inline const QString noValido = QStringLiteral("Ingrese un monto válido (por ejemplo 1500.00)");

struct Lectura {
    std::optional<double> monto; // none when unreadable
    QString texto; // what is sent: "0" for a blank field, else two decimals
    std::optional<QString> error; // said under the field
    bool vacio = false;
    // Nothing counted: a blank field or an amount that is 0.00.
    bool esCero() const { return vacio || (monto && std::abs(*monto) < 0.005); }
};

Lectura leer(const QString &typed);

// "L. 1500.00": the amount as the plain ticket prints it (0 when unreadable).
QString ticketMoney(const QString &typed);

} // namespace saldo_caja
