// A fiscal invoice authorisation of a branch: the code, its limit date, the
// number prefix and the range of invoice numbers with the current one. Kept
// as the backend sends it; nothing is computed from it here.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

struct Cai {
    qint64 id = 0;
    qint64 sucursalId = 0;
    QString cai;
    QString fechaLimite; // as the backend writes it, not read as a date
    QString prefijo;
    qint64 numeroInicial = 0;
    qint64 numeroFinal = 0;
    qint64 numeroActual = 0;
    QString estado;
    std::optional<QString> sucursalNombre;

    // Never fails: values of the wrong type read as 0 or the empty text.
    static Cai fromJson(const Json &map);
    // The nine members, then "sucursal" {"id", "nombre"} only with a branch name.
    Json toJson() const;

    // Null 0; an integer as is; a real cut toward zero; a text parsed as an
    // integer (0 when it is none); anything else 0.
    static qint64 parseInt(const Json &value);
};
