// The invoice view's documents and printing: the ticket and PDF it builds,
// the POS, kitchen, ESC/POS and network prints, sharing the PDF, the route
// sheet, and the print options sheet (loading and showing is factura_screen.cpp).
#include "screens/ventas/factura_screen.h"

#include "core/auth_service.h"
#include "core/folders.h"
#include "core/print_platform.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "documents/print_options_text.h"
#include "screens/common/action_steps.h"
#include "screens/ventas/ajuste_pagos_dialog.h"
#include "screens/ventas/factura_corrections.h"
#include "screens/ventas/network_printer_dialog.h"
#include "screens/ventas/revertir_venta_dialog.h"
#include "services/ventas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/material_icons.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The network ticket, asking for the address first when none is stored.
QCoro::Task<factura_print::Report> networkTicket(
    QWidget *dialogParent, factura_print::Job job, PrinterSettings settings)
{
    // The stored address is trimmed first, so an IP made only of blanks counts as none and leads
    // to the question below.
    print_dispatch::NetworkTarget target { settings.ip.trimmed(), settings.port };
    if (target.host.isEmpty()) {
        // The stored port goes in as the dialog's starting value even though the IP is missing.
        const auto asked = co_await NetworkPrinterDialog::ask(dialogParent, settings.port);
        // Cancelling is not a failure: the empty report has no notices and no dialog, so
        // showReport puts nothing on screen.
        if (!asked)
            co_return factura_print::Report();
        // The answer replaces host and port together, because the user may have changed the port
        // as well. The settings themselves keep what was stored.
        target = *asked;
    }
    // The target already holds its own host and port, so the settings can be moved away here.
    co_return co_await factura_print::printEscPos(std::move(job), std::move(settings), std::move(target));
}

// The route sheet's PDF; the builder is held until it has answered.
QCoro::Task<QByteArray> buildRutaPdf(std::function<QCoro::Task<QByteArray>(qint64)> builder, qint64 ventaId)
{
    // Waiting here instead of handing back the builder's own task keeps the by-value parameter in
    // this coroutine's frame. If the builder is a lambda coroutine, its captures live in that
    // function object and have to outlast each of its suspensions.
    co_return co_await builder(ventaId);
}

// The failure text for prints whose error is shown as it stands; it fills the place where
// printRutaDelivery puts a function that adds a prefix.
QString noPrefix(const QString &reason)
{
    return reason;
}

} // namespace

// ---------------------------------------------------------------------------
// Documents

factura_print::Documents FacturaScreen::documents() const
{
    // Put together again on each call, so a document built after applyOptions follows the new
    // options without anything to invalidate.
    return factura_print::Documents { venta(), m_empresa, m_options };
}

bool FacturaScreen::hasKitchenItems() const
{
    // The sale is tested first: without one the answer is false and venta() is not called.
    return m_venta && documents().hasKitchenItems();
}

bool FacturaScreen::includeKitchenTicketInPrintPreview() const
{
    return m_venta && documents().includeKitchenTicketInPrintPreview();
}

EscPosLines FacturaScreen::saleTicketLines() const
{
    // There is no test for a sale here, unlike in the two questions above, so call it once a sale
    // is loaded.
    return documents().saleTicketLines();
}

EscPosLines FacturaScreen::kitchenTicketLines() const
{
    return documents().kitchenTicketLines();
}

QByteArray FacturaScreen::buildPrintPreviewPdf() const
{
    return documents().printPreviewPdf();
}

QByteArray FacturaScreen::buildKitchenTicketPdf() const
{
    return documents().kitchenTicketPdf();
}

QCoro::Task<QByteArray> FacturaScreen::buildPdf() const
{
    // The logo comes from a loader that is passed along, which is why this document is a task
    // while the tickets are returned directly.
    return factura_print::buildPdf(documents(), m_deps.loadLogo);
}

// Renews both previews from the current sale and options. The ticket is built at once on the
// calling thread; the full PDF follows through the preview loader, and previewsUpdated is emitted
// when that second part has answered.
QCoro::Task<void> FacturaScreen::refreshPreviews()
{
    if (!isLoaded())
        return action_steps::nothing();
    // A ticket that cannot be built shows its error in its own preview. Without the catch the
    // exception would leave this method and the PDF preview would not be started.
    try {
        m_printPreview->setPdf(buildPrintPreviewPdf());
    } catch (...) {
        m_printPreview->setError(printedText(std::current_exception()));
    }
    // The loading state is set before the loader starts, so that an answer, however quick,
    // replaces it and not the other way round.
    m_pdfPreview->showLoading();
    return m_previewLoader->run(buildPdf(), [this](Outcome<QByteArray> outcome) {
        if (outcome.ok())
            m_pdfPreview->setPdf(outcome.get());
        else
            m_pdfPreview->setError(printedText(outcome.error()));
        // Emitted after a failure too, so whoever waits for the signal is not left hanging by a
        // PDF that could not be built.
        emit previewsUpdated();
    });
}

