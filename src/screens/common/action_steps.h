// How the sale document screens run an action of more than one step: every
// step goes through the guarded launcher, and a step's callback, which is
// where the screen looks at the outcome, may start the next one (the print
// dialog after the document was built, the reload after a write). The task
// an action returns ends once its last step has ended, so that a caller can
// await the whole action; nothing in it touches the screen.
#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PrintPlatform;

namespace action_steps {

// The slot a callback fills with the step it starts.
using Next = std::shared_ptr<std::optional<QCoro::Task<void>>>;

inline Next makeNext()
{
    return std::make_shared<std::optional<QCoro::Task<void>>>();
}

// Ends after `first` and then after the step its callback left in `next`.
QCoro::Task<void> thenNext(QCoro::Task<void> first, Next next);

// An action that had nothing to do.
QCoro::Task<void> nothing();

// The system print dialog for `pdf`; the platform is held until the dialog
// is answered. Raises when there is no platform or the document is unreadable.
QCoro::Task<bool> printDialog(
    std::shared_ptr<PrintPlatform> platform, QByteArray pdf, QString jobName, QString title = QString());

} // namespace action_steps
