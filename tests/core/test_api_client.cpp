// The configured HTTP client: addresses and prefixes, session headers,
// lenient calls, the three time-outs and the trusted root.
#include "core/api_client.h"
#include "core/auth_interceptor.h"
#include "core/auth_service.h"
#include "core/request_log.h"
#include "core/run_task.h"
#include "core/trusted_root.h"
#include "data/app_error.h"
#include "support/fake_backend.h"
#include "support/json_text.h"
#include "support/tests_dir.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Blocks the test until the task ends and returns its value. An exception thrown inside the task
// comes out of this call, so a test that expects an answer needs no error handling of its own.
template<typename T> T run(QCoro::Task<T> task)
{
    return runTask(std::move(task));
}

// Runs a call that must fail with HttpError and returns the error.
std::optional<HttpError> failure(QCoro::Task<ApiResponse> task)
{
    // Only HttpError is caught. An exception of another type passes on to the test, so a wrong
    // kind of failure is not mistaken for the expected one.
    try {
        runTask(std::move(task));
    } catch (const HttpError &e) {
        return e;
    }
    // The call succeeded. Callers check the optional with QVERIFY before they read it, which turns
    // an unexpected success into a test failure.
    return std::nullopt;
}

// Builds one scripted answer for the fake backend. The delay is what the time-out tests work with:
// they set it above or below the client's receive limit to choose between failure and success.
FakeBackend::ScriptedReply reply(
    int status, std::string body, std::string contentType = "application/json", std::chrono::milliseconds delay = 0ms)
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    r.delay = delay;
    return r;
}

// Short limits, so that tests expecting a time-out end quickly. The 600 ms receive limit is also
// checked as text: receiveTimeout looks for "0.6 segundos" in the error message, so the two must
// change together.
ClientSettings fastSettings(const QString &base)
{
    ClientSettings s;
    s.baseUrl = base;
    s.connectTimeout = 400ms;
    s.sendTimeout = 400ms;
    s.receiveTimeout = 600ms;
    return s;
}

// Limits far above what a call takes even on a busy machine, for the checks
// that expect an answer (a TLS handshake alone can take longer than
// fastSettings' 0.4 s there).
ClientSettings roomySettings(const QString &base)
{
    ClientSettings s;
    s.baseUrl = base;
    s.connectTimeout = 20s;
    s.sendTimeout = 20s;
    s.receiveTimeout = 20s;
    return s;
}

// A listening socket whose accept queue is full and never drained: the
// kernel drops further connection attempts, so a client never connects.
class UnansweredListener {
public:
    UnansweredListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back below. A fixed
        // number could clash with another process.
        addr.sin_port = 0;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_fd, 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // These connections take up the places in the accept queue, and nothing ever accepts them.
        // The result of waitForConnected is ignored because the later ones may not get through; at
        // 200 ms each, the set-up waits about 0.6 s at most.
        for (int i = 0; i < 3; ++i) {
            auto *filler = new QTcpSocket;
            filler->connectToHost(QHostAddress::LocalHost, m_port);
            filler->waitForConnected(200);
            m_fillers.push_back(filler);
        }
    }
    // The fillers have no QObject parent, so they are deleted here, and the listening descriptor
    // is closed after them.
    ~UnansweredListener()
    {
        qDeleteAll(m_fillers);
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    // Owned by this object and kept open for its whole life: each filler holds its place in the
    // queue, and a test relies on the queue staying full while its client tries to connect.
    std::vector<QTcpSocket *> m_fillers;
};

// An HTTP/1.1 server that keeps each connection open for the next request,
// counting both.
class KeepAliveServer : public QObject {
public:
    // The server lives in the test's own thread, so it accepts and answers only while that
    // thread's event loop runs, as it does while run() waits for a client call.
    KeepAliveServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time. Counting here, once per accepted socket, is what lets a test tell a reused
            // connection from a new one.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }
    int requests() const { return m_requests; }

private:
    // readyRead may bring part of a request or more than one, so bytes are gathered per socket and
    // a reply is written only for a complete head. Two heads arriving together get two replies;
    // half a head waits for the next call.
    void answer(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        // Requests without a body: each ends with its blank line.
        for (qsizetype end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
            // Removes the head together with the four bytes of its blank line. What is left is the
            // beginning of the next request, which the loop then searches again.
            pending.remove(0, end + 4);
            ++m_requests;
            // Content-Length is 2 because the body is "{}". The length tells the client where the
            // reply ends without the connection being closed, and without that the connection
            // could not be used again. Changing the body means changing the number.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                          "Connection: keep-alive\r\n\r\n{}");
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_connections = 0;
    int m_requests = 0;
};

} // namespace

// Runs API clients against a scripted local backend and checks both what was sent and what came
// back. The tests share the backend, the session members and the process-wide
// ClientSettings::configured(). A test that needs a session calls makeSession first and creates
// its client afterwards, since the client is handed a raw pointer to m_session. Time-out tests
// mostly build an ApiClient directly with their own settings, which leaves the shared ones alone.
class TestApiClient : public QObject {
    Q_OBJECT

private:
    // Started once for the whole class. Its scripts and recorded requests are emptied in init(),
    // so lastRequest() and the request count speak only of the current test or data row.
    FakeBackend m_backend;
    std::shared_ptr<MemoryPreferences> m_prefs;
    std::shared_ptr<MemorySecureStore> m_secure;
    // Owns the session that clients are given by raw pointer. Calling makeSession again destroys
    // the previous session, so a client created before that call must not be used after it.
    std::unique_ptr<AuthService> m_session;

