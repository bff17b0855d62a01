/*
 * Turns the backend's loose JSON into checked pages and display texts, and the two forms' input
 * into error lists and request bodies. Nothing here keeps state: each function works only from its
 * arguments, or from the Ingreso it is called on. Structural faults in a page raise TypeFailure,
 * while missing or unreadable single values fall back to a default such as "-", 0 or grey. A
 * write's answer passes through strict(), which returns the body or throws, and mensaje() then
 * finds the backend's own words in either case.
 */
#include "screens/damaged_stock/damaged_stock_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

#include <QColor>

namespace damaged {

Json pagina(const Json &reply, int page)
{
    Json data = Json::array();
    // Paging starts from the page asked for, so a reply without "meta" still gives usable numbers:
    // asking for page 3 yields current 3, last 3, total 0.
    Json meta { { "current_page", page }, { "last_page", page }, { "total", 0 } };
    if (!reply.is_object())
        return Json { { "data", data }, { "meta", meta } };
    const Json &rows = valueAt(reply, "data");
    // Null counts as no rows; a value of another kind that is no list fails the page instead of
    // looking empty.
    if (!rows.is_null() && !rows.is_array())
        throw TypeFailure(QStringLiteral("\"data\" no es una lista"));
    if (rows.is_array()) {
        for (const Json &row : rows) {
            if (!row.is_object())
                throw TypeFailure(QStringLiteral("un registro no es un objeto"));
            // The parsed record is dropped and the raw row is kept, so callers parse it again from
            // the page.
            DamagedStock::fromJson(row); // a record that cannot be read fails the page
            data.push_back(row);
        }
    }
    const Json &m = valueAt(reply, "meta");
    if (!m.is_null()) {
        if (!m.is_object())
            throw TypeFailure(QStringLiteral("\"meta\" no es un objeto"));
        for (const char *key : { "current_page", "last_page", "total" }) {
            // A number that cannot be parsed leaves its default in place and does not fail the
            // page.
            if (const auto n = parseIntText(readString(valueAt(m, key))))
                meta[key] = *n;
        }
    }
    return Json { { "data", data }, { "meta", meta } };
}

QString cantidad(double value)
{
    return QString::number(value, 'f', 2);
}

QString idText(const DamagedStock &record)
{
    return u'#' + QString::number(record.id);
}

QString fecha(const std::optional<QDateTime> &when)
{
    // An absent time and an invalid QDateTime both end as "-".
    return when && when->isValid() ? when->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

QString fechaHora(const std::optional<QDateTime> &when)
{
    return when && when->isValid() ? when->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("-");
}

QString totalText(qint64 total)
{
    // Only exactly 1 is singular; 0 gives "Total: 0 registros".
    return QStringLiteral("Total: ") + QString::number(total) + QStringLiteral(" registro")
        + (total == 1 ? QString() : QStringLiteral("s"));
}

QColor chipColor(const QString &hex)
{
    const QColor color(hex);
    // QColor also accepts names and short forms, so length and '#' are tested too: "#4CAF50"
    // passes, while "red" and "#FFF" turn grey.
    return hex.size() == 7 && hex.startsWith(u'#') && color.isValid() ? color : QColor(0x9E, 0x9E, 0x9E);
}

QString proveedor(const DamagedStock &record)
{
    if (record.itemType != QLatin1String("PRODUCTO") || !record.itemData)
        return QString();
    const Json &p = valueAt(*record.itemData, "proveedor");
    return p.is_object() ? readString(valueAt(p, "nombre")) : QString();
}

// The parameters are taken by value because the coroutine may suspend, and its frame must own them
// until the answer arrives.
QCoro::Task<Json> strict(QCoro::Task<ApiResponse> write, QString method, QString path)
{
    const ApiResponse reply = co_await std::move(write);
    if (reply.isSuccess())
        co_return reply.body;
    // Without a text "message", a status of 500 reads "Http status error [500]".
    const QString message = mensaje(reply.body).value_or(QStringLiteral("Http status error [%1]").arg(reply.status));
    throw HttpError(HttpErrorKind::BadResponse, method, path, message,
        HttpResponseData { reply.status, reply.body, reply.raw, reply.headers });
}

std::optional<QString> mensaje(const Json &reply)
{
    const Json &m = valueAt(reply, "message");
    if (m.is_string())
        return readString(m);
    return std::nullopt;
}

FieldErrors Ingreso::validate() const
{
    FieldErrors out;
    if (itemType.isEmpty())
        out.append({ QStringLiteral("item_type"), QStringLiteral("Requerido") });
    if (!sucursalId)
        out.append({ QStringLiteral("sucursal_id"), QStringLiteral("Seleccione una sucursal") });
    // Inside Ingreso the plain name cantidad is this text member, which is why the formatter is
    // called as damaged::cantidad. The tests run in order and stop at the first that fails, so the
    // field gets at most one error. With existencias 3, "3" passes, "3.5" is reported as exceeding
    // (3.00), and "abc" gets the same message as 0.
    const QString text = cantidad.trimmed();
    const auto value = parseDoubleText(text);
    if (text.isEmpty())
        out.append({ QStringLiteral("cantidad"), QStringLiteral("Requerido") });
    else if (!value || *value <= 0)
        out.append({ QStringLiteral("cantidad"), QStringLiteral("Debe ser mayor a 0") });
    else if (item && *value > item->existencias)
        out.append({ QStringLiteral("cantidad"),
            QStringLiteral("Excede las existencias disponibles (") + damaged::cantidad(item->existencias) + u')' });
    if (etapa.isEmpty())
        out.append({ QStringLiteral("etapa"), QStringLiteral("Requerido") });
    return out;
}

Json Ingreso::toJson() const
{
    // An absent item or branch and an unreadable quantity are written as 0, so validate() has to
    // run first for its messages to be seen. A new record is sent as PENDIENTE whatever the form
    // holds.
    return Json { { "item_id", item ? item->id : 0 }, { "item_type", toStd(itemType) },
        { "cantidad", parseDoubleText(cantidad.trimmed()).value_or(0) }, { "sucursal_id", sucursalId.value_or(0) },
        { "etapa", toStd(etapa) }, { "resultado", "PENDIENTE" }, { "notas", toStd(notas.trimmed()) } };
}

std::optional<QString> proveedorDe(const Json &result)
{
    if (const auto nombre = readText(valueAt(result, "proveedor_nombre")))
        return nombre;
    const Json &p = valueAt(result, "proveedor");
    if (p.is_object())
        return readText(valueAt(p, "nombre"));
    return std::nullopt;
}

Ingreso::Item itemDe(const Json &result)
{
    Ingreso::Item item;
    item.id = readInt(valueAt(result, "id")).value_or(0);
    item.nombre = readString(valueAt(result, "nombre"));
    item.proveedor = proveedorDe(result);
    // Two fallbacks apply: no text becomes "0", and text that is no number becomes 0.
    item.existencias
        = parseDoubleText(readText(valueAt(result, "existencias")).value_or(QStringLiteral("0"))).value_or(0);
    return item;
}

QString resultadoSubtitulo(const Json &result)
{
    // The stock is shown as the backend wrote it, without the two decimals cantidad() would give.
    QString text = QStringLiteral("Proveedor: ") + proveedorDe(result).value_or(QStringLiteral("Sin proveedor"))
        + QStringLiteral("\nStock: ") + readText(valueAt(result, "existencias")).value_or(QStringLiteral("0"));
    if (const QString codigo = readString(valueAt(result, "codigo_barra")); !codigo.isEmpty())
        text += QStringLiteral(" | Código: ") + codigo;
    return text;
}

QString explicacion(const QString &resultado, double cantidad)
{
    if (resultado == QLatin1String("DESECHADO"))
        return QStringLiteral("✗ El item se marcará como pérdida definitiva.\n✗ NO se devolverá al inventario (ya se "
                              "había restado).\n✗ El registro se marcará como FINALIZADO.");
    // Any result other than DESECHADO gets the recovery text; a quantity of 2.5 is shown as
    // (2.50).
    return QStringLiteral("✓ El item se devolverá al inventario principal.\n✓ La cantidad (")
        + damaged::cantidad(cantidad)
        + QStringLiteral(") se SUMARÁ al stock disponible.\n✓ El registro se marcará como FINALIZADO.");
}

Json resolucion(const QString &resultado, const QString &notas)
{
    return Json { { "resultado", toStd(resultado) }, { "notas", toStd(notas.trimmed()) } };
}

QString resuelto(const QString &resultado)
{
    // Used when the backend's reply to a resolution carries no message of its own.
    return resultado == QLatin1String("DESECHADO") ? QStringLiteral("Item marcado como desechado")
                                                   : QStringLiteral("Item recuperado exitosamente");
}

} // namespace damaged
