/*
 * Turns the JSON of cash flows into the texts the list shows, and the typed balances into the body
 * the edit dialog sends, without touching a widget. A page reply goes through normalizedPage(); a
 * date cell goes from raw text through readEither() and readStamp() to fmtStamp(), and falls back
 * to the raw text when no moment can be read. editar() works the other way and returns a request
 * body together with its field errors. Nothing is remembered between calls, and the current day is
 * passed in by the caller.
 */
#include "screens/flujo_caja/flujo_caja_state.h"

#include "data/json_cast.h"
#include "data/lenient_money.h"
#include "screens/flujo_caja/saldo_caja.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace flujo_caja {

namespace {

    // A null value comes back as an empty string, so callers need a single isEmpty() test.
    QString textAt(const Json &record, std::string_view key)
    {
        const Json &value = valueAt(record, key);
        return value.is_null() ? QString() : readString(value);
    }

    // Paging numbers are taken as numbers or as text: 3 and " 3 " both give 3, and a text that is
    // no integer gives the fallback.
    qint64 wholeOr(const Json &meta, std::string_view key, qint64 fallback)
    {
        const Json &value = valueAt(meta, key);
        if (value.is_number_integer())
            return value.get<qint64>();
        return parseIntText(readString(value).trimmed()).value_or(fallback);
    }

    // "8:5" or "08:05:30": hour, minutes and seconds, 0 where unreadable.
    QTime timeOf(const QString &hora)
    {
        const QStringList parts = hora.split(QLatin1Char(':'));
        // A missing piece counts as 0, as does one that toInt() cannot read, so "8:5" becomes
        // 08:05:00.
        const auto piece = [&](int i) { return i < parts.size() ? parts[i].trimmed().toInt() : 0; };
        return QTime(piece(0), piece(1), piece(2));
    }

    std::optional<QDateTime> readEither(const QString &text)
    {
        if (auto moment = readStamp(text))
            return moment;
        QString t = text;
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return std::nullopt;
        t[blank] = QLatin1Char('T');
        return readStamp(t);
    }

} // namespace

Json normalizedPage(const Json &reply)
{
    // Anything but an array under "data" becomes an empty list, so a reader of the page can
    // iterate it without checking.
    const Json &data = valueAt(reply, "data");
    const Json &meta = valueAt(reply, "meta");
    return Json { { "data", data.is_array() ? data : Json::array() },
        { "meta",
            { { "current_page", wholeOr(meta, "current_page", 1) }, { "last_page", wholeOr(meta, "last_page", 1) },
                { "total", wholeOr(meta, "total", 0) } } } };
}

