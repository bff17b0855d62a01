/*
 * Runs the invoice's print flows as coroutines that take their data by value and gather notices,
 * and at times a pending print dialog, in a Report. Documents renders the sale as text lines, raw
 * bytes or PDF, and the flows choose how those leave. printPos and the kitchen ticket first load
 * the settings and resolve a printer, then queue raw bytes or go to printPdfSmart, which prints
 * directly or asks for the dialog. printEscPos skips that search and sends to the network target
 * it is given. The remaining functions write and open the shared PDF and load or save settings.
 */
#include "screens/ventas/factura_print.h"

#include "core/print_platform.h"
#include "data/app_error.h"
#include "documents/escpos_preview_pdf.h"
#include "documents/escpos_stream.h"
#include "documents/escpos_ticket.h"
#include "documents/kitchen_ticket.h"
#include "documents/macos_raw_printer_service.h"
#include "documents/raw_printer_network.h"
#include "documents/sale_presentation.h"
#include "documents/ticket_pdf.h"

#include <QDir>

#include <exception>
#include <utility>

FacturaTransports FacturaTransports::system()
{
    FacturaTransports t;
    // These lambdas are not coroutines: each moves its arguments into the call and returns the
    // resulting task.
    t.network = [](QString host, int port, QByteArray bytes) -> QCoro::Task<void> {
        return sendEscPosBytesToNetworkPrinter(std::move(host), port, std::move(bytes));
    };
    t.queue = [](QByteArray bytes, QString title, QString printer) -> QCoro::Task<void> {
        return MacosRawPrinterService::printUsbBytes(std::move(bytes), std::move(title), std::move(printer));
    };
    return t;
}

namespace factura_print {

namespace {

    QString currentFailure()
    {
        // Must be called inside a catch block; outside one there is no current exception to
        // describe.
        return printedText(std::current_exception());
    }

    QString asIs(const QString &reason)
    {
        // The dialog failure wording for the sale ticket, which shows the reason without adding to
        // it.
        return reason;
    }

    // Where the POS and kitchen tickets go.
    struct Target {
        PrinterSettings settings;
        std::optional<SystemPrinter> printer;
    };

    QCoro::Task<std::optional<SystemPrinter>> resolvePrinter(
        std::shared_ptr<Preferences> prefs, std::shared_ptr<PrintPlatform> platform)
    {
        // The shared pointers are taken by value, so the coroutine frame keeps both objects alive
        // across the two waits.
        const PrinterSettings settings = co_await loadPrinterSettings(prefs);
        const QList<SystemPrinter> printers = co_await platform->listPrinters();
        co_return print_dispatch::resolvePrinter(settings, printers);
    }

    // What both tickets start from: the stored settings (which raise when
    // unreadable) and the resolved printer (an unreadable list is none).
    QCoro::Task<Target> findTarget(std::shared_ptr<Preferences> prefs, std::shared_ptr<PrintPlatform> platform)
    {
        Target target;
        // Outside the try on purpose: unreadable settings must end the flow, while a failure to
        // find a printer must not. resolvePrinter reads the settings again for its own use.
        target.settings = co_await loadPrinterSettings(prefs);
        try {
            target.printer = co_await resolvePrinter(prefs, platform);
        } catch (...) {
            // As no printer: the PDF path says why when it fails in turn.
        }
        co_return target;
    }

    enum class Ticket { Sale, Kitchen };

