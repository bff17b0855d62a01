// The phone check of self-registration without a browser: the SMS limiter
// over a fixed clock, the verification page's address, and the bridge's
// sessions over a scripted web view whose poll timer ticks when told.
#include "core/clock.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "services/desktop_sms_bridge_service.h"
#include "services/sms_attempt_limiter_service.h"
#include "services/sms_verification_service.h"
#include "support/fake_web_view.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Runs the SMS limiter, the verification address builder and the desktop bridge against fakes, so
// no browser, network or real clock is involved. The limiter tests put a list of send times in
// memory preferences and read the status at a fixed noon. The bridge tests start a session through
// Bridge, then either post messages as the page or set an answer and fire the poll timer by hand;
// both paths end in the same token callback. Each bridge test builds its own Bridge, so no state
// passes from one test to the next.
const QDateTime noon = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime);

// Subtracts from noon in seconds and writes local time with milliseconds and no zone suffix, the
// same form the limiter stores: minutesAgo(10) gives 2024-03-05T11:50:00.000.
QString minutesAgo(int minutes)
{
    return noon.addSecs(-60 * minutes).toString(Qt::ISODateWithMs);
}

// The plus sign of the phone number stands as %2B, since a bare plus in a query is often read as a
// space. The scheme, host and default port of this address are the origin that the session's
// messages are held to.
const QUrl pageUrl(QStringLiteral("https://verificar.example.hn/firebase_sms_bridge.html?phone=%2B50499998888"));

// The service over a scripted platform, with what its callbacks received.
struct Bridge {
    // Declared before the service, as are the timers, because members are built in this order and
    // the service takes the platform. They are also destroyed after it, so the service can still
    // reach both while it goes away.
    std::shared_ptr<FakeWebViewPlatform> platform = std::make_shared<FakeWebViewPlatform>();
    // Shared handles to each timer the service was given, the newest last, so that a test can fire
    // a timer that the service owns through its wrapper.
    std::vector<std::shared_ptr<ManualRepeatingTimer>> timers;
    // The timer factory captures this Bridge by address, so a Bridge must stay where it was built;
    // copying or moving one would leave the factory writing to the old object.
    DesktopSmsBridgeService service { platform, [this] {
                                         timers.push_back(std::make_shared<ManualRepeatingTimer>());
                                         return std::make_unique<SharedManualTimer>(timers.back());
                                     } };
    int codesSent = 0;
    // Filled on entry to a delivery, before it waits or fails, so this counts the attempts and not
    // the successes.
    QStringList tokens;
    QStringList pageErrors;
    // While set, a token's delivery waits for release(); failing makes it raise.
    FakeWebPage gate;
    bool holdTokens = false;
    bool failTokens = false;

    // The callbacks hold this Bridge's address and must not be called after it is gone. onToken
    // hands back a task, which lets the service see when a delivery ends and whether it failed.
    SmsBridgeCallbacks callbacks()
    {
        SmsBridgeCallbacks c;
        c.onCodeSent = [this] { ++codesSent; };
        c.onToken = [this](QString token) { return deliver(this, std::move(token)); };
        c.onPageError = [this](QString message) { pageErrors << message; };
        return c;
    }
    // A static coroutine with its arguments by value: the pointer and the token are copied into
    // the coroutine frame and outlive the lambda call that started it, even while the delivery is
    // suspended at the gate.
    static QCoro::Task<void> deliver(Bridge *bridge, QString token)
    {
        bridge->tokens << token;
        if (bridge->holdTokens)
            co_await qCoro(&bridge->gate, &FakeWebPage::released);
        // Looked at after the wait, so a test could hold a delivery first and decide on its
        // failure later. The error travels through the task to whoever awaits it.
        if (bridge->failTokens)
            throw PlainError(QStringLiteral("El servidor rechazó el token."));
    }
    // Starts a session and returns the page made for it. The pointer does not own the page, and
    // the tests go on reading its counters after the window has closed. A second call starts a
    // second session on the same service.
    FakeWebPage *start()
    {
        service.startVerificationSession(pageUrl, callbacks());
        return platform->last();
    }
    // Fires the newest timer, so after two starts it drives the second session. At least one timer
    // must exist, because back() on an empty vector is undefined.
    void tick() { timers.back()->fire(); }
};

QString message(const char *json)
{
    return QString::fromUtf8(json);
}

} // namespace

