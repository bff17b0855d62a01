// The backend's edit lock of a stored sale, held while the sale editor is
// open: taken before the sale is read, kept alive by a heartbeat every 15
// seconds, taken again before a change when fewer than 10 seconds are left,
// given up after invoicing and when the editor closes. When the backend says
// the lock is lost, the editor shows it once ("Venta en edición") and leaves.
// A sale that is not stored yet (id 0) needs no lock and never asks.
#pragma once

#include "data/json.h"
#include "screens/ventas/pos/edit_lock_clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class VentasService;

// What a lock reply grants: its token and expiry, read from its "lock" map
// or from the reply itself; none for what is missing or unreadable.
struct LockGrant {
    std::optional<QString> token;
    std::optional<QDateTime> expiresAt;
};
LockGrant readLockReply(const Json &reply);

class SaleEditLock : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds heartbeatInterval { 15 };
    static constexpr std::chrono::seconds renewMargin { 10 };

    // Shows the lost-lock dialog with the message and ends when it is closed.
    using LostLockPresenter = std::function<QCoro::Task<void>(const QString &message)>;

    SaleEditLock(std::shared_ptr<VentasService> ventas, qint64 routeId, std::shared_ptr<LockClock> clock,
        std::unique_ptr<HeartbeatTimer> timer, QObject *parent = nullptr);
    ~SaleEditLock() override;

    void setLostLockPresenter(LostLockPresenter presenter) { m_presenter = std::move(presenter); }

    // The id of a newly stored sale: from now on the lock is required.
    void setVentaId(qint64 id);
    qint64 ventaIdOperativo() const;
    bool requiereLockEdicion() const { return ventaIdOperativo() > 0; }
    // False only when the lock is required and no token is held.
    bool tieneLockEdicion() const { return !requiereLockEdicion() || m_token.has_value(); }
    const std::optional<QString> &token() const { return m_token; }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    bool busy() const { return m_busy; }
    bool lostLockDialogOpen() const { return m_lostLockDialogOpen; }
    bool heartbeatRunning() const { return m_timer->isActive(); }

    // True when the editor may go on: no lock needed, or the lock was taken.
    // A refusal or a failure shows the lost-lock dialog and answers false.
    QCoro::Task<bool> acquire();
    // One renewal; a 409 shows the lost-lock dialog, any other failure stops the heartbeat silently.
    QCoro::Task<void> heartbeat();
    // Reads a lock reply (its "lock" map, or the reply itself): token and expiry.
    // Nothing is stored once the editor has closed.
    void applyResponse(const Json &reply);
    // True when a change may be sent: no lock needed, more than 10 seconds
    // left, or the lock taken again.
    QCoro::Task<bool> ensureForMutation();
    // Gives the lock up; never fails and keeps the token. A token is given
    // up once: a later release() or close() sends nothing for it.
    QCoro::Task<void> release();
    // Stops the heartbeat, clears the token, shows the message once and asks to leave.
    QCoro::Task<void> handleLost(const QString &message);
    void stopHeartbeat();
    // The token is given up after an invoice.
    void clearToken();
    // The app came back to the foreground: one heartbeat at once.
    void appResumed();
    // The editor closes: the heartbeat stops, the lock is released without
    // waiting (when held and not released already), and no later reply
    // changes anything; a grant that arrives afterwards is released at once.
    void close();
    bool closed() const { return m_closed; }

signals:
    void changed();
    // The lost-lock dialog was closed while the editor was open: leave it.
    void leaveRequested();

private:
    static QCoro::Task<bool> acquireFlow(
        QPointer<SaleEditLock> self, std::shared_ptr<VentasService> ventas, qint64 id, std::optional<QString> token);
    static QCoro::Task<void> heartbeatFlow(
        QPointer<SaleEditLock> self, std::shared_ptr<VentasService> ventas, qint64 id, std::optional<QString> token);
    static QCoro::Task<void> lostFlow(QPointer<SaleEditLock> self, LostLockPresenter presenter, QString message);
    void startHeartbeat();

    std::shared_ptr<VentasService> m_ventas;
    qint64 m_routeId = 0;
    std::optional<qint64> m_ventaId;
    std::shared_ptr<LockClock> m_clock;
    std::unique_ptr<HeartbeatTimer> m_timer;
    LostLockPresenter m_presenter;
    std::optional<QString> m_token;
    // The token whose release was sent.
    std::optional<QString> m_released;
    std::optional<QDateTime> m_expiresAt;
    bool m_busy = false;
    bool m_lostLockDialogOpen = false;
    bool m_closed = false;
};
