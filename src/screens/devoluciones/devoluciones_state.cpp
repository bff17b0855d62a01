/*
 * Turns stored returns into list texts and button states, and holds the create and edit form as
 * plain data until it can be sent. A form starts in nuevo or fromStored; the choice of branch,
 * customer, sold line and quantity then goes through its methods, which recompute a line's amount
 * from its unit price. The vendido map ties branch and customer to the check on quantities sold:
 * setVentas fills it, and changing either choice empties it. planGuardar comes last, running the
 * checks in order and setting a body only when they pass. Failed requests become sentences here,
 * with an unknown outcome kept apart from a refusal.
 */
#include "screens/devoluciones/devoluciones_state.h"

#include "data/api_error.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"

#include <QLocale>

#include <cmath>

namespace devoluciones {

namespace {

    // Sums of quantities are compared with room for the binary rounding of
    // decimals such as 0.1 + 0.2.
    constexpr double tolerance = 1e-9;

    QString textOr(const Json &value, const QString &missing)
    {
        const QString text = readString(value);
        return text.isEmpty() ? missing : text;
    }

    // Keeps the date part of an ISO date and time; a text without a "T" comes back whole.
    QString beforeT(const QString &text)
    {
        const qsizetype at = text.indexOf(QLatin1Char('T'));
        return at < 0 ? text : text.left(at);
    }

    // "5", "2.5": a quantity inside a sentence.
    QString cantidadTexto(double value)
    {
        // The shortest digits that read back as the same double, so 3.0 gives "3" and 2.5 gives
        // "2.5".
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }

} // namespace

// ---------------------------------------------------------------- list --

const QList<Choice> &estados()
{
    static const QList<Choice> list = {
        { QStringLiteral("all"), QStringLiteral("Todos los Estados") },
        { QStringLiteral("Registrada"), QStringLiteral("Registrada") },
        { QStringLiteral("Anulada"), QStringLiteral("Anulada") },
    };
    return list;
}

QString sucursalText(const Json &row)
{
    return textOr(valueAt(valueAt(row, "sucursal"), "nombre"), QStringLiteral("-"));
}

QString clienteText(const Json &row)
{
    return textOr(valueAt(valueAt(row, "cliente"), "nombre"), QStringLiteral("-"));
}

QString motivoText(const Json &row)
{
    return textOr(valueAt(row, "motivo"), QStringLiteral("-"));
}

QString estadoText(const Json &row)
{
    return textOr(valueAt(row, "estado"), QStringLiteral("-"));
}

int itemsOf(const Json &row)
{
    const Json &detalle = valueAt(row, "detalle");
    return detalle.is_array() ? int(detalle.size()) : 0;
}

bool anulada(const Json &row)
{
    // Lower-casing makes "Anulada" and "ANULADA" count alike; both row buttons rest on this test.
    return readString(valueAt(row, "estado")).toLower() == QLatin1String("anulada");
}

RowButton editarButton(const Json &row, bool mayEditar)
{
    // The permission is tested before the state, so a user without it sees no button at all, even
    // on an annulled return. With it, an annulled return still shows the button, disabled, and the
    // tooltip gives the reason.
    if (!mayEditar)
        return {};
    if (anulada(row))
        return { true, false, QStringLiteral("Devolución anulada") };
    return { true, true, QStringLiteral("Editar") };
}

RowButton anularButton(const Json &row, bool mayAnular)
{
    if (!mayAnular)
        return {};
    if (anulada(row))
        return { true, false, QStringLiteral("Ya anulada") };
    return { true, true, QStringLiteral("Anular devolución") };
}

std::optional<QString> replyError(const Json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    const Json &error = valueAt(reply, "error");
    // A null "error" counts as no error, so a reply that carries the key on success is not read as
    // a refusal. An empty text does count, which is why anularOk tests for blank words.
    if (error.is_null())
        return std::nullopt;
    return jsonToText(error);
}

AnularOutcome anularOk(const Json &reply)
{
    // An error without words ("error": "") is still a refusal, told in the
    // service's own fallback rather than as an empty message.
    if (const auto error = replyError(reply))
        return { false, error->trimmed().isEmpty() ? QStringLiteral("No se pudo anular la devolución") : *error };
    return { true, QStringLiteral("Devolución anulada") };
}

AnularOutcome anularFailed(const std::exception_ptr &error)
{
    // The returns service words a refusal from its reply, its "error" before
    // its "message": that is what the user is told, not the general reading.
    const write_outcome::Told told = write_outcome::tell(inItsOwnWords(error),
        { QStringLiteral("la devolución pudo haberse anulado"), QStringLiteral("la lista de devoluciones") },
        QStringLiteral("Error anulando devolución: "), QStringLiteral("Error anulando devolución"));
    // An unknown outcome sets both flags, so the dialog closes and the list reloads; a definite
    // refusal sets neither, and the dialog stays open with the text.
    const bool unknown = told.kind == write_outcome::Kind::Unknown;
    return { unknown, told.text, unknown };
}

// ---------------------------------------------------------------- form --

QString twoDecimals(double value)
{
    // Rounding works on the binary value: 1.005 is stored slightly below itself and gives "1.00",
    // not "1.01".
    return QString::number(value, 'f', 2);
}

// Leaves cantidadMaxima and origen unset. A line built here therefore has no maximum of its own in
// cambiarCantidad or validate; only the product sums of excesoVendido can limit it.
DetalleRow DetalleRow::stored(std::optional<QString> productoId, std::optional<QString> productoNombre, double cantidad,
    double montoSaldo, std::optional<double> precioUnitario, QString observacion)
{
    DetalleRow row;
    row.productoId = std::move(productoId);
    row.productoNombre = std::move(productoNombre);
    row.cantidad = twoDecimals(cantidad);
    row.monto = twoDecimals(montoSaldo);
    row.precioUnitario = precioUnitario;
    row.observacion = std::move(observacion);
    return row;
}

namespace {

