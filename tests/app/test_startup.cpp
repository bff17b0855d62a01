// The program's start-up: the title-bar check and the restore that never
// waits for the network.
#include "app/startup.h"
#include "core/api_client.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "core/trusted_root.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void titleBarArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<int>("windowId");
        QTest::addColumn<int>("margin");
        QTest::newRow("id and margin") << QStringList { "web_view_title_bar", "3", "28" } << true << 3 << 28;
        QTest::newRow("id only") << QStringList { "web_view_title_bar", "7" } << true << 7 << 0;
        QTest::newRow("margin not a number") << QStringList { "web_view_title_bar", "7", "alto" } << true << 7 << 0;
        QTest::newRow("id not a number") << QStringList { "web_view_title_bar", "x" } << false << 0 << 0;
        QTest::newRow("flag alone") << QStringList { "web_view_title_bar" } << false << 0 << 0;
        QTest::newRow("other arguments") << QStringList { "--api-url", "https://h" } << false << 0 << 0;
        QTest::newRow("none") << QStringList {} << false << 0 << 0;
    }
    void titleBarArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, titleBar);
        QFETCH(int, windowId);
        QFETCH(int, margin);
        const auto request = parseTitleBarArguments(args);
        QCOMPARE(request.has_value(), titleBar);
        if (request) {
            QCOMPARE(request->windowId, windowId);
            QCOMPARE(request->topMargin, margin);
        }
    }

    void restoresStoredSessionWithoutNetwork()
    {
        // A backend that takes the connection and never answers, with a
        // client that would wait for it for ten minutes: a start-up that
        // waited for the session's context would not come back in this
        // test's time.
        QTcpServer held;
        QVERIFY(held.listen(QHostAddress::LocalHost));
        const ClientSettings before = ClientSettings::configured();
        const auto restore = qScopeGuard([&] { ClientSettings::configured() = before; });
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(held.serverPort());
        ClientSettings::configured().baseUrl = address;
        ClientSettings::configured().receiveTimeout = std::chrono::minutes(10);
        ClientSettings::configured().overallTimeout = std::chrono::minutes(10);
        auto prefs = std::make_shared<MemoryPreferences>();
        auto secure = std::make_shared<MemorySecureStore>();
        runTask(secure->write(session_keys::token, QStringLiteral("tok-1")));
        prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
        prefs->setBool(session_keys::isSuperTenant, true);
        prefs->setString(session_keys::user,
            QStringLiteral(
                R"({"id":5,"nombre":"Ana","roles":[{"nombre":"Admin","permisos":[{"nombre":"ventas.ver"}]}]})"));
        QStringList console;
        StartupEnvironment env { prefs, secure, PushProjectOptions {}, [&](const QString &l) { console << l; },
            QString() };

        auto session = runTask(runStartup(std::move(env)));

        QVERIFY(session->isSignedIn());
        QCOMPARE(session->user()->name, QStringLiteral("Ana"));
        QVERIFY(session->hasPermission(QStringLiteral("ventas.ver")));
        QVERIFY(session->isSuperTenant()); // the stored flag stands until a refresh says otherwise
        // From here on the session's own requests go through the configured client.
        QCOMPARE(session->client()->settings().baseUrl, address);

        QCOMPARE(console.size(), 1);
        QVERIFY(console.first().startsWith(QStringLiteral("Firebase no inicializado todavía: ")));
        QVERIFY(console.first().size() > QStringLiteral("Firebase no inicializado todavía: ").size());
    }

    void pushProjectFailsEvenWithOptions()
    {
        PushProjectOptions options { "k", "a", "1", "p", "b", "id" };
        QVERIFY(options.isComplete());
        QVERIFY_THROWS_EXCEPTION(PlainError, runTask(initializePushProject(options)));
    }

    // Nothing needs the system's roots before the sign-in: neither start-up
    // nor the first paint starts their load.
    void trustedRootsDoNotLoadAtStartOrAtTheFirstPaint()
    {
        resetBundledRootCaForTests();
        StartupEnvironment env { std::make_shared<MemoryPreferences>(), std::make_shared<MemorySecureStore>(),
            PushProjectOptions {}, nullptr, QString() };
        auto session = runTask(runStartup(std::move(env)));
        QVERIFY(!bundledRootLoadStarted());
        afterFirstPaint();
        QCoreApplication::processEvents();
        QVERIFY(!bundledRootLoadStarted());

        startBundledRootLoad();
        const auto context = runTask(bundledRootContext());
        QVERIFY(context);
        QVERIFY(context->caCertificates().size() > 1);
        resetBundledRootCaForTests();
    }

    // A request made before any paint (a restored session's first page)
    // starts the load itself and gets the context.
    void firstRequestStartsTheLoad()
    {
        resetBundledRootCaForTests();
        runTask(initBundledRootCa());
        QVERIFY(!bundledRootLoadStarted());
        ApiClient client(ClientSettings { QStringLiteral("http://127.0.0.1:9") }, true);
        applyBundledRootCa(client);
        QVERIFY(!bundledRootLoadStarted());
        QVERIFY(runTask(bundledRootContext()));
        QVERIFY(bundledRootLoadStarted());
        QVERIFY(!bundledRootLoadRunning());
        resetBundledRootCaForTests();
    }

    // The application waits for Qt's global thread pool as it ends; the load
    // must not be in it, or closing the window waits for the roots.
    void closingDoesNotWaitForTheLoad()
    {
        resetBundledRootCaForTests();
        runTask(initBundledRootCa());
        startBundledRootLoad();
        QVERIFY(bundledRootLoadStarted());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(0));
        // Reading the system's roots takes seconds on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(!bundledRootLoadRunning(), 60000);
        resetBundledRootCaForTests();
    }

    void missingCertificateDoesNotStopStartup()
    {
        resetBundledRootCaForTests();
        QTemporaryDir empty;
        StartupEnvironment env { std::make_shared<MemoryPreferences>(), std::make_shared<MemorySecureStore>(),
            PushProjectOptions {}, nullptr, empty.filePath(QStringLiteral("isrg-root-x1.pem")) };
        auto session = runTask(runStartup(std::move(env)));
        QVERIFY(!session->isSignedIn());
        QVERIFY(!runTask(bundledRootContext()));
        QVERIFY(!session->client()->sslConfiguration());
        resetBundledRootCaForTests();
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestStartup)
#include "test_startup.moc"
