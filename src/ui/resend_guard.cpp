/*
 * Keeps one shared flag, set by note and read by mayResend. mayResend is not a coroutine itself:
 * it hands copies to one, so the guard may go while the question is open.
 */
#include "ui/resend_guard.h"

#include "ui/confirm_dialog.h"

namespace {

QCoro::Task<bool> askAgain(QWidget *parent, std::shared_ptr<bool> armed, ConfirmTexts texts)
{
    const bool again = co_await confirm(parent, std::move(texts));
    // A cancelled question leaves the flag set, so the next press asks again.
    if (again)
        *armed = false;
    co_return again;
}

QCoro::Task<bool> yes()
{
    co_return true;
}

} // namespace

ResendGuard::ResendGuard(write_outcome::Words words)
    : m_words(std::move(words))
{
}

void ResendGuard::note(const std::exception_ptr &failure)
{
    *m_armed = write_outcome::kindOf(failure) == write_outcome::Kind::Unknown;
}

QCoro::Task<bool> ResendGuard::mayResend(QWidget *parent) const
{
    if (!*m_armed)
        return yes();
    return askAgain(parent, m_armed,
        ConfirmTexts { QStringLiteral("¿Enviar de nuevo?"), write_outcome::unknownText(m_words),
            QStringLiteral("Enviar de nuevo"), QStringLiteral("Cancelar") });
}
