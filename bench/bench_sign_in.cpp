// From "Entrar" to the home screen, against the demo backend (a process of
// its own), next to the login screen alone. In one program window (the
// program's own launch: window, routes and shell), taking turns:
//   - login alone: from asking for "/login" (signed out) to the login
//     screen's first paint;
//   - sign-in answered: from pressing "Entrar" (administrator) to the
//     navigation home, once the sign-in, its context and the colours have
//     been answered;
//   - sign-in to home frame: to the first paint of the home screen, its
//     frame before its data;
//   - sign-in to home filled: to the first paint of the home screen once the
//     month's summary has arrived (cards and charts drawn with data).
//
//   bench_sign_in [runs]            (21 runs by default)
#include "app/app_launch.h"
#include "app/my_app.h"
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "core/secure_store.h"
#include "screens/inicio/inicio_screen.h"
#include "screens/inicio/inicio_state.h"
#include "screens/login/login_screen.h"
#include "ui/router.h"

#include "bench_run_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench_run;

// Notes the first paint of a login screen and of a home screen (with and
// without its summary) since the last reset.
class PaintWatch : public QObject {
public:
    QElapsedTimer clock;
    double loginMs = -1, answeredMs = -1, homeFrameMs = -1, homeFilledMs = -1;

    double elapsedMs() const { return double(clock.nsecsElapsed()) / 1e6; }

    void reset()
    {
        loginMs = answeredMs = homeFrameMs = homeFilledMs = -1;
        clock.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !clock.isValid())
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        const double now = elapsedMs();
        if (loginMs < 0 && widget->inherits("LoginScreen"))
            loginMs = now;
        const InicioScreen *home = qobject_cast<InicioScreen *>(widget);
        for (QWidget *w = widget; !home && w; w = w->parentWidget())
            home = qobject_cast<InicioScreen *>(w);
        if (home) {
            if (homeFrameMs < 0)
                homeFrameMs = now;
            if (homeFilledMs < 0 && home->resumen() && !home->resumenLoading())
                homeFilledMs = now;
        }
        return false;
    }
};

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void printRow(const char *what, const std::vector<double> &v, double floor)
{
    const Spread s = spread(v);
    std::printf(
        "  %-28s %8.1f ms (%.1f-%.1f)   ratio to the login %.2f\n", what, s.median, s.min, s.max, s.median / floor);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::string self = argv[0];
    {
        char resolved[4096];
        const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n > 0)
            self.assign(resolved, size_t(n));
    }
    const std::string backendPath = self.substr(0, self.rfind('/')) + "/../tests/support/marva-demo-backend";
    DemoBackend backend(backendPath);
    if (backend.url.empty()) {
        std::fprintf(stderr, "the demo backend did not start (%s)\n", backendPath.c_str());
        return 1;
    }
    setenv("MARVA_API_URL", backend.url.c_str(), 1);

    QApplication app(argc, argv);
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setString(QStringLiteral("tenant_id"), QStringLiteral("demo"));
    prefs->setBool(QStringLiteral("tour_marva_viewed"), true);
    prefs->setBool(inicio::tourPromptKey, true);
    auto session
        = std::make_unique<AuthService>(ApiClient::createPlain(), prefs, std::make_shared<MemorySecureStore>());
    runTask(session->init());
    session->setClient(ApiClient::create(session.get()));

    PaintWatch watch;
    app.installEventFilter(&watch);
    watch.reset();
    LaunchOptions options;
    options.console = [](const QString &) {};
    const auto launched = buildApplication(app, session.get(), prefs, options);
    Router *router = launched->myApp()->router();
    QObject::connect(router, &Router::locationChanged, &watch, [&watch](const QString &location) {
        if (watch.answeredMs < 0 && location == QLatin1String("/"))
            watch.answeredMs = watch.elapsedMs();
    });
    launched->window()->resize(1366, 768);

    std::vector<double> login, answered, frame, filled;
    // The first turn is untimed: fonts, icons and the first requests' connections.
    for (int run = -1; run < runs; ++run) {
        if (!waitUntil([&] { return watch.loginMs >= 0 && qobject_cast<LoginScreen *>(router->currentPage()); })) {
            std::fprintf(stderr, "the login screen never painted\n");
            return 1;
        }
        if (run >= 0)
            login.push_back(watch.loginMs);
        auto *screen = qobject_cast<LoginScreen *>(router->currentPage());
        screen->findChild<QLineEdit *>(QStringLiteral("usuarioField"))->setText(QStringLiteral("admin"));
        screen->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(QStringLiteral("admin123"));
        watch.reset();
        screen->submitLogin();
        if (!waitUntil([&] { return watch.homeFilledMs >= 0; })) {
            std::fprintf(stderr, "the home screen never painted its summary\n");
            return 1;
        }
        if (run >= 0) {
            answered.push_back(watch.answeredMs);
            frame.push_back(watch.homeFrameMs);
            filled.push_back(watch.homeFilledMs);
        }
        // Let the rest of the home screen's replies land before signing out.
        waitUntil([] { return false; }, 300);
        runTask(session->logout());
        watch.reset();
        router->go(QStringLiteral("/login"));
    }

    const double floor = spread(login).median;
    std::printf(
        "platform %s, median (min-max) of %d runs, taking turns\n", qPrintable(QApplication::platformName()), runs);
    printRow("login alone (floor)", login, floor);
    printRow("sign-in answered", answered, floor);
    printRow("sign-in to home frame", frame, floor);
    printRow("sign-in to home filled", filled, floor);
    return 0;
}
