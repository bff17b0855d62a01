#include "app/app_launch.h"

#include "app/app_language.h"
#include "app/my_app.h"
#include "app/routes/program_routes.h"
#include "app/startup.h"
#include "core/auth_service.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "core/web_view_plugin.h"
#include "data/app_error.h"
#include "services/desktop_sms_bridge_service.h"
#include "services/empresa_service.h"
#include "services/ntfy_notification_service.h"
#include "ui/app_shared.h"
#include "ui/desktop_url_opener.h"
#include "ui/key_rules.h"
#include "ui/qt_print_platform.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "ui/toast_service.h"
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

void writeStderr(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Milliseconds since this process started, from the kernel's record of its
// start; -1 where that cannot be read.
qint64 msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks: the fields that follow start after its ')'.
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 22 (starttime) is the 20th after the command name.
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 startTicks = fields.at(19).toLongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now {};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return nowMs - startTicks * 1000 / ticksPerSecond;
}

// Once, when the window is first exposed: the window paints (the exposure is
// handled here, so that what follows comes after its first frame is drawn
// and flushed), then the start-up benchmark's marker (when asked for) and
// what waits for the first paint.
class FirstExposeMarker : public QObject {
public:
    FirstExposeMarker(QWindow *window, bool printMarker)
        : QObject(window)
        , m_printMarker(printMarker)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() != QEvent::Expose || !window || !window->isExposed())
            return false;
        window->removeEventFilter(this);
        static_cast<QObject *>(window)->event(event);
        if (m_printMarker) {
            std::printf("MARVA_WINDOW_SHOWN %lld\n", static_cast<long long>(msSinceProcessStart()));
            std::fflush(stdout);
        }
        afterFirstPaint();
        deleteLater();
        return true;
    }

private:
    bool m_printMarker;
};

} // namespace

LaunchedApplication::LaunchedApplication() = default;

LaunchedApplication::~LaunchedApplication()
{
    ToastService::setMessengerHost(nullptr);
    // The window holds the router's page stack, whose pages refer to the
    // router and the shared objects: it goes first.
    m_window.reset();
    m_myApp.reset();
    AppShared::install({});
    m_themeController.reset();
    m_push.reset();
    m_inbox.reset();
    m_theme.reset();
}

std::unique_ptr<LaunchedApplication> buildApplication(
    QApplication &app, AuthService *session, std::shared_ptr<Preferences> prefs, LaunchOptions options)
{
    const auto console = options.console ? options.console : std::function<void(const QString &)>(writeStderr);
    // Before any widget exists: the toolkit's texts are read when a widget is made.
    if (!app_language::install(app).contains(QStringLiteral("qtbase")))
        console(QStringLiteral("No se pudieron cargar las traducciones al español de Qt."));
    auto launched = std::make_unique<LaunchedApplication>();

    launched->m_theme = std::make_unique<ThemeNotifier>(prefs);
    launched->m_inbox = std::make_unique<NtfyNotificationService>(session);
    // Each new message (and the test's answer) shows as the window's toast.
    QObject::connect(launched->m_inbox.get(), &NtfyNotificationService::toastRequested,
        [](const QString &text, bool error, bool success) {
            ToastService::showGlobal(text, { error, success });
        });
    launched->m_push = std::make_unique<MobilePushNotificationService>(session);
    try {
        runTask(launched->m_push->initialize());
    } catch (...) {
        console(QStringLiteral("No se pudo inicializar el servicio de push notifications: ")
            + printedText(std::current_exception()));
    }

    AppShared shared;
    shared.theme = launched->m_theme.get();
    shared.inbox = launched->m_inbox.get();
    shared.push = launched->m_push.get();
    shared.urlOpener = options.urlOpener ? options.urlOpener : std::make_shared<DesktopUrlOpener>();
    AppShared::install(shared);

    launched->m_themeController = std::make_unique<ThemeController>(launched->m_theme.get(), &app);
    wheel_guard::install(&app);
    key_rules::install(&app);
    launched->m_myApp = std::make_unique<MyApp>(session, prefs);
    MyApp *myApp = launched->m_myApp.get();
    Router *router = myApp->router();
    ThemeNotifier *theme = launched->m_theme.get();

    EmpresaRecord *empresa = myApp->empresa();
    router->setShellFactory(programShell(session, empresa, router));
    // A mistake in the table throws here, before any window is shown.
    RouteServices routeServices;
    routeServices.ventas = myApp->ventasService();
    routeServices.printPlatform = std::make_shared<QtPrintPlatform>(nullptr, shared.urlOpener);
    routeServices.theme = theme;
    routeServices.empresa = empresa;
    routeServices.smsBridge = std::make_shared<DesktopSmsBridgeService>(
        options.webViews ? options.webViews : std::make_shared<PluginWebViewPlatform>());
    router->setRoutes(programRouteTable(routeServices).routes());

    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setWindowTitle(MyApp::windowTitle());
    window->setCentralWidget(router->view());
    // A comfortable first size that still fits a small screen whole.
    QSize size(1280, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 48));
    window->resize(size);
    ToastService::setMessengerHost(window.get());
    launched->m_window = std::move(window);

    if (options.showWindow) {
        QMainWindow *w = launched->m_window.get();
        w->winId(); // creates the native window so that its first exposure can be watched
        new FirstExposeMarker(w->windowHandle(), qEnvironmentVariable("MARVA_STARTUP_MARKER") == QLatin1String("1"));
        w->show();
    }
    if (!options.openWhenSignedIn.isEmpty()) {
        // Once: the first page shown to a signed-in user gives way to it.
        const QString target = options.openWhenSignedIn;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            router, &Router::locationChanged, router, [router, session, target, connection](const QString &location) {
                if (!session->isSignedIn() || QUrl(location).path() == QLatin1String("/login"))
                    return;
                QObject::disconnect(*connection);
                if (location != target)
                    router->go(target);
            });
    }
    if (options.startNavigation)
        router->go(QStringLiteral("/"));
    return launched;
}

int launchApplication(
    QApplication &app, AuthService *session, std::shared_ptr<Preferences> prefs, LaunchOptions options)
{
    const std::unique_ptr<LaunchedApplication> launched
        = buildApplication(app, session, std::move(prefs), std::move(options));
    return app.exec();
}
