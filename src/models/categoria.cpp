/*
 * Turns a category record from JSON into a struct and back, stopping with an exception at the
 * first member that fails its check, so a caller never receives a half-read category.
 */
#include "models/categoria.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/catalog_ids.h"

Categoria Categoria::fromJson(const Json &map)
{
    requireObject(map, u"Categoria");
    Categoria c;
    c.id = catalog_ids::strictId(map, "Categoria");
    const std::optional<QString> nombre = readStrictText(valueAt(map, "nombre"), QStringLiteral("Categoria.nombre"));
    // readStrictText gives none for null, so the name is tested before it is dereferenced.
    if (!nombre)
        throw TypeFailure(QStringLiteral("Categoria.nombre: expected a string, got null"));
    c.nombre = *nombre;
    c.descripcion = readStrictText(valueAt(map, "descripcion"), QStringLiteral("Categoria.descripcion"));
    return c;
}

Json Categoria::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["nombre"] = toStd(nombre);
    out["descripcion"] = descripcion ? Json(toStd(*descripcion)) : Json();
    return out;
}