    // An amount as the backend sent it: a text as it is, a number (which
    // has no text form of its own: 306.70 arrives as 306.7) with two decimals.
    QString amountText(const Json &value)
    {
        if (value.is_number())
            return QString::number(value.get<double>(), 'f', 2);
        return readString(value);
    }

} // namespace

QString ventaTitulo(const Json &venta)
{
    const QString numero = readString(valueAt(venta, "numero_factura"));
    if (!numero.isEmpty())
        return QStringLiteral("Factura: ") + numero;
    return QStringLiteral("Venta #") + readString(valueAt(venta, "id"));
}

QString ventaSubtitulo(const Json &venta)
{
    QStringList parts;
    const QString fecha = beforeT(readString(valueAt(venta, "fecha")));
    if (!fecha.isEmpty())
        parts << fecha;
    const QString total = amountText(valueAt(venta, "total"));
    if (!total.isEmpty())
        parts << QStringLiteral("Total: ") + total;
    return parts.join(QStringLiteral("  •  "));
}

QString lineaVendidaNombre(const Json &linea)
{
    const Json &producto = valueAt(linea, "producto");
    if (producto.is_object()) {
        const QString nombre = readString(valueAt(producto, "nombre"));
        if (!nombre.isEmpty())
            return nombre;
    }
    return QStringLiteral("Producto");
}

QString lineaVendidaCantidad(const Json &linea)
{
    const Json &value = valueAt(linea, "cantidad");
    // A whole quantity sent as a number with a fraction (2.0) reads 2.
    const QString cantidad = value.is_number_float() && value.get<double>() == std::trunc(value.get<double>())
        ? QString::number(value.get<double>(), 'f', 0)
        : readString(value);
    // An empty quantity yields an empty text rather than a label with nothing after it.
    return cantidad.isEmpty() ? QString() : QStringLiteral("Cantidad: ") + cantidad;
}

bool clienteMatches(const Json &cliente, const QString &filter)
{
    // Both sides are lower-cased and any part of a field may match: " AN " becomes "an" and finds
    // "Juan".
    const QString f = filter.trimmed().toLower();
    if (f.isEmpty())
        return true;
    for (const char *key : { "nombre", "rtn", "telefono" }) {
        if (readString(valueAt(cliente, key)).toLower().contains(f))
            return true;
    }
    return false;
}

QString clienteNombre(const Json &cliente)
{
    return textOr(valueAt(cliente, "nombre"), QStringLiteral("Cliente"));
}

// Rethrows the stored exception to learn its type. An HttpError always returns from its own
// handler; anything else is swallowed by the catch-all and worded by printedText below, so nothing
// escapes to the caller.
QString friendlyError(const std::exception_ptr &error, const QString &fallback)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a null one skips straight to
        // the text below.
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError &e) {
        // Only a 422 has its body read for a "message", and only when a response is attached. A
        // body that is no object, or a blank message, falls through to the exception's own text.
        if (e.status() == 422 && e.response()) {
            const Json &body = e.response()->body;
            const QString message = body.is_object() ? readString(valueAt(body, "message")).trimmed() : QString();
            if (!message.isEmpty())
                return message;
        }
        const QString own = e.message().trimmed();
        return own.isEmpty() ? fallback : own;
    } catch (...) {
    }
    const QString text = printedText(error);
    return text.trimmed().isEmpty() ? fallback : text;
}

