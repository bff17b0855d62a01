// One payment of a sale. Strict: a payment whose method or amount is not of
// its JSON type would put a wrong figure on an invoice, so it fails instead.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

struct Pago {
    QString metodo; // "Efectivo", "Tarjeta", "Transferencia"...
    double monto = 0;
    double montoEntregado = 0;
    std::optional<double> puntos;
    std::optional<QString> referencia;
    std::optional<QString> recibo; // the stored receipt's name or path
    // A receipt picked on this computer, uploaded with the payment; never in JSON.
    std::optional<QString> rutaRecibo;

    // TypeFailure when the value is not an object, "metodo" is not a text,
    // "monto" not a number, or "monto_entregado", "puntos", "referencia",
    // "recibo" are present with another type.
    static Pago fromJson(const Json &json);
    // {"metodo", "monto", "monto_entregado", "puntos" (left out when none),
    // "referencia", "recibo" (null when none)}.
    Json toJson() const;
};
