/*
 * Lock requests run as static coroutines that hold a QPointer to the lock and copies of what they
 * send, so the object may be destroyed while a reply is on its way. acquire() stores the token and
 * starts the heartbeat, which renews it, and ensureForMutation() acquires again when the expiry is
 * near. m_busy lets one acquire or heartbeat run at a time. A refusal leads to handleLost(), which
 * drops the token, shows the dialog and then asks the editor to leave. Closing is final, and
 * replies that come later store nothing.
 */
#include "screens/ventas/pos/sale_edit_lock.h"

#include "data/api_error.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "services/ventas_service.h"

namespace {

// Wraps a value already known in a finished task, so that callers can await either way and the
// public methods need not be coroutines holding `this`.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

QCoro::Task<void> nothingToRelease()
{
    co_return;
}

// Rethrows the stored exception to sort it by type; none when it is not an HTTP error, such as a
// failure without a status.
std::optional<int> statusOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &http) {
        return http.status();
    } catch (...) {
    }
    return std::nullopt;
}

// A release that nobody waits for: it holds its own copies.
QCoro::Task<void> releaseDetached(std::shared_ptr<VentasService> ventas, qint64 id, std::optional<QString> token)
{
    try {
        co_await ventas->releaseEditLock(id, token);
    } catch (...) {
        // A lock that could not be given up runs out on the backend by itself.
    }
}

} // namespace

SaleEditLock::SaleEditLock(std::shared_ptr<VentasService> ventas, qint64 routeId, std::shared_ptr<LockClock> clock,
    std::unique_ptr<HeartbeatTimer> timer, QObject *parent)
    : QObject(parent)
    , m_ventas(std::move(ventas))
    , m_routeId(routeId)
    , m_clock(std::move(clock))
    , m_timer(std::move(timer))
{
    if (routeId >= 1)
        m_ventaId = routeId;
}

SaleEditLock::~SaleEditLock()
{
    close();
}

void SaleEditLock::setVentaId(qint64 id)
{
    // An id below 1 clears the stored one, and ventaIdOperativo() falls back to the route's id.
    m_ventaId = id >= 1 ? std::optional<qint64>(id) : std::nullopt;
    emit changed();
}

qint64 SaleEditLock::ventaIdOperativo() const
{
    return m_ventaId.value_or(m_routeId);
}

QCoro::Task<bool> SaleEditLock::acquire()
{
    if (ventaIdOperativo() < 1)
        return answer(true);
    // While another request is running no second one is sent; the answer is whether a token is
    // held now.
    if (m_busy || m_closed)
        return answer(m_token.has_value());
    // Set before the flow is called, because a QCoro task runs at once up to its first suspension
    // and may already have reset the flag on return.
    m_busy = true;
    return acquireFlow(QPointer<SaleEditLock>(this), m_ventas, ventaIdOperativo(), m_token);
}

