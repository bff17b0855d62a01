/*
 * Sorts a write's failure by whether the backend may have applied it, and words it accordingly.
 * message() relies on isUnknown() and leaves the other failures to failure_report.
 */
#include "screens/common/write_outcome.h"

#include "data/app_error.h"
#include "ui/frames/failure_report.h"

namespace write_outcome {

bool isUnknown(const std::exception_ptr &error)
{
    // An exception_ptr can't be inspected directly, so it is rethrown to reach its type. A null
    // pointer, another HttpError kind and any other exception type all give false.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return e.kind() == HttpErrorKind::ReceiveTimeout || e.kind() == HttpErrorKind::SendTimeout;
    } catch (...) {
    }
    return false;
}

QString message(const QString &prefix, const std::exception_ptr &error)
{
    if (isUnknown(error))
        return prefix
            + QStringLiteral("el servidor no respondió a tiempo y no se sabe si la operación se aplicó; "
                             "revise el registro antes de intentarlo de nuevo.");
    return failure_report::prefixed(prefix, error);
}

} // namespace write_outcome