QString saveFailure(const std::exception_ptr &error)
{
    // Tested before friendlyError, so that a save which may have reached the backend is told as
    // possibly stored and not as failed.
    if (write_outcome::isUnknown(error))
        return write_outcome::unknownText(saveWords);
    return friendlyError(error, QStringLiteral("Error guardando devolución"));
}

DevolucionForm DevolucionForm::nuevo(const QDate &today)
{
    DevolucionForm form;
    form.fecha = today.toString(QStringLiteral("yyyy-MM-dd"));
    form.motivo = QStringLiteral("Producto dañado");
    // A default line: quantity "1", amount "0.00", no product. detalles() leaves it out until a
    // product is chosen.
    form.lineas.emplace_back();
    return form;
}

DevolucionForm DevolucionForm::fromStored(qint64 id, const Json &stored)
{
    DevolucionForm form;
    // Set before the lines are built, because agregarDetalle below reads it to choose the form of
    // the blank line.
    form.edit = true;
    form.id = id;
    form.fecha = beforeT(readString(valueAt(stored, "fecha")));
    // Takes the flat id first and falls back to the "id" of the nested object, so a return stored
    // in either shape fills the same field.
    const auto idIn = [&](const char *key, const char *map) -> std::optional<QString> {
        if (auto text = readText(valueAt(stored, key)))
            return text;
        return readText(valueAt(valueAt(stored, map), "id"));
    };
    form.sucursalId = idIn("sucursal_id", "sucursal");
    form.clienteId = idIn("cliente_id", "cliente");
    const Json &cliente = valueAt(stored, "cliente");
    if (cliente.is_object())
        form.clienteNombre = readString(valueAt(cliente, "nombre"));
    form.motivo = readString(valueAt(stored, "motivo"));
    form.notas = readString(valueAt(stored, "notas"));
    const Json &detalle = valueAt(stored, "detalle");
    // An absent list is accepted and ends as one blank line. Any other type is refused, because
    // opening the form without its lines would let a save send a return that has lost them.
    if (!detalle.is_null() && !detalle.is_array())
        throw DataError(QStringLiteral("\"detalle\" no es una lista"));
    if (detalle.is_array()) {
        for (const Json &line : detalle) {
            const double cantidad = readDecimal(valueAt(line, "cantidad")).value_or(1);
            const double monto = readDecimal(valueAt(line, "monto_saldo")).value_or(0);
            const Json &producto = valueAt(line, "producto");
            // The unit price is not read but derived from the credited amount: 50 for 4 units
            // gives 12.5, which cambiarCantidad then uses. A quantity of zero or less gives no
            // price, which also avoids dividing by zero.
            form.lineas.push_back(DetalleRow::stored(readText(valueAt(line, "producto_id")),
                producto.is_object() ? std::optional(readString(valueAt(producto, "nombre"))) : std::nullopt, cantidad,
                monto, cantidad > 0 ? std::optional(monto / cantidad) : std::nullopt,
                readString(valueAt(line, "observacion"))));
        }
    }
    if (form.lineas.empty())
        form.agregarDetalle();
    return form;
}