class TestSmsVerification : public QObject {
    Q_OBJECT

private slots:
    void limitsTheSendsOfTheLastHour_data();
    void limitsTheSendsOfTheLastHour();
    void recordsASendAndKeepsOnlyTheHour();
    void buildsThePageAddress_data();
    void buildsThePageAddress();

    void opensOneWindowOnThePage();
    void countsTheSentCodeOnce();
    void closesTheWindowOnAnErrorBeforeTheCode();
    void believesOnlyThePagesOwnOrigin();
    void deliversATokenOnceFromMessageAndPoll();
    void readsThePollsAnswer_data();
    void readsThePollsAnswer();
    void neverResubmitsATokenWhoseDeliveryFailed();
    void keepsOnePollInFlight();
    void endsWhenTheUserClosesTheWindow();
    void aNewSessionClosesTheOldWindowFirst();
    void failsWhenNoWindowCanBeMade();
};

// The rows rest on a limit of three sends in sixty minutes. What remains is three less the sends
// that still count, and the wait lasts until the oldest of them is an hour old.
void TestSmsVerification::limitsTheSendsOfTheLastHour_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("waitMinutes");
    QTest::addColumn<int>("keptAfter"); // -1: the stored value is left as it was

    // Joins the items into a JSON array of strings without escaping anything, which is enough for
    // dates: two items a and b give ["a","b"].
    const auto list = [](std::initializer_list<QString> items) {
        QStringList quoted;
        for (const QString &item : items)
            quoted << QLatin1Char('"') + item + QLatin1Char('"');
        return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    // The null string tells the test to leave the preference unset, which is a different case from
    // storing an empty text.
    QTest::newRow("nothing stored") << QString() << false << 3 << 0 << -1;
    QTest::newRow("two sends") << list({ minutesAgo(10), minutesAgo(20) }) << false << 1 << 0 << -1;
    // The sends were at 11:30, 11:40 and 11:50. The oldest turns an hour old at 12:30, which is 30
    // minutes after noon.
    QTest::newRow("three sends: wait for the oldest")
        << list({ minutesAgo(30), minutesAgo(20), minutesAgo(10) }) << true << 0 << 30 << -1;
    // The list is out of order on purpose of the check: the oldest send, at 11:10, sits second,
    // and 12:10 less 12:00 gives the 10 minutes. With four sends the remainder stops at 0 instead
    // of going to -1.
    QTest::newRow("four sends: still none left, measured from the oldest")
        << list({ minutesAgo(10), minutesAgo(50), minutesAgo(20), minutesAgo(30) }) << true << 0 << 10 << -1;
    // The hour's edge is exclusive: the send at 11:00 is dropped, two are left, so one more is
    // allowed and the stored list shrinks to two.
    QTest::newRow("a send exactly one hour old no longer counts")
        << list({ minutesAgo(60), minutesAgo(10), minutesAgo(5) }) << false << 1 << 0 << 2;
    // The send at 12:05 counts like the others, which makes three. The oldest is the one at 11:30,
    // hence 30 minutes, and since nothing expired the stored text is not rewritten.
    QTest::newRow("a send in the future stays")
        << list({ noon.addSecs(300).toString(Qt::ISODateWithMs), minutesAgo(30), minutesAgo(10) }) << true << 0 << 30
        << -1;
    // Text that cannot be parsed counts as no sends at all, and reading the status does not
    // overwrite it.
    QTest::newRow("not JSON") << QStringLiteral("[2024-03-05") << false << 3 << 0 << -1;
    QTest::newRow("not a list") << QStringLiteral(R"({"at": "2024-03-05T11:50:00.000"})") << false << 3 << 0 << -1;
    // Of the four items just the last is a date, so two sends remain. Dropping the other three
    // counts as a change, and the list is written back with one entry.
    QTest::newRow("only the dates count")
        << QStringLiteral(R"(["ayer", 12, null, "%1"])").arg(minutesAgo(15)) << false << 2 << 0 << 1;
}

