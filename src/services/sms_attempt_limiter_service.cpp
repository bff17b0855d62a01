/*
 * Counts recent SMS sends from a JSON list of times in the preferences. Both public operations
 * read the list, keep the last hour through withinHour and derive the status from what is left. No
 * count is held in memory, so the stored list is the only state. The caller asks getStatus before
 * sending and calls recordSuccessfulSend after it.
 */
#include "services/sms_attempt_limiter_service.h"

#include "core/clock.h"
#include "core/preferences.h"
#include "data/json.h"

#include <algorithm>

SmsAttemptLimiterService::SmsAttemptLimiterService(std::shared_ptr<Preferences> prefs, std::shared_ptr<Clock> clock)
    : m_prefs(std::move(prefs))
    , m_clock(std::move(clock))
{
}

QDateTime SmsAttemptLimiterService::now() const
{
    return m_clock->now().toLocalTime();
}

QList<QDateTime> SmsAttemptLimiterService::readAttempts() const
{
    const QString stored = m_prefs->getString(preferenceKey).value_or(QString());
    if (stored.trimmed().isEmpty())
        return {};
    const std::optional<Json> parsed = parseJson(stored.toUtf8());
    if (!parsed || !parsed->is_array())
        return {};
    QList<QDateTime> attempts;
    for (const Json &entry : *parsed) {
        // An entry that is not text is turned into text first, so it simply fails to parse as a
        // date and is skipped.
        const QDateTime at = QDateTime::fromString(jsonToText(entry).trimmed(), Qt::ISODateWithMs);
        if (at.isValid())
            attempts.append(at);
    }
    return attempts;
}

void SmsAttemptLimiterService::writeAttempts(const QList<QDateTime> &attempts) const
{
    Json list = Json::array();
    for (const QDateTime &at : attempts)
        list.push_back(toStd(at.toLocalTime().toString(Qt::ISODateWithMs)));
    m_prefs->setString(preferenceKey, QString::fromUtf8(dumpJson(list)));
}

// Returns the times oldest first, which getStatus relies on for the wait. The comparison is
// strict: a send exactly one hour old is dropped.
QList<QDateTime> SmsAttemptLimiterService::withinHour(const QList<QDateTime> &attempts, const QDateTime &now) const
{
    QList<QDateTime> kept;
    // A time ahead of the clock stays: its distance is below the hour.
    for (const QDateTime &at : attempts) {
        if (at.msecsTo(now) < window.count())
            kept.append(at);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

SmsAttemptStatus SmsAttemptLimiterService::getStatus() const
{
    const QList<QDateTime> attempts = readAttempts();
    const QDateTime at = now();
    const QList<QDateTime> kept = withinHour(attempts, at);
    SmsAttemptStatus status;
    status.blocked = kept.size() >= limit;
    // recordSuccessfulSend does not enforce the limit, so more than 3 times can be kept; 4 would
    // give -1, which the clamp turns into 0.
    status.remaining = int(std::clamp<qsizetype>(limit - kept.size(), 0, limit));
    if (status.blocked) {
        // Sends at 10:00, 10:20 and 10:50, asked at 10:55: the oldest is 55 minutes old, so the
        // wait is 5 minutes. When blocked the list holds at least 3 times, so constFirst is valid.
        const qint64 left = window.count() - kept.constFirst().msecsTo(at);
        status.wait = std::chrono::milliseconds(std::max<qint64>(0, left));
    }
    // The kept times are a subset of those read, so a smaller count is enough to show that some
    // were dropped; otherwise nothing is written.
    if (kept.size() < attempts.size())
        writeAttempts(kept);
    return status;
}

SmsAttemptStatus SmsAttemptLimiterService::recordSuccessfulSend() const
{
    const QDateTime at = now();
    QList<QDateTime> kept = withinHour(readAttempts(), at);
    kept.append(at);
    writeAttempts(kept);
    // Read back from the store, so the status already includes this send: the third within the
    // hour returns blocked with 0 remaining.
    return getStatus();
}
