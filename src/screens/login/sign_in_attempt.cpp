#include "screens/login/sign_in_attempt.h"

#include "core/auth_service.h"

#include <QCoro/QCoroSignal>
#include <QHash>

namespace {

// The newest attempt of each session, so that the next one queues behind it.
QHash<const AuthService *, std::weak_ptr<SignInAttempt>> &latestAttempts()
{
    static QHash<const AuthService *, std::weak_ptr<SignInAttempt>> attempts;
    return attempts;
}

} // namespace

SignInAttempt::SignInAttempt(AuthService *auth, QString login, QString password)
    : m_auth(auth)
    , m_login(std::move(login))
    , m_password(std::move(password))
{
}

std::shared_ptr<SignInAttempt> SignInAttempt::start(AuthService *auth, const QString &login, const QString &password)
{
    std::shared_ptr<SignInAttempt> attempt(new SignInAttempt(auth, login, password));
    std::shared_ptr<SignInAttempt> previous;
    if (auth) {
        auto &attempts = latestAttempts();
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

    if (self->m_abandoned || !self->m_auth) {
        self->m_outcome = self->m_abandoned ? Outcome::Abandoned : Outcome::Failed;
        self->m_finished = true;
        emit self->settled();
        emit self->finished();
        co_return;
    }

    bool succeeded = false;
    try {
        co_await self->m_auth->login(self->m_login, self->m_password);
        succeeded = true;
    } catch (...) {
        self->m_error = std::current_exception();
    }
    // The password is needed no longer.
    self->m_password.clear();

    if (self->m_abandoned) {
        self->m_outcome = Outcome::Abandoned;
        if (succeeded && self->m_auth) {
            // The user was told this sign-in failed: take back the session it
            // stored. logout also revokes the token it got at the backend.
            try {
                co_await self->m_auth->logout();
            } catch (...) {
            }
        }
    } else {
        self->m_outcome = succeeded ? Outcome::Succeeded : Outcome::Failed;
        emit self->settled();
    }
    self->m_finished = true;
    emit self->finished();
}

QCoro::Task<SignInAttempt::Outcome> SignInAttempt::settle(
    std::shared_ptr<SignInAttempt> attempt, std::chrono::milliseconds limit)
{
    if (attempt->m_outcome != Outcome::Pending)
        co_return attempt->m_outcome;
    co_await qCoro(attempt.get(), &SignInAttempt::settled, limit);
    // A sign-in that settled just as the limit passed still counts as settled.
    if (attempt->m_outcome == Outcome::Pending)
        attempt->m_abandoned = true;
    co_return attempt->m_outcome == Outcome::Pending ? Outcome::Abandoned : attempt->m_outcome;
}
