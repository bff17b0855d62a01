/*
 * Works without a window or any state of its own: each function takes JSON or form texts and
 * returns what is to be shown or sent. On the ledger side, `read` splits the reply, `facts` builds
 * the header and `prepared` completes the rows, with `kindOf` choosing the texts for a blank
 * origin or destination. On the adjustment side, `validate` has to run before `request`, because
 * `request` turns a bad price into no price without a message. Both use
 * `stock_ledger::cantidadAjuste`, so they agree on which quantities are accepted.
 */
#include "screens/productos/movimientos_producto_state.h"

#include "data/json_cast.h"
#include "screens/common/stock_ledger.h"

namespace movimientos_producto {

namespace {

    QString trimmedText(const Json &row, const char *key)
    {
        return readString(valueAt(row, key)).trimmed();
    }

    QString orElse(const QString &text, const QString &fallback)
    {
        return text.isEmpty() ? fallback : text;
    }

    bool mentions(const QString &tipo, std::initializer_list<const char *> words)
    {
        // The words hold letters such as "ñ" and "ó", which take two bytes each in UTF-8; read as
        // Latin-1 they would become two characters and never match.
        for (const char *word : words) {
            if (tipo.contains(QString::fromUtf8(word)))
                return true;
        }
        return false;
    }

    // Which of the known kinds a movement's "tipo" names, in the order they are tried.
    enum class Kind { TransferOut, TransferIn, Purchase, Sale, Return, Damaged, Recovered, Initial, Adjustment, Other };

    // Looks for words inside the lower-cased "tipo", and the first match wins, so the order of the
    // tests is part of the result. A "tipo" of "Ajuste por venta" holds both "venta" and "ajuste"
    // and is a Sale, because sales are tried first.
    Kind kindOf(const Json &row)
    {
        const QString t = readString(valueAt(row, "tipo")).toLower();
        if (mentions(t, { "transferencia salida" }))
            return Kind::TransferOut;
        if (mentions(t, { "transferencia entrada" }))
            return Kind::TransferIn;
        // "inventario" holds "venta": damaged stock and its recovery are
        // told before the sales, or they would read as sales.
        if (mentions(t, { "inventario dañado", "inventario danado" }))
            return Kind::Damaged;
        if (mentions(t, { "recuperación inventario", "recuperacion inventario" }))
            return Kind::Recovered;
        if (mentions(t, { "compra" }))
            return Kind::Purchase;
        if (mentions(t, { "venta" }))
            return Kind::Sale;
        if (mentions(t, { "devolución", "devolucion" }))
            return Kind::Return;
        if (mentions(t, { "stock inicial" }))
            return Kind::Initial;
        if (mentions(t, { "ajuste" }))
            return Kind::Adjustment;
        return Kind::Other;
    }

} // namespace

Ledger read(const Json &reply)
{
    stock_ledger::Reply read = stock_ledger::read(reply, "producto", "stocks_por_sucursal", false);
    // The values are matched to the fields by position. Rows and stocks are both `Json`, so
    // swapping them would still compile.
    return Ledger { std::move(read.record), std::move(read.resumen), std::move(read.rows), std::move(read.stocks) };
}

QStringList facts(const std::optional<Json> &producto, const Json &resumen)
{
    // Without a product an empty object stands in, so the code is left out while both stock facts
    // are still added.
    const Json record = producto.value_or(Json::object());
    QStringList parts;
    const QString codigo = readString(valueAt(record, "codigo_barra"));
    if (!codigo.isEmpty())
        parts << QStringLiteral("Código: ") + codigo;
    parts << QStringLiteral("Stock actual: ") + stock_ledger::qty(valueAt(record, "existencias"));
    const Json &total = valueAt(record, "existencias_total");
    // Only a null total falls back to "existencias"; a total of 0 is a real value and is used as
    // it is.
    parts << QStringLiteral("Stock total: ")
            + stock_ledger::qty(total.is_null() ? valueAt(record, "existencias") : total);
    parts << stock_ledger::movimientosFact(resumen);
    return parts;
}

// For stock that leaves a branch the origin is the branch; for most other kinds it is "tercero",
// with a fallback word per kind. A purchase with a blank "tercero" shows "Proveedor".
QString origenText(const Json &row)
{
    const QString p = trimmedText(row, "tercero");
    const QString b = trimmedText(row, "sucursal");
    const QString dash = QStringLiteral("-");
    switch (kindOf(row)) {
    case Kind::TransferOut:
    case Kind::Sale:
    case Kind::Damaged:
        return orElse(b, dash);
    case Kind::Purchase:
        return orElse(p, QStringLiteral("Proveedor"));
    case Kind::Return:
        return orElse(p, QStringLiteral("Cliente"));
    case Kind::Recovered:
        return QStringLiteral("Inventario dañado");
    case Kind::Initial:
        return orElse(p, QStringLiteral("Creación"));
    case Kind::Adjustment:
        return orElse(p, QStringLiteral("Ajuste manual"));
    // Named instead of left to a `default`, so that a compiler with switch warnings on points here
    // when a Kind is added.
    case Kind::TransferIn:
    case Kind::Other:
        break;
    }
    return orElse(p, dash);
}

// Mirrors `origenText`: the kinds not named here bring stock to the branch or are unknown, and
// show the branch or a dash. A sale in branch "Centro" with a blank "tercero" reads "Centro" as
// origin and "Consumidor final" as destination.
QString destinoText(const Json &row)
{
    const QString p = trimmedText(row, "tercero");
    const QString b = trimmedText(row, "sucursal");
    const QString dash = QStringLiteral("-");
    switch (kindOf(row)) {
    case Kind::TransferOut:
        return orElse(p, dash);
    case Kind::Sale:
        return orElse(p, QStringLiteral("Consumidor final"));
    case Kind::Damaged:
        return QStringLiteral("Inventario dañado");
    default:
        break;
    }
    return orElse(b, dash);
}

QList<Json> prepared(const Json &stocks, const Json &rows)
{
    QList<Json> out = stock_ledger::walk(stocks, rows);
    for (Json &row : out) {
        // Written to every row, so the key is there afterwards even if the movement brought none.
        row["usuario"] = toStd(trimmedText(row, "usuario"));
        // A text of spaces counts as blank, while one with content stays exactly as it came. The
        // fallback texts read only "tipo", "tercero" and "sucursal", which this loop does not
        // change.
        if (trimmedText(row, "origen").isEmpty())
            row["origen"] = toStd(origenText(row));
        if (trimmedText(row, "destino").isEmpty())
            row["destino"] = toStd(destinoText(row));
    }
    return out;
}

std::optional<double> numValue(const Json &value)
{
    return readDouble(value);
}

} // namespace movimientos_producto

