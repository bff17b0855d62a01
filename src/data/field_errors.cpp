/*
 * Collects one message per field from a reply's "errors" object. The exception overload only finds
 * the body of a 422 reply and passes it to the Json overload, where firstMessage reduces each
 * field's value to one text; fieldErrorOf then looks up a field in the result.
 */
#include "data/field_errors.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace {

QString firstMessage(const Json &value)
{
    // Null and blank elements are skipped, so ["", "Ya existe"] gives "Ya existe".
    if (value.is_array()) {
        for (const Json &element : value) {
            if (element.is_null())
                continue;
            const QString text = jsonToText(element).trimmed();
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }
    if (value.is_null() || value.is_object())
        return QString();
    return jsonToText(value).trimmed();
}

} // namespace

FieldErrors fieldErrors(const Json &body)
{
    FieldErrors out;
    const Json &errors = valueAt(body, "errors");
    if (!errors.is_object())
        return out;
    for (const auto &entry : errors.items()) {
        const QString message = firstMessage(entry.value());
        if (!message.isEmpty())
            out.append({ QString::fromStdString(entry.key()), message });
    }
    return out;
}

FieldErrors fieldErrors(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &http) {
        // status() is optional, and an empty one compares unequal to 422.
        if (http.status() == 422 && http.response())
            return fieldErrors(http.response()->body);
    } catch (...) {
    }
    return {};
}

QString fieldErrorOf(const FieldErrors &errors, const QString &field)
{
    // The name must match exactly, case included.
    for (const FieldError &error : errors) {
        if (error.field == field)
            return error.message;
    }
    return QString();
}
