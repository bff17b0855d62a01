/*
 * Holds the report's filters, lookups, condition rows and last reply, and turns them into request
 * conditions and display texts without touching a widget. A lookup reply replaces the choices but
 * leaves the filters and rows alone. Row edits come in by index and keep a row either bound to an
 * attribute id or free with a typed name. condiciones() trims and sifts the rows at the moment of
 * sending, so half-filled rows may stay on screen. Replies are read leniently: a missing or
 * misshapen part becomes an empty list or object.
 */
#include "screens/atributos/reporte_atributos_state.h"

#include "data/json_cast.h"

namespace atributos {

namespace {

    // Returns a copy, which outlives the reply. Callers can loop over it without checking, as
    // anything but an array gives an empty one.
    Json listOf(const Json &reply, std::string_view key)
    {
        const Json &value = valueAt(reply, key);
        return value.is_array() ? value : Json::array();
    }

    QString normalized(const QString &text)
    {
        return text.trimmed().toLower();
    }

} // namespace

// Month and day are padded to two digits, so March 5th gives "03" and "05". The card parses this
// text again as yyyy-MM-dd.
QString formatDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// A missing or null id is turned away before it is read as text, so it cannot be taken for a
// number.
std::optional<qint64> idOf(const Json &record)
{
    const Json &id = valueAt(record, "id");
    if (id.is_null())
        return std::nullopt;
    return parseIntText(readString(id));
}

QString shown(const Json &value)
{
    return value.is_null() ? QStringLiteral("0") : readString(value);
}

// Made on 2024-03-17, the range is "2024-03-01" to "2024-03-17".
ReporteAtributosState::ReporteAtributosState(const QDate &today)
    : fechaDesde(formatDate(QDate(today.year(), today.month(), 1)))
    , fechaHasta(formatDate(today))
{
}

void ReporteAtributosState::applyLookups(const Json &reply)
{
    m_categorias = listOf(reply, "categorias");
    m_marcas = listOf(reply, "marcas");
    m_atributos = listOf(reply, "atributos");
    // The names are appended one by one, so without this a second reply would add to the first
    // one's.
    m_sugeridos.clear();
    for (const Json &name : listOf(reply, "atributos_sugeridos"))
        m_sugeridos << readString(name);
}

// An empty text counts as given and does not fall back. With "7" stored, no argument yields 7,
// while an empty one yields none.
std::optional<qint64> ReporteAtributosState::lookupCategory(const std::optional<QString> &given) const
{
    const std::optional<QString> chosen = given ? given : categoria;
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return parseIntText(*chosen);
}

QList<ReporteAtributosState::Opcion> ReporteAtributosState::atributoOptions() const
{
    QList<Opcion> options;
    for (const Json &atributo : m_atributos) {
        // An attribute without a readable id could not be sent as "atributo_id", so it is not
        // offered.
        if (const std::optional<qint64> id = idOf(atributo))
            options.append({ *id, readString(valueAt(atributo, "nombre")) });
    }
    return options;
}

// The first match decides: if its id does not read, the result is none and the search goes no
// further.
std::optional<qint64> ReporteAtributosState::findAtributoIdByName(const QString &name) const
{
    const QString wanted = normalized(name);
    for (const Json &atributo : m_atributos) {
        if (normalized(readString(valueAt(atributo, "nombre"))) == wanted)
            return idOf(atributo);
    }
    return std::nullopt;
}

void ReporteAtributosState::agregarFiltro(const std::optional<QString> &sugerido)
{
    Condicion fila;
    if (sugerido) {
        fila.atributoId = findAtributoIdByName(*sugerido);
        // The name is kept only when no attribute was found, so the new row never has both an id
        // and a name.
        if (!fila.atributoId)
            fila.nombre = *sugerido;
    }
    m_filas.append(fila);
}

// An index outside the list is ignored here and in the other row methods. Clearing the name keeps
// the row to one of its two forms.
void ReporteAtributosState::elegirAtributo(int fila, qint64 id)
{
    if (fila < 0 || fila >= m_filas.size())
        return;
    m_filas[fila].atributoId = id;
    m_filas[fila].nombre.clear();
}

void ReporteAtributosState::escribirNombre(int fila, const QString &text)
{
    if (fila < 0 || fila >= m_filas.size())
        return;
    m_filas[fila].nombre = text;
    // Typing only spaces is not a name yet, so the attribute stays bound.
    if (!text.trimmed().isEmpty())
        m_filas[fila].atributoId.reset();
}

void ReporteAtributosState::escribirValor(int fila, const QString &text)
{
    if (fila >= 0 && fila < m_filas.size())
        m_filas[fila].valor = text;
}

void ReporteAtributosState::quitarFila(int fila)
{
    if (fila >= 0 && fila < m_filas.size())
        m_filas.removeAt(fila);
}

// Rows holding attribute 4 with value " Rojo " and the name "Talla" with no value give a single
// condition: atributo_id 4, valor "Rojo". The rows themselves are not changed.
Json ReporteAtributosState::condiciones() const
{
    Json list = Json::array();
    for (const Condicion &fila : m_filas) {
        Json condicion = Json::object();
        if (fila.atributoId)
            condicion["atributo_id"] = *fila.atributoId;
        const QString nombre = fila.nombre.trimmed();
        if (!nombre.isEmpty())
            condicion["nombre"] = toStd(nombre);
        const QString valor = fila.valor.trimmed();
        condicion["valor"] = toStd(valor);
        if (!valor.isEmpty() && (fila.atributoId || !nombre.isEmpty()))
            list.push_back(std::move(condicion));
    }
    return list;
}

// Lines and summary are both replaced, so nothing of the previous report is left beside the new
// one. A summary that is not an object becomes an empty one, and chips() then shows "0" for each
// figure.
void ReporteAtributosState::applyResult(const Json &reply)
{
    m_lineas = listOf(reply, "data");
    const Json &resumen = valueAt(reply, "resumen");
    m_resumen = resumen.is_object() ? resumen : Json::object();
}

QStringList ReporteAtributosState::chips() const
{
    return { QStringLiteral("Productos: ") + shown(valueAt(m_resumen, "productos")),
        QStringLiteral("Ventas: ") + shown(valueAt(m_resumen, "ventas_distintas")),
        QStringLiteral("Unidades: ") + shown(valueAt(m_resumen, "unidades_vendidas")),
        QStringLiteral("Total: L ") + shown(valueAt(m_resumen, "total_vendido")) };
}

// Gives an empty text when there is no list or it has no entries, which the card uses to leave the
// label out.
QString atributosTexto(const Json &linea)
{
    QStringList parts;
    const Json &list = valueAt(linea, "atributos");
    if (list.is_array()) {
        for (const Json &atributo : list)
            parts << readString(valueAt(atributo, "nombre")) + QStringLiteral(": ")
                    + readString(valueAt(atributo, "valor"));
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace atributos
