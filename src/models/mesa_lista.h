// A restaurant table as the tables screen lists it, with its open sale:
// loose, every member optional, so that a half-configured table still shows.
// The point of sale reads the same records strictly (mesa_pos.h).
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace mesa_lista {

struct Mesa {
    std::optional<qint64> id;
    QString nombre;
    std::optional<qint64> capacidad;
    std::optional<QString> estado;
    std::optional<QString> comentarios;
    std::optional<qint64> sucursalId;
    std::optional<Json> ventaAbierta; // the open sale, an object

    // Never fails on a value; TypeFailure only when the value is not an object.
    static Mesa fromMap(const Json &json);
    // The seven keys, null for what is none.
    Json toMap() const;
    // The JSON text of toMap().
    QString toJson() const;
    // "Mesa(id: 7, nombre: Terraza, capacidad: 4, estado: Libre)", "null" for none.
    QString toString() const;
};

}
