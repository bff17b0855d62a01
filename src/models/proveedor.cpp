/*
 * Turns a supplier and its purchase and expense summaries from the backend's JSON into records and
 * back, and gives the supplier equality, a hash and a debug text. Proveedor::fromMap checks the
 * outer shape, reads its own values key by key and has each list element read by its summary's
 * fromMap. Writing mirrors this, toJson being the text of toMap. Absent optionals go back as
 * nulls.
 */
#include "models/proveedor.h"

#include "data/json_cast.h"
#include "models/model_list.h"

#include <QHash>

using model_list::countOrNull;
using model_list::Elements;
using model_list::readOptionalList;
using model_list::writeList;

namespace {

// The key doubles as the name handed to the reader, so a failure can say which member was wrong.
std::optional<QString> strictText(const Json &map, const char *key)
{
    return readStrictText(valueAt(map, key), QString::fromLatin1(key));
}

} // namespace

ProveedorCompraResumen ProveedorCompraResumen::fromMap(const Json &map)
{
    ProveedorCompraResumen c;
    c.id = readInt(valueAt(map, "id"));
    c.proveedorId = readInt(valueAt(map, "proveedor_id"));
    c.monto = readDouble(valueAt(map, "monto"));
    c.fecha = strictText(map, "fecha");
    return c;
}

Json ProveedorCompraResumen::toMap() const
{
    return Json { { "id", orNull(id) }, { "proveedor_id", orNull(proveedorId) }, { "monto", orNull(monto) },
        { "fecha", orNull(fecha) } };
}

QString ProveedorCompraResumen::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

ProveedorGastoResumen ProveedorGastoResumen::fromMap(const Json &map)
{
    ProveedorGastoResumen g;
    g.id = readInt(valueAt(map, "id"));
    g.proveedorId = readInt(valueAt(map, "proveedor_id"));
    g.monto = readDouble(valueAt(map, "monto"));
    g.descripcion = strictText(map, "descripcion");
    g.fecha = strictText(map, "fecha");
    return g;
}

Json ProveedorGastoResumen::toMap() const
{
    return Json { { "id", orNull(id) }, { "proveedor_id", orNull(proveedorId) }, { "monto", orNull(monto) },
        { "descripcion", orNull(descripcion) }, { "fecha", orNull(fecha) } };
}

QString ProveedorGastoResumen::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

Proveedor Proveedor::fromMap(const Json &map)
{
    requireObject(map, u"Proveedor");
    Proveedor p;
    p.id = readInt(valueAt(map, "id"));
    // The name is not optional: a missing or null one becomes the empty text, so toMap writes ""
    // where the backend sent null.
    p.nombre = strictText(map, "nombre").value_or(QString());
    // Read with readText, not with strictText as the record's other texts are.
    p.categoria = readText(valueAt(map, "categoria"));
    p.rtn = strictText(map, "rtn");
    p.telefono = strictText(map, "telefono");
    p.email = strictText(map, "email");
    p.direccion = strictText(map, "direccion");
    // The summary readers do not check their argument's shape, so the list reader is told to
    // refuse elements that are not objects.
    p.compras = readOptionalList(
        valueAt(map, "compras"), u"compras", &ProveedorCompraResumen::fromMap, Elements::MustBeObjects);
    p.gastos
        = readOptionalList(valueAt(map, "gastos"), u"gastos", &ProveedorGastoResumen::fromMap, Elements::MustBeObjects);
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
    out["compras"] = writeList(compras, &ProveedorCompraResumen::toMap);
    out["gastos"] = writeList(gastos, &ProveedorGastoResumen::toMap);
    return out;
}

QString Proveedor::toJson() const
{
    return QString::fromUtf8(dumpJson(toMap()));
}

QString Proveedor::toString() const
{
    // One arg call fills all nine places at once, so a name holding "%3" is printed as it is;
    // chained calls would substitute inside it. The lists appear as counts only.
    return QStringLiteral("Proveedor(id: %1, nombre: %2, categoria: %3, rtn: %4, telefono: %5, email: %6, "
                          "direccion: %7, compras: %8, gastos: %9)")
        .arg(debugText(id), nombre, debugText(categoria), debugText(rtn), debugText(telefono), debugText(email),
            debugText(direccion), countOrNull(compras), countOrNull(gastos));
}

bool Proveedor::operator==(const Proveedor &other) const
{
    return id == other.id && nombre == other.nombre && categoria == other.categoria && rtn == other.rtn
        && telefono == other.telefono && email == other.email && direccion == other.direccion;
}

// Uses the same seven members as operator==. Adding the lists here alone would give equal
// suppliers different hashes and break QHash and QSet lookups.
size_t qHash(const Proveedor &p, size_t seed)
{
    // An absent text contributes the bare seed, so hashing needs no value to be present.
    const auto part = [seed](const std::optional<QString> &v) { return v ? ::qHash(*v, seed) : seed; };
    const size_t idHash = p.id ? ::qHash(*p.id, seed) : seed;
    return idHash ^ ::qHash(p.nombre, seed) ^ part(p.categoria) ^ part(p.rtn) ^ part(p.telefono) ^ part(p.email)
        ^ part(p.direccion);
}
