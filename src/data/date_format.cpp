/*
 * Formats dates for the screens and parses the backend's date texts. The formatters read the
 * fields of the QDateTime they are given; for Honduras time, toHondurasTime first shifts the
 * instant so that those fields are the local wall clock. Parsing goes the other way, taking a
 * written offset off the wall clock to get a UTC value. The functions keep no state between calls
 * apart from the compiled pattern.
 */
#include "data/date_format.h"

#include <QRegularExpression>

namespace {

constexpr qint64 hondurasOffsetSeconds = -6 * 3600;

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString dmy(const QDate &date)
{
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/')
        + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

} // namespace

QString formatDateDMY(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return QStringLiteral("-");
    return dmy(date->date());
}

QDateTime toHondurasTime(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    // 03:00 UTC on 5 March becomes 21:00 on 4 March. The result is still labelled UTC, so it is
    // for display only: passing it through here again would take off another six hours.
    return date.toUTC().addSecs(hondurasOffsetSeconds);
}

QString formatDateTimeHondurasDMYHM(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("-");
    const QDateTime honduras = toHondurasTime(date);
    // On the 12-hour clock both 0 and 12 are written 12: 00:15 gives "12:15 AM", 12:15 gives
    // "12:15 PM" and 13:05 gives "01:05 PM".
    const QTime time = honduras.time();
    // Written by hand: QDateTime's "AP" marker follows the locale.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const QString marker = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    return dmy(honduras.date()) + QLatin1Char(' ') + twoDigits(hour12) + QLatin1Char(':') + twoDigits(time.minute())
        + QLatin1Char(' ') + marker;
}

std::optional<QDateTime> parseBackendDateTime(const QString &text, ZoneLess zoneLess)
{
    // Groups 1 to 3 are the date, 4 to 7 the time and its fraction, 8 the "Z", and 9 to 11 the
    // offset's sign, hours and minutes. The later code relies on these numbers.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                       "(?:[Tt ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "\\s*(?:([Zz])|([+-])([0-9]{2})(?::?([0-9]{2}))?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;

    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        const int hour = m.captured(4).toInt();
        const int minute = m.captured(5).toInt();
        const int second = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        int msec = 0;
        // Padding before the cut makes the digits milliseconds: "5" becomes "500" and "1239"
        // becomes "123", cut and not rounded.
        if (m.hasCaptured(7))
            msec = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
        time = QTime(hour, minute, second, msec);
        if (!time.isValid())
            return std::nullopt;
    }

    const bool utc = m.hasCaptured(8);
    const bool offset = m.hasCaptured(9);
    if (!utc && !offset) {
        return zoneLess == ZoneLess::Utc ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time, Qt::LocalTime);
    }
    QDateTime result(date, time, Qt::UTC);
    if (offset) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes alike. "14:30+02:00" gives 7200 seconds, which are
        // taken off to reach 12:30 UTC.
        const int seconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        // The wall clock minus its offset is the universal time.
        result = result.addSecs(-seconds);
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDateTime> parseBackendDateTime(const Json &value, ZoneLess zoneLess)
{
    if (!value.is_string())
        return std::nullopt;
    return parseBackendDateTime(toQString(value.get_ref<const std::string &>()), zoneLess);
}
