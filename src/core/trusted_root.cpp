#include "core/trusted_root.h"

#include "core/api_client.h"
#include "core/assets.h"

#include <QFile>
#include <QSslCertificate>

namespace {

struct RootState
{
    bool attempted = false;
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
    s.context = loadTrustedRoots(pemPath);
    co_return;
}

ApiClient &applyBundledRootCa(ApiClient &client)
{
    if (state().context)
        client.setSslConfiguration(*state().context);
    return client;
}

void resetBundledRootCaForTests()
{
    state() = RootState{};
}
