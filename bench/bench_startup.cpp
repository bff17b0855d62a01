// Time from process start to the first window being exposed, for the
// program (its login window) and for a bare Qt Widgets window started the
// same way, taking turns; prints the medians and their ratio.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds until the marker line appears on the child's stdout; -1 on failure.
double timeToWindow(const QString &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return -1;
    QByteArray out;
    double ms = -1;
    while (timer.elapsed() < 20000) {
        if (!process.waitForReadyRead(20000))
            break;
        out += process.readAllStandardOutput();
        if (out.contains("MARVA_WINDOW_SHOWN")) {
            ms = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir + QStringLiteral("/../src/app/marva");
    const QString bare = dir + QStringLiteral("/bench_bare_window");
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 11;

    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MARVA_STARTUP_MARKER"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // No backend is needed to show the login window; nothing answers here.
    env.insert(QStringLiteral("MARVA_API_URL"), QStringLiteral("http://127.0.0.1:9"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        const double a = timeToWindow(program, env);
        const double b = timeToWindow(bare, env);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a window never showed (program %.1f ms, bare %.1f ms)\n", a, b);
            return 1;
        }
        ours.push_back(a);
        theirs.push_back(b);
    }
    const double m1 = median(ours), m2 = median(theirs);
    std::printf("login window: %.1f ms   bare window: %.1f ms   ratio: %.2f (target <= 1.50)\n", m1, m2, m1 / m2);
    return 0;
}
