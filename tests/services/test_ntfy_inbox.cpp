/*
 * Exercises the ntfy inbox service against scripted HTTP servers: loading its configuration from
 * the backend, polling the notification server, keeping messages and the unread count, and raising
 * toasts. Replies are scripted on a fake backend before the service asks for them, since
 * constructing the service already sends a configuration request when a session is signed in. The
 * polling tests use a bed that adds a second fake server, a fixed clock and a timer fired by hand,
 * so pauses are checked without waiting them out. Tests about late replies hold one back, change
 * the state, then wait on a slower witness request before checking that nothing changed.
 */
#include "core/run_task.h"
#include "services/ntfy_notification_service.h"
#include "support/json_text.h"
#include "ui/shell_fixture.h"

#include <QSignalSpy>
#include <QTest>

// Needed so that the enum can be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(NtfyConnectionStatus)

using namespace std::chrono_literals;

namespace {

const std::string configPath = "/api/notifications/ntfy/config";

// The delay holds the reply back on the server side, which lets a test sign out, refresh again or
// destroy the inbox while the request is still open.
FakeBackend::ScriptedReply configReply(const std::string &brand, std::chrono::milliseconds delay = 0ms)
{
    // Switched off: these tests are about the configuration, not the polling.
    FakeBackend::ScriptedReply r = jsonReply(200,
        Json {
            { "enabled", false }, { "server_url", "https://n.test" }, { "topics", { "a" } }, { "brand_name", brand } }
            .dump());
    r.delay = delay;
    return r;
}

// Tests compare this count to learn that a request has reached the backend and taken its scripted
// reply. Adding the comparison adds 1 for a match and 0 otherwise, so witness and logout requests
// do not disturb it.
size_t configRequests(const FakeBackend &backend)
{
    size_t n = 0;
    for (const auto &r : backend.requests())
        n += r.path == configPath;
    return n;
}

// Returns once a reply the backend holds back for `delay` has arrived: a
// reply held back for less, asked for earlier, has arrived by then too.
void waitForRepliesHeldBackFor(FakeBackend &backend, AuthService *session, std::chrono::milliseconds delay)
{
    FakeBackend::ScriptedReply witness = jsonReply(200, "{}");
    // The extra 150ms makes the witness the later of the two: for a reply held back 300ms, this
    // one is held back 450ms and is asked for afterwards as well. Waiting on a request rather than
    // sleeping keeps the event loop running, so a late reply really is delivered.
    witness.delay = delay + 150ms;
    backend.scriptOnce("GET", "/api/witness", witness);
    runTask(ApiClient::create(session)->get(QStringLiteral("/witness")));
}

// A signed-in inbox polling a notification server of its own on 127.0.0.1,
// with the clock and the pause timer in the test's hands.
struct PollBed {
    ShellFixture f;
    FakeBackend ntfy;
    // This fixed second is what the first poll sends as since=1700000000, because no message id is
    // known yet.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime::fromSecsSinceEpoch(1700000000));
    // Not owned: it is null until the service calls makeTimer, and it dangles once the owner of
    // that timer destroys it. Do not use it after resetting the inbox.
    ManualRepeatingTimer *timer = nullptr;
    // Declared after the session and the server it talks to, so it is destroyed before them.
    std::unique_ptr<NtfyNotificationService> inbox;

    // Pass false for startNow when the first poll needs a particular answer: the replies can then
    // be scripted before start() creates the inbox. Without a pollWait the service works out the
    // wait from its configuration.
    explicit PollBed(std::optional<std::chrono::milliseconds> pollWait = std::nullopt, bool startNow = true)
    {
        ntfy.start();
        f.signIn({ "ventas.ver" });
        f.backend.script("POST", "/api/logout", jsonReply(200, R"({"message": "ok"})"));
        // The trailing slash on the server address must be dropped by the service, or its polls
        // would not match the /a,b/json path used below. The tenant scope gives topic "a" its
        // label.
        f.backend.script("GET", configPath,
            jsonReply(200,
                Json { { "enabled", true }, { "server_url", ntfy.baseUrl() + "/" }, { "topics", { "a", "b" } },
                    { "scopes", { { "tenant", "a" } } } }
                    .dump()));
        NtfyInboxSeams seams;
        seams.clock = clock;
        // The lambda keeps a pointer to this bed, so the bed must stay at the same address for as
        // long as the inbox may ask for a timer.
        seams.makeTimer = [this] {
            auto t = std::make_unique<ManualRepeatingTimer>();
            timer = t.get();
            return t;
        };
        seams.pollWait = pollWait;
        if (startNow)
            inbox = std::make_unique<NtfyNotificationService>(f.session.get(), nullptr, seams);
        else
            m_seams = seams;
    }
    // Only for a bed built with startNow false, since the other branch never fills m_seams and the
    // inbox would then run without the test's clock and timer.
    void start() { inbox = std::make_unique<NtfyNotificationService>(f.session.get(), nullptr, m_seams); }