    // A session restored from storage as the sign-in keeps it (the token and
    // the user's record); the tenant is left empty so that the restore makes
    // no request.
    void makeSession(const std::optional<QString> &token, const std::optional<QString> &tenant)
    {
        // New stores on each call, so a token or tenant from an earlier test or data row cannot
        // reach this one.
        m_prefs = std::make_shared<MemoryPreferences>();
        m_secure = std::make_shared<MemorySecureStore>();
        if (token) {
            run(m_secure->write(session_keys::token, *token));
            m_prefs->setString(session_keys::user, QStringLiteral(R"({"id":1,"nombre":"Ana"})"));
        }
        // The stores are filled before this point because init() restores the session from them. A
        // token written later would not be part of the restore.
        m_session = std::make_unique<AuthService>(ApiClient::createPlain(), m_prefs, m_secure);
        run(m_session->init());
        // Written only after the restore has finished. sessionHeaders still sees this tenant sent,
        // so it is picked up from the preferences later than init().
        if (tenant)
            m_prefs->setString(session_keys::tenantId, *tenant);
    }

    // Sets the base address before creating the client, which works from the configured settings.
    // The address stays configured after the test, so a test that needs another one sets it
    // itself.
    std::shared_ptr<ApiClient> configuredClient()
    {
        ClientSettings::configured().baseUrl = QString::fromStdString(m_backend.baseUrl());
        return ApiClient::create(m_session.get());
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }

    // Qt Test calls this before each test function and again before each data row. It does not
    // reset the session or the configured settings; tests that depend on those set them up
    // themselves.
    void init()
    {
        m_backend.clearScripts();
        m_backend.clearRequests();
    }

