/*
 * Turns purchase JSON into texts and flags for the list and the detail, and holds the entry form's
 * rules, all without widgets. List rows are read leniently: a missing value becomes "-", "0.00" or
 * an empty text, while the detail goes through the Compras model and can fail. The form keeps
 * quantity and price as typed text; edits recompute the total from it, validate() judges it and
 * toForm() sends it on. toForm() checks nothing itself, so the checks have to run first.
 */
#include "screens/compras/compras_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "models/compras.h"
#include "models/empresa.h"

#include <QLocale>

#include <cmath>

namespace compras {

namespace {

    // A name counts when the value under the key is an object; a row carrying a bare number there,
    // such as "proveedor": 7, shows "-", as does an empty name.
    QString nombreDe(const Json &row, const char *key)
    {
        const Json &nested = valueAt(row, key);
        const QString nombre = nested.is_object() ? readString(valueAt(nested, "nombre")) : QString();
        return nombre.isEmpty() ? QStringLiteral("-") : nombre;
    }

    // A typed number: the whole text read as a decimal (no comma), 0 otherwise.
    double numero(const QString &text)
    {
        return parseDoubleText(text).value_or(0);
    }

    // Money in cents, half away from zero, then two decimals.
    QString dosDecimales(double value)
    {
        // For 1.125 the product is 112.5, which rounds to 113 and gives "1.13"; -1.125 gives
        // "-1.13".
        const double cents = std::round(value * 100.0);
        return QString::number(cents / 100.0, 'f', 2);
    }

} // namespace

const QList<document_list::Choice> &estados()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<document_list::Choice> list {
        { QStringLiteral("all"), QStringLiteral("Todos los Estados") },
        { QStringLiteral("Pendiente"), QStringLiteral("Pendiente") },
        { QStringLiteral("Completada"), QStringLiteral("Completada") },
        { QStringLiteral("Anulada"), QStringLiteral("Anulada") },
    };
    return list;
}

bool anulada(const Json &row)
{
    if (readString(valueAt(row, "estado")).toLower() == QLatin1String("anulada"))
        return true;
    // The type is tested before get<bool>, which throws on other types; a number 1 therefore
    // counts as not voided.
    const Json &flag = valueAt(row, "anulada");
    return flag.is_boolean() && flag.get<bool>();
}

QString proveedorText(const Json &row)
{
    return nombreDe(row, "proveedor");
}

QString sucursalText(const Json &row)
{
    return nombreDe(row, "sucursal");
}

QString totalText(const Json &row)
{
    // Not reformatted: a total sent as "12.5" stays so here, while the detail rounds to two
    // decimals.
    const Json &total = valueAt(row, "total");
    return total.is_null() ? QStringLiteral("0.00") : jsonToText(total);
}

QString comprobanteOf(const Json &row)
{
    const Json &value = valueAt(row, "comprobante");
    return value.is_null() ? QString() : jsonToText(value);
}

// A null error means success. A refusal gives false, its text, false, so the dialog stays open; an
// unknown outcome gives true, its text, true, because the reloaded list has to show what really
// happened.
document_list::AnularOutcome anularTold(const std::exception_ptr &error, const QString &success)
{
    if (!error)
        return { true, success, false };
    const write_outcome::Told told = write_outcome::tell(error,
        { QStringLiteral("la compra pudo haberse anulado"), QStringLiteral("la lista de compras") },
        QStringLiteral("Error al anular: "), QStringLiteral("Error al anular"));
    const bool unknown = told.kind == write_outcome::Kind::Unknown;
    return { unknown, told.text, unknown };
}

// ------------------------------------------------------------ detail --

Detalle detalleOf(const Json &reply)
{
    const Json record = recordOf(reply);
    // If the model cannot read the record, its exception leaves before any part of the detail is
    // filled.
    const Compras compra = Compras::fromJson(record);
    Detalle d;
    d.id = compra.id;
    // The stored date's own day, as the backend wrote it.
    const QString fecha = readString(valueAt(record, "fecha"));
    // The first ten characters are taken from the raw text, so no time zone conversion can move
    // the day: "2024-05-03T23:30:00Z" gives "2024-05-03". The parsed date serves when there is no
    // text.
    d.fecha = fecha.isEmpty() ? compra.fecha.toString(QStringLiteral("yyyy-MM-dd")) : fecha.left(10);
    d.proveedor = compra.proveedor && compra.proveedor->nombre && !compra.proveedor->nombre->isEmpty()
        ? *compra.proveedor->nombre
        : QStringLiteral("-");
    d.sucursal = compra.sucursal && compra.sucursal->nombre && !compra.sucursal->nombre->isEmpty()
        ? *compra.sucursal->nombre
        : QStringLiteral("-");
    d.total = dosDecimales(compra.total);
    d.comprobante = compra.comprobante;
    // Read from the raw record, so the list and the detail apply the same rule.
    d.anulada = anulada(record);
    return d;
}

// -------------------------------------------------------------- form --

QString tipoText(LineaCompra::Tipo tipo)
{
    return tipo == LineaCompra::Tipo::Ingrediente ? QStringLiteral("Ingrediente") : QStringLiteral("Producto");
}