namespace ajuste_producto {

QString formatInitialNumber(std::optional<double> value)
{
    return value ? stock_ledger::plainQty(*value) : QString();
}

// Looks only at the first entry of each list: a first stock without "sucursal_id" leads on to the
// branches, not to the second stock. `front()` needs a non-empty list, hence the tests before it.
std::optional<QString> firstBranch(const Json &stocks, const Json &branches)
{
    if (stocks.is_array() && !stocks.empty() && !valueAt(stocks.front(), "sucursal_id").is_null())
        return readString(valueAt(stocks.front(), "sucursal_id"));
    if (branches.is_array() && !branches.empty() && !valueAt(branches.front(), "id").is_null())
        return readString(valueAt(branches.front(), "id"));
    return std::nullopt;
}

std::optional<double> optionalPrice(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return parseDoubleText(trimmed);
}

// Collects all the messages instead of stopping at the first. An entry with a good quantity, a
// price of "-1" and a blank reason gives two: "Inválido" and "Ingrese un motivo".
FieldErrors validate(const Form &form)
{
    FieldErrors errors;
    if (!stock_ledger::cantidadAjuste(form.cantidad))
        errors.append({ QStringLiteral("cantidad"), QStringLiteral("Ingrese una cantidad mayor a 0") });
    // For an exit the price texts are not looked at, so "abc" left in a hidden price box does not
    // block it.
    if (form.tipo == QLatin1String("entrada")) {
        const std::pair<const char *, const QString *> prices[] = { { "precio_compra", &form.precioCompra },
            { "precio", &form.precio }, { "precio_mayorista", &form.precioMayorista } };
        for (const auto &[key, text] : prices) {
            if (text->trimmed().isEmpty())
                continue;
            const std::optional<double> value = parseDoubleText(text->trimmed());
            // A price of 0 passes and -0.5 does not; a blank one was skipped above, since prices
            // are optional.
            if (!value || *value < 0)
                errors.append({ QString::fromUtf8(key), QStringLiteral("Inválido") });
        }
    }
    if (form.motivo.trimmed().isEmpty())
        errors.append({ QStringLiteral("motivo"), QStringLiteral("Ingrese un motivo") });
    return errors;
}

std::optional<Request> request(const Form &form, const QString &branch)
{
    const std::optional<qint64> sucursal = parseIntText(branch);
    const std::optional<double> cantidad = stock_ledger::cantidadAjuste(form.cantidad);
    // Tests the quantity again, so a form that skipped `validate` gives none here and an empty
    // optional is never read.
    if (!sucursal || !cantidad)
        return std::nullopt;
    Request r;
    r.sucursalId = *sucursal;
    r.tipo = form.tipo;
    r.cantidad = *cantidad;
    r.motivo = form.motivo.trimmed();
    r.detalle = form.detalle.trimmed();
    if (form.tipo == QLatin1String("entrada")) {
        r.precioCompra = optionalPrice(form.precioCompra);
        r.precio = optionalPrice(form.precio);
        r.precioMayorista = optionalPrice(form.precioMayorista);
    }
    return r;
}

} // namespace ajuste_producto
