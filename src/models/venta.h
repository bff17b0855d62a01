// One row of the sales list. Loose where the list screens can live with a
// default (ids, amounts, dates), strict where a wrong type means the backend
// sent something else than a sale (texts, the nested customer, branch and
// seller).
#pragma once

#include "data/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct Venta {
    qint64 id = 0;
    QString numeroFactura;
    QString estado; // "Pendiente", "Facturada", "Anulada"
    double total = 0;
    std::optional<QString> condicionPago;
    std::optional<QString> estadoCobro;
    double saldoPendiente = 0;
    std::optional<QDateTime> fecha;
    std::optional<QString> clienteNombre;
    std::optional<QString> sucursalNombre;
    std::optional<QString> vendedorNombre;
    std::optional<QString> notas;
    std::optional<QDateTime> updatedAt;

    // TypeFailure when the value is not an object, "numero_factura", "estado"
    // or "notas" hold a non-text, or "cliente", "sucursal" or "vendedor" is
    // present and not an object or its name is not a text.
    static Venta fromJson(const Json &json);

    // 0 when absent; a number; a text parsed as a decimal number (blanks
    // allowed), 0 when it does not parse; anything else 0.
    static double parseDouble(const Json &value);
    // None when absent; an ISO 8601 text (a "Z" or an offset gives that
    // instant, none gives local time); none for anything else.
    static std::optional<QDateTime> parseDateTime(const Json &value);
};
