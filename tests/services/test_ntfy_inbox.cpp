#include "core/run_task.h"
#include "services/ntfy_notification_service.h"
#include "support/json_text.h"
#include "ui/shell_fixture.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(NtfyConnectionStatus)

using namespace std::chrono_literals;

namespace {

const std::string configPath = "/api/notifications/ntfy/config";

FakeBackend::ScriptedReply configReply(const std::string &brand, std::chrono::milliseconds delay = 0ms)
{
    FakeBackend::ScriptedReply r = jsonReply(200,
        Json { { "enabled", true }, { "server_url", "https://n.test" }, { "topics", { "a" } }, { "brand_name", brand } }
            .dump());
    r.delay = delay;
    return r;
}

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
    witness.delay = delay + 150ms;
    backend.scriptOnce("GET", "/api/witness", witness);
    runTask(ApiClient::create(session)->get(QStringLiteral("/witness")));
}

} // namespace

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
};

void TestNtfyInbox::startsDisabledAndEmptyWithoutASession()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    QCOMPARE(inbox.status(), NtfyConnectionStatus::Disabled);
    QCOMPARE(inbox.unreadCount(), 0);
    QVERIFY(!inbox.config());
    QCOMPARE(inbox.brandName(), QStringLiteral("Velto Notifica"));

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
    QTest::newRow("switched off") << R"({"enabled": false, "server_url": "https://ntfy.test", "topics": ["t1"]})"
                                  << NtfyConnectionStatus::Disabled << "Velto Notifica";
    QTest::newRow("enabled as text") << R"({"enabled": "true", "server_url": "https://ntfy.test", "topics": ["t1"]})"
                                     << NtfyConnectionStatus::Disabled << "Velto Notifica";
    QTest::newRow("no topics") << R"({"enabled": true, "server_url": "https://ntfy.test", "topics": [" "]})"
                               << NtfyConnectionStatus::Disabled << "Velto Notifica";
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
    f.backend.script("GET", "/api/notifications/ntfy/config", jsonReply(200, body.toStdString()));
    NtfyNotificationService inbox(f.session.get());
    QSignalSpy changed(&inbox, &NtfyNotificationService::changed);
    runTask(inbox.refresh());
    QCOMPARE(inbox.status(), status);
    QVERIFY(inbox.config().has_value());
    QCOMPARE(inbox.brandName(), brand);
    QVERIFY(!inbox.lastError());
    QVERIFY(changed.count() >= 1);
    const auto last = f.backend.lastRequest();
    QVERIFY(last && last->path == "/api/notifications/ntfy/config");
    QVERIFY(last->header("Authorization").value_or("").rfind("Bearer ", 0) == 0);
}

void TestNtfyInbox::reportsAFailedConfigurationLoad_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("backend message") << 500 << R"({"message": "Servicio no disponible"})"
                                     << "Servicio no disponible";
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
    QTRY_COMPARE(inbox.status(), NtfyConnectionStatus::Connecting);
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
    f.backend.script("GET", configPath, configReply("Inicial"));
    NtfyNotificationService inbox(f.session.get());
    runTask(inbox.refresh());
    QCOMPARE(inbox.brandName(), QStringLiteral("Inicial"));
    // The inbox asked once on its own when it was made, and that request may
    // reach the backend after the refresh's own was answered: it must have
    // taken its reply before the replies below are scripted.
    QTRY_COMPARE(configRequests(f.backend), size_t(2));
    waitForRepliesHeldBackFor(f.backend, f.session.get(), 0ms);
    const size_t before = configRequests(f.backend);

    f.backend.scriptOnce("GET", configPath, configReply("Viejo", 300ms));
    f.backend.scriptOnce("GET", configPath, configReply("Nuevo"));
    auto first = inbox.refresh();
    // The slow request takes its reply before the second one is sent.
    QTRY_COMPARE(configRequests(f.backend), before + 1);
    runTask(inbox.refresh());
    QCOMPARE(inbox.brandName(), QStringLiteral("Nuevo"));
    // The earlier pass ends with the one that superseded it.
    QVERIFY(first.isReady());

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
    QTRY_COMPARE(configRequests(f.backend), size_t(1));

    runTask(f.session->logout());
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
    QVERIFY(!inbox.insertNotification(inboxMessage(QStringLiteral("a"))));
    QCOMPARE(inbox.unreadCount(), 1);
    QCOMPARE(changed.count(), 1);
    for (int i = 0; i < 45; ++i)
        inbox.insertNotification(inboxMessage(QStringLiteral("n%1").arg(i)));
    QCOMPARE(inbox.messages().size(), ntfyInboxLimit);
    QCOMPARE(inbox.messages().first().id, QStringLiteral("n44"));
    QCOMPARE(inbox.unreadCount(), 46);
}

void TestNtfyInbox::clearsTheUnreadCountOnlyWhenThereIsOne()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    QSignalSpy changed(&inbox, &NtfyNotificationService::changed);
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
    const auto c = NtfyNotificationConfig::fromJson(j(R"({
        "server_url": "https://n.test//", "poll_timeout_seconds": "40", "topics": ["a", "", 7],
        "scopes": {"tenant": "a", "personal": "", "roles": {"Admin": "r1", "Caja": ""}}})"));
    QCOMPARE(c.serverUrl, QStringLiteral("https://n.test"));
    QCOMPARE(c.pollTimeoutSeconds, 40);
    QCOMPARE(c.topics, QStringList({ "a", "7" }));
    QCOMPARE(c.topicLabels.value("a"), QStringLiteral("Empresa"));
    QCOMPARE(c.topicLabels.value("r1"), QStringLiteral("Rol: Admin"));
    QCOMPARE(c.topicLabels.size(), 2);
    QCOMPARE(NtfyNotificationConfig::fromJson(j(R"({"poll_timeout_seconds": 2.5})")).pollTimeoutSeconds, 25);
}

void TestNtfyInbox::pushServiceStartsOnce()
{
    ShellFixture f;
    MobilePushNotificationService push(f.session.get());
    QVERIFY(!push.started());
    runTask(push.initialize());
    runTask(push.initialize());
    QVERIFY(push.started());
    QVERIFY(f.signIn({ "ventas.ver" }));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestNtfyInbox)
#include "test_ntfy_inbox.moc"
