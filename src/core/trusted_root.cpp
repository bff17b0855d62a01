/*
 * Builds a TLS configuration from the system's roots plus a PEM file on a worker thread and shares
 * the one result through a process-wide state. Naming the file comes first; until then starting a
 * load does nothing. The worker only returns a value through the future, and a coroutine that
 * waited for it moves that value into the state, after which clients receive it directly.
 */
#include "core/trusted_root.h"

#include "core/api_client.h"
#include "core/assets.h"

#include <QFile>
#include <QFuture>
#include <QSslCertificate>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

struct RootState {
    bool attempted = false; // a root was named
    // Set when the result has been taken over; done with an empty context means the load failed
    // and is not tried again.
    bool done = false;
    QString pemPath;
    QFuture<std::optional<QSslConfiguration>> pending;
    std::optional<QSslConfiguration> context;
};

RootState &state()
{
    static RootState s;
    return s;
}

// A pool of its own, made once and never destroyed: QCoreApplication waits
// for the global pool as it ends, and closing the window must not wait for
// the roots of a connection nobody made.
QThreadPool *loadPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(0); // the thread ends with its one load
        return p;
    }();
    return pool;
}

} // namespace

std::optional<QSslConfiguration> loadTrustedRoots(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QSslCertificate> extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (extra.isEmpty())
        return std::nullopt;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Setting the certificates replaces the whole list, so the system's roots must be put in again
    // beside the extra ones.
    QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    roots += extra;
    config.setCaCertificates(roots);
    return config;
}

QCoro::Task<void> initBundledRootCa()
{
    return initBundledRootCa(assetPath(QStringLiteral("isrg-root-x1.pem")));
}

QCoro::Task<void> initBundledRootCa(const QString &pemPath)
{
    RootState &s = state();
    if (!s.attempted) {
        s.attempted = true;
        s.pemPath = pemPath;
    }
    co_return;
}

void startBundledRootLoad()
{
    RootState &s = state();
    if (!s.attempted || s.done || s.pending.isValid())
        return;
    // The path is captured by value, so the worker never touches the shared state. An exception
    // becomes an empty result instead of reaching those who wait.
    s.pending = QtConcurrent::run(loadPool(), [pemPath = s.pemPath]() -> std::optional<QSslConfiguration> {
        std::optional<QSslConfiguration> context;
        try {
            context = loadTrustedRoots(pemPath);
        } catch (...) {
        }
        return context;
    });
}

bool bundledRootLoadStarted()
{
    return state().pending.isValid() || state().done;
}

bool bundledRootLoadRunning()
{
    const RootState &s = state();
    return s.pending.isValid() && !s.pending.isFinished();
}

QCoro::Task<std::optional<QSslConfiguration>> bundledRootContext()
{
    startBundledRootLoad();
    RootState &s = state();
    if (!s.done && s.pending.isValid()) {
        QFuture<std::optional<QSslConfiguration>> pending = s.pending;
        co_await pending;
        // Several callers may wait on the same future; the first to resume stores the result and
        // the rest find it done.
        if (!state().done) {
            state().context = pending.result();
            state().done = true;
        }
    }
    std::optional<QSslConfiguration> copy = state().context;
    co_return copy;
}

ApiClient &applyBundledRootCa(ApiClient &client)
{
    const RootState &s = state();
    if (s.done) {
        if (s.context)
            client.setSslConfiguration(*s.context);
    } else if (s.attempted) {
        client.adoptBundledRootWhenReady();
    }
    return client;
}

void resetBundledRootCaForTests()
{
    // The worker must end before the state is replaced, or its load would run on into the next
    // test.
    if (state().pending.isValid())
        state().pending.waitForFinished();
    state() = RootState {};
}
