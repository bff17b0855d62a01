// The company logo of the sale documents: where it is looked for, what is
// sent for it, and every way of getting no logo at all.
#include "services/document_logo_loader.h"
#include "support/json_text.h"

#include "core/run_task.h"
#include "support/image_bytes.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

// The suite drives the loader against one fake backend that all cases share. A case publishes or
// scripts an answer under /imagenes/, runs the loading task to its end, and then checks both the
// image and the requests that the backend recorded. The request count matters as much as the
// image, because a cached logo and a refused address show only there.
class TestDocumentLogoLoader : public QObject {
    Q_OBJECT

private:
    Testbed m_api;
    // Read once in initTestCase and kept for the whole run, so the cases rely on the backend
    // keeping its address through reset().
    QString m_base;

    // Keeps only the requests for logos, so that other traffic, such as the sign-in, does not
    // disturb the counts. The result is a copy and stays valid when the backend records more.
    std::vector<FakeBackend::RecordedRequest> logoRequests() const
    {
        std::vector<FakeBackend::RecordedRequest> found;
        for (const auto &request : m_api.backend.requests()) {
            // With a start position of 0, rfind can match only at the beginning, so this is a
            // prefix test: "/imagenes/logo.png" passes and "/x/imagenes/logo.png" does not.
            if (request.path.rfind("/imagenes/", 0) == 0)
                found.push_back(request);
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        // A live session with a token and a tenant: its headers must not leak
        // into the logo's request.
        QVERIFY(m_api.signInAs("admin", QStringLiteral("demo")));
        m_base = QString::fromStdString(m_api.backend.baseUrl());
    }

    // Qt Test calls this before every test function and every data row, so each row starts with
    // the same backend state.
    void init()
    {
        m_api.reset();
        // The cache outlives the loaders, so it has to be emptied by hand. Several cases reuse
        // "logo.png": without this, the 30 by 20 picture of one case could be served to another
        // that expects a width of 3.
        DocumentLogoLoader::clearCache();
    }

    // Each row gives the backend's address, the company as JSON text and the fully encoded address
    // expected. The logo's name is trimmed, then encoded as a single path segment below
    // /imagenes/, and a name that yields no file gives no address.
    void locatesTheLogo_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("expected"); // empty: no logo

        QTest::newRow("plain name") << "https://api.example.hn"
                                    << R"({"logo":"logo.png"})"
                                    << "https://api.example.hn/imagenes/logo.png";
        QTest::newRow("trimmed") << "https://api.example.hn"
                                 << R"({"logo":"  logo.png "})"
                                 << "https://api.example.hn/imagenes/logo.png";
        QTest::newRow("base with a slash and a port") << "http://127.0.0.1:8080/"
                                                      << R"({"logo":"a.png"})"
                                                      << "http://127.0.0.1:8080/imagenes/a.png";
        // The name is one segment and not a path, so its slash becomes %2F and no sub-folder
        // appears in the address.
        QTest::newRow("slash stays in the segment") << "https://api.example.hn"
                                                    << R"({"logo":"empresas/1.png"})"
                                                    << "https://api.example.hn/imagenes/empresas%2F1.png";
        // Left raw, "?" would begin a query and "#" a fragment, and the server would be asked for
        // x.png alone. Encoded as %3F and %23 they remain part of the name.
        QTest::newRow("query and fragment cannot escape") << "https://api.example.hn"
                                                          << R"({"logo":"x.png?a=1#b"})"
                                                          << "https://api.example.hn/imagenes/x.png%3Fa%3D1%23b";
        // Percent-encoding does not change dots, so a segment of ".." would still mean the parent
        // folder; such a name is refused instead. The blanks around it show that trimming comes
        // before that check.
        QTest::newRow("dot-dot names no file") << "https://api.example.hn"
                                               << R"({"logo":" .. "})"
                                               << "";
        QTest::newRow("dot names no file") << "https://api.example.hn"
                                           << R"({"logo":"."})"
                                           << "";
        // Accepted, unlike a bare "..": once its slash is encoded the segment reads "..%2Fx.png",
        // which is an ordinary name and climbs nowhere.
        QTest::newRow("dots inside a name") << "https://api.example.hn"
                                            << R"({"logo":"../x.png"})"
                                            << "https://api.example.hn/imagenes/..%2Fx.png";
        QTest::newRow("absolute address stays on the host")
            << "https://api.example.hn"
            << "{\"logo\":\"https://evil.example/x.png\"}"
            << "https://api.example.hn/imagenes/https%3A%2F%2Fevil.example%2Fx.png";
        // A name that arrives as a JSON number is used as its text, so 7 becomes "7".
        QTest::newRow("number") << "https://api.example.hn"
                                << R"({"logo":7})"
                                << "https://api.example.hn/imagenes/7";
        QTest::newRow("blank") << "https://api.example.hn"
                               << R"({"logo":"   "})"
                               << "";
        QTest::newRow("null") << "https://api.example.hn"
                              << R"({"logo":null})"
                              << "";
        QTest::newRow("missing") << "https://api.example.hn"
                                 << R"({"razon_social":"X"})"
                                 << "";
        // The text parses to a JSON null, so this row covers a company that is not an object at
        // all.
        QTest::newRow("no company") << "https://api.example.hn"
                                    << "null"
                                    << "";
        QTest::newRow("no backend address") << ""
                                            << R"({"logo":"logo.png"})"
                                            << "";
    }

