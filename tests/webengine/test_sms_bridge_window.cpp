// The phone-verification bridge in the real browser window, over the fake
// backend's copy of the hosted page: the injected script adapts the page,
// the page's messages cross to the program, the SMS counts once, the token
// comes once (by message and by the 900 ms poll) and closes the window, and
// an early error closes it too.
#include "core/run_task.h"
#include "core/web_view_plugin.h"
#include "services/desktop_sms_bridge_service.h"
#include "services/sms_verification_service.h"
#include "support/fake_backend.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QTest>

namespace {

// The program's windows, kept by the test after a session let go of them so
// that it can still read and drive the page.
class KeptWindow : public WebViewWindow {
public:
    struct Record {
        std::shared_ptr<WebViewWindow> window;
        int closeRequests = 0;
        bool closed = false;
    };
    explicit KeptWindow(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }
    void addScriptAtDocumentCreation(const QString &source) override
    {
        m_record->window->addScriptAtDocumentCreation(source);
    }
    void setMessageListener(std::function<void(const QString &)> listener) override
    {
        m_record->window->setMessageListener(std::move(listener));
    }
    void setClosedListener(std::function<void()> listener) override
    {
        const std::weak_ptr<Record> record = m_record;
        m_record->window->setClosedListener([record, listener] {
            if (const auto r = record.lock())
                r->closed = true;
            if (listener)
                listener();
        });
    }
    void load(const QUrl &url) override { m_record->window->load(url); }
    QUrl currentUrl() const override { return m_record->window->currentUrl(); }
    QCoro::Task<QString> evaluate(const QString &script) override { return m_record->window->evaluate(script); }
    void show() override { m_record->window->show(); }
    void close() override
    {
        ++m_record->closeRequests;
        m_record->window->close();
    }

private:
    std::shared_ptr<Record> m_record;
};

class KeepingPlatform : public WebViewPlatform {
public:
    PluginWebViewPlatform browser;
    std::vector<std::shared_ptr<KeptWindow::Record>> windows;

    std::unique_ptr<WebViewWindow> createWindow(const WebViewWindowOptions &options) override
    {
        auto record = std::make_shared<KeptWindow::Record>();
        record->window = browser.createWindow(options);
        windows.push_back(record);
        return std::make_unique<KeptWindow>(record);
    }
};

struct Page {
    FakeBackend backend;
    std::shared_ptr<KeepingPlatform> platform = std::make_shared<KeepingPlatform>();
    DesktopSmsBridgeService bridge { platform };
    int codesSent = 0;
    QStringList tokens;
    QStringList pageErrors;

    QUrl address(const QString &apiKey = QString())
    {
        SmsVerificationSettings settings;
        settings.pageUrl = QString::fromStdString(backend.baseUrl()) + QStringLiteral("/firebase_sms_bridge.html");
        settings.apiKey = apiKey;
        return QUrl(
            SmsVerificationService(settings).startVerification(QStringLiteral("+50499998888")).bridgeUrl.value());
    }
    void open(const QString &apiKey = QString())
    {
        SmsBridgeCallbacks callbacks;
        callbacks.onCodeSent = [this] { ++codesSent; };
        callbacks.onToken = [this](QString token) -> QCoro::Task<void> {
            tokens << token;
            return []() -> QCoro::Task<void> { co_return; }();
        };
        callbacks.onPageError = [this](QString message) { pageErrors << message; };
        bridge.startVerificationSession(address(apiKey), std::move(callbacks));
    }
    KeptWindow::Record &window() const { return *platform->windows.back(); }
    // The page's answer to a script, as JSON text ("" when it fails).
    QString run(const QString &script) const
    {
        try {
            return runTask(window().window->evaluate(script));
        } catch (...) {
            return QStringLiteral("<failed>");
        }
    }
    QString text(const char *selector) const
    {
        return run(
            QStringLiteral("(function(){var e=document.querySelector('%1');return e?e.textContent.trim():null;})()")
                .arg(QLatin1String(selector)));
    }
    bool loaded() const
    {
        return run(QStringLiteral("document.readyState === 'complete' && location.pathname === "
                                  "'/firebase_sms_bridge.html'"))
            == QLatin1String("true");
    }
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

class TestSmsBridgeWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program starts without the shared graphics context: loading
        // the browser module makes it, and the module's window opens on it.
        QVERIFY(!QOpenGLContext::globalShareContext());
        // The browser module must be there: without it no window opens.
        PluginWebViewPlatform probe;
        QVERIFY(probe.createWindow(DesktopSmsBridgeService::windowOptions()));
        QVERIFY(QOpenGLContext::globalShareContext());
    }

    void adaptsThePageAndHandsTheTokenOverOnce();
    void closesOnAnErrorBeforeTheSms();
    void leavesAPageWithoutTheConfirmationItsOwnAction();
};

