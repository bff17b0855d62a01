// What the user screens decide without a widget: how a page of users is read
// (strictly: a paging value that is not a whole JSON number fails the load),
// how a user's linked employee reads, the employees and roles a form offers,
// and the user form's checks and bodies. A user's roles are access rights:
// the edit body always carries the whole selection, and only a form that
// read the user may build it.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace usuarios {

// The page of a GET "/users" reply as {"data", "meta": {"current_page",
// "last_page", "total"}}. Without "meta": page 1 of 1 and the rows counted.
// Raises DataError when "data" is present and no list, "meta" is present and
// no object, or a paging value present is not a whole JSON number (a text
// "2", a 2.0 and a boolean all fail).
Json pagina(const Json &reply);

// The linked employee as one text: "nombre", then a blank and "apellido"
// when it is present; empty when "empleado" is no object.
QString empleadoTexto(const Json &user);
// The text of a key, "-" when it is empty.
QString oGuion(const Json &user, std::string_view key);
// A card's title: the name, or "Usuario #" and the id without one.
QString tituloTarjeta(const Json &user);

// An integer, or the integer a text reads as; none otherwise.
std::optional<qint64> idDe(const Json &value);

// An employee offered for linking.
struct EmpleadoOpcion {
    std::optional<qint64> id;
    QString label; // "nombre apellido - identidad", a missing part empty
    bool operator==(const EmpleadoOpcion &) const = default;
};
QList<EmpleadoOpcion> empleadoOpciones(const Json &empleados);

struct RolOpcion {
    qint64 id = 0;
    QString nombre;
    bool operator==(const RolOpcion &) const = default;
};
// The roles of a list ("id" as an integer or its text, "nombre" else
// "name"); none when an item cannot be read.
std::optional<QList<RolOpcion>> rolesDe(const Json &roles);

// The user form's values.
struct UsuarioForm {
    bool edit = false;
    QString nombre;
    QString username;
    QString email;
    // As typed: the sign-in sends the password exactly as typed, so blanks
    // around it are part of it here too.
    QString password;
    std::optional<qint64> empleadoId;
    // The selected roles in the order they were selected (edit only).
    QList<qint64> roles;

    // The messages of the checks, by field key ("name", "username",
    // "email", "password"), in the form's order.
    FieldErrors validate() const;
    // Create: "name", "username", "email", "password" as text and
    // "empleado_id" as decimal text only when one is chosen. Edit: the same
    // three texts, "roles" (the whole selection), "password" only when one
    // was typed, and "empleado_id" as an integer or null.
    Json toBody() const;
};

// The edit form filled from a read user: the texts, the linked employee and
// the roles the user holds (in the record's order), and the roles offered:
// those of the lookup, else the user's own. Raises DataError when a held
// role's id cannot be read, so that a form never saves a selection it could
// not read whole.
struct UsuarioLeido {
    UsuarioForm form;
    QList<RolOpcion> ofrecidos;
    QString empleadoTexto; // of the linked employee, for its entry while not offered
};
UsuarioLeido leerUsuario(const Json &user, const std::optional<QList<RolOpcion>> &ofrecidos);

} // namespace usuarios
