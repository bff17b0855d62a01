#include "ui/qt_print_platform.h"

#include "core/url_opener.h"
#include "data/app_error.h"
#include "ui/desktop_url_opener.h"
#include "ui/dialog_wait.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include <algorithm>

namespace {

// Pages are drawn as pictures: more than this gains nothing on paper and
// makes a letter page's image needlessly large.
constexpr int kMaxRenderDpi = 300;

// A loaded document over its own copy of the bytes; the buffer outlives the
// document's use of it.
struct LoadedPdf {
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;

    explicit LoadedPdf(const QByteArray &pdf)
        : bytes(pdf)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    ~LoadedPdf() { document.close(); }

    bool ready() const { return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0; }
};

QPageLayout layoutOfPage(const QPdfDocument &document, int page)
{
    const QSizeF points = document.pagePointSize(page);
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0));
}

// Draws pages `from`..`to` (0-based) each on a sheet of its own size; true
// when the printer took every page.
bool renderPages(QPdfDocument &document, QPrinter &printer, int from, int to)
{
    printer.setFullPage(true);
    printer.setPageLayout(layoutOfPage(document, from));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = std::min(printer.resolution(), kMaxRenderDpi);
    for (int page = from; page <= to; ++page) {
        if (page > from) {
            // The next sheet takes this page's size before it is started.
            printer.setPageLayout(layoutOfPage(document, page));
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
        }
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels((points * dpi / 72.0).toSize());
        if (pixels.isEmpty())
            continue;
        const QImage image = document.render(page, pixels);
        const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
        painter.drawImage(QRectF(QPointF(0, 0), sheet.size()), image);
    }
    const bool ended = painter.end();
    return ended && printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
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
    LoadedPdf loaded(pdf);
    if (!loaded.ready())
        return false;
    const int last = loaded.document.pageCount() - 1;
    if (to < 0 || to > last)
        to = last;
    from = std::clamp(from, 0, to);
    return renderPages(loaded.document, printer, from, to);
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
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        SystemPrinter printer;
        printer.name = info.printerName();
        printer.isDefault = info.isDefault();
        printer.location = info.location();
        printer.description = info.description();
        printer.model = info.makeAndModel();
        printers.append(printer);
    }
    co_return printers;
}

QCoro::Task<bool> QtPrintPlatform::printPdf(QByteArray pdf, QString printerName, QString jobName)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || info.isNull())
        co_return false;
    LoadedPdf loaded(pdf);
    if (!loaded.ready())
        co_return false;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    const bool printed = renderPages(loaded.document, printer, 0, loaded.document.pageCount() - 1);
    co_return printed;
}

QCoro::Task<bool> QtPrintPlatform::showPrintDialog(QByteArray pdf, QString jobName, QString title)
{
    // This object may be gone once the dialog answers: nothing of it is read
    // after the wait.
    const QPointer<QWidget> parent = m_parent;
    const bool hasParent = m_hasParent;
    LoadedPdf loaded(pdf);
    if (!loaded.ready())
        throw PlainError(QStringLiteral("No se pudo leer el documento PDF"));
    // A screen that closed while the document was built gets no dialog.
    if (hasParent && !parent)
        co_return false;
    const int pages = loaded.document.pageCount();
    const bool hasPrinters = m_hasPrinters ? m_hasPrinters() : !QPrinterInfo::availablePrinters().isEmpty();
    // Without a printer the dialog offers only a file: say so, rather than
    // show an empty list of printers.
    if (!hasPrinters)
        ToastService::show(dialogParent(parent), noPrinterNotice);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageLayout(layoutOfPage(loaded.document, 0));
    // Watched: a parent closing under the open dialog deletes it.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, dialogParent(parent));
    dialog->setWindowTitle(title.isEmpty() ? jobName : title);
    dialog->setMinMax(1, pages);
    dialog->setFromTo(1, pages);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, pages > 1);
    const int result = co_await openAndWait(dialog.data());
    if (!dialog)
        co_return false;
    delete dialog.data();
    if (result != QDialog::Accepted)
        co_return false;

    int from = 0;
    int to = pages - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, pages) - 1;
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : pages, from + 1, pages) - 1;
    }
    const bool printed = renderPages(loaded.document, printer, from, to);
    if (printed && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        ToastService::show(
            dialogParent(parent), savedToFileNotice(printer.outputFileName()), ToastFlags { false, true });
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
