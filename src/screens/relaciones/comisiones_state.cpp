/*
 * Holds what the commissions screen shows and turns raw JSON rows into text and amounts, without
 * touching any widget. ComisionesState::apply replaces the rows, and visibles, totalVisible and
 * banner work out their answers from the rows, the search text and the employee on each call.
 * Nothing derived is stored, so a caller has to ask again after new rows or a new search. The
 * functions in the comisiones namespace give the labels that the table shows and the search looks
 * through.
 */
#include "screens/relaciones/comisiones_state.h"

#include "data/json_cast.h"
#include "data/lenient_money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace comisiones {

QString empleadoLabel(const Json &empleado)
{
    if (!empleado.is_object())
        return {};
    const QString nombre = readString(valueAt(empleado, "nombre")).trimmed();
    const QString apellido = readString(valueAt(empleado, "apellido")).trimmed();
    // The outer trim removes the joining blank when either name is missing. With neither, the
    // result is empty and the id is used, as in "Empleado #7".
    const QString label = (nombre + QLatin1Char(' ') + apellido).trimmed();
    if (!label.isEmpty())
        return label;
    const QString id = readString(valueAt(empleado, "id"));
    return id.isEmpty() ? QString() : QStringLiteral("Empleado #") + id;
}

QString productoLabel(const Json &producto)
{
    const QString nombre = producto.is_object() ? readString(valueAt(producto, "nombre")).trimmed() : QString();
    return nombre.isEmpty() ? QStringLiteral("-") : nombre;
}

QString ventaLabel(const Json &row)
{
    // The sale may be an object or a bare id under "venta", or an id under "venta_id". {"venta":
    // {"id": 15}} and {"venta_id": 15} both give "#15".
    const Json &venta = isPresent(row, "venta") ? valueAt(row, "venta") : valueAt(row, "venta_id");
    const QString id = readString(venta.is_object() ? valueAt(venta, "id") : venta);
    return id.isEmpty() ? QStringLiteral("-") : QStringLiteral("#") + id;
}

std::optional<qint64> empleadoIdFromRow(const Json &row)
{
    // A present "empleado_id" decides the answer even if it does not parse; the nested object is
    // read only when that key is absent.
    if (isPresent(row, "empleado_id"))
        return parseIntText(readString(valueAt(row, "empleado_id")));
    const Json &empleado = valueAt(row, "empleado");
    if (empleado.is_object())
        return parseIntText(readString(valueAt(empleado, "id")));
    return std::nullopt;
}

QString fechaTexto(const Json &fecha)
{
    const QString text = readString(fecha).trimmed();
    // Group 4 is the optional time part. Text that does not match, or that names an impossible day
    // such as 2024-02-30, is returned trimmed but otherwise as it came.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([T ].+)?$"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return text;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return text;
    if (match.hasCaptured(4)) {
        QString stamp = text;
        // Index 10 is the separator right after the ten characters of the date. Qt's ISO parser is
        // given a "T" there, so "2024-03-05 10:20:00" is checked like its "T" form and becomes
        // "05/03/2024".
        stamp[10] = QLatin1Char('T');
        if (!QDateTime::fromString(stamp, Qt::ISODateWithMs).isValid())
            return text;
    }
    // The date's own day: no change of time zone.
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

double monto(const Json &row)
{
    // A missing or unreadable amount counts as 0, so the row still shows and adds nothing to the
    // total.
    return readDouble(valueAt(row, "monto")).value_or(0.0);
}

QString montoTexto(double value)
{
    return lenient_money::twoDecimals(value);
}

qint64 centavos(double value)
{
    // The cents the amount shows: its two decimals as written, rounded half away from zero.
    return montoTexto(value).remove(QLatin1Char('.')).toLongLong();
}

} // namespace comisiones

ComisionesState::ComisionesState(std::optional<qint64> empleado)
    : m_empleado(empleado)
{
}

// Builds the new rows aside and then replaces the old ones whole. Elements that are not objects
// are skipped, and a value that is not an array leaves the list empty.
void ComisionesState::apply(const Json &list)
{
    std::vector<Json> rows;
    if (list.is_array()) {
        for (const Json &element : list) {
            if (element.is_object())
                rows.push_back(element);
        }
    }
    m_rows = std::move(rows);
}

std::vector<Json> ComisionesState::visibles() const
{
    // The trim only decides whether there is a search at all, so a box holding just blanks shows
    // every row.
    if (m_search.trimmed().isEmpty())
        return m_rows;
    // As typed: a blank before the word finds only texts holding that blank.
    const QString wanted = m_search.toLower();
    std::vector<Json> shown;
    for (const Json &row : m_rows) {
        // The amount is not among the searched texts. The date is searched as displayed, so
        // "05/03" finds a row dated 2024-03-05.
        const QString texts[] = {
            comisiones::empleadoLabel(valueAt(row, "empleado")),
            comisiones::productoLabel(valueAt(row, "producto")),
            comisiones::ventaLabel(row),
            readString(valueAt(row, "tipo")),
            readString(valueAt(row, "descripcion")),
            comisiones::fechaTexto(valueAt(row, "fecha")),
        };
        if (std::any_of(std::begin(texts), std::end(texts),
                [&wanted](const QString &text) { return text.toLower().contains(wanted); }))
            shown.push_back(row);
    }
    return shown;
}

QString ComisionesState::totalVisible() const
{
    // The sum of the amounts as each row shows them, in whole cents.
    qint64 total = 0;
    // Adding cents keeps the total equal to the sum a reader would make from the column. Three
    // rows of 0.004 each show 0.00 and total 0.00, whereas adding the raw values would give 0.012
    // and show 0.01.
    for (const Json &row : visibles())
        total += comisiones::centavos(comisiones::monto(row));
    return comisiones::montoTexto(double(total) / 100.0);
}

std::optional<QString> ComisionesState::banner() const
{
    if (!m_empleado)
        return std::nullopt;
    QString label;
    for (const Json &row : m_rows) {
        // m_empleado has a value here, so a row without a readable id never matches. The first
        // match ends the search even if it has no label, and the notice then falls back to the
        // number, as in "#7".
        if (comisiones::empleadoIdFromRow(row) == m_empleado) {
            label = comisiones::empleadoLabel(valueAt(row, "empleado")).trimmed();
            break;
        }
    }
    if (label.isEmpty())
        label = QStringLiteral("#") + QString::number(*m_empleado);
    return QStringLiteral("Filtrado por empleado: ") + label;
}