void TestSmsVerification::limitsTheSendsOfTheLastHour()
{
    QFETCH(QString, stored);
    QFETCH(bool, blocked);
    QFETCH(int, remaining);
    QFETCH(int, waitMinutes);
    QFETCH(int, keptAfter);
    auto prefs = std::make_shared<MemoryPreferences>();
    // Tests for null and not for empty, so that the row with nothing stored leaves the key absent.
    if (!stored.isNull())
        prefs->setString(SmsAttemptLimiterService::preferenceKey, stored);
    // The clock runs in UTC while the stored times are local, so the limiter has to convert
    // between the two for the rows to hold in any time zone.
    const SmsAttemptLimiterService limiter(prefs, std::make_shared<FixedClock>(noon.toUTC()));

    const SmsAttemptStatus status = limiter.getStatus();
    QCOMPARE(status.blocked, blocked);
    QCOMPARE(status.remaining, remaining);
    QCOMPARE(status.wait, std::chrono::milliseconds(std::chrono::minutes(waitMinutes)));
    if (keptAfter < 0)
        QCOMPARE(prefs->getString(SmsAttemptLimiterService::preferenceKey).value_or(QStringLiteral("<none>")),
            stored.isNull() ? QStringLiteral("<none>") : stored);
    else
        QCOMPARE(limiter.readAttempts().size(), keptAfter);
}

// Starts with sends at 10:30 and 11:40. Recording one at 12:00 drops the first, which is 90
// minutes old, and leaves two, so one send remains.
void TestSmsVerification::recordsASendAndKeepsOnlyTheHour()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setString(
        SmsAttemptLimiterService::preferenceKey, QStringLiteral(R"(["%1", "%2"])").arg(minutesAgo(90), minutesAgo(20)));
    auto clock = std::make_shared<FixedClock>(noon.toUTC());
    const SmsAttemptLimiterService limiter(prefs, clock);

    const SmsAttemptStatus afterOne = limiter.recordSuccessfulSend();
    QCOMPARE(afterOne.remaining, 1);
    // Local times with fractional seconds and no zone, oldest first; the old send is gone.
    QCOMPARE(prefs->getString(SmsAttemptLimiterService::preferenceKey).value_or(QString()),
        QStringLiteral(R"(["2024-03-05T11:40:00.000","2024-03-05T12:00:00.000"])"));

    clock->set(noon.addSecs(60).toUTC());
    // This send at 12:01 is the third inside the hour, after 11:40 and 12:00, and the status
    // returned by the recording itself is already blocked.
    const SmsAttemptStatus afterTwo = limiter.recordSuccessfulSend();
    QVERIFY(afterTwo.blocked);
    QCOMPARE(afterTwo.remaining, 0);
    // The send at 11:40 expires at 12:40, 39 minutes after the clock's 12:01.
    QCOMPARE(afterTwo.wait, std::chrono::milliseconds(std::chrono::minutes(39)));
    // A later instant frees the oldest send again.
    clock->set(noon.addSecs(41 * 60).toUTC());
    // At 12:41 the send of 11:40 is 61 minutes old, so two count again and one is free.
    QVERIFY(!limiter.getStatus().blocked);
}

// An address is given for an https page, or for a plain http page on this computer. The page's own
// query is thrown away and rebuilt from the phone and the settings, while its fragment stays at
// the end.
void TestSmsVerification::buildsThePageAddress_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected"); // empty: no address

    QTest::newRow("query replaced, the plus sign encoded")
        << "https://verificar.example.hn/firebase_sms_bridge.html?phone=1&old=x#top"
        << "https://verificar.example.hn/firebase_sms_bridge.html?phone=%2B50499998888&apiKey=AIza%2Fk%3D1&"
           "authDomain=oxa.example.hn&projectId=oxa-prod&appId=1%3A2%3Aweb#top";
    QTest::newRow("a page on this computer may be plain http")
        << "http://127.0.0.1:8080/firebase_sms_bridge.html"
        << "http://127.0.0.1:8080/firebase_sms_bridge.html?phone=%2B50499998888&apiKey=AIza%2Fk%3D1&"
           "authDomain=oxa.example.hn&projectId=oxa-prod&appId=1%3A2%3Aweb";
    QTest::newRow("no address configured") << ""
                                           << "";
    // The host is the one accepted in the first row, so the missing encryption alone makes this
    // page unusable.
    QTest::newRow("plain http elsewhere") << "http://verificar.example.hn/firebase_sms_bridge.html"
                                          << "";
    QTest::newRow("a local file") << "file:///tmp/firebase_sms_bridge.html"
                                  << "";
    QTest::newRow("a script") << "javascript:alert(1)"
                              << "";
}

