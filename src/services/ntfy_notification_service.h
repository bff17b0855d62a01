// The notification inbox of the signed-in user: which notification server
// and topics the backend configures for the session, the inbox of messages
// received in this run and their unread count. One instance per run; it
// follows the session and tells its listeners through changed().
//
// MobilePushNotificationService is the push-messaging service started beside
// it; this desktop platform has no push messaging, so it only keeps its flag.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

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

    // The trimmed title, or "Nueva notificación".
    QString headline() const;
    // The trimmed message (the headline when empty), cut to 120 characters plus "...".
    QString preview() const;
};

class NtfyNotificationService : public QObject {
    Q_OBJECT
public:
    // Starts refresh() at once when the session already holds a token.
    explicit NtfyNotificationService(AuthService *session, QObject *parent = nullptr);

    NtfyConnectionStatus status() const { return m_status; }
    const std::optional<NtfyNotificationConfig> &config() const { return m_config; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    int unreadCount() const { return m_unreadCount; }
    // A copy of the inbox, newest first.
    QList<NtfyNotificationItem> messages() const { return m_inbox; }
    // The brand name of the configuration, "Velto Notifica" without one.
    QString brandName() const;

    // Asks the backend for the configuration again and completes when that
    // pass (or a newer one that superseded it) has settled; never raises.
    // Each call supersedes the passes still under way: only the latest
    // reply is taken.
    QCoro::Task<void> refresh();
    void clearUnread();
    // Puts a received message at the top of the inbox (at most 40 kept) and
    // counts it as unread; a message whose id is already there changes
    // nothing. True when the inbox changed.
    bool insertNotification(const NtfyNotificationItem &item);
    // The label of a topic in the configuration, "Canal" when it has none.
    QString labelForTopic(const QString &topic) const;

signals:
    void changed();
    // A message that has just entered the inbox.
    void notificationInserted(const NtfyNotificationItem &item);
    // The latest refresh pass has settled (or was dropped with the session).
    void refreshFinished();

private:
    void resetState();
    // Starts a refresh pass; false when it settled at once (no session).
    bool startRefresh();
    void applyConfigReply(Outcome<Json> &reply);

    AuthService *m_session;
    std::optional<NtfyNotificationConfig> m_config;
    NtfyConnectionStatus m_status = NtfyConnectionStatus::Disabled;
    std::optional<QString> m_lastError;
    int m_unreadCount = 0;
    QList<NtfyNotificationItem> m_inbox;
    std::optional<QString> m_lastMessageId;
    std::optional<qint64> m_timeMark;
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
