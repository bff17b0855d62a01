/*
 * Reads the loosely typed JSON of kitchen orders into plain values a card can draw, and keeps the
 * board's order list between reloads. The free functions take one order and hold nothing; cardOf
 * and buttonOf gather their results. CocinaState stores the raw orders and calls the same
 * functions to filter and advance them. Its two id sets carry its rules: one decides which orders
 * of a load count as new, the other blocks a second change of an order from beginAdvance until
 * endAdvance.
 */
#include "screens/cocina/cocina_state.h"

#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace cocina {

namespace {

    // A whole number from a real, or none when it has no 64-bit whole part.
    std::optional<qint64> wholeOf(double value, bool round)
    {
        // NaN and the infinities have no whole part and casting them is undefined, so they end
        // here.
        if (!std::isfinite(value))
            return std::nullopt;
        // Rounding takes 2.5 to 3, cutting takes it to 2: quantities ask for the first, ids for
        // the second.
        const double whole = round ? std::round(value) : std::trunc(value);
        // The bound lies just inside the 64-bit limit of about 9.22e18, so the cast below cannot
        // overflow.
        if (whole < -9.2e18 || whole > 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(whole);
    }

    // true, 1 or the text "1".
    bool flagOn(const Json &value)
    {
        if (value.is_boolean())
            return value.get<bool>();
        if (value.is_number())
            return value.get<double>() == 1.0;
        // Other texts, "true" among them, count as off.
        return value.is_string() && value.get<std::string>() == "1";
    }

    QString nameIn(const Json &order, std::string_view key)
    {
        const Json &map = valueAt(order, key);
        if (!map.is_object())
            return QString();
        return readString(valueAt(map, "nombre")).trimmed();
    }

} // namespace

std::optional<qint64> ventaIdOf(const Json &order)
{
    const Json &id = valueAt(order, "id");
    if (id.is_number_integer())
        return readInt(id);
    if (id.is_number())
        return wholeOf(id.get<double>(), false);
    return parseIntText(readString(id));
}

QString estadoOf(const Json &order)
{
    const Json &estado = valueAt(order, "estado_cocina");
    return estado.is_null() ? estadoOrden : readString(estado);
}

std::optional<QString> nextEstado(const QString &estado)
{
    if (estado == estadoOrden)
        return estadoListo;
    if (estado == estadoListo)
        return estadoEntregado;
    return std::nullopt;
}

QRgb colorOf(const QString &estado)
{
    if (estado == estadoListo)
        return 0xFF4CAF50;
    if (estado == estadoEntregado)
        return 0xFF607D8B;
    return 0xFFFF9800;
}

// Under "activas" an unknown state passes too, since only delivered orders are held back; any
// other filter must equal the state's text exactly.
bool passesFilter(const Json &order, const QString &filter)
{
    const QString estado = estadoOf(order);
    if (filter == filtroActivas)
        return estado != estadoEntregado;
    return estado == filter;
}

QString clienteOf(const Json &order)
{
    const QString nombre = nameIn(order, "cliente");
    return nombre.isEmpty() ? QStringLiteral("Cliente mostrador") : nombre;
}

QString mesaOf(const Json &order)
{
    return nameIn(order, "mesa");
}

QString totalText(const Json &order)
{
    const Json &total = valueAt(order, "total");
    // Stays 0 for a missing or unreadable total. A comma in a text is read as the decimal point,
    // so "12,5" gives 12.5.
    double amount = 0;
    if (total.is_number())
        amount = total.get<double>();
    else if (total.is_string())
        amount = parseDoubleText(toQString(total.get<std::string>()).replace(QLatin1Char(','), QLatin1Char('.')))
                     .value_or(0);
    return QStringLiteral("L. ") + Formatters::formatMoney(amount);
}

QString fechaText(const Json &order)
{
    const std::optional<QDateTime> fecha = parseBackendDateTime(valueAt(order, "fecha"), ZoneLess::Local);
    if (!fecha)
        return QStringLiteral("-");
    // The C locale keeps AM and PM the same whatever the desktop's language; 14:30 shows as "02:30
    // PM".
    return QLocale::c().toString(fecha->toLocalTime(), QStringLiteral("dd/MM hh:mm AP"));
}

QList<OrderLine> lineasOf(const Json &order)
{
    QList<OrderLine> lineas;
    const Json &detalles = valueAt(order, "detalles");
    if (!detalles.is_array())
        return lineas;
    for (const Json &linea : detalles) {
        if (!linea.is_object() || flagOn(valueAt(linea, "is_combo_line")) || flagOn(valueAt(linea, "es_envio")))
            continue;
        OrderLine shown;
        // An unreadable quantity becomes 0 and its line still shows. A fraction is rounded, so 1.5
        // shows as 2.
        const Json &cantidad = valueAt(linea, "cantidad");
        if (cantidad.is_number_integer())
            shown.cantidad = readInt(cantidad).value_or(0);
        else if (cantidad.is_number())
            shown.cantidad = wholeOf(cantidad.get<double>(), true).value_or(0);
        else if (cantidad.is_string())
            shown.cantidad = parseIntText(toQString(cantidad.get<std::string>())).value_or(0);
        // The product's own name comes first, then the line's description, then a fixed word, so
        // no line is left without a name.
        shown.nombre = nameIn(linea, "producto");
        if (shown.nombre.isEmpty())
            shown.nombre = readString(valueAt(linea, "descripcion")).trimmed();
        if (shown.nombre.isEmpty())
            shown.nombre = QStringLiteral("Producto");
        lineas.append(shown);
    }
    return lineas;
}

OrderCard cardOf(const Json &order)
{
    OrderCard card;
    card.id = ventaIdOf(order);
    card.titulo = QStringLiteral("Orden #") + (card.id ? QString::number(*card.id) : QStringLiteral("-"));
    card.fecha = fechaText(order);
    card.estado = estadoOf(order);
    card.color = colorOf(card.estado);
    card.cliente = clienteOf(order);
    card.mesa = mesaOf(order);
    card.total = totalText(order);
    card.notas = readString(valueAt(order, "notas")).trimmed();
    card.lineas = lineasOf(order);
    return card;
}

// Permission is tested first, so without it a delivered order also reads "Sin permiso para
// actualizar" and differs only by its icon. A change under way keeps the button's text but
// disables it and asks for the spinner.
ButtonLook buttonOf(const Json &order, bool canUpdate, bool changing)
{
    const std::optional<QString> next = nextEstado(estadoOf(order));
    if (!canUpdate)
        return { QStringLiteral("Sin permiso para actualizar"),
            next ? QStringLiteral("arrow_forward") : QStringLiteral("check_circle"), false, false };
    if (!next)
        return { QStringLiteral("Orden entregada"), QStringLiteral("check_circle"), false, false };
    const QString text = QStringLiteral("Marcar como ") + *next;
    if (changing)
        return { text, QString(), false, true };
    return { text, QStringLiteral("arrow_forward"), true, false };
}

int columnsFor(int width)
{
    return width >= 1350 ? 3 : width >= 860 ? 2 : 1;
}

double aspectFor(int width)
{
    return width >= 860 ? 1.18 : 1.02;
}

QString anuncio(int nuevas)
{
    return QStringLiteral("Hay %1 nueva(s) orden(es) en cocina.").arg(nuevas);
}

} // namespace cocina

