// Start-up of the program (its login window, no backend needed) against a
// bare Qt Widgets window with a line of text and a text field (the floor:
// the fonts and the drawing any window with text pays), started the same
// way, taking turns; the same bare window without its text, which draws
// nothing, is shown for reference. Each run starts the process with
// MARVA_STARTUP_MARKER=1 and MARVA_STARTUP_QUIT=1: it prints its marker once
// its window's first frame is drawn and flushed, and ends right after.
// Timed: process start to the marker (the first paint done, no teardown)
// and to the process's end (shown and closed, the whole process), and the
// processor time the process took (which a machine busy with other work
// inflates less than the wall clock); the peak resident memory of the
// process, and the shared libraries it has mapped when its marker comes. Prints the median, min and max of each and the
// ratios of the medians to the floor.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double paintMs = -1; // process start to the marker
    double endMs = -1; // process start to its end
    double peakMiB = -1;
    double cpuMs = -1; // user and system time of all its threads, start to end
    int libraries = -1; // shared objects mapped at the marker
};

// The shared objects (".so" files, plugins included) a process has mapped.
int mappedLibraries(pid_t pid)
{
    FILE *maps = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "r");
    if (!maps)
        return -1;
    std::vector<std::string> seen;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        const char *path = std::strchr(line, '/');
        if (!path || !std::strstr(path, ".so"))
            continue;
        std::string name(path);
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        if (std::find(seen.begin(), seen.end(), name) == seen.end())
            seen.push_back(name);
    }
    std::fclose(maps);
    return int(seen.size());
}

// Starts program with env, reads its stdout for the marker and waits for its end.
Run runOnce(const std::string &program, const std::vector<std::string> &env)
{
    Run run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char *> argv { const_cast<char *>(program.c_str()), nullptr };
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const auto msSinceStart
        = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); };
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }

    std::string text;
    for (;;) {
        pollfd fd { out[0], POLLIN, 0 };
        const int ready = poll(&fd, 1, 20000);
        if (ready <= 0) {
            kill(pid, SIGKILL); // hung: counted as a failure below
            break;
        }
        char buffer[512];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the process closed its output: it is ending
        text.append(buffer, size_t(n));
        if (run.paintMs < 0 && text.find("MARVA_WINDOW_SHOWN") != std::string::npos) {
            run.paintMs = msSinceStart();
            run.libraries = mappedLibraries(pid);
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.endMs = msSinceStart();
        run.peakMiB = double(usage.ru_maxrss) / 1024.0;
        run.cpuMs = (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_utime.tv_usec)
                        + double(usage.ru_stime.tv_usec))
            / 1e3;
    }
    return run;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return { v[v.size() / 2], v.front(), v.back() };
}

void printRow(const char *what, const char *unit, const std::vector<double> &ours, const std::vector<double> &text,
    const std::vector<double> &empty)
{
    const Spread a = spread(ours), c = spread(text), b = spread(empty);
    std::printf("%s\n  program                 %7.1f %s (%.1f-%.1f)   ratio %.2f\n"
                "  floor: window with text %7.1f %s (%.1f-%.1f)\n"
                "  empty window            %7.1f %s (%.1f-%.1f)   (program: ratio %.2f)\n",
        what, a.median, unit, a.min, a.max, a.median / c.median, c.median, unit, c.min, c.max, b.median, unit, b.min,
        b.max, a.median / b.median);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir + QStringLiteral("/../src/app/marva");
    const QString bare = dir + QStringLiteral("/bench_bare_window");
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 21;

    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MARVA_STARTUP_MARKER"), QStringLiteral("1"));
    env.insert(QStringLiteral("MARVA_STARTUP_QUIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // No backend is needed to show the login window; nothing answers here.
    env.insert(QStringLiteral("MARVA_API_URL"), QStringLiteral("http://127.0.0.1:9"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
            env.contains(QStringLiteral("DISPLAY")) ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    std::vector<std::string> envList;
    for (const QString &entry : env.toStringList())
        envList.push_back(entry.toStdString());

    const std::string ourPath = program.toStdString(), barePath = bare.toStdString();
    // One untimed start of each first, so that both find their files in the page cache.
    runOnce(ourPath, envList);
    runOnce(barePath, envList);
    std::vector<std::string> textEnvList = envList;
    textEnvList.push_back("MARVA_BARE_TEXT=1");
    std::vector<double> paint[3], end[3], peak[3], cpu[3], libraries[3];
    for (int i = 0; i < runs; ++i) {
        const Run r[3] = { runOnce(ourPath, envList), runOnce(barePath, envList), runOnce(barePath, textEnvList) };
        for (int k = 0; k < 3; ++k) {
            if (r[k].paintMs < 0 || r[k].endMs < 0) {
                std::fprintf(stderr, "a window never showed or its process did not end cleanly\n");
                return 1;
            }
            paint[k].push_back(r[k].paintMs);
            end[k].push_back(r[k].endMs);
            peak[k].push_back(r[k].peakMiB);
            cpu[k].push_back(r[k].cpuMs);
            if (r[k].libraries > 0)
                libraries[k].push_back(r[k].libraries);
        }
    }
    std::printf("platform %s, median (min-max) of %d runs, taking turns (target: ratios to the floor at most 1.50)\n",
        qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))), runs);
    // r[0] the program, r[1] the empty window, r[2] the window with text (the floor).
    printRow("start to window shown and closed", "ms", end[0], end[2], end[1]);
    printRow("start to first paint done (no teardown)", "ms", paint[0], paint[2], paint[1]);
    printRow("processor time, start to end (all threads)", "ms", cpu[0], cpu[2], cpu[1]);
    printRow("peak resident memory", "MiB", peak[0], peak[2], peak[1]);
    printRow("shared libraries mapped at the first paint", "", libraries[0], libraries[2], libraries[1]);
    return 0;
}