    std::vector<FakeBackend::RecordedRequest> polls() const { return ntfy.requestsTo("GET", "/a,b/json"); }
    // One-time replies are served first, in the order they were scripted, and the standing reply
    // (once set to false) answers every poll after them. The two kinds can therefore be scripted
    // in either order.
    void reply(const std::string &body, int status = 200, std::chrono::milliseconds delay = 0ms, bool once = true)
    {
        FakeBackend::ScriptedReply r = jsonReply(status, body);
        r.delay = delay;
        if (once)
            ntfy.scriptOnce("GET", "/a,b/json", r);
        else
            ntfy.script("GET", "/a,b/json", r);
    }
    // Returns once every reply the server holds back for less than `delay` has arrived.
    void settle(std::chrono::milliseconds delay)
    {
        // The witness goes to the notification server itself through a client without a session,
        // so it still works after a sign-out. Its own path keeps it out of polls().
        FakeBackend::ScriptedReply witness = jsonReply(200, "{}");
        witness.delay = delay + 150ms;
        ntfy.scriptOnce("GET", "/witness", witness);
        runTask(ApiClient::createPlain()->get(QString::fromStdString(ntfy.baseUrl() + "/witness")));
    }

private:
    NtfyInboxSeams m_seams;
};

// The texts are pasted into the JSON without escaping, so id and message must not contain quotes
// or backslashes. A non-empty extra has to start with a comma, as in , "priority": 5, because it
// follows the message field directly.
std::string ntfyEvent(const std::string &id, const std::string &message, const std::string &extra = "")
{
    return R"({"event": "message", "id": ")" + id + R"(", "topic": "a", "time": 1700000100, "message": ")" + message
        + "\"" + extra + "}";
}

} // namespace

// Qt Test runs each slot without the _data suffix as a test. Where a _data slot of the same name
// exists, it fills a table first and the test runs once per row.
class TestNtfyInbox : public QObject {
    Q_OBJECT
private slots:
    void startsDisabledAndEmptyWithoutASession();
    void readsTheBackendConfiguration_data();
    void readsTheBackendConfiguration();
    void reportsAFailedConfigurationLoad_data();
    void reportsAFailedConfigurationLoad();
    void resetsTheInboxOnSignOut();
    void takesOnlyTheLatestConfiguration();
    void aSignOutDropsTheConfigurationUnderWay();
    void anInboxGoneWithARequestInFlightIsLeftAlone();
    void countsEachNewMessageOnce();
    void clearsTheUnreadCountOnlyWhenThereIsOne();
    void readsTheNotificationSettings();
    void pushServiceStartsOnce();
    void buildsThePollAddress_data();
    void buildsThePollAddress();
    void boundsThePollWait_data();
    void boundsThePollWait();
    void pollsAtThePaceOfItsAnswers_data();
    void pollsAtThePaceOfItsAnswers();
    void appliesEachLineOfAReply();
    void toastsByPriority_data();
    void toastsByPriority();
    void signingOutDropsThePollUnderWay();
    void sendsTheTestNotificationOnce();
};

void TestNtfyInbox::startsDisabledAndEmptyWithoutASession()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    QCOMPARE(inbox.unreadCount(), 0);
    QVERIFY(!inbox.config());
    QCOMPARE(inbox.brandName(), QStringLiteral("Velto Notifica"));

    // Created after the inbox, so it counts only what refresh() emits: one signal, even though the
    // status stays Disabled.
    QSignalSpy changed(&inbox, &NtfyNotificationService::changed);
    runTask(inbox.refresh());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    // Without a token the backend is not asked.
    for (const auto &r : f.backend.requests())
        QVERIFY(r.path != "/api/notifications/ntfy/config");
}

