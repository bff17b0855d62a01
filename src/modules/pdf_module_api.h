// What the program asks of its PDF module: the page view of the PDF
// previewer and the printing of PDF documents. The module is a library of
// its own (QtPdf, QtPdfWidgets and QtPrintSupport are linked into it alone),
// opened the first time a screen previews or prints, so that a start that
// never does either never loads them. Only Qt's own types cross this line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

namespace pdf_module {

// The pages of one document on screen, fitted to the width or at a zoom of
// its own; the widget is a child of the parent it was made for.
class PageView {
public:
    virtual ~PageView() = default;
    virtual QWidget *widget() = 0;
    // Shows `pdf` from its first page, fitted to the width; false (and
    // nothing shown) when it cannot be read or has no page.
    virtual bool load(const QByteArray &pdf) = 0;
    virtual void unload() = 0;
    virtual int pageCount() const = 0;
    virtual int currentPage() const = 0; // 0-based
    virtual void goToPage(int page) = 0;
    virtual bool fitsWidth() const = 0;
    virtual void fitToWidth() = 0;
    // The factor of the document's own size shown now, fitted or not.
    virtual double shownZoom() const = 0;
    // The zoom the view keeps outside fit-to-width.
    virtual double customZoom() const = 0;
    virtual void setCustomZoom(double factor) = 0;
    // Told of a change of page and of a change between fitted and not.
    virtual void onChanges(std::function<void(int page)> pageChanged, std::function<void()> zoomModeChanged) = 0;
};

struct Printer {
    QString name;
    bool isDefault = false;
    QString location;
    QString description;
    QString model;
};

// One document sent to the print dialog: made from the bytes, asked for the
// dialog, then printed as the dialog was answered.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // False when the bytes are no readable document with pages.
    virtual bool ready() const = 0;
    virtual int pageCount() const = 0;
    // The system's print dialog for this job, a child of `parent`.
    virtual QDialog *makeDialog(QWidget *parent, const QString &title) = 0;
    // After the dialog was accepted: the chosen pages on the chosen printer;
    // true when the printer took them all.
    virtual bool printChosen() = 0;
    // The file a print to a PDF file went to; empty otherwise.
    virtual QString outputFile() const = 0;
};

class Module {
public:
    virtual ~Module() = default;
    // Owned by the widget's parent, as the widget is.
    virtual PageView *makePageView(QWidget *parent) = 0;
    virtual QList<Printer> printers() = 0;
    // Every page on the named printer; false for a printer that is not
    // there, a document that cannot be read or a print that failed.
    virtual bool print(const QByteArray &pdf, const QString &printerName, const QString &jobName) = 0;
    // Pages `from`..`to` (0-based, -1 = the last) onto `printer`, each on a
    // sheet of the page's own size.
    virtual bool printTo(QPrinter &printer, const QByteArray &pdf, int from, int to) = 0;
    virtual std::unique_ptr<PrintJob> makeJob(const QByteArray &pdf, const QString &jobName) = 0;
};

// The module's one entry point, looked up by this name.
inline constexpr char entryPoint[] = "marva_pdf_module";
using Entry = Module *(*)();

} // namespace pdf_module