void DevolucionForm::setSucursales(const Json &list)
{
    sucursales = list.is_array() ? list : Json::array();
    // Only a new return gets a default branch; a stored one keeps what it came with, even when
    // that is none. The check for an empty list must stay, since the lookup below needs a first
    // branch.
    if (!edit && !sucursalId && !sucursales.empty()) {
        const QList<Choice> options = sucursalOptions(sucursales);
        // The first branch stands at index 1 of the options, after the entry at index 0.
        sucursalId = options.at(1).value;
    }
}

void DevolucionForm::elegirSucursal(const std::optional<QString> &id)
{
    // Compared before the assignment below: picking the same branch again keeps the quantities
    // already learned, and a different one drops them.
    if (id != sucursalId)
        vendido.clear();
    sucursalId = id;
}

void DevolucionForm::elegirCliente(const QString &id, const QString &nombre)
{
    if (std::optional(id) != clienteId)
        vendido.clear();
    clienteId = id;
    clienteNombre = nombre;
}

void DevolucionForm::setVentas(const Json &ventas)
{
    // Cleared first, so a second call replaces the quantities and does not add to them. A reply
    // that is not a list leaves the map empty, and excesoVendido then has no product limits.
    vendido.clear();
    if (!ventas.is_array())
        return;
    for (const Json &venta : ventas) {
        const Json &lineasVendidas = valueAt(venta, "detalles");
        if (!lineasVendidas.is_array())
            continue;
        for (const Json &linea : lineasVendidas) {
            const auto producto = readText(valueAt(linea, "producto_id"));
            // Adds up over all sales and lines: a product sold as 2 in one sale and 3 in another
            // has a limit of 5.
            if (producto)
                vendido[*producto] += readDecimal(valueAt(linea, "cantidad")).value_or(0);
        }
    }
    std::map<QString, double> acreditado;
    for (const DetalleRow &row : lineas) {
        // Only lines without an origin count as already credited; one picked from a sale is a new
        // credit and must not raise its own limit. The quantities are read as they stand at this
        // call, so call it once the stored lines are in place and before the user edits them.
        if (row.productoId && !row.origen)
            acreditado[*row.productoId] += parseDecimalText(row.cantidad).value_or(0);
    }
    // Raises a limit and never lowers it: 3 sold with 5 already credited becomes 5, while 8 sold
    // with 5 credited stays 8. Products found in no sale get no entry here.
    for (auto &[producto, cantidad] : vendido) {
        const auto it = acreditado.find(producto);
        if (it != acreditado.end())
            cantidad = std::max(cantidad, it->second);
    }
}

void DevolucionForm::agregarDetalle()
{
    // The two kinds of blank line differ in their quantity text: "1.00" on the edit form, "1" on
    // the create form.
    lineas.push_back(edit ? DetalleRow::stored(std::nullopt, std::nullopt) : DetalleRow {});
}

void DevolucionForm::eliminarDetalle(int index)
{
    if (index >= 0 && index < int(lineas.size()))
        lineas.erase(lineas.begin() + index);
}

void DevolucionForm::elegirLineaVendida(int line, const Json &venta, int index)
{
    // A line or position out of range leaves the form untouched; both indexes are checked before
    // anything is written.
    if (line < 0 || line >= int(lineas.size()))
        return;
    const Json &vendidas = valueAt(venta, "detalles");
    if (!vendidas.is_array() || index < 0 || index >= int(vendidas.size()))
        return;
    const Json &vendida = vendidas[size_t(index)];
    DetalleRow &row = lineas[size_t(line)];
    row.productoId = readString(valueAt(vendida, "producto_id"));
    row.productoNombre = lineaVendidaNombre(vendida);
    row.precioUnitario = readDecimal(valueAt(vendida, "precio")).value_or(0);
    row.cantidadMaxima = readDecimal(valueAt(vendida, "cantidad")).value_or(0);
    // Sale id and position together, such as "12/0", tell apart two lines of one sale that hold
    // the same product. excesoVendido groups by this key.
    row.origen = readString(valueAt(venta, "id")) + QLatin1Char('/') + QString::number(index);
    row.cantidad = QStringLiteral("1");
    row.monto = twoDecimals(*row.precioUnitario);
}

