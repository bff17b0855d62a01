/*
 * Reads one change record strictly and writes it back. The change set must be an object and the
 * timestamp must be present and parseable, since the entry holds a plain QDateTime with no way to
 * say "unknown". The author fields go through the tolerant readers.
 */
#include "models/history_entry.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"

HistoryEntry HistoryEntry::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeFailure(QStringLiteral("HistoryEntry: expected an object, got ") + jsonTypeName(json));
    HistoryEntry e;
    e.id = readString(valueAt(json, "id"));
    // When the key is absent or null the member keeps its default empty object, so callers can go
    // through the changes without a null test.
    const Json &cambios = valueAt(json, "cambios_hechos");
    if (cambios.is_object())
        e.cambiosHechos = cambios;
    else if (!cambios.is_null())
        throw TypeFailure(
            QStringLiteral("HistoryEntry.cambios_hechos: expected an object, got ") + jsonTypeName(cambios));
    e.modificadoPor = readString(valueAt(json, "modificado_por"));
    e.modificadoPorEmail = readText(valueAt(json, "modificado_por_email"));
    const std::optional<QString> creado
        = readStrictText(valueAt(json, "creado_en"), QStringLiteral("HistoryEntry.creado_en"));
    // The strict reader accepts null as "no text", so null has to be refused separately here.
    if (!creado)
        throw TypeFailure(QStringLiteral("HistoryEntry.creado_en: expected a string, got null"));
    const std::optional<QDateTime> parsed = parseBackendDateTime(*creado, ZoneLess::Local);
    if (!parsed)
        throw FormatFailure(QStringLiteral("Invalid date format: ") + *creado);
    e.creadoEn = *parsed;
    return e;
}

Json HistoryEntry::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(id);
    out["cambios_hechos"] = cambiosHechos;
    out["modificado_por"] = toStd(modificadoPor);
    out["modificado_por_email"] = modificadoPorEmail ? Json(toStd(*modificadoPorEmail)) : Json();
    // A local value is written without a zone, any other as its UTC instant.
    const bool local = creadoEn.timeSpec() == Qt::LocalTime;
    // A value with an offset loses it but keeps its instant: 14:30 at +02:00 is written as 12:30
    // with "Z".
    const QDateTime written = local ? creadoEn : creadoEn.toUTC();
    QString stamp = written.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (!local)
        stamp += QLatin1Char('Z');
    out["creado_en"] = toStd(stamp);
    return out;
}
