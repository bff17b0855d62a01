/*
 * Builds a quarantine record from JSON, writes it back and supplies the texts and colours shown
 * for it. fromJson starts from the struct's initial values and replaces them member by member, so
 * missing numbers end as 0 and a missing type, stage or result keeps its default. The display
 * texts and colours come from exact comparisons with the stored codes, with an answer for unknown
 * ones. toJson writes the raw codes, not the display texts.
 */
#include "models/damaged_stock.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "models/iso_date_time.h"

namespace {

QString textOr(const Json &value, const QString &fallback)
{
    return readText(value).value_or(fallback);
}

// A text without a zone is read as the machine's local time; an unreadable
// one gives none.
std::optional<QDateTime> readDateTime(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return parseBackendDateTime(jsonToText(value), ZoneLess::Local);
}

Json dateOrNull(const std::optional<QDateTime> &value)
{
    return value ? Json(toStd(isoDateTimeText(*value))) : Json();
}

} // namespace

DamagedStock DamagedStock::fromJson(const Json &map)
{
    // Checked first because the members below are optional or have a fallback, so little else
    // would stop a value that is no record.
    if (!map.is_object())
        throw TypeFailure(QStringLiteral("DamagedStock: expected an object, got ") + jsonTypeName(map));
    DamagedStock d;
    d.id = readInt(valueAt(map, "id")).value_or(0);
    d.itemId = readInt(valueAt(map, "item_id")).value_or(0);
    // The fallback is the member's own initial value, so a record without "item_type" stays
    // "PRODUCTO".
    d.itemType = textOr(valueAt(map, "item_type"), d.itemType);
    d.cantidad = readDouble(valueAt(map, "cantidad")).value_or(0);
    d.sucursalId = readInt(valueAt(map, "sucursal_id")).value_or(0);
    d.etapa = textOr(valueAt(map, "etapa"), d.etapa);
    d.resultado = textOr(valueAt(map, "resultado"), d.resultado);
    d.notas = readText(valueAt(map, "notas"));
    d.itemNombre = readText(valueAt(map, "item_nombre"));

    const Json &itemData = valueAt(map, "item_data");
    if (!itemData.is_null()) {
        // The item's data is kept as raw JSON and handed back by toJson, so its type is tested
        // here but its members are not.
        if (!itemData.is_object())
            throw TypeFailure(QStringLiteral("item_data: expected an object, got ") + jsonTypeName(itemData));
        d.itemData = itemData;
    }
    const Json &sucursal = valueAt(map, "sucursal");
    // Null leaves the branch unset even when "sucursal_id" is given; sucursalDisplay then answers
    // "N/A" and does not fall back to the id.
    if (!sucursal.is_null())
        d.sucursal = Sucursal::fromMap(sucursal);

    // An unreadable date ends as none just as a missing one does, and toJson writes null for both,
    // so the received text is not kept.
    d.createdAt = readDateTime(valueAt(map, "created_at"));
    d.updatedAt = readDateTime(valueAt(map, "updated_at"));
    return d;
}

Json DamagedStock::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["item_id"] = itemId;
    out["item_type"] = toStd(itemType);
    out["cantidad"] = cantidad;
    out["sucursal_id"] = sucursalId;
    out["etapa"] = toStd(etapa);
    out["resultado"] = toStd(resultado);
    // Members that are none are written as null, so the thirteen keys are there whatever the
    // record holds.
    out["notas"] = notas ? Json(toStd(*notas)) : Json();
    out["item_nombre"] = itemNombre ? Json(toStd(*itemNombre)) : Json();
    out["item_data"] = itemData ? *itemData : Json();
    out["sucursal"] = sucursal ? sucursal->toMap() : Json();
    out["created_at"] = dateOrNull(createdAt);
    out["updated_at"] = dateOrNull(updatedAt);
    return out;
}

QString DamagedStock::etapaDisplay() const
{
    if (etapa == QLatin1String("RECIBIDO"))
        return QStringLiteral("Recibido");
    if (etapa == QLatin1String("EN_RECLAMO"))
        return QStringLiteral("En Reclamo");
    if (etapa == QLatin1String("FINALIZADO"))
        return QStringLiteral("Finalizado");
    // A stage not listed above is shown as its raw code, and etapaColor gives it the neutral grey.
    return etapa;
}

QString DamagedStock::etapaColor() const
{
    if (etapa == QLatin1String("RECIBIDO"))
        return QStringLiteral("#FFA500");
    if (etapa == QLatin1String("EN_RECLAMO"))
        return QStringLiteral("#2196F3");
    if (etapa == QLatin1String("FINALIZADO"))
        return QStringLiteral("#4CAF50");
    return QStringLiteral("#9E9E9E");
}

QString DamagedStock::resultadoDisplay() const
{
    if (resultado == QLatin1String("PENDIENTE"))
        return QStringLiteral("Pendiente");
    if (resultado == QLatin1String("RECUPERADO"))
        return QStringLiteral("Recuperado");
    if (resultado == QLatin1String("DESECHADO"))
        return QStringLiteral("Desechado");
    return resultado;
}

// Tests the same three codes as resultadoDisplay; a result added there needs a colour here too, or
// its text appears in grey.
QString DamagedStock::resultadoColor() const
{
    if (resultado == QLatin1String("PENDIENTE"))
        return QStringLiteral("#FFC107");
    if (resultado == QLatin1String("RECUPERADO"))
        return QStringLiteral("#4CAF50");
    if (resultado == QLatin1String("DESECHADO"))
        return QStringLiteral("#F44336");
    return QStringLiteral("#9E9E9E");
}

QString DamagedStock::itemTypeDisplay() const
{
    if (itemType == QLatin1String("PRODUCTO"))
        return QStringLiteral("Producto");
    if (itemType == QLatin1String("INGREDIENTE"))
        return QStringLiteral("Ingrediente");
    return itemType;
}

QString DamagedStock::itemNombreDisplay() const
{
    return itemNombre ? *itemNombre : QStringLiteral("N/A");
}

QString DamagedStock::sucursalDisplay() const
{
    return sucursal ? sucursal->nombre : QStringLiteral("N/A");
}
