// What time it is, behind a seam: the program asks the system clock, a test
// sets the instant it needs ("today" of a date picker, a default range).
#pragma once

#include "data/date_format.h"

#include <QDate>
#include <QDateTime>

#include <memory>

class Clock {
public:
    virtual ~Clock() = default;
    // The current instant (as UTC).
    virtual QDateTime now() const = 0;

    // Today on the machine's own clock and zone.
    QDate localToday() const { return now().toLocalTime().date(); }
    // Today in Honduras (UTC-6 all year, whatever the machine's zone).
    QDate hondurasToday() const { return toHondurasTime(now()).date(); }

    // The system clock, shared by everyone who needs no other.
    static std::shared_ptr<Clock> system();
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

// A clock that says what it is told.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime instant)
        : m_now(std::move(instant))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(QDateTime instant) { m_now = std::move(instant); }

private:
    QDateTime m_now;
};

inline std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
