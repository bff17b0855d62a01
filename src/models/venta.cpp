/*
 * Builds one sales row from its JSON object, flattening the nested customer, branch and seller to
 * just their names. Amounts and dates go through the two public parsers, which fall back to 0 or
 * none, while the strict texts and nested records throw with a dotted path such as
 * "Venta.cliente.nombre".
 */
#include "models/venta.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"

namespace {

// The name inside a nested record: none when the record is absent.
std::optional<QString> nestedName(const Json &json, const char *record, const char *key)
{
    const Json &value = valueAt(json, record);
    // Absence is tested before the type, so a sale without a seller passes, while a seller sent as
    // plain text throws.
    if (value.is_null())
        return std::nullopt;
    if (!value.is_object())
        throw TypeFailure(QStringLiteral("Venta.%1: expected an object, got %2")
                              .arg(QString::fromLatin1(record), jsonTypeName(value)));
    return readStrictText(
        valueAt(value, key), QStringLiteral("Venta.%1.%2").arg(QLatin1String(record), QLatin1String(key)));
}

} // namespace

double Venta::parseDouble(const Json &value)
{
    return readDouble(value).value_or(0.0);
}

std::optional<QDateTime> Venta::parseDateTime(const Json &value)
{
    return parseBackendDateTime(value, ZoneLess::Local);
}

Venta Venta::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeFailure(QStringLiteral("Venta: expected an object, got ") + jsonTypeName(json));
    Venta v;
    // An id that cannot be read becomes 0, so 0 does not identify a sale.
    v.id = readInt(valueAt(json, "id")).value_or(0);
    v.numeroFactura
        = readStrictText(valueAt(json, "numero_factura"), QStringLiteral("Venta.numero_factura")).value_or(QString());
    v.estado = readStrictText(valueAt(json, "estado"), QStringLiteral("Venta.estado")).value_or(QString());
    v.total = parseDouble(valueAt(json, "total"));
    v.condicionPago = readText(valueAt(json, "condicion_pago"));
    v.estadoCobro = readText(valueAt(json, "estado_cobro"));
    v.saldoPendiente = parseDouble(valueAt(json, "saldo_pendiente"));
    v.fecha = parseDateTime(valueAt(json, "fecha"));
    v.clienteNombre = nestedName(json, "cliente", "nombre");
    v.sucursalNombre = nestedName(json, "sucursal", "nombre");
    // The seller's name is under "name", unlike the "nombre" of the customer and the branch.
    v.vendedorNombre = nestedName(json, "vendedor", "name");
    v.notas = readStrictText(valueAt(json, "notas"), QStringLiteral("Venta.notas"));
    v.updatedAt = parseDateTime(valueAt(json, "updated_at"));
    return v;
}