// Stores the text and, when the unit price is known, corrects the quantity and recomputes the
// amount. With a price of 12.5 and a maximum of 5, typing "7" stores "5.0" and "62.50" and returns
// both with "Máximo: 5.0". Fields left unset in the result were not rewritten.
Rewrite DevolucionForm::cambiarCantidad(int line, const QString &text)
{
    if (line < 0 || line >= int(lineas.size()))
        return {};
    DetalleRow &row = lineas[size_t(line)];
    row.cantidad = text;
    // Without a unit price there is nothing to compute from, so the text stays as typed and is
    // judged later by validate.
    if (!row.precioUnitario)
        return {};
    // Unreadable or empty text counts as 0, which the next line lifts to 1.
    const double v = parseDecimalText(text).value_or(0);
    double q = v < 1 ? 1 : v;
    Rewrite rewrite;
    if (row.cantidadMaxima && *row.cantidadMaxima > 0 && *row.cantidadMaxima < q) {
        q = *row.cantidadMaxima;
        rewrite.limite = QStringLiteral("Máximo: ") + shortDecimal(q);
    }
    // The text is replaced only when the number changed, so an accepted "2" stays "2" and does not
    // become "2.0" while the user types.
    if (q != v) {
        row.cantidad = shortDecimal(q);
        rewrite.cantidad = row.cantidad;
    }
    row.monto = twoDecimals(q * *row.precioUnitario);
    rewrite.monto = row.monto;
    return rewrite;
}

double DevolucionForm::total() const
{
    double sum = 0;
    for (const DetalleRow &row : lineas)
        sum += parseDecimalText(row.monto).value_or(0);
    return sum;
}

FieldErrors DevolucionForm::validate() const
{
    FieldErrors errors;
    const QString requerido = QStringLiteral("Requerido");
    if (fecha.trimmed().isEmpty())
        errors.append({ QStringLiteral("fecha"), requerido });
    if (motivo.trimmed().isEmpty())
        errors.append({ QStringLiteral("motivo"), requerido });
    // The index in the key is the line's position in lineas, so the keys of later lines shift when
    // a line is removed.
    for (int i = 0; i < int(lineas.size()); ++i) {
        const DetalleRow &row = lineas[size_t(i)];
        const QString cantidadKey = QStringLiteral("cantidad_%1").arg(i);
        const auto q = parseDecimalText(row.cantidad);
        if (row.cantidad.trimmed().isEmpty())
            errors.append({ cantidadKey, requerido });
        else if (!q || (edit ? *q <= 0 : *q < 1))
            errors.append({ cantidadKey, QStringLiteral("Cantidad inválida") });
        else if (row.cantidadMaxima && *row.cantidadMaxima > 0 && *q > *row.cantidadMaxima)
            errors.append({ cantidadKey, QStringLiteral("Máximo: ") + shortDecimal(*row.cantidadMaxima) });
        // A blank amount is allowed and is sent as 0 by detalles().
        if (!row.monto.trimmed().isEmpty()) {
            const auto m = parseDecimalText(row.monto);
            if (!m || *m < 0)
                errors.append({ QStringLiteral("monto_%1").arg(i), QStringLiteral("Monto inválido") });
        }
    }
    return errors;
}

Json DevolucionForm::detalles() const
{
    Json list = Json::array();
    for (const DetalleRow &row : lineas) {
        const auto producto = row.productoId ? parseIntText(*row.productoId) : std::nullopt;
        const auto cantidad = parseDecimalText(row.cantidad);
        // Lines without a numeric product id or a positive quantity are dropped without a word.
        // excesoVendido uses the same test, and the two must stay alike so that the sums cover
        // exactly the lines sent.
        if (!producto || !cantidad || *cantidad <= 0)
            continue;
        Json line = Json::object();
        line["producto_id"] = *producto;
        line["cantidad"] = *cantidad;
        line["monto_saldo"] = parseDecimalText(row.monto).value_or(0);
        const QString observacion = row.observacion.trimmed();
        if (!observacion.isEmpty())
            line["observacion"] = toStd(observacion);
        list.push_back(std::move(line));
    }
    return list;
}

