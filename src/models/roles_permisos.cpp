#include "models/roles_permisos.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"

namespace RolesPermisos {

namespace {

    void requireObject(const Json &json, const char *what)
    {
        if (!json.is_object())
            throw TypeFailure(
                QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(what), jsonTypeName(json)));
    }

    // An integer as it is; anything else (null included) read from its text.
    qint64 strictInt(const Json &json, const char *key)
    {
        const Json &value = valueAt(json, key);
        if (value.is_number_integer()) {
            if (const auto id = readInt(value))
                return *id;
        }
        const QString text = value.is_null() ? QStringLiteral("null") : jsonToText(value);
        if (const auto parsed = parseIntText(text))
            return *parsed;
        throw FormatFailure(QStringLiteral("\"%1\" no es un número entero: %2").arg(QLatin1String(key), text));
    }

    QString textOrEmpty(const Json &json, const char *key)
    {
        return readStrictText(valueAt(json, key), QLatin1String(key)).value_or(QString());
    }

    std::optional<QString> strictText(const Json &json, const char *key)
    {
        return readStrictText(valueAt(json, key), QLatin1String(key));
    }

    std::optional<QDateTime> timestamp(const Json &json, const char *key)
    {
        const std::optional<QString> text = strictText(json, key);
        if (!text)
            return std::nullopt;
        const auto parsed = parseBackendDateTime(*text, ZoneLess::Local);
        if (!parsed)
            throw FormatFailure(QStringLiteral("\"%1\" no es una fecha válida: %2").arg(QLatin1String(key), *text));
        return parsed;
    }

    template<typename T> T readRecord(const Json &json, const char *what)
    {
        requireObject(json, what);
        T record;
        record.id = strictInt(json, "id");
        record.nombre = textOrEmpty(json, "nombre");
        record.descripcion = strictText(json, "descripcion");
        record.createdAt = timestamp(json, "created_at");
        record.updatedAt = timestamp(json, "updated_at");
        return record;
    }

    template<typename T> Json writeRecord(const T &record)
    {
        Json out = Json::object();
        out["id"] = record.id;
        out["nombre"] = toStd(record.nombre);
        out["descripcion"] = record.descripcion ? Json(toStd(*record.descripcion)) : Json();
        return out;
    }

    template<typename T> QList<T> readList(const Json &json, const char *key)
    {
        const Json &list = valueAt(json, key);
        if (!list.is_array())
            throw TypeFailure(
                QStringLiteral("%1: expected a list, got %2").arg(QLatin1String(key), jsonTypeName(list)));
        QList<T> out;
        for (const Json &element : list)
            out.append(T::fromJson(element));
        return out;
    }

}

Permiso Permiso::fromJson(const Json &json)
{
    return readRecord<Permiso>(json, "permiso");
}

Json Permiso::toJson() const
{
    return writeRecord(*this);
}

Role Role::fromJson(const Json &json)
{
    return readRecord<Role>(json, "rol");
}

Json Role::toJson() const
{
    return writeRecord(*this);
}

UserSimple UserSimple::fromJson(const Json &json)
{
    requireObject(json, "usuario");
    UserSimple user;
    user.id = strictInt(json, "id");
    user.name = textOrEmpty(json, "name");
    user.email = textOrEmpty(json, "email");
    return user;
}

RoleDetail RoleDetail::fromJson(const Json &json)
{
    requireObject(json, "detalle del rol");
    RoleDetail detail;
    detail.rol = Role::fromJson(valueAt(json, "rol"));
    detail.permisos = readList<Permiso>(json, "permisos");
    detail.usuarios = readList<UserSimple>(json, "usuarios");
    return detail;
}

}
