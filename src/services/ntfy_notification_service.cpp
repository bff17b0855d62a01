#include "services/ntfy_notification_service.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "data/app_error.h"

#include <QCoro/QCoroSignal>

namespace {

const Json &member(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// The configuration as the backend sends it; read by the pass that asked.
QCoro::Task<Json> fetchConfig(std::shared_ptr<ApiClient> client)
{
    const ApiResponse response = co_await client->get(QStringLiteral("/notifications/ntfy/config"));
    co_return response.body;
}

QString httpFailureText(const HttpError &error)
{
    if (const auto &response = error.response()) {
        const Json &message = member(response->body, "message");
        if (message.is_string())
            return toQString(message.get_ref<const std::string &>());
    }
    if (!error.message().isEmpty())
        return error.message();
    return QStringLiteral("No se pudo completar la solicitud.");
}

}

NtfyNotificationConfig NtfyNotificationConfig::fromJson(const Json &json)
{
    NtfyNotificationConfig c;
    const Json &enabled = member(json, "enabled");
    c.enabled = enabled.is_boolean() && enabled.get<bool>();
    if (const Json &brand = member(json, "brand_name"); !brand.is_null())
        c.brandName = jsonToText(brand);
    if (const Json &server = member(json, "server_url"); !server.is_null()) {
        QString url = jsonToText(server);
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        c.serverUrl = url;
    }
    if (const Json &timeout = member(json, "poll_timeout_seconds"); !timeout.is_null()) {
        bool ok = false;
        const int seconds = jsonToText(timeout).trimmed().toInt(&ok);
        if (ok)
            c.pollTimeoutSeconds = seconds;
    }
    if (const Json &topics = member(json, "topics"); topics.is_array()) {
        for (const Json &t : topics) {
            const QString text = jsonToText(t);
            if (!text.trimmed().isEmpty())
                c.topics.append(text);
        }
    }
    if (const Json &scopes = member(json, "scopes"); scopes.is_object()) {
        const auto nonEmptyText
            = [](const Json &v) { return v.is_string() && !v.get_ref<const std::string &>().empty(); };
        if (const Json &tenant = member(scopes, "tenant"); nonEmptyText(tenant))
            c.topicLabels.insert(jsonToText(tenant), QStringLiteral("Empresa"));
        if (const Json &personal = member(scopes, "personal"); nonEmptyText(personal))
            c.topicLabels.insert(jsonToText(personal), QStringLiteral("Personal"));
        if (const Json &roles = member(scopes, "roles"); roles.is_object()) {
            for (auto it = roles.begin(); it != roles.end(); ++it) {
                const QString topic = jsonToText(it.value());
                if (!topic.isEmpty())
                    c.topicLabels.insert(topic, QStringLiteral("Rol: ") + toQString(it.key()));
            }
        }
    }
    return c;
}

QString NtfyNotificationItem::headline() const
{
    const QString t = title.trimmed();
    return t.isEmpty() ? QStringLiteral("Nueva notificación") : t;
}

QString NtfyNotificationItem::preview() const
{
    const QString m = message.trimmed();
    if (m.isEmpty())
        return headline();
    if (m.size() > 120)
        return m.left(120) + QStringLiteral("...");
    return m;
}

NtfyNotificationService::NtfyNotificationService(AuthService *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(m_session, &AuthService::sessionChanged, this, &NtfyNotificationService::startRefresh);
    if (m_session->isSignedIn())
        startRefresh();
}

QString NtfyNotificationService::brandName() const
{
    return m_config ? m_config->brandName : QStringLiteral("Velto Notifica");
}

void NtfyNotificationService::resetState()
{
    m_config.reset();
    m_status = NtfyConnectionStatus::Disabled;
    m_lastError.reset();
    m_lastMessageId.reset();
    m_timeMark.reset();
    m_unreadCount = 0;
    m_inbox.clear();
}

bool NtfyNotificationService::startRefresh()
{
    if (!m_session->isSignedIn()) {
        // Passes still under way belong to a session that has ended.
        m_refreshes.drop();
        m_refreshPending = false;
        resetState();
        emit changed();
        emit refreshFinished();
        return false;
    }
    m_refreshPending = true;
    launchLatest(this, m_refreshes, fetchConfig(ApiClient::create(m_session)), [this](Outcome<Json> reply) {
        m_refreshPending = false;
        applyConfigReply(reply);
        emit refreshFinished();
    });
    return m_refreshPending;
}

QCoro::Task<void> NtfyNotificationService::refresh()
{
    if (!startRefresh())
        co_return;
    // Resumes once this pass, or a newer one that superseded it, has settled.
    co_await qCoro(this, &NtfyNotificationService::refreshFinished);
}

void NtfyNotificationService::applyConfigReply(Outcome<Json> &reply)
{
    QString failure;
    try {
        const Json &body = reply.get();
        if (!body.is_object())
            throw PlainError(QStringLiteral("Respuesta inválida del servidor de notificaciones."));
        m_config = NtfyNotificationConfig::fromJson(body);
        m_lastError.reset();
        if (!m_config->enabled || m_config->topics.isEmpty() || m_config->serverUrl.isEmpty()) {
            m_status = NtfyConnectionStatus::Disabled;
            emit changed();
            return;
        }
        m_status = NtfyConnectionStatus::Connecting;
        if (!m_timeMark)
            m_timeMark = QDateTime::currentSecsSinceEpoch();
        emit changed();
        return;
    } catch (const HttpError &error) {
        failure = httpFailureText(error);
    } catch (const AppError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    m_config.reset();
    m_status = NtfyConnectionStatus::Error;
    m_lastError = failure;
    emit changed();
}

void NtfyNotificationService::clearUnread()
{
    if (m_unreadCount == 0)
        return;
    m_unreadCount = 0;
    emit changed();
}

bool NtfyNotificationService::insertNotification(const NtfyNotificationItem &item)
{
    for (const NtfyNotificationItem &held : std::as_const(m_inbox)) {
        if (held.id == item.id)
            return false;
    }
    m_inbox.prepend(item);
    if (m_inbox.size() > ntfyInboxLimit)
        m_inbox.resize(ntfyInboxLimit);
    ++m_unreadCount;
    emit notificationInserted(item);
    emit changed();
    return true;
}

QString NtfyNotificationService::labelForTopic(const QString &topic) const
{
    const QString t = topic.trimmed();
    if (t.isEmpty() || !m_config)
        return QStringLiteral("Canal");
    return m_config->topicLabels.value(t, QStringLiteral("Canal"));
}

MobilePushNotificationService::MobilePushNotificationService(AuthService *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
}

QCoro::Task<void> MobilePushNotificationService::initialize()
{
    if (m_started)
        co_return;
    m_started = true;
    connect(m_session, &AuthService::sessionChanged, this, &MobilePushNotificationService::handleAuthChanged);
    co_return;
}

void MobilePushNotificationService::handleAuthChanged()
{
    // Desktop builds have no push-messaging device to register: nothing to do
    // on sign-in or sign-out.
}
