// Keeps on this computer the times at which a verification SMS was sent
// during self-registration and allows at most 3 in any rolling hour: the
// limit keeps SMS costs down and is independent of any account. The times
// live in the preferences, read afresh on every call.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

class Clock;
class Preferences;

struct SmsAttemptStatus {
    bool blocked = false;
    int remaining = 0;
    // When blocked, until the oldest send of the hour leaves it; else zero.
    std::chrono::milliseconds wait { 0 };
};

class SmsAttemptLimiterService {
public:
    static inline const QString preferenceKey = QStringLiteral("self_registration_sms_attempts_v1");
    static constexpr int limit = 3;
    static constexpr std::chrono::milliseconds window = std::chrono::hours(1);

    SmsAttemptLimiterService(std::shared_ptr<Preferences> prefs, std::shared_ptr<Clock> clock);

    // The status now; drops the sends that have left the hour from the store.
    SmsAttemptStatus getStatus() const;
    // One send now; the status after it.
    SmsAttemptStatus recordSuccessfulSend() const;

    // The stored times (local date-times); a value that is no list of dates
    // counts as none, an entry that is no date is left out.
    QList<QDateTime> readAttempts() const;
    void writeAttempts(const QList<QDateTime> &attempts) const;

private:
    QDateTime now() const;
    QList<QDateTime> withinHour(const QList<QDateTime> &attempts, const QDateTime &now) const;

    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<Clock> m_clock;
};