    // The PDF path of both tickets: straight to the resolved printer, else
    // through the print dialog. Only the sale ticket tells why a direct print
    // failed; a silent kitchen ticket tells nothing of its own.
    QCoro::Task<Report> printPdfSmart(Ticket ticket, QByteArray pdf, bool silent, std::shared_ptr<Preferences> prefs,
        std::shared_ptr<PrintPlatform> platform, std::function<QString(const QString &)> dialogFailure, qint64 ventaId)
    {
        // There are three endings. A printer that accepts or declines the job ends the flow here,
        // with no dialog. An exception, from finding the printer or from printing, goes on to the
        // dialog. So does having no printer at all.
        Report report;
        try {
            if (const std::optional<SystemPrinter> printer = co_await resolvePrinter(prefs, platform)) {
                const bool printed = co_await platform->printPdf(pdf, printer->name, pdfJobName());
                // Silent covers a declined job too: the report then comes back empty, with neither
                // a notice nor a dialog.
                if (!silent) {
                    if (printed)
                        report.tell(ticket == Ticket::Sale ? print_dispatch::msg::pdfSent(printer->name)
                                                           : print_dispatch::msg::kitchenSent(printer->name),
                            ToastKind::Success);
                    else
                        report.tell(ticket == Ticket::Sale ? print_dispatch::msg::pdfFailed()
                                                           : print_dispatch::msg::kitchenPdfFailed(),
                            ToastKind::Error);
                }
                co_return report;
            }
        } catch (...) {
            if (ticket == Ticket::Sale)
                report.tell(print_dispatch::msg::directFailed(currentFailure()), ToastKind::Error);
        }
        // The dialog is only described here; it opens once the caller has the report, after the
        // notices. The failure wording travels with it, since this coroutine has ended by then.
        report.dialog = DialogStep { pdf, pdfJobName(), std::move(dialogFailure),
            (ticket == Ticket::Sale ? QStringLiteral("Ticket de venta #") : QStringLiteral("Ticket de cocina #"))
                + QString::number(ventaId) };
        co_return report;
    }

    // The kitchen ticket: raw to a receipt printer, else its PDF. Raises when
    // the settings cannot be read or the raw job is refused.
    QCoro::Task<Report> printKitchenTicket(Job job, bool silent, std::function<QString(const QString &)> failure)
    {
        Report report;
        // Checked before the settings are read, so a sale with nothing for the kitchen never fails
        // because of the printer.
        if (!job.documents.hasKitchenItems()) {
            if (!silent)
                report.tell(print_dispatch::msg::noKitchenItems(), ToastKind::Error);
            co_return report;
        }
        const Target target = co_await findTarget(job.prefs, job.platform);
        // Once this branch is taken there is no PDF fallback: a refused raw job raises out of this
        // function, and kitchenTicketTold turns it into a notice. printPos treats its own raw job
        // differently and falls back.
        if (target.printer && print_dispatch::looksLikeThermalPrinter(target.printer->name)) {
            const QByteArray bytes
                = job.documents.kitchenTicketBytes(target.settings.autoCut, target.settings.feedLines);
            co_await job.transports.queue(
                bytes, print_dispatch::kitchenJobTitle(QString::number(job.ventaId)), target.printer->name);
            if (!silent)
                report.tell(print_dispatch::msg::kitchenSent(target.printer->name), ToastKind::Success);
            co_return report;
        }
        co_return co_await printPdfSmart(Ticket::Kitchen, job.documents.kitchenTicketPdf(), silent, job.prefs,
            job.platform, std::move(failure), job.ventaId);
    }

