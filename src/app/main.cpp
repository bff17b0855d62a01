#include "app/app_language.h"
#include "app/app_launch.h"
#include "app/startup.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "core/trusted_root.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

namespace {

void writeConsole(const QString &line)
{
    // Written in every build: these are the program's own diagnostics.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (const auto titleBar = parseTitleBarArguments(arguments)) {
        QApplication app(argc, argv);
        app_language::install(app);
        return runWebViewTitleBar(*titleBar);
    }

    // No Qt::AA_ShareOpenGLContexts here: the phone-verification window's
    // browser component makes the shared graphics context when it is first
    // loaded (core/web_view_plugin.cpp), so a start loads no GL libraries.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velto"));
    QApplication::setApplicationName(QStringLiteral("marva"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption apiUrl(
        QStringLiteral("api-url"), QStringLiteral("Dirección del servidor (https://host)."), QStringLiteral("url"));
    parser.addOption(apiUrl);
    QCommandLineOption abrir(QStringLiteral("abrir"),
        QStringLiteral("Página que se abre al iniciar sesión (por ejemplo /ventas/factura/1)."),
        QStringLiteral("ruta"));
    parser.addOption(abrir);
    parser.process(app);
    if (parser.isSet(apiUrl)) {
        QString url = parser.value(apiUrl).trimmed();
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        ClientSettings::configured().baseUrl = url;
    }

    auto prefs = std::make_shared<SettingsPreferences>();
    Preferences::setShared(prefs);
    StartupEnvironment env { prefs, std::make_shared<KeychainSecureStore>(), PushProjectOptions::fromSettings(),
        writeConsole, QString() };
    std::unique_ptr<AuthService> session = runTask(runStartup(std::move(env)));
    LaunchOptions options;
    options.openWhenSignedIn = parser.value(abrir).trimmed();
    const int code = launchApplication(app, session.get(), prefs, std::move(options));
    session.reset();
    if (bundledRootLoadRunning()) {
        // Closed while the trusted roots were still loading: the load can be
        // neither stopped nor left running under the libraries' teardown, and
        // waiting for it is what made closing slow. Everything of ours has
        // been saved by now (preferences are written as they change).
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