void TestNtfyInbox::readsTheBackendConfiguration_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<NtfyConnectionStatus>("status");
    QTest::addColumn<QString>("brand");
    QTest::newRow("enabled")
        << R"({"enabled": true, "server_url": "https://ntfy.test/", "topics": ["t1"], "brand_name": "Avisos"})"
        << NtfyConnectionStatus::Connecting << "Avisos";
    // A complete configuration is still Disabled when the flag is false, and a missing brand_name
    // falls back to the default brand.
    QTest::newRow("switched off") << R"({"enabled": false, "server_url": "https://ntfy.test", "topics": ["t1"]})"
                                  << NtfyConnectionStatus::Disabled << "Velto Notifica";
    // The flag must be a JSON boolean; the text "true" does not switch the inbox on. Numbers are
    // read less strictly, as the poll timeout given as "40" shows.
    QTest::newRow("enabled as text") << R"({"enabled": "true", "server_url": "https://ntfy.test", "topics": ["t1"]})"
                                     << NtfyConnectionStatus::Disabled << "Velto Notifica";
    // A topic of blanks counts as none, and without a topic there is nothing to poll.
    QTest::newRow("no topics") << R"({"enabled": true, "server_url": "https://ntfy.test", "topics": [" "]})"
                               << NtfyConnectionStatus::Disabled << "Velto Notifica";
    // The brand is taken even when the rest cannot be used, so the name shown does not depend on
    // the inbox being switched on.
    QTest::newRow("no server") << R"({"enabled": true, "topics": ["t1"], "brand_name": "Avisos"})"
                               << NtfyConnectionStatus::Disabled << "Avisos";
}

void TestNtfyInbox::readsTheBackendConfiguration()
{
    QFETCH(QString, body);
    QFETCH(NtfyConnectionStatus, status);
    QFETCH(QString, brand);
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }));
    // Scripted before the inbox exists, so its own first request and the refresh below get the
    // same answer.
    f.backend.script("GET", "/api/notifications/ntfy/config", jsonReply(200, body.toStdString()));
    NtfyNotificationService inbox(f.session.get());
    QSignalSpy changed(&inbox, &NtfyNotificationService::changed);
    runTask(inbox.refresh());
    QCOMPARE(inbox.status(), status);
    QVERIFY(inbox.config().has_value());
    QCOMPARE(inbox.brandName(), brand);
    QVERIFY(!inbox.lastError());
    QVERIFY(changed.count() >= 1);
    // Polls go to the configured server and not to this backend, so the last request seen here is
    // the configuration one.
    const auto last = f.backend.lastRequest();
    QVERIFY(last && last->path == "/api/notifications/ntfy/config");
    // rfind with position 0 tests for a prefix: the header must start with the Bearer scheme,
    // whatever the token is.
    QVERIFY(last->header("Authorization").value_or("").rfind("Bearer ", 0) == 0);
}

void TestNtfyInbox::reportsAFailedConfigurationLoad_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("backend message") << 500 << R"({"message": "Servicio no disponible"})"
                                     << "Servicio no disponible";
    // A 200 status is not enough: valid JSON that is not an object is reported as a failure with
    // the service's own text, as there is no message to show.
    QTest::newRow("not an object") << 200 << R"([1, 2])"
                                   << "Respuesta inválida del servidor de notificaciones.";
}

void TestNtfyInbox::reportsAFailedConfigurationLoad()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, error);
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }));
    NtfyNotificationService inbox(f.session.get());
    // A good configuration is loaded first, so that the failure below is seen to remove it and not
    // merely to leave it unset.
    f.backend.script("GET", "/api/notifications/ntfy/config",
        jsonReply(200, R"({"enabled": true, "server_url": "https://n.test", "topics": ["a"]})"));
    runTask(inbox.refresh());
    QVERIFY(inbox.config());

    f.backend.script("GET", "/api/notifications/ntfy/config", jsonReply(status, body.toStdString()));
    runTask(inbox.refresh());
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Error);
    QVERIFY(!inbox.config());
    QCOMPARE(inbox.lastError().value_or(QString()), error);
}

