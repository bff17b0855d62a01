// The demo's verification page in the program's browser window: the test
// code that shows after the SMS was sent takes room kept for it, so the code
// field and the buttons under it stay where the pointer found them.
#include "core/run_task.h"
#include "core/web_view_plugin.h"
#include "services/desktop_sms_bridge_service.h"
#include "services/sms_verification_service.h"
#include "support/fake_backend.h"

#include <QTest>

namespace sms_page_places {

// Opens the program's windows and remembers the last, which lives as long
// as the bridge's session does.
class NotingPlatform : public WebViewPlatform {
public:
    PluginWebViewPlatform browser;
    WebViewWindow *last = nullptr;

    std::unique_ptr<WebViewWindow> createWindow(const WebViewWindowOptions &options) override
    {
        auto window = browser.createWindow(options);
        last = window.get();
        return window;
    }
};

} // namespace sms_page_places

using sms_page_places::NotingPlatform;

class TestSmsPagePlaces : public QObject {
    Q_OBJECT

private slots:
    void theTestCodeShowsWithoutMovingTheCodeField()
    {
        FakeBackend backend;
        QVERIFY(backend.start());
        auto platform = std::make_shared<NotingPlatform>();
        // Before the bridge, which may still speak to the callbacks as it goes.
        int codesSent = 0;
        DesktopSmsBridgeService bridge(platform);
        SmsVerificationSettings settings;
        settings.pageUrl = QString::fromStdString(backend.baseUrl()) + QStringLiteral("/firebase_sms_bridge.html");
        SmsBridgeCallbacks callbacks;
        callbacks.onCodeSent = [&codesSent] { ++codesSent; };
        callbacks.onToken = [](QString) -> QCoro::Task<void> { co_return; };
        bridge.startVerificationSession(
            QUrl(SmsVerificationService(settings).startVerification(QStringLiteral("+50499998888")).bridgeUrl.value()),
            std::move(callbacks));
        QVERIFY(platform->last);
        const auto run = [&bridge, &platform](const QString &script) {
            if (!bridge.hasActiveSession())
                return QStringLiteral("<closed>");
            try {
                return runTask(platform->last->evaluate(script));
            } catch (...) {
                return QStringLiteral("<failed>");
            }
        };
        QTRY_COMPARE_WITH_TIMEOUT(run(QStringLiteral("document.readyState === 'complete' && "
                                                     "location.pathname === '/firebase_sms_bridge.html'")),
            QStringLiteral("true"), 30000);
        // The page's top edges of the code field and the two buttons under it.
        const QString places = QStringLiteral(
            "['code', 'verifyBtn', 'finishBtn'].map(function (id) {"
            "  return Math.round(document.getElementById(id).getBoundingClientRect().top); }).join(' ')");
        // What the user reads of the test code: nothing before the SMS.
        const QString shown = QStringLiteral("(function () { var e = document.getElementById('demoCode');"
                                             "  return getComputedStyle(e).visibility === 'visible' ?"
                                             "  e.textContent.trim() : ''; })()");
        const QString before = run(places);
        QVERIFY2(!before.startsWith(QLatin1Char('<')), qPrintable(before));
        QCOMPARE(run(shown), QStringLiteral("\"\""));

        run(QStringLiteral("document.getElementById('captcha').checked = true;"
                           "document.getElementById('sendBtn').click();"));
        QTRY_COMPARE_WITH_TIMEOUT(codesSent, 1, 15000);
        QCOMPARE(run(places), before);
        QCOMPARE(run(shown), QStringLiteral("\"Código de prueba (demostración): 123456\""));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestSmsPagePlaces)
#include "test_sms_page_places.moc"
