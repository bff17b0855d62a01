/*
 * Covers the program's start: reading the title-bar arguments, running that small window, and
 * preparing the session for a normal run. runStartup goes in order from root certificate to push
 * project to stored session, and returns the session ready with its configured client.
 */
#include "app/startup.h"

#include "core/api_client.h"
#include "core/trusted_root.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

std::optional<TitleBarRequest> parseTitleBarArguments(const QStringList &arguments)
{
    // The marker must come first, so the program's own name has to be stripped beforehand. A bad
    // id rejects the request, a bad margin does not: "web_view_title_bar", "7", "x" gives window 7
    // with margin 0.
    if (arguments.size() < 2 || arguments.at(0) != QLatin1String("web_view_title_bar"))
        return std::nullopt;
    bool ok = false;
    const int id = arguments.at(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    TitleBarRequest request;
    request.windowId = id;
    if (arguments.size() >= 3) {
        const int margin = arguments.at(2).toInt(&ok);
        request.topMargin = ok ? margin : 0;
    }
    return request;
}

int runWebViewTitleBar(const TitleBarRequest &request)
{
    QWidget bar;
    bar.setWindowTitle(QStringLiteral("Ventana %1").arg(request.windowId));
    auto *layout = new QVBoxLayout(&bar);
    layout->setContentsMargins(8, request.topMargin, 8, 4);
    layout->addWidget(new QLabel(bar.windowTitle(), &bar));
    bar.resize(480, 32 + request.topMargin);
    bar.show();
    return QApplication::exec();
}

void afterFirstPaint()
{
    QTimer::singleShot(0, qApp, [] {
        if (qEnvironmentVariable("MARVA_STARTUP_QUIT") == QLatin1String("1"))
            QCoreApplication::quit();
    });
}

QCoro::Task<std::unique_ptr<AuthService>> runStartup(StartupEnvironment env)
{
    if (env.rootCertificatePath.isEmpty())
        co_await initBundledRootCa();
    else
        co_await initBundledRootCa(env.rootCertificatePath);

    try {
        // A failure here is only printed, so the session is still restored without push.
        co_await initializePushProject(env.pushOptions);
    } catch (...) {
        if (env.console)
            env.console(QStringLiteral("Firebase no inicializado todavía: ") + printedText(std::current_exception()));
    }

    // The configured client needs the session's address, so the session starts on a plain one and
    // is switched after init.
    auto session = std::make_unique<AuthService>(ApiClient::createPlain(), env.prefs, env.secureStore);
    co_await session->init();
    session->setClient(ApiClient::create(session.get()));
    co_return session;
}
