// One long service: the notification inbox and the polling loop that feeds
// it (configuration, long polls, pauses after failures), which share the
// inbox's generation and would only be split by passing it around.
#include "services/ntfy_notification_service.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "data/app_error.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace {

// A missing key or a non-object yields a reference to one shared static null, so lookups can be
// chained without existence checks. Otherwise the reference points into the caller's object and
// must not outlive it.
const Json &ntfyMember(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// The configuration as the backend sends it; read by the pass that asked.
QCoro::Task<Json> ntfyFetchConfig(std::shared_ptr<ApiClient> client)
{
    // The client is taken by value, so the coroutine's own frame keeps it alive while the request
    // is awaited.
    const ApiResponse response = co_await client->get(QStringLiteral("/notifications/ntfy/config"));
    co_return response.body;
}

QCoro::Task<Json> ntfyPostTest(std::shared_ptr<ApiClient> client)
{
    const ApiResponse response = co_await client->post(QStringLiteral("/notifications/ntfy/test"));
    co_return response.body;
}

// A failed backend request in one sentence: the backend's "message", the
// client's own description, or a fixed text.
QString ntfyHttpFailureText(const HttpError &error)
{
    if (const auto &response = error.response()) {
        const Json &message = ntfyMember(response->body, "message");
        if (message.is_string())
            return toQString(message.get_ref<const std::string &>());
    }
    if (!error.message().isEmpty())
        return error.message();
    return QStringLiteral("No se pudo completar la solicitud.");
}

// Sorts a stored exception by rethrowing it, so the pointer must not be null; callers pass
// std::current_exception() from inside a catch block.
QString ntfyFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &error) {
        return ntfyHttpFailureText(error);
    } catch (const AppError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("No se pudo completar la solicitud.");
}

