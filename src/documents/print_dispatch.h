// How a printed sale ticket finds its way out: which of the system's printers
// is used, whether that printer gets the raw ESC/POS stream or the PDF of the
// preview, the one-time network address, and the texts the user is told.
// Pure decisions, so that every rule is proved without a printer.
#pragma once

#include "core/print_platform.h"
#include "services/printer_settings_service.h"

#include <QList>
#include <QString>

#include <optional>

namespace print_dispatch {

// The first printer, in list order, whose lower-case name equals or
// contains `wanted` (trimmed, lower-cased); none for an empty name.
std::optional<SystemPrinter> byName(const QList<SystemPrinter> &printers, const QString &wanted);

// The system printer to print on: none without printers; with
// "printer.win.useDefault" off the one named "printer.win.name"; with it on
// the default printer, else the named one, else the first of the list.
std::optional<SystemPrinter> resolvePrinter(const PrinterSettings &settings, const QList<SystemPrinter> &printers);

// A printer whose name reads like a receipt printer's. An office word in the
// name always wins over a thermal word.
bool looksLikeThermalPrinter(const QString &printerName);

// What "Imprimir POS" does with the resolved printer.
enum class PosRoute {
    Raw, // the ESC/POS stream as a raw queue job
    PdfOffice, // the preview PDF, after telling the user why
    PdfNoPrinter, // the preview PDF through the print dialog, no message
};
PosRoute posRoute(const std::optional<SystemPrinter> &printer);

// The address of the one-time network dialog: the IP trimmed, the port read
// as a whole number (9100 when it does not read). An empty IP means "stop".
struct NetworkTarget {
    QString host;
    int port = 9100;
};
NetworkTarget networkTarget(const QString &ipText, const QString &portText);

// Job titles of the raw queue jobs.
QString posJobTitle(const QString &ventaId);
QString kitchenJobTitle(const QString &ventaId);

// The texts the print actions show.
namespace msg {
    QString posSent(const QString &printerName); // "Ticket POS enviado: " + name
    QString officePrinter(const QString &printerName); // the neutral PDF notice
    QString pdfSent(const QString &printerName); // "Enviado a impresora: " + name
    QString pdfFailed(); // "No se pudo imprimir"
    QString directFailed(const QString &error); // "Impresión directa falló: " + error
    QString kitchenSent(const QString &printerName); // "Ticket de cocina enviado: " + name
    QString kitchenPdfFailed(); // "No se pudo imprimir el ticket de cocina"
    QString kitchenReprintFailed(const QString &error); // the same, with the reason
    QString noKitchenItems(); // "Esta venta no tiene productos para cocina."
    QString autoKitchenFailed(const QString &error); // after a queue/PDF invoice
    QString networkSent(); // "Ticket enviado"
    QString networkKitchenFailed(const QString &error); // after a network invoice
    QString networkFailed(const QString &error); // "Error ESC/POS: " + error
} // namespace msg

} // namespace print_dispatch