// Sums what validate sees only line by line. Two lines picked from the same sold line of 3, each
// returning 2, both pass the maximum, but together make 4 and are refused here.
std::optional<QString> DevolucionForm::excesoVendido() const
{
    struct Suma {
        double cantidad = 0;
        double limite = 0;
        QString nombre;
    };
    // Two separate sums: by origin, for lines picked from a sale, and by product, where vendido
    // has an entry. One line can count in both.
    std::map<QString, Suma> porLinea;
    std::map<QString, Suma> porProducto;
    for (const DetalleRow &row : lineas) {
        const auto producto = row.productoId ? parseIntText(*row.productoId) : std::nullopt;
        const auto cantidad = parseDecimalText(row.cantidad);
        if (!producto || !cantidad || *cantidad <= 0)
            continue; // not sent
        const QString nombre = row.productoNombre.value_or(QStringLiteral("el producto ") + *row.productoId);
        if (row.origen && row.cantidadMaxima && *row.cantidadMaxima > 0) {
            Suma &s = porLinea[*row.origen];
            s.cantidad += *cantidad;
            s.limite = *row.cantidadMaxima;
            s.nombre = nombre;
        }
        const auto sold = vendido.find(*row.productoId);
        if (sold != vendido.end()) {
            Suma &s = porProducto[*row.productoId];
            s.cantidad += *cantidad;
            s.limite = sold->second;
            // A real product name replaces the "el producto 7" wording taken from an earlier line
            // without one.
            if (s.nombre.isEmpty() || row.productoNombre)
                s.nombre = nombre;
        }
    }
    for (const auto *sums : { &porLinea, &porProducto }) {
        for (const auto &[key, s] : *sums) {
            // The first excess found is the only one told, sold lines before products. The
            // tolerance lets 0.1 + 0.2 pass against a limit of 0.3.
            if (s.cantidad > s.limite + tolerance)
                return QStringLiteral("Se devuelven %1 de %2, pero solo se vendieron %3.")
                    .arg(cantidadTexto(s.cantidad), s.nombre, cantidadTexto(s.limite));
        }
    }
    return std::nullopt;
}

Json DevolucionForm::toBody(const Json &lista) const
{
    Json body = Json::object();
    // An id that is missing or does not read as a whole number is sent as null, so the key is
    // present either way.
    body["sucursal_id"] = sucursalId ? orNull(parseIntText(*sucursalId)) : Json();
    body["cliente_id"] = clienteId ? orNull(parseIntText(clienteId->trimmed())) : Json();
    body["fecha"] = toStd(fecha.trimmed());
    body["motivo"] = toStd(motivo.trimmed());
    const QString n = notas.trimmed();
    if (!n.isEmpty())
        body["notas"] = toStd(n);
    body["detalles"] = lista;
    return body;
}

// Stops at the first kind of failure, so one step's messages are shown at a time. The body stays
// unset on each early return, and that is how the caller knows not to send.
SavePlan planGuardar(const DevolucionForm &form)
{
    SavePlan plan;
    if (!form.sucursalId) {
        plan.sucursalError = QStringLiteral("Seleccione una sucursal");
        return plan;
    }
    // Must come before detalles(), which would silently drop a line whose quantity does not read;
    // here the user is told about it instead.
    plan.fields = form.validate();
    if (!plan.fields.isEmpty())
        return plan;
    if (!form.clienteId || form.clienteId->trimmed().isEmpty()) {
        plan.clienteError = QStringLiteral("Seleccione un cliente");
        return plan;
    }
    const Json lista = form.detalles();
    if (lista.empty()) {
        plan.toast = QStringLiteral("Agregue al menos un producto");
        return plan;
    }
    if (const auto exceso = form.excesoVendido()) {
        plan.toast = *exceso;
        return plan;
    }
    // Uses the list already checked above, so what is sent is what was tested.
    plan.body = form.toBody(lista);
    return plan;
}

} // namespace devoluciones