void TestNtfyInbox::resetsTheInboxOnSignOut()
{
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }));
    f.backend.script("GET", "/api/notifications/ntfy/config",
        jsonReply(200, R"({"enabled": true, "server_url": "https://n.test", "topics": ["a"]})"));
    NtfyNotificationService inbox(f.session.get());
    // The configuration is in; its poll's state is not waited for, as an
    // unreachable server may already have turned it into an error.
    QTRY_VERIFY(inbox.config());
    // Put in by hand so that the sign-out has a message and an unread count to clear.
    inbox.insertNotification(inboxMessage(QStringLiteral("m1")));
    QCOMPARE(inbox.unreadCount(), 1);

    runTask(f.session->logout());
    QTRY_COMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    QCOMPARE(inbox.unreadCount(), 0);
    QVERIFY(inbox.messages().isEmpty());
    QVERIFY(!inbox.config());
}

void TestNtfyInbox::takesOnlyTheLatestConfiguration()
{
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }));
    // A standing reply, because two requests need it: the one sent by the constructor and the one
    // from refresh().
    f.backend.script("GET", configPath, configReply("Inicial"));
    NtfyNotificationService inbox(f.session.get());
    runTask(inbox.refresh());
    QCOMPARE(inbox.brandName(), QStringLiteral("Inicial"));
    // The inbox asked once on its own when it was made, and that request may
    // reach the backend after the refresh's own was answered: it must have
    // taken its reply before the replies below are scripted.
    QTRY_COMPARE(configRequests(f.backend), size_t(2));
    waitForRepliesHeldBackFor(f.backend, f.session.get(), 0ms);
    // Later checks count from here. The witness uses another path, so it is not included.
    const size_t before = configRequests(f.backend);

    // These are handed out in order of arrival: the next request gets the old brand after 300ms
    // and the one after it gets the new brand at once, so the replies come back in reverse order.
    f.backend.scriptOnce("GET", configPath, configReply("Viejo", 300ms));
    f.backend.scriptOnce("GET", configPath, configReply("Nuevo"));
    auto first = inbox.refresh();
    // The slow request takes its reply before the second one is sent.
    QTRY_COMPARE(configRequests(f.backend), before + 1);
    runTask(inbox.refresh());
    QCOMPARE(inbox.brandName(), QStringLiteral("Nuevo"));
    // The earlier pass ends with the one that superseded it.
    QVERIFY(first.isReady());

    // Set up after the second refresh has finished, so a signal counted here could only come from
    // the late reply.
    QSignalSpy changed(&inbox, &NtfyNotificationService::changed);
    waitForRepliesHeldBackFor(f.backend, f.session.get(), 300ms);
    QCOMPARE(inbox.brandName(), QStringLiteral("Nuevo"));
    QCOMPARE(changed.count(), 0);
}

void TestNtfyInbox::aSignOutDropsTheConfigurationUnderWay()
{
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }));
    f.backend.script("POST", "/api/logout", jsonReply(200, R"({"message": "ok"})"));
    f.backend.scriptOnce("GET", configPath, configReply("Tarde", 300ms));
    NtfyNotificationService inbox(f.session.get());
    // The request must have reached the backend before the sign-out, or there would be no reply
    // under way to drop.
    QTRY_COMPARE(configRequests(f.backend), size_t(1));

    runTask(f.session->logout());
    // Checked without retrying: the reset is already done when the logout task ends.
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    waitForRepliesHeldBackFor(f.backend, f.session.get(), 300ms);
    // The reply for the ended session is not taken.
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    QVERIFY(!inbox.config());
}

void TestNtfyInbox::anInboxGoneWithARequestInFlightIsLeftAlone()
{
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }));
    f.backend.scriptOnce("GET", configPath, configReply("Tarde", 200ms));
    // Held by pointer so that it can be destroyed in the middle of the test while the session and
    // the backend live on.
    auto inbox = std::make_unique<NtfyNotificationService>(f.session.get());
    QTRY_COMPARE(configRequests(f.backend), size_t(1));
    inbox.reset();
    // Under AddressSanitizer a reply delivered to the destroyed inbox fails here.
    waitForRepliesHeldBackFor(f.backend, f.session.get(), 200ms);
    QVERIFY(f.session->isSignedIn());
}

void TestNtfyInbox::countsEachNewMessageOnce()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    QSignalSpy changed(&inbox, &NtfyNotificationService::changed);
    QVERIFY(inbox.insertNotification(inboxMessage(QStringLiteral("a"))));
    // The id decides what is a repeat: the second insert returns false, adds no unread message and
    // emits no signal.
    QVERIFY(!inbox.insertNotification(inboxMessage(QStringLiteral("a"))));
    QCOMPARE(inbox.unreadCount(), 1);
    QCOMPARE(changed.count(), 1);
    for (int i = 0; i < 45; ++i)
        inbox.insertNotification(inboxMessage(QStringLiteral("n%1").arg(i)));
    // The list is cut to its limit with the newest first, so the last insert, n44, leads it. The
    // unread count is not cut: the first message plus 45 more make 46.
    QCOMPARE(inbox.messages().size(), ntfyInboxLimit);
    QCOMPARE(inbox.messages().first().id, QStringLiteral("n44"));
    QCOMPARE(inbox.unreadCount(), 46);
}

