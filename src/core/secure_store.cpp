#include "core/secure_store.h"

#include <QLoggingCategory>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

QCoro::Task<std::optional<QString>> MemorySecureStore::read(const QString &key)
{
    co_return peek(key);
}

QCoro::Task<void> MemorySecureStore::write(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(const QString &key)
{
    m_values.remove(key);
    co_return;
}

std::optional<QString> MemorySecureStore::peek(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

namespace {
Q_LOGGING_CATEGORY(lcSecureStore, "marva.securestore")
}

namespace {

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text; // read jobs only
};

struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

struct ScopedConnection {
    QMetaObject::Connection connection;
    ~ScopedConnection() { QObject::disconnect(connection); }
};

// Runs one keychain job to its end. The job is ours until this coroutine ends
// (and deleted later, also when the coroutine is dropped while it waits), so
// its results are read only after it finished and before it goes away.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *rawJob)
{
    std::unique_ptr<QKeychain::Job, LaterDeleter> job(rawJob);
    job->setAutoDelete(false);
    // Never let the library keep the secret in a plain settings file.
    job->setInsecureFallback(false);

    bool finished = false;
    // A backend may report its failure from inside start(); a direct
    // connection made beforehand sees that too. The flag lives in this
    // frame, so the connection ends with it.
    const ScopedConnection watch { QObject::connect(
        job.get(), &QKeychain::Job::finished, job.get(), [&finished] { finished = true; }) };
    job->start();
    if (!finished)
        co_await qCoro(job.get(), &QKeychain::Job::finished);

    JobOutcome outcome;
    outcome.error = job->error();
    outcome.errorString = job->errorString();
    if (auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(job.get()))
        outcome.text = readJob->textData();
    co_return outcome;
}

bool keychainUnusable(QKeychain::Error error)
{
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString &key)
{
    if (m_fallback)
        co_return m_memory.peek(key);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error == QKeychain::NoError)
        co_return outcome.text;
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    qCWarning(lcSecureStore).noquote() << "Keychain unavailable, keeping credentials in memory:" << outcome.errorString;
    m_fallback = true;
    co_return m_memory.peek(key);
}

QCoro::Task<void> KeychainSecureStore::write(const QString &key, const QString &value)
{
    if (!m_fallback) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        const JobOutcome outcome = co_await runJob(job);
        if (!keychainUnusable(outcome.error))
            co_return;
        qCWarning(lcSecureStore).noquote()
            << "Keychain unavailable, keeping credentials in memory:" << outcome.errorString;
        m_fallback = true;
    }
    co_await m_memory.write(key, value);
}

QCoro::Task<void> KeychainSecureStore::remove(const QString &key)
{
    co_await m_memory.remove(key);
    if (m_fallback)
        co_return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    if (keychainUnusable(outcome.error) && outcome.error != QKeychain::CouldNotDeleteEntry) {
        qCWarning(lcSecureStore).noquote()
            << "Keychain unavailable, keeping credentials in memory:" << outcome.errorString;
        m_fallback = true;
    }
}
