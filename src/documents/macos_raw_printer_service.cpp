/*
 * Sends raw ticket bytes to a printer queue by writing them to a private temporary file and
 * running an external print command on it. printUsbBytes checks its input, writes the file, waits
 * for the command without blocking, and turns a timeout, a failed start or a bad exit code into
 * its own exception. The file has to outlive the command, so its removal is tied to the end of the
 * coroutine.
 */
#include "documents/macos_raw_printer_service.h"

#include "core/process_runner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

MacosRawPrinterException::MacosRawPrinterException(QString message, QString detail)
    : AppError(std::move(message))
    , m_detail(std::move(detail))
{
}

QString MacosRawPrinterException::toString() const
{
    // With a detail the text reads "message (detail)"; without one the empty brackets are left
    // out.
    if (m_detail.isEmpty())
        return m_message;
    return m_message + QStringLiteral(" (") + m_detail + QLatin1Char(')');
}

namespace {

// Removes the ticket file and then its directory, whatever way the job
// ends; a failure while removing ends the removal quietly.
class JobFolderCleanup {
public:
    JobFolderCleanup(QString folder, QString file)
        : m_folder(std::move(folder))
        , m_file(std::move(file))
    {
    }
    ~JobFolderCleanup()
    {
        if (QFile::exists(m_file) && !QFile::remove(m_file))
            return;
        QDir(m_folder).removeRecursively();
    }
    JobFolderCleanup(const JobFolderCleanup &) = delete;
    JobFolderCleanup &operator=(const JobFolderCleanup &) = delete;

private:
    QString m_folder;
    QString m_file;
};

void writeTicketFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RawQueueSystemError(QStringLiteral("No se pudo crear el archivo del ticket ") + path
            + QStringLiteral(": ") + file.errorString());
    // A short write, as on a full disk, counts as failure, since half a ticket must not be
    // printed. flush comes before fsync because fsync only covers bytes that have already left
    // Qt's own buffer.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw RawQueueSystemError(QStringLiteral("No se pudo escribir el archivo del ticket ") + path
            + QStringLiteral(": ") + file.errorString());
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
    file.close();
}

} // namespace

// The parameters are taken by value because the coroutine still uses them after it suspends, when
// the caller's own objects may be gone.
QCoro::Task<void> MacosRawPrinterService::printUsbBytes(
    QByteArray bytes, QString jobTitle, QString printerName, RawQueueCommand command)
{
    if (printerName.trimmed().isEmpty())
        throw ArgumentFailure(QStringLiteral("printerName no puede estar vacío."));
    if (bytes.isEmpty())
        throw ArgumentFailure(QStringLiteral("bytes no puede estar vacío."));

    const QString root = command.temporaryRoot.isEmpty() ? QDir::tempPath() : command.temporaryRoot;
    // QTemporaryDir makes the directory readable by this user only.
    QTemporaryDir folder(QDir(root).filePath(QStringLiteral("velto_pos_mac_XXXXXX")));
    if (!folder.isValid())
        throw RawQueueSystemError(
            QStringLiteral("No se pudo crear la carpeta temporal del ticket: ") + folder.errorString());
    // Removal is handed over to the cleanup object below, so the folder must not delete itself as
    // well.
    folder.setAutoRemove(false);
    const QString filePath = folder.filePath(QStringLiteral("ticket.bin"));
    // Declared before the file is written, so a failed write is cleaned up too, and before the
    // process, so it is destroyed after it: the file is still there while the command runs.
    const JobFolderCleanup cleanup(folder.path(), filePath);
    writeTicketFile(filePath, bytes);

    QProcess process;
    if (command.environment)
        process.setProcessEnvironment(*command.environment);
    process.setProgram(command.program);
    // The arguments go as a list with no shell between, so blanks or quotes in the printer name
    // and job title arrive unchanged. The raw option asks the queue to pass the bytes on without
    // converting them.
    process.setArguments({ QStringLiteral("-d"), printerName, QStringLiteral("-o"), QStringLiteral("raw"),
        QStringLiteral("-t"), jobTitle, filePath });
    process.setStandardInputFile(QProcess::nullDevice());
    bool stopped = false;
    QTimer limit;
    limit.setSingleShot(true);
    // Killing the process ends the wait below; the flag records that the end was forced and not
    // the command's own.
    QObject::connect(&limit, &QTimer::timeout, &process, [&process, &stopped] {
        stopped = true;
        process.kill();
    });
    process.start();
    // A time limit of zero or less means waiting as long as the command takes.
    if (command.timeLimit.count() > 0)
        limit.start(command.timeLimit);
    co_await processEnded(process);
    limit.stop();

    // Tested first because a killed process would otherwise be reported as an ordinary failure
    // with exit code -1. The limit is shown in seconds: 1500 ms reads as 1.5.
    if (stopped)
        // It may have queued the job before it hung: say so rather than
        // invite a second copy.
        throw RawQueueSystemError(QStringLiteral("\"") + command.program
            + QStringLiteral("\" no terminó en %1 segundos y se detuvo; revise la cola de la impresora antes de "
                             "volver a imprimir.")
                  .arg(command.timeLimit.count() / 1000.0, 0, 'g', 3));

    // A command that never started has no exit code of its own, so this must be settled before the
    // code is read.
    if (process.error() == QProcess::FailedToStart)
        throw RawQueueSystemError(QStringLiteral("No se pudo ejecutar \"") + command.program + QStringLiteral("\": ")
            + process.errorString());
    // A crash has no meaningful exit code and is given -1, so that it cannot pass for success.
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (exitCode != 0) {
        // The command's own error text is preferred; when it printed none, the exit code is the
        // detail.
        QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (detail.isEmpty())
            detail = QStringLiteral("Exit code: ") + QString::number(exitCode);
        throw MacosRawPrinterException(
            QStringLiteral("No se pudo enviar el ticket a la impresora CUPS \"") + printerName + QStringLiteral("\"."),
            detail);
    }
}
