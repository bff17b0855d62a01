// A tax with its rate, read with the product's tolerant readers: it never
// fails on an odd value, so a product with a half-filled tax still loads.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

struct Impuesto {
    qint64 id = 0;
    std::optional<QString> nombre;
    double porcentaje = 0; // the rate as a percentage
    std::optional<bool> activo; // only a JSON boolean is taken

    // The rate is the first present of "porcentaje", "tasa" and "valor".
    // TypeFailure only when the value is not an object.
    static Impuesto fromJson(const Json &map);
    // "id", "nombre" (only when known), "porcentaje", "activo" (only when known).
    Json toJson() const;
};
