// The signed-in user with its roles and their permission names, read from
// the backend's "user" record.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

struct Permiso {
    QString nombre;
    static Permiso fromJson(const Json &json); // DataError on a missing or mistyped "nombre"
};

struct Role {
    QString nombre;
    QList<Permiso> permisos;
    static Role fromJson(const Json &json); // DataError on a missing or mistyped value
};

struct User {
    std::optional<qint64> id;
    QString name;
    QList<Role> roles;
    std::optional<qint64> empleadoId;
    std::optional<qint64> sucursalId;

    // DataError when the record is not an object or a required value is wrong.
    static User fromJson(const Json &json);
};
