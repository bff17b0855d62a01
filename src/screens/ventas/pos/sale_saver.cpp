/*
 * Runs the save, invoice and creation of a sale as coroutines, one at a time. A public action
 * marks the saver busy and starts a static entry coroutine, which awaits the work and clears the
 * mark. Invoicing goes through the same guardarFlow as saving, then sends the invoice for the id
 * it returns. The saver, model and lock may be destroyed during a wait, so the flows hold them as
 * QPointer and test them after a co_await before using them again. The flags for unknown outcomes
 * and for a sale stored without an id carry over from one press to the next and decide whether a
 * new store may go out.
 */
#include "screens/ventas/pos/sale_saver.h"

#include "data/api_error.h"
#include "data/write_outcome.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_requests.h"
#include "services/ventas_service.h"

using namespace sale_requests;

namespace {

// Shown on each save after a store whose reply gave no usable id, for as long as this saver lives.
const QString storedWithoutIdText = QStringLiteral(
    "La venta se guardó, pero no se pudo leer su número: ábrela desde la lista de ventas para seguir.");

} // namespace

// The model and the lock are watched, not owned. The service is shared, so a flow that copies the
// pointer can finish its request after the saver is gone.
SaleSaver::SaleSaver(
    SaleModel *model, SaleEditLock *lock, std::shared_ptr<VentasService> ventas, bool esApartado, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_lock(lock)
    , m_ventas(std::move(ventas))
    , m_esApartado(esApartado)
{
}

// Signals real changes only, so listeners get no repeats.
void SaleSaver::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

// After close() the texts are dropped here, so the flows can report without testing m_closed
// first.
void SaleSaver::tell(const QString &text, Tone tone)
{
    if (!m_closed)
        emit message(text, tone);
}

// Not a coroutine itself: it sets busy before the flow starts and hands over a QPointer, because a
// member coroutine would go on using a this that may have been destroyed.
QCoro::Task<std::optional<qint64>> SaleSaver::actualizarVenta()
{
    if (m_busy) {
        // Gives the second press a task that is already finished, with no id.
        return []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; }();
    }
    setBusy(true);
    return guardarEntry(QPointer<SaleSaver>(this));
}

// Clears busy whichever way the flow returns, unless the saver died meanwhile. The id is returned
// even then.
QCoro::Task<std::optional<qint64>> SaleSaver::guardarEntry(QPointer<SaleSaver> self)
{
    const std::optional<qint64> id = co_await guardarFlow(self, true);
    if (self)
        self->setBusy(false);
    co_return id;
}

// Ignores a press while busy, in the same way as actualizarVenta.
QCoro::Task<void> SaleSaver::facturar()
{
    if (m_busy) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    setBusy(true);
    return facturarEntry(QPointer<SaleSaver>(this));
}

QCoro::Task<void> SaleSaver::facturarEntry(QPointer<SaleSaver> self)
{
    co_await facturarFlow(self);
    if (self)
        self->setBusy(false);
}

