/*
 * Formats a date-time for storage in a record, with a zone mark only when the value is not local.
 */
#include "models/iso_date_time.h"

#include <QTimeZone>

QString isoDateTimeText(const QDateTime &value)
{
    // Tested first, because an invalid UTC value would otherwise come out as a lone "Z".
    if (!value.isValid())
        return QString();
    if (value.timeSpec() == Qt::LocalTime)
        return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}
