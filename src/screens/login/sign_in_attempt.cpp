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

    if (!m_auth) {
        m_outcome = Outcome::Failed;
    } else {
        try {
            co_await m_auth->login(m_login, m_password, m_limit);
            m_outcome = Outcome::Succeeded;
        } catch (const SignInTimeout &) {
            m_outcome = Outcome::Abandoned;
        } catch (...) {
            m_error = std::current_exception();
            m_outcome = Outcome::Failed;
        }
    }
    // The password is needed no longer.
    m_password.clear();
    m_finished = true;
    emit settled();
    emit finished();
    Q_UNUSED(self);
}

QCoro::Task<SignInAttempt::Outcome> SignInAttempt::wait()
{
    if (m_outcome == Outcome::Pending)
        co_await qCoro(this, &SignInAttempt::settled);
    co_return m_outcome;
}