    void prefixesRelativePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sent");
        QTest::newRow("bare") << "ventas"
                              << "/api/ventas";
        QTest::newRow("slash") << "/ventas"
                               << "/api/ventas";
        QTest::newRow("api already") << "/api/ventas"
                                     << "/api/ventas";
        QTest::newRow("api no slash") << "api/ventas"
                                      << "/api/ventas";
        // Storage paths go out without the /api prefix, with or without a leading slash.
        QTest::newRow("storage") << "/storage/logos/a.png"
                                 << "/storage/logos/a.png";
        QTest::newRow("storage no slash") << "storage/x.png"
                                          << "/storage/x.png";
        QTest::newRow("double slash reduced") << "/ventas//store"
                                              << "/api/ventas/store";
        // The check for an existing prefix is case-sensitive: "/API/ventas" does not count as
        // prefixed and becomes "/api/API/ventas".
        QTest::newRow("case counts") << "/API/ventas"
                                     << "/api/API/ventas";
    }
    void prefixesRelativePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, sent);
        makeSession(QStringLiteral("tok"), std::nullopt);
        auto client = configuredClient();
        // The reply is scripted under the path expected on the wire, not the one passed to get().
        // The recorded path is compared too, so the test does not rest on the status alone.
        m_backend.script("GET", sent.toStdString(), reply(200, R"({"ok":true})"));
        const ApiResponse r = run(client->get(path));
        QCOMPARE(r.status, 200);
        QCOMPARE(QString::fromStdString(m_backend.lastRequest()->path), sent);
    }

    void absoluteAddressIgnoresBase()
    {
        makeSession(std::nullopt, std::nullopt);
        // A base address at which no reply is scripted. A 200 below therefore shows that the
        // absolute address was used in its place.
        ClientSettings::configured().baseUrl = QStringLiteral("http://127.0.0.1:1");
        auto client = ApiClient::create(m_session.get());
        m_backend.script("GET", "/otro/archivo.json", reply(200, "[]"));
        // The doubled slash inside the path is reduced to one, while the one after "http:" must
        // survive. No /api prefix is added to an absolute address either.
        const QString absolute = QString::fromStdString(m_backend.baseUrl()) + QStringLiteral("/otro//archivo.json");
        const ApiResponse r = run(client->get(absolute));
        QCOMPARE(r.status, 200);
        QCOMPARE(m_backend.lastRequest()->path, std::string("/otro/archivo.json"));
    }

    void queryKeepsOrderAndBareKeys()
    {
        makeSession(std::nullopt, std::nullopt);
        auto client = configuredClient();
        m_backend.script("GET", "/api/empleados", reply(200, "[]"));
        Query q;
        addQuery(q, QStringLiteral("page"), QStringLiteral("2"));
        // A key without a value is sent bare, as "con_usuario" with no equals sign, which is
        // different from a key with an empty value.
        addQuery(q, QStringLiteral("con_usuario"), std::nullopt);
        addQuery(q, QStringLiteral("busqueda"), QStringLiteral("José & Cía"));
        run(client->get(QStringLiteral("/empleados"), q));
        const auto req = *m_backend.lastRequest();
        // Values are percent-encoded as UTF-8: "é" becomes %C3%A9 and a space %20 rather than "+".
        // The "&" inside the value must become %26, or it would end the parameter and start
        // another.
        QCOMPARE(QString::fromStdString(req.rawQuery),
            QStringLiteral("page=2&con_usuario&busqueda=Jos%C3%A9%20%26%20C%C3%ADa"));
        // A path that already carries a query gets the rest after "&".
        run(client->get(QStringLiteral("/empleados?activo=1"), q));
        QVERIFY(
            QString::fromStdString(m_backend.lastRequest()->rawQuery).startsWith(QStringLiteral("activo=1&page=2")));
    }

    void sessionHeaders_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("ownAuth");
        QTest::addColumn<QString>("wantAuth");
        QTest::addColumn<QString>("wantTenant");
        // The stored tenant is trimmed and loses its "tenant_" prefix whatever the prefix's case,
        // while the rest keeps its own: " Tenant_Acme " is sent as "Acme".
        QTest::newRow("signed in, tenant") << "abc"
                                           << " Tenant_Acme "
                                           << ""
                                           << "Bearer abc"
                                           << "Acme";
        QTest::newRow("signed out, no tenant") << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "";
        // Once the prefix is removed nothing is left, so the header is left out rather than sent
        // empty.
        QTest::newRow("tenant_ alone is none") << "abc"
                                               << "tenant_"
                                               << ""
                                               << "Bearer abc"
                                               << "";
        QTest::newRow("own auth replaced when signed in") << "abc"
                                                          << ""
                                                          << "Bearer mine"
                                                          << "Bearer abc"
                                                          << "";
        QTest::newRow("own auth kept when signed out") << ""
                                                       << ""
                                                       << "Bearer mine"
                                                       << "Bearer mine"
                                                       << "";
    }
    // An empty string in a row means absence: no token makes a signed-out session, and no own
    // header is added. The tenant differs, as an empty one is stored as an empty string, and that
    // must also lead to no X-Tenant header.
    void sessionHeaders()
    {
        QFETCH(QString, token);
        QFETCH(QString, tenant);
        QFETCH(QString, ownAuth);
        QFETCH(QString, wantAuth);
        QFETCH(QString, wantTenant);
        makeSession(token.isEmpty() ? std::nullopt : std::optional<QString>(token), tenant);
        auto client = configuredClient();
        m_backend.script("GET", "/api/clientes", reply(200, "[]"));
        HeaderList own;
        if (!ownAuth.isEmpty())
            own.append({ "Authorization", ownAuth.toUtf8() });
        run(client->get(QStringLiteral("/clientes"), {}, own));
        const auto req = *m_backend.lastRequest();
        QCOMPARE(QString::fromStdString(req.header("Authorization").value_or("")), wantAuth);
        // Checks presence separately, because the comparison after it reads a missing header as an
        // empty string and could not tell the two apart.
        QCOMPARE(req.header("X-Tenant").has_value(), !wantTenant.isEmpty());
        QCOMPARE(QString::fromStdString(req.header("X-Tenant").value_or("")), wantTenant);
        QCOMPARE(req.header("Accept").value_or(""), std::string("application/json"));
    }

    void ownAcceptHeaderKept()
    {
        makeSession(std::nullopt, std::nullopt);
        auto client = configuredClient();
        m_backend.script("GET", "/api/reporte", reply(200, "x", "application/pdf"));
        // The header is given in lower case on purpose. The client must recognise it as Accept
        // whatever its case and not put its default "application/json" in its place.
        const ApiResponse r = run(client->get(QStringLiteral("/reporte"), {}, { { "accept", "application/pdf" } }));
        QCOMPARE(m_backend.lastRequest()->header("Accept").value_or(""), std::string("application/pdf"));
        QCOMPARE(r.body, Json("x")); // a body that is not JSON arrives as its text
    }

    void publicClientAddsNoSession()
    {
        // The session has both a token and a tenant, so there is something that could leak. The
        // public client must send neither: the only X-Tenant that arrives is the one the caller
        // passes.
        makeSession(QStringLiteral("abc"), QStringLiteral("acme"));
        ClientSettings::configured().baseUrl = QString::fromStdString(m_backend.baseUrl());
        auto client = ApiClient::createPublic();
        m_backend.script("POST", "/api/public/empresas", reply(201, R"({"id":1})"));
        run(client->post(
            QStringLiteral("/api/public/empresas"), Json { { "nombre", "X" } }, {}, { { "X-Tenant", "public" } }));
        const auto req = *m_backend.lastRequest();
        QVERIFY(!req.header("Authorization"));
        QCOMPARE(req.header("X-Tenant").value_or(""), std::string("public"));
        QCOMPARE(req.header("Content-Type").value_or(""), std::string("application/json"));
        QCOMPARE(*req.json(), (Json { { "nombre", "X" } }));
    }

    void keepsJsonKeyOrderAndNumberKinds()
    {
        makeSession(std::nullopt, std::nullopt);
        auto client = configuredClient();
        // The keys are not in alphabetical order, so a parser that sorted them would put "a"
        // first. 7.0 must remain a floating-point number although its value is whole, while 1
        // remains an integer.
        m_backend.script("GET", "/api/x", reply(200, R"({"z":1,"a":7.0,"m":"2.0"})"));
        const ApiResponse r = run(client->get(QStringLiteral("/x")));
        QCOMPARE(r.body.begin().key(), std::string("z"));
        QVERIFY(r.body["a"].is_number_float());
        QVERIFY(r.body["z"].is_number_integer());
    }

    void statusOutside2xxFails()
    {
        makeSession(QStringLiteral("abc"), std::nullopt);
        auto client = configuredClient();
        m_backend.script("GET", "/api/clientes", reply(401, R"({"message":"Unauthenticated."})"));
        auto e = failure(client->get(QStringLiteral("/clientes")));
        QVERIFY(e);
        QCOMPARE(e->kind(), HttpErrorKind::BadResponse);
        QCOMPARE(e->status(), std::optional<int>(401));
        // The error carries the parsed reply, so a caller can show the server's own message and
        // not just the status.
        QCOMPARE(e->response()->body["message"], Json("Unauthenticated."));
        // The client never signs out by itself.
        QVERIFY(m_session->isSignedIn());
        // A single request shows that the 401 was neither retried nor followed by a sign-out call.
        QCOMPARE(m_backend.requests().size(), size_t(1));
    }

    // The rows sit on both sides of the limit for lenient calls: 404 and 422 come back as ordinary
    // replies, while 500 and 503 still throw as they do for a normal call.
    void lenientCalls_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fails");
        QTest::newRow("422 answers") << 422 << false;
        QTest::newRow("404 answers") << 404 << false;
        QTest::newRow("200 answers") << 200 << false;
        QTest::newRow("500 fails") << 500 << true;
        QTest::newRow("503 fails") << 503 << true;
    }
    void lenientCalls()
    {
        QFETCH(int, status);
        QFETCH(bool, fails);
        makeSession(QStringLiteral("abc"), std::nullopt);
        auto client = configuredClient();
        m_backend.script("POST", "/api/compras/store", reply(status, R"({"message":"Datos inválidos"})"));
        if (fails) {
            auto e = failure(client->postLenient(QStringLiteral("/compras/store"), Json::object()));
            QVERIFY(e);
            QCOMPARE(e->status(), std::optional<int>(status));
        } else {
            const ApiResponse r = run(client->postLenient(QStringLiteral("/compras/store"), Json::object()));
            // The status travels with the body so callers tell a refusal from a success.
            QCOMPARE(r.status, status);
            // Returning without an exception does not mean success here. Callers of a lenient call
            // have to look at isSuccess(), which is false for 404 and 422.
            QCOMPARE(r.isSuccess(), status == 200);
            QCOMPARE(r.body["message"], Json("Datos inválidos"));
        }
    }

    void multipartForm()
    {
        makeSession(QStringLiteral("abc"), std::nullopt);
        auto client = configuredClient();
        m_backend.script("POST", "/api/ventas/store", reply(201, R"({"id":9})"));
        MultipartForm form;
        // indexedKey joins list, position and field into "items[0][producto_id]", so the entries
        // of a list travel as separate parts with the index in their names.
        form.addNumber(MultipartForm::indexedKey(QStringLiteral("items"), 0, QStringLiteral("producto_id")), qint64(4));
        form.addNumber(MultipartForm::indexedKey(QStringLiteral("items"), 1, QStringLiteral("producto_id")), qint64(5));
        form.addBool(QStringLiteral("credito"), true);
        // A field without a value is still sent, as a part with empty content. That is why six
        // parts are expected below: two items, credito, nota, monto and the file.
        form.addField(QStringLiteral("nota"), std::optional<QString>());
        form.addNumber(QStringLiteral("monto"), 12.5);
        // The length is given explicitly because the first byte is zero. Without it the data would
        // be read as a C string and end up empty; the comparison below needs its length for the
        // same reason.
        form.addFile(QStringLiteral("recibo"), QStringLiteral("recibo_0.bin"), QByteArray("\x00\x01", 2));
        run(client->postForm(QStringLiteral("/ventas/store"), form));
        const auto req = *m_backend.lastRequest();
        QCOMPARE(req.parts.size(), size_t(6));
        QCOMPARE(req.parts[0].name, std::string("items[0][producto_id]"));
        QCOMPARE(req.parts[0].content, std::string("4"));
        QCOMPARE(req.parts[1].name, std::string("items[1][producto_id]"));
        QCOMPARE(req.parts[2].content, std::string("1"));
        QCOMPARE(req.parts[3].content, std::string(""));
        QCOMPARE(req.parts[4].content, std::string("12.5"));
        QCOMPARE(req.parts[5].filename, std::string("recibo_0.bin"));
        QCOMPARE(req.parts[5].content, std::string("\x00\x01", 2));
    }

    void postWithoutBodyIsAnsweredAtOnce()
    {
        makeSession(QStringLiteral("abc"), std::nullopt);
        auto client = configuredClient();
        m_backend.script("POST", "/api/ventas/5/bloqueo", reply(200, R"({"ok":true})"));
        QElapsedTimer t;
        t.start();
        run(client->post(QStringLiteral("/ventas/5/bloqueo")));
        QVERIFY2(t.elapsed() < 2000, "a POST without a body must not leave the server waiting for one");
        // A length of zero tells the server that no body follows, so it can answer as soon as it
        // has the head.
        QCOMPARE(m_backend.lastRequest()->header("Content-Length").value_or(""), std::string("0"));
    }

    void connectTimeout()
    {
        UnansweredListener listener;
        ApiClient client(fastSettings(QStringLiteral("http://127.0.0.1:%1").arg(listener.port())), true);
        QElapsedTimer t;
        t.start();
        auto e = failure(client.get(QStringLiteral("/api/x")));
        QVERIFY(e);
        QCOMPARE(e->kind(), HttpErrorKind::ConnectionTimeout);
        // The limit is 400 ms. The 5 s bound leaves room for a busy machine and still catches a
        // client that waits for the system's own connect time-out.
        QVERIFY2(t.elapsed() < 5000, "the connect time-out must end the call promptly");
        auto post = failure(client.post(QStringLiteral("/api/x"), Json { { "a", 1 } }));
        QVERIFY(post);
        QCOMPARE(post->kind(), HttpErrorKind::ConnectionTimeout);
        // A write without a body, sent once, gives no sign of its head
        // leaving: it is timed as waiting for its answer from the start.
        auto bare = failure(client.post(QStringLiteral("/api/x")));
        QVERIFY(bare);
        QCOMPARE(bare->kind(), HttpErrorKind::ReceiveTimeout);
    }

    void sendTimeout()
    {
        // A server that accepts and never reads: the body stalls in the socket buffers.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        std::vector<QTcpSocket *> held;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (auto *s = server.nextPendingConnection()) {
                // With a one-byte read buffer Qt stops taking data from the socket, and the small
                // kernel buffer fills soon after. The client's writes then have nowhere to go.
                s->setReadBufferSize(1);
                s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
                held.push_back(s);
            }
        });
        ApiClient client(fastSettings(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), true);
        ApiRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/api/upload");
        // 64 MiB is far more than the socket buffers on both ends hold, so the transfer is sure to
        // stall. A small body would fit in them, look sent, and end in a receive time-out instead.
        r.body = QByteArray(64 * 1024 * 1024, 'x');
        r.mayResend = true; // the network layer's own buffer reports what left
        auto e = failure(client.send(r));
        QVERIFY(e);
        QCOMPARE(e->kind(), HttpErrorKind::SendTimeout);
        // A body sent once is handed to the socket whole: its stall shows as
        // a late answer, still a failure.
        r.mayResend = false;
        auto once = failure(client.send(r));
        QVERIFY(once);
        QCOMPARE(once->kind(), HttpErrorKind::ReceiveTimeout);
    }

    void receiveTimeout()
    {
        // The answer comes after 3 s, five times the 600 ms limit, so the client has to give up
        // first even when the timing is imprecise.
        m_backend.script("GET", "/api/lento", reply(200, "{}", "application/json", 3000ms));
        ApiClient client(fastSettings(QString::fromStdString(m_backend.baseUrl())), true);
        auto e = failure(client.get(QStringLiteral("/api/lento")));
        QVERIFY(e);
        QCOMPARE(e->kind(), HttpErrorKind::ReceiveTimeout);
        QVERIFY(e->message().contains(QStringLiteral("0.6 segundos")));
        m_backend.script("POST", "/api/lento", reply(200, "{}", "application/json", 3000ms));
        auto post = failure(client.post(QStringLiteral("/api/lento")));
        QVERIFY(post);
        QCOMPARE(post->kind(), HttpErrorKind::ReceiveTimeout);
    }

    void aRequestsOwnTimeLimitReplacesTheClients()
    {
        ApiClient client(fastSettings(QString::fromStdString(m_backend.baseUrl())), true);
        // The delay of 1000 ms lies beyond the client's 600 ms but within the request's own 10 s.
        // The call can succeed only if the request's limit replaces the client's.
        m_backend.script("GET", "/api/lento", reply(200, R"({"ok":1})", "application/json", 1000ms));
        ApiRequest longer;
        longer.path = QStringLiteral("/api/lento");
        longer.receiveTimeout = 10s;
        QCOMPARE(run(client.send(longer)).body["ok"], Json(1));

        m_backend.script("GET", "/api/lento", reply(200, "{}", "application/json", 3000ms));
        ApiRequest shorter;
        shorter.path = QStringLiteral("/api/lento");
        // Shorter than the client's 600 ms. Both limits would end this call, so the "0.3 segundos"
        // in the message is what shows which one applied.
        shorter.receiveTimeout = 300ms;
        auto e = failure(client.send(shorter));
        QVERIFY(e);
        QCOMPARE(e->kind(), HttpErrorKind::ReceiveTimeout);
        QVERIFY(e->message().contains(QStringLiteral("0.3 segundos")));
    }

    void streamsOnlyASuccessIntoTheSink()
    {
        // Records what the client hands over. write() keeps the piece before it answers, and with
        // refuse set it returns false, which tells the client that the piece could not be stored.
        struct Sink : ReplySink {
            bool begun = false;
            QByteArray received;
            bool refuse = false;
            void begin(const HeaderList &) override { begun = true; }
            bool write(const QByteArray &piece) override
            {
                received += piece;
                return !refuse;
            }
        };
        ApiClient client(roomySettings(QString::fromStdString(m_backend.baseUrl())), true);
        const std::string body(200 * 1024, 'z');
        m_backend.script("GET", "/api/archivo", reply(200, body, "application/octet-stream"));
        ApiRequest get;
        get.path = QStringLiteral("/api/archivo");
        auto sink = std::make_shared<Sink>();
        // The test keeps its own shared pointer, so it can look at the sink after the call has
        // finished.
        get.sink = sink;
        const ApiResponse ok = run(client.send(get));
        QVERIFY(sink->begun);
        QCOMPARE(sink->received, QByteArray::fromStdString(body));
        // A body that went to the sink is not held in memory a second time, which is the point of
        // streaming a large file.
        QVERIFY(ok.raw.isEmpty());

        // An error's body is the error's, not the sink's.
        m_backend.script("GET", "/api/archivo", reply(404, R"({"message":"No existe"})"));
        // A new sink for each case: the flags and bytes of the previous transfer would otherwise
        // make the checks below meaningless.
        sink = std::make_shared<Sink>();
        get.sink = sink;
        auto missing = failure(client.send(get));
        QVERIFY(missing);
        QCOMPARE(missing->status(), 404);
        QCOMPARE(missing->response()->body["message"], Json("No existe"));
        QVERIFY(!sink->begun);
        QVERIFY(sink->received.isEmpty());

        // A sink that cannot keep a piece stops the transfer.
        m_backend.script("GET", "/api/archivo", reply(200, body, "application/octet-stream"));
        sink = std::make_shared<Sink>();
        sink->refuse = true;
        get.sink = sink;
        auto stopped = failure(client.send(get));
        QVERIFY(stopped);
        QCOMPARE(stopped->message(), QStringLiteral("La descarga se detuvo: lo recibido no se pudo guardar."));
    }

    void slowButWithinLimitsSucceeds()
    {
        // One second would exceed the receive limit of fastSettings, so this test needs
        // roomySettings. It shows that a slow answer within the limits is no error.
        m_backend.script("GET", "/api/lento", reply(200, R"({"ok":1})", "application/json", 1000ms));
        ApiClient client(roomySettings(QString::fromStdString(m_backend.baseUrl())), true);
        QCOMPARE(run(client.get(QStringLiteral("/api/lento"))).body["ok"], Json(1));
    }

    void connectionRefusedAndDropped()
    {
        // Listening and closing again yields a port that was free a moment ago and now has no
        // listener, so the connection is refused at once and does not time out.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        ApiClient client(fastSettings(QStringLiteral("http://127.0.0.1:%1").arg(port)), true);
        auto refused = failure(client.get(QStringLiteral("/api/x")));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), HttpErrorKind::ConnectionError);
        QVERIFY(refused->message().startsWith(QStringLiteral("SocketException: ")));
        QVERIFY(!refused->detail().isEmpty());

        FakeBackend::ScriptedReply drop;
        drop.dropConnection = true;
        m_backend.script("GET", "/api/cae", drop);
        ApiClient client2(fastSettings(QString::fromStdString(m_backend.baseUrl())), true);
        auto dropped = failure(client2.get(QStringLiteral("/api/cae")));
        QVERIFY(dropped);
        // The server hangs up without a reply, and the test accepts either kind for that. What
        // must hold is that no status is reported, since none was received.
        QVERIFY(dropped->kind() == HttpErrorKind::ConnectionError || dropped->kind() == HttpErrorKind::BadResponse);
        QVERIFY(!dropped->status());
    }

    void clientsReuseOneAnothersConnections()
    {
        KeepAliveServer server;
        makeSession(QStringLiteral("abc"), std::nullopt);
        ClientSettings::configured().baseUrl = server.base();
        // One client per page, one for the session, a plain one: all views on one manager.
        auto page = ApiClient::create(m_session.get());
        // Each call finishes before the next begins, which leaves the connection idle and ready to
        // be used again. Calls running side by side could open further connections and break the
        // count below.
        run(page->get(QStringLiteral("/clientes")));
        auto nextPage = ApiClient::create(m_session.get());
        run(nextPage->get(QStringLiteral("/productos")));
        auto plain = ApiClient::createPlain();
        run(plain->get(server.base() + QStringLiteral("/imagenes/logo.png")));
        QCOMPARE(nextPage->networkManager(), page->networkManager());
        QCOMPARE(plain->networkManager(), page->networkManager());
        QCOMPARE(server.requests(), 3);
        // Three requests from three clients over one connection. This holds because the clients
        // share a network manager, and the manager is what keeps the open connections.
        QCOMPARE(server.connections(), 1);
    }

    void plainClientKeepsTheTimeOuts()
    {
        const ClientSettings saved = ClientSettings::configured();
        // Qt Test's check macros leave the function by returning when they fail. The guard puts
        // the shared settings back in that case too, so later tests do not inherit the 300 ms
        // limit.
        const auto restore = qScopeGuard([&] { ClientSettings::configured() = saved; });
        ClientSettings::configured().receiveTimeout = 300ms;
        m_backend.script("GET", "/imagenes/lento.png", reply(200, "png", "image/png", 2000ms));
        auto plain = ApiClient::createPlain();
        QElapsedTimer t;
        t.start();
        auto e
            = failure(plain->get(QString::fromStdString(m_backend.baseUrl()) + QStringLiteral("/imagenes/lento.png")));
        QVERIFY(e);
        QCOMPARE(e->kind(), HttpErrorKind::ReceiveTimeout);
        // 1.5 s lies between the 300 ms limit and the 2 s after which the answer would come, so
        // the failure must come from the time-out.
        QVERIFY2(t.elapsed() < 1500, "the plain client waited past its receive time-out");
    }

    void plainClientFailsAtOnceWithoutBase()
    {
        auto plain = ApiClient::createPlain();
        QElapsedTimer t;
        t.start();
        // A relative path on a client without a base has no host to go to. The call must fail
        // straight away instead of using up a time-out.
        auto e = failure(plain->get(QStringLiteral("/auth/context")));
        QVERIFY(e);
        QVERIFY(t.elapsed() < 1000);
    }

    void trustedRootIsRequiredForPrivateChain()
    {
        const QString certs = testsupport::testsDir() + QStringLiteral("/core/certs");
        QVERIFY(QFileInfo::exists(certs + "/server.pem"));
        httplib::SSLServer server(
            (certs + "/server.pem").toUtf8().constData(), (certs + "/server.key").toUtf8().constData());
        QVERIFY(server.is_valid());
        server.Get("/api/ping", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"pong":true})", "application/json");
        });
        // Binding happens before the thread starts, so the port is known when the base address is
        // built below.
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { server.listen_after_bind(); });
        // Destroying a std::thread that is still joinable ends the program, so the server is
        // stopped and the thread joined on early returns as well. The guard is declared after
        // both, so it runs before either is destroyed.
        const auto stop = qScopeGuard([&] {
            server.stop();
            thread.join();
        });
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(port);

        // The same server is first called without the test authority. This failure shows that the
        // successes below come from the added root and not from certificate checks being off.
        ApiClient untrusted(roomySettings(base), true);
        auto e = failure(untrusted.get(QStringLiteral("/api/ping")));
        QVERIFY(e);
        QCOMPARE(e->kind(), HttpErrorKind::BadCertificate);

        ApiClient trusted(roomySettings(base), true);
        auto context = loadTrustedRoots(certs + "/test-ca.pem");
        QVERIFY(context);
        // The system's roots stay trusted besides the added one.
        QVERIFY(context->caCertificates().size() > QSslConfiguration::systemCaCertificates().size());
        trusted.setSslConfiguration(*context);
        QCOMPARE(run(trusted.get(QStringLiteral("/api/ping"))).body["pong"], Json(true));

        // A client given the shipped context while it is still loading adopts
        // it at its first request.
        resetBundledRootCaForTests();
        // Names the test authority as the root to load. If the early client used only the system's
        // roots, its handshake would fail just as the untrusted client's did.
        run(initBundledRootCa(certs + "/test-ca.pem"));
        ApiClient early(roomySettings(base), true);
        applyBundledRootCa(early);
        QCOMPARE(run(early.get(QStringLiteral("/api/ping"))).body["pong"], Json(true));
        // The loaded root is shared by the whole process. Without the reset, later tests would
        // find the test authority in place of the shipped certificate.
        resetBundledRootCaForTests();
    }

    void bundledRootLoadsOnceAndMissingAssetKeepsSystemTrust()
    {
        resetBundledRootCaForTests();
        run(initBundledRootCa());
        // Waiting for the context here means it is ready when applyBundledRootCa runs, so the
        // client has its configuration at once and no request is needed to adopt it.
        QVERIFY(run(bundledRootContext()));
        ApiClient client(fastSettings(QString()), true);
        applyBundledRootCa(client);
        QVERIFY(client.sslConfiguration());
        bool hasIsrg = false;
        for (const auto &c : client.sslConfiguration()->caCertificates())
            hasIsrg |= c.subjectInfo(QSslCertificate::CommonName).contains(QStringLiteral("ISRG Root X1"));
        QVERIFY(hasIsrg);

        resetBundledRootCaForTests();
        QTemporaryDir empty;
        // The directory is empty, so the file does not exist. The initialisation itself must not
        // throw; the absence shows later as a null context, and the client is left without a
        // configuration of its own.
        run(initBundledRootCa(empty.filePath(QStringLiteral("isrg-root-x1.pem"))));
        QVERIFY(!run(bundledRootContext()));
        ApiClient plain(fastSettings(QString()), true);
        applyBundledRootCa(plain);
        QVERIFY(!plain.sslConfiguration());
        resetBundledRootCaForTests();
    }

    // Covers which search and filter values are left out of a query. A trimmed search made only of
    // spaces vanishes, while a plain one keeps them, giving "q=   "; an empty text is dropped by
    // both the plain search and the filter.
    void searchFormsAndFilters()
    {
        Query q;
        addTrimmedSearch(q, QStringLiteral("busqueda"), QStringLiteral("   "));
        addPlainSearch(q, QStringLiteral("q"), QStringLiteral("   "));
        addTrimmedSearch(q, QStringLiteral("busqueda"), QStringLiteral("  ana "));
        addPlainSearch(q, QStringLiteral("q2"), QString());
        // The last argument makes "all" mean no filter, so estado is not sent. The tipo filter
        // below lacks it, and there "all" is sent like an ordinary value.
        addFilter(q, QStringLiteral("estado"), QStringLiteral("all"), true);
        addFilter(q, QStringLiteral("tipo"), QStringLiteral("all"));
        addFilter(q, QStringLiteral("sucursal_id"), std::optional<qint64>(3));
        addFilter(q, QStringLiteral("vacio"), std::optional<QString>(QString()));
        QStringList sent;
        for (const auto &p : q)
            sent << p.key + QLatin1Char('=') + p.value.value_or(QStringLiteral("<none>"));
        QCOMPARE(sent, (QStringList { "q=   ", "busqueda=ana", "tipo=all", "sucursal_id=3" }));
    }

    void pathSegmentsCannotChangeThePath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain") << "LOTE-01"
                               << "LOTE-01";
        // The slash is encoded so that the text stays one segment. Sent as it is, "a/b" would
        // address a different, deeper path.
        QTest::newRow("slash") << "a/b"
                               << "a%2Fb";
        QTest::newRow("query and fragment") << "x?y#z"
                                            << "x%3Fy%23z";
        // Dots within a longer text are harmless and pass unchanged; only a segment that is
        // nothing but "." or ".." is refused, as the next test shows.
        QTest::newRow("dots inside") << "a..b"
                                     << "a..b";
        QTest::newRow("space and accent") << "año 1"
                                          << "a%C3%B1o%201";
    }
    void pathSegmentsCannotChangeThePath()
    {
        QFETCH(QString, text);
        QFETCH(QString, segment);
        QCOMPARE(encodePathSegment(text), segment);
    }

    // QUrl decodes "%2E%2E" back to ".." and the request then climbs the
    // path, so a dot segment must never be sent at all.
    void dotSegmentsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }
    void dotSegmentsAreRefused()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(ArgumentFailure, encodePathSegment(text));
    }

    void logNeverWritesSecrets()
    {
        ApiRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/login");
        r.setHeader("Authorization", "Bearer secreto-token");
        // The secrets sit at different depths: at the top level, in a nested object and in an
        // object inside a list. Masking that looked only at the top level would let the last three
        // through.
        r.body = Json { { "login", "ana" }, { "password", "clave-1" },
            { "nested", { { "admin_password", "clave-2" }, { "google_api_key", "k-3" } } },
            { "list", Json::array({ Json { { "firebase_id_token", "t-4" } } }) } };
        const QString text = RequestLog::describeRequest(r, QStringLiteral("https://h/api/login"));
        // The list ends with the header's name, so the header must be missing from the log
        // altogether, not just have its value hidden. On a failure the message names the text that
        // was found.
        for (const char *secret : { "secreto-token", "clave-1", "clave-2", "k-3", "t-4", "Authorization" })
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
        // Ordinary values must remain, or the log would be of no use. This also rules out passing
        // the checks above by writing no body at all.
        QVERIFY(text.contains(QStringLiteral("ana")));

        MultipartForm form;
        form.addField(QStringLiteral("password"), QStringLiteral("clave-5"));
        form.addField(QStringLiteral("nombre"), QStringLiteral("Ana"));
        // Replaces the JSON body with a form, since forms are described separately and need the
        // same masking by field name.
        r.body = form;
        const QString formText = RequestLog::describeRequest(r, QStringLiteral("https://h/api/users/store"));
        QVERIFY(!formText.contains(QStringLiteral("clave-5")));
        QVERIFY(formText.contains(QStringLiteral("Ana")));

        ApiResponse reply;
        reply.status = 200;
        reply.body = Json { { "token", "t-6" }, { "user", { { "nombre", "Ana" } } } };
        // Replies are masked as well: a sign-in answer carries the token in its body.
        QVERIFY(!RequestLog::describeResponse(QStringLiteral("u"), reply).contains(QStringLiteral("t-6")));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
