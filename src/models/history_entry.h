// One change in a record's history (a sale, a customer's balance, a
// product), as the history dialog lists it.
#pragma once

#include "data/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct HistoryEntry {
    QString id;
    Json cambiosHechos = Json::object();
    QString modificadoPor;
    std::optional<QString> modificadoPorEmail;
    QDateTime creadoEn;

    // TypeFailure when the value is not an object, "cambios_hechos" is
    // present and not an object, or "creado_en" is not a text; FormatFailure
    // when "creado_en" is no ISO 8601 date-time (local time when it has no zone).
    static HistoryEntry fromJson(const Json &json);
    // The five keys; "creado_en" as ISO 8601 text with milliseconds ("Z" for a
    // UTC value, no zone for a local one).
    Json toJson() const;
};
