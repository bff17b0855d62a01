#include "ui/qt_print_platform.h"

#include "core/module_loader.h"
#include "core/url_opener.h"
#include "data/app_error.h"
#include "modules/pdf_module_api.h"
#include "ui/desktop_url_opener.h"
#include "ui/dialog_wait.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// QtPdf and QtPrintSupport are reached through the PDF module, opened the
// first time something is printed.
pdf_module::Module &pdfModule()
{
    return *module_loader::open<pdf_module::Entry>(QStringLiteral("marva_pdf"), pdf_module::entryPoint)();
}

// A dialog opened with open() is modal to its parent's window only: without
// a parent of its own it goes over the active window, which it then blocks.
QWidget *dialogParent(QWidget *given)
{
    return given ? given : QApplication::activeWindow();
}

} // namespace

bool QtPrintPlatform::printPdfTo(QPrinter &printer, const QByteArray &pdf, int from, int to)
{
    return pdfModule().printTo(printer, pdf, from, to);
}

QtPrintPlatform::QtPrintPlatform(QWidget *parent, std::shared_ptr<UrlOpener> opener, Folders folders)
    : m_parent(parent)
    , m_hasParent(parent != nullptr)
    , m_opener(std::move(opener))
    , m_folders(std::move(folders))
{
    if (!m_opener)
        m_opener = std::make_shared<DesktopUrlOpener>();
}

QtPrintPlatform::~QtPrintPlatform() = default;

const QString QtPrintPlatform::noPrinterNotice = QStringLiteral(
    "No hay impresoras instaladas. Para guardar el documento elija \"Imprimir en archivo (PDF)\" en el diálogo.");

QString QtPrintPlatform::savedToFileNotice(const QString &path)
{
    return QStringLiteral("Documento guardado en: ") + path;
}

QCoro::Task<QList<SystemPrinter>> QtPrintPlatform::listPrinters()
{
    QList<SystemPrinter> printers;
    for (const pdf_module::Printer &info : pdfModule().printers()) {
        SystemPrinter printer;
        printer.name = info.name;
        printer.isDefault = info.isDefault;
        printer.location = info.location;
        printer.description = info.description;
        printer.model = info.model;
        printers.append(printer);
    }
    co_return printers;
}

QCoro::Task<bool> QtPrintPlatform::printPdf(QByteArray pdf, QString printerName, QString jobName)
{
    const bool printed = pdfModule().print(pdf, printerName, jobName);
    co_return printed;
}

QCoro::Task<bool> QtPrintPlatform::showPrintDialog(QByteArray pdf, QString jobName, QString title)
{
    // This object may be gone once the dialog answers: nothing of it is read
    // after the wait.
    const QPointer<QWidget> parent = m_parent;
    const bool hasParent = m_hasParent;
    pdf_module::Module &module = pdfModule();
    // Held by this frame until the printing is done: the dialog prints onto its printer.
    const std::unique_ptr<pdf_module::PrintJob> job = module.makeJob(pdf, jobName);
    if (!job->ready())
        throw PlainError(QStringLiteral("No se pudo leer el documento PDF"));
    // A screen that closed while the document was built gets no dialog.
    if (hasParent && !parent)
        co_return false;
    const bool hasPrinters = m_hasPrinters ? m_hasPrinters() : !module.printers().isEmpty();
    // Without a printer the dialog offers only a file: say so, rather than
    // show an empty list of printers.
    if (!hasPrinters)
        ToastService::show(dialogParent(parent), noPrinterNotice);

    // Watched: a parent closing under the open dialog deletes it.
    QPointer<QDialog> dialog = job->makeDialog(dialogParent(parent), title.isEmpty() ? jobName : title);
    const int result = co_await openAndWait(dialog.data());
    if (!dialog)
        co_return false;
    delete dialog.data();
    if (result != QDialog::Accepted)
        co_return false;

    const bool printed = job->printChosen();
    if (printed && !job->outputFile().isEmpty())
        ToastService::show(dialogParent(parent), savedToFileNotice(job->outputFile()), ToastFlags { false, true });
    co_return printed;
}

QCoro::Task<ShareOutcome> QtPrintPlatform::share(QByteArray bytes, QString fileName, QString mimeType)
{
    const QPointer<QWidget> parent = m_parent;
    if (m_hasParent && !parent)
        co_return ShareOutcome {};
    const QString suggested = suggestedSharePath(m_folders, fileName);
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(parent), QStringLiteral("Guardar archivo"), suggested);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (type.isValid()) {
        dialog->setMimeTypeFilters({ type.name(), QStringLiteral("application/octet-stream") });
        dialog->setDefaultSuffix(type.preferredSuffix());
    }
    dialog->selectFile(suggested);
    const int result = co_await openAndWait(dialog.data());
    if (!dialog)
        co_return ShareOutcome {};
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return ShareOutcome {};

    const QString path = chosen.first();
    writeWholeFile(path, bytes);
    co_return ShareOutcome { path };
}

QCoro::Task<bool> QtPrintPlatform::openFile(QString path)
{
    const std::shared_ptr<UrlOpener> opener = m_opener;
    const bool opened = co_await opener->open(QUrl::fromLocalFile(path));
    co_return opened;
}