    void locatesTheLogo()
    {
        QFETCH(QString, base);
        QFETCH(QString, empresa);
        QFETCH(QString, expected);
        const auto url = DocumentLogoLoader::logoUrl(base, j(empresa.toStdString()));
        if (expected.isEmpty()) {
            // The message may be built while url is empty, so it tests url before reading it.
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
        } else {
            QVERIFY(url);
            // Compared fully encoded, because a decoded form could hide the difference between an
            // escape and the raw character, which is what these rows are about.
            QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
        }
    }

    void fetchesWithoutTheSessionHeaders()
    {
        m_api.backend.addFile("logo.png", pngBytes(30, 20));
        DocumentLogoLoader loader(m_base);
        const auto image = runTask(loader.loadFor(j(R"({"logo":"logo.png"})")));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(30, 20));

        const auto requests = logoRequests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests.front().method, std::string("GET"));
        QCOMPARE(requests.front().path, std::string("/imagenes/logo.png"));
        QVERIFY(!requests.front().header("Authorization"));
        QVERIFY(!requests.front().header("X-Tenant"));
        // The header may be absent or hold some other value; only the exact JSON type fails. The
        // absence is tested first, so the dereference never meets an empty optional.
        QVERIFY(!requests.front().header("Accept") || *requests.front().header("Accept") != "application/json");
    }

    void loadsThroughALoaderThatIsGoneBeforeTheReply()
    {
        // The document routes ask a temporary loader: its task must not
        // reach back into it once the request is under way.
        m_api.backend.addFile("temp.png", pngBytes(12, 6));
        // The loader and the company's Json are temporaries and end with this statement, while the
        // task lives on. A QCoro task starts at once and runs to its first suspension, so what it
        // needs after that point must already be held by the task itself.
        QCoro::Task<std::optional<QImage>> task = DocumentLogoLoader(m_base).loadFor(j(R"({"logo":"temp.png"})"));
        // A QCoro task cannot be copied, so it is moved into runTask.
        const auto image = runTask(std::move(task));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(12, 6));
    }

    void servesASecondLoadFromTheRun()
    {
        m_api.backend.addFile("cached.png", pngBytes(8, 8));
        DocumentLogoLoader first(m_base);
        QVERIFY(runTask(first.loadFor(j(R"({"logo":"cached.png"})"))));
        // Another loader (another document) in the same run asks nothing again.
        DocumentLogoLoader second(m_base);
        const auto again = runTask(second.loadFor(j(R"({"logo":"cached.png"})")));
        QVERIFY(again);
        QCOMPARE(again->size(), QSize(8, 8));
        // One request for two loads proves that the cache belongs to no single loader.
        QCOMPARE(logoRequests().size(), size_t(1));
    }

    // Each row is an answer that must count as no logo. In the status rows the body is a real
    // picture of the right type, so the status alone has to cause the refusal; in the rows with
    // status 200 it is the body that cannot be used.
    void givesNoLogo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body"); // "png" for a real picture
        QTest::addColumn<QString>("type");

        QTest::newRow("not found") << 404 << "png"
                                   << "image/png";
        QTest::newRow("server error") << 500 << "png"
                                      << "image/png";
        // Only 200 counts as success here: 203 is refused even though its body would decode.
        QTest::newRow("success other than 200") << 203 << "png"
                                                << "image/png";
        QTest::newRow("redirect is not followed") << 302 << "png"
                                                  << "image/png";
        QTest::newRow("html page") << 200 << "<html><body>Not an image</body></html>"
                                   << "text/html";
        QTest::newRow("json") << 200 << R"({"message":"ok"})"
                              << "application/json";
        QTest::newRow("empty body") << 200 << ""
                                    << "image/png";
    }

    void givesNoLogo()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, type);
        const std::string bytes = body == QLatin1String("png") ? pngBytes(4, 4) : body.toStdString();
        auto scripted = imageReply(status, bytes, type.toStdString());
        // The redirect points at a picture that exists. If it were followed, the load would
        // succeed and a second request would be recorded, so either check below would notice.
        if (status == 302)
            scripted.headers.push_back({ "Location", m_api.backend.baseUrl() + "/imagenes/other.png" });
        m_api.backend.script("GET", "/imagenes/bad.png", scripted);
        m_api.backend.addFile("other.png", pngBytes(4, 4));

        DocumentLogoLoader loader(m_base);
        const auto image = runTask(loader.loadFor(j(R"({"logo":"bad.png"})")));
        QVERIFY(!image);
        // Exactly one request also means that a failed load is not repeated by itself.
        QCOMPARE(logoRequests().size(), size_t(1));
    }

    void triesAgainAfterAFailure()
    {
        // A failure is not kept: the next document may still get its logo.
        m_api.backend.scriptOnce("GET", "/imagenes/later.png", imageReply(404, "", "text/plain"));
        m_api.backend.addFile("later.png", pngBytes(5, 5));
        DocumentLogoLoader loader(m_base);
        const Json empresa = j(R"({"logo":"later.png"})");
        QVERIFY(!runTask(loader.loadFor(empresa)));
        QVERIFY(runTask(loader.loadFor(empresa)));
        QCOMPARE(logoRequests().size(), size_t(2));
    }

    void givesUpOnALogoThatComesTooLate()
    {
        // configured() hands out the shared settings by reference, so a copy is needed to put them
        // back.
        const ClientSettings saved = ClientSettings::configured();
        // A failing QVERIFY returns from the function at once. The guard restores the settings on
        // that way out too, so the short time-out cannot reach later cases.
        const auto restore = qScopeGuard([&] { ClientSettings::configured() = saved; });
        ClientSettings::configured().receiveTimeout = std::chrono::milliseconds(300);
        FakeBackend::ScriptedReply slow = imageReply(200, pngBytes(6, 6), "image/png");
        slow.delay = std::chrono::milliseconds(2000);
        m_api.backend.script("GET", "/imagenes/lento.png", slow);
        QElapsedTimer t;
        t.start();
        QVERIFY(!runTask(DocumentLogoLoader(m_base).loadFor(j(R"({"logo":"lento.png"})"))));
        // The limit lies between the 300 ms time-out and the 2000 ms delay: a loader that gives up
        // has 1200 ms to spare on a slow machine, and one that waits for the reply fails.
        QVERIFY2(t.elapsed() < 1500, "the logo request waited past its receive time-out");
    }

    void asksAgainForALogoItWasToldToForget()
    {
        // A saved company may keep its logo's name for a new picture.
        m_api.backend.addFile("logo.png", pngBytes(3, 3));
        DocumentLogoLoader loader(m_base);
        const Json empresa = j(R"({"logo":"logo.png"})");
        QCOMPARE(runTask(loader.loadFor(empresa))->width(), 3);
        m_api.backend.addFile("logo.png", pngBytes(7, 7));
        // The entry is dropped by the address that logoUrl gives for the company. Without this
        // call the second load would return the old picture, 3 wide, and only one request would be
        // recorded.
        DocumentLogoLoader::forget(*loader.logoUrl(empresa));
        QCOMPARE(runTask(loader.loadFor(empresa))->width(), 7);
        QCOMPARE(logoRequests().size(), size_t(2));
    }

    void givesNoLogoWhenTheServerIsGone()
    {
        FakeBackend gone;
        // Starting and then stopping a backend gives a well-formed address at which nothing
        // answers any more, so the connection itself fails rather than the reply.
        QVERIFY(gone.start());
        const QString base = QString::fromStdString(gone.baseUrl());
        gone.stop();
        DocumentLogoLoader loader(base);
        QVERIFY(!runTask(loader.loadFor(j(R"({"logo":"logo.png"})"))));
    }

    // An address belongs to the backend when scheme, host and port agree and it carries no
    // credentials. The path plays no part.
    void knowsTheBackendsHost_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        const QString base = QStringLiteral("https://api.example.hn");
        QTest::newRow("same") << base << "https://api.example.hn/imagenes/l.png" << true;
        // Scheme and host ignore case, and 443 is the default port of https, so both spellings
        // name the same server.
        QTest::newRow("case and default port") << "HTTPS://API.example.hn/"
                                               << "https://api.example.hn:443/imagenes/l.png" << true;
        QTest::newRow("other host") << base << "https://cdn.example.hn/imagenes/l.png" << false;
        // The backend's whole address is a prefix of this one, so a comparison of leading text
        // would wrongly accept it. The hosts must be equal as a whole.
        QTest::newRow("look-alike host") << base << "https://api.example.hn.evil.example/l.png" << false;
        QTest::newRow("other port") << base << "https://api.example.hn:8443/imagenes/l.png" << false;
        // The host is the same, but plain http would send the request unencrypted and to another
        // default port.
        QTest::newRow("other scheme") << base << "http://api.example.hn/imagenes/l.png" << false;
        QTest::newRow("credentials") << base << "https://u:p@api.example.hn/imagenes/l.png" << false;
        QTest::newRow("file") << base << "file:///etc/hostname" << false;
        QTest::newRow("no backend address") << ""
                                            << "https://api.example.hn/imagenes/l.png" << false;
    }

    void knowsTheBackendsHost()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(bool, own);
        QCOMPARE(DocumentLogoLoader(base).isBackendHost(QUrl(url)), own);
    }

    // Uses load(), which takes a finished address, where loadFor() builds one from the company and
    // the loader's own base. An address passed in can therefore name another host and has to be
    // checked.
    void asksNothingOfAnotherHost()
    {
        // The test server answers on 127.0.0.1; a loader whose backend is
        // "localhost" must not ask it, though the request would succeed.
        m_api.backend.addFile("logo.png", pngBytes(4, 4));
        const QString port = QString::number(m_api.backend.port());
        DocumentLogoLoader loader(QStringLiteral("http://localhost:") + port);
        QVERIFY(!runTask(loader.load(QUrl(m_base + QStringLiteral("/imagenes/logo.png")))));
        // An empty list shows that the address was refused before anything was sent, not that a
        // reply was thrown away.
        QVERIFY(logoRequests().empty());
    }

    void acceptsItsOwnHostWrittenDifferently()
    {
        m_api.backend.addFile("logo.png", pngBytes(4, 4));
        const QString port = QString::number(m_api.backend.port());
        // The counterpart of the refusal above: an upper-case scheme and a closing slash still
        // name the server behind m_base, so the load must go through.
        DocumentLogoLoader loader(QStringLiteral("HTTP://127.0.0.1:") + port + QStringLiteral("/"));
        QVERIFY(runTask(loader.load(QUrl(m_base + QStringLiteral("/imagenes/logo.png")))));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDocumentLogoLoader)
#include "test_document_logo_loader.moc"