QString subtotalText(const LineaForm &linea)
{
    // Unreadable text counts as 0 while the user is still typing: "1,5" times "4.00" shows
    // "Subtotal: 0.0". validate() is what reports it.
    return QStringLiteral("Subtotal: ") + record_texts::shortDecimal(numero(linea.cantidad) * numero(linea.precio));
}

QString totalDe(const QList<LineaForm> &lineas)
{
    // Rounding happens once, on the sum. Two lines of 1 at 0.125 give 0.25; rounding each line
    // first would give 0.26.
    double total = 0;
    for (const LineaForm &linea : lineas)
        total += numero(linea.cantidad) * numero(linea.precio);
    return dosDecimales(total);
}

bool esRestaurante(const QString &actividad)
{
    return actividad.trimmed().toLower() == QLatin1String("restaurante");
}

QString actividadDe(const Json &reply)
{
    const Json empresa = Empresa::recordFromReply(reply);
    const Json &value = valueAt(empresa, "actividad_economica");
    return value.is_null() ? QString() : jsonToText(value).trimmed();
}

QString itemLabel(const Json &record)
{
    for (const char *key : { "nombre", "descripcion" }) {
        const Json &value = valueAt(record, key);
        if (!value.is_null())
            return jsonToText(value);
    }
    return QStringLiteral("Item");
}

// Later lines move down one index, so anything bound to an index must be rebuilt afterwards. The
// recomputed total replaces one typed by hand.
void CompraForm::eliminarDetalle(int index)
{
    if (index < 0 || index >= lineas.size())
        return;
    lineas.removeAt(index);
    recalcularTotal();
}

// The text is kept as typed, readable or not, so that validate() can judge exactly what the user
// sees.
void CompraForm::setCantidad(int index, const QString &text)
{
    if (index < 0 || index >= lineas.size())
        return;
    lineas[index].cantidad = text;
    recalcularTotal();
}

void CompraForm::setPrecio(int index, const QString &text)
{
    if (index < 0 || index >= lineas.size())
        return;
    lineas[index].precio = text;
    recalcularTotal();
}

// Choosing the same kind again returns early and keeps the item. Quantity and price survive a
// change of kind, so the total needs no recomputing.
void CompraForm::setTipo(int index, LineaCompra::Tipo tipo)
{
    if (index < 0 || index >= lineas.size() || lineas[index].tipo == tipo)
        return;
    lineas[index].tipo = tipo;
    lineas[index].itemId.reset();
    lineas[index].itemNombre.clear();
}

void CompraForm::setItem(int index, qint64 id, const QString &nombre)
{
    if (index < 0 || index >= lineas.size())
        return;
    lineas[index].itemId = id;
    lineas[index].itemNombre = nombre;
}

// The index is zero-based: lineKey(2, "precio") gives "detalle.2.precio". The save splits the key
// at its dots, so a part must not contain one.
QString lineKey(int index, const char *part)
{
    return QStringLiteral("detalle.%1.%2").arg(index).arg(QLatin1String(part));
}

FieldErrors CompraForm::validateHeader() const
{
    FieldErrors errors;
    if (!proveedorId)
        errors.append({ QStringLiteral("proveedor_id"), QStringLiteral("Requerido") });
    if (!sucursalId)
        errors.append({ QStringLiteral("sucursal_id"), QStringLiteral("Requerido") });
    return errors;
}

// Collects every failure instead of stopping at the first, in the order date, total, then each
// line's item, quantity and price; the save relies on that order to find the first faulty part.
FieldErrors CompraForm::validate() const
{
    FieldErrors errors;
    if (fecha.trimmed().isEmpty())
        errors.append({ QStringLiteral("fecha"), QStringLiteral("Requerido") });
    // The total has to read as a number but is not compared with the sum of the lines, as it can
    // be typed over.
    if (!parseDoubleText(total))
        errors.append({ QStringLiteral("total"), QStringLiteral("Monto inválido") });
    for (int i = 0; i < lineas.size(); ++i) {
        const LineaForm &linea = lineas[i];
        if (!linea.itemId)
            errors.append({ lineKey(i, "item"), QStringLiteral("Requerido") });
        const std::optional<double> cantidad = parseDoubleText(linea.cantidad);
        // Zero is refused as a quantity but accepted as a price, so the default "0.00" passes
        // below.
        if (!cantidad || *cantidad <= 0)
            errors.append({ lineKey(i, "cantidad"), QStringLiteral("Inválido") });
        const std::optional<double> precio = parseDoubleText(linea.precio);
        if (!precio || *precio < 0)
            errors.append({ lineKey(i, "precio"), QStringLiteral("Inválido") });
    }
    return errors;
}

// An empty list passes validate(), which then has no line to fault; this check is what stops it.
bool CompraForm::hasValidLines() const
{
    if (lineas.isEmpty())
        return false;
    for (const LineaForm &linea : lineas) {
        if (!linea.itemId)
            return false;
    }
    return true;
}

// Sends the texts as typed, without converting them to numbers, and passes on ids that may be
// empty.
MultipartForm CompraForm::toForm(const std::optional<ComprobanteAdjunto> &comprobante) const
{
    QList<LineaCompra> out;
    for (const LineaForm &linea : lineas)
        out.append({ linea.tipo, linea.itemId, linea.cantidad, linea.precio });
    return formularioCompra(proveedorId, sucursalId, fecha, total, out, comprobante);
}

} // namespace compras
