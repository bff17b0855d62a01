// From "Entrar" to the home screen painted with its data, against the demo
// backend (a process of its own), next to the network floor: the same
// requests, in the same order, sent one after another by a plain
// QNetworkAccessManager that only reads and decodes each answer. Taking
// turns in one process, each turn times:
//   - the program (its own launch: window, routes and shell), signed in as
//     the demo's administrator from its login screen, until the home screen
//     has painted with every part in (the summary, the register card and the
//     company's activity, the shell's company record), and the earlier marks
//     on the way: the navigation home, the home's frame, the summary drawn;
//   - the floor: the requests the program sent in that time, replayed.
// A paint counts once it is done: the window's update is run inside the
// watch, and the time is taken when it returns. The first turn is untimed:
// it warms the connections and the caches, and records the requests.
//
//   bench_sign_in [runs]            (21 runs by default)
//   BENCH_VERBOSE=1 bench_sign_in   also lists the requests of each turn
#include "app/app_launch.h"
#include "app/my_app.h"
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "core/secure_store.h"
#include "data/json.h"
#include "screens/inicio/inicio_screen.h"
#include "screens/inicio/inicio_state.h"
#include "screens/login/login_screen.h"
#include "ui/layout_screen.h"
#include "ui/router.h"

#include "bench_run_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench_run;

// One request as the program sent it.
struct Sent {
    QByteArray verb; // "GET", "POST"...
    QNetworkRequest request;
    double finishedMs;
};

