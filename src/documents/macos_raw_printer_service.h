// Sends a ticket's byte stream as a raw job to a named queue of the system's
// print spooler (CUPS) through its "lp" command.
#pragma once

#include "data/app_error.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// "lp" refused the job. The text form is the message, followed by the detail
// in parentheses when there is one.
class MacosRawPrinterException : public AppError {
public:
    MacosRawPrinterException(QString message, QString detail);
    const QString &detail() const { return m_detail; }
    QString toString() const;
    QString printed() const override { return toString(); }

private:
    QString m_detail;
};

// The job could not be prepared: the temporary file could not be written or
// "lp" could not be started. printed() is the message itself.
class RawQueueSystemError : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return m_message; }
};

// How the job reaches the spooler. The defaults are the installed "lp" found
// through PATH, this process's environment and the system's temporary folder;
// tests point them at their own spooler (CUPS_SERVER) and folders.
struct RawQueueCommand {
    QString program = QStringLiteral("lp");
    std::optional<QProcessEnvironment> environment;
    QString temporaryRoot;
    // A spooler that hangs must not hold the sale: "lp" is stopped after this.
    std::chrono::milliseconds timeLimit { 30000 };
};

class MacosRawPrinterService {
public:
    MacosRawPrinterService() = delete;

    // Completes when "lp" has accepted the job. The printer name and the job
    // title reach "lp" as arguments of their own, never through a shell, so
    // blanks, quotes or a leading "-" cannot change the command. The stream
    // goes through a private temporary directory that is always removed.
    static QCoro::Task<void> printUsbBytes(
        QByteArray bytes, QString jobTitle, QString printerName, RawQueueCommand command = RawQueueCommand());
};
