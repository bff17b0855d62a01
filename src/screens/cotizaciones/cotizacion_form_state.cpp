/*
 * Keeps the numbers and choices of a quote while it is edited, and turns them to and from JSON.
 * Lookups have to be applied before a stored quote or a default currency, because both search the
 * currency list already held. Edits then change the lines by index, and subtotals and total are
 * worked out from them on each call, so no stored sum can go stale. Currency id and rate change
 * together, since the next conversion divides by the held rate. Before sending, the date is
 * checked by validate(), customer and quantities by check(), and toBody() builds the request.
 */
#include "screens/cotizaciones/cotizacion_form_state.h"

#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/number_text.h"
#include "documents/carta_moneda.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace cotizaciones {

namespace {

    // A list of the lookups: absent or null is empty; anything else than a
    // list fails the load.
    Json listaDe(const Json &foraneas, std::string_view key)
    {
        const Json &value = valueAt(foraneas, key);
        if (value.is_null())
            return Json::array();
        if (!value.is_array())
            throw DataError(QStringLiteral("\"%1\" no es una lista").arg(toQString(std::string(key))));
        return value;
    }

    // The id of "<key>_id", else of the nested "<key>" record; none otherwise.
    std::optional<QString> idDe(const Json &record, const std::string &key)
    {
        // The flat id wins even when a nested record is there too; the nested one is read only
        // when the flat one gives no text.
        if (std::optional<QString> id = readText(valueAt(record, key + "_id")))
            return id;
        return readText(valueAt(valueAt(record, key), "id"));
    }

    // A stored line's quantity or price: a number or a text that reads as one
    // (the backend writes decimals as "25.00"), 0 for null; anything else
    // fails the read.
    double numeroGuardado(const Json &value, const char *key)
    {
        if (value.is_null())
            return 0;
        if (const std::optional<double> number = readDecimal(value))
            return *number;
        throw DataError(QStringLiteral("\"%1\" de una línea no es un número").arg(QString::fromLatin1(key)));
    }

    // Takes 3.0 and refuses 2.5, NaN and the infinities; the finite test comes first, and the sign
    // plays no part.
    bool esEntero(double value)
    {
        // Beyond 2^53 a double no longer tells one whole number from the next.
        return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= 9007199254740992.0;
    }

} // namespace

// Unlike numeroGuardado, which raises on unreadable stored data, this never fails the edit:
// half-typed text counts as 0 until it reads as a number.
double leerNumero(const QString &text)
{
    return parseDoubleText(text).value_or(0);
}

QString textoDecimal(double value)
{
    return decimalNumberText(value);
}

Json cotizacionDe(const Json &reply)
{
    const Json &wrapped = valueAt(reply, "cotizacion");
    // Only a null or absent wrapper falls back to the reply. A wrapper holding, say, a list is
    // kept as the record and raises below.
    const Json &record = wrapped.is_null() ? reply : wrapped;
    if (!record.is_object())
        throw DataError(QStringLiteral("La respuesta no trae la cotización"));
    return record;
}

CotizacionFormState::CotizacionFormState(Mode mode)
    : m_mode(mode)
{
}

void CotizacionFormState::applyLookups(const Json &foraneas)
{
    // All four lists are read into locals before a member is assigned, so a bad fourth list cannot
    // leave new customers beside old currencies.
    Json clientes = listaDe(foraneas, "clientes");
    Json usuarios = listaDe(foraneas, "usuarios");
    Json productos = listaDe(foraneas, "productos");
    Json monedas = listaDe(foraneas, "monedas");
    m_clientes = std::move(clientes);
    m_usuarios = std::move(usuarios);
    m_productos = std::move(productos);
    m_monedas = std::move(monedas);
}

// Sets id and rate without touching prices, which suits loading; a change made by the user goes
// through cambiarMoneda, which converts them.
void CotizacionFormState::selectMoneda(const Json &moneda)
{
    m_monedaId = carta::monedaId(moneda);
    m_tasa = carta::parseTasa(valueAt(moneda, "tasa_cambio"));
}

void CotizacionFormState::selectDefaultMoneda()
{
    // With no currency to pick, id and rate stay as they are, which on a fresh state means none
    // and 1.
    if (const std::optional<Json> moneda = carta::monedaPorDefecto(m_monedas))
        selectMoneda(*moneda);
}

