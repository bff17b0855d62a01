/*
 * Runs the sign-ins of one session in a queue. Starting an attempt records it as the session's
 * newest and launches a coroutine that waits for the attempt before it, calls the session's login
 * and stores the outcome. Callers wait for that outcome separately, through a signal or at once if
 * it is already known.
 */
#include "screens/login/sign_in_attempt.h"

#include "core/auth_service.h"

#include <QCoro/QCoroSignal>
#include <QHash>

namespace {

// The newest attempt of each session, so that the next one queues behind it.
QHash<const AuthService *, std::weak_ptr<SignInAttempt>> &latestAttempts()
{
    // Weak pointers, so the table never prolongs an attempt: once it is gone, lock() gives null
    // and the next one starts without waiting.
    static QHash<const AuthService *, std::weak_ptr<SignInAttempt>> attempts;
    return attempts;
}

} // namespace

SignInAttempt::SignInAttempt(AuthService *auth, QString login, QString password, std::chrono::milliseconds limit)
    : m_auth(auth)
    , m_login(std::move(login))
    , m_password(std::move(password))
    , m_limit(limit)
{
}

std::shared_ptr<SignInAttempt> SignInAttempt::start(
    AuthService *auth, const QString &login, const QString &password, std::chrono::milliseconds limit)
{
    std::shared_ptr<SignInAttempt> attempt(new SignInAttempt(auth, login, password, limit));
    std::shared_ptr<SignInAttempt> previous;
    if (auth) {
        auto &attempts = latestAttempts();
        // The key stays from the first attempt until the session is destroyed, so the cleanup is
        // connected once per session.
        if (!attempts.contains(auth))
            QObject::connect(auth, &QObject::destroyed, [auth] { latestAttempts().remove(auth); });
        previous = attempts.value(auth).lock();
        attempts.insert(auth, attempt);
    }
    if (previous && previous->isFinished())
        previous.reset();
    // The running coroutine keeps the attempt alive until it is finished.
    run(attempt, std::move(previous));
    return attempt;
}

QCoro::Task<void> SignInAttempt::run(std::shared_ptr<SignInAttempt> self, std::shared_ptr<SignInAttempt> previous)
{
    if (previous && !previous->isFinished())
        co_await qCoro(previous.get(), &SignInAttempt::finished);
    previous.reset();

    // The session may have been destroyed during the wait above; the attempt then fails without an
    // exception, leaving error() null.
    if (!self->m_auth) {
        self->m_outcome = Outcome::Failed;
    } else {
        try {
            co_await self->m_auth->login(self->m_login, self->m_password, self->m_limit);
            self->m_outcome = Outcome::Succeeded;
        } catch (const SignInTimeout &) {
            self->m_outcome = Outcome::Abandoned;
        } catch (...) {
            self->m_error = std::current_exception();
            self->m_outcome = Outcome::Failed;
        }
    }
    // The password is needed no longer.
    self->m_password.clear();
    self->m_finished = true;
    emit self->settled();
    emit self->finished();
}

QCoro::Task<SignInAttempt::Outcome> SignInAttempt::settle(std::shared_ptr<SignInAttempt> attempt)
{
    // The coroutine may have ended before this call; waiting for a signal already emitted would
    // never return.
    if (attempt->m_outcome == Outcome::Pending)
        co_await qCoro(attempt.get(), &SignInAttempt::settled);
    co_return attempt->m_outcome;
}
