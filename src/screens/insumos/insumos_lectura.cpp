/*
 * Turns the backend's JSON for supplies into text and numbers for the pages, and form values back
 * into JSON. The readers of a row fall back to a value such as "N/D" or 0, so an incomplete row
 * can still be shown, while pagina, registroDe and mapaInsumo raise DataError on a shape or an id
 * they can't use. The pill is put together from the smaller readers, and both drop-downs rest on
 * listOf and idText. Nothing is remembered from one call to the next.
 */
#include "screens/insumos/insumos_lectura.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "ui/frames/module_frame.h"

#include <QRegularExpression>

#include <cmath>

namespace insumos {

double stockDe(const Json &row)
{
    return readDouble(valueAt(row, "stock_actual")).value_or(0.0);
}

// The limit itself is not low: 100 is ok, 99.99 is low. A row without a usable stock counts as 0
// and so as low.
bool esStockBajo(const Json &row)
{
    return stockDe(row) < stockBajo;
}

QString categoriaDe(const Json &row)
{
    const Json &categoria = valueAt(row, "categoria");
    if (categoria.is_null())
        return QStringLiteral("Sin categoría");
    if (categoria.is_object())
        return isPresent(categoria, "nombre") ? readString(valueAt(categoria, "nombre"))
                                              : QStringLiteral("Sin categoría");
    return readString(categoria);
}

QString unidadNombre(const Json &row)
{
    const Json &unidad = valueAt(row, "unidad");
    return unidad.is_object() ? readString(valueAt(unidad, "nombre")) : readString(unidad);
}

QString unidadChip(const Json &row)
{
    const QString nombre = unidadNombre(row);
    return nombre.isEmpty() ? QStringLiteral("N/D") : nombre;
}

QString unidadEtiqueta(const Json &row)
{
    const Json &unidad = valueAt(row, "unidad");
    if (const QString simbolo = readString(valueAt(unidad, "simbolo")); !simbolo.isEmpty())
        return simbolo;
    // Goes through unidadChip rather than unidadNombre, so that a unit with neither symbol nor
    // name still gives "N/D".
    return unidadChip(row);
}

// The comparison uses the full number and the text two decimals, so a stock of 99.999 reads "Stock
// bajo: 100.00".
QString pillTexto(const Json &row)
{
    return (esStockBajo(row) ? QStringLiteral("Stock bajo: ") : QStringLiteral("Stock ok: "))
        + QString::number(stockDe(row), 'f', 2) + QLatin1Char(' ') + unidadEtiqueta(row);
}

QString fechaDe(const Json &row)
{
    const Json &value
        = isPresent(row, "fecha_actualizacion") ? valueAt(row, "fecha_actualizacion") : valueAt(row, "updated_at");
    const QString text = readString(value);
    if (text.isEmpty())
        return QStringLiteral("--/--/----");
    const std::optional<QDateTime> date = parseBackendDateTime(text);
    // The day is the one on this computer: 02:00 UTC on 2 May is still 01/05 at UTC-5.
    return date ? date->toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : text;
}

namespace {

    // A paging value: a JSON number, cut to its whole part; `missing` when absent.
    qint64 pagingValue(const Json &meta, const char *key, qint64 missing)
    {
        const Json &value = valueAt(meta, key);
        if (value.is_null())
            return missing;
        if (!value.is_number())
            throw DataError(QStringLiteral("El valor de paginación \"%1\" no es un número").arg(QLatin1String(key)));
        // Whole numbers are read as such, so large ones don't lose digits in a double; 2.9 becomes
        // 2.
        return value.is_number_integer() ? value.get<qint64>() : qint64(std::trunc(value.get<double>()));
    }

    // An empty text marks an entry without a whole id, for instance 7.5 or a "7" sent as text;
    // both drop-downs leave such entries out.
    QString idText(const Json &entry)
    {
        const Json &id = valueAt(entry, "id");
        return id.is_number_integer() ? QString::number(id.get<qint64>()) : QString();
    }