void TestNtfyInbox::clearsTheUnreadCountOnlyWhenThereIsOne()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    QSignalSpy changed(&inbox, &NtfyNotificationService::changed);
    // With nothing unread this must emit no signal. The two signals counted at the end come from
    // the insert and from the second clear, which keeps the message itself.
    inbox.clearUnread();
    QCOMPARE(changed.count(), 0);
    inbox.insertNotification(inboxMessage(QStringLiteral("a")));
    inbox.clearUnread();
    QCOMPARE(inbox.unreadCount(), 0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(inbox.messages().size(), 1);
}

void TestNtfyInbox::readsTheNotificationSettings()
{
    // The odd values are deliberate: both trailing slashes go, the timeout is read from text, the
    // number 7 becomes the topic "7" and the empty topic is dropped. Scopes with an empty topic
    // get no label, which leaves two of the four.
    const auto c = NtfyNotificationConfig::fromJson(j(R"({
        "server_url": "https://n.test//", "poll_timeout_seconds": "40", "topics": ["a", "", 7],
        "scopes": {"tenant": "a", "personal": "", "roles": {"Admin": "r1", "Caja": ""}}})"));
    QCOMPARE(c.serverUrl, QStringLiteral("https://n.test"));
    QCOMPARE(c.pollTimeoutSeconds, 40);
    QCOMPARE(c.topics, QStringList({ "a", "7" }));
    QCOMPARE(c.topicLabels.value("a"), QStringLiteral("Empresa"));
    QCOMPARE(c.topicLabels.value("r1"), QStringLiteral("Rol: Admin"));
    QCOMPARE(c.topicLabels.size(), 2);
    // A fractional timeout is not rounded but replaced by the default of 25 seconds.
    QCOMPARE(NtfyNotificationConfig::fromJson(j(R"({"poll_timeout_seconds": 2.5})")).pollTimeoutSeconds, 25);
}

void TestNtfyInbox::pushServiceStartsOnce()
{
    ShellFixture f;
    MobilePushNotificationService push(f.session.get());
    QVERIFY(!push.started());
    runTask(push.initialize());
    // A repeated call must complete and leave the service started.
    runTask(push.initialize());
    QVERIFY(push.started());
    QVERIFY(f.signIn({ "ventas.ver" }));
}

void TestNtfyInbox::buildsThePollAddress_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QString>("lastId");
    QTest::addColumn<qint64>("mark");
    QTest::addColumn<QString>("url");
    // Topics are joined by plain commas in one path segment, and the time mark is used because
    // there is no last id.
    QTest::newRow("two topics from the time mark")
        << "https://n.test" << QStringList { "a", "b" } << QString() << qint64(1700000000)
        << "https://n.test/a,b/json?poll=1&since=1700000000";
    // The last message id wins over the time mark, so the 5 does not appear in the address.
    QTest::newRow("after the last message") << "https://n.test" << QStringList { "a" } << "abc123" << qint64(5)
                                            << "https://n.test/a/json?poll=1&since=abc123";
    // The -1 stands for no mark; with neither an id nor a mark the poll asks for everything. A
    // path in the server address is kept in front of the topics.
    QTest::newRow("from the start") << "https://n.test/ntfy" << QStringList { "a" } << QString() << qint64(-1)
                                    << "https://n.test/ntfy/a/json?poll=1&since=all";
    QTest::newRow("two trailing slashes") << "https://n.test//" << QStringList { "a" } << QString() << qint64(7)
                                          << "https://n.test/a/json?poll=1&since=7";
    // Only the path of the server address survives; its own query and fragment are replaced by the
    // poll's.
    QTest::newRow("the server's query gives way")
        << "https://n.test/base?token=x#frag" << QStringList { "a" } << QString() << qint64(7)
        << "https://n.test/base/a/json?poll=1&since=7";
    // Each topic is encoded before joining, so a slash inside one becomes %2F and a comma %2C.
    // Only the commas between topics stay plain, and three topics still read as three.
    QTest::newRow("topics cannot reach another path")
        << "https://n.test" << QStringList { "../admin", "a,b?x=1#f", "ñ d" } << QString() << qint64(7)
        << "https://n.test/..%2Fadmin,a%2Cb%3Fx%3D1%23f,%C3%B1%20d/json?poll=1&since=7";
}

