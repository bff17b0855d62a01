// Date-times written back into records the way the backend reads them:
// ISO-8601 with milliseconds, and "Z" for a UTC value.
#pragma once

#include <QDateTime>
#include <QString>

// "2024-03-05T14:30:00.000Z" for a UTC value, "2024-03-05T14:30:00.000" for
// local time; a value with a fixed offset is written as its UTC instant.
QString isoDateTimeText(const QDateTime &value);
