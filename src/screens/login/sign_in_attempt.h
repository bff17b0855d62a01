// One sign-in started by the login screen, which waits for it only so long.
// A sign-in that succeeds after the screen stopped waiting is signed out
// again: the user was told it failed, so it must not leave a session behind.
// The attempts of one session run one after another, so undoing a late
// sign-in can never undo a newer one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>

class AuthService;

class SignInAttempt : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Pending, Succeeded, Failed, Abandoned };

    // Starts AuthService::login once every earlier attempt of this session
    // has finished (an abandoned one included, with its undoing).
    static std::shared_ptr<SignInAttempt> start(AuthService *auth, const QString &login, const QString &password);

    // Waits for the sign-in to settle, at most `limit`. When the limit passes
    // first the attempt is abandoned and Abandoned is returned.
    static QCoro::Task<Outcome> settle(std::shared_ptr<SignInAttempt> attempt, std::chrono::milliseconds limit);

    Outcome outcome() const { return m_outcome; }
    // The failure of a Failed attempt.
    std::exception_ptr error() const { return m_error; }
    // True once the attempt will touch the session no more.
    bool isFinished() const { return m_finished; }

signals:
    // The sign-in itself has succeeded or failed.
    void settled();
    // Nothing more will happen: a late success has been signed out again.
    void finished();

private:
    SignInAttempt(AuthService *auth, QString login, QString password);
    // Reaches the attempt only through `self`, which keeps it alive.
    static QCoro::Task<void> run(std::shared_ptr<SignInAttempt> self, std::shared_ptr<SignInAttempt> previous);

    QPointer<AuthService> m_auth;
    QString m_login;
    QString m_password;
    Outcome m_outcome = Outcome::Pending;
    std::exception_ptr m_error;
    bool m_abandoned = false;
    bool m_finished = false;
};
