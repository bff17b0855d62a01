/*
 * Builds a user from parsed JSON, descending from user to roles to permissions, each level
 * checking its own record. Names and lists are strict: a wrong type throws an error naming the
 * record and key, and one bad permission therefore rejects the whole user. Ids are lenient: an
 * unreadable one is left empty. The small readers at the top take a possibly null pointer or
 * return one, so an absent key passes through them without a separate test.
 */
#include "core/user.h"

#include "data/app_error.h"

#include <limits>

namespace {

// Gives messages such as: Role: "permisos" is missing.
[[noreturn]] void fail(const QString &record, const char *key, const QString &problem)
{
    throw DataError(record + QStringLiteral(": \"") + QLatin1String(key) + QStringLiteral("\" ") + problem);
}

QString mistyped(const char *expected, const Json &value)
{
    return QStringLiteral("must be ") + QLatin1String(expected) + QStringLiteral(", got ") + jsonTypeName(value);
}

// The record's value under key, or nullptr when the key is absent.
const Json *find(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString requiredText(const Json &object, const QString &record, const char *key)
{
    const Json *value = find(object, key);
    if (!value)
        fail(record, key, QStringLiteral("is missing"));
    if (!value->is_string())
        fail(record, key, mistyped("a string", *value));
    return toQString(value->get_ref<const std::string &>());
}

// An integer stays; a text is read as a decimal integer; anything else is none.
std::optional<qint64> readInt(const Json *value)
{
    if (!value)
        return std::nullopt;
    // Tested before the signed case, because is_number_integer is true for unsigned numbers too
    // and a value above the signed maximum would wrap to a negative id.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_string()) {
        // The whole text must be a number in range: "12" gives 12, while "12.5" or an empty text
        // gives none.
        bool ok = false;
        const qint64 n = toQString(value->get_ref<const std::string &>()).toLongLong(&ok, 10);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// A nested record counts only when it is an object.
const Json *nestedObject(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    return value && value->is_object() ? value : nullptr;
}

} // namespace

Permiso Permiso::fromJson(const Json &json)
{
    const QString record = QStringLiteral("Permiso");
    if (!json.is_object())
        throw DataError(record + QStringLiteral(" ") + mistyped("an object", json));
    return Permiso { requiredText(json, record, "nombre") };
}

Role Role::fromJson(const Json &json)
{
    const QString record = QStringLiteral("Role");
    if (!json.is_object())
        throw DataError(record + QStringLiteral(" ") + mistyped("an object", json));
    Role role;
    role.nombre = requiredText(json, record, "nombre");
    const Json *permisos = find(json, "permisos");
    // The list is required here, though it may be empty; a user's own roles may be absent or null.
    if (!permisos)
        fail(record, "permisos", QStringLiteral("is missing"));
    if (!permisos->is_array())
        fail(record, "permisos", mistyped("a list", *permisos));
    for (const Json &p : *permisos)
        role.permisos.append(Permiso::fromJson(p));
    return role;
}

User User::fromJson(const Json &json)
{
    const QString record = QStringLiteral("User");
    if (!json.is_object())
        throw DataError(record + QStringLiteral(" ") + mistyped("an object", json));

    User user;
    user.id = readInt(find(json, "id"));

    // "nombre" first, then "name"; a null one counts as absent.
    const Json *nombre = find(json, "nombre");
    // Remembers which key supplied the value, so the error names the one actually in the record.
    const char *nameKey = "nombre";
    if (!nombre || nombre->is_null()) {
        nombre = find(json, "name");
        nameKey = "name";
    }
    if (nombre && !nombre->is_null()) {
        if (!nombre->is_string())
            fail(record, nameKey, mistyped("a string", *nombre));
        user.name = toQString(nombre->get_ref<const std::string &>());
    }

    const Json *roles = find(json, "roles");
    // Absent or null roles leave the list empty rather than failing.
    if (roles && !roles->is_null()) {
        if (!roles->is_array())
            fail(record, "roles", mistyped("a list", *roles));
        for (const Json &r : *roles)
            user.roles.append(Role::fromJson(r));
    }

    const Json *empleado = nestedObject(json, "empleado");

    // The flat key wins whenever it is present, even with a null value.
    if (const Json *empleadoId = find(json, "empleado_id"))
        user.empleadoId = readInt(empleadoId);
    else if (empleado)
        user.empleadoId = readInt(find(*empleado, "id"));

    // Three places are tried in order: the flat key, the employee's "sucursal_id", then the id of
    // the employee's nested "sucursal". A flat null ends the search with none, but an unreadable
    // value inside the employee goes on to the nested record: {"sucursal_id": null, "sucursal":
    // {"id": 7}} there gives 7.
    if (const Json *sucursalId = find(json, "sucursal_id")) {
        user.sucursalId = readInt(sucursalId);
    } else if (empleado) {
        user.sucursalId = readInt(find(*empleado, "sucursal_id"));
        if (!user.sucursalId) {
            if (const Json *sucursal = nestedObject(*empleado, "sucursal"))
                user.sucursalId = readInt(find(*sucursal, "id"));
        }
    }
    return user;
}