QList<qint64> CocinaState::applyLoad(const Json &reply)
{
    // The reply is gathered aside, so its ids are compared with the previous load throughout. A
    // reply that is not a list leaves these empty and so empties the board.
    std::vector<Json> kept;
    QList<qint64> nuevas;
    QSet<qint64> ids;
    if (reply.is_array()) {
        for (const Json &order : reply) {
            if (!order.is_object())
                continue;
            kept.push_back(asStringKeyedMap(order));
            // An order without a readable id stays on the board but cannot be announced.
            if (const std::optional<qint64> id = cocina::ventaIdOf(order)) {
                if (!m_known.contains(*id))
                    nuevas.append(*id);
                ids.insert(*id);
            }
        }
    }
    m_orders = std::move(kept);
    // Replaced, not merged: an order that drops out of one load and returns in a later one is
    // announced again. With 1 and 2 known, a load of 2 and 3 gives 3 and leaves 2 and 3 known.
    m_known = std::move(ids);
    m_loading = false;
    const bool first = m_firstLoad;
    m_firstLoad = false;
    return first ? QList<qint64>() : nuevas;
}

std::vector<Json> CocinaState::filtered() const
{
    std::vector<Json> shown;
    for (const Json &order : m_orders)
        if (cocina::passesFilter(order, m_filter))
            shown.push_back(order);
    return shown;
}

int CocinaState::visibles() const
{
    int count = 0;
    // The same test as filtered(), without copying the orders.
    for (const Json &order : m_orders)
        count += cocina::passesFilter(order, m_filter) ? 1 : 0;
    return count;
}

int CocinaState::listos() const
{
    int count = 0;
    // Counts over the whole board, whatever the filter. A missing state is not replaced by "Orden"
    // here, which changes nothing because it matches neither counted state.
    for (const Json &order : m_orders)
        count += readString(valueAt(order, "estado_cocina")) == cocina::estadoListo ? 1 : 0;
    return count;
}

int CocinaState::entregadas() const
{
    int count = 0;
    for (const Json &order : m_orders)
        count += readString(valueAt(order, "estado_cocina")) == cocina::estadoEntregado ? 1 : 0;
    return count;
}

std::optional<CocinaState::Advance> CocinaState::beginAdvance(const Json &order)
{
    const std::optional<qint64> id = cocina::ventaIdOf(order);
    const std::optional<QString> next = cocina::nextEstado(cocina::estadoOf(order));
    if (!id || !next || m_changing.contains(*id))
        return std::nullopt;
    // The mark stays until endAdvance is called with this id. A reload in between does not clear
    // it, because applyLoad leaves m_changing alone.
    m_changing.insert(*id);
    return Advance { *id, *next };
}

bool CocinaState::isChanging(const Json &order) const
{
    const std::optional<qint64> id = cocina::ventaIdOf(order);
    return id && m_changing.contains(*id);
}

QString CocinaState::applyAdvance(qint64 id, const Json &reply)
{
    const Json &venta = valueAt(reply, "venta");
    if (venta.is_object()) {
        // A reload may have dropped the order meanwhile; then nothing matches and it is not added
        // back.
        for (Json &order : m_orders) {
            if (cocina::ventaIdOf(order) == id) {
                order = asStringKeyedMap(venta);
                break;
            }
        }
    }
    const Json &message = valueAt(reply, "message");
    const QString text = message.is_null() ? QString() : readString(message);
    return text.isEmpty() ? QStringLiteral("Estado actualizado") : text;
}
