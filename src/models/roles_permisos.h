// The roles and permissions as the role administration keeps them: the
// permission catalogue, the roles with their descriptions and dates, and a
// role's detail with its permissions and users. Distinct from the signed-in
// user's Role and Permiso (core/user.h), which carry names only, hence the
// namespace.
#pragma once

#include "data/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace roles_permisos {

// A permission of the catalogue; "nombre" is its key, such as "ventas.ver".
// The readers fail with FormatFailure on an "id" that is no integer (a
// missing one included) or a date that does not parse, and with TypeFailure
// on a value of the wrong JSON type.
struct Permiso {
    qint64 id = 0;
    QString nombre;
    std::optional<QString> descripcion;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static Permiso fromJson(const Json &json);
    // {"id", "nombre", "descripcion"}.
    Json toJson() const;
};

struct Role {
    qint64 id = 0;
    QString nombre;
    std::optional<QString> descripcion;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static Role fromJson(const Json &json);
    Json toJson() const;
};

// A user holding a role.
struct UserSimple {
    qint64 id = 0;
    QString name;
    QString email;

    static UserSimple fromJson(const Json &json);
};

// A role with its permissions and users; "rol", "permisos" and "usuarios" are
// all required (TypeFailure when one is missing or of another type).
struct RoleDetail {
    Role rol;
    QList<Permiso> permisos;
    QList<UserSimple> usuarios;

    static RoleDetail fromJson(const Json &json);
};

}
