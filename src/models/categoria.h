// A product category as the backend sends it. Its id must be a whole number
// and its name a text: a record without them cannot be offered for choice.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

struct Categoria {
    qint64 id = 0;
    QString nombre;
    std::optional<QString> descripcion;

    // FormatFailure when "id" is absent or its text is no whole number (4.0
    // included); TypeFailure when "nombre" is not a text or "descripcion" is
    // present and not a text, or when the value is not an object.
    static Categoria fromJson(const Json &map);
    // {"id", "nombre", "descripcion"}, the description null when none.
    Json toJson() const;
};
