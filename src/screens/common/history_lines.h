// Turns a history entry's "cambios_hechos" into the text lines the change
// history shows: "Campo: antes → después" for plain fields and a numbered
// block for a sale's lines and payments. Never fails: a value of an
// unexpected form falls back to its plain text.
#pragma once

#include "data/json.h"
#include "models/history_entry.h"

#include <QString>
#include <QStringList>

namespace history_lines {

QStringList linesFromCambios(const Json &cambios);
// "-" for null and blank text, the trimmed text, a number or boolean as
// written, anything else as compact JSON.
QString stringify(const Json &value);
// The three cells of an entry's row.
QString fecha(const HistoryEntry &entry); // Honduras time, "dd/MM/yyyy hh:mm AM"
QString usuario(const HistoryEntry &entry); // the e-mail trimmed, else the user name

} // namespace history_lines
