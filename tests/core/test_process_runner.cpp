// The system's process runner: every argument reaches the program as one
// item, as written; the exit code and both outputs come back; a program that
// cannot start is a failure of its own.
#include "core/process_runner.h"
#include "core/run_task.h"

#include <QtTest>

class TestProcessRunner : public QObject {
    Q_OBJECT
private slots:
    void passesEachArgumentAsItIs()
    {
        SystemProcessRunner runner;
        const ProcessResult result = runTask(runner.run(QStringLiteral("/usr/bin/printf"),
            { QStringLiteral("[%s]"), QStringLiteral("a b"), QStringLiteral("$(touch x)"), QStringLiteral("it's `id`"),
                QStringLiteral("-n") }));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.output, QByteArray("[a b][$(touch x)][it's `id`][-n]"));
    }

    void returnsTheExitCodeAndBothOutputs()
    {
        SystemProcessRunner runner;
        const ProcessResult result = runTask(runner.run(
            QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3") }));
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.output, QByteArray("out\n"));
        QCOMPARE(result.errorOutput, QByteArray("err\n"));
    }

    void aProgramThatCannotStartFails()
    {
        SystemProcessRunner runner;
        try {
            runTask(runner.run(QStringLiteral("/nonexistent/osascript"), {}));
            QFAIL("it ran");
        } catch (const ProcessStartError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("No se pudo ejecutar \"/nonexistent/osascript\": ")));
        }
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestProcessRunner)
#include "test_process_runner.moc"
