// What the desktop offers for paper and files: the system's printers, a PDF
// printed straight to one of them or through the print dialog, "Compartir"
// and opening a file. The program uses QtPrintPlatform (interface layer);
// widget tests use RecordingPrintPlatform (tests/support). This desktop has
// no share sheet: sharing saves the file where the user picks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct Folders;

// One printer of the system as its print service lists it. The printing
// choices read only the name and the default flag.
struct SystemPrinter {
    QString name;
    bool isDefault = false;
    QString location;
    QString description;
    QString model;

    bool operator==(const SystemPrinter &) const = default;
};

// Where a shared file went: its full path, or none when the user cancelled.
struct ShareOutcome {
    std::optional<QString> savedPath;

    bool saved() const { return savedPath.has_value(); }
};

class PrintPlatform {
public:
    virtual ~PrintPlatform() = default;

    // The system's printers in the print service's order; empty when there
    // are none (or no print service).
    virtual QCoro::Task<QList<SystemPrinter>> listPrinters() = 0;

    // Prints every page of `pdf` on the printer named `printerName`, each at
    // its own page size, without asking anything. True when the job was
    // handed to the print service; false when the printer is unknown, the
    // document cannot be read or the job failed.
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString printerName, QString jobName) = 0;

    // Opens the system print dialog for `pdf`, titled `title` (the job name
    // when empty); true when the user printed, false when the dialog was
    // cancelled. Raises when the document cannot be read.
    virtual QCoro::Task<bool> showPrintDialog(QByteArray pdf, QString jobName, QString title = QString()) = 0;

    // "Compartir": asks where to save `bytes` (suggested: `fileName` in the
    // downloads folder, else the temporary folder) and writes it there,
    // replacing a file of that name. `mimeType` picks the dialog's filter
    // ("application/pdf", "image/png"). Raises when the file cannot be written.
    virtual QCoro::Task<ShareOutcome> share(QByteArray bytes, QString fileName, QString mimeType) = 0;

    // Opens a local file with the desktop's default application; true when the
    // desktop accepted it, false when it refused (no application for it).
    virtual QCoro::Task<bool> openFile(QString path) = 0;
};

// The path the save dialog proposes for `fileName`: the downloads folder,
// else the temporary folder, else the bare name. Only the last "/" segment of
// `fileName` is used.
QString suggestedSharePath(const Folders &folders, const QString &fileName);

// Writes `bytes` to `path` as a whole, replacing any file there, and flushes
// it to disk (nothing half-written is left behind on failure). Raises
// PlainError with the system's reason when it cannot.
void writeWholeFile(const QString &path, const QByteArray &bytes);
