/*
 * Reads the flags, names, dates, times and numbers of personnel records and words them for lists,
 * cards, forms and toasts. The functions keep no state between calls. Readers such as leerFecha
 * and parseTime return an empty optional when the input cannot be read, and the list formatters
 * built on them then fall back to the original text, so odd data stays visible instead of
 * vanishing.
 */
#include "screens/personal/personal_reglas.h"

#include "data/json_cast.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace personal {

namespace {

    bool esNumero(const Json &value)
    {
        return value.is_number_integer() || value.is_number_unsigned() || value.is_number_float();
    }

} // namespace

// Differs from registroActivo only in how numbers count: a 2 is active here and inactive there.
bool departamentoActivo(const Json &record)
{
    const Json &value = valueAt(record, "activo");
    if (value.is_boolean())
        return value.get<bool>();
    if (esNumero(value))
        return value.get<double>() != 0;
    return value.is_string() && readTruthy(value, { u"1" });
}

bool registroActivo(const Json &record)
{
    const Json &value = valueAt(record, "activo");
    if (value.is_boolean())
        return value.get<bool>();
    if (esNumero(value))
        return value.get<double>() == 1;
    // The is_string test comes first so that a null, an object or an array ends as false without
    // reaching readTruthy.
    return value.is_string() && readTruthy(value, { u"1" });
}

QString texto(const Json &value)
{
    return readString(value);
}

QString guion(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString nombreApellido(const Json &empleado)
{
    if (!empleado.is_object())
        return {};
    // The trim drops the joining space when one part is missing: "Ana" and no surname give "Ana".
    return (readString(valueAt(empleado, "nombre")) + QLatin1Char(' ') + readString(valueAt(empleado, "apellido")))
        .trimmed();
}

QString nombreSolo(const Json &empleado)
{
    if (!empleado.is_object())
        return {};
    return readString(firstPresent(empleado, { "nombre", "name", "nombres" }));
}

QString nombreDe(const Json &value)
{
    if (!value.is_object())
        return {};
    return readString(firstPresent(value, { "nombre", "name" }));
}

std::optional<qint64> empleadoDeFila(const Json &row)
{
    if (isPresent(row, "empleado_id"))
        return readInt(valueAt(row, "empleado_id"));
    const Json &empleado = valueAt(row, "empleado");
    if (!empleado.is_object())
        return std::nullopt;
    return readInt(valueAt(empleado, "id"));
}

std::optional<QDate> leerFecha(const QString &text)
{
    // The zone group sits inside the optional time group, so a bare date leaves captures 4 to 7
    // empty. The anchors reject text before or after the date.
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = iso.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks only digits; this rejects dates such as 2025-02-30.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const QString zone = match.captured(7);
    // With no zone there is no shift to apply, so the written day stands.
    if (zone.isEmpty())
        return date;
    // Missing seconds leave capture 6 empty, which toInt reads as 0.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!time.isValid())
        return std::nullopt;
    int offset = 0;
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
        // Without its sign and colon, "+05:30" becomes "0530": 5 hours and 30 minutes, or 19800
        // seconds. "-06" has no minute digits and gives -21600.
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
        offset = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // UTC is local time minus the offset, which can change the day: 2025-03-07T22:30-06:00 becomes
    // 04:30 on 2025-03-08.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offset).date();
}

QString fechaDeLista(const Json &value, bool anioLibre)
{
    const QString text = readString(value).trimmed();
    if (text.isEmpty())
        return {};
    const std::optional<QDate> date = leerFecha(text);
    if (!date)
        return text;
    if (!anioLibre)
        return date->toString(QStringLiteral("dd/MM/yyyy"));
    // Built by hand because "yyyy" pads the year: 987 stays "05/01/987" here and would be
    // "05/01/0987" above.
    return QStringLiteral("%1/%2/%3")
        .arg(date->day(), 2, 10, QLatin1Char('0'))
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->year());
}

QString fechaTexto(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<Hora> parseTime(const QString &text)
{
    // Parts after the second are ignored, so "08:30:00" and "08:30" give the same result.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2)
        return std::nullopt;
    bool horaOk = false, minutoOk = false;
    const int hora = parts[0].toInt(&horaOk);
    const int minuto = parts[1].toInt(&minutoOk);
    if (!horaOk || !minutoOk)
        return std::nullopt;
    return Hora { hora, minuto };
}

QString horaTexto(const Hora &hora)
{
    return QStringLiteral("%1:%2").arg(hora.hora, 2, 10, QLatin1Char('0')).arg(hora.minuto, 2, 10, QLatin1Char('0'));
}

QString horaDeLista(const Json &value)
{
    const QString text = readString(value).trimmed();
    if (text.isEmpty())
        return QStringLiteral("-");
    const std::optional<Hora> hora = parseTime(text);
    if (!hora)
        return text;
    return QStringLiteral("%1:%2").arg(hora->hora).arg(hora->minuto, 2, 10, QLatin1Char('0'));
}

// Callers need both fields: an empty text is valid with no value, while "abc" is invalid with no
// value.
Numero leerNumero(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const std::optional<double> value = parseDoubleText(trimmed);
    if (!value)
        return { false, std::nullopt };
    return { true, value };
}

QString resumenGeneracion(const Json &reply)
{
    const Json &resumen = valueAt(reply, "resumen");
    if (!resumen.is_object())
        return QStringLiteral("Planilla generada");
    return QStringLiteral("Detalles generados. Creados: ") + readString(valueAt(resumen, "detalles_creados"))
        + QStringLiteral(", actualizados: ") + readString(valueAt(resumen, "detalles_actualizados"))
        + QStringLiteral(", total: ") + readString(valueAt(resumen, "total"));
}

QString preguntaEliminar(const QString &nombre)
{
    // With "Ventas" the text ends in eliminar "Ventas"?; without a name the question mark follows
    // the verb directly.
    QString question = QStringLiteral("¿Seguro que deseas eliminar");
    if (!nombre.isEmpty())
        question += QStringLiteral(" \"") + nombre + QLatin1Char('"');
    return question + QLatin1Char('?');
}

QString tituloDeTarjeta(const Json &record, const QString &palabra)
{
    const QString nombre = texto(valueAt(record, "nombre"));
    if (!nombre.isEmpty())
        return nombre;
    const std::optional<qint64> id = readInt(valueAt(record, "id"));
    return palabra + QStringLiteral(" #") + (id ? QString::number(*id) : QString());
}

} // namespace personal