void TestSmsVerification::buildsThePageAddress()
{
    QFETCH(QString, page);
    QFETCH(QString, expected);
    SmsVerificationSettings settings;
    settings.pageUrl = page;
    // The slash and the equals sign here, like the colons of the app id, have to come out as %2F,
    // %3D and %3A; an equals sign left bare would blur where a value begins.
    settings.apiKey = QStringLiteral("AIza/k=1");
    settings.authDomain = QStringLiteral("oxa.example.hn");
    settings.projectId = QStringLiteral("oxa-prod");
    settings.appId = QStringLiteral("1:2:web");
    const SmsVerificationStartResult result
        = SmsVerificationService(settings).startVerification(QStringLiteral("+50499998888"));
    // The mode is the desktop bridge even when no address could be built, so a caller has to look
    // at bridgeUrl to learn whether verification can start.
    QCOMPARE(int(result.mode), int(SmsVerificationMode::desktopBridge));
    QCOMPARE(result.bridgeUrl.value_or(QString()), expected);
}

void TestSmsVerification::opensOneWindowOnThePage()
{
    Bridge bridge;
    FakeWebPage *page = bridge.start();
    QVERIFY(page);
    QCOMPARE(page->options.title, QStringLiteral("Verificación SMS"));
    QCOMPARE(page->options.size, QSize(520, 820));
    QCOMPARE(page->options.titleBarHeight, 40);
    QCOMPARE(page->options.titleBarTopPadding, 20);
    // Nothing of the phone sign-in is kept on disk.
    QVERIFY(!page->options.dataFolder);
    QCOMPARE(page->scripts, QStringList { DesktopSmsBridgeService::pageScript() });
    QCOMPARE(page->loads, QList<QUrl> { pageUrl });
    QCOMPARE(page->shows, 1);
    QVERIFY(page->listening());
    QCOMPARE(bridge.timers.back()->interval(), 900ms);
    QVERIFY(bridge.service.hasActiveSession());

    // Showing again reuses the session's page: its count of shows goes from one to two.
    bridge.service.showActiveSession();
    QCOMPARE(page->shows, 2);
}

void TestSmsVerification::countsTheSentCodeOnce()
{
    Bridge bridge;
    FakeWebPage *page = bridge.start();
    page->post(message(R"({"type": "firebase_sms_status", "status": "recaptcha_ok"})"));
    QCOMPARE(bridge.codesSent, 0);
    // Type and status are matched after trimming, so this message counts as the code being sent,
    // and the plain one after it is ignored as a repeat.
    page->post(message(R"({"type": " firebase_sms_status ", "status": " code_sent "})"));
    page->post(message(R"({"type": "firebase_sms_status", "status": "code_sent"})"));
    QCOMPARE(bridge.codesSent, 1);
    // Texts that are no object, or unknown types, change nothing.
    for (const char *text : { "code_sent", "[1]", "\"x\"", R"({"type": "otro"})" })
        page->post(message(text));
    QCOMPARE(bridge.codesSent, 1);
    QVERIFY(bridge.service.hasActiveSession());
}

// An error ends the session while no code has been sent. Once one has, the same kind of message
// leaves the window open and is not reported. Each block uses a fresh Bridge, because the first
// two end their session.
void TestSmsVerification::closesTheWindowOnAnErrorBeforeTheCode()
{
    {
        Bridge bridge;
        FakeWebPage *page = bridge.start();
        page->post(message(R"({"type": "firebase_sms_error", "message": "reCAPTCHA falló"})"));
        QCOMPARE(page->closeRequests, 1);
        QVERIFY(!bridge.service.hasActiveSession());
        QCOMPARE(bridge.pageErrors, QStringList { QStringLiteral("reCAPTCHA falló") });
        // The ended session hears nothing more.
        QVERIFY(!page->listening());
        // A late tick must not run the poll script in a page whose session is over.
        bridge.tick();
        QVERIFY(page->evaluated.isEmpty());
    }
    {
        Bridge bridge;
        FakeWebPage *page = bridge.start();
        // Without a message in the page's error, the bridge supplies its own words.
        page->post(message(R"({"type": "firebase_sms_error"})"));
        QCOMPARE(bridge.pageErrors, QStringList { QStringLiteral("No se pudo verificar el SMS.") });
    }
    {
        Bridge bridge;
        FakeWebPage *page = bridge.start();
        page->post(message(R"({"type": "firebase_sms_status", "status": "code_sent"})"));
        page->post(message(R"({"type": "firebase_sms_error", "message": "Código incorrecto"})"));
        QCOMPARE(page->closeRequests, 0);
        QVERIFY(bridge.service.hasActiveSession());
        QVERIFY(bridge.pageErrors.isEmpty());
    }
}

