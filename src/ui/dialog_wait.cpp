/*
 * Relays a dialog's two possible ends, finished or destroyed, through one signal that the
 * coroutine can await.
 */
#include "ui/dialog_wait.h"

#include <QDialog>

#include <QCoro/QCoroSignal>

#include <memory>

namespace {

class DialogWaiter : public QObject {
    Q_OBJECT
public:
    explicit DialogWaiter(QDialog *dialog)
    {
        connect(
            dialog, &QDialog::finished, this, [this](int result) { emit done(result); }, Qt::QueuedConnection);
        connect(
            dialog, &QObject::destroyed, this, [this] { emit done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
signals:
    void done(int result);
};

} // namespace

QCoro::Task<int> openAndWait(QDialog *dialog)
{
    // Connected before open(), so no end is missed; the coroutine owns it, and its destruction
    // drops whichever signal is still queued.
    auto waiter = std::make_unique<DialogWaiter>(dialog);
    dialog->open();
    const int result = co_await qCoro(waiter.get(), &DialogWaiter::done);
    co_return result;
}

#include "dialog_wait.moc"
