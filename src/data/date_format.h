// Dates as the screens show them and as the backend writes them. Honduras
// time is computed (UTC-6, no daylight saving), never taken from the
// machine's zone, so a figure on screen does not depend on where it runs.
#pragma once

#include "data/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// "dd/MM/yyyy" of the value's own fields, with no zone conversion; "-" for
// none (and for an invalid QDateTime).
QString formatDateDMY(const std::optional<QDateTime> &date);

// The instant as a UTC value moved back 21600 s: its fields read as the wall
// clock of Honduras. An invalid value stays invalid.
QDateTime toHondurasTime(const QDateTime &date);

// toHondurasTime formatted as "dd/MM/yyyy hh:mm AM" (hour 01..12, "AM" or
// "PM"); "-" for an invalid QDateTime.
QString formatDateTimeHondurasDMYHM(const QDateTime &date);

// How a backend text without a zone designator is taken.
enum class ZoneLess { Utc, Local };

// Reads the backend's date texts: "2024-03-05" (midnight), "2024-03-05 14:30",
// "2024-03-05 14:30:00", the same with "T", fractional seconds (kept to the
// millisecond), and a zone "Z", "+02:00", "-0600" or "+02". Blanks around are
// ignored. A text with a zone gives that instant as a UTC value; a text
// without one is taken in UTC unless the caller asks for the machine's local
// time. None for anything else, an impossible date ("2024-02-30") included.
// A date-only text is midnight of that day: show it with formatDateDMY, not
// through Honduras time, or it reads as the evening before.
std::optional<QDateTime> parseBackendDateTime(const QString &text, ZoneLess zoneLess = ZoneLess::Utc);

// The same for a JSON value: only a string is read; anything else is none.
std::optional<QDateTime> parseBackendDateTime(const Json &value, ZoneLess zoneLess = ZoneLess::Utc);
