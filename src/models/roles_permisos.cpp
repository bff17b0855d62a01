/*
 * Reads the role administration's permissions, roles and users from JSON and writes permissions
 * and roles back. Permiso and Role share one reader and one writer template, since both have the
 * same members; RoleDetail builds on their readers for its nested parts. Failures are thrown from
 * the small helpers and pass through uncaught, so one bad entry fails the whole detail.
 */
#include "models/roles_permisos.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "models/model_list.h"

namespace roles_permisos {

namespace {

    // An integer as it is; anything else (null included) read from its text.
    qint64 strictInt(const Json &json, const char *key)
    {
        const Json &value = valueAt(json, key);
        if (value.is_number_integer()) {
            // When readInt yields nothing for an integer, control falls through to the text
            // attempt below instead of returning a default.
            if (const auto id = readInt(value))
                return *id;
        }
        // A missing id becomes the text "null", which does not parse and so ends in the
        // FormatFailure; the text "12" gives 12.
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
        // An absent date is none, but a text that does not parse throws, so an empty result means
        // that no date was sent.
        const std::optional<QString> text = strictText(json, key);
        if (!text)
            return std::nullopt;
        // A text without a zone is taken as local time.
        const auto parsed = parseBackendDateTime(*text, ZoneLess::Local);
        if (!parsed)
            throw FormatFailure(QStringLiteral("\"%1\" no es una fecha válida: %2").arg(QLatin1String(key), *text));
        return parsed;
    }

    // T must have id, nombre, descripcion, createdAt and updatedAt; a type lacking one does not
    // compile.
    template<typename T> T readRecord(const Json &json, QStringView what)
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

    // The two dates are read but not written, so a record sent back and read again loses them.
    template<typename T> Json writeRecord(const T &record)
    {
        Json out = Json::object();
        out["id"] = record.id;
        out["nombre"] = toStd(record.nombre);
        // An absent description is written as null, keeping the key in the object.
        out["descripcion"] = record.descripcion ? Json(toStd(*record.descripcion)) : Json();
        return out;
    }

}

Permiso Permiso::fromJson(const Json &json)
{
    return readRecord<Permiso>(json, u"permiso");
}

Json Permiso::toJson() const
{
    return writeRecord(*this);
}

Role Role::fromJson(const Json &json)
{
    return readRecord<Role>(json, u"rol");
}

Json Role::toJson() const
{
    return writeRecord(*this);
}

UserSimple UserSimple::fromJson(const Json &json)
{
    requireObject(json, u"usuario");
    UserSimple user;
    user.id = strictInt(json, "id");
    user.name = textOrEmpty(json, "name");
    user.email = textOrEmpty(json, "email");
    return user;
}

RoleDetail RoleDetail::fromJson(const Json &json)
{
    requireObject(json, u"detalle del rol");
    RoleDetail detail;
    // A missing "rol" arrives as null and is refused by the object check in readRecord.
    detail.rol = Role::fromJson(valueAt(json, "rol"));
    detail.permisos = model_list::readList(valueAt(json, "permisos"), u"permisos", &Permiso::fromJson);
    detail.usuarios = model_list::readList(valueAt(json, "usuarios"), u"usuarios", &UserSimple::fromJson);
    return detail;
}

}