// ---------------------------------------------------------------------------
// Printing

factura_print::Job FacturaScreen::printJob() const
{
    // The notice callback can be called after the view is closed. The QPointer turns null when the
    // view is destroyed, and a raw this would dangle. The const_cast is needed because showing a
    // toast takes a non-const widget.
    QPointer<FacturaScreen> self(const_cast<FacturaScreen *>(this));
    // The job carries the id, documents, preferences, platform and transports, so the print flow
    // works from these and does not reach back into the view for them.
    return factura_print::Job { m_ventaId, documents(), m_deps.prefs, m_deps.platform, m_deps.transports,
        [self](const factura_print::Notice &notice) {
            // A notice that arrives once the view is gone is dropped; the print itself goes on.
            if (self)
                ToastService::show(self, notice.text, notice.kind);
        } };
}

// Shows what a finished print flow left to tell, and starts the system print dialog when the
// report has one. The returned task is that dialog step; nullopt means nothing more is to be
// waited for.
std::optional<QCoro::Task<void>> FacturaScreen::showReport(factura_print::Report report)
{
    // Notices come before the dialog, so they are shown even when no dialog follows.
    for (const factura_print::Notice &notice : report.notices)
        ToastService::show(this, notice.text, notice.kind);
    if (!report.dialog)
        return std::nullopt;
    // Copied out because the callback runs after the local report has been destroyed.
    const auto failureText = report.dialog->failureText;
    return launchGuarded(this,
        action_steps::printDialog(m_deps.platform, std::move(report.dialog->pdf), std::move(report.dialog->jobName),
            std::move(report.dialog->title)),
        [this, failureText](Outcome<bool> outcome) {
            // Only a failure is told; the bool of a dialog that ended normally is not looked at.
            if (!outcome.ok())
                toast(failureText(printedText(outcome.error())), true);
        });
}

// Runs a print flow and then whatever its report asks for, as one task. failureText turns the
// reason of a failed flow into the toast's wording; a report's dialog has its own failureText for
// its step.
QCoro::Task<void> FacturaScreen::runPrint(
    QCoro::Task<factura_print::Report> flow, std::function<QString(const QString &)> failureText)
{
    // A slot shared with the callback: it is empty now and is filled when the flow has answered.
    // thenNext receives it together with the first step, which is how a step unknown at the start
    // still belongs to the returned task.
    const action_steps::Next next = action_steps::makeNext();
    auto first
        = launchGuarded(this, std::move(flow), [this, next, failureText](Outcome<factura_print::Report> outcome) {
              if (!outcome.ok()) {
                  toast(failureText(printedText(outcome.error())), true);
                  // The slot stays empty, so no second step follows a failed flow.
                  return;
              }
              *next = showReport(std::move(outcome.get()));
          });
    return action_steps::thenNext(std::move(first), next);
}

QCoro::Task<void> FacturaScreen::printPos()
{
    if (!isLoaded())
        return action_steps::nothing();
    return runPrint(factura_print::printPos(printJob()), noPrefix);
}

QCoro::Task<void> FacturaScreen::reprintKitchenTicket()
{
    if (!isLoaded())
        return action_steps::nothing();
    return runPrint(factura_print::reprintKitchenTicket(printJob()), noPrefix);
}

QCoro::Task<void> FacturaScreen::printEscPos()
{
    if (!isLoaded())
        return action_steps::nothing();
    // The settings decide whether the address is asked for, and that dialog
    // belongs to this view: it is opened from the callback, while the view lives.
    const action_steps::Next next = action_steps::makeNext();
    // Two steps: load the settings, then print with them. The second goes into the slot from the
    // callback, as in runPrint.
    auto first = launchGuarded(
        this, factura_print::loadPrinterSettings(m_deps.prefs), [this, next](Outcome<PrinterSettings> outcome) {
            if (!outcome.ok()) {
                toast(printedText(outcome.error()), true);
                // Without settings nothing is printed and no address is asked for.
                return;
            }
            *next = printNetworkTicket(outcome.get());
        });
    return action_steps::thenNext(std::move(first), next);
}