void TestNtfyInbox::buildsThePollAddress()
{
    QFETCH(QString, server);
    QFETCH(QStringList, topics);
    QFETCH(QString, lastId);
    QFETCH(qint64, mark);
    QFETCH(QString, url);
    // Goes through fromJson so that the rows also cover its clean-up of the server address.
    Json config { { "enabled", true }, { "server_url", server.toStdString() }, { "topics", Json::array() } };
    for (const QString &t : topics)
        config["topics"].push_back(t.toStdString());
    const auto c = NtfyNotificationConfig::fromJson(config);
    // Table columns cannot hold a missing value here, so an empty id and a negative mark are
    // turned into nullopt.
    const QUrl built = NtfyNotificationService::pollUrl(
        c, lastId.isEmpty() ? std::nullopt : std::optional(lastId), mark < 0 ? std::nullopt : std::optional(mark));
    QCOMPARE(built.toString(QUrl::FullyEncoded), url);
}

void TestNtfyInbox::boundsThePollWait_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<int>("seconds");
    // The wait is the configured timeout plus 5 seconds: 40 gives 45, and the default of 25 used
    // by the next two rows gives 30.
    QTest::newRow("as text") << R"("40")" << 45;
    QTest::newRow("not a number") << R"("abc")" << 30;
    QTest::newRow("absent") << "null" << 30;
    // A wait of nothing would spin; one of hours would hang the inbox.
    QTest::newRow("negative") << "-5" << 5;
    // Waits are capped at 300 seconds, just as the row above shows a floor of 5.
    QTest::newRow("huge") << "100000" << 300;
}

void TestNtfyInbox::boundsThePollWait()
{
    QFETCH(QString, timeout);
    QFETCH(int, seconds);
    // The column is pasted in as raw JSON, which is why the text row carries its own quotes and
    // null has none.
    const auto c = NtfyNotificationConfig::fromJson(j(QStringLiteral(R"({"poll_timeout_seconds": %1})").arg(timeout)));
    QCOMPARE(qint64(NtfyNotificationService::pollWaitFor(c).count()), qint64(seconds) * 1000);
}

void TestNtfyInbox::pollsAtThePaceOfItsAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("changed") << "changed";
    QTest::newRow("unchanged") << "unchanged";
    QTest::newRow("time-out") << "time-out";
    QTest::newRow("failure") << "failure";
}

void TestNtfyInbox::pollsAtThePaceOfItsAnswers()
{
    QFETCH(QString, answer);
    // Only the time-out row shortens the wait: 200ms runs out long before a reply held back for 30
    // seconds.
    PollBed bed(answer == "time-out" ? std::optional(200ms) : std::nullopt, false);
    // Every later poll is held back, so that what follows the first answer shows.
    bed.reply("", 200, 30000ms, false);
    if (answer == "changed")
        bed.reply(ntfyEvent("m1", "Hola") + "\n");
    else if (answer == "unchanged")
        bed.reply("");
    else if (answer == "time-out")
        bed.reply("", 200, 30000ms);
    else
        bed.reply(R"({"error": "down"})", 503);
    bed.start();
    NtfyNotificationService &inbox = *bed.inbox;

    QTRY_VERIFY(!bed.polls().empty());
    const auto first = bed.polls().front();
    // The first poll starts from the fixed clock's second, as no message has been seen.
    QCOMPARE(first.rawQuery, std::string("poll=1&since=1700000000"));
    QCOMPARE(first.header("Accept").value_or(""), std::string("application/json"));
    // The notification server is a separate host, so the session's token and tenant must not be
    // sent to it.
    QVERIFY(!first.header("Authorization"));
    QVERIFY(!first.header("X-Tenant"));

    if (answer == "changed") {
        // A reply that brought something is followed at once, from its message.
        QTRY_COMPARE(bed.polls().size(), size_t(2));
        QCOMPARE(bed.polls()[1].rawQuery, std::string("poll=1&since=m1"));
        QCOMPARE(bed.timer->starts(), 0);
        QCOMPARE(inbox.status(), NtfyConnectionStatus::Connected);
        QCOMPARE(inbox.unreadCount(), 1);
    } else if (answer == "unchanged") {
        QTRY_VERIFY(bed.timer->isActive());
        // An empty answer leads to a pause of 2 seconds before the next poll, while a failure
        // further down leads to 4.
        QVERIFY(bed.timer->interval() == 2000ms);
        QCOMPARE(inbox.status(), NtfyConnectionStatus::Connected);
        QCOMPARE(bed.polls().size(), size_t(1));
        // Firing stands in for the pause running out. The timer must be stopped by then, so one
        // pause leads to one poll, and the since value is unchanged because nothing new came.
        bed.timer->fire();
        QVERIFY(!bed.timer->isActive());
        QTRY_COMPARE(bed.polls().size(), size_t(2));
        QCOMPARE(bed.polls()[1].rawQuery, std::string("poll=1&since=1700000000"));
    } else if (answer == "time-out") {
        // Nothing within the wait: asked again at once, still connecting.
        QTRY_VERIFY(bed.polls().size() >= 2);
        QCOMPARE(bed.timer->starts(), 0);
        QCOMPARE(inbox.status(), NtfyConnectionStatus::Connecting);
        QVERIFY(!inbox.lastError());
    } else {
        QTRY_VERIFY(bed.timer->isActive());
        QVERIFY(bed.timer->interval() == 4000ms);
        QCOMPARE(inbox.status(), NtfyConnectionStatus::Error);
        QCOMPARE(inbox.lastError().value_or(QString()), QStringLiteral("Canal desconectado: ntfy respondió HTTP 503."));
        // After the pause it reconnects and recovers on the next answer.
        bed.ntfy.clearScripts();
        bed.reply("");
        bed.reply("", 200, 30000ms, false);
        bed.timer->fire();
        QCOMPARE(inbox.status(), NtfyConnectionStatus::Connecting);
        QTRY_COMPARE(inbox.status(), NtfyConnectionStatus::Connected);
        QVERIFY(!inbox.lastError());
        // The failed poll and the one that recovered: its empty answer starts a pause, so no third
        // poll goes out until the timer is fired.
        QCOMPARE(bed.polls().size(), size_t(2));
    }
}

