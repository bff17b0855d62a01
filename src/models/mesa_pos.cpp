/*
 * Reads tables strictly, one at a time, and builds the picker's list on top of that. The two
 * helpers check the JSON type before converting, so a wrong or absent member raises a TypeFailure
 * naming its key. That failure reaches a direct caller of fromJson, while fromPosReply drops the
 * entry and goes on.
 */
#include "models/mesa_pos.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/model_list.h"

namespace mesa_pos {

namespace {

    // No conversion is attempted: 4 passes, while 4.0 and "4" are refused. An absent key is
    // refused as well, since it reads as null.
    qint64 requiredInteger(const Json &json, const char *key)
    {
        const Json &value = valueAt(json, key);
        if (!value.is_number_integer())
            throw TypeFailure(QStringLiteral("Mesa.%1: expected an integer, got %2")
                                  .arg(QString::fromLatin1(key), jsonTypeName(value)));
        return value.get<qint64>();
    }

    // An empty text passes, as only the JSON type is checked.
    QString requiredText(const Json &json, const char *key)
    {
        const Json &value = valueAt(json, key);
        if (!value.is_string())
            throw TypeFailure(QStringLiteral("Mesa.%1: expected a string, got %2")
                                  .arg(QString::fromLatin1(key), jsonTypeName(value)));
        return toQString(value.get_ref<const std::string &>());
    }

} // namespace

Mesa Mesa::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeFailure(QStringLiteral("Mesa: expected an object, got ") + jsonTypeName(json));
    Mesa m;
    m.id = requiredInteger(json, "id");
    m.nombre = requiredText(json, "nombre");
    m.capacidad = requiredInteger(json, "capacidad");
    m.estado = requiredText(json, "estado");
    // The one member that may be missing: null gives none, but a number or a list still fails.
    m.comentarios = readStrictText(valueAt(json, "comentarios"), QStringLiteral("Mesa.comentarios"));
    m.sucursalId = requiredInteger(json, "sucursal_id");
    return m;
}

Json Mesa::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["nombre"] = toStd(nombre);
    out["capacidad"] = capacidad;
    out["estado"] = toStd(estado);
    out["comentarios"] = comentarios ? Json(toStd(*comentarios)) : Json();
    out["sucursal_id"] = sucursalId;
    return out;
}

QList<Mesa> Mesa::fromPosReply(const Json &reply)
{
    // A table the picker cannot use is left out rather than hiding all of them.
    return model_list::readListLeniently(valueAt(reply, "data"), &Mesa::fromJson);
}

}