std::optional<QDateTime> readStamp(const QString &text)
{
    // Groups 1 to 3 hold the date, 4 to 6 the time and 7 the zone. A fraction of a second is
    // accepted but not captured, and the anchors refuse any text left over.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?(Z|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Without seconds, group 6 is empty and toInt() gives 0; a bare date means midnight.
    const QTime time
        = m.hasCaptured(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
    // The pattern counts digits and nothing more, so 2024-02-31 or an hour of 25 gets this far and
    // is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (!m.hasCaptured(7))
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    const QString zone = m.captured(7);
    if (zone != QLatin1String("Z")) {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        // For "-06:00" the digits are "-0600", which gives 6 * 3600 * -1 = -21600 seconds.
        // Subtracting that offset turns 10:00 at that zone into 16:00 UTC, which is then shown in
        // local time.
        const int seconds = (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60)
            * (digits.startsWith(QLatin1Char('-')) ? -1 : 1);
        utc = utc.addSecs(-seconds);
    }
    return utc.toLocalTime();
}

QString fmtStamp(const QDateTime &moment)
{
    // A fixed locale keeps the AM/PM mark the same whatever language the machine uses.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(moment, QStringLiteral("dd/MM/yyyy hh:mm:ss AP"));
}

// Sources are tried in order: "created_at", then "fecha" with "hora_apertura", then "fecha" alone.
// The hour is joined to `today` when it is the only one of the three present.
QString aperturaCell(const Json &flujo, const QDate &today)
{
    const QString a = textAt(flujo, "created_at");
    const QString f = textAt(flujo, "fecha");
    const QString h = textAt(flujo, "hora_apertura");
    std::optional<QDateTime> moment;
    if (!a.isEmpty())
        moment = readEither(a);
    if (!moment && !f.isEmpty()) {
        if (!h.isEmpty()) {
            moment = readEither(f + QLatin1Char(' ') + h);
            if (!moment)
                moment = readEither(f + QLatin1Char('T') + h);
            if (!moment) {
                // The date reads but the hour is not in two-digit form: "2024-05-03" with "8:5"
                // ends up here and gives 08:05:00 of that day.
                if (const auto day = readEither(f))
                    moment = QDateTime(day->date(), timeOf(h), Qt::LocalTime);
            }
        } else {
            moment = readEither(f);
        }
    }
    if (!moment && a.isEmpty() && f.isEmpty() && !h.isEmpty())
        moment = QDateTime(today, timeOf(h), Qt::LocalTime);
    if (moment && moment->isValid())
        return fmtStamp(*moment);
    // No moment could be built, so the non-empty raw texts are shown side by side, and "-" when
    // there are none.
    QStringList texts;
    for (const QString &t : { a, f, h }) {
        if (!t.isEmpty())
            texts << t;
    }
    return texts.isEmpty() ? QStringLiteral("-") : texts.join(QLatin1Char(' '));
}

QString actualizacionCell(const Json &flujo)
{
    const QString u = textAt(flujo, "updated_at");
    if (u.isEmpty())
        return QStringLiteral("-");
    const auto moment = readEither(u);
    return moment ? fmtStamp(*moment) : u;
}

QString estadoOf(const Json &flujo)
{
    const QString estado = textAt(flujo, "estado");
    return estado.isEmpty() ? QStringLiteral("Abierta") : estado;
}

bool estaAbierta(const Json &flujo)
{
    // Reads the raw field, without the default of estadoOf(): a flow that has no state is labelled
    // "Abierta" there but does not count as open here.
    return textAt(flujo, "estado") == QLatin1String("Abierta");
}

bool estaCerrada(const Json &flujo)
{
    return textAt(flujo, "estado") == QLatin1String("Cerrada");
}

std::optional<qint64> flujoId(const Json &flujo)
{
    const std::optional<qint64> id = parseIntText(readString(valueAt(flujo, "id")).trimmed());
    return id && *id > 0 ? id : std::nullopt;
}

Edicion editar(const QString &inicial, const QString &final_, const QString &estado)
{
    Edicion e;
    Json body = Json::object();
    // Returns true when an amount went into the body. A blank field returns false without an
    // error; an unreadable one returns false and sets its error.
    const auto read = [&](const QString &typed, const char *key, std::optional<QString> &error) {
        if (typed.trimmed().isEmpty())
            return false;
        const std::optional<double> amount = lenient_money::readText(typed);
        if (!amount) {
            error = saldo_caja::noValido;
            return false;
        }
        // Rounded to cents, so 10.126 is sent as 10.13.
        body[key] = std::round(*amount * 100.0) / 100.0;
        return true;
    };
    const bool anyInicial = read(inicial, "saldo_inicial", e.errorInicial);
    const bool anyFinal = read(final_, "saldo_final", e.errorFinal);
    // Holds when both fields are blank. With one blank and one unreadable it stays false, because
    // the field error already tells the user what to mend.
    e.ningunSaldo = !anyInicial && !anyFinal && !e.errorInicial && !e.errorFinal;
    body["estado"] = toStd(estado.isEmpty() ? QStringLiteral("Abierta") : estado);
    e.body = body;
    return e;
}

} // namespace flujo_caja
