#include "models/sucursal.h"

#include "data/app_error.h"
#include "models/company_readers.h"

using namespace CompanyReaders;

namespace {

void requireObject(const Json &map, const char *what)
{
    if (!map.is_object())
        throw TypeFailure(QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>' (%2)")
                              .arg(jsonTypeName(map), QString::fromLatin1(what)));
}

// Absent or null: no list at all; otherwise every element must be an object.
template<typename T> std::optional<QList<T>> readList(const Json &map, const char *key)
{
    const Json &value = field(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_array())
        throw TypeFailure(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>?' (key \"%2\")")
                              .arg(jsonTypeName(value), QString::fromLatin1(key)));
    QList<T> out;
    out.reserve(qsizetype(value.size()));
    for (const Json &item : value) {
        requireObject(item, key);
        out.append(T::fromMap(item));
    }
    return out;
}

template<typename T> Json writeList(const std::optional<QList<T>> &list)
{
    if (!list)
        return Json();
    Json out = Json::array();
    for (const T &item : *list)
        out.push_back(item.toMap());
    return out;
}

template<typename T> QString count(const std::optional<QList<T>> &list)
{
    return list ? QString::number(list->size()) : QStringLiteral("null");
}

}

Sucursal::Producto Sucursal::Producto::fromMap(const Json &map)
{
    requireObject(map, "productos");
    Producto p;
    p.id = lenientInt(field(map, "id"));
    p.nombre = strictText(field(map, "nombre"), "nombre");
    p.sucursalId = lenientInt(field(map, "sucursal_id"));
    p.precio = lenientDouble(field(map, "precio"));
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
    requireObject(map, "gastos");
    Gasto g;
    g.id = lenientInt(field(map, "id"));
    g.descripcion = strictText(field(map, "descripcion"), "descripcion");
    g.monto = lenientDouble(field(map, "monto"));
    g.sucursalId = lenientInt(field(map, "sucursal_id"));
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
    requireObject(map, "cai");
    Cai c;
    c.id = lenientInt(field(map, "id"));
    c.codigo = strictText(field(map, "codigo"), "codigo");
    c.sucursalId = lenientInt(field(map, "sucursal_id"));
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
    requireObject(map, "sucursal");
    Sucursal s;
    s.id = lenientInt(field(map, "id"));
    s.nombre = strictText(field(map, "nombre"), "nombre").value_or(QString());
    s.direccion = strictText(field(map, "direccion"), "direccion");
    s.telefono = strictText(field(map, "telefono"), "telefono");
    s.email = strictText(field(map, "email"), "email");
    s.cai = readList<Cai>(map, "cai");
    s.gastos = readList<Gasto>(map, "gastos");
    s.productos = readList<Producto>(map, "productos");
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
    out["cai"] = writeList(cai);
    out["gastos"] = writeList(gastos);
    out["productos"] = writeList(productos);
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
        .arg(show(id), nombre, show(direccion), show(telefono), show(email), count(cai), count(gastos),
            count(productos));
}
