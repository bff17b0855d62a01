/*
 * Maps a table record to a loosely typed Mesa and back. Reading replaces what it cannot use with
 * none or an empty name, and writing puts every key out, with null for none, so the output has the
 * same shape for each table.
 */
#include "models/mesa_lista.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace mesa_lista {

Mesa Mesa::fromMap(const Json &json)
{
    if (!json.is_object())
        throw TypeFailure(QStringLiteral("Mesa: expected an object, got ") + jsonTypeName(json));
    Mesa m;
    m.id = readInt(valueAt(json, "id"));
    m.nombre = readString(valueAt(json, "nombre"));
    m.capacidad = readInt(valueAt(json, "capacidad"));
    m.estado = readText(valueAt(json, "estado"));
    m.comentarios = readText(valueAt(json, "comentarios"));
    m.sucursalId = readInt(valueAt(json, "sucursal_id"));
    // The sale is kept as raw JSON and not interpreted here. Anything but an object, such as a
    // list or a text, counts as no open sale.
    const Json &venta = valueAt(json, "venta_abierta");
    if (venta.is_object())
        m.ventaAbierta = venta;
    return m;
}

Json Mesa::toMap() const
{
    Json out = Json::object();
    out["id"] = orNull(id);
    out["nombre"] = toStd(nombre);
    out["capacidad"] = orNull(capacidad);
    out["estado"] = orNull(estado);
    out["comentarios"] = orNull(comentarios);
    out["sucursal_id"] = orNull(sucursalId);
    out["venta_abierta"] = ventaAbierta ? *ventaAbierta : Json();
    return out;
}

QString Mesa::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

QString Mesa::toString() const
{
    // A single arg call keeps a "%" sequence in the table's name from being taken for a
    // placeholder.
    return QStringLiteral("Mesa(id: %1, nombre: %2, capacidad: %3, estado: %4)")
        .arg(debugText(id), nombre, debugText(capacidad), debugText(estado));
}

}
