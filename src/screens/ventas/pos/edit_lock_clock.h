// The time the sale edit lock reads and the heartbeat that renews it, behind
// two small seams: the program uses the system clock and a QTimer; tests
// set the time by hand and fire the heartbeat themselves, so the 15-second
// beat and the 10-second margin are proved without waiting.
#pragma once

#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <functional>

class LockClock {
public:
    virtual ~LockClock() = default;
    virtual QDateTime now() const = 0;
};

class HeartbeatTimer {
public:
    virtual ~HeartbeatTimer() = default;
    // Starts (or restarts) a periodic tick.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class SystemLockClock : public LockClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

class QtHeartbeatTimer : public HeartbeatTimer {
public:
    QtHeartbeatTimer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_tick)
                m_tick();
        });
    }
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        m_tick = std::move(tick);
        m_timer.start(interval);
    }
    void stop() override
    {
        m_timer.stop();
        m_tick = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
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

class ManualHeartbeatTimer : public HeartbeatTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        m_interval = interval;
        m_tick = std::move(tick);
        ++m_starts;
    }
    void stop() override { m_tick = nullptr; }
    bool isActive() const override { return bool(m_tick); }
    // One tick, as the timer would give it once its interval has passed.
    void fire()
    {
        if (m_tick)
            m_tick();
    }
    std::chrono::milliseconds interval() const { return m_interval; }
    int starts() const { return m_starts; }

private:
    std::function<void()> m_tick;
    std::chrono::milliseconds m_interval { 0 };
    int m_starts = 0;
};
