#include "models/proveedor.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/company_readers.h"

#include <QHash>

using CompanyReaders::orNull;
using CompanyReaders::show;

namespace {

std::optional<QString> strictText(const Json &map, const char *key)
{
    return readStrictText(valueAt(map, key), QString::fromLatin1(key));
}

template<typename T> std::optional<QList<T>> readSummaries(const Json &map, const char *key)
{
    const Json &value = valueAt(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_array())
        throw TypeFailure(QStringLiteral("%1: expected a list, got %2").arg(QLatin1String(key), jsonTypeName(value)));
    QList<T> out;
    for (const Json &item : value) {
        if (!item.is_object())
            throw TypeFailure(
                QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(key), jsonTypeName(item)));
        out.append(T::fromMap(item));
    }
    return out;
}

template<typename T> Json writeSummaries(const std::optional<QList<T>> &list)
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

} // namespace

Compra Compra::fromMap(const Json &map)
{
    Compra c;
    c.id = readInt(valueAt(map, "id"));
    c.proveedorId = readInt(valueAt(map, "proveedor_id"));
    c.monto = readDouble(valueAt(map, "monto"));
    c.fecha = strictText(map, "fecha");
    return c;
}

Json Compra::toMap() const
{
    return Json { { "id", orNull(id) }, { "proveedor_id", orNull(proveedorId) }, { "monto", orNull(monto) },
        { "fecha", orNull(fecha) } };
}

QString Compra::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

Gasto Gasto::fromMap(const Json &map)
{
    Gasto g;
    g.id = readInt(valueAt(map, "id"));
    g.proveedorId = readInt(valueAt(map, "proveedor_id"));
    g.monto = readDouble(valueAt(map, "monto"));
    g.descripcion = strictText(map, "descripcion");
    g.fecha = strictText(map, "fecha");
    return g;
}

Json Gasto::toMap() const
{
    return Json { { "id", orNull(id) }, { "proveedor_id", orNull(proveedorId) }, { "monto", orNull(monto) },
        { "descripcion", orNull(descripcion) }, { "fecha", orNull(fecha) } };
}

QString Gasto::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

Proveedor Proveedor::fromMap(const Json &map)
{
    if (!map.is_object())
        throw TypeFailure(QStringLiteral("Proveedor: expected an object, got ") + jsonTypeName(map));
    Proveedor p;
    p.id = readInt(valueAt(map, "id"));
    p.nombre = strictText(map, "nombre").value_or(QString());
    p.categoria = readText(valueAt(map, "categoria"));
    p.rtn = strictText(map, "rtn");
    p.telefono = strictText(map, "telefono");
    p.email = strictText(map, "email");
    p.direccion = strictText(map, "direccion");
    p.compras = readSummaries<Compra>(map, "compras");
    p.gastos = readSummaries<Gasto>(map, "gastos");
    return p;
}

Json Proveedor::toMap() const
{
    Json out = Json::object();
    out["id"] = orNull(id);
    out["nombre"] = toStd(nombre);
    out["categoria"] = orNull(categoria);
    out["rtn"] = orNull(rtn);
    out["telefono"] = orNull(telefono);
    out["email"] = orNull(email);
    out["direccion"] = orNull(direccion);
    out["compras"] = writeSummaries(compras);
    out["gastos"] = writeSummaries(gastos);
    return out;
}

QString Proveedor::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

QString Proveedor::toString() const
{
    return QStringLiteral("Proveedor(id: %1, nombre: %2, categoria: %3, rtn: %4, telefono: %5, email: %6, "
                          "direccion: %7, compras: %8, gastos: %9)")
        .arg(show(id), nombre, show(categoria), show(rtn), show(telefono), show(email), show(direccion), count(compras),
            count(gastos));
}

bool Proveedor::operator==(const Proveedor &other) const
{
    return id == other.id && nombre == other.nombre && categoria == other.categoria && rtn == other.rtn
        && telefono == other.telefono && email == other.email && direccion == other.direccion;
}

size_t qHash(const Proveedor &p, size_t seed)
{
    const auto part = [seed](const std::optional<QString> &v) { return v ? ::qHash(*v, seed) : seed; };
    const size_t idHash = p.id ? ::qHash(*p.id, seed) : seed;
    return idHash ^ ::qHash(p.nombre, seed) ^ part(p.categoria) ^ part(p.rtn) ^ part(p.telefono) ^ part(p.email)
        ^ part(p.direccion);
}
