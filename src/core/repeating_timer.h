// A periodic tick behind a small seam, for the screens that poll or keep a
// heartbeat: the program uses a QTimer; tests fire the ticks themselves, so
// the intervals are proved without waiting.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Starts (or restarts) a periodic tick; stopping, or destroying the
    // timer, ends it.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class QtRepeatingTimer : public RepeatingTimer {
public:
    QtRepeatingTimer()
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

// A timer that ticks only when told to.
class ManualRepeatingTimer : public RepeatingTimer {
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
