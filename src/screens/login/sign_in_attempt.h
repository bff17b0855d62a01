// One sign-in started by the login screen, limited in time. The session
// itself drops an answer that comes after the limit (and revokes its token),
// so a sign-in the user was told had failed never leaves a session behind.
// The attempts of one session run one after another.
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

    // Starts AuthService::login with `limit` once every earlier attempt of
    // this session has finished.
    static std::shared_ptr<SignInAttempt> start(
        AuthService *auth, const QString &login, const QString &password, std::chrono::milliseconds limit);

    // Waits for the sign-in to settle: Abandoned when its limit passed first.
    // The wait holds the attempt, so it may outlive whoever started it.
    static QCoro::Task<Outcome> settle(std::shared_ptr<SignInAttempt> attempt);

    Outcome outcome() const { return m_outcome; }
    // The failure of a Failed attempt.
    std::exception_ptr error() const { return m_error; }
    // True once the attempt will touch the session no more.
    bool isFinished() const { return m_finished; }

signals:
    // The sign-in itself has succeeded or failed.
    void settled();
    // Nothing more will happen.
    void finished();

private:
    SignInAttempt(AuthService *auth, QString login, QString password, std::chrono::milliseconds limit);
    // Reaches the attempt only through `self`, which keeps it alive.
    static QCoro::Task<void> run(std::shared_ptr<SignInAttempt> self, std::shared_ptr<SignInAttempt> previous);

    QPointer<AuthService> m_auth;
    QString m_login;
    QString m_password;
    std::chrono::milliseconds m_limit;
    Outcome m_outcome = Outcome::Pending;
    std::exception_ptr m_error;
    bool m_finished = false;
};