// Stores a new sale or updates a known one and returns its id, or none when it was refused, failed
// or has an unknown outcome. The refusals that need no waiting come first, then the question about
// repeating, then the lock, and only then is the body built and sent.
QCoro::Task<std::optional<qint64>> SaleSaver::guardarFlow(QPointer<SaleSaver> self, bool soloActualizar)
{
    if (!self || !self->m_model)
        co_return std::nullopt;
    QPointer<SaleModel> model = self->m_model;
    QPointer<SaleEditLock> lock = self->m_lock;
    const std::shared_ptr<VentasService> ventas = self->m_ventas;
    const bool apartado = self->m_esApartado;
    if (model->facturada()) {
        self->tell(yaFacturada(apartado), Tone::Error);
        co_return std::nullopt;
    }
    if (model->items().isEmpty()) {
        self->tell(carritoVacio, Tone::Error);
        co_return std::nullopt;
    }
    // The sale exists but has no id to update it by, so sending it again would create a second
    // one.
    if (self->m_storedWithoutId) {
        self->tell(storedWithoutIdText, Tone::Error);
        co_return std::nullopt;
    }
    // Only a sale without an id needs the question: repeating an update writes to the same sale.
    if (!(lock && lock->ventaIdOperativo() > 0)) {
        const bool again = co_await mayRepeat(self, false);
        if (!again || !self || !model)
            co_return std::nullopt;
    }
    // Awaited before the id and token are read below, so that both are the lock's values after the
    // wait.
    if (lock) {
        const bool mayWrite = co_await lock->ensureForMutation();
        if (!self || !model || !lock || !mayWrite)
            co_return std::nullopt;
    }

    // From here on 0 means a new sale, and a positive id means an update.
    const qint64 ventaId = lock ? lock->ventaIdOperativo() : 0;
    const SaveOptions options { lock ? lock->token() : std::nullopt, soloActualizar, apartado };
    // Receipts travel with the first store too (as a multipart form), so a
    // receipt picked before the first save is never dropped.
    const bool withReceipts = hayComprobantes(*model);
    std::optional<MultipartForm> form;
    Json map;
    // The whole body is built before the request, so an error while building it ends the save with
    // nothing sent.
    try {
        if (withReceipts)
            form = saveForm(*model, options);
        else
            map = saveMap(*model, options);
    } catch (const std::exception &e) {
        self->tell(apiErrorMessage(e, QStringLiteral("Error al guardar")), Tone::Error);
        co_return std::nullopt;
    }

    std::exception_ptr failure;
    Json reply;
    // The error is kept and handled after the block, because co_await is not allowed inside a
    // catch handler and handleLost has to be awaited.
    try {
        // One await per statement: g++ 12 miscompiles an await inside a conditional expression.
        if (ventaId > 0 && form)
            reply = co_await ventas->editarVenta(ventaId, *form);
        else if (ventaId > 0)
            reply = co_await ventas->editarVenta(ventaId, map);
        else if (form)
            reply = co_await ventas->agregarVenta(*form);
        else
            reply = co_await ventas->agregarVenta(map);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        if (!self)
            co_return std::nullopt;
        // Comes before the refusal texts: a write that may have arrived must not be reported as
        // refused. For an update the flag stays false.
        if (write_outcome::isUnknown(failure)) {
            // Another store of a new sale could double it: the next press asks first.
            self->m_unknownStore = ventaId <= 0;
            self->tell(saveUnknown, Tone::Unknown);
            co_return std::nullopt;
        }
        const QString text = write_outcome::refusedText(failure, QStringLiteral("Error al guardar"));
        // A conflict status goes to the lock together with the text; without a lock the saver
        // shows it like another refusal.
        if (failureStatus(failure) == 409 && lock)
            co_await lock->handleLost(text);
        else
            self->tell(text, Tone::Error);
        co_return std::nullopt;
    }

    // The id is returned even when the saver is gone, since the update did go through.
    if (ventaId > 0) {
        if (self) {
            emit self->stored();
            self->tell(QStringLiteral("Venta actualizada"), Tone::Success);
        }
        co_return ventaId;
    }

    const std::optional<qint64> newId = extractVentaId(reply);
    if (!self)
        co_return newId;
    emit self->stored();
    // On the invoice road the missing id makes facturarFlow stop. On the save road the success
    // text still follows, and the flag blocks the next save.
    if (!newId || *newId <= 0) {
        self->m_storedWithoutId = true;
        // On the invoice road the cashier must learn at once that no invoice followed.
        if (!soloActualizar) {
            self->tell(guardadaSinFacturar(apartado), Tone::Error);
            co_return newId;
        }
    }
    self->tell(apartado ? QStringLiteral("Apartado creado") : QStringLiteral("Venta creada"), Tone::Success);
    // The lock needs the new id before it can be acquired for that sale.
    if (newId && *newId > 0 && lock) {
        lock->setVentaId(*newId);
        // The stored sale is edited under its lock from now on; taking it at
        // once keeps the save and invoice buttons usable.
        const bool held = co_await lock->acquire();
        // A failed acquire does not undo the store, so the id is still returned; facturarFlow
        // tries again when it finds no token.
        Q_UNUSED(held);
    }
    co_return newId;
}

// Chooses the flag and texts by invoice. A refusal leaves the flag set, so the question returns at
// the next press.
QCoro::Task<bool> SaleSaver::mayRepeat(QPointer<SaleSaver> self, bool invoice)
{
    bool &unknown = invoice ? self->m_unknownInvoice : self->m_unknownStore;
    if (!unknown)
        co_return true;
    const QString text = invoice ? invoiceUnknown : saveUnknown;
    // Copied, so the function being awaited survives the saver.
    const Confirmer confirmer = self->m_confirmer;
    // With nobody to ask, the repeat is refused and the reason shown.
    if (!confirmer) {
        self->tell(text, Tone::Unknown);
        co_return false;
    }
    const bool again = co_await confirmer(
        invoice ? QStringLiteral("¿Facturar de nuevo?") : QStringLiteral("¿Guardar la venta de nuevo?"), text,
        QStringLiteral("Cancelar"), invoice ? QStringLiteral("Facturar de nuevo") : QStringLiteral("Guardar de nuevo"));
    if (!self || self->m_closed)
        co_return false;
    // Consent covers one attempt: if that one also ends unknown, the flow sets the flag again.
    if (again)
        (invoice ? self->m_unknownInvoice : self->m_unknownStore) = false;
    co_return again;
}

