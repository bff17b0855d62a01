// The processor time an idle window takes: the program's login screen, the
// program signed in on its home screen (the shell around it), and a bare Qt
// Widgets window (the floor), each left alone for a while once it has shown
// and settled, taking turns. Each window is its own process, measured from
// the kernel's count of its user and system time (/proc/PID/stat): the share
// of one core it took over the interval, and the number of times its
// threads were switched to (their wake-ups) in every thread's own counts.
//
//   bench_idle_cpu [seconds] [runs] [program]  (30 s, 3 runs, the program
//                                               built next to it by default)
//
// The login screen is the program itself (a fresh configuration, pointed at
// the demo backend). The home screen is this program in its "--home" role:
// the program's own launch (the same window, routes and shell), signed in as
// the demo's administrator against the demo backend, which runs in a process
// of its own so that its time is not counted.
#include "app/app_launch.h"
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "core/secure_store.h"
#include "screens/inicio/inicio_screen.h"
#include "screens/inicio/inicio_state.h"

#include "bench_run_support.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include <dirent.h>

namespace {

using namespace bench_run;
using namespace std::chrono_literals;

const char *const readyMarker = "MARVA_IDLE_READY";

// The program signed in on its home screen; prints the marker once the home
// screen has loaded everything and two more seconds have passed.
int runHome(int argc, char **argv)
{
    QApplication app(argc, argv);
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setString(QStringLiteral("tenant_id"), QStringLiteral("demo"));
    prefs->setBool(QStringLiteral("tour_marva_viewed"), true);
    prefs->setBool(inicio::tourPromptKey, true);
    auto session
        = std::make_unique<AuthService>(ApiClient::createPlain(), prefs, std::make_shared<MemorySecureStore>());
    runTask(session->init());
    session->setClient(ApiClient::create(session.get()));
    try {
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("admin123")));
    } catch (...) {
        std::fprintf(stderr, "the demo administrator could not sign in\n");
        return 1;
    }
    LaunchOptions options;
    options.console = [](const QString &) {};
    const auto launched = buildApplication(app, session.get(), prefs, options);
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const auto *home = launched->window()->findChild<InicioScreen *>();
        if (!home || !home->resumen() || home->resumenLoading())
            return;
        poll.stop();
        QTimer::singleShot(2000, &app, [] {
            std::printf("%s\n", readyMarker);
            std::fflush(stdout);
        });
    });
    poll.start();
    return QApplication::exec();
}

// The processor seconds (user and system) the process has used so far; -1 when unreadable.
double cpuSeconds(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // After the command name: state is field 3; utime and stime are fields 14 and 15.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t next = text.find(' ', at);
        fields.push_back(text.substr(at, next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    if (fields.size() < 13)
        return -1;
    const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The times each thread of the process has been switched to since it
// started (voluntary and not), by thread id.
std::map<std::string, long> switchesByThread(pid_t pid)
{
    std::map<std::string, long> out;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return out;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        long total = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
        }
        out[entry->d_name] = total;
    }
    closedir(dir);
    return out;
}

struct Idle {
    double share = -1; // % of one core
    double wakeUps = 0; // thread switches a second, all threads
    int threadsWoken = 0; // threads switched to at least once
};

// Starts the window, waits for its marker (and a settling second), then
// measures over `seconds` the share of one core it took and how often its
// threads woke up; a negative share on failure.
Idle idleShare(const std::string &program, const std::vector<std::string> &args, const std::vector<std::string> &env,
    const std::string &marker, int seconds)
{
    Child child = spawnChild(program, args, env);
    if (child.pid < 0 || !child.waitFor(marker, 30s)) {
        child.stop();
        return {};
    }
    std::this_thread::sleep_for(1s);
    const double before = cpuSeconds(child.pid);
    const std::map<std::string, long> switchesBefore = switchesByThread(child.pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = cpuSeconds(child.pid);
    const std::map<std::string, long> switchesAfter = switchesByThread(child.pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    child.stop();
    Idle idle;
    if (before < 0 || after < 0)
        return idle;
    idle.share = (after - before) / wall * 100.0;
    long woken = 0;
    for (const auto &[thread, count] : switchesAfter) {
        const auto was = switchesBefore.find(thread);
        const long more = count - (was == switchesBefore.end() ? 0 : was->second);
        if (more > 0) {
            woken += more;
            ++idle.threadsWoken;
        }
    }
    idle.wakeUps = double(woken) / wall;
    return idle;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--home") == 0)
        return runHome(argc, argv);

    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::string self = argv[0];
    {
        char resolved[4096];
        const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n > 0)
            self.assign(resolved, size_t(n));
    }
    const std::string dir = self.substr(0, self.rfind('/'));
    const std::string program = argc > 3 ? std::string(argv[3]) : dir + "/../src/app/marva";
    const std::string bare = dir + "/bench_bare_window";
    const std::string backendPath = dir + "/../tests/support/marva-demo-backend";

    DemoBackend backend(backendPath);
    if (backend.url.empty()) {
        std::fprintf(stderr, "the demo backend did not start (%s)\n", backendPath.c_str());
        return 1;
    }
    QTemporaryDir config;
    const char *display = std::getenv("DISPLAY");
    const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
        : (display && *display)                                 ? "xcb"
                                                                : "offscreen";
    const std::vector<std::string> env { "MARVA_API_URL=" + backend.url, "MARVA_STARTUP_MARKER=1",
        "XDG_CONFIG_HOME=" + config.path().toStdString(), "QT_QPA_PLATFORM=" + platform };

    struct Piece {
        const char *name;
        std::string program;
        std::vector<std::string> args;
        const char *marker;
        std::vector<double> shares {};
        std::vector<double> wakeUps {};
        std::vector<double> threads {};
    };
    Piece pieces[] = { { "bare window (floor)", bare, {}, "MARVA_WINDOW_SHOWN", {} },
        { "login screen", program, {}, "MARVA_WINDOW_SHOWN", {} },
        { "home screen in the shell", self, { "--home" }, readyMarker, {} } };
    for (int run = 0; run < runs; ++run) {
        for (Piece &piece : pieces) {
            const Idle idle = idleShare(piece.program, piece.args, env, piece.marker, seconds);
            if (idle.share < 0) {
                std::fprintf(stderr, "%s: the window never settled or its time could not be read\n", piece.name);
                return 1;
            }
            piece.shares.push_back(idle.share);
            piece.wakeUps.push_back(idle.wakeUps);
            piece.threads.push_back(idle.threadsWoken);
        }
    }
    std::printf("platform %s, idle for %d s after settling, median (min-max) of %d runs, taking turns\n",
        platform.c_str(), seconds, runs);
    const Spread floor = spread(pieces[0].shares);
    for (const Piece &piece : pieces) {
        const Spread s = spread(piece.shares);
        const Spread w = spread(piece.wakeUps);
        const Spread t = spread(piece.threads);
        std::printf("  %-26s %6.2f %% of a core (%.2f-%.2f)   %+.2f points over the floor;"
                    " %.0f wake-ups a second in %.0f threads\n",
            piece.name, s.median, s.min, s.max, s.median - floor.median, w.median, t.median);
    }
    return 0;
}
