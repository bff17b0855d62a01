#include "models/sucursal.h"

#include "data/json_cast.h"
#include "models/model_list.h"

using model_list::countOrNull;
using model_list::readOptionalList;
using model_list::writeList;

namespace {

// A text member: a string or absent; another type fails naming the key.
std::optional<QString> text(const Json &map, const char *key)
{
    return readStrictText(valueAt(map, key), QString::fromLatin1(key));
}

} // namespace

Sucursal::Producto Sucursal::Producto::fromMap(const Json &map)
{
    requireObject(map, u"productos");
    Producto p;
    p.id = readInt(valueAt(map, "id"));
    p.nombre = text(map, "nombre");
    p.sucursalId = readInt(valueAt(map, "sucursal_id"));
    p.precio = readDouble(valueAt(map, "precio"));
    return p;
}

Json Sucursal::Producto::toMap() const
{
    Json out = Json::object();
    out["id"] = orNull(id);
    out["nombre"] = orNull(nombre);
    out["sucursal_id"] = orNull(sucursalId);
    out["precio"] = orNull(precio);
    return out;
}

Sucursal::Gasto Sucursal::Gasto::fromMap(const Json &map)
{
    requireObject(map, u"gastos");
    Gasto g;
    g.id = readInt(valueAt(map, "id"));
    g.descripcion = text(map, "descripcion");
    g.monto = readDouble(valueAt(map, "monto"));
    g.sucursalId = readInt(valueAt(map, "sucursal_id"));
    return g;
}

Json Sucursal::Gasto::toMap() const
{
    Json out = Json::object();
    out["id"] = orNull(id);
    out["descripcion"] = orNull(descripcion);
    out["monto"] = orNull(monto);
    out["sucursal_id"] = orNull(sucursalId);
    return out;
}

Sucursal::Cai Sucursal::Cai::fromMap(const Json &map)
{
    requireObject(map, u"cai");
    Cai c;
    c.id = readInt(valueAt(map, "id"));
    c.codigo = text(map, "codigo");
    c.sucursalId = readInt(valueAt(map, "sucursal_id"));
    return c;
}

Json Sucursal::Cai::toMap() const
{
    Json out = Json::object();
    out["id"] = orNull(id);
    out["codigo"] = orNull(codigo);
    out["sucursal_id"] = orNull(sucursalId);
    return out;
}

Sucursal Sucursal::fromMap(const Json &map)
{
    requireObject(map, u"sucursal");
    Sucursal s;
    s.id = readInt(valueAt(map, "id"));
    s.nombre = text(map, "nombre").value_or(QString());
    s.direccion = text(map, "direccion");
    s.telefono = text(map, "telefono");
    s.email = text(map, "email");
    s.cai = readOptionalList(valueAt(map, "cai"), u"cai", &Cai::fromMap);
    s.gastos = readOptionalList(valueAt(map, "gastos"), u"gastos", &Gasto::fromMap);
    s.productos = readOptionalList(valueAt(map, "productos"), u"productos", &Producto::fromMap);
    return s;
}

Json Sucursal::toMap() const
{
    Json out = Json::object();
    out["id"] = orNull(id);
    out["nombre"] = toStd(nombre);
    out["direccion"] = orNull(direccion);
    out["telefono"] = orNull(telefono);
    out["email"] = orNull(email);
    out["cai"] = writeList(cai, &Cai::toMap);
    out["gastos"] = writeList(gastos, &Gasto::toMap);
    out["productos"] = writeList(productos, &Producto::toMap);
    return out;
}

QString Sucursal::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

QString Sucursal::toString() const
{
    return QStringLiteral("Sucursal(id: %1, nombre: %2, direccion: %3, telefono: %4, email: %5, cai: %6, "
                          "gastos: %7, productos: %8)")
        .arg(debugText(id), nombre, debugText(direccion), debugText(telefono), debugText(email), countOrNull(cai),
            countOrNull(gastos), countOrNull(productos));
}
