/*
 * Unwraps a one-record reply and refuses a list, scalar or null before a caller reads fields from
 * it.
 */
#include "services/unwrapped_record.h"

#include "data/app_error.h"
#include "data/reply_forms.h"

Json unwrappedRecordObject(const Json &body, std::string_view recordKey)
{
    Json record = recordUnwrap(body, recordKey);
    if (!record.is_object())
        throw FormatFailure(QStringLiteral("Respuesta no es un objeto JSON"));
    return record;
}
