/*
 * Turns expenses into the texts the screens show, a list reply into a page, and a form into the
 * request that saves it. A form starts with its defaults or from fromGasto; setProveedores drops a
 * supplier that a new list lacks, validate and then check look at the values, and toForm builds
 * the request. toForm repeats none of these checks, so a caller must run both before it. The
 * functions share no state but the two fixed lists.
 */
#include "screens/gastos/gastos_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/common/record_texts.h"
#include "services/gastos_service.h"

namespace gastos {

namespace {

    // A missing text and an empty one both read "-"; a text of spaces is shown as it is.
    QString dashed(const std::optional<QString> &text)
    {
        return text && !text->isEmpty() ? *text : QStringLiteral("-");
    }

} // namespace

const QList<Choice> &categorias()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<Choice> list {
        { QStringLiteral("all"), QStringLiteral("Todas las categorías") },
        { QStringLiteral("Productos"), QStringLiteral("Productos") },
        { QStringLiteral("Servicios"), QStringLiteral("Servicios") },
        { QStringLiteral("Logística"), QStringLiteral("Logística") },
    };
    return list;
}

const QStringList &metodos()
{
    static const QStringList list { QStringLiteral("Efectivo"), QStringLiteral("Tarjeta de Crédito/Débito"),
        QStringLiteral("Transferencia") };
    return list;
}

QString fechaText(const Gastos &gasto)
{
    return gasto.fecha ? gasto.fecha->date().toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

QString montoText(const Gastos &gasto)
{
    // QString::number ignores the system locale: 1234.5 gives "1234.50", with a point and no
    // thousands mark.
    return QString::number(gasto.monto, 'f', 2);
}

QString proveedorText(const Gastos &gasto)
{
    return dashed(gasto.proveedor ? gasto.proveedor->nombre : std::nullopt);
}

QString clienteText(const Gastos &gasto)
{
    // A customer's name is a plain text while those of the supplier and branch are optional, so it
    // is wrapped to pass through dashed.
    return dashed(gasto.cliente ? std::optional(gasto.cliente->nombre) : std::nullopt);
}

QString sucursalText(const Gastos &gasto)
{
    return dashed(gasto.sucursal ? gasto.sucursal->nombre : std::nullopt);
}

QString metodoText(const Gastos &gasto)
{
    return dashed(gasto.metodoPago);
}

QString comprobanteOf(const Json &row)
{
    const Json &value = valueAt(row, "comprobante");
    return value.is_null() ? QString() : jsonToText(value);
}

Json pagina(const Json &body)
{
    Json page = record_texts::listReply(body);
    // The parsed expense is thrown away: fromMap runs only so that an unreadable row raises before
    // the page is handed on.
    for (const Json &row : page["data"]) {
        if (!row.is_object())
            throw DataError(QStringLiteral("un gasto no es un objeto"));
        Gastos::fromMap(row);
    }
    // Counted from the rows at hand, over whatever total came with the reply: 20 rows under a
    // total of 57 give 20 in both places.
    const qint64 rows = qint64(page["data"].size());
    page["meta"]["total"] = rows;
    page["total"] = rows;
    return page;
}

std::optional<qint64> idDe(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_null())
        return std::nullopt;
    return parseIntText(jsonToText(value));
}

bool contiene(const Json &records, std::optional<qint64> id)
{
    if (!id || !records.is_array())
        return false;
    // Compared as text, so an id sent as 7 and one sent as "7" both match.
    const QString wanted = QString::number(*id);
    for (const Json &record : records) {
        if (readString(valueAt(record, "id")) == wanted)
            return true;
    }
    return false;
}

bool esPdf(const QString &nombre)
{
    return nombre.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

GastoForm GastoForm::fromGasto(const Gastos &gasto)
{
    GastoForm f;
    f.fecha = gasto.fecha ? std::optional(gasto.fecha->date()) : std::nullopt;
    f.descripcion = gasto.descripcion;
    f.monto = QString::number(gasto.monto, 'f', 2);
    f.metodoPago = gasto.metodoPago.value_or(QString());
    // A supplier that is missing, or whose category is missing or empty, leaves the filter at
    // "all".
    f.categoria = gasto.proveedor && gasto.proveedor->categoria && !gasto.proveedor->categoria->isEmpty()
        ? *gasto.proveedor->categoria
        : QStringLiteral("all");
    f.proveedorId = gasto.proveedorId;
    f.clienteId = gasto.clienteId;
    f.clienteNombre = gasto.cliente ? gasto.cliente->nombre : QString();
    f.sucursalId = gasto.sucursalId;
    f.usuarioId = gasto.usuarioId;
    f.comprobanteGuardado = gasto.comprobante.value_or(QString());
    return f;
}

FieldErrors GastoForm::validate() const
{
    FieldErrors errors;
    if (!sucursalId)
        errors.append({ QStringLiteral("sucursal_id"), QStringLiteral("Requerido") });
    if (descripcion.trimmed().isEmpty())
        errors.append({ QStringLiteral("descripcion"), QStringLiteral("Requerido") });
    if (monto.trimmed().isEmpty())
        errors.append({ QStringLiteral("monto"), QStringLiteral("Requerido") });
    return errors;
}

FieldError GastoForm::check(bool edit) const
{
    // Only the first problem is returned: with the method and the user both missing, the method is
    // named.
    if (metodoPago.trimmed().isEmpty())
        return { QStringLiteral("metodo_pago"), QStringLiteral("Seleccione el método de pago") };
    if (edit && !usuarioId)
        return { QString(), QStringLiteral("No se pudo determinar el usuario actual") };
    return {};
}

MultipartForm GastoForm::toForm(bool edit) const
{
    DatosGasto d;
    // Without a date the request takes today. At noon, a shift to a time zone less than twelve
    // hours away stays on the same day.
    d.fecha = QDateTime(fecha.value_or(QDate::currentDate()), QTime(12, 0));
    d.descripcion = descripcion;
    d.monto = monto;
    d.proveedorId = proveedorId;
    d.clienteId = clienteId;
    d.sucursalId = sucursalId;
    d.metodoPago = metodoPago;
    d.comprobante = adjunto;
    return edit ? formularioEditarGasto(d, usuarioId) : formularioCrearGasto(d);
}

void GastoForm::setProveedores(const Json &records)
{
    // Records that are not a list hold no supplier, so they clear the choice as well. The customer
    // and the branch are left alone.
    if (proveedorId && !contiene(records, proveedorId))
        proveedorId.reset();
}

} // namespace gastos