    const Json &listOf(const Json &lookups, const char *key)
    {
        // Static because a reference is returned: a local empty list would be gone by the time the
        // caller loops over it.
        static const Json none = Json::array();
        const Json &list = valueAt(lookups, key);
        return list.is_array() ? list : none;
    }

} // namespace

Json pagina(const Json &reply)
{
    if (!reply.is_object())
        throw DataError(QStringLiteral("La respuesta no es un objeto"));
    const Json &data = valueAt(reply, "data");
    if (!data.is_null() && !data.is_array())
        throw DataError(QStringLiteral("La lista de insumos no es una lista"));
    const Json &meta = valueAt(reply, "meta");
    if (!meta.is_null() && !meta.is_object())
        throw DataError(QStringLiteral("La paginación no es un objeto"));
    Json rows = Json::array();
    if (data.is_array()) {
        // Each row is copied, so the reply stays as it was, and "id_insumo" replaces any "id" the
        // row had. A row that isn't an object is kept unchanged.
        for (Json row : data) {
            if (row.is_object() && row.contains("id_insumo"))
                row["id"] = row["id_insumo"];
            rows.push_back(std::move(row));
        }
    }
    Json paging = Json::object();
    // A missing current page stays the page asked for (the list fills it in).
    if (const Json &current = valueAt(meta, "current_page"); !current.is_null())
        paging["current_page"] = pagingValue(meta, "current_page", 1);
    paging["last_page"] = pagingValue(meta, "last_page", 1);
    // Counted before rows is moved into the result below. A reply with three rows and no meta
    // gives total 3 and last_page 1.
    paging["total"] = pagingValue(meta, "total", qint64(rows.size()));
    return Json { { "data", std::move(rows) }, { "meta", std::move(paging) } };
}

QList<ModuleChoice> categorias(const Json &lookups)
{
    QList<ModuleChoice> out;
    for (const Json &entry : listOf(lookups, "categorias")) {
        const QString id = idText(entry);
        if (id.isEmpty())
            continue;
        const Json &nombre = valueAt(entry, "nombre");
        out.append({ id, nombre.is_null() ? QStringLiteral("Sin nombre") : readString(nombre) });
    }
    return out;
}

QList<ModuleChoice> unidades(const Json &lookups)
{
    QList<ModuleChoice> out;
    for (const Json &entry : listOf(lookups, "unidades")) {
        const QString id = idText(entry);
        if (id.isEmpty())
            continue;
        QString label = readString(valueAt(entry, "nombre"));
        if (const QString simbolo = readString(valueAt(entry, "simbolo")); !simbolo.isEmpty())
            label += QStringLiteral(" (") + simbolo + QLatin1Char(')');
        out.append({ id, label });
    }
    return out;
}

// An "insumo" object is used even when empty, and then raises instead of falling back to the
// reply. The two ids may be null, but one sent as text, such as "3", is refused.
Json registroDe(const Json &reply)
{
    const Json &inner = valueAt(reply, "insumo");
    const Json &record = inner.is_object() ? inner : reply;
    if (!record.is_object() || record.empty())
        throw DataError(QStringLiteral("el servidor no devolvió los datos del insumo"));
    for (const char *key : { "categoria_id", "unidad_id" }) {
        const Json &id = valueAt(record, key);
        if (!id.is_null() && !id.is_number_integer())
            throw DataError(QStringLiteral("el valor de \"%1\" no es válido").arg(QLatin1String(key)));
    }
    return record;
}

std::optional<double> numero(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Json mapaInsumo(const ModuleValues &values)
{
    // A choice is held as text; with none chosen, or a text that isn't a whole number, no map is
    // built.
    const auto id = [&values](const QString &key) -> qint64 {
        const std::optional<QString> chosen = values.choice(key);
        const std::optional<qint64> whole = chosen ? parseIntText(*chosen) : std::nullopt;
        if (!whole)
            throw DataError(QStringLiteral("la categoría o la unidad elegida no es válida"));
        return *whole;
    };
    Json map = Json::object();
    map["sucursal_id"] = 1;
    map["nombre"] = toStd(values.text(QStringLiteral("nombre")));
    map["categoria_id"] = id(QStringLiteral("categoria_id"));
    map["unidad_id"] = id(QStringLiteral("unidad_id"));
    map["stock_actual"] = numero(values.raw(QStringLiteral("stock_actual"))).value_or(0.0);
    return map;
}

// The method and path start no request here; they go into the error together with the status, body
// and headers of the reply.
Json exigirExito(const ApiResponse &reply, const QString &method, const QString &path)
{
    if (reply.isSuccess())
        return reply.body;
    throw HttpError(HttpErrorKind::BadResponse, method, path,
        QStringLiteral("El servidor respondió con el estado HTTP %1.").arg(reply.status),
        HttpResponseData { reply.status, reply.body, reply.raw, reply.headers });
}

} // namespace insumos
