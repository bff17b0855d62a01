// The invoice view's printing: the POS ticket (raw to a receipt printer, else
// the preview PDF), the kitchen ticket, the network ESC/POS ticket and the
// 75 mm PDF shared as a file. A flow works on a copy of what the view showed
// when the action started and never reaches back into the view: it returns
// what the user is to be told, in order, and leaves the print dialog, when one
// is due, to the view, so that the messages are up before the dialog opens and
// no dialog opens for a view that was closed.
#pragma once

#include "core/preferences.h"
#include "data/json.h"
#include "documents/escpos_line.h"
#include "documents/print_dispatch.h"
#include "services/document_print_options_service.h"
#include "services/printer_settings_service.h"
#include "ui/toast_service.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class PrintPlatform;

// The two ways a raw ticket leaves the program; the screen is handed them so
// that tests can put a loopback printer or a recording queue behind them.
struct FacturaTransports {
    // TCP to a network thermal printer; fails with the connection's error.
    std::function<QCoro::Task<void>(QString host, int port, QByteArray bytes)> network;
    // A raw job in the system print queue ("lp"); fails with the queue's error.
    std::function<QCoro::Task<void>(QByteArray bytes, QString jobTitle, QString printerName)> queue;

    static FacturaTransports system();
};

namespace factura_print {

// The sale as the view holds it and the documents made from it.
struct Documents {
    Json venta;
    Json empresa;
    DocumentPrintOptions options;

    bool hasKitchenItems() const;
    // The automatic kitchen ticket applies: it is the preview's second page.
    bool includeKitchenTicketInPrintPreview() const;
    EscPosLines saleTicketLines() const;
    EscPosLines kitchenTicketLines() const;
    QByteArray printPreviewPdf() const;
    QByteArray kitchenTicketPdf() const;
    // The ESC/POS streams; the sale's opens the cash drawer when paid in cash.
    QByteArray saleTicketBytes(bool autoCut, int feedLines) const;
    QByteArray kitchenTicketBytes(bool autoCut, int feedLines) const;
};

using LogoLoader = std::function<QCoro::Task<std::optional<QImage>>(Json empresa)>;

// The 75 mm PDF ticket, with the company logo when a loader is given.
QCoro::Task<QByteArray> buildPdf(Documents documents, LogoLoader loadLogo);

// The job name of every PDF the view prints.
QString pdfJobName();

struct Notice {
    QString text;
    ToastKind kind = ToastKind::Plain;
};

// What a print flow works from.
struct Job {
    qint64 ventaId = 0;
    Documents documents;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<PrintPlatform> platform;
    FacturaTransports transports;
    // Tells a notice at once, while the flow goes on (the office-printer
    // notice is to be read before the print starts); the view guards it.
    // Without it the notice goes into the report like every other.
    std::function<void(const Notice &)> tellNow;
};

// The print dialog a flow ends in; `failureText` words the dialog's failure.
struct DialogStep {
    QByteArray pdf;
    QString jobName;
    std::function<QString(const QString &reason)> failureText;
    QString title; // the dialog's, the document's name ("Ticket de venta #412")
};

struct Report {
    QList<Notice> notices;
    std::optional<DialogStep> dialog;

    void tell(const QString &text, ToastKind kind) { notices.append({ text, kind }); }
    void append(Report later);
};

// "Imprimir POS". Raises only when the printer settings cannot be read or
// the preview PDF cannot be made.
QCoro::Task<Report> printPos(Job job);
// "Reimprimir ticket cocina"; a failure is told in the report.
QCoro::Task<Report> reprintKitchenTicket(Job job);
// "Imprimir ESC/POS" to `target` (whose host is not empty), then the kitchen
// ticket when the automatic one applies; a failure is told in the report.
QCoro::Task<Report> printEscPos(Job job, PrinterSettings settings, print_dispatch::NetworkTarget target);
// "Compartir PDF": the 75 mm PDF written as "factura_<id>.pdf" in `folder`;
// its path. Raises when it cannot be built or written.
QCoro::Task<QString> writeSharedPdf(Job job, LogoLoader loadLogo, QString folder);
// Opens the written file with the desktop's viewer; the platform is held
// until it has answered.
QCoro::Task<bool> openFile(std::shared_ptr<PrintPlatform> platform, QString path);

// The stored options and printer settings, read through a service that
// lives as long as the read.
QCoro::Task<DocumentPrintOptions> loadPrintOptions(std::shared_ptr<Preferences> prefs);
QCoro::Task<void> savePrintOptions(std::shared_ptr<Preferences> prefs, DocumentPrintOptions options);
QCoro::Task<PrinterSettings> loadPrinterSettings(std::shared_ptr<Preferences> prefs);

} // namespace factura_print