void TestNtfyInbox::appliesEachLineOfAReply()
{
    PollBed bed(std::nullopt, false);
    bed.reply("", 200, 30000ms, false);
    // Traced line by line: m1 and m2 are added, making 2 unread; the repeat, the empty id and the
    // blank message add nothing; the array and the keepalive are skipped; the delete removes m2 by
    // its sequence id; the clear matches no message. The line that is not JSON then ends the
    // reading, before m4. The first line ends in a carriage return and newline, which must be
    // accepted as well.
    bed.reply(ntfyEvent("m1", "Primero") + "\r\n" + ntfyEvent("m2", "Segundo", R"(, "sequence_id": "s2")") + "\n\n"
        + ntfyEvent("m1", "Repetido") + "\n" + ntfyEvent("", "Sin id") + "\n" + ntfyEvent("m3", "   ") + "\n"
        + R"([1, 2])" + "\n" + R"({"event": "keepalive", "id": "k"})" + "\n"
        + R"({"event": "message_delete", "sequence_id": "s2"})" + "\n" + R"({"event": "message_clear", "id": "x"})"
        + "\n" + "esto no es json\n" + ntfyEvent("m4", "Después del error") + "\n");
    bed.start();
    NtfyNotificationService &inbox = *bed.inbox;
    QTRY_COMPARE(inbox.status(), NtfyConnectionStatus::Error);
    QVERIFY2(inbox.lastError().value_or(QString()).startsWith(QStringLiteral("Canal desconectado: la respuesta")),
        qPrintable(inbox.lastError().value_or(QString())));
    // Repeats, blank messages and empty ids add nothing; the lines before the
    // broken one stay applied and the one after it is not read.
    const auto messages = inbox.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].id, QStringLiteral("m1"));
    // Still 2 with one message left: deleting a message does not lower the unread count.
    QCOMPARE(inbox.unreadCount(), 2);
    QCOMPARE(inbox.labelForTopic(messages[0].topic), QStringLiteral("Empresa"));
    // The since value moved to the repeated message, not to the ignored ones.
    QVERIFY(bed.timer->isActive());
    bed.timer->fire();
    QTRY_COMPARE(bed.polls().size(), size_t(2));
    QCOMPARE(bed.polls()[1].rawQuery, std::string("poll=1&since=m1"));
}

void TestNtfyInbox::toastsByPriority_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("error");
    // One character over the toast's limit of 120, to pair with the row that fits exactly.
    const QString long121 = QString(121, QLatin1Char('x'));
    QTest::newRow("urgent") << R"(, "title": "Caja", "priority": 5)"
                            << "Abierta"
                            << "Caja: Abierta" << true;
    // Any priority from 5 up is shown as an error, and a number given as text is read too.
    QTest::newRow("above urgent") << R"(, "title": "Caja", "priority": "7")"
                                  << "Abierta"
                                  << "Caja: Abierta" << true;
    QTest::newRow("high") << R"(, "title": "Caja", "priority": 4)"
                          << "Abierta"
                          << "Caja: Abierta" << false;
    // A priority that is not a number is treated as an ordinary one and does not stop the toast.
    QTest::newRow("unreadable priority") << R"(, "priority": "alta")"
                                         << "Abierta"
                                         << "Abierta" << false;
    QTest::newRow("no title, long message") << "" << long121 << QString(120, QLatin1Char('x')) + "..." << false;
    // A title of blanks counts as no title, so no ": " is put in front of the message.
    QTest::newRow("120 stay whole") << R"(, "title": "  ")" << long121.left(120) << long121.left(120) << false;
}

