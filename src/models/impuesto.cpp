/*
 * Reads a tax through Producto's number helpers, so an id or rate that cannot be read becomes 0
 * instead of failing.
 */
#include "models/impuesto.h"

#include "data/json_cast.h"
#include "models/producto.h"

Impuesto Impuesto::fromJson(const Json &map)
{
    requireObject(map, u"Impuesto");
    Impuesto t;
    t.id = Producto::asInt(valueAt(map, "id"));
    t.nombre = readText(valueAt(map, "nombre"));
    t.porcentaje = Producto::asDouble(firstPresent(map, { "porcentaje", "tasa", "valor" }));
    // A text such as "true" or the number 1 leaves the flag unknown, and toJson then omits the
    // key.
    const Json &activo = valueAt(map, "activo");
    if (activo.is_boolean())
        t.activo = activo.get<bool>();
    return t;
}

Json Impuesto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    if (nombre)
        out["nombre"] = toStd(*nombre);
    out["porcentaje"] = porcentaje;
    if (activo)
        out["activo"] = *activo;
    return out;
}