QCoro::Task<void> FacturaScreen::printNetworkTicket(PrinterSettings settings)
{
    // The view is the parent of the address dialog, so this has to be called while the view lives.
    // The job is put together here, after the settings have loaded, and takes the print options in
    // force at that moment.
    return runPrint(networkTicket(this, printJob(), std::move(settings)), noPrefix);
}

// Writes the invoice PDF into the documents folder and then asks the platform to open it. The
// toast names the path in both outcomes, so the user can find the file even when no viewer came
// up.
QCoro::Task<void> FacturaScreen::sharePdf()
{
    if (!m_venta)
        return action_steps::nothing();
    // Writing and opening share this prefix, so a failure in either step reads the same to the
    // user.
    const QString failurePrefix = QStringLiteral("Error al abrir PDF: ");
    // The file is written whatever happens to the view; the viewer opens only
    // while the view is there.
    const action_steps::Next next = action_steps::makeNext();
    auto write = launchGuarded(this, factura_print::writeSharedPdf(printJob(), m_deps.loadLogo, documentsFolder()),
        [this, next, failurePrefix](Outcome<QString> written) {
            if (!written.ok()) {
                failure_report::toastPrefixed(this, failurePrefix, written.error());
                return;
            }
            // Copied because the inner callback needs the path after this outcome is gone.
            const QString path = written.get();
            *next = launchGuarded(this, factura_print::openFile(m_deps.platform, path),
                [this, path, failurePrefix](Outcome<bool> opened) {
                    // Three endings: an error is told with the prefix, an answer of false says
                    // where the PDF was generated, and true says where it was saved.
                    if (!opened.ok())
                        failure_report::toastPrefixed(this, failurePrefix, opened.error());
                    else if (!opened.get())
                        toast(QStringLiteral("PDF generado en: ") + path, false, true);
                    else
                        toast(QStringLiteral("PDF guardado en: ") + path, false, true);
                });
        });
    return action_steps::thenNext(std::move(write), next);
}

// Builds the route sheet through the supplied builder and sends it to the system print dialog,
// using the same report path as the other prints.
QCoro::Task<void> FacturaScreen::printRutaDelivery()
{
    if (!isLoaded())
        return action_steps::nothing();
    // The builder is optional. Calling an empty std::function throws, so its absence is told here
    // before any step starts.
    if (!m_deps.rutaDeliveryPdf) {
        toast(QStringLiteral("La guía de ruta no está disponible"), true);
        return action_steps::nothing();
    }
    // Kept in one place because it serves twice: for a sheet that could not be built, and inside
    // the dialog step for one that could not be printed.
    const std::function<QString(const QString &)> failureText
        = [](const QString &reason) { return QStringLiteral("Error al imprimir la guía de ruta: ") + reason; };
    const action_steps::Next next = action_steps::makeNext();
    auto first = launchGuarded(
        this, buildRutaPdf(m_deps.rutaDeliveryPdf, m_ventaId), [this, next, failureText](Outcome<QByteArray> outcome) {
            if (!outcome.ok()) {
                toast(failureText(printedText(outcome.error())), true);
                return;
            }
            // A report with just a dialog and no notices lets showReport do the rest.
            factura_print::Report report;
            // The title carries the sale's id: for sale 57 it reads "Guía de ruta #57".
            report.dialog = factura_print::DialogStep { outcome.get(), factura_print::pdfJobName(), failureText,
                QStringLiteral("Guía de ruta #") + QString::number(m_ventaId) };
            *next = showReport(std::move(report));
        });
    return action_steps::thenNext(std::move(first), next);
}

// ---------------------------------------------------------------------------
// Print options

namespace {

// Shared by the opening of the sheet and by applyOptions, so the line has the same wording before
// and after a template change.
QString templateLine(int posTemplate)
{
    return QStringLiteral("Aplica a la vista previa POS, impresión PDF ticket y ESC/POS. Plantilla actual: ")
        + ticketTemplateLabel(posTemplate) + u'.';
}

} // namespace

