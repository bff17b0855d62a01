/*
 * Collects the dashboard figures from a reply whose members may sit in more than one place.
 * DashboardResumen::fromMap looks in the "ventas" and "finanzas" objects first and at the top
 * level of the body second. It passes each list to rows, which reads the entries with fromMap of
 * the row type. Numbers go through decimal and integer, which put 0 in place of what cannot be
 * read.
 */
#include "models/dashboard_resumen.h"

#include "data/date_format.h"
#include "data/json_cast.h"
#include "models/model_list.h"

namespace {

double decimal(const Json &value)
{
    return readDouble(value).value_or(0.0);
}

qint64 integer(const Json &value)
{
    return readInt(value).value_or(0);
}

// Only null moves on to the second key; a 0 or an empty text under the first is a value and wins.
// {"cantidad": 0, "unidades": 5} gives 0.
const Json &presentOr(const Json &object, std::string_view key, std::string_view fallbackKey)
{
    const Json &value = valueAt(object, key);
    return value.is_null() ? valueAt(object, fallbackKey) : value;
}

template<typename T> QList<T> rows(const Json &list)
{
    return model_list::readListLeniently(list, &T::fromMap);
}

}

QString DashboardSeriePoint::label() const
{
    return fecha.date().toString(QStringLiteral("dd/MM"));
}

DashboardSeriePoint DashboardSeriePoint::fromMap(const Json &map)
{
    DashboardSeriePoint point;
    const Json &fecha = valueAt(map, "fecha");
    // A text with a zone is that instant read in UTC; one without a zone is
    // the machine's local time.
    std::optional<QDateTime> parsed;
    if (!fecha.is_null())
        parsed = parseBackendDateTime(jsonToText(fecha), ZoneLess::Local);
    // A point without a readable date is placed at the current moment, so its total stays in the
    // series.
    point.fecha = parsed.value_or(QDateTime::currentDateTime());
    point.total = decimal(valueAt(map, "total"));
    return point;
}

DashboardTopProducto DashboardTopProducto::fromMap(const Json &map)
{
    DashboardTopProducto row;
    row.nombre = readString(presentOr(map, "producto", "nombre"));
    row.total = decimal(valueAt(map, "total"));
    row.cantidad = decimal(presentOr(map, "cantidad", "unidades"));
    return row;
}

DashboardTopCliente DashboardTopCliente::fromMap(const Json &map)
{
    DashboardTopCliente row;
    row.nombre = readString(presentOr(map, "cliente", "nombre"));
    row.total = decimal(valueAt(map, "total"));
    row.cantidad = integer(firstPresent(map, { "cantidad", "ventas", "conteo" }));
    return row;
}

DashboardResumen DashboardResumen::fromMap(const Json &body)
{
    // Static because ventas and finanzas are references that may point at it. The empty object
    // makes the nested lookups find nothing, so the top-level keys are tried.
    static const Json emptyObject = Json::object();
    const Json &ventasEntry = valueAt(body, "ventas");
    const Json &ventas = ventasEntry.is_object() ? ventasEntry : emptyObject;
    const Json &finanzasEntry = valueAt(body, "finanzas");
    const Json &finanzas = finanzasEntry.is_object() ? finanzasEntry : emptyObject;

    DashboardResumen resumen;
    const Json &series = valueAt(ventas, "series");
    resumen.series = rows<DashboardSeriePoint>(series.is_null() ? valueAt(body, "ventas_series") : series);

    const Json &ingresos = valueAt(finanzas, "ingresos");
    // A nested income of 0 is kept, while {"finanzas": {}, "ingresos": 50} gives 50.
    resumen.ingresos = decimal(ingresos.is_null() ? valueAt(body, "ingresos") : ingresos);
    const Json &egresos = valueAt(finanzas, "egresos");
    resumen.egresos = decimal(egresos.is_null() ? valueAt(body, "egresos") : egresos);

    resumen.topClientes = rows<DashboardTopCliente>(valueAt(body, "top_clientes"));
    resumen.topProductos = rows<DashboardTopProducto>(valueAt(body, "top_productos"));
    return resumen;
}