QByteArray verbOf(const QNetworkReply *reply)
{
    switch (reply->operation()) {
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    default:
        return reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

// The marks of one turn, in milliseconds from the press of "Entrar".
struct Marks {
    double answered = -1, frame = -1, summary = -1, complete = -1;
};

// Times the end of the main window's paints and tells what the home screen
// showed in each.
class PaintWatch : public QObject {
public:
    QElapsedTimer clock;
    Marks marks;
    QWidget *window = nullptr;
    Router *router = nullptr;

    double elapsedMs() const { return double(clock.nsecsElapsed()) / 1e6; }
    void reset()
    {
        marks = {};
        clock.start();
    }
    // True once every part of the home screen and its shell is in.
    bool homeComplete(bool *summary = nullptr) const
    {
        auto *shell = router ? qobject_cast<LayoutScreen *>(router->currentPage()) : nullptr;
        auto *home = shell ? qobject_cast<InicioScreen *>(shell->screen()) : nullptr;
        if (summary)
            *summary = home && home->resumen() && !home->resumenLoading();
        return home && home->resumen() && !home->resumenLoading() && !home->cajaLoading()
            && !home->actividad().isEmpty() && shell->empresaLoaded();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window || event->type() != QEvent::UpdateRequest || !clock.isValid())
            return false;
        // The paint itself, then the time: the frame is drawn and flushed.
        static_cast<QObject *>(window)->event(event);
        const double now = elapsedMs();
        auto *shell = router ? qobject_cast<LayoutScreen *>(router->currentPage()) : nullptr;
        if (shell && qobject_cast<InicioScreen *>(shell->screen())) {
            bool summary = false;
            const bool complete = homeComplete(&summary);
            if (marks.frame < 0)
                marks.frame = now;
            if (summary && marks.summary < 0)
                marks.summary = now;
            if (complete && marks.complete < 0)
                marks.complete = now;
        }
        return true;
    }
};

// Runs the event loop until `done`, sleeping while nothing happens (a busy
// loop would take the processor from the work it waits for).
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

const QByteArray loginBody = QByteArrayLiteral(R"({"login":"admin","password":"admin123","device_name":"macOS"})");

// The recorded requests again, one after another, on a manager of the
// floor's own: each answer is read whole and decoded. The sign-in's token
// replaces the program's in every later request. Returns the time taken, or
// -1 when a request failed.
double replay(QNetworkAccessManager &nam, const QList<Sent> &sent)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray token;
    for (const Sent &s : sent) {
        QNetworkRequest request = s.request;
        if (!token.isEmpty() && request.hasRawHeader("Authorization"))
            request.setRawHeader("Authorization", "Bearer " + token);
        // The one request with a body on this way is the sign-in.
        const bool signIn = s.request.url().path().endsWith(QLatin1String("/login"));
        if (s.verb != "GET" && !signIn)
            return -1;
        QNetworkReply *reply = signIn ? nam.sendCustomRequest(request, s.verb, loginBody) : nam.get(request);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        // The notification poll answers one message a line (none: nothing),
        // not one document; read it as the inbox does, line by line.
        if (s.request.url().path().endsWith(QLatin1String("/json"))) {
            if (status < 200 || status > 299)
                return -1;
            for (const QByteArray &line : bytes.split('\n')) {
                if (!line.trimmed().isEmpty() && !parseJson(line))
                    return -1;
            }
            continue;
        }
        const std::optional<Json> body = parseJson(bytes);
        if (status < 200 || status > 299 || !body)
            return -1;
        if (signIn && body->is_object() && body->contains("token"))
            token = QByteArray::fromStdString((*body)["token"].get<std::string>());
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

QString describe(const Sent &s)
{
    return QString::fromLatin1(s.verb).leftJustified(5) + s.request.url().path()
        + (s.request.url().hasQuery() ? QLatin1Char('?') + s.request.url().query() : QString());
}

void printRow(const char *what, const std::vector<double> &v, double floor)
{
    const Spread s = spread(v);
    std::printf("  %-34s %8.1f ms (%.1f-%.1f)   ratio %.2f\n", what, s.median, s.min, s.max, s.median / floor);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const bool verbose = qEnvironmentVariable("BENCH_VERBOSE") == QLatin1String("1");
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

    LaunchOptions options;
    options.console = [](const QString &) {};
    const auto launched = buildApplication(app, session.get(), prefs, options);
    Router *router = launched->myApp()->router();
    launched->window()->resize(1366, 768);
    PaintWatch watch;
    watch.window = launched->window();
    watch.router = router;
    launched->window()->installEventFilter(&watch);
    QObject::connect(router, &Router::locationChanged, &watch, [&watch](const QString &location) {
        if (watch.marks.answered < 0 && location == QLatin1String("/"))
            watch.marks.answered = watch.elapsedMs();
    });

    // Every request the program's clients finish, on the managers they share.
    QList<Sent> sent;
    bool recording = false;
    QSet<QNetworkAccessManager *> managers { launched->myApp()->sharedClient()->networkManager(),
        session->client()->networkManager() };
    for (QNetworkAccessManager *nam : managers) {
        QObject::connect(nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply *reply) {
            if (recording)
                sent.append({ verbOf(reply), reply->request(), watch.elapsedMs() });
        });
    }
    QNetworkAccessManager floorNam;

    std::vector<double> answered, frame, summary, complete, floor;
    QList<Sent> recorded;
    for (int run = -1; run < runs; ++run) {
        if (!waitUntil([&] { return qobject_cast<LoginScreen *>(router->currentPage()); })) {
            std::fprintf(stderr, "the login screen never showed\n");
            return 1;
        }
        waitUntil([] { return false; }, 100);
        auto *screen = qobject_cast<LoginScreen *>(router->currentPage());
        screen->findChild<QLineEdit *>(QStringLiteral("usuarioField"))->setText(QStringLiteral("admin"));
        screen->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(QStringLiteral("admin123"));
        sent.clear();
        recording = true;
        watch.reset();
        screen->submitLogin();
        if (!waitUntil([&] { return watch.marks.complete >= 0; })) {
            std::fprintf(stderr, "the home screen never painted with all its data\n");
            return 1;
        }
        recording = false;
        // What the painted home needed: the requests finished by then.
        QList<Sent> needed;
        for (const Sent &s : sent) {
            if (s.finishedMs <= watch.marks.complete)
                needed.append(s);
        }
        if (verbose || run < 0) {
            std::printf("%s turn: %d requests finished before the home was painted with its data\n",
                run < 0 ? "untimed" : "timed", int(needed.size()));
            for (const Sent &s : needed)
                std::printf("  %7.1f ms  %s\n", s.finishedMs, qPrintable(describe(s)));
        }
        if (run < 0)
            recorded = needed;
        else {
            answered.push_back(watch.marks.answered);
            frame.push_back(watch.marks.frame);
            summary.push_back(watch.marks.summary);
            complete.push_back(watch.marks.complete);
        }
        // Let the rest of the home screen's replies land before signing out.
        waitUntil([] { return false; }, 300);
        runTask(session->logout());
        router->go(QStringLiteral("/login"));

        const double f = replay(floorNam, recorded);
        if (f < 0) {
            std::fprintf(stderr, "a request of the floor failed\n");
            return 1;
        }
        if (run >= 0)
            floor.push_back(f);
    }

    const double base = spread(floor).median;
    std::printf("platform %s, median (min-max) of %d runs, taking turns; ratios to the floor\n",
        qPrintable(QApplication::platformName()), runs);
    printRow("floor: the same requests, plain", floor, base);
    printRow("sign-in answered (home asked for)", answered, base);
    printRow("home frame painted", frame, base);
    printRow("home with its summary painted", summary, base);
    printRow("home painted with all its data", complete, base);
    return 0;
}
