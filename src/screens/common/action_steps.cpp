/*
 * Chains asynchronous steps into one awaitable task and hands a document to the given platform's
 * print dialog.
 */
#include "screens/common/action_steps.h"

#include "core/print_platform.h"
#include "data/app_error.h"

namespace action_steps {

QCoro::Task<void> thenNext(QCoro::Task<void> first, Next next)
{
    co_await std::move(first);
    // The slot is read after `first` has ended, because its callback fills it while running. If
    // `first` throws, the next step is not awaited.
    if (next && *next)
        co_await std::move(**next);
}

QCoro::Task<void> nothing()
{
    co_return;
}

QCoro::Task<bool> printDialog(std::shared_ptr<PrintPlatform> platform, QByteArray pdf, QString jobName, QString title)
{
    if (!platform)
        throw PlainError(QStringLiteral("No hay servicio de impresión"));
    co_return co_await platform->showPrintDialog(std::move(pdf), std::move(jobName), std::move(title));
}

} // namespace action_steps