void TestSmsVerification::believesOnlyThePagesOwnOrigin()
{
    Bridge bridge;
    FakeWebPage *page = bridge.start();
    // Makes the page report a foreign address, as if it had navigated away. Messages and poll
    // answers must then both be ignored, so each way in is tried below.
    page->urlOverride = QUrl(QStringLiteral("https://otro.example.com/trampa.html"));
    page->post(message(R"({"type": "firebase_sms_status", "status": "code_sent"})"));
    page->post(message(R"({"type": "firebase_sms_token", "token": "ajeno"})"));
    page->answer = QStringLiteral(R"({"token": "ajeno", "status": ""})");
    bridge.tick();
    QCOMPARE(bridge.codesSent, 0);
    QVERIFY(bridge.tokens.isEmpty());

    // Back on the page's origin (the same origin on its default port).
    page->urlOverride = QUrl(QStringLiteral("https://verificar.example.hn:443/firebase_sms_bridge.html"));
    // For https an explicit port 443 is the same origin as no port. The token's surrounding spaces
    // are trimmed before delivery.
    page->post(message(R"({"type": "firebase_sms_token", "token": " id-1 "})"));
    QCOMPARE(bridge.tokens, QStringList { QStringLiteral("id-1") });
}

void TestSmsVerification::deliversATokenOnceFromMessageAndPoll()
{
    Bridge bridge;
    // Keeps the first delivery suspended, so the repeats arrive while it is still unfinished.
    bridge.holdTokens = true;
    FakeWebPage *page = bridge.start();
    page->post(message(R"({"type": "firebase_sms_token", "token": "id-7"})"));
    QCOMPARE(bridge.tokens, QStringList { QStringLiteral("id-7") });
    // While the first delivery runs, the poll and a repeated message find the same token.
    page->answer = QStringLiteral(R"("{\"token\":\"id-7\",\"status\":\"Estado: token generado\"}")");
    bridge.tick();
    page->post(message(R"({"type": "firebase_sms_token", "token": "id-7"})"));
    QCOMPARE(bridge.tokens.size(), 1);
    QCOMPARE(page->closeRequests, 0);

    // The window closes after the delivery succeeds, not when the token is found. The resumed
    // coroutine may need the event loop, hence the waiting comparison.
    bridge.gate.release();
    QTRY_COMPARE(page->closeRequests, 1);
    QVERIFY(!bridge.service.hasActiveSession());
    bridge.tick();
    QCOMPARE(bridge.tokens.size(), 1);
}

void TestSmsVerification::readsThePollsAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("token"); // empty: none delivered

    QTest::newRow("an object") << R"({"token": " id-1 ", "status": "x"})"
                               << "id-1";
    // The answer can be JSON text encoded once more as a string, so it is unwrapped and then
    // parsed a second time.
    QTest::newRow("an object wrapped in a JSON string") << R"("{\"token\":\"id-2\",\"status\":\"\"}")"
                                                        << "id-2";
    QTest::newRow("blank") << "  "
                           << "";
    QTest::newRow("no value") << ""
                              << "";
    // The token sits inside a list, and a list is not searched.
    QTest::newRow("a list") << R"([{"token": "id-3"}])"
                            << "";
    // Unwrapping the string leaves id-4, which is not JSON itself, so it is not taken for a bare
    // token.
    QTest::newRow("a string that is no JSON") << R"("id-4")"
                                              << "";
    QTest::newRow("an empty token") << R"({"token": "", "status": "Estado: listo"})"
                                    << "";
    QTest::newRow("not JSON") << "{token: id-5"
                              << "";
}

void TestSmsVerification::readsThePollsAnswer()
{
    QFETCH(QString, answer);
    QFETCH(QString, token);
    Bridge bridge;
    FakeWebPage *page = bridge.start();
    page->answer = answer;
    bridge.tick();
    QCOMPARE(page->evaluated, QStringList { DesktopSmsBridgeService::pollScript() });
    QCOMPARE(bridge.tokens, token.isEmpty() ? QStringList() : QStringList { token });
    // A delivered token ends the session; an answer without one must leave it open for the next
    // poll.
    QCOMPARE(bridge.service.hasActiveSession(), token.isEmpty());
    // A poll that fails ends quietly; the next one tries again.
    if (token.isEmpty()) {
        page->answer = std::nullopt;
        bridge.tick();
        QVERIFY(bridge.service.hasActiveSession());
        page->answer = QStringLiteral(R"({"token": "id-9"})");
        bridge.tick();
        QCOMPARE(bridge.tokens, QStringList { QStringLiteral("id-9") });
    }
}

