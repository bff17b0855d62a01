// Products for the point-of-sale tests: "P<id>" at one price (wholesale the
// same), with one tax "ISV <rate>%" when a rate is given.
#pragma once

#include "models/producto.h"

#include <optional>

inline Producto product(qint64 id, double precio, std::optional<double> rate = std::nullopt,
    std::optional<bool> activo = true, qint64 taxId = 1)
{
    Producto p;
    p.id = id;
    p.nombre = QStringLiteral("P%1").arg(id);
    p.precio = precio;
    p.precioMayorista = precio;
    if (rate) {
        Impuesto tax;
        tax.id = taxId;
        tax.nombre = QStringLiteral("ISV %1%").arg(*rate);
        tax.porcentaje = *rate;
        tax.activo = activo;
        p.impuestos = tax;
    }
    return p;
}
