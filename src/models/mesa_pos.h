// A restaurant table as the point of sale's table pickers read it: strict,
// since a table without a proper id or branch cannot be assigned to a sale.
// The tables screen reads the same records loosely (mesa_lista.h); the two
// records share their name; their namespaces, mesa_pos and mesa_lista, say
// which is which.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace mesa_pos {

struct Mesa {
    qint64 id = 0;
    QString nombre;
    qint64 capacidad = 0;
    QString estado; // "Libre", "Ocupada", "Reservada", "Cerrada"
    std::optional<QString> comentarios;
    qint64 sucursalId = 0;

    // TypeFailure when the value is not an object, "id", "capacidad" or
    // "sucursal_id" is not a JSON integer, "nombre" or "estado" is not a
    // text, or "comentarios" is present and not a text.
    static Mesa fromJson(const Json &json);
    Json toJson() const;

    // The tables of the point of sale: the "data" list of the
    // VentasService::obtenerMesas reply, an entry that cannot be read skipped
    // so that one bad table does not empty the picker; empty when there is no list.
    static QList<Mesa> fromPosReply(const Json &reply);
};

}