void TestSmsBridgeWindow::adaptsThePageAndHandsTheTokenOverOnce()
{
    Page page;
    QVERIFY(page.backend.start());
    page.open();
    QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 30000);

    // The page as the injected script leaves it.
    QCOMPARE(page.text("h1"), quoted(QStringLiteral("Verificación de teléfono")));
    QCOMPARE(page.text(".lead"),
        quoted(QStringLiteral("Completa el reCAPTCHA, envía el SMS e ingresa aquí el código de 6 dígitos. La app "
                              "continuará automáticamente.")));
    QCOMPARE(page.text("#sendBtn"), quoted(QStringLiteral("1) Enviar código SMS")));
    QCOMPARE(page.text("#verifyBtn"), quoted(QStringLiteral("2) Verificar teléfono")));
    QCOMPARE(page.text("#finishBtn"), quoted(QStringLiteral("Cerrar ventana")));
    QCOMPARE(page.run(QStringLiteral("Array.from(document.querySelectorAll('.steps li')).map(function(e){return "
                                     "e.textContent;})")),
        QStringLiteral(R"(["Completa el captcha y presiona \"Enviar código SMS\".","Ingresa aquí el código recibido )"
                       R"(por SMS.","Cuando se verifique, vuelve a la app para continuar."])"));
    QCOMPARE(page.text("#status"), quoted(QStringLiteral("Estado: completa el captcha y envía el SMS")));
    QCOMPARE(page.run(QStringLiteral("getComputedStyle(document.getElementById('tokenSection')).display")),
        quoted(QStringLiteral("none")));
    QCOMPARE(page.run(QStringLiteral("getComputedStyle(document.getElementById('copyBtn')).display")),
        quoted(QStringLiteral("none")));
    QCOMPARE(page.run(QStringLiteral("document.getElementById('verifyBtn').dataset.veltoIntercepted")),
        quoted(QStringLiteral("1")));

    // Sent twice, counted once.
    page.run(QStringLiteral("document.getElementById('captcha').checked = true;"
                            "document.getElementById('sendBtn').click(); document.getElementById('sendBtn').click();"));
    QTRY_COMPARE_WITH_TIMEOUT(page.codesSent, 1, 15000);

    // A wrong code: the page's confirmation fails and the button comes back.
    page.run(QStringLiteral("document.getElementById('code').value = '000000';"
                            "document.getElementById('verifyBtn').click();"));
    QTRY_COMPARE(page.text("#status"), quoted(QStringLiteral("Estado: código incorrecto")));
    QTRY_COMPARE(page.run(QStringLiteral("document.getElementById('verifyBtn').disabled")), QStringLiteral("false"));
    // Only the window's own action ran: the page's inline one did not.
    QCOMPARE(page.run(QStringLiteral("window.pageVerifications")), QStringLiteral("0"));
    QVERIFY(page.tokens.isEmpty());

    // The right code: the token comes by message and sits in the page for
    // the poll; it is handed over once and the window closes.
    page.run(QStringLiteral("document.getElementById('code').value = '123456';"
                            "document.getElementById('verifyBtn').click();"));
    QTRY_COMPARE_WITH_TIMEOUT(page.tokens.size(), 1, 15000);
    QTRY_VERIFY(!page.bridge.hasActiveSession());
    QVERIFY(page.tokens.constFirst().startsWith(QStringLiteral("demo-firebase-id-token.50499998888.")));
    QCOMPARE(page.run(QStringLiteral("document.getElementById('token').value")), quoted(page.tokens.constFirst()));
    QCOMPARE(page.window().closeRequests, 1);
    QCOMPARE(page.codesSent, 1);
    QCOMPARE(page.tokens.size(), 1);
}

void TestSmsBridgeWindow::closesOnAnErrorBeforeTheSms()
{
    Page page;
    QVERIFY(page.backend.start());
    page.open(QStringLiteral("demo-error"));
    QTRY_COMPARE_WITH_TIMEOUT(page.pageErrors.size(), 1, 30000);
    QCOMPARE(page.pageErrors.constFirst(), QStringLiteral("El proyecto de verificación no está configurado."));
    QVERIFY(!page.bridge.hasActiveSession());
    QCOMPARE(page.window().closeRequests, 1);
    QTRY_VERIFY(page.window().closed);
    QCOMPARE(page.codesSent, 0);
}

void TestSmsBridgeWindow::leavesAPageWithoutTheConfirmationItsOwnAction()
{
    Page page;
    QVERIFY(page.backend.start());
    page.open(QStringLiteral("no-confirm"));
    QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 30000);
    QCOMPARE(page.text("#verifyBtn"), quoted(QStringLiteral("2) Verificar teléfono")));
    QCOMPARE(page.run(QStringLiteral("document.getElementById('verifyBtn').dataset.veltoIntercepted || ''")),
        quoted(QString()));
    page.run(QStringLiteral("document.getElementById('verifyBtn').click();"));
    QCOMPARE(page.run(QStringLiteral("window.pageVerifications")), QStringLiteral("1"));
    QCOMPARE(page.text("#status"), quoted(QStringLiteral("Estado: verificado por la página")));
    // Closing the window by hand ends the session.
    page.run(QStringLiteral("document.getElementById('finishBtn').click();"));
    QTRY_VERIFY(!page.bridge.hasActiveSession());
    QCOMPARE(page.window().closeRequests, 0);
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestSmsBridgeWindow)

#include "test_sms_bridge_window.moc"