// Reads the number through its text form. A stray character or a value beyond int fails the whole
// conversion, and the caller then keeps its default.
std::optional<int> ntfyWholeNumber(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    bool ok = false;
    const int n = jsonToText(value).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Takes a JSON integer or a string holding one. A fractional number such as 1700000000.5 yields
// nothing, and the item then gets its read time.
std::optional<qint64> ntfySeconds(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = toQString(value.get_ref<const std::string &>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// The reply's bytes as text in the character set its Content-Type names:
// UTF-8 for JSON without one, ISO-8859-1 without one or for an unknown one.
QString ntfyDecode(const QByteArray &raw, const QByteArray &contentType)
{
    const QByteArray type = contentType.toLower();
    QByteArray charset;
    // For `text/plain; charset="UTF-8"` the second piece is trimmed, loses the eight characters of
    // "charset=" and its quotes, and leaves utf-8. If the parameter is repeated, the last one
    // wins.
    for (const QByteArray &piece : type.split(';')) {
        const QByteArray p = piece.trimmed();
        if (p.startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    std::optional<QStringConverter::Encoding> encoding;
    if (charset.isEmpty()) {
        const QByteArray mime = type.split(';').value(0).trimmed();
        encoding = mime == "application/json" ? QStringConverter::Utf8 : QStringConverter::Latin1;
    } else {
        // System would follow the locale of the machine, so the same bytes could read differently
        // from one desktop to another; it is treated like an unknown name.
        encoding = QStringConverter::encodingForName(charset.constData());
        if (!encoding || *encoding == QStringConverter::System)
            encoding = QStringConverter::Latin1;
    }
    QStringDecoder decoder(*encoding);
    QString text = decoder.decode(raw);
    // The error flag is meaningful only after decode() has run. Throwing here means that no line
    // of a badly encoded reply is applied.
    if (decoder.hasError())
        throw PlainError(
            QStringLiteral("La respuesta no es texto válido en ") + QString::fromLatin1(charset) + QStringLiteral("."));
    return text;
}

// These kinds mean that the wait ran out, which takePollReply() answers with a new poll instead of
// an error state.
bool ntfyIsTimeout(const HttpError &error)
{
    switch (error.kind()) {
    case HttpErrorKind::ConnectionTimeout:
    case HttpErrorKind::SendTimeout:
    case HttpErrorKind::ReceiveTimeout:
        return true;
    default:
        return false;
    }
}

} // namespace

// Reads each field on its own: a missing one keeps the default of the struct, and no shape of
// input is rejected here. Whether the result can be polled is left to complete().
NtfyNotificationConfig NtfyNotificationConfig::fromJson(const Json &json)
{
    NtfyNotificationConfig c;
    const Json &enabled = ntfyMember(json, "enabled");
    // Only a JSON true switches the channel on; the string "true" or the number 1 leaves it off.
    c.enabled = enabled.is_boolean() && enabled.get<bool>();
    if (const Json &brand = ntfyMember(json, "brand_name"); !brand.is_null())
        c.brandName = jsonToText(brand);
    if (const Json &server = ntfyMember(json, "server_url"); !server.is_null()) {
        QString url = jsonToText(server);
        // Strips every trailing slash, so a value made of slashes alone becomes empty and
        // complete() turns it down.
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        c.serverUrl = url;
    }
    if (const auto seconds = ntfyWholeNumber(ntfyMember(json, "poll_timeout_seconds")))
        c.pollTimeoutSeconds = *seconds;
    if (const Json &topics = ntfyMember(json, "topics"); topics.is_array()) {
        for (const Json &t : topics) {
            const QString text = jsonToText(t);
            if (!text.trimmed().isEmpty())
                c.topics.append(text);
        }
    }
    if (const Json &scopes = ntfyMember(json, "scopes"); scopes.is_object()) {
        const auto nonEmptyText
            = [](const Json &v) { return v.is_string() && !v.get_ref<const std::string &>().empty(); };
        // Later inserts replace earlier ones for the same topic: a personal label wins over the
        // company one, and a role label over both.
        if (const Json &tenant = ntfyMember(scopes, "tenant"); nonEmptyText(tenant))
            c.topicLabels.insert(jsonToText(tenant), QStringLiteral("Empresa"));
        if (const Json &personal = ntfyMember(scopes, "personal"); nonEmptyText(personal))
            c.topicLabels.insert(jsonToText(personal), QStringLiteral("Personal"));
        if (const Json &roles = ntfyMember(scopes, "roles"); roles.is_object()) {
            // Roles map a role name to its topic and are turned round here: {"ventas": "t1"}
            // labels topic t1 as "Rol: ventas".
            for (auto it = roles.begin(); it != roles.end(); ++it) {
                const QString topic = jsonToText(it.value());
                if (!topic.isEmpty())
                    c.topicLabels.insert(topic, QStringLiteral("Rol: ") + toQString(it.key()));
            }
        }
    }
    return c;
}

NtfyNotificationItem NtfyNotificationItem::fromJson(const Json &json, const QDateTime &readAt)
{
    NtfyNotificationItem item;
    // Keeps an absent or null field apart from an empty one, which the optional sequence id and
    // click fields rely on; the plain strings turn absence into empty text.
    const auto text = [&json](const char *key) {
        const Json &v = ntfyMember(json, key);
        return v.is_null() ? std::optional<QString>() : std::optional<QString>(jsonToText(v));
    };
    item.id = text("id").value_or(QString());
    item.topic = text("topic").value_or(QString());
    item.sequenceId = text("sequence_id");
    item.title = text("title").value_or(QString());
    item.message = text("message").value_or(QString());
    item.priority = ntfyWholeNumber(ntfyMember(json, "priority")).value_or(3);
    if (const Json &tags = ntfyMember(json, "tags"); tags.is_array()) {
        for (const Json &t : tags) {
            const QString tag = jsonToText(t);
            if (!tag.isEmpty())
                item.tags.append(tag);
        }
    }
    item.click = text("click");
    const auto seconds = ntfySeconds(ntfyMember(json, "time"));
    item.time = seconds ? QDateTime::fromSecsSinceEpoch(*seconds).toLocalTime() : readAt.toLocalTime();
    return item;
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
    // The cut is made on the trimmed text and counts QString's UTF-16 units, so a message of 121
    // units becomes 120 plus three dots, 123 in all.
    if (m.size() > 120)
        return m.left(120) + QStringLiteral("...");
    return m;
}

QString NtfyNotificationItem::toastText() const
{
    return title.trimmed().isEmpty() ? preview() : title + QStringLiteral(": ") + preview();
}

NtfyNotificationService::NtfyNotificationService(AuthService *session, QObject *parent, NtfyInboxSeams seams)
    : QObject(parent)
    , m_session(session)
    , m_seams(std::move(seams))
{
    // The clock and the pause timer must be in place before the end of this constructor, where
    // startRefresh() may run and stops the timer straight away.
    if (!m_seams.clock)
        m_seams.clock = Clock::system();
    m_pause = m_seams.makeTimer ? m_seams.makeTimer() : std::make_unique<QtRepeatingTimer>();
    // The notification server is not the backend: no session headers, no
    // base address, and the system's own certificate trust, which is what a
    // client without a configuration of its own gets. Asking for the default
    // configuration here would load the TLS backend and read every system
    // root before the first window is drawn.
    ClientSettings plain = ClientSettings::configured();
    plain.baseUrl.clear();
    m_ntfyClient = std::make_shared<ApiClient>(plain, false);

    // Sign-in and sign-out share this one connection; startRefresh() tells them apart by asking
    // the session.
    connect(m_session, &AuthService::sessionChanged, this, [this] { startRefresh(); });
    if (m_session->isSignedIn())
        startRefresh();
}

// Raising the generation makes replies and pauses still outstanding count as stale. Unlike
// dispose(), this emits no signal.
NtfyNotificationService::~NtfyNotificationService()
{
    m_disposed = true;
    ++m_generation;
    m_pause->stop();
}

QString NtfyNotificationService::brandName() const
{
    return m_config ? m_config->brandName : QStringLiteral("Velto Notifica");
}

// Serves the reply to a test message, which carries no generation and may therefore arrive after
// dispose().
void NtfyNotificationService::emitChanged()
{
    if (!m_disposed)
        emit changed();
}

// Clears the reading position along with the inbox, so the next session does not resume from the
// last message of this one. It emits nothing and leaves the generation alone; the caller sees to
// both.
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

// Raises the generation first, then either empties the state (signed out) or asks for the
// configuration. While the session stays signed in, the inbox, unread count and reading position
// survive, so a refresh continues after the last message.
bool NtfyNotificationService::startRefresh()
{
    if (m_disposed)
        return false;
    // Every loop started before this pass ends at its next check.
    const quint64 generation = ++m_generation;
    m_pause->stop();
    if (!m_session->isSignedIn()) {
        // Passes still under way belong to a session that has ended.
        m_refreshes.drop();
        m_refreshPending = false;
        resetState();
        emit changed();
        emit refreshFinished();
        return false;
    }
    // Set before the launch because the callback clears it. If the reply is handled before
    // launchLatest() returns, the flag is already false at the return below, which tells the
    // caller that there is nothing left to wait for.
    m_refreshPending = true;
    launchLatest(
        this, m_refreshes, ntfyFetchConfig(ApiClient::create(m_session)), [this, generation](Outcome<Json> reply) {
            m_refreshPending = false;
            // The reply is applied before refreshFinished(), so whoever awaited refresh() resumes
            // with the new status in place.
            applyConfigReply(reply, generation);
            emit refreshFinished();
        });
    return m_refreshPending;
}

QCoro::Task<void> NtfyNotificationService::refresh()
{
    // A pass that settled inside startRefresh() has already emitted refreshFinished(); awaiting
    // the signal after that would wait for some later pass.
    if (!startRefresh())
        co_return;
    // Resumes once this pass, or a newer one that superseded it, has settled.
    co_await qCoro(this, &NtfyNotificationService::refreshFinished);
}

// Turns the configuration reply into one of three outcomes: Disabled when incomplete, Connecting
// with a new poll loop, or Error. The reply is opened inside the try, so a failed request and a
// body of the wrong shape end in the same error state.
void NtfyNotificationService::applyConfigReply(Outcome<Json> &reply, quint64 generation)
{
    if (m_disposed || generation != m_generation)
        return;
    QString failure;
    try {
        const Json &body = reply.get();
        if (!body.is_object())
            throw PlainError(QStringLiteral("Respuesta inválida del servidor de notificaciones."));
        m_config = NtfyNotificationConfig::fromJson(body);
        m_lastError.reset();
        // An incomplete configuration is no error: it is kept, so the brand name and topic labels
        // stay available, but no poll starts.
        if (!m_config->complete()) {
            m_status = NtfyConnectionStatus::Disabled;
            emit changed();
            return;
        }
        m_status = NtfyConnectionStatus::Connecting;
        // Messages published before this session began are not fetched.
        if (!m_timeMark)
            m_timeMark = m_seams.clock->now().toSecsSinceEpoch();
        emit changed();
        // Listeners of changed() have just run and may have ended the session, so startPoll()
        // checks the generation again instead of relying on the check above.
        startPoll(generation);
        return;
    } catch (...) {
        failure = ntfyFailureText(std::current_exception());
    }
    // Without a configuration loopMayGoOn() is false, so polling rests until the next session
    // change or refresh(); this path schedules no retry.
    m_config.reset();
    m_status = NtfyConnectionStatus::Error;
    m_lastError = failure;
    emit changed();
}

QUrl NtfyNotificationService::pollUrl(const NtfyNotificationConfig &config, const std::optional<QString> &lastMessageId,
    const std::optional<qint64> &timeMark)
{
    // The last message id is the most exact position and wins over the time mark. The service's
    // own loop has a mark before its first poll, so "all", which asks for everything the server
    // holds, is left for direct callers.
    const QString since = lastMessageId ? *lastMessageId
        : timeMark                      ? QString::number(*timeMark)
                                        : QStringLiteral("all");
    // The reply's own query and fragment give way to the poll's.
    QString head = config.serverUrl;
    const qsizetype cut = head.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        head.truncate(cut);
    // Cutting a query can expose a slash that fromJson() could not strip: "host/base/?x=1" becomes
    // "host/base/" and then "host/base".
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    QStringList topics;
    // Topics are encoded one by one before joining, so a comma inside a name is not taken for a
    // separator: "a,b" and "c" give "a%2Cb,c".
    for (const QString &topic : config.topics)
        topics << QString::fromLatin1(QUrl::toPercentEncoding(topic));
    QUrl url(head + QLatin1Char('/') + topics.join(QLatin1Char(',')) + QStringLiteral("/json"));
    url.setQuery(QStringLiteral("poll=1&since=") + QString::fromLatin1(QUrl::toPercentEncoding(since)));
    return url;
}

QUrl NtfyNotificationService::pollUrl() const
{
    return m_config ? pollUrl(*m_config, m_lastMessageId, m_timeMark) : QUrl();
}

// A setting of 25 gives 30 seconds, 1000 gives 300 and -5 gives 5.
std::chrono::milliseconds NtfyNotificationService::pollWaitFor(const NtfyNotificationConfig &config)
{
    return std::chrono::seconds(std::clamp(config.pollTimeoutSeconds, 0, 295) + 5);
}

// The one test for whether a loop is still current. It has to be repeated after each await, pause
// or emit, since any of them can let a sign-out or a newer refresh in. It also guarantees that
// m_config may be dereferenced.
bool NtfyNotificationService::loopMayGoOn(quint64 generation) const
{
    return !m_disposed && generation == m_generation && m_session->isSignedIn() && m_config && m_config->complete();
}

// Static and fed by value, so it touches no member of the service while the request is in flight;
// dispose() may drop its own reference to the client meanwhile.
QCoro::Task<NtfyNotificationService::PollReply> NtfyNotificationService::pollOnce(
    std::shared_ptr<ApiClient> client, QUrl url, std::chrono::milliseconds wait)
{
    ApiRequest request;
    request.method = "GET";
    // Fully encoded, so that an escaped comma in a topic is still "%2C" when the request is sent.
    request.path = url.toString(QUrl::FullyEncoded);
    request.headers = { { QByteArray("Accept"), QByteArray("application/json") } };
    // Every status below 500 comes back as an answer; the loop judges it.
    request.lenient = true;
    request.sendTimeout = wait;
    request.receiveTimeout = wait;
    request.overallTimeout = wait;
    std::optional<HttpResponseData> unread;
    try {
        const ApiResponse response = co_await client->send(std::move(request));
        co_return PollReply { response.raw, response.header("Content-Type").value_or(QByteArray()), response.status };
    } catch (const HttpError &error) {
        // Several events are several JSON texts, which the client cannot read
        // as one: an answer it refused only for that is read line by line here.
        const auto &answer = error.response();
        // Time-outs, connection failures and statuses outside 200 to 299 go on to takePollReply()
        // as the HttpError they are.
        if (!answer || answer->status < 200 || answer->status >= 300)
            throw;
        // Copied out, because the response belongs to the exception, which ends with this handler.
        unread = answer;
    }
    // Header names are matched without regard to case. Without the header this stays empty, and
    // ntfyDecode() reads the bytes as ISO-8859-1.
    QByteArray contentType;
    for (const auto &[name, value] : unread->headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = value;
    }
    co_return PollReply { unread->raw, contentType, unread->status };
}

void NtfyNotificationService::startPoll(quint64 generation)
{
    if (!loopMayGoOn(generation))
        return;
    // The address is built anew for each poll, so it carries the position left by the previous
    // reply.
    const QUrl url = pollUrl();
    const std::chrono::milliseconds wait = m_seams.pollWait.value_or(pollWaitFor(*m_config));
    launchGuarded(this, pollOnce(m_ntfyClient, url, wait),
        [this, generation](Outcome<PollReply> reply) { takePollReply(generation, reply); });
}

// Judges one reply and decides how the loop continues: at once after a time-out or a changed
// inbox, after 2 seconds when nothing changed, after 4 seconds on a failure. Each path ends in a
// single startPoll() or pauseThenPoll(), which keeps one loop per generation.
void NtfyNotificationService::takePollReply(quint64 generation, Outcome<PollReply> &reply)
{
    // A reply to a loop that was superseded (a new session, "Reconectar") is dropped.
    if (!loopMayGoOn(generation))
        return;
    QString failure;
    bool failed = true;
    bool inboxChanged = false;
    try {
        const PollReply &answer = reply.get();
        // The request is lenient, so a status such as 403 arrives as an ordinary answer and has to
        // be turned into a failure before its body is read as events.
        if (answer.status >= 400)
            throw PlainError(QStringLiteral("ntfy respondió HTTP %1.").arg(answer.status));
        inboxChanged = consumePollResponse(ntfyDecode(answer.raw, answer.contentType));
        failed = false;
    } catch (const HttpError &error) {
        if (ntfyIsTimeout(error)) {
            // Nothing came within the wait: ask again at once.
            if (m_status != NtfyConnectionStatus::Connecting) {
                m_status = NtfyConnectionStatus::Connecting;
                emit changed();
            }
            // No pause is needed: the wait that ran out has already spaced the polls. As the
            // status changes only once, repeated time-outs do not notify listeners again.
            startPoll(generation);
            return;
        }
        failure = error.status() ? QStringLiteral("ntfy respondió HTTP %1.").arg(*error.status()) : error.message();
    } catch (...) {
        failure = ntfyFailureText(std::current_exception());
    }
    // Lines applied before a failure may have ended the loop (a sign-out from a listener).
    if (!loopMayGoOn(generation))
        return;
    if (failed) {
        m_status = NtfyConnectionStatus::Error;
        m_lastError = QStringLiteral("Canal desconectado: ") + failure;
        emit changed();
        pauseThenPoll(generation, std::chrono::seconds(4), true);
        return;
    }
    // An idle channel answers every few seconds: listeners hear of it only
    // when something they show has changed.
    if (m_status != NtfyConnectionStatus::Connected || m_lastError) {
        m_status = NtfyConnectionStatus::Connected;
        m_lastError.reset();
        emit changed();
    }
    // With poll=1 ntfy answers at once with what it holds, so an unchanged inbox without a pause
    // would become a tight loop of requests.
    if (inboxChanged)
        startPoll(generation);
    else
        pauseThenPoll(generation, std::chrono::seconds(2), false);
}

void NtfyNotificationService::pauseThenPoll(quint64 generation, std::chrono::milliseconds pause, bool reconnecting)
{
    m_pause->start(pause, [this, generation, reconnecting] {
        // Stopping the timer destroys this closure: only copies are used after it.
        NtfyNotificationService *self = this;
        const quint64 g = generation;
        const bool afterFailure = reconnecting;
        // The timer repeats, so it is stopped on its first tick to act as a single delay.
        self->m_pause->stop();
        if (!self->loopMayGoOn(g))
            return;
        if (afterFailure) {
            self->m_status = NtfyConnectionStatus::Connecting;
            emit self->changed();
        }
        self->startPoll(g);
    });
}

// Applies the events in the order received and moves the reading position with each accepted
// message. If a later line throws, that position stays, so the next poll resumes after the
// messages already applied.
bool NtfyNotificationService::consumePollResponse(const QString &text)
{
    bool inboxChanged = false;
    // A run of line breaks counts as one, so "\r\n" and blank lines between events yield no empty
    // entries.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    for (const QString &rawLine : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        // Parsing without exceptions marks bad text as discarded, which is then reported as a
        // failure of the reply. Valid JSON that is not an object, such as a bare number, is merely
        // skipped.
        const Json value = Json::parse(toStd(line), nullptr, false);
        if (value.is_discarded())
            throw PlainError(QStringLiteral("la respuesta trae una línea que no es JSON válido."));
        if (!value.is_object())
            continue;
        const Json &eventValue = ntfyMember(value, "event");
        const QString event = eventValue.is_null() ? QString() : jsonToText(eventValue);
        if (event == QLatin1String("message")) {
            const NtfyNotificationItem item = NtfyNotificationItem::fromJson(value, m_seams.clock->now());
            if (item.id.isEmpty() || item.message.trimmed().isEmpty())
                continue;
            // The position moves before the insert, so a message already held still advances it.
            // One without an id or text was skipped above and leaves it unchanged.
            m_lastMessageId = item.id;
            m_timeMark = item.time.toSecsSinceEpoch();
            // The insert must stand left of the ||: the other way round, the first change would
            // short-circuit it and drop the remaining messages of the reply.
            inboxChanged = insertNotification(item) || inboxChanged;
        } else if (event == QLatin1String("message_delete") || event == QLatin1String("message_clear")) {
            const Json &sequence = ntfyMember(value, "sequence_id");
            const QString target = sequence.is_null() ? QString() : jsonToText(sequence);
            if (target.trimmed().isEmpty())
                continue;
            // The target may name a sequence or a single message id. The search runs from the
            // newest entry and removes only the first match.
            const auto it = std::find_if(m_inbox.begin(), m_inbox.end(),
                [&target](const NtfyNotificationItem &held) { return held.sequenceId == target || held.id == target; });
            if (it == m_inbox.end())
                continue;
            m_inbox.erase(it);
            inboxChanged = true;
            emit changed();
        }
    }
    return inboxChanged;
}

void NtfyNotificationService::clearUnread()
{
    if (m_unreadCount == 0)
        return;
    // Reset before the signal, so listeners read zero; a count already at zero notifies no one.
    m_unreadCount = 0;
    emit changed();
}

bool NtfyNotificationService::insertNotification(const NtfyNotificationItem &item)
{
    // Overlapping polls can deliver a message twice. The scan stays cheap because the inbox is
    // capped.
    for (const NtfyNotificationItem &held : std::as_const(m_inbox)) {
        if (held.id == item.id)
            return false;
    }
    m_inbox.prepend(item);
    // New entries go in front, so cutting the end drops the oldest: the 41st message pushes out
    // the first.
    if (m_inbox.size() > ntfyInboxLimit)
        m_inbox.resize(ntfyInboxLimit);
    ++m_unreadCount;
    // The inbox and count are updated before any signal, so a listener that reads them back finds
    // the new message. Priority 5 and above asks for a toast in error style.
    emit notificationInserted(item);
    emit toastRequested(item.toastText(), item.priority >= 5, false);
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

QCoro::Task<void> NtfyNotificationService::sendTestNotification()
{
    // One test runs at a time: a second call while one is pending returns at once and sends
    // nothing.
    if (m_disposed || !m_session->isSignedIn() || m_sendingTest)
        co_return;
    m_sendingTest = true;
    emit changed();
    launchGuarded(this, ntfyPostTest(ApiClient::create(m_session)), [this](Outcome<Json> reply) {
        try {
            const Json &body = reply.get();
            const Json &message = ntfyMember(body, "message");
            emit toastRequested(message.is_string() ? toQString(message.get_ref<const std::string &>())
                                                    : QStringLiteral("Notificación de prueba enviada."),
                false, true);
        } catch (...) {
            emit toastRequested(ntfyFailureText(std::current_exception()), true, false);
        }
        // The flag falls before the signals, so listeners of changed() see sending as over;
        // testFinished() comes last and resumes the waiting coroutine.
        m_sendingTest = false;
        emitChanged();
        emit testFinished();
    });
    co_await qCoro(this, &NtfyNotificationService::testFinished);
}

void NtfyNotificationService::dispose()
{
    if (m_disposed)
        return;
    // The flag and the generation come first, so whatever the steps below set off already finds
    // the service ended.
    m_disposed = true;
    ++m_generation;
    m_refreshes.drop();
    m_pause->stop();
    disconnect(m_session, nullptr, this, nullptr);
    m_ntfyClient.reset();
    // The dropped request will no longer run its callback, so a coroutine waiting in refresh() is
    // released here.
    if (m_refreshPending) {
        m_refreshPending = false;
        emit refreshFinished();
    }
    // Only the signals meant for listeners are cut; refreshFinished() and testFinished() stay
    // connected because coroutines may be awaiting them.
    disconnect(this, &NtfyNotificationService::changed, nullptr, nullptr);
    disconnect(this, &NtfyNotificationService::toastRequested, nullptr, nullptr);
    disconnect(this, &NtfyNotificationService::notificationInserted, nullptr, nullptr);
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
    // Set before connecting, so a repeated call cannot attach the handler twice.
    m_started = true;
    connect(m_session, &AuthService::sessionChanged, this, &MobilePushNotificationService::handleAuthChanged);
    co_return;
}

void MobilePushNotificationService::handleAuthChanged()
{
    // Desktop builds have no push-messaging device to register: nothing to do
    // on sign-in or sign-out.
}