    // The kitchen ticket with its failure told as `failure` words it.
    QCoro::Task<Report> kitchenTicketTold(Job job, bool silent, std::function<QString(const QString &)> failure)
    {
        QString reason;
        try {
            // The job can be moved because it is not needed again, but the wording is copied since
            // the failure path below still calls it.
            co_return co_await printKitchenTicket(std::move(job), silent, failure);
        } catch (...) {
            reason = currentFailure();
        }
        // A fresh report, so a failed attempt yields just the one error notice.
        Report report;
        report.tell(failure(reason), ToastKind::Error);
        co_return report;
    }

} // namespace

// ---------------------------------------------------------------------------
// Documents

bool Documents::hasKitchenItems() const
{
    // The type is tested first, so a sale that is not a JSON object counts as having no kitchen
    // items and never reaches the helper.
    return venta.is_object() && venta_doc::hasKitchenItems(venta);
}

bool Documents::includeKitchenTicketInPrintPreview() const
{
    return venta.is_object() && venta_doc::includeKitchenTicketInPrintPreview(venta, options);
}

EscPosLines Documents::saleTicketLines() const
{
    return venta_doc::buildEscPosPreviewLines(venta, empresa, options);
}

EscPosLines Documents::kitchenTicketLines() const
{
    return venta_doc::buildKitchenEscPosPreviewLines(venta);
}

QByteArray Documents::printPreviewPdf() const
{
    // The sale ticket goes first, so the kitchen ticket, when it applies, is the second document.
    QList<EscPosLines> tickets { saleTicketLines() };
    if (includeKitchenTicketInPrintPreview())
        tickets.append(kitchenTicketLines());
    return escpos_preview::buildEscPosMultiDocumentPdf(tickets);
}

QByteArray Documents::kitchenTicketPdf() const
{
    return escpos_preview::buildEscPosLinesPdf(kitchenTicketLines());
}

QByteArray Documents::saleTicketBytes(bool autoCut, int feedLines) const
{
    // Cash is judged from the sale's payments as displayed. The kitchen stream passes false
    // instead, so printing it does not open the drawer a second time.
    const bool drawer = escPosPaidInCash(venta_doc::pagosDisplay(venta));
    return buildEscPosBytesForLines(saleTicketLines(), autoCut, feedLines, drawer);
}

QByteArray Documents::kitchenTicketBytes(bool autoCut, int feedLines) const
{
    return buildEscPosBytesForLines(kitchenTicketLines(), autoCut, feedLines, false);
}

QCoro::Task<QByteArray> buildPdf(Documents documents, LogoLoader loadLogo)
{
    // Stays empty when no loader is given, and the ticket is then built without a logo. An error
    // from the loader is not caught and reaches the caller.
    std::optional<QImage> logo;
    if (loadLogo)
        logo = co_await loadLogo(documents.empresa);
    co_return venta_doc::buildPdf(documents.venta, documents.empresa, documents.options, logo);
}

QString pdfJobName()
{
    return QStringLiteral("Document");
}

void Report::append(Report later)
{
    // Notices keep their order, the later ones last. A report holds one dialog, so a later one
    // replaces the earlier, while a later report without a dialog leaves the earlier one in place.
    notices.append(later.notices);
    if (later.dialog)
        dialog = std::move(later.dialog);
}

// ---------------------------------------------------------------------------
// Flows

QCoro::Task<Report> printPos(Job job)
{
    const Target target = co_await findTarget(job.prefs, job.platform);
    Report report;
    // The raw and office branches dereference target.printer, so posRoute may answer with those
    // routes only when a printer was resolved. Another route goes straight to the PDF below.
    const auto route = print_dispatch::posRoute(target.printer);
    if (route == print_dispatch::PosRoute::Raw) {
        // Set as the last step of the try, so it tells a queued ticket from a refused one. The
        // kitchen ticket is handled after the try: inside it, a kitchen error could send the sale
        // ticket out again as a PDF.
        bool sent = false;
        try {
            const QByteArray bytes = job.documents.saleTicketBytes(target.settings.autoCut, target.settings.feedLines);
            co_await job.transports.queue(
                bytes, print_dispatch::posJobTitle(QString::number(job.ventaId)), target.printer->name);
            sent = true;
        } catch (...) {
            // A refused raw job falls back to the PDF of the preview, silently.
        }
        if (sent) {
            report.tell(print_dispatch::msg::posSent(target.printer->name), ToastKind::Success);
            // Printed silently, so success adds no second notice, but an error is still told. The
            // kitchen ticket looks up its printer again and may end in a dialog, which append
            // carries over.
            if (job.documents.options.autoPrintKitchenTicket && job.documents.hasKitchenItems())
                report.append(co_await kitchenTicketTold(job, true, print_dispatch::msg::autoKitchenFailed));
            co_return report;
        }
    } else if (route == print_dispatch::PosRoute::PdfOffice) {
        // Said before the print: the toasts that follow replace it.
        const Notice notice { print_dispatch::msg::officePrinter(target.printer->name), ToastKind::Plain };
        if (job.tellNow)
            job.tellNow(notice);
        else
            report.tell(notice.text, notice.kind);
    }
    // The preview document already carries the kitchen ticket as its second
    // page whenever the automatic kitchen ticket applies, so no separate
    // kitchen job follows here: it would print the kitchen ticket twice.
    const QByteArray pdf = job.documents.printPreviewPdf();
    // Appended so that an office notice already in the report stays ahead of the result of the
    // print.
    report.append(co_await printPdfSmart(Ticket::Sale, pdf, false, job.prefs, job.platform, asIs, job.ventaId));
    co_return report;
}

QCoro::Task<Report> reprintKitchenTicket(Job job)
{
    // Not silent, so success and an absence of kitchen items are both told to the user who asked
    // for the ticket.
    return kitchenTicketTold(std::move(job), false, print_dispatch::msg::kitchenReprintFailed);
}

QCoro::Task<Report> printEscPos(Job job, PrinterSettings settings, print_dispatch::NetworkTarget target)
{
    Report report;
    // Separates the two outcomes: after a failed sale ticket the kitchen ticket is not attempted.
    bool sent = false;
    try {
        const QByteArray bytes = job.documents.saleTicketBytes(settings.autoCut, settings.feedLines);
        co_await job.transports.network(target.host, target.port, bytes);
        sent = true;
    } catch (...) {
        report.tell(print_dispatch::msg::networkFailed(currentFailure()), ToastKind::Error);
    }
    if (!sent)
        co_return report;
    report.tell(print_dispatch::msg::networkSent(), ToastKind::Success);
    if (!job.documents.options.autoPrintKitchenTicket || !job.documents.hasKitchenItems())
        co_return report;
    // Has its own try because the sale ticket is already out: a failure here adds an error after
    // the success notice and leaves that notice standing. A kitchen ticket that is sent adds no
    // notice.
    try {
        const QByteArray bytes = job.documents.kitchenTicketBytes(settings.autoCut, settings.feedLines);
        co_await job.transports.network(target.host, target.port, bytes);
    } catch (...) {
        report.tell(print_dispatch::msg::networkKitchenFailed(currentFailure()), ToastKind::Error);
    }
    co_return report;
}

QCoro::Task<QString> writeSharedPdf(Job job, LogoLoader loadLogo, QString folder)
{
    const QByteArray pdf = co_await buildPdf(job.documents, std::move(loadLogo));
    // The name comes from the route's integer id, never from the reply, so
    // no text of the backend chooses where the file goes.
    if (folder.isEmpty())
        throw PlainError(QStringLiteral("No hay carpeta temporal"));
    // The empty folder is refused above because QDir takes an empty path as the working directory,
    // and the file would land there. For sale 412 the name is "factura_412.pdf".
    const QString path
        = QDir(folder).filePath(QStringLiteral("factura_") + QString::number(job.ventaId) + QStringLiteral(".pdf"));
    writeWholeFile(path, pdf);
    co_return path;
}

QCoro::Task<bool> openFile(std::shared_ptr<PrintPlatform> platform, QString path)
{
    // Awaited here instead of returning the inner task, since a plain return would release this
    // function's shared pointer before the answer came.
    co_return co_await platform->openFile(std::move(path));
}

QCoro::Task<DocumentPrintOptions> loadPrintOptions(std::shared_ptr<Preferences> prefs)
{
    // The service is a local of the coroutine, so it stays alive until the awaited load has
    // finished.
    const DocumentPrintOptionsService service(std::move(prefs));
    co_return co_await service.load();
}

QCoro::Task<void> savePrintOptions(std::shared_ptr<Preferences> prefs, DocumentPrintOptions options)
{
    // Carries the options that save does not take as separate arguments. An option not copied here
    // would reach save with its default value, whatever the user had chosen.
    DocumentPrintOptionsExtra extra;
    extra.posTemplate = options.posTemplate;
    extra.printLogo = options.printLogo;
    extra.autoPrintKitchenTicket = options.autoPrintKitchenTicket;
    extra.mostrarPreciosConIsv = options.mostrarPreciosConIsv;
    DocumentPrintOptionsService service(std::move(prefs));
    // The first two arguments are both flags, so swapping them would still compile and would store
    // each under the other's meaning.
    co_await service.save(options.showCodigoBarra, options.showDescripcion, extra);
}

QCoro::Task<PrinterSettings> loadPrinterSettings(std::shared_ptr<Preferences> prefs)
{
    // Read anew on each call, so a flow started after a settings change works with the stored
    // values of that moment.
    const PrinterSettingsService service(std::move(prefs));
    co_return co_await service.load();
}

} // namespace factura_print
