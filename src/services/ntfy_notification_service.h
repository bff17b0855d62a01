// The notification inbox of the signed-in user: which notification server
// and topics the backend configures for the session, the polling of that
// server, the inbox of messages received in this run and their unread count.
// One instance per run; it follows the session and tells its listeners
// through changed(). Nothing of it is stored: every sign-in starts empty.
//
// MobilePushNotificationService is the push-messaging service started beside
// it; this desktop platform has no push messaging, so it only keeps its flag.
#pragma once

#include "core/clock.h"
#include "core/guarded_launch.h"
#include "core/repeating_timer.h"
#include "data/json.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class AuthService;

inline constexpr int ntfyInboxLimit = 40;

enum class NtfyConnectionStatus {
    Disabled,
    Connecting,
    Connected,
    Error,
};

struct NtfyNotificationConfig {
    bool enabled = false;
    QString brandName = QStringLiteral("Velto Notifica");
    QString serverUrl;
    int pollTimeoutSeconds = 25;
    QStringList topics;
    QMap<QString, QString> topicLabels;

    static NtfyNotificationConfig fromJson(const Json &json);
    // Whether there is something to poll: switched on, a server and topics.
    bool complete() const { return enabled && !topics.isEmpty() && !serverUrl.isEmpty(); }
};

struct NtfyNotificationItem {
    QString id;
    QString topic;
    std::optional<QString> sequenceId;
    QString title;
    QString message;
    int priority = 3;
    QStringList tags;
    std::optional<QString> click;
    QDateTime time;

    // One event object of the server's reply; `readAt` stands for a missing
    // or unreadable "time".
    static NtfyNotificationItem fromJson(const Json &json, const QDateTime &readAt);

    // The trimmed title, or "Nueva notificación".
    QString headline() const;
    // The trimmed message (the headline when empty), cut to 120 characters plus "...".
    QString preview() const;
    // The text of its toast: "title: preview", or the preview alone without a title.
    QString toastText() const;
};

// What the inbox needs of the machine, so that a test controls time: the
// clock of the time mark, the timer of the pauses between polls and, when
// given, the longest wait of one poll in place of the configuration's.
struct NtfyInboxSeams {
    std::shared_ptr<Clock> clock;
    std::function<std::unique_ptr<RepeatingTimer>()> makeTimer;
    std::optional<std::chrono::milliseconds> pollWait;
};

class NtfyNotificationService : public QObject {
    Q_OBJECT
public:
    // Starts refresh() at once when the session already holds a token.
    explicit NtfyNotificationService(
        AuthService *session, QObject *parent = nullptr, NtfyInboxSeams seams = NtfyInboxSeams());
    ~NtfyNotificationService() override;

    NtfyConnectionStatus status() const { return m_status; }
    const std::optional<NtfyNotificationConfig> &config() const { return m_config; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    int unreadCount() const { return m_unreadCount; }
    bool sendingTest() const { return m_sendingTest; }
    // A copy of the inbox, newest first.
    QList<NtfyNotificationItem> messages() const { return m_inbox; }
    // The brand name of the configuration, "Velto Notifica" without one.
    QString brandName() const;

    // Asks the backend for the configuration again and completes when that
    // pass (or a newer one that superseded it) has settled; never raises.
    // A complete configuration starts a new poll loop, which runs on its own.
    QCoro::Task<void> refresh();
    void clearUnread();
    // Puts a received message at the top of the inbox (at most 40 kept),
    // counts it as unread and asks for its toast; a message whose id is
    // already there changes nothing. True when the inbox changed.
    bool insertNotification(const NtfyNotificationItem &item);
    // The label of a topic in the configuration, "Canal" when it has none.
    QString labelForTopic(const QString &topic) const;
    // Asks the backend to publish a test message; completes when answered.
    QCoro::Task<void> sendTestNotification();
    // Ends the poll loop and stops following the session.
    void dispose();

    // The address of the next poll: the server, the topics (each
    // percent-encoded) joined by ",", "/json", "poll=1" and "since".
    static QUrl pollUrl(const NtfyNotificationConfig &config, const std::optional<QString> &lastMessageId,
        const std::optional<qint64> &timeMark);
    QUrl pollUrl() const;
    // The longest wait of one poll: the configured time-out plus 5 seconds,
    // the time-out kept between 0 and 295 seconds so that a wrong setting
    // can neither spin the loop nor hang it.
    static std::chrono::milliseconds pollWaitFor(const NtfyNotificationConfig &config);

signals:
    void changed();
    // A message that has just entered the inbox.
    void notificationInserted(const NtfyNotificationItem &item);
    // A transient message for the whole window (error or success style when set).
    void toastRequested(const QString &text, bool error, bool success);
    // The latest refresh pass has settled (or was dropped with the session).
    void refreshFinished();
    void testFinished();

private:
    struct PollReply {
        QByteArray raw;
        QByteArray contentType;
        int status = 0;
    };
    static QCoro::Task<PollReply> pollOnce(std::shared_ptr<ApiClient> client, QUrl url, std::chrono::milliseconds wait);

    void resetState();
    // Starts a refresh pass; false when it settled at once (no session).
    bool startRefresh();
    void applyConfigReply(Outcome<Json> &reply, quint64 generation);
    bool loopMayGoOn(quint64 generation) const;
    void startPoll(quint64 generation);
    void takePollReply(quint64 generation, Outcome<PollReply> &reply);
    // Applies the lines of one reply; true when the inbox changed. Throws on
    // a line that is not JSON, the lines before it applied.
    bool consumePollResponse(const QString &text);
    void pauseThenPoll(quint64 generation, std::chrono::milliseconds pause, bool reconnecting);
    void emitChanged();

    AuthService *m_session;
    NtfyInboxSeams m_seams;
    std::unique_ptr<RepeatingTimer> m_pause;
    std::shared_ptr<ApiClient> m_ntfyClient;
    std::optional<NtfyNotificationConfig> m_config;
    NtfyConnectionStatus m_status = NtfyConnectionStatus::Disabled;
    std::optional<QString> m_lastError;
    int m_unreadCount = 0;
    bool m_sendingTest = false;
    QList<NtfyNotificationItem> m_inbox;
    std::optional<QString> m_lastMessageId;
    std::optional<qint64> m_timeMark;
    quint64 m_generation = 0;
    bool m_disposed = false;
    LatestRequest m_refreshes;
    bool m_refreshPending = false;
};

class MobilePushNotificationService : public QObject {
    Q_OBJECT
public:
    explicit MobilePushNotificationService(AuthService *session, QObject *parent = nullptr);

    bool started() const { return m_started; }
    // Acts on its first call only: starts listening to the session.
    QCoro::Task<void> initialize();

private:
    void handleAuthChanged();

    AuthService *m_session;
    bool m_started = false;
};
