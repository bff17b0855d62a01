/*
 * Carries a bulk transfer from search result to request body without holding any state of its own.
 * A chosen result is copied into a row by elegir, checkLinea judges that single row, and
 * checkSucursales and checkDetalles judge the whole form before bulkJson converts it. Quantities
 * remain text all the way and go through cantidadDe in the checks and in the request alike, so
 * what was checked is what is sent. The remaining functions turn backend replies and failures into
 * texts and drop-down options.
 */
#include "screens/transferencias/transferencia_masiva_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/number_text.h"
#include "documents/loose_flag.h"
#include "models/empresa.h"
#include "services/transferencia_inventario_service.h"

#include <QLocale>

#include <cmath>

namespace transferencias {

namespace {

    std::optional<QString> textoDe(const Json &value)
    {
        return readText(value);
    }

    // Applies to "Producto" rows only: an "Ingrediente" without a stock limit can still be
    // transferred. The comparison with "Servicio" is exact, including case.
    bool noTransferible(const DetalleRow &row)
    {
        return row.tipo == QLatin1String("Producto")
            && (row.sinLimite || row.tipoProducto.value_or(QString()) == QLatin1String("Servicio"));
    }

    // An id can be present and still empty, so both conditions are needed.
    bool conItem(const DetalleRow &row)
    {
        return row.itemId && !row.itemId->isEmpty();
    }

} // namespace

void DetalleRow::limpiarItem()
{
    itemId.reset();
    itemNombre.reset();
    disponible.reset();
    unidad.reset();
    tipoProducto.reset();
    // Must be cleared with the item, or noTransferible would go on refusing the next product for
    // the previous one's flag.
    sinLimite = false;
    cantidad.clear();
}

double toDouble(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    return parseDoubleText(readString(value)).value_or(0);
}

QString stockText(double value)
{
    return decimalNumberText(value);
}

QString disponibleText(const DetalleRow &row)
{
    if (!row.disponible)
        return QStringLiteral("-");
    // -1 is a marker, not an amount, so it has to be caught before the number is formatted.
    if (*row.disponible == -1)
        return QStringLiteral("Sin límite");
    QString text = stockText(*row.disponible);
    if (row.unidad)
        text += u' ' + *row.unidad;
    return text;
}

QString nombreResultado(const Json &result)
{
    return readText(valueAt(result, "nombre")).value_or(QStringLiteral("Item"));
}

QString disponibleResultado(const Json &result)
{
    const double stock = toDouble(valueAt(result, "existencias"));
    if (stock == -1)
        return QStringLiteral("Disponible: Sin límite");
    QString text = QStringLiteral("Disponible: ") + stockText(stock);
    if (const auto unidad = textoDe(valueAt(result, "unidad")))
        text += u' ' + *unidad;
    return text;
}

// Works on its own copy of the row; the caller has to store the returned one.
DetalleRow elegir(DetalleRow row, const Json &result)
{
    row.itemId = textoDe(valueAt(result, "id"));
    row.itemNombre = nombreResultado(result);
    // A stock that cannot be read becomes 0, not none, so the checks then refuse any positive
    // quantity for this item.
    row.disponible = toDouble(valueAt(result, "existencias"));
    row.unidad = textoDe(valueAt(result, "unidad"));
    // Either sign is enough: the result's own flag, or a stock of -1. The dereference is fine
    // because the stock was set just above.
    row.sinLimite = isLooseFlagSet(valueAt(result, "sin_limite")) || *row.disponible == -1;
    row.tipoProducto = textoDe(valueAt(result, "tipo"));
    return row;
}

std::optional<double> cantidadDe(const QString &text)
{
    QString normal = text.trimmed();
    // " 2,5 " becomes "2.5" and reads as 2.5. There is no thousands separator: "1,000" is one, not
    // a thousand.
    normal.replace(u',', u'.');
    const auto value = parseDoubleText(normal);
    // NaN must stop here: both "<= 0" and "> stock" are false for it, so it would slip through
    // every later check.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<QString> checkLinea(const DetalleRow &row)
{
    if (!row.itemId || !row.itemNombre)
        return QStringLiteral("Seleccione un item");
    const auto cantidad = cantidadDe(row.cantidad);
    if (!cantidad || *cantidad <= 0)
        return QStringLiteral("Ingrese una cantidad válida");
    if (noTransferible(row))
        return QStringLiteral("Los productos sin límite o tipo servicio no requieren transferencia");
    // The ">= 0" test keeps the -1 marker out of the comparison, so an unlimited ingredient
    // accepts any positive quantity. For a stock of 5, a quantity of 5 passes and 5.1 fails.
    if (row.disponible && *row.disponible >= 0 && *cantidad > *row.disponible)
        return QStringLiteral("La cantidad supera el stock disponible");
    return std::nullopt;
}

SucursalErrores checkSucursales(const std::optional<QString> &origen, const std::optional<QString> &destino)
{
    const auto falta = [](const std::optional<QString> &id) { return !id || id->isEmpty(); };
    SucursalErrores out;
    if (falta(origen))
        out.origen = QStringLiteral("Requerido");
    if (falta(destino))
        out.destino = QStringLiteral("Requerido");
    else if (!falta(origen) && *origen == *destino)
        out.destino = QStringLiteral("Debe ser diferente a origen");
    return out;
}

std::optional<QString> checkDetalles(const QList<DetalleRow> &rows)
{
    if (rows.isEmpty())
        return QStringLiteral("Agregue al menos un detalle");
    for (const DetalleRow &row : rows) {
        // An id that is no whole number cannot be sent: it counts as no item.
        if (!conItem(row) || !parseIntText(*row.itemId))
            return QStringLiteral("Todos los detalles deben tener un item seleccionado");
        const auto cantidad = cantidadDe(row.cantidad);
        if (!cantidad || *cantidad <= 0)
            return QStringLiteral("Todas las cantidades deben ser mayores a 0");
        if (noTransferible(row))
            return QStringLiteral("Los productos sin límite o de tipo servicio no requieren transferencia");
        // Leaves a margin of 0.0001 for decimal rounding, which checkLinea does not have: with a
        // stock of 2.5, 2.50005 passes and 2.6 is refused.
        if (row.disponible && *row.disponible >= 0 && *cantidad - *row.disponible > 0.0001)
            return QStringLiteral("La cantidad de ") + row.itemNombre.value_or(QStringLiteral("un item"))
                + QStringLiteral(" supera el stock disponible");
    }
    return std::nullopt;
}

std::optional<Json> bulkJson(
    const QString &origen, const QString &destino, const QDate &fecha, const QList<DetalleRow> &rows)
{
    const auto origenId = parseIntText(origen);
    const auto destinoId = parseIntText(destino);
    if (!origenId || !destinoId)
        return std::nullopt;
    TransferenciaMasiva t;
    t.sucursalOrigenId = *origenId;
    t.sucursalDestinoId = *destinoId;
    // The form has only a day, so the batch is dated at local midnight.
    t.fecha = QDateTime(fecha, QTime(0, 0));
    for (const DetalleRow &row : rows) {
        const auto id = parseIntText(row.itemId.value_or(QString()));
        const auto cantidad = cantidadDe(row.cantidad);
        // One unreadable row gives up the whole batch; a partial one is never returned.
        if (!id || !cantidad)
            return std::nullopt;
        t.detalles.append({ row.tipo, *id, *cantidad });
    }
    return t.toJson();
}

QString friendlyError(const std::exception_ptr &error, const QString &fallback)
{
    // Rethrowing is how the stored exception's type is found out. A null pointer throws nothing
    // and falls through to the last return.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError &http) {
        if (http.response() && http.response()->body.is_object()) {
            const Json &body = http.response()->body;
            const Json &errors = valueAt(body, "errors");
            if (errors.is_object()) {
                // Takes the first entry with visible text. For {"a": [], "b": ["Sin stock"]} the
                // empty list leaves the text blank, so the loop goes on and returns "Sin stock".
                for (const auto &[key, value] : errors.items()) {
                    QString text;
                    if (value.is_array() && !value.empty())
                        text = readString(value.front());
                    else if (value.is_string())
                        text = readString(value);
                    if (!text.trimmed().isEmpty())
                        return text.trimmed();
                }
            } else if (const QString message = readString(valueAt(body, "message")).trimmed(); !message.isEmpty()) {
                return message;
            }
        }
        if (const QString own = http.message().trimmed(); !own.isEmpty())
            return own;
        return fallback;
    } catch (...) {
        const QString own = printedText(std::current_exception()).trimmed();
        return own.isEmpty() ? fallback : own;
    }
    return fallback;
}

QString actividadDe(const Json &empresaReply)
{
    // Any other reply gives an empty activity, which esRestaurante answers with false.
    if (!empresaReply.is_object())
        return QString();
    return readString(valueAt(Empresa::recordFromReply(empresaReply), "actividad_economica")).trimmed();
}

bool esRestaurante(const QString &actividad)
{
    // The whole text has to match: "RESTAURANTE" does, "Restaurante bar" does not.
    return actividad.trimmed().toLower() == QLatin1String("restaurante");
}

QList<QPair<QString, QString>> opcionesSucursal(const Json &sucursales)
{
    QList<QPair<QString, QString>> out;
    if (!sucursales.is_array())
        return out;
    for (const Json &s : sucursales) {
        const QString id = readString(valueAt(s, "id"));
        const auto nombre = readText(valueAt(s, "nombre"));
        // A branch with id 4 and no name is listed as "Sucursal 4".
        out.append({ id, nombre.value_or(QStringLiteral("Sucursal ") + id) });
    }
    return out;
}

QString mensajeExito(const Json &reply)
{
    if (reply.is_object() && isPresent(reply, "message"))
        return readString(valueAt(reply, "message"));
    return QStringLiteral("Transferencia masiva realizada");
}

} // namespace transferencias