void TestSmsVerification::neverResubmitsATokenWhoseDeliveryFailed()
{
    Bridge bridge;
    bridge.failTokens = true;
    FakeWebPage *page = bridge.start();
    page->answer = QStringLiteral(R"({"token": "id-1"})");
    // The delivery raises here. The error must stay inside the bridge, and the token must still be
    // remembered as submitted.
    bridge.tick();
    QCOMPARE(bridge.tokens, QStringList { QStringLiteral("id-1") });
    // The session stays open; the same token, by poll or by message, is not sent again.
    QVERIFY(bridge.service.hasActiveSession());
    QCOMPARE(page->closeRequests, 0);
    for (int i = 0; i < 3; ++i)
        bridge.tick();
    page->post(message(R"({"type": "firebase_sms_token", "token": "id-1"})"));
    QCOMPARE(bridge.tokens.size(), 1);

    // A new token (the user verified again) is delivered.
    bridge.failTokens = false;
    // The memory is of the token's value and not a general stop, so a different token goes
    // through, and its success closes the window.
    page->answer = QStringLiteral(R"({"token": "id-2"})");
    bridge.tick();
    QCOMPARE(bridge.tokens, QStringList({ QStringLiteral("id-1"), QStringLiteral("id-2") }));
    QCOMPARE(page->closeRequests, 1);
}

void TestSmsVerification::keepsOnePollInFlight()
{
    Bridge bridge;
    FakeWebPage *page = bridge.start();
    // The page now keeps the script's answer back, so the second tick finds the first poll still
    // waiting and must not run the script again.
    page->holding = true;
    bridge.tick();
    bridge.tick();
    QCOMPARE(page->evaluated.size(), 1);
    page->holding = false;
    page->release();
    // Once the held answer is in, the next tick polls again.
    QTRY_COMPARE(page->answered, 1);
    bridge.tick();
    QCOMPARE(page->evaluated.size(), 2);
}

void TestSmsVerification::endsWhenTheUserClosesTheWindow()
{
    Bridge bridge;
    FakeWebPage *page = bridge.start();
    page->holding = true;
    bridge.tick(); // a poll in flight when the window goes
    page->userCloses();
    QVERIFY(!bridge.service.hasActiveSession());
    // The user closed the window, so the service must not ask for it to be closed once more.
    QCOMPARE(page->closeRequests, 0);
    page->answer = QStringLiteral(R"({"token": "id-1"})");
    page->release();
    // The poll's answer arrives for an ended session: nothing is delivered,
    // and the window goes with the session.
    QTRY_VERIFY(!page->windowAlive);
    QVERIFY(bridge.tokens.isEmpty());
    // Nothing to show again, nothing to close.
    bridge.service.showActiveSession();
    bridge.service.disposeActiveSession();
    QCOMPARE(page->shows, 1);
    QCOMPARE(page->closeRequests, 0);
    QVERIFY(!page->windowAlive);
}

// Starting again replaces the running session. The old window is closed exactly once and before
// the new one is made, and the new session stays active afterwards.
void TestSmsVerification::aNewSessionClosesTheOldWindowFirst()
{
    Bridge bridge;
    FakeWebPage *first = bridge.start();
    FakeWebPage *second = bridge.start();
    QVERIFY(second != first);
    QCOMPARE(first->closeRequests, 1);
    QVERIFY(!first->windowAlive);
    // No window of the old session was open any more when the new one was made.
    QCOMPARE(second->openAtCreation, 0);
    QVERIFY(bridge.service.hasActiveSession());
    QCOMPARE(second->closeRequests, 0);
}

// The platform's failure reaches the caller of startVerificationSession, and no half-made session
// is left behind that would count as active.
void TestSmsVerification::failsWhenNoWindowCanBeMade()
{
    Bridge bridge;
    bridge.platform->fails = true;
    QVERIFY_THROWS_EXCEPTION(PlainError, bridge.service.startVerificationSession(pageUrl, bridge.callbacks()));
    QVERIFY(!bridge.service.hasActiveSession());
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestSmsVerification)

#include "test_sms_verification.moc"