void CotizacionFormState::applyStored(const Json &cotizacion)
{
    // The lines are gathered in a local list and stored last, so that a bad line raises before any
    // member has changed.
    QList<Linea> lineas;
    const Json &detalles = valueAt(cotizacion, "detalles");
    if (!detalles.is_null() && !detalles.is_array())
        throw DataError(QStringLiteral("\"detalles\" no es una lista"));
    for (const Json &detalle : detalles.is_array() ? detalles : Json::array()) {
        if (!detalle.is_object())
            throw DataError(QStringLiteral("Una línea de la cotización no es un objeto"));
        Linea linea;
        linea.id = valueAt(detalle, "id");
        linea.productoId = valueAt(detalle, "producto_id");
        linea.cantidad = numeroGuardado(valueAt(detalle, "cantidad"), "cantidad");
        linea.precio = numeroGuardado(valueAt(detalle, "precio"), "precio");
        lineas.append(std::move(linea));
    }

    clienteId = idDe(cotizacion, "cliente");
    usuarioId = idDe(cotizacion, "usuario");
    fecha = readString(valueAt(cotizacion, "fecha"));
    validez = readString(valueAt(cotizacion, "validez"));
    notas = readString(valueAt(cotizacion, "notas"));
    // The currency's rate of today, not the one stored with the quote; the
    // prices stay as they were stored.
    const std::optional<QString> stored = readText(valueAt(cotizacion, "moneda_id"));
    // The id is looked up in the list from applyLookups; a quote whose currency is no longer
    // listed takes the default one, with its prices unconverted.
    if (const std::optional<Json> moneda = stored ? carta::monedaPorId(m_monedas, *stored) : std::nullopt)
        selectMoneda(*moneda);
    else
        selectDefaultMoneda();
    m_lineas = std::move(lineas);
}

std::optional<Json> CotizacionFormState::monedaActual() const
{
    if (!m_monedaId)
        return std::nullopt;
    return carta::monedaPorId(m_monedas, *m_monedaId);
}

QString CotizacionFormState::simboloMoneda() const
{
    const std::optional<Json> moneda = monedaActual();
    if (!moneda || valueAt(*moneda, "simbolo").is_null())
        return QStringLiteral("L.");
    return readString(valueAt(*moneda, "simbolo"));
}

void CotizacionFormState::cambiarMoneda(const std::optional<QString> &value)
{
    if (!value || value == m_monedaId)
        return;
    const std::optional<Json> moneda = carta::monedaPorId(m_monedas, *value);
    if (!moneda)
        return;
    const double nueva = carta::parseTasa(valueAt(*moneda, "tasa_cambio"));
    // Going from rate 2 to rate 1 gives a factor of 0.5, so a price of 100 becomes 50. The factor
    // needs the old m_tasa, hence the new rate is stored only after the loop. Results are not
    // rounded, so switching back and forth may leave tiny differences.
    const double factor = m_tasa == 0 ? 1.0 : nueva / m_tasa;
    for (Linea &linea : m_lineas)
        linea.precio = linea.precio * factor;
    m_monedaId = value;
    m_tasa = nueva;
}

void CotizacionFormState::agregarLinea()
{
    m_lineas.append(Linea {});
}

void CotizacionFormState::quitarLinea(int index)
{
    if (index >= 0 && index < m_lineas.size())
        m_lineas.removeAt(index);
}

void CotizacionFormState::elegirProducto(int index, const std::optional<qint64> &productoId)
{
    if (index < 0 || index >= m_lineas.size())
        return;
    Linea &linea = m_lineas[index];
    // The id is stored before the search, so a product missing from the list still stays on the
    // line, with its price unchanged.
    linea.productoId = productoId ? Json(*productoId) : Json();
    if (!productoId)
        return;
    for (const Json &producto : m_productos) {
        if (!producto.is_object() || readString(valueAt(producto, "id")) != QString::number(*productoId))
            continue;
        const Json &precio = valueAt(producto, "precio");
        // The catalog price as it is, in whatever currency the quote is in;
        // the lookup writes it as a decimal text ("25.00"). One that does
        // not read as a number leaves the line's own price.
        if (precio.is_null())
            linea.precio = 0;
        else if (const std::optional<double> number = readDecimal(precio))
            linea.precio = *number;
        return;
    }
}

void CotizacionFormState::setCantidad(int index, const QString &text)
{
    if (index >= 0 && index < m_lineas.size())
        m_lineas[index].cantidad = leerNumero(text);
}

void CotizacionFormState::setPrecio(int index, const QString &text)
{
    if (index >= 0 && index < m_lineas.size())
        m_lineas[index].precio = leerNumero(text);
}

