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
    attempt->run(attempt, std::move(previous));
    return attempt;
}

QCoro::Task<void> SignInAttempt::run(std::shared_ptr<SignInAttempt> self, std::shared_ptr<SignInAttempt> previous)
{
    if (previous && !previous->isFinished())
        co_await qCoro(previous.get(), &SignInAttempt::finished);
    previous.reset();

    if (m_abandoned || !m_auth) {
        m_outcome = m_abandoned ? Outcome::Abandoned : Outcome::Failed;
        m_finished = true;
        emit settled();
        emit finished();
        co_return;
    }

    bool succeeded = false;
    try {
        co_await m_auth->login(m_login, m_password);
        succeeded = true;
    } catch (...) {
        m_error = std::current_exception();
    }
    // The password is needed no longer.
    m_password.clear();

    if (m_abandoned) {
        m_outcome = Outcome::Abandoned;
        if (succeeded && m_auth) {
            // The user was told this sign-in failed: take back the session it
            // stored. logout also revokes the token it got at the backend.
            try {
                co_await m_auth->logout();
            } catch (...) {
            }
        }
    } else {
        m_outcome = succeeded ? Outcome::Succeeded : Outcome::Failed;
        emit settled();
    }
    m_finished = true;
    emit finished();
    Q_UNUSED(self);
}

QCoro::Task<SignInAttempt::Outcome> SignInAttempt::wait(std::chrono::milliseconds limit)
{
    if (m_outcome != Outcome::Pending)
        co_return m_outcome;
    co_await qCoro(this, &SignInAttempt::settled, limit);
    // A sign-in that settled just as the limit passed still counts as settled.
    if (m_outcome == Outcome::Pending)
        m_abandoned = true;
    co_return m_outcome == Outcome::Pending ? Outcome::Abandoned : m_outcome;
}
