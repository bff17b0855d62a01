#include "core/trusted_root.h"

#include "core/api_client.h"
#include "core/assets.h"

#include <QFile>
#include <QFuture>
#include <QSslCertificate>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

struct RootState {
    bool attempted = false;
    bool done = false;
    QFuture<std::optional<QSslConfiguration>> pending;
    std::optional<QSslConfiguration> context;
};

RootState &state()
{
    static RootState s;
    return s;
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
    if (s.attempted)
        co_return;
    s.attempted = true;
    s.pending = QtConcurrent::run([pemPath]() -> std::optional<QSslConfiguration> {
        try {
            return loadTrustedRoots(pemPath);
        } catch (...) {
            return std::nullopt;
        }
    });
    co_return;
}

QCoro::Task<std::optional<QSslConfiguration>> bundledRootContext()
{
    RootState &s = state();
    if (!s.done && s.attempted) {
        QFuture<std::optional<QSslConfiguration>> pending = s.pending;
        co_await pending;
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
    if (state().pending.isValid())
        state().pending.waitForFinished();
    state() = RootState {};
}
