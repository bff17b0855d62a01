// A product brand. Only its id is strict; a brand without a name reads as
// the empty name rather than failing the product that carries it.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

struct Marca {
    qint64 id = 0;
    QString nombre;
    std::optional<QString> descripcion;

    // FormatFailure when "id" is absent or its text is no whole number;
    // TypeFailure when the value is not an object.
    static Marca fromJson(const Json &map);
    // {"id", "nombre", "descripcion"}, the description null when none.
    Json toJson() const;
};