QCoro::Task<bool> SaleEditLock::acquireFlow(
    QPointer<SaleEditLock> self, std::shared_ptr<VentasService> ventas, qint64 id, std::optional<QString> token)
{
    // The failure is kept and handled after the try block, since C++ does not allow co_await
    // inside a catch handler.
    std::exception_ptr failure;
    Json reply;
    try {
        reply = co_await ventas->acquireEditLock(id, token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && (!self || self->m_closed)) {
        // The editor closed while the grant was on its way: nobody will use
        // it, and colleagues must not wait for its expiry.
        if (const std::optional<QString> granted = readLockReply(reply).token)
            releaseDetached(ventas, id, granted);
        if (self)
            self->m_busy = false;
        co_return false;
    }
    if (!self)
        co_return false;
    if (!failure) {
        self->applyResponse(reply);
        // applyResponse() emits changed(), and a listener may have closed the editor in response.
        if (!self->m_closed)
            self->startHeartbeat();
        self->m_busy = false;
        co_return true;
    }
    self->stopHeartbeat();
    // m_busy stays set until the dialog is closed, so no other acquire or heartbeat starts behind
    // it.
    co_await self->handleLost(
        apiErrorMessage(failure, QStringLiteral("No se pudo reservar la edición de esta venta.")));
    // The lock may have been destroyed while the dialog was open, so the pointer is checked again.
    if (self)
        self->m_busy = false;
    co_return false;
}

void SaleEditLock::startHeartbeat()
{
    m_timer->stop();
    QPointer<SaleEditLock> self(this);
    m_timer->start(heartbeatInterval, [self] {
        if (self)
            self->heartbeat();
    });
}

void SaleEditLock::stopHeartbeat()
{
    m_timer->stop();
}

QCoro::Task<void> SaleEditLock::heartbeat()
{
    // A beat that finds another request running is dropped, not queued; the timer brings the next
    // one.
    if (ventaIdOperativo() < 1 || !m_token || m_busy || m_closed)
        return nothingToRelease();
    m_busy = true;
    return heartbeatFlow(QPointer<SaleEditLock>(this), m_ventas, ventaIdOperativo(), m_token);
}

QCoro::Task<void> SaleEditLock::heartbeatFlow(
    QPointer<SaleEditLock> self, std::shared_ptr<VentasService> ventas, qint64 id, std::optional<QString> token)
{
    std::exception_ptr failure;
    Json reply;
    try {
        reply = co_await ventas->heartbeatEditLock(id, token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        self->applyResponse(reply);
    } else {
        // The beat stops for good until the lock is taken again.
        self->stopHeartbeat();
        // Only 409 means the lock is lost. After any other failure the token stays usable until
        // its expiry is near; then ensureForMutation() acquires again, and success restarts the
        // heartbeat.
        if (statusOf(failure) == 409)
            co_await self->handleLost(apiErrorMessage(failure,
                QStringLiteral("Se perdió la reserva de edición de esta venta. Ábrala nuevamente para continuar.")));
    }
    if (self)
        self->m_busy = false;
}

void SaleEditLock::applyResponse(const Json &reply)
{
    if (m_closed)
        return;
    LockGrant grant = readLockReply(reply);
    // Both values are replaced, so a reply lacking one leaves it empty and the next
    // ensureForMutation() acquires again.
    m_token = std::move(grant.token);
    m_expiresAt = std::move(grant.expiresAt);
    emit changed();
}

QCoro::Task<bool> SaleEditLock::ensureForMutation()
{
    if (ventaIdOperativo() < 1)
        return answer(true);
    // With an expiry of 12:00:30 the token is used up to and including 12:00:20; from then on it
    // is acquired again.
    if (m_token && m_expiresAt && m_clock->now() <= m_expiresAt->addSecs(-renewMargin.count()))
        return answer(true);
    return acquire();
}

QCoro::Task<void> SaleEditLock::release()
{
    if (ventaIdOperativo() < 1 || !m_token || m_token == m_released)
        return nothingToRelease();
    // Closing the editor while this release is on its way sends no second one.
    m_released = m_token;
    return releaseDetached(m_ventas, ventaIdOperativo(), m_token);
}

QCoro::Task<void> SaleEditLock::handleLost(const QString &message)
{
    // The flag keeps a second loss from opening another dialog over the first.
    if (m_closed || m_lostLockDialogOpen)
        return nothingToRelease();
    m_lostLockDialogOpen = true;
    stopHeartbeat();
    // Cleared before the dialog shows, so tieneLockEdicion() is already false while it is open.
    m_token.reset();
    emit changed();
    return lostFlow(QPointer<SaleEditLock>(this), m_presenter, message);
}

// The presenter and message are taken by value, so they live in the coroutine's frame even if the
// lock is destroyed during the wait.
QCoro::Task<void> SaleEditLock::lostFlow(QPointer<SaleEditLock> self, LostLockPresenter presenter, QString message)
{
    // Without a presenter the flow goes straight on to asking the editor to leave.
    if (presenter)
        co_await presenter(message);
    if (!self)
        co_return;
    self->m_lostLockDialogOpen = false;
    if (!self->m_closed)
        emit self->leaveRequested();
}

void SaleEditLock::clearToken()
{
    m_token.reset();
    emit changed();
}

void SaleEditLock::appResumed()
{
    if (requiereLockEdicion())
        heartbeat();
}

void SaleEditLock::close()
{
    if (m_closed)
        return;
    // Set before anything is sent, so that a flow resuming later sees it. It also makes a second
    // close(), such as the destructor's, do nothing.
    m_closed = true;
    stopHeartbeat();
    if (requiereLockEdicion() && m_token && m_token != m_released) {
        // Marked as released first, so a later release() finds the same token and sends nothing.
        m_released = m_token;
        releaseDetached(m_ventas, ventaIdOperativo(), m_token);
    }
}