void TestNtfyInbox::toastsByPriority()
{
    QFETCH(QString, extra);
    QFETCH(QString, message);
    QFETCH(QString, toast);
    QFETCH(bool, error);
    PollBed bed(std::nullopt, false);
    bed.reply("", 200, 30000ms, false);
    bed.reply(ntfyEvent("t1", message.toStdString(), extra.toStdString()) + "\n");
    bed.start();
    // The inbox already exists, but no reply can arrive until the event loop runs in the next
    // line, so the spy misses no toast.
    QSignalSpy toasts(bed.inbox.get(), &NtfyNotificationService::toastRequested);
    QTRY_COMPARE(toasts.count(), 1);
    QCOMPARE(toasts[0][0].toString(), toast);
    QCOMPARE(toasts[0][1].toBool(), error);
}

void TestNtfyInbox::signingOutDropsThePollUnderWay()
{
    PollBed bed(std::nullopt, false);
    bed.reply(ntfyEvent("late", "Tarde") + "\n", 200, 300ms);
    bed.reply("", 200, 30000ms, false);
    bed.start();
    NtfyNotificationService &inbox = *bed.inbox;
    // The poll has to be open on the server before the sign-out, or the held-back message would
    // never be on its way.
    QTRY_COMPARE(bed.polls().size(), size_t(1));
    // Gives the sign-out a message to clear, so the empty list below is a result of the reset.
    inbox.insertNotification(inboxMessage(QStringLiteral("before")));
    runTask(bed.f.session->logout());
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    bed.settle(300ms);
    // The reply for the ended session is dropped and nothing polls again.
    QVERIFY(inbox.messages().isEmpty());
    QCOMPARE(inbox.unreadCount(), 0);
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    // A dropped reply must not start a pause either, since the timer would then begin a new poll
    // without a session.
    QVERIFY(!bed.timer->isActive());
    QCOMPARE(bed.polls().size(), size_t(1));
}

void TestNtfyInbox::sendsTheTestNotificationOnce()
{
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }, QStringLiteral("Admin"), true));
    // Keeps polling switched off, so that the toasts counted here come from the test notification
    // alone. Sending one works even with the inbox disabled.
    f.backend.script("GET", configPath, jsonReply(200, R"({"enabled": false})"));
    FakeBackend::ScriptedReply answer = jsonReply(200, R"({"message": "Enviada al canal"})");
    // Keeps the first send open long enough for the second call to meet it.
    answer.delay = 200ms;
    f.backend.scriptOnce("POST", "/api/notifications/ntfy/test", answer);
    f.backend.scriptOnce("POST", "/api/notifications/ntfy/test", jsonReply(422, R"({"message": "Canal apagado"})"));
    NtfyNotificationService inbox(f.session.get());
    QSignalSpy toasts(&inbox, &NtfyNotificationService::toastRequested);
    auto first = inbox.sendTestNotification();
    // The flag is up as soon as the call returns, before any reply, and it is what tells that a
    // send is under way.
    QVERIFY(inbox.sendingTest());
    // A second press while the first is under way sends nothing.
    auto second = inbox.sendTestNotification();
    QVERIFY(second.isReady());
    QTRY_VERIFY(!inbox.sendingTest());
    // The ignored press must not have used up the second scripted reply, which the later send
    // needs.
    QCOMPARE(f.backend.requestsTo("POST", "/api/notifications/ntfy/test").size(), size_t(1));
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Enviada al canal"));
    QCOMPARE(toasts[0][2].toBool(), true);

    // Once the first send has ended, another is allowed. A 422 is shown with the backend's own
    // message and the error flag set.
    runTask(inbox.sendTestNotification());
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(toasts[1][0].toString(), QStringLiteral("Canal apagado"));
    QCOMPARE(toasts[1][1].toBool(), true);
}

#include "runner/test_registry.h"
// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included after its
// definition, as done below.
MARVA_TEST_GUILESS_MAIN(TestNtfyInbox)
#include "test_ntfy_inbox.moc"
