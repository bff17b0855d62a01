/*
 * Reads a record's "id" through its text form; null or text that parses as no integer raises
 * FormatFailure naming the record instead of yielding 0.
 */
#include "models/catalog_ids.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace catalog_ids {

qint64 strictId(const Json &map, const char *record)
{
    const Json &value = valueAt(map, "id");
    const std::optional<qint64> id = value.is_null() ? std::nullopt : parseIntText(jsonToText(value));
    if (!id)
        throw FormatFailure(
            QStringLiteral("%1: \"id\" is not a whole number: %2")
                .arg(QString::fromLatin1(record), value.is_null() ? QStringLiteral("null") : jsonToText(value)));
    return *id;
}

}
