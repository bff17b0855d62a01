// The two things of the desktop the kitchen board needs and a test must
// control: the periodic reload timer and the alert sound. The program uses a
// QTimer and the system bell; tests fire the ticks themselves and count the
// sounds.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

class PollTimer {
public:
    virtual ~PollTimer() = default;
    // Starts (or restarts) a periodic tick; stopping, or destroying the
    // timer, ends it.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;
};

class QtPollTimer : public PollTimer {
public:
    QtPollTimer()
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

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

// The desktop's alert: the system bell.
class SystemAlertSound : public AlertSound {
public:
    void play() override;
};

// A timer that ticks only when told to.
class ManualPollTimer : public PollTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        m_interval = interval;
        m_tick = std::move(tick);
    }
    void stop() override { m_tick = nullptr; }
    bool isActive() const { return bool(m_tick); }
    std::chrono::milliseconds interval() const { return m_interval; }
    void fire()
    {
        if (m_tick)
            m_tick();
    }

private:
    std::function<void()> m_tick;
    std::chrono::milliseconds m_interval { 0 };
};

class RecordingAlertSound : public AlertSound {
public:
    void play() override { ++plays; }
    int plays = 0;
};
