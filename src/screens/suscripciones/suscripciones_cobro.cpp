// A subscription's charge from the customer-subscriptions screen: one at a
// time per subscription, asked again when the last one was never confirmed,
// its end told as renewed, invoiced, refused or unknown.
#include "screens/suscripciones/suscripciones_clientes_screen.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/suscripciones/cobro_dialog.h"
#include "screens/suscripciones/estado_chip_delegate.h"
#include "screens/suscripciones/plan_dialog.h"
#include "screens/suscripciones/renovaciones_dialog.h"
#include "screens/suscripciones/suscripcion_dialog.h"
#include "services/suscripciones_clientes_service.h"
#include "ui/busy_indicator.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QPointer>

using namespace suscripciones;
using Service = SuscripcionesClientesService;

namespace {

// Chooses the request by the kind of charge: a plain renewal sends only date, late-fee flag and
// note, while the other call also carries the document, payment method and cash from
// facturaDatos().
QCoro::Task<Json> cobrar(std::shared_ptr<Service> service, Cobro cobro)
{
    if (cobro.soloRenovar())
        co_return co_await service->renovarSuscripcion(
            cobro.id, cobro.fechaPago, cobro.aplicarMora, cobro.observacion.trimmed());
    co_return co_await service->renovarFacturarSuscripcion(cobro.id, cobro.facturaDatos());
}

// Asks first when the subscription's last charge was never confirmed, then
// opens the charge dialog; none when either was cancelled.
QCoro::Task<std::optional<Cobro>> preguntarCobro(QWidget *parent, Cobro cobro, QDate today, bool sinConfirmar)
{
    // The parent can be destroyed while the question is open, so it is watched through a QPointer
    // and tested again before the charge dialog uses it.
    QPointer<QWidget> place(parent);
    if (sinConfirmar) {
        const bool seguir = co_await confirm(parent,
            { QStringLiteral("Cobro sin confirmar"),
                QStringLiteral("No llegó la confirmación del último cobro de esta suscripción: revisa las ventas "
                               "antes de cobrar de nuevo."),
                QStringLiteral("Cobrar de nuevo"), QStringLiteral("Cancelar") });
        if (!seguir || !place)
            co_return std::nullopt;
    }
    co_return co_await CobroDialog::ask(place, std::move(cobro), today);
}

const write_outcome::Words cobroWords { QStringLiteral("la renovación pudo haberse registrado o cobrado"),
    QStringLiteral("las ventas y el historial de la suscripción") };

} // namespace

// Starts a charge and keeps its id in m_cobrando until it ends. Each way out of the callback must
// release the id: cancelling and the rejected method call endCobro here, and a charge that is sent
// leaves it to enviarCobro. A new early return without that call would leave the charge action off
// for this subscription.
void SuscripcionesClientesScreen::cobrarSuscripcion(const Json &record)
{
    const qint64 id = asInt(valueAt(record, "id"));
    // One charge of a subscription at a time: a second press while one is
    // asked or under way does nothing.
    if (m_cobrando.contains(id))
        return;
    // Inserted before the rows are repainted, since their actions are worked out from this set,
    // and before any dialog opens, so a second press finds it.
    m_cobrando.insert(id);
    repaintRows();
    const QDate today = m_clock->localToday();
    launchGuarded(this, preguntarCobro(this, Cobro::para(record, today), today, m_sinConfirmar.contains(id)),
        [this, id](Outcome<std::optional<Cobro>> outcome) {
            if (!outcome.ok() || !outcome.get())
                return endCobro(id);
            const Cobro cobro = *outcome.get();
            // This method is turned down before anything is sent, but only when a sale would be
            // created; a plain renewal takes no payment, so its method does not matter.
            if (!cobro.soloRenovar() && cobro.metodoPago == rarerAzo) {
                ToastService::show(this, mensajeRarerAzo(m_permisos.editarCobrosRarerAzo), ToastKind::Error);
                return endCobro(id);
            }
            enviarCobro(cobro);
        });
}

// Sends the charge and sorts its end into refused, unknown or done. The callback holds its own
// copy of cobro, because the parameter is gone by the time the reply arrives.
void SuscripcionesClientesScreen::enviarCobro(Cobro cobro)
{
    // Sent once: nothing here or below sends it again, whatever its end.
    launchGuarded(this, cobrar(m_service, cobro), [this, cobro](Outcome<Json> outcome) {
        // Comes first so that the row is released and the signal is emitted for each of the three
        // ends.
        endCobro(cobro.id);
        // kindOf is asked about the error on success too; whatever is neither Refused nor Unknown
        // counts as done, and only then is the reply read.
        const write_outcome::Kind kind = write_outcome::kindOf(outcome.error());
        if (kind == write_outcome::Kind::Refused) {
            ToastService::show(this,
                write_outcome::refusedText(outcome.error(),
                    cobro.soloRenovar() ? QStringLiteral("No se pudo registrar la renovacion.")
                                        : QStringLiteral("No se pudo cobrar la renovacion.")),
                ToastKind::Error);
            return;
        }
        if (kind == write_outcome::Kind::Unknown) {
            // Remembered so that the next charge of this subscription asks for confirmation first.
            // The list is also reloaded, because the renewal may have gone through.
            m_sinConfirmar.insert(cobro.id);
            ToastService::show(this, write_outcome::unknownText(cobroWords), ToastKind::Plain);
            cargarSuscripciones(m_suscripciones->state().page());
            return;
        }
        // Only a confirmed charge clears the mark. A refusal returns earlier, so a doubt left by a
        // previous attempt remains.
        m_sinConfirmar.remove(cobro.id);
        const Json &reply = outcome.get();
        ToastService::show(this,
            cobro.soloRenovar() ? mensajeRenovado(reply) : mensajeCobrado(reply, cobro.tipoDocumento),
            ToastKind::Success);
        // A plain renewal has no sale to open, so its reply is not searched for one.
        const std::optional<QString> venta = cobro.soloRenovar() ? std::nullopt : ventaId(reply);
        // The invoice opens only after the list has been reloaded, and the outcome of that reload
        // is ignored: with sale "57", /ventas/factura/57 opens even if the reload failed.
        launchGuarded(this, cargarSuscripciones(m_suscripciones->state().page()), [this, venta](Outcome<void>) {
            if (venta)
                m_nav.open(QStringLiteral("/ventas/factura/") + *venta);
        });
    });
}

// Releases the subscription. The id goes before the repaint so that the row offers the charge
// again, and the signal comes last, when the state is already settled.
void SuscripcionesClientesScreen::endCobro(qint64 id)
{
    m_cobrando.remove(id);
    repaintRows();
    emit cobroTerminado();
}
