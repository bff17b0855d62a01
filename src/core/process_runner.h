// Running another program and waiting for its end. A program is always named
// with its arguments as a list, each handed over as one item: nothing goes
// through a shell command line, so blanks, quotes, "$(...)" or a leading "-"
// in a value reach the program as they are. The program uses
// SystemProcessRunner; tests use RecordingProcessRunner, which records every
// call and answers what the test scripted.
#pragma once

#include "data/app_error.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QProcess;

// How a program ended. A crash counts as exit code -1.
struct ProcessResult {
    int exitCode = 0;
    QByteArray output;
    QByteArray errorOutput;
};

// The program could not be started (missing, not executable). printed() is the message.
class ProcessStartError : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return m_message; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs `program` with `arguments` (standard input empty) and completes
    // when it has ended; raises ProcessStartError when it could not start.
    virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments) = 0;
};

class SystemProcessRunner : public ProcessRunner {
public:
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;
};

// Resumes the awaiting coroutine once `process` has ended or has failed to
// start, from the event loop (never inside the process's own signal).
QCoro::Task<void> processEnded(QProcess &process);

class RecordingProcessRunner : public ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
    };

    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;

    // What a run of `program` answers (exit code 0 and no output unless scripted).
    void setResult(const QString &program, ProcessResult result) { m_results.insert(program, std::move(result)); }
    // A run of `program` raises ProcessStartError with this message while set.
    void setStartFailure(const QString &program, std::optional<QString> message);

    const QList<Call> &calls() const { return m_calls; }

private:
    QList<Call> m_calls;
    QHash<QString, ProcessResult> m_results;
    QHash<QString, QString> m_startFailures;
};
