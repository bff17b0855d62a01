// The invoice view's corrections of a stored sale: the administrator's
// reversal (password, reason, cancellation) and the adjustment of its payments.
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

// Carries no result: the caller learns of a failure only through an exception. The service is held
// by value so that it lives as long as the request.
QCoro::Task<void> verifyAdminPassword(std::shared_ptr<VentasService> ventas, QString password)
{
    co_await ventas->verificarPassword(password);
}

// The first part of the administrator's reversal: the dialog with its
// password check. None when the dialog was cancelled; else the reason to
// send with the cancellation.
QCoro::Task<std::optional<QString>> confirmReversal(QWidget *dialogParent, std::shared_ptr<VentasService> ventas)
{
    // A named local: g++ 12 destroys a temporary of an awaited call twice.
    RevertirVentaDialog::Verify verify
        = [ventas](QString password) { return verifyAdminPassword(ventas, std::move(password)); };
    // The dialog receives the check as a function and runs this coroutine with the password typed;
    // only the reason is used from its answer here.
    const std::optional<RevertirVentaDialog::Answer> answer
        = co_await RevertirVentaDialog::ask(dialogParent, std::move(verify));
    if (!answer)
        co_return std::nullopt;
    co_return factura_corrections::reversalNotas(answer->motivo);
}

// Takes its service and notes by value, so a cancellation already sent does not depend on the view
// staying open.
QCoro::Task<void> cancelSale(std::shared_ptr<VentasService> ventas, qint64 ventaId, QString notas)
{
    co_await ventas->anularVenta(ventaId, notas);
}

// What the adjustment of the payments ended in.
struct AjusteOutcome {
    // Set only after the backend call returned; a call that throws never yields an outcome at all.
    bool saved = false;
    QString refusal; // the rows' first error; neither: cancelled
};

QCoro::Task<AjusteOutcome> adjustPayments(QWidget *dialogParent, std::shared_ptr<VentasService> ventas, qint64 ventaId,
    QList<factura_corrections::AjusteRow> rows)
{
    const auto edited = co_await AjustePagosDialog::ask(dialogParent, std::move(rows));
    AjusteOutcome outcome;
    // Cancelled: the outcome goes back with both fields at their defaults, which the caller takes
    // as nothing to report.
    if (!edited)
        co_return outcome;
    // Holds either the message of a refused row or the JSON to send. It is a named local because
    // the pointer below looks into it.
    const auto body = factura_corrections::ajusteBody(*edited);
    if (const auto *message = std::get_if<QString>(&body)) {
        outcome.refusal = *message;
        co_return outcome;
    }
    co_await ventas->ajustarPagos(ventaId, std::get<Json>(body));
    outcome.saved = true;
    co_return outcome;
}

} // namespace

// ---------------------------------------------------------------------------
// Corrections

QCoro::Task<void> FacturaScreen::revertirVenta()
{
    // Checked here as well as in actionItems(), since this method is public and a list already on
    // screen may be older than the session's current role. The loaded sale is needed for the cart
    // below.
    if (!isAdmin() || !isLoaded())
        return action_steps::nothing();
    const QString failurePrefix = QStringLiteral("Error al anular la venta: ");
    // Two steps: a view closed during the password check cancels nothing.
    const action_steps::Next next = action_steps::makeNext();
    auto confirm = launchGuarded(this, confirmReversal(this, m_deps.ventas),
        [this, next, failurePrefix](Outcome<std::optional<QString>> confirmed) {
            // Nothing has been sent to cancel the sale at this stage, so a plain error is enough,
            // without the doubt that a failed write brings.
            if (!confirmed.ok()) {
                failure_report::toastPrefixed(this, failurePrefix, confirmed.error());
                return;
            }
            // The dialog was dismissed: no message, and next stays empty, so the task just ends.
            if (!confirmed.get())
                return;
            // Built from the sale as loaded, before the cancellation is sent, and kept by value in
            // the callback that hands it to the POS page.
            const QVariantMap cart = factura_corrections::reversalCart(venta());
            *next = launchGuarded(this, cancelSale(m_deps.ventas, m_ventaId, *confirmed.get()),
                [this, cart, failurePrefix](Outcome<void> cancelled) {
                    if (!cancelled.ok()) {
                        // A write can fail without showing whether it took effect, for instance
                        // when the answer is lost. The texts passed in cover both cases: it may
                        // have been done, with the place to check, or it was not.
                        const write_outcome::Told told = write_outcome::tell(cancelled.error(),
                            { QStringLiteral("la venta pudo haberse anulado"), QStringLiteral("la lista de ventas") },
                            failurePrefix, QStringLiteral("no se pudo anular."));
                        // Only a definite refusal is flagged as an error; an uncertain outcome
                        // appears as a plain message.
                        toast(told.text, told.kind == write_outcome::Kind::Refused);
                        return;
                    }
                    toast(QStringLiteral("Venta anulada. Abriendo POS..."), false, true);
                    // Not awaited: the navigation replaces this view, so nothing
                    // of it may run once the new page is up.
                    m_deps.nav.replace(QStringLiteral("/ventas/pos"), cart);
                });
        });
    return action_steps::thenNext(std::move(confirm), next);
}

QCoro::Task<void> FacturaScreen::openAjustePagosDialog()
{
    // isLoaded() is also false during a reload, so an adjustment cannot start from payments that
    // are about to be replaced.
    if (!canAjustar() || !isLoaded())
        return action_steps::nothing();
    const Json pagos = factura_corrections::pagoObjects(venta());
    // Payments that cannot be adjusted are turned down with their reason before the dialog opens.
    if (const auto refusal = factura_corrections::ajusteRefusal(pagos)) {
        toast(*refusal, true);
        return action_steps::nothing();
    }
    // Filled only when a reload follows; after a refusal or a cancelled dialog it stays empty and
    // the task ends with the first step.
    const action_steps::Next next = action_steps::makeNext();
    auto first
        = launchGuarded(this, adjustPayments(this, m_deps.ventas, m_ventaId, factura_corrections::ajusteRows(pagos)),
            [this, next](Outcome<AjusteOutcome> outcome) {
                if (!outcome.ok()) {
                    const write_outcome::Told told = write_outcome::tell(outcome.error(),
                        { QStringLiteral("los pagos pudieron haberse ajustado"),
                            QStringLiteral("los pagos de la factura") },
                        QStringLiteral("Error al ajustar pagos: "), QStringLiteral("no se pudieron ajustar."));
                    toast(told.text, told.kind == write_outcome::Kind::Refused);
                    // It may be done: the invoice as the backend holds it now.
                    if (told.kind == write_outcome::Kind::Unknown)
                        *next = loadFactura();
                    return;
                }
                // Tested before saved: a refused row also leaves saved false, and would otherwise
                // end silently like a cancelled dialog.
                if (!outcome.get().refusal.isEmpty()) {
                    toast(outcome.get().refusal, true);
                    return;
                }
                if (!outcome.get().saved)
                    return;
                // m_venta still holds the payments from before the change, so the reload that
                // follows brings in the new ones and, through its callback, rebuilds the previews.
                toast(QStringLiteral("Pagos ajustados"), false, true);
                *next = loadFactura();
            });
    return action_steps::thenNext(std::move(first), next);
}
