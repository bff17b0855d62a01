/*
 * Decides where a sale ticket goes and what the user reads about it, without touching a printer or
 * a socket. resolvePrinter turns the saved settings and the system's printer list into at most one
 * printer, and posRoute turns that result into a route by reading the printer's name. The network
 * dialog goes round both: networkTarget makes an address straight from its two text fields.
 * Nothing here keeps state between calls.
 */
#include "documents/print_dispatch.h"

#include <array>

namespace print_dispatch {

namespace {

    // Office words are tried first: a name holding one is never a receipt
    // printer, even when it also holds a thermal word ("POS LaserJet").
    constexpr std::array<const char *, 19> officeWords { "l380", "l3110", "l3210", "l3250", "l4260", "ecotank",
        "laserjet", "deskjet", "officejet", "smart tank", "pixma", "inktank", "ink tank", "canon", "xerox", "brother",
        "mfc-", "dcp-", "epson l" };

    // Both lists are searched as substrings of a lower-cased name, so an entry with a capital
    // letter would never match.
    constexpr std::array<const char *, 17> thermalWords { "thermal", "receipt", "ticket", "pos", "epson tm", "tm-t",
        "tm-u", "3nstar", "xprinter", "bixolon", "sunmi", "gainscha", "rongta", "zjiang", "star", "xp-", "gp-" };

    template<std::size_t N> bool containsAny(const QString &name, const std::array<const char *, N> &words)
    {
        for (const char *word : words) {
            if (name.contains(QLatin1String(word)))
                return true;
        }
        return false;
    }

} // namespace

std::optional<SystemPrinter> byName(const QList<SystemPrinter> &printers, const QString &wanted)
{
    const QString key = wanted.trimmed().toLower();
    // QString::contains is true for an empty text, so without this exit a blank setting would pick
    // the first printer.
    if (key.isEmpty())
        return std::nullopt;
    for (const SystemPrinter &printer : printers) {
        const QString name = printer.name.toLower();
        if (name == key || name.contains(key))
            return printer;
    }
    return std::nullopt;
}

std::optional<SystemPrinter> resolvePrinter(const PrinterSettings &settings, const QList<SystemPrinter> &printers)
{
    if (printers.isEmpty())
        return std::nullopt;
    // With the default switched off, a name that matches nothing gives no printer at all: the
    // default is not tried, and posRoute then answers PdfNoPrinter.
    if (!settings.useDefault)
        return byName(printers, settings.printerName);
    for (const SystemPrinter &printer : printers) {
        if (printer.isDefault)
            return printer;
    }
    if (auto named = byName(printers, settings.printerName))
        return named;
    // first() needs a list with entries, which the isEmpty test at the top guarantees.
    return printers.first();
}

bool looksLikeThermalPrinter(const QString &printerName)
{
    const QString name = printerName.trimmed().toLower();
    if (name.isEmpty())
        return false;
    // "Epson L3250" stops here on "l3250", while "Epson TM-T20" holds no office word and goes on
    // to match "epson tm".
    if (containsAny(name, officeWords))
        return false;
    return containsAny(name, thermalWords);
}

PosRoute posRoute(const std::optional<SystemPrinter> &printer)
{
    if (!printer)
        return PosRoute::PdfNoPrinter;
    // A name found in neither list takes the PDF way, so raw bytes go only to a printer whose name
    // matched a thermal word.
    return looksLikeThermalPrinter(printer->name) ? PosRoute::Raw : PosRoute::PdfOffice;
}

NetworkTarget networkTarget(const QString &ipText, const QString &portText)
{
    NetworkTarget target;
    target.host = ipText.trimmed();
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    // An empty text or "abc" gives 9100. The range is not checked here: "70000" passes as 70000
    // and sendEscPosBytesToNetworkPrinter refuses it.
    target.port = ok ? port : 9100;
    return target;
}

QString posJobTitle(const QString &ventaId)
{
    return QStringLiteral("Factura POS #") + ventaId;
}

QString kitchenJobTitle(const QString &ventaId)
{
    return QStringLiteral("Ticket Cocina #") + ventaId;
}

namespace msg {

    QString posSent(const QString &printerName)
    {
        return QStringLiteral("Ticket POS enviado: ") + printerName;
    }

    QString officePrinter(const QString &printerName)
    {
        return QStringLiteral("La impresora ") + printerName
            + QStringLiteral(
                " parece ser de oficina y no térmica ESC/POS. Se usará la impresión PDF del ticket para que "
                "salga igual a la vista previa.");
    }

    QString pdfSent(const QString &printerName)
    {
        return QStringLiteral("Enviado a impresora: ") + printerName;
    }

    QString pdfFailed()
    {
        return QStringLiteral("No se pudo imprimir");
    }

    QString directFailed(const QString &error)
    {
        return QStringLiteral("Impresión directa falló: ") + error;
    }

    QString kitchenSent(const QString &printerName)
    {
        return QStringLiteral("Ticket de cocina enviado: ") + printerName;
    }

    QString kitchenPdfFailed()
    {
        return QStringLiteral("No se pudo imprimir el ticket de cocina");
    }

    QString kitchenReprintFailed(const QString &error)
    {
        return kitchenPdfFailed() + QStringLiteral(": ") + error;
    }

    QString noKitchenItems()
    {
        return QStringLiteral("Esta venta no tiene productos para cocina.");
    }

    QString autoKitchenFailed(const QString &error)
    {
        return QStringLiteral("La factura se imprimió, pero el ticket de cocina falló: ") + error;
    }

    QString networkSent()
    {
        return QStringLiteral("Ticket enviado");
    }

    QString networkKitchenFailed(const QString &error)
    {
        return QStringLiteral("La factura salió, pero el ticket de cocina falló: ") + error;
    }

    QString networkFailed(const QString &error)
    {
        return QStringLiteral("Error ESC/POS: ") + error;
    }

} // namespace msg

} // namespace print_dispatch