// Merges one change into the options, then updates the open sheet, the previews and the stored
// preferences. Fields left unset in the change keep their value: one holding just showDescripcion
// = false leaves the other five choices as they were.
void FacturaScreen::applyOptions(const OptionChange &change)
{
    DocumentPrintOptions next = m_options;
    next.showCodigoBarra = change.showCodigoBarra.value_or(next.showCodigoBarra);
    next.showDescripcion = change.showDescripcion.value_or(next.showDescripcion);
    next.printLogo = change.printLogo.value_or(next.printLogo);
    next.autoPrintKitchenTicket = change.autoPrintKitchenTicket.value_or(next.autoPrintKitchenTicket);
    next.mostrarPreciosConIsv = change.mostrarPreciosConIsv.value_or(next.mostrarPreciosConIsv);
    // The template number passes through heldTicketTemplate even when the change does not touch
    // it.
    next.posTemplate = heldTicketTemplate(change.ticketTemplate.value_or(next.posTemplate));
    // Stored before the refresh below, because documents() reads m_options; the other way round
    // the previews would show the old choice.
    m_options = next;
    // A change can also come while no sheet is open, and then there is no line to update.
    if (m_sheet)
        m_sheet->setSubtitle(templateLine(m_options.posTemplate));
    refreshPreviews();
    // The change stays in force in this view; a failed save is not reported.
    launchGuarded(this, factura_print::savePrintOptions(m_deps.prefs, m_options), [](Outcome<void>) {});
}

void FacturaScreen::openPrintOptionsSheet()
{
    // One sheet at a time: asking again brings the open one forward instead of stacking a second.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    // The sheet is a child of this view, so its switches may call into it.
    const auto set = [this](std::optional<bool> OptionChange::*field) {
        // Makes the handler for one switch from a pointer to its field, so the four switches share
        // this code.
        return [this, field](bool on) {
            // Each flip starts from an empty change. Turning the description off yields
            // showDescripcion = false and nothing else, so applyOptions cannot overwrite another
            // option with a stale value.
            OptionChange change;
            change.*field = on;
            applyOptions(change);
        };
    };
    PrintOptionsSheet::Spec spec;
    spec.objectName = QStringLiteral("printOptionsSheet");
    spec.title = QStringLiteral("Opciones de impresión POS");
    spec.subtitle = templateLine(m_options.posTemplate);
    spec.subtitleName = QStringLiteral("templateLine");
    // Each switch starts from the option in force now; later flips go through applyOptions.
    spec.switches = {
        { QStringLiteral("Mostrar código de barra"), QString(), m_options.showCodigoBarra,
            set(&OptionChange::showCodigoBarra) },
        { QStringLiteral("Mostrar descripción del producto"), QStringLiteral("Se muestra debajo del nombre."),
            m_options.showDescripcion, set(&OptionChange::showDescripcion) },
        { QStringLiteral("Imprimir ticket de cocina automático"),
            QStringLiteral("Al imprimir la factura POS también saldrá un ticket compacto para cocina."),
            m_options.autoPrintKitchenTicket, set(&OptionChange::autoPrintKitchenTicket) },
        { QStringLiteral("Precios de fila con ISV incluido"),
            QStringLiteral(
                "Si activa esta opción, los productos en la tabla mostrarán su precio unitario y total con el "
                "ISV incluido. Si la desactiva, se mostrarán sin ISV (el ISV se refleja aparte en el resumen)."),
            m_options.mostrarPreciosConIsv, set(&OptionChange::mostrarPreciosConIsv) },
    };
    // For other users the template part of the spec stays unfilled, while the switches are offered
    // to everyone.
    if (isAdmin()) {
        spec.templateHeading = QStringLiteral("Plantilla de encabezado por dispositivo");
        spec.templateNote = QStringLiteral("Solo usuarios con rol Admin pueden cambiarla.");
        spec.templates = {
            { 1, QStringLiteral("Plantilla 1"),
                QStringLiteral("Usa el mismo diseño POS elegante y oculta los datos de la sucursal.") },
            { 2, QStringLiteral("Plantilla 2"),
                QStringLiteral("Usa el mismo diseño POS elegante y además muestra los datos de la sucursal.") },
        };
        spec.currentTemplate = m_options.posTemplate;
        // Takes the same way as the switches, so a new template also renews the subtitle, the
        // previews and the stored options.
        spec.templateChosen = [this](int value) {
            OptionChange change;
            change.ticketTemplate = value;
            applyOptions(change);
        };
    }
    m_sheet = new PrintOptionsSheet(std::move(spec), this);
    m_sheet->rise();
}
