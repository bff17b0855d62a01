/*
 * Builds each failure text in one function and has the matching toast function call it, so a toast
 * and a text shown elsewhere read the same for the same error.
 */
#include "ui/frames/failure_report.h"

#include "data/api_error.h"
#include "data/app_error.h"
#include "ui/toast_service.h"

namespace failure_report {

QString prefixed(const QString &prefix, const std::exception_ptr &error)
{
    return prefix + printedText(error);
}

QString errorAl(const QString &action, const std::exception_ptr &error)
{
    // The action carries no blanks or colon of its own: "guardar" gives "Error al guardar: " and
    // then the printed text.
    return prefixed(QStringLiteral("Error al ") + action + QStringLiteral(": "), error);
}

QString sentence(const std::exception_ptr &error, const QString &fallback)
{
    return apiErrorMessage(error, fallback);
}

void toastPrefixed(QWidget *place, const QString &prefix, const std::exception_ptr &error)
{
    ToastService::show(place, prefixed(prefix, error), ToastKind::Error);
}

void toastErrorAl(QWidget *place, const QString &action, const std::exception_ptr &error)
{
    ToastService::show(place, errorAl(action, error), ToastKind::Error);
}

void toastSentence(QWidget *place, const std::exception_ptr &error, const QString &fallback)
{
    ToastService::show(place, sentence(error, fallback), ToastKind::Error);
}

} // namespace failure_report