// Asks, stores, then invoices. The payment totals are tested after the dialogs, so they are those
// of the model at that moment, and a failed store ends the flow before the invoice is sent.
QCoro::Task<void> SaleSaver::facturarFlow(QPointer<SaleSaver> self)
{
    if (!self || !self->m_model)
        co_return;
    QPointer<SaleModel> model = self->m_model;
    QPointer<SaleEditLock> lock = self->m_lock;
    const std::shared_ptr<VentasService> ventas = self->m_ventas;
    const bool apartado = self->m_esApartado;
    const Confirmer confirmer = self->m_confirmer;

    if (model->facturada()) {
        self->tell(yaFacturada(apartado), Tone::Error);
        co_return;
    }
    if (const auto refusal = checkBeforeConfirm(*model)) {
        self->tell(*refusal, Tone::Error);
        co_return;
    }
    bool confirmed = false;
    if (confirmer && apartado)
        confirmed = co_await confirmer(QStringLiteral("¿Convertir apartado en factura?"),
            QStringLiteral("El apartado se convertirá en factura y ya no podrá editarse como apartado."),
            QStringLiteral("Cancelar"), QStringLiteral("Sí, convertir"));
    else if (confirmer)
        confirmed = co_await confirmer(QStringLiteral("¿Facturar venta?"),
            QStringLiteral("Una vez facturada no podrá editarla."), QStringLiteral("Cancelar"),
            QStringLiteral("Sí, facturar"));
    // Without a confirmer confirmed is still false, so nothing is sent.
    if (!self || !model || !confirmed || self->m_closed)
        co_return;
    const bool again = co_await mayRepeat(self, true);
    if (!again || !self || !model)
        co_return;
    if (const auto refusal = checkAfterConfirm(*model)) {
        self->tell(*refusal, Tone::Error);
        co_return;
    }

    // Calls the flow directly, since actualizarVenta would return at once while this action holds
    // busy.
    const std::optional<qint64> id = co_await guardarFlow(self, false);
    if (!self || !model || self->m_closed || !id || *id <= 0)
        co_return;

    // A lock without a token must be taken before invoicing, or the flow stops. Without a lock
    // object the invoice goes out with no token.
    if (lock && !lock->token()) {
        const bool held = co_await lock->acquire();
        if (!held || !self || !lock || self->m_closed)
            co_return;
    }
    const Json map = invoiceMap(*model, lock ? lock->token() : std::nullopt);

    std::exception_ptr failure;
    try {
        co_await ventas->facturar(*id, map);
    } catch (...) {
        failure = std::current_exception();
    }
    // Marked before the saver is tested, so the model knows of the invoice even if the saver has
    // gone.
    if (!failure && model)
        model->setFacturada();
    if (failure) {
        if (!self)
            co_return;
        if (write_outcome::isUnknown(failure)) {
            // Another invoice of it could invoice it twice: the next press asks first.
            self->m_unknownInvoice = true;
            self->tell(invoiceUnknown, Tone::Unknown);
            co_return;
        }
        const QString text = write_outcome::refusedText(failure, QStringLiteral("Error al facturar"));
        if (failureStatus(failure) == 409 && lock)
            co_await lock->handleLost(text);
        else
            self->tell(text, Tone::Error);
        co_return;
    }

    // Done before the test for a closed screen, so the lock is released then too. The heartbeat is
    // stopped first, so it does not run on during the release.
    if (lock) {
        lock->stopHeartbeat();
        co_await lock->release();
    }
    if (!self || self->m_closed)
        co_return;
    if (lock)
        lock->clearToken();
    self->tell(apartado ? QStringLiteral("Apartado convertido en factura") : QStringLiteral("Factura generada"),
        Tone::Success);
    emit self->navigate(QStringLiteral("/ventas/factura/%1").arg(*id));
}

// Starts the creation under the same busy rule as the editor's actions.
QCoro::Task<void> SaleSaver::crearVenta()
{
    if (m_busy) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    setBusy(true);
    return crearEntry(QPointer<SaleSaver>(this));
}

// Clears busy by itself on each path where the saver still exists, as no outer coroutine does it
// here.
QCoro::Task<void> SaleSaver::crearEntry(QPointer<SaleSaver> self)
{
    QPointer<SaleModel> model = self->m_model;
    const std::shared_ptr<VentasService> ventas = self->m_ventas;
    if (!model || model->items().isEmpty()) {
        self->tell(carritoVacio, Tone::Error);
        self->setBusy(false);
        co_return;
    }
    const bool again = co_await mayRepeat(self, false);
    if (!self)
        co_return;
    if (!again || !model) {
        self->setBusy(false);
        co_return;
    }
    const Json map = newSaleMap(*model);
    std::exception_ptr failure;
    try {
        co_await ventas->agregarVenta(map);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (failure) {
        // Set either way, so a plain refusal clears an earlier doubt and the next press does not
        // ask.
        self->m_unknownStore = write_outcome::isUnknown(failure);
        if (self->m_unknownStore)
            self->tell(saveUnknown, Tone::Unknown);
        else
            self->tell(write_outcome::refusedText(failure, QStringLiteral("Error al guardar venta")), Tone::Error);
        co_return;
    }
    self->m_unknownStore = false;
    // A closed screen ends here, with no text, cart change or navigation.
    if (self->m_closed)
        co_return;
    self->tell(QStringLiteral("Venta guardada"), Tone::Success);
    if (model)
        model->clearCart();
    emit self->navigate(QStringLiteral("/ventas"));
}
