/*
 * Turns an expense record into a Gastos and back. Reading goes key by key through the shared
 * tolerant readers, and an embedded supplier, customer or branch is handed to the reader of its
 * own type. Writing mirrors it: optional members without a value are left out instead of being
 * written as null. The text form is the dump of the same map, so both outputs carry the same keys.
 */
#include "models/gastos.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "models/iso_date_time.h"

namespace {

// Lets null through, so the caller can tell "no record" from a record, and fails on any other
// non-object with the key as the name in the error. The result is a reference and must not outlive
// the map.
const Json &nestedObject(const Json &map, const char *key)
{
    const Json &value = valueAt(map, key);
    if (!value.is_null())
        requireObject(value, QString::fromLatin1(key));
    return value;
}

// Leaves the key out when there is no value, so the reader finds it absent and gives none again.
void putIf(Json &out, const char *key, const std::optional<qint64> &value)
{
    if (value)
        out[key] = *value;
}

void putIf(Json &out, const char *key, const std::optional<QString> &value)
{
    if (value)
        out[key] = toStd(*value);
}

} // namespace

Gastos::Proveedor Gastos::Proveedor::fromMap(const Json &map)
{
    Proveedor p;
    p.id = readInt(valueAt(map, "id"));
    p.nombre = readText(valueAt(map, "nombre"));
    p.categoria = readText(valueAt(map, "categoria"));
    return p;
}

Json Gastos::Proveedor::toMap() const
{
    Json out = Json::object();
    putIf(out, "id", id);
    putIf(out, "nombre", nombre);
    putIf(out, "categoria", categoria);
    return out;
}

Gastos::Sucursal Gastos::Sucursal::fromMap(const Json &map)
{
    Sucursal s;
    s.id = readInt(valueAt(map, "id"));
    s.nombre = readText(valueAt(map, "nombre"));
    return s;
}

Json Gastos::Sucursal::toMap() const
{
    Json out = Json::object();
    putIf(out, "id", id);
    putIf(out, "nombre", nombre);
    return out;
}

Gastos Gastos::fromMap(const Json &map)
{
    requireObject(map, u"Gastos");
    Gastos g;
    g.id = readInt(valueAt(map, "id"));
    // A text without a zone is taken as local time, which matches how a local date is written back
    // in toMap.
    if (const Json &fecha = valueAt(map, "fecha"); !fecha.is_null())
        g.fecha = parseBackendDateTime(jsonToText(fecha), ZoneLess::Local);
    g.descripcion = readString(valueAt(map, "descripcion"));
    // A missing or unreadable amount becomes 0, so a loaded 0 does not prove that the record held
    // one.
    g.monto = readDouble(valueAt(map, "monto")).value_or(0);
    g.usuarioId = readInt(valueAt(map, "usuario_id"));
    g.comprobante = readText(valueAt(map, "comprobante"));
    g.metodoPago = readText(valueAt(map, "metodo_pago"));
    g.proveedorId = readInt(valueAt(map, "proveedor_id"));
    g.clienteId = readInt(valueAt(map, "cliente_id"));
    g.sucursalId = readInt(valueAt(map, "sucursal_id"));
    // The null test keeps "no supplier" apart from a supplier whose members are all none; the same
    // holds for the customer and the branch below.
    if (const Json &proveedor = nestedObject(map, "proveedor"); !proveedor.is_null())
        g.proveedor = Proveedor::fromMap(proveedor);
    if (const Json &cliente = nestedObject(map, "cliente"); !cliente.is_null())
        g.cliente = Cliente::fromJson(cliente);
    if (const Json &sucursal = nestedObject(map, "sucursal"); !sucursal.is_null())
        g.sucursal = Sucursal::fromMap(sucursal);
    return g;
}

Json Gastos::toMap() const
{
    Json out = Json::object();
    putIf(out, "id", id);
    if (fecha)
        out["fecha"] = toStd(isoDateTimeText(*fecha));
    // Description and amount are not optional, so they are written even when empty or 0.
    out["descripcion"] = toStd(descripcion);
    out["monto"] = monto;
    putIf(out, "usuario_id", usuarioId);
    putIf(out, "comprobante", comprobante);
    putIf(out, "metodo_pago", metodoPago);
    putIf(out, "proveedor_id", proveedorId);
    putIf(out, "cliente_id", clienteId);
    putIf(out, "sucursal_id", sucursalId);
    if (proveedor)
        out["proveedor"] = proveedor->toMap();
    if (cliente)
        out["cliente"] = cliente->toJson();
    if (sucursal)
        out["sucursal"] = sucursal->toMap();
    return out;
}

QString Gastos::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

QString Gastos::toString() const
{
    // All values go into one arg call, which fills the places in a single pass; chained calls
    // would also replace a "%1" typed inside the description. The amount is shown with six
    // significant digits, so 1234567.5 reads 1.23457e+06.
    return QStringLiteral("Gastos(id: %1, fecha: %2, descripcion: %3, monto: %4, usuarioId: %5, proveedorId: %6, "
                          "clienteId: %7, sucursalId: %8)")
        .arg(debugText(id), fecha ? isoDateTimeText(*fecha) : QStringLiteral("null"), descripcion,
            QString::number(monto), debugText(usuarioId), debugText(proveedorId), debugText(clienteId),
            debugText(sucursalId));
}
