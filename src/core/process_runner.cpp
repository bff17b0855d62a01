/*
 * Runs external programs as coroutines without blocking the event loop. The real runner starts a
 * QProcess, suspends until it has stopped, then collects the exit code and both outputs. A failed
 * start is thrown, whereas a program that ran and failed comes back as a result. The recording
 * runner logs the call and answers from outcomes prepared per program name.
 */
#include "core/process_runner.h"

#include <QProcess>

#include <coroutine>

namespace {

// QProcess::stateChanged carries a private-signal tag that QCoro's signal
// awaiter cannot bind, hence this awaiter of "finished" and of a failed start
// (which emits no "finished"). The resumption is queued.
class ProcessEnd {
public:
    explicit ProcessEnd(QProcess &process)
        : m_process(process)
    {
    }
    // Movable only before it is awaited: the connections capture its address.
    ProcessEnd(ProcessEnd &&) = default;
    ProcessEnd &operator=(ProcessEnd &&) = delete;
    ~ProcessEnd() { disconnectAll(); }

    // A stopped process sends no further end signal, so suspending on one would never be resumed.
    bool await_ready() const { return m_process.state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_finished = QObject::connect(&m_process, &QProcess::finished, &m_process, [this] { wake(); });
        m_failed = QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                wake();
        });
    }
    void await_resume() const { }

private:
    // Disconnecting first makes the resumption happen once; resuming a handle twice is undefined
    // behaviour. It is queued because the resumed coroutine may destroy the QProcess, which must
    // not happen inside its own signal. With the process as context, Qt drops the call if the
    // process goes first.
    void wake()
    {
        disconnectAll();
        QMetaObject::invokeMethod(
            &m_process, [handle = m_handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void disconnectAll()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_failed);
    }

    QProcess &m_process;
    std::coroutine_handle<> m_handle;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_failed;
};

} // namespace

QCoro::Task<void> processEnded(QProcess &process)
{
    // The state is checked again after each wake-up, so only a process that is really stopped ends
    // the wait.
    while (process.state() != QProcess::NotRunning)
        co_await ProcessEnd(process);
}

QCoro::Task<ProcessResult> SystemProcessRunner::run(QString program, QStringList arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A program that reads its input gets end-of-file at once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    co_await processEnded(process);
    if (process.error() == QProcess::FailedToStart)
        throw ProcessStartError(
            QStringLiteral("No se pudo ejecutar \"") + program + QStringLiteral("\": ") + process.errorString());
    ProcessResult result;
    // After a crash the exit code means nothing, so -1 stands for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errorOutput = process.readAllStandardError();
    co_return result;
}

QCoro::Task<ProcessResult> RecordingProcessRunner::run(QString program, QStringList arguments)
{
    m_calls.append({ program, arguments });
    // A start failure set for the program takes precedence over its prepared result.
    if (const auto failure = m_startFailures.constFind(program); failure != m_startFailures.constEnd())
        throw ProcessStartError(*failure);
    co_return m_results.value(program);
}

void RecordingProcessRunner::setStartFailure(const QString &program, std::optional<QString> message)
{
    if (message)
        m_startFailures.insert(program, *message);
    else
        m_startFailures.remove(program);
}
