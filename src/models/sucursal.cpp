/*
 * Reads a branch and its three lists of small records from JSON, and writes them back as JSON or
 * debug text. Each small record's keys are named once, in a membersOf function that walks its
 * members with a callback: readRecord passes one that fills a member, writeRecord one that stores
 * it in the output. The branch itself is handled key by key, so a new member there must be added
 * to both fromMap and toMap.
 */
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

// The member's type picks the overload: "id" goes to readInt, "precio" to readDouble and "nombre"
// to the strict text reader. A member of another type needs its own overload, declared before
// readRecord.
void readMember(const Json &map, const char *key, std::optional<qint64> &member)
{
    member = readInt(valueAt(map, key));
}

void readMember(const Json &map, const char *key, std::optional<double> &member)
{
    member = readDouble(valueAt(map, key));
}

void readMember(const Json &map, const char *key, std::optional<QString> &member)
{
    member = text(map, key);
}

// The members of each small record with their keys, named once for both
// ways: `each(key, member)` runs over them in the order they are written.
template<typename P, typename Each> void membersOfProducto(P &p, Each each)
{
    each("id", p.id);
    each("nombre", p.nombre);
    each("sucursal_id", p.sucursalId);
    each("precio", p.precio);
}

// G is deduced as const when writing and as non-const when reading, so one list serves both.
template<typename G, typename Each> void membersOfGasto(G &g, Each each)
{
    each("id", g.id);
    each("descripcion", g.descripcion);
    each("monto", g.monto);
    each("sucursal_id", g.sucursalId);
}

template<typename C, typename Each> void membersOfCai(C &c, Each each)
{
    each("id", c.id);
    each("codigo", c.codigo);
    each("sucursal_id", c.sucursalId);
}

// The shape is checked before any member is read; `what` names the record in that check. Members
// left absent stay empty optionals.
template<typename Record, typename Members> Record readRecord(const Json &map, QStringView what, Members members)
{
    requireObject(map, what);
    Record record;
    // The callback takes the member by reference, so the assignment in readMember lands in
    // `record` and not in a copy.
    members(record, [&map](const char *key, auto &member) { readMember(map, key, member); });
    return record;
}

template<typename Record, typename Members> Json writeRecord(const Record &record, Members members)
{
    Json out = Json::object();
    // An empty optional is stored as null, so the key is still written.
    members(record, [&out](const char *key, const auto &member) { out[key] = orNull(member); });
    return out;
}

} // namespace

Sucursal::Producto Sucursal::Producto::fromMap(const Json &map)
{
    // A function template cannot be passed as an argument by its bare name, so a generic lambda
    // wraps it and lets the types be deduced at the call.
    return readRecord<Producto>(map, u"productos", [](auto &p, auto each) { membersOfProducto(p, each); });
}

Json Sucursal::Producto::toMap() const
{
    return writeRecord(*this, [](auto &p, auto each) { membersOfProducto(p, each); });
}

Sucursal::Gasto Sucursal::Gasto::fromMap(const Json &map)
{
    return readRecord<Gasto>(map, u"gastos", [](auto &g, auto each) { membersOfGasto(g, each); });
}

Json Sucursal::Gasto::toMap() const
{
    return writeRecord(*this, [](auto &g, auto each) { membersOfGasto(g, each); });
}

Sucursal::Cai Sucursal::Cai::fromMap(const Json &map)
{
    return readRecord<Cai>(map, u"cai", [](auto &c, auto each) { membersOfCai(c, each); });
}

Json Sucursal::Cai::toMap() const
{
    return writeRecord(*this, [](auto &c, auto each) { membersOfCai(c, each); });
}

Sucursal Sucursal::fromMap(const Json &map)
{
    requireObject(map, u"sucursal");
    Sucursal s;
    s.id = readInt(valueAt(map, "id"));
    // A missing or null name becomes the empty text and is written back as "", not as null.
    s.nombre = text(map, "nombre").value_or(QString());
    s.direccion = text(map, "direccion");
    s.telefono = text(map, "telefono");
    s.email = text(map, "email");
    // No element rule is passed for these lists, because each record's fromMap refuses a
    // non-object itself through readRecord.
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
    // All eight places are filled in one arg call, so a "%2" inside an address is left alone. The
    // lists show only as counts.
    return QStringLiteral("Sucursal(id: %1, nombre: %2, direccion: %3, telefono: %4, email: %5, cai: %6, "
                          "gastos: %7, productos: %8)")
        .arg(debugText(id), nombre, debugText(direccion), debugText(telefono), debugText(email), countOrNull(cai),
            countOrNull(gastos), countOrNull(productos));
}
