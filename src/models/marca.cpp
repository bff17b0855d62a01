/*
 * Converts a brand to and from JSON, keeping a missing description as null.
 */
#include "models/marca.h"

#include "data/json_cast.h"
#include "models/catalog_ids.h"

Marca Marca::fromJson(const Json &map)
{
    requireObject(map, u"Marca");
    Marca m;
    // A failure here is not caught, so a product embedding a brand without a usable id fails with
    // it.
    m.id = catalog_ids::strictId(map, "Marca");
    m.nombre = readString(valueAt(map, "nombre"));
    m.descripcion = readText(valueAt(map, "descripcion"));
    return m;
}

Json Marca::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["nombre"] = toStd(nombre);
    out["descripcion"] = descripcion ? Json(toStd(*descripcion)) : Json();
    return out;
}
