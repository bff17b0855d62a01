/*
 * Reads the backend's loosely typed JSON into the text, ids and flags the pages work with, and
 * checks typed values before they are sent. An item row passes through ItemForm::of into the
 * form's fields; values read back go through validate and then toItem, which hands them to the
 * service's type. The form's quantities stay text the whole way, numValue being asked only whether
 * they can be read. No function here keeps state between calls.
 */
#include "screens/inventario_operativo/inventario_operativo_state.h"

#include "data/json_cast.h"
#include "ui/frames/paged_list_state.h"

namespace inventario_operativo {

std::optional<qint64> intValue(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    // Decimals and booleans stop here, before the text parsing below, so neither 3.5 nor true can
    // pass for an id.
    if (value.is_number_float() || value.is_boolean())
        return std::nullopt;
    // Text such as "12" becomes 12 here; the item dialog's drop-downs keep their ids as text and
    // rely on it.
    return parseIntText(readString(value));
}

std::optional<Json> numValue(const QString &text)
{
    return ItemOperativo::cantidadLeida(text);
}

bool alertaActiva(const Json &item)
{
    const Json &flag = valueAt(item, "alerta_activa");
    // The type is tested first because get<bool>() throws on a JSON value of another type.
    return flag.is_boolean() && flag.get<bool>();
}

QString nombreRelacionado(const Json &value)
{
    return value.is_object() ? readString(valueAt(value, "nombre")) : QString();
}

QString texto(const Json &item, const char *key, const QString &missing)
{
    return readText(valueAt(item, key)).value_or(missing);
}

Filtros filtrosDe(const ListRequest &request)
{
    Filtros f;
    f.busqueda = request.search;
    // An empty filter leaves the "all" that Filtros starts with, here and for the branch.
    if (const QString categoria = request.filter(QStringLiteral("categoria")); !categoria.isEmpty())
        f.categoria = categoria;
    if (const QString sucursal = request.filter(QStringLiteral("sucursal")); !sucursal.isEmpty())
        f.sucursal = sucursal;
    // Only the exact text "true" turns this on; "1" or "True" leaves it off.
    f.soloAlertas = request.filter(QStringLiteral("solo_alertas")) == QLatin1String("true");
    return f;
}

QList<Opcion> opciones(const Json &lookups, const char *key)
{
    QList<Opcion> out;
    for (const Json &entry : asDynamicList(valueAt(lookups, key)))
        out.append({ readString(valueAt(entry, "id")), readString(valueAt(entry, "nombre")) });
    return out;
}

ItemForm ItemForm::of(const Json &item)
{
    // categoriaNombre stays empty: it is for a new category typed by the user, not for the item's
    // present one.
    ItemForm f;
    f.nombre = texto(item, "nombre");
    f.presentacion = texto(item, "presentacion");
    f.cantidadActual = texto(item, "cantidad_actual", QStringLiteral("0"));
    f.stockMinimo = texto(item, "stock_minimo", QStringLiteral("0"));
    f.consumoDiarioPromedio = texto(item, "consumo_diario_promedio", QStringLiteral("0"));
    f.categoriaOperativaId = intValue(valueAt(item, "categoria_operativa_id"));
    f.proveedorId = intValue(valueAt(item, "proveedor_id"));
    f.sucursalId = intValue(valueAt(item, "sucursal_id"));
    f.notas = texto(item, "notas");
    const Json &activo = valueAt(item, "activo");
    // Only an explicit false makes the item inactive; a missing, null or non-boolean value counts
    // as active.
    f.activo = !(activo.is_boolean() && !activo.get<bool>());
    return f;
}

FieldErrors ItemForm::validate() const
{
    FieldErrors errors;
    if (nombre.trimmed().isEmpty())
        errors.append({ QStringLiteral("nombre"), QStringLiteral("Ingrese un nombre") });
    // The keys are the names the dialog gives its fields, which ties each error to its field.
    // Every quantity is checked, so several errors can come back at once.
    const std::pair<const char *, const QString *> quantities[] = { { "cantidad_actual", &cantidadActual },
        { "stock_minimo", &stockMinimo }, { "consumo_diario_promedio", &consumoDiarioPromedio } };
    for (const auto &[key, typed] : quantities) {
        if (!numValue(*typed))
            errors.append({ QString::fromLatin1(key), numeroInvalido });
    }
    return errors;
}

ItemOperativo ItemForm::toItem() const
{
    // Nothing is checked or trimmed here, so callers run validate first.
    ItemOperativo item;
    item.nombre = nombre;
    item.presentacion = presentacion;
    item.cantidadActual = cantidadActual;
    item.consumoDiarioPromedio = consumoDiarioPromedio;
    item.stockMinimo = stockMinimo;
    item.categoriaOperativaId = categoriaOperativaId;
    item.proveedorId = proveedorId;
    item.sucursalId = sucursalId;
    item.notas = notas;
    item.activo = activo;
    item.categoriaNombre = categoriaNombre;
    return item;
}

Ajuste Ajuste::para(const QString &tipo)
{
    Ajuste a;
    a.tipo = tipo;
    // Any type other than "entrada" gets the consumption reason.
    a.motivo = tipo == QLatin1String("entrada") ? QStringLiteral("Reposición de stock")
                                                : QStringLiteral("Consumo operativo");
    return a;
}

FieldErrors Ajuste::validate() const
{
    FieldErrors errors;
    const std::optional<Json> value = numValue(cantidad);
    // A blank quantity reads as 0 and is refused, so an adjustment fresh from para fails until one
    // is typed. The negated comparison also refuses a NaN.
    if (!value || !(value->get<double>() > 0))
        errors.append({ QStringLiteral("cantidad"), QStringLiteral("Ingrese una cantidad mayor a cero") });
    if (motivo.trimmed().isEmpty())
        errors.append({ QStringLiteral("motivo"), QStringLiteral("Ingrese un motivo") });
    return errors;
}

QStringList columnasMovimientos()
{
    // The order must match the cells of filaMovimiento, as the table pairs them by position.
    return { QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Cantidad"), QStringLiteral("Anterior"),
        QStringLiteral("Nuevo"), QStringLiteral("Usuario"), QStringLiteral("Motivo") };
}

QStringList filaMovimiento(const Json &movement)
{
    const QString cero = QStringLiteral("0");
    // Missing amounts show as 0, while a missing date, type, user or reason leaves its cell blank.
    return { texto(movement, "fecha"), texto(movement, "tipo"), texto(movement, "cantidad", cero),
        texto(movement, "stock_anterior", cero), texto(movement, "stock_nuevo", cero),
        texto(movement, "usuario_nombre"), texto(movement, "motivo") };
}

} // namespace inventario_operativo
