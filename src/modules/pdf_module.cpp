// The PDF module (see pdf_module_api.h): QtPdf's page view for the
// previewer, and PDF pages drawn onto QtPrintSupport's printers. Built as a
// library of its own; it uses nothing of the program but the interface.
#include "modules/pdf_module_api.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>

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

class PageViewImpl : public QPdfView, public pdf_module::PageView {
public:
    explicit PageViewImpl(QWidget *parent)
        : QPdfView(parent)
        , m_document(new QPdfDocument(this))
    {
        setPageMode(QPdfView::PageMode::MultiPage);
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
        // A fitted-to-width page that only just needs a vertical scroll bar
        // makes the view show and hide it for ever (each toggle changes the
        // width, and so the page's height), starving the event loop: keep it.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setDocument(m_document);
    }

    ~PageViewImpl() override
    {
        // The document reads from the buffer until it is closed.
        setDocument(nullptr);
        m_document->close();
    }

    QWidget *widget() override { return this; }

    bool load(const QByteArray &pdf) override
    {
        m_document->close();
        QBuffer *old = m_buffer;
        m_bytes = pdf;
        m_buffer = new QBuffer(this);
        m_buffer->setData(m_bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_document->load(m_buffer);
        delete old;
        if (m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0) {
            setZoomMode(QPdfView::ZoomMode::FitToWidth);
            pageNavigator()->jump(0, QPointF(), 0);
            return true;
        }
        m_document->close();
        return false;
    }

    void unload() override { m_document->close(); }
    int pageCount() const override { return m_document->pageCount(); }
    int currentPage() const override { return pageNavigator()->currentPage(); }
    void goToPage(int page) override { pageNavigator()->jump(page, QPointF(), 0); }
    bool fitsWidth() const override { return zoomMode() == QPdfView::ZoomMode::FitToWidth; }
    void fitToWidth() override { setZoomMode(QPdfView::ZoomMode::FitToWidth); }
    double customZoom() const override { return zoomFactor(); }

    double shownZoom() const override
    {
        if (!fitsWidth())
            return zoomFactor();
        // In fit-to-width mode the view keeps no factor of its own; work out
        // the one it shows so that zooming goes on from what the user sees.
        const QSizeF page = m_document->pagePointSize(currentPage());
        const QMargins margins = documentMargins();
        const double available = viewport()->width() - margins.left() - margins.right();
        const double pageWidth = page.width() / 72.0 * logicalDpiX();
        if (pageWidth <= 0 || available <= 0)
            return 1.0;
        return available / pageWidth;
    }

    void setCustomZoom(double factor) override
    {
        setZoomMode(QPdfView::ZoomMode::Custom);
        setZoomFactor(factor);
    }

    void onChanges(std::function<void(int)> pageChanged, std::function<void()> zoomModeChanged) override
    {
        QObject::connect(pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, std::move(pageChanged));
        QObject::connect(this, &QPdfView::zoomModeChanged, this, [changed = std::move(zoomModeChanged)] { changed(); });
    }

private:
    QPdfDocument *m_document;
    QBuffer *m_buffer = nullptr;
    QByteArray m_bytes;
};

class PrintJobImpl : public pdf_module::PrintJob {
public:
    PrintJobImpl(const QByteArray &pdf, const QString &jobName)
        : m_loaded(pdf)
        , m_printer(QPrinter::HighResolution)
    {
        m_printer.setDocName(jobName);
        if (m_loaded.ready())
            m_printer.setPageLayout(layoutOfPage(m_loaded.document, 0));
    }

    bool ready() const override { return m_loaded.ready(); }
    int pageCount() const override { return m_loaded.document.pageCount(); }

    QDialog *makeDialog(QWidget *parent, const QString &title) override
    {
        const int pages = pageCount();
        auto *dialog = new QPrintDialog(&m_printer, parent);
        dialog->setWindowTitle(title);
        dialog->setMinMax(1, pages);
        dialog->setFromTo(1, pages);
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, pages > 1);
        return dialog;
    }

    bool printChosen() override
    {
        const int pages = pageCount();
        int from = 0;
        int to = pages - 1;
        if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
            from = std::clamp(m_printer.fromPage(), 1, pages) - 1;
            to = std::clamp(m_printer.toPage() > 0 ? m_printer.toPage() : pages, from + 1, pages) - 1;
        }
        return renderPages(m_loaded.document, m_printer, from, to);
    }

    QString outputFile() const override
    {
        return m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName() : QString();
    }

private:
    LoadedPdf m_loaded;
    QPrinter m_printer;
};

class ModuleImpl : public pdf_module::Module {
public:
    pdf_module::PageView *makePageView(QWidget *parent) override { return new PageViewImpl(parent); }

    QList<pdf_module::Printer> printers() override
    {
        QList<pdf_module::Printer> printers;
        for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
            printers.append(
                { info.printerName(), info.isDefault(), info.location(), info.description(), info.makeAndModel() });
        return printers;
    }

    bool print(const QByteArray &pdf, const QString &printerName, const QString &jobName) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (printerName.isEmpty() || info.isNull())
            return false;
        LoadedPdf loaded(pdf);
        if (!loaded.ready())
            return false;
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(jobName);
        return renderPages(loaded.document, printer, 0, loaded.document.pageCount() - 1);
    }

    bool printTo(QPrinter &printer, const QByteArray &pdf, int from, int to) override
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

    std::unique_ptr<pdf_module::PrintJob> makeJob(const QByteArray &pdf, const QString &jobName) override
    {
        return std::make_unique<PrintJobImpl>(pdf, jobName);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT pdf_module::Module *marva_pdf_module()
{
    static ModuleImpl module;
    return &module;
}
