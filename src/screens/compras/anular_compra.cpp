/*
 * Asks for the void of a purchase and sends it when the user confirms. The dialog emits
 * confirmed(), the request runs under `owner`, and anularTold() turns the reply into a result that
 * either keeps the dialog open or closes it and goes to `ended`.
 */
#include "screens/compras/anular_compra.h"

#include "core/guarded_launch.h"
#include "screens/common/venta_accion_dialog.h"
#include "screens/compras/compras_state.h"
#include "services/compras_service.h"
#include "ui/toast_service.h"

#include <QPointer>

namespace compras {

namespace {

    // The service and the notes are taken by value, so the coroutine holds them itself while it is
    // suspended, whatever happens to the dialog.
    QCoro::Task<Json> anular(std::shared_ptr<ComprasService> service, qint64 id, QString notas)
    {
        const QString path = QStringLiteral("/compras/anular/") + QString::number(id);
        co_return co_await strict(service->anularCompra(id, notas), QStringLiteral("POST"), path);
    }

} // namespace

VentaAccionDialog *showAnularModal(QWidget *owner, std::shared_ptr<ComprasService> service, qint64 id,
    const AnularTexts &texts, std::function<void(const document_list::AnularOutcome &outcome)> ended)
{
    VentaAccionDialog::Texts t;
    t.title = QStringLiteral("Anular compra #") + QString::number(id);
    if (!texts.proveedor.isEmpty())
        t.paragraphs.append(QStringLiteral("Proveedor: ") + texts.proveedor);
    t.paragraphs.append(texts.notice);
    // A non-empty label is what makes VentaAccionDialog create the text field.
    t.fieldLabel = QStringLiteral("Motivo / Notas (opcional)");
    t.closeText = QStringLiteral("Cerrar");
    t.confirmText = QStringLiteral("Confirmar cancelación");
    t.destructive = true;
    auto *dialog = new VentaAccionDialog(t, owner);
    dialog->setObjectName(QStringLiteral("anularCompraDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString success = texts.success;
    // `owner` is the context, so the slot goes away with it. The plain `dialog` pointer is valid
    // here because the dialog is the one emitting.
    QObject::connect(dialog, &VentaAccionDialog::confirmed, owner, [owner, dialog, service, id, success, ended] {
        if (dialog->isBusy())
            return;
        dialog->setBusy(true);
        // The request belongs to `owner` and may outlast the dialog, so the reply reaches the
        // dialog through a guarded pointer.
        QPointer<VentaAccionDialog> guard(dialog);
        launchGuarded(owner, anular(service, id, dialog->text()), [owner, guard, success, ended](Outcome<Json> out) {
            // Done before the result is looked at, so that after a refusal the buttons work again
            // and the user can retry or close.
            if (guard)
                guard->setBusy(false);
            // A null error stands for success. The result is marked done for an unknown outcome
            // too, so the test below is on result.done and not on out.ok().
            const document_list::AnularOutcome result = anularTold(out.ok() ? nullptr : out.error(), success);
            if (!result.done) {
                ToastService::show(owner, result.message, { .error = true });
                return;
            }
            if (guard)
                guard->accept();
            if (ended)
                ended(result);
        });
    });
    // open() returns at once, so the caller gets the pointer while the user is still deciding.
    dialog->open();
    return dialog;
}

} // namespace compras