int CotizacionFormState::productoIndex(int index) const
{
    if (index < 0 || index >= m_lineas.size())
        return -1;
    const std::optional<qint64> id = readInt(m_lineas[index].productoId);
    if (!id)
        return -1;
    // Counts only objects with an integer id, so the result is not an index into m_productos: for
    // entries with ids 4, none and 7, product 7 gives 1. Whatever lists the products for choosing
    // must skip the same entries, or the wrong one is shown.
    int position = 0;
    for (const Json &producto : m_productos) {
        const std::optional<qint64> own = readInt(valueAt(producto, "id"));
        if (!producto.is_object() || !own)
            continue;
        if (*own == *id)
            return position;
        ++position;
    }
    return -1;
}

double CotizacionFormState::subtotalLinea(int index) const
{
    if (index < 0 || index >= m_lineas.size())
        return 0;
    return m_lineas[index].cantidad * m_lineas[index].precio;
}

double CotizacionFormState::calcularTotal() const
{
    // Sums unrounded products: three lines of 0.004 give 0.012, shown as 0.01, although each
    // subtotal shows 0.00.
    double total = 0;
    for (const Linea &linea : m_lineas)
        total += linea.cantidad * linea.precio;
    return total;
}

QString CotizacionFormState::dinero(double amount) const
{
    return simboloMoneda() + QLatin1Char(' ') + Formatters::formatMoney(amount);
}

QString CotizacionFormState::totalText() const
{
    return (m_mode == Mode::Crear ? QStringLiteral("Total estimado: ") : QStringLiteral("Total: "))
        + dinero(calcularTotal());
}

FieldErrors CotizacionFormState::validate() const
{
    // Only blankness is tested here, not whether the text is a real date.
    if (fecha.trimmed().isEmpty())
        return { { QStringLiteral("fecha"), QStringLiteral("Requerido") } };
    return {};
}

QString CotizacionFormState::check() const
{
    // The customer comes before the lines, and the first failing line is the one reported, counted
    // from 1 as the user sees it.
    if (!clienteId)
        return QStringLiteral("Seleccione un cliente");
    // The backend keeps whole quantities: a fraction would be stored cut
    // while the total counted it whole.
    for (int i = 0; i < m_lineas.size(); ++i) {
        if (!esEntero(m_lineas[i].cantidad))
            return QStringLiteral("La cantidad de la línea %1 debe ser un número entero.").arg(i + 1);
    }
    return QString();
}

// Does not call validate() or check(), so the caller runs them first; the only refusals here are
// the unreadable customer and user ids.
Json CotizacionFormState::toBody() const
{
    const double total = calcularTotal();
    Json body = Json::object();
    const std::optional<qint64> cliente = parseIntText(clienteId.value_or(QString()));
    if (!cliente)
        throw DataError(QStringLiteral("el cliente elegido no tiene un id válido"));
    body["cliente_id"] = *cliente;
    // Without a user the key is left out altogether, not sent as null.
    if (usuarioId) {
        const std::optional<qint64> usuario = parseIntText(*usuarioId);
        if (!usuario)
            throw DataError(QStringLiteral("el usuario elegido no tiene un id válido"));
        body["usuario_id"] = *usuario;
    }
    body["fecha"] = toStd(fecha.trimmed());
    body["total"] = total;
    const QString dias = validez.trimmed();
    // Blank validity is sent as null, whereas blank notes go as an empty text.
    body["validez"] = dias.isEmpty() ? Json() : Json(toStd(dias));
    // Only a new quote carries a state; an edit sends none.
    if (m_mode == Mode::Crear)
        body["estado"] = "Borrador";
    body["notas"] = toStd(notas.trimmed());
    if (m_monedaId)
        body["moneda_id"] = orNull(parseIntText(*m_monedaId));
    body["tasa_cambio"] = m_tasa;
    if (!m_lineas.isEmpty()) {
        Json detalles = Json::array();
        for (const Linea &linea : m_lineas) {
            Json detalle = Json::object();
            detalle["producto_id"] = orNull(readInt(linea.productoId));
            // Converting a double outside the qint64 range is undefined in C++, so the size is
            // tested first; 9.2e18 lies just below the limit of about 9.22e18. Quantities that
            // passed check() are whole and far smaller, so for them truncation changes nothing and
            // the subtotal matches the quantity sent.
            const double cantidad = std::trunc(linea.cantidad);
            detalle["cantidad"]
                = std::isfinite(cantidad) && std::fabs(cantidad) < 9.2e18 ? Json(qint64(cantidad)) : Json(0);
            detalle["precio"] = linea.precio;
            detalle["subtotal"] = linea.cantidad * linea.precio;
            detalles.push_back(std::move(detalle));
        }
        body["detalles"] = std::move(detalles);
    }
    return body;
}

} // namespace cotizaciones
