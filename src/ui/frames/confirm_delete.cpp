/*
 * Joins the question and the removal into one task that yields false on a no and true once the
 * removal has ended, then turns its outcome into a toast and, unless refused, a reload.
 */
#include "ui/frames/confirm_delete.h"

#include "core/guarded_launch.h"
#include "ui/toast_service.h"

namespace {

// Nothing of the owner is read after the first wait.
QCoro::Task<bool> askThenRemove(QWidget *parent, ConfirmTexts question, std::function<QCoro::Task<void>()> remove)
{
    const bool yes = co_await confirm(parent, std::move(question));
    if (!yes)
        co_return false;
    co_await remove();
    co_return true;
}

} // namespace

QCoro::Task<void> confirmAndDelete(
    QWidget *owner, DeleteTexts texts, std::function<QCoro::Task<void>()> remove, std::function<void()> reload)
{
    // The question is copied, not moved: `texts` goes whole into the callback below, which still
    // needs its other words.
    QCoro::Task<bool> task = askThenRemove(owner, texts.question, std::move(remove));
    return launchGuarded(
        owner, std::move(task), [owner, texts = std::move(texts), reload = std::move(reload)](Outcome<bool> outcome) {
            // ok() is asked before get(), so a failed removal passes this test and is worded
            // below.
            if (outcome.ok() && !outcome.get())
                return; // not confirmed: nothing was sent
            const write_outcome::Told told = write_outcome::tell(
                outcome.error(), texts.words, texts.refusedPrefix, texts.refusedFallback, texts.deleted);
            ToastService::show(owner, told.text,
                told.kind == write_outcome::Kind::Success       ? ToastKind::Success
                    : told.kind == write_outcome::Kind::Refused ? ToastKind::Error
                                                                : ToastKind::Plain);
            // A refusal leaves the list as it is; an empty `reload` is skipped.
            if (told.kind != write_outcome::Kind::Refused && reload)
                reload();
        });
}
