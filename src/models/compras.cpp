#include "models/compras.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "models/iso_date_time.h"
#include "models/model_list.h"

namespace {

// Ids are not converted: 7 is accepted, "7" and 7.0 raise TypeFailure, and null or a missing key
// gives none.
std::optional<qint64> optionalInt(const Json &map, const char *key)
{
    const Json &value = valueAt(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number_integer())
        throw TypeFailure(
            QStringLiteral("%1: expected an integer, got %2").arg(QLatin1String(key), jsonTypeName(value)));
    return value.get<qint64>();
}

// A wrong type has already failed inside optionalInt with its own message, so only the null case
// is left to refuse here.
qint64 requiredInt(const Json &map, const char *key)
{
    const std::optional<qint64> value = optionalInt(map, key);
    if (!value)
        throw TypeFailure(QStringLiteral("%1: expected an integer, got null").arg(QLatin1String(key)));
    return *value;
}

// Null is 0; numbers as they are; anything else read from its text, 0 when unreadable.
double toDouble(const Json &value)
{
    return readDouble(value).value_or(0);
}

QDateTime parseDate(const Json &value)
{
    // Only a missing date becomes the current moment; one that is present but unreadable fails
    // below, so it cannot pass for a purchase made now.
    if (value.is_null())
        return QDateTime::currentDateTime();
    const QString text = jsonToText(value);
    const std::optional<QDateTime> date = parseBackendDateTime(text, ZoneLess::Local);
    if (!date)
        throw FormatFailure(QStringLiteral("Invalid date format: ") + text);
    return *date;
}

} // namespace

DetalleCompra DetalleCompra::fromJson(const Json &map)
{
    requireObject(map, u"detalle");
    DetalleCompra d;
    d.id = optionalInt(map, "id");
    // The owning purchase is the one id a line cannot lack; the product and ingredient ids are
    // read independently, so neither or both may be set.
    d.compraId = requiredInt(map, "compra_id");
    d.productoId = optionalInt(map, "producto_id");
    d.ingredienteId = optionalInt(map, "ingrediente_id");
    d.cantidad = toDouble(valueAt(map, "cantidad"));
    d.precio = toDouble(valueAt(map, "precio"));
    d.subtotal = toDouble(valueAt(map, "subtotal"));
    return d;
}

Json DetalleCompra::toJson() const
{
    Json out = Json::object();
    // An unset id is omitted rather than written as null; optionalInt reads both forms back as
    // none.
    if (id)
        out["id"] = *id;
    out["compra_id"] = compraId;
    if (productoId)
        out["producto_id"] = *productoId;
    if (ingredienteId)
        out["ingrediente_id"] = *ingredienteId;
    out["cantidad"] = cantidad;
    out["precio"] = precio;
    out["subtotal"] = subtotal;
    return out;
}

Compras::Referencia Compras::Referencia::fromJson(const Json &map)
{
    // Does not test for an object itself: Compras::fromJson calls requireObject first, with the
    // name of the member.
    Referencia r;
    r.id = optionalInt(map, "id");
    r.nombre = readStrictText(valueAt(map, "nombre"), QStringLiteral("nombre"));
    return r;
}

Json Compras::Referencia::toJson() const
{
    Json out = Json::object();
    if (id)
        out["id"] = *id;
    if (nombre)
        out["nombre"] = toStd(*nombre);
    return out;
}

Compras Compras::fromJson(const Json &map)
{
    requireObject(map, u"compra");
    Compras c;
    c.id = optionalInt(map, "id");
    c.proveedorId = requiredInt(map, "proveedor_id");
    c.fecha = parseDate(valueAt(map, "fecha"));
    c.total = toDouble(valueAt(map, "total"));
    c.comprobante = readStrictText(valueAt(map, "comprobante"), QStringLiteral("comprobante")).value_or(QString());
    c.sucursalId = requiredInt(map, "sucursal_id");

    const Json &proveedor = valueAt(map, "proveedor");
    if (!proveedor.is_null()) {
        requireObject(proveedor, u"proveedor");
        c.proveedor = Referencia::fromJson(proveedor);
    }
    const Json &sucursal = valueAt(map, "sucursal");
    if (!sucursal.is_null()) {
        requireObject(sucursal, u"sucursal");
        c.sucursal = Referencia::fromJson(sucursal);
    }
    const Json &detalle = valueAt(map, "detalle");
    // A null or missing list leaves the purchase without lines and is no error.
    if (!detalle.is_null())
        c.detalle = model_list::readList(detalle, u"detalle", &DetalleCompra::fromJson);
    return c;
}

Json Compras::toJson() const
{
    Json out = Json::object();
    if (id)
        out["id"] = *id;
    out["proveedor_id"] = proveedorId;
    out["fecha"] = toStd(isoDateTimeText(fecha));
    out["total"] = total;
    out["comprobante"] = toStd(comprobante);
    out["sucursal_id"] = sucursalId;
    if (proveedor)
        out["proveedor"] = proveedor->toJson();
    if (sucursal)
        out["sucursal"] = sucursal->toJson();
    out["detalle"] = model_list::writeList(detalle, &DetalleCompra::toJson);
    return out;
}

QString Compras::toString() const
{
    // One arg call with all the texts fills the places in a single pass, so a "%1" inside
    // comprobante is printed as it stands and not replaced.
    return QStringLiteral("Compras(id: %1, proveedorId: %2, fecha: %3, total: %4, comprobante: %5, sucursalId: %6, "
                          "detalleCount: %7)")
        .arg(debugText(id), QString::number(proveedorId), isoDateTimeText(fecha), QString::number(total), comprobante,
            QString::number(sucursalId), QString::number(detalle.size()));
}
