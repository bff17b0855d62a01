// The desktop's printing and sharing: printers from Qt's print service
// (CUPS here), PDF pages drawn with QtPdf onto a QPrinter at each page's own
// size, Qt's print dialog (all three through the PDF module, opened the
// first time something is printed), a save dialog for "Compartir", and the
// desktop's handler for opening a file.
#pragma once

#include "core/folders.h"
#include "core/print_platform.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;
class UrlOpener;

class QtPrintPlatform : public PrintPlatform {
public:
    // Dialogs open over `parent` (none: over the active window). Files are opened
    // through `opener` (the desktop's when none is given); the save dialog
    // starts in `folders` (the system's by default).
    explicit QtPrintPlatform(
        QWidget *parent = nullptr, std::shared_ptr<UrlOpener> opener = nullptr, Folders folders = Folders::system());
    ~QtPrintPlatform() override;

    QCoro::Task<QList<SystemPrinter>> listPrinters() override;
    QCoro::Task<bool> printPdf(QByteArray pdf, QString printerName, QString jobName) override;
    QCoro::Task<bool> showPrintDialog(QByteArray pdf, QString jobName, QString title = QString()) override;
    QCoro::Task<ShareOutcome> share(QByteArray bytes, QString fileName, QString mimeType) override;
    QCoro::Task<bool> openFile(QString path) override;

    // Draws pages `from`..`to` (0-based, -1 = the last) of `pdf` onto
    // `printer`, each on a sheet of the page's own size. False when the
    // document cannot be read or the printer did not take every page.
    static bool printPdfTo(QPrinter &printer, const QByteArray &pdf, int from = 0, int to = -1);

    // Whether the system has a printer at all (Qt's list, by default).
    void setPrinterCheck(std::function<bool()> hasPrinters) { m_hasPrinters = std::move(hasPrinters); }

    // What the print dialog says around itself: without a printer, how to
    // print to a file; after a print to a file, where it went.
    static const QString noPrinterNotice;
    static QString savedToFileNotice(const QString &path);

private:
    QPointer<QWidget> m_parent;
    bool m_hasParent = false;
    std::shared_ptr<UrlOpener> m_opener;
    Folders m_folders;
    std::function<bool()> m_hasPrinters;
};
