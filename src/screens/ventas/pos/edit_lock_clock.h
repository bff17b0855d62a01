// The time the sale edit lock reads and the heartbeat that renews it, behind
// two small seams: the program uses the system clock and a QTimer; tests
// set the time by hand and fire the heartbeat themselves, so the 15-second
// beat and the 10-second margin are proved without waiting.
#pragma once

#include "core/repeating_timer.h"

#include <QDateTime>

#include <chrono>
#include <functional>

class LockClock {
public:
    virtual ~LockClock() = default;
    virtual QDateTime now() const = 0;
};

// The heartbeat that renews the lock.
using HeartbeatTimer = RepeatingTimer;
using QtHeartbeatTimer = QtRepeatingTimer;
using ManualHeartbeatTimer = ManualRepeatingTimer;

class SystemLockClock : public LockClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

class ManualLockClock : public LockClock {
public:
    explicit ManualLockClock(QDateTime start)
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(QDateTime when) { m_now = std::move(when); }
    void advance(std::chrono::seconds by) { m_now = m_now.addSecs(by.count()); }

private:
    QDateTime m_now;
};
