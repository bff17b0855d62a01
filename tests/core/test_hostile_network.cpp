// The client against servers that misbehave on purpose: redirects off the
// backend, cut-off and corrupted bodies, line breaks in header values,
// malformed JSON, bodies that drip or never end, and a sign-out nobody
// answers. None of them may read as a success or leak the session, no
// write is ever sent twice, and each end of a write is judged as success,
// refusal or unknown outcome.
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "data/write_outcome.h"
#include "support/hostile_server.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Time-outs far above what an exchange over the loopback takes, even on a
// busy machine: a test of a time-out sets its own.
ClientSettings quickSettings(const QString &base)
{
    ClientSettings s;
    s.baseUrl = base;
    s.connectTimeout = 10000ms;
    s.sendTimeout = 10000ms;
    s.receiveTimeout = 10000ms;
    s.overallTimeout = 30000ms;
    return s;
}

// Runs the task to its end and drops the response: an empty result means the call succeeded. Only
// HttpError is caught, so an exception of another type leaves the helper and fails the test
// instead of passing for an expected failure.
std::optional<HttpError> httpFailureOf(QCoro::Task<ApiResponse> task)
{
    try {
        runTask(std::move(task));
    } catch (const HttpError &e) {
        return e;
    }
    return std::nullopt;
}

// 58 bytes of valid JSON that tests cut short. The first 30 end inside a string, just after "Uno
// and before its closing quote, so no parser can take the piece for a whole document.
QByteArray twoRecords()
{
    return R"({"data":[{"id":1,"nombre":"Uno"},{"id":2,"nombre":"Dos"}]})";
}

// Writes these bytes, then closes the connection or resets it.
HostileServer::Handler writeThenEnd(QByteArray bytes, bool reset)
{
    // The bytes and the flag are captured by value because the handler runs later, after this
    // function has returned.
    return [bytes, reset](QTcpSocket *socket, const HostileServer::Request &) {
        socket->write(bytes);
        socket->flush();
        // Bytes still queued in the socket could be lost in a reset, so they are pushed out first,
        // with at most a second's wait. The client then meets a reply that began and broke off,
        // not one that never started.
        socket->waitForBytesWritten(1000);
        if (reset)
            HostileServer::reset(socket);
        else
            socket->disconnectFromHost();
    };
}

// The writes of the client, by name, each with a small body.
QCoro::Task<ApiResponse> writeBy(ApiClient &client, const QString &call)
{
    // This is a plain function, not a coroutine: it picks the call and hands the client's task
    // back for the caller to run.
    MultipartForm form;
    form.addField(QStringLiteral("a"), QStringLiteral("1"));
    const Json body { { "a", 1 } };
    const QString path = QStringLiteral("/api/ventas/store");
    if (call == QLatin1String("post"))
        return client.post(path, body);
    if (call == QLatin1String("post without body"))
        return client.post(path);
    if (call == QLatin1String("postForm"))
        return client.postForm(path, form);
    if (call == QLatin1String("del"))
        return client.del(path);
    if (call == QLatin1String("postLenient"))
        return client.postLenient(path, body);
    if (call == QLatin1String("postFormLenient"))
        return client.postFormLenient(path, form);
    if (call == QLatin1String("delLenient"))
        return client.delLenient(path);
    if (call == QLatin1String("postIdempotent"))
        return client.postIdempotent(path, body);
    // Any name not matched above lands here and becomes the HTTP method as it stands. A misspelt
    // call name would therefore be sent as a method rather than be reported.
    ApiRequest request; // PUT, PATCH
    request.method = call.toLatin1();
    request.path = path;
    request.body = body;
    return client.send(request);
}

int countOf(const HostileServer &server, const QByteArray &path)
{
    int n = 0;
    // The spaces on both sides make the whole path match: "POST /api/ventas/store HTTP/1.1"
    // counts, while a longer path or one with a query string does not.
    for (const auto &request : server.requests())
        n += request.requestLine().contains(" " + path + " ") ? 1 : 0;
    return n;
}

// A failure by write_outcome::kindOf, an answer (a lenient call's 4xx
// among them) by its status.
write_outcome::Kind kindOfCall(QCoro::Task<ApiResponse> task)
{
    try {
        return write_outcome::kindOfStatus(runTask(std::move(task)).status);
    } catch (...) {
        // The catch takes every type because kindOf receives an exception_ptr and does the sorting
        // itself. current_exception() refers to the failure only while this handler is active.
        return write_outcome::kindOf(std::current_exception());
    }
}

// A body that unpacks to `size` zero bytes, sent as "deflate" (qCompress
// writes a zlib stream after a four-byte length).
QByteArray deflateBomb(qsizetype size)
{
    // The filler is the character '0' (0x30). One byte repeated throughout packs to a tiny
    // fraction of its size, so the server sends little and the client would have to unpack a lot.
    return qCompress(QByteArray(size, '0'), 9).mid(4);
}

} // namespace

// The tests pair a HostileServer with an ApiClient pointed at its base(), and check both sides:
// what the client reports and what the server recorded in requests(). A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row. The column names and
// types there must match the QFETCH lines, or the test stops at the fetch.
class TestHostileNetwork : public QObject {
    Q_OBJECT

private slots:
    void redirectsStayOnTheOrigin_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("toOtherPort");
        QTest::addColumn<bool>("followed");
        // The rows cross method, status and target. Only a GET whose target is the backend's own
        // origin is to be followed; another port on the same host already counts as another
        // origin, and a POST is refused even when it would stay at home.
        QTest::newRow("GET 302 to another port") << QByteArray("GET") << 302 << true << false;
        QTest::newRow("GET 301 to another port") << QByteArray("GET") << 301 << true << false;
        QTest::newRow("GET 307 on the same origin") << QByteArray("GET") << 307 << false << true;
        QTest::newRow("GET 302 on the same origin") << QByteArray("GET") << 302 << false << true;
        QTest::newRow("POST 307 on the same origin") << QByteArray("POST") << 307 << false << false;
        QTest::newRow("POST 308 to another port") << QByteArray("POST") << 308 << true << false;
        QTest::newRow("POST 302 on the same origin") << QByteArray("POST") << 302 << false << false;
    }
    void redirectsStayOnTheOrigin()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, toOtherPort);
        QFETCH(bool, followed);

        // This host would answer with a plain success, so a redirect wrongly followed would show
        // as a success and a recorded request, not be hidden behind some other failure.
        HostileServer elsewhere(HostileServer::answer(HostileServer::reply(200, R"({"ok":true})")));
        HostileServer backend;
        // The same-origin case uses a relative Location, which the client must resolve against the
        // backend; the other case gives the second server's full address.
        const QString target = toOtherPort ? elsewhere.base() + QStringLiteral("/robado") : QStringLiteral("/destino");
        backend.setHandler([&](QTcpSocket *socket, const HostileServer::Request &request) {
            // Only the target path gets a 200. The first request, for /origen, gets the redirect
            // under test.
            if (request.requestLine().contains("/destino"))
                HostileServer::answer(HostileServer::reply(200, R"({"ok":true})"))(socket, request);
            else
                HostileServer::answer(HostileServer::reply(status, {}, "Location: " + target.toUtf8() + "\r\n"))(
                    socket, request);
        });

        ApiClient client(quickSettings(backend.base()), true);
        ApiRequest request;
        request.method = method;
        request.path = QStringLiteral("/origen");
        // The session headers, and the password in a POST, are what must not travel: they make the
        // request worth protecting in the check on the other host.
        request.headers = { { "Authorization", "Bearer secreto" }, { "X-Tenant", "acme" } };
        if (method == "POST")
            request.body = Json { { "password", "clave" } };

        const std::optional<HttpError> error = httpFailureOf(client.send(request));
        if (followed) {
            QVERIFY2(!error, error ? qPrintable(error->printed()) : "");
            // Exactly two: /origen, answered with the redirect, then /destino.
            QCOMPARE(backend.requests().size(), 2);
            QVERIFY(backend.requests().at(1).requestLine().contains("/destino"));
        } else {
            QVERIFY(error);
            QCOMPARE(error->message(),
                QStringLiteral("El servidor desvió la solicitud a otra dirección y, por seguridad, no se siguió."));
            // One request means the redirect was neither followed nor the original sent again.
            QCOMPARE(backend.requests().size(), 1);
        }
        // Nothing of the session, and no body, ever reaches the other host.
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    // A chain of redirects on the backend's own origin is followed up to five
    // hops; a sixth is a loop.
    void sameOriginRedirectChainsEndAtFive_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("followed");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("two") << 2 << true;
        QTest::newRow("five") << 5 << true;
        // With six hops the server redirects from /paso/0 through /paso/5. Five of those redirects
        // are followed and the sixth, to /paso/6, is not, so six paths are asked.
        QTest::newRow("six") << 6 << false;
    }
    void sameOriginRedirectChainsEndAtFive()
    {
        QFETCH(int, hops);
        QFETCH(bool, followed);
        HostileServer backend([hops](QTcpSocket *socket, const HostileServer::Request &request) {
            const QByteArray line = request.requestLine();
            // Takes the step number out of the request line; "/paso/" is six characters long. For
            // "GET /paso/3 HTTP/1.1" it starts at index 4, mid(10) leaves "3 HTTP/1.1", and the
            // part before the space gives 3.
            const int at = line.mid(line.indexOf("/paso/") + 6).split(' ').constFirst().toInt();
            // The chain ends at the step equal to hops. With hops 2, /paso/0 and /paso/1 redirect
            // and /paso/2 answers 200: two redirects and three paths.
            if (at >= hops)
                return HostileServer::answer(HostileServer::reply(200, R"({"llegó":true})"))(socket, request);
            const QByteArray next = "/paso/" + QByteArray::number(at + 1);
            HostileServer::answer(HostileServer::reply(302, {}, "Location: " + next + "\r\n"))(socket, request);
        });
        ApiClient client(quickSettings(backend.base()), true);
        const std::optional<HttpError> error
            = httpFailureOf(client.get(QStringLiteral("/paso/0"), {}, { { "Authorization", "Bearer secreto" } }));
        // The hops asked (a reading may go twice on a closing connection).
        QSet<QByteArray> asked;
        for (const auto &request : backend.requests()) {
            // The second word of the request line is the path. Keeping paths in a set makes a
            // repeated request for one hop count once, so the sizes below measure hops and not
            // attempts.
            asked.insert(request.requestLine().split(' ').value(1));
            // Every hop stays on the origin and carries the session.
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer secreto"));
        }
        if (followed) {
            QVERIFY2(!error, error ? qPrintable(error->printed()) : "");
            QCOMPARE(asked.size(), hops + 1);
            QVERIFY(asked.contains("/paso/" + QByteArray::number(hops)));
        } else {
            QVERIFY(error);
            QCOMPARE(
                error->message(), QStringLiteral("El servidor desvió la solicitud demasiadas veces y no se siguió."));
            QCOMPARE(asked.size(), 6);
            QVERIFY(!asked.contains("/paso/6"));
        }
    }

    // Every write the client makes, against a server that stores it and
    // drops the connection before any byte of the reply, on a connection
    // that an earlier reading kept open (the case in which the network layer
    // would send it again by itself): the server sees it once, and the
    // outcome is unknown.
    void everyWriteIsSentOnceWhenTheServerDropsAfterStoring_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("reset");
        // These names are the ones writeBy compares against; PUT and PATCH match none of them and
        // go through its generic send. Each name gives two rows, one per way of dropping the
        // connection.
        for (const char *call : { "post", "post without body", "postForm", "del", "postLenient", "postFormLenient",
                 "delLenient", "PUT", "PATCH" }) {
            QTest::newRow((QByteArray(call) + ", closed").constData()) << QString::fromLatin1(call) << false;
            QTest::newRow((QByteArray(call) + ", reset").constData()) << QString::fromLatin1(call) << true;
        }
    }
    void everyWriteIsSentOnceWhenTheServerDropsAfterStoring()
    {
        QFETCH(QString, call);
        QFETCH(bool, reset);
        HostileServer server([reset](QTcpSocket *socket, const HostileServer::Request &request) {
            if (request.requestLine().startsWith("GET")) {
                // With HTTP/1.1, a Content-Length and no "Connection: close", the connection stays
                // open after this reply. The write can then travel on a connection that has
                // already been used, which is the case being tested.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
                return; // kept alive for the write
            }
            if (reset)
                HostileServer::reset(socket);
            else
                socket->disconnectFromHost();
        });
        ApiClient client(quickSettings(server.base()), true);
        // This reading must come first: without it the write would open a fresh connection and the
        // resend on a reused one would go untested.
        runTask(client.get(QStringLiteral("/api/antes")));
        QCOMPARE(kindOfCall(writeBy(client, call)), write_outcome::Kind::Unknown);
        // A second copy would have been sent before the failure came back; a
        // reading after it shows the server has seen everything.
        runTask(client.get(QStringLiteral("/api/despues")));
        QCOMPARE(countOf(server, "/api/ventas/store"), 1);
    }

    // The one named exception: a POST that only reads may go again.
    void anIdempotentPostMayBeSentAgain()
    {
        int writes = 0;
        HostileServer server([&writes](QTcpSocket *socket, const HostileServer::Request &request) {
            // The order of the condition matters: a GET short-circuits it and does not raise the
            // counter. The first POST makes it 1, which is odd, so the connection is dropped; the
            // second makes it 2 and gets the 200.
            if (request.requestLine().startsWith("GET") || ++writes % 2 == 0) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
                return;
            }
            socket->disconnectFromHost();
        });
        ApiClient client(quickSettings(server.base()), true);
        runTask(client.get(QStringLiteral("/api/antes")));
        QCOMPARE(kindOfCall(writeBy(client, QStringLiteral("postIdempotent"))), write_outcome::Kind::Success);
        // Two copies reached the server, the dropped one and its repeat, while the caller saw a
        // single success.
        QCOMPARE(countOf(server, "/api/ventas/store"), 2);
    }

    // How each end of a write is judged, from what the server did to what the
    // client reports: a success, a refusal that stored nothing, or an outcome
    // the user must check before trying again.
    void judgesEveryEndOfAWrite_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: close at once
        QTest::addColumn<bool>("resetAfter");
        QTest::addColumn<int>("kind");
        const auto reply = [](int status, const QByteArray &body, const QByteArray &type = "application/json") {
            return HostileServer::reply(status, body, {}, type);
        };
        // The table carries the kinds as int, and the test casts the judged kind in the same way
        // before comparing.
        const int success = int(write_outcome::Kind::Success), refused = int(write_outcome::Kind::Refused),
                  unknown = int(write_outcome::Kind::Unknown);
        QTest::newRow("201 stored") << reply(201, R"({"id":7})") << false << success;
        QTest::newRow("204 stored") << QByteArray("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n") << false
                                    << success;
        // With a 4xx the server itself says it turned the write down, so the user may correct it
        // and try again.
        QTest::newRow("422 refused") << reply(422, R"({"message":"Caja cerrada"})") << false << refused;
        QTest::newRow("409 refused") << reply(409, R"({"message":"Venta en edición"})") << false << refused;
        QTest::newRow("closed before the reply") << QByteArray() << false << unknown;
        QTest::newRow("reset before the reply") << QByteArray() << true << unknown;
        // The header promises 40 bytes and only the 7 of {"id":7 arrive. The 201 alone must not
        // count as a success, yet the record may well exist, so the outcome is unknown.
        QTest::newRow("reply cut off") << QByteArray("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\n"
                                                     "Content-Length: 40\r\n\r\n{\"id\":7")
                                       << false << unknown;
        QTest::newRow("reply reset midway") << QByteArray("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\n"
                                                          "Content-Length: 40\r\n\r\n{\"id\":7")
                                            << true << unknown;
        // Here the transfer is complete and only the JSON inside it is broken off, so the fault
        // shows in parsing and not in the byte count.
        QTest::newRow("JSON cut within its length") << reply(201, R"({"id":7,"venta":{"total":)") << false << unknown;
        QTest::newRow("HTML page with 200")
            << reply(200, "<html><body>OK</body></html>", "text/html") << false << unknown;
        QTest::newRow("warning before the JSON")
            << reply(200, "<br />\n<b>Warning</b>: Undefined index<br />\n{\"id\":7}", "text/html") << false << unknown;
        // A redirect of a write is not followed. The strict call fails on it and the lenient one
        // returns it as an answer, and both must come out as unknown.
        QTest::newRow("303 to the record")
            << HostileServer::reply(303, {}, "Location: /api/ventas/7\r\n") << false << unknown;
        // A 5xx can come from a server, or a gateway before it, after the write was stored, so
        // none of these rows may be judged a refusal.
        QTest::newRow("500") << reply(500, R"({"message":"Server Error"})") << false << unknown;
        QTest::newRow("502") << reply(502, "<html>Bad Gateway</html>", "text/html") << false << unknown;
        QTest::newRow("503") << reply(503, "<html>Unavailable</html>", "text/html") << false << unknown;
        QTest::newRow("504") << reply(504, "<html>Gateway Time-out</html>", "text/html") << false << unknown;
    }
    void judgesEveryEndOfAWrite()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, resetAfter);
        QFETCH(int, kind);
        HostileServer server(writeThenEnd(bytes, resetAfter));
        ApiClient client(quickSettings(server.base()), true);
        // A lenient call gets a 3xx or 4xx as its answer, judged by its status.
        for (const QString &call : { QStringLiteral("post"), QStringLiteral("postLenient") })
            QCOMPARE(int(kindOfCall(writeBy(client, call))), kind);
        // Two calls were made, one strict and one lenient, so a count of two shows that neither
        // was sent again.
        QCOMPARE(countOf(server, "/api/ventas/store"), 2);
    }

    void aWriteThatNeverLeftIsRefusedAndOneThatTimedOutIsUnknown()
    {
        // Listening on a port chosen by the system and then closing it gives a port on which
        // nobody answers. The connection is refused and the write cannot have reached a server, so
        // trying again cannot store it twice.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        ApiClient closed(quickSettings(QStringLiteral("http://127.0.0.1:%1").arg(port)), true);
        QCOMPARE(
            kindOfCall(closed.post(QStringLiteral("/api/ventas/store"), Json::object())), write_outcome::Kind::Refused);
        // A line break in a header value is another way for a write to fail before it leaves;
        // headerValuesWithLineBreaksAreNeverSent checks the same against a server that listens.
        QCOMPARE(kindOfCall(closed.post(
                     QStringLiteral("/api/ventas/store"), Json::object(), {}, { { "X-Tenant", "a\r\nb" } })),
            write_outcome::Kind::Refused);

        // This server takes the request and never replies, so only the client's own time-out can
        // end the call. It is cut to 300 ms to keep the test short.
        HostileServer silent([](QTcpSocket *, const HostileServer::Request &) {});
        ClientSettings settings = quickSettings(silent.base());
        settings.receiveTimeout = 300ms;
        ApiClient waiting(settings, true);
        QCOMPARE(kindOfCall(waiting.post(QStringLiteral("/api/ventas/store"), Json::object())),
            write_outcome::Kind::Unknown);
        // The request did arrive, which is why the outcome is unknown and not refused, and the
        // time-out did not make the client send it again.
        QCOMPARE(silent.requests().size(), 1);
    }

    void cutOffOrCorruptedBodiesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("resetAfter");
        const QByteArray full = twoRecords();
        // Content-Length announces all 58 bytes and 29 follow before the connection closes.
        QTest::newRow("shorter than its Content-Length") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(full.size())
            + "\r\n\r\n" + full.left(full.size() / 2)) << false;
        // The chunk itself is whole: its size line is 1e, hexadecimal for 30, and 30 bytes follow.
        // What is missing is the zero-length chunk that ends a chunked body.
        QTest::newRow("chunked without its last chunk")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                   + QByteArray::number(30, 16) + "\r\n" + full.left(30) + "\r\n")
            << false;
        QTest::newRow("reset in the middle of the body") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(full.size())
            + "\r\n\r\n" + full.left(full.size() / 2)) << true;
        // The length is right, 12 bytes for "not-deflated", so the transfer is complete and only
        // the decoding can fail.
        QTest::newRow("corrupted deflate body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: deflate\r\n"
                          "Content-Length: 12\r\nConnection: close\r\n\r\nnot-deflated")
            << false;
        // 64 MiB once unpacked. Content-Length below is the packed size, as it must be for an
        // encoded body, so nothing in the headers tells how large the result would be.
        const QByteArray bomb = deflateBomb(64 * 1024 * 1024);
        QTest::newRow("deflate bomb") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: deflate\r\n"
            "Content-Length: "
            + QByteArray::number(bomb.size()) + "\r\nConnection: close\r\n\r\n" + bomb)
                                      << false;
    }
    void cutOffOrCorruptedBodiesFail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, resetAfter);
        HostileServer backend(writeThenEnd(bytes, resetAfter));
        ApiClient client(quickSettings(backend.base()), true);
        const std::optional<HttpError> error = httpFailureOf(client.get(QStringLiteral("/api/clientes")));
        QVERIFY2(error, "a partial or corrupted reply came back as a success");
        // A broken transfer may surface as a lost connection or as a reply that cannot be read,
        // depending on where it broke; either kind is accepted, but no other.
        QVERIFY(error->kind() == HttpErrorKind::ConnectionError || error->kind() == HttpErrorKind::BadResponse);
        QVERIFY(!error->message().isEmpty());
    }

    void lenientCallsStillFailOnACutOffBody()
    {
        const QByteArray body = R"({"message":"La contraseña es incorrecta."})";
        HostileServer backend([body](QTcpSocket *socket, const HostileServer::Request &) {
            // The body is complete, valid JSON with a usable message, but far shorter than the 200
            // bytes announced. Only the length reveals the cut, and a lenient call, which normally
            // returns a 422 as its answer, must still fail on it.
            socket->write("HTTP/1.1 422 X\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n" + body);
            socket->flush();
            socket->waitForBytesWritten(1000);
            HostileServer::reset(socket);
        });
        ApiClient client(quickSettings(backend.base()), true);
        QVERIFY(httpFailureOf(client.postLenient(QStringLiteral("/api/ventas/1/revertir"), Json::object())));
    }

    void headerValuesWithLineBreaksAreNeverSent_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        // Written out as it stands, this value would end the Authorization line and start a header
        // of its own, X-Injected.
        QTest::newRow("token with CR LF") << QByteArray("Authorization") << QByteArray("Bearer tok\r\nX-Injected: yes");
        QTest::newRow("tenant with LF") << QByteArray("X-Tenant") << QByteArray("acme\nX-Injected: yes");
        // The explicit length of 6 keeps the NUL and the x after it; without it the literal would
        // end at "acme".
        QTest::newRow("NUL") << QByteArray("X-Tenant") << QByteArray("acme\0x", 6);
        // Here the break is in the name, so checking values alone would not catch it.
        QTest::newRow("name with a colon line") << QByteArray("X-A\r\nX-Injected") << QByteArray("yes");
    }
    void headerValuesWithLineBreaksAreNeverSent()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        // The server would accept the request with a 200, so the failure below can only come from
        // the client, and the count of zero shows that it came before sending.
        HostileServer backend(HostileServer::answer(HostileServer::reply(200, "{}")));
        ApiClient client(quickSettings(backend.base()), true);
        const std::optional<HttpError> error
            = httpFailureOf(client.get(QStringLiteral("/api/x"), {}, { { name, value } }));
        QVERIFY(error);
        QVERIFY(error->message().startsWith(QStringLiteral("La solicitud lleva un encabezado no válido")));
        QCOMPARE(backend.requests().size(), 0);
    }

    void multipartNamesCannotAddHeaders()
    {
        HostileServer backend(HostileServer::answer(HostileServer::reply(200, "{}")));
        ApiClient client(quickSettings(backend.base()), true);
        MultipartForm form;
        // Both the file name and the content type carry a line break, and the file name also a
        // quote that would end the filename parameter early.
        form.addFile(QStringLiteral("comprobante"), QStringLiteral("foto\r\nX-Injected: yes\".png"), "PNG",
            "image/png\r\nX-Other: 1");
        runTask(client.postForm(QStringLiteral("/api/pagos"), form));
        QCOMPARE(backend.requests().size(), 1);
        const QByteArray body = backend.requests().constFirst().body;
        // The check looks for the line break together with the name: the text X-Injected may
        // remain inside the file name, where it is harmless as long as it starts no line.
        QVERIFY(!body.contains("\r\nX-Injected"));
        QVERIFY(!body.contains("\r\nX-Other"));
        // CR and LF are dropped and the quote becomes %22, so foto, break, X-Injected: yes".png
        // turns into one quoted value on one line.
        QVERIFY(body.contains("filename=\"fotoX-Injected: yes%22.png\""));
    }

    void malformedJsonIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is an opening parenthesis and not a
        // continuation byte.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"nombre\":\"\xC3\x28\"}") << QByteArray("application/json");
        QTest::newRow("lone surrogate") << QByteArray(R"({"nombre":"\ud800"})") << QByteArray("application/json");
        QTest::newRow("trailing garbage") << QByteArray(R"({"data":[]} x)") << QByteArray("application/json");
        QTest::newRow("trailing comma") << QByteArray(R"({"data":[1,2,]})") << QByteArray("application/json");
        QTest::newRow("half a list") << twoRecords().left(30) << QByteArray("application/json; charset=utf-8");
        QTest::newRow("html where JSON was asked for") << QByteArray("<html>Portal</html>") << QByteArray("text/html");
        // A type with the +json suffix must be parsed as JSON as well, or this body would pass
        // unread.
        QTest::newRow("problem+json") << QByteArray("{oops") << QByteArray("application/problem+json");
    }
    void malformedJsonIsAFailure()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        HostileServer backend(HostileServer::answer(HostileServer::reply(200, body, {}, contentType)));
        ApiClient client(quickSettings(backend.base()), true);
        ApiRequest request;
        request.path = QStringLiteral("/api/clientes");
        request.setHeader("Accept", "application/json");
        const std::optional<HttpError> error = httpFailureOf(client.send(request));
        QVERIFY2(error, "an unreadable reply came back as a success");
        QCOMPARE(error->kind(), HttpErrorKind::BadResponse);
        // The 200 is kept in the error although the call failed, so a caller can tell an
        // unreadable answer from no answer.
        QCOMPARE(error->status(), std::optional<int>(200));
        QCOMPARE(error->message(), QStringLiteral("El servidor envió una respuesta que no se puede leer (HTTP 200)."));
    }

    void validJsonEdgesStillRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("printed");
        // The three bytes of the mark are skipped before parsing and do not come back in the
        // printed text.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}") << QByteArray(R"({"a":1})");
        QTest::newRow("negative zero") << QByteArray("-0.0") << QByteArray("-0.0");
        // A double cannot hold this number and would print 9007199254740992, so the match proves
        // that it is kept as an integer.
        QTest::newRow("2^53+1") << QByteArray("9007199254740993") << QByteArray("9007199254740993");
        // 511 arrays inside one another with the number as the innermost level make 512.
        QTest::newRow("512 levels") << QByteArray(QByteArray(511, '[') + "1" + QByteArray(511, ']'))
                                    << QByteArray(QByteArray(511, '[') + "1" + QByteArray(511, ']'));
        // An empty body counts as null and not as malformed JSON.
        QTest::newRow("empty body") << QByteArray() << QByteArray("null");
    }
    void validJsonEdgesStillRead()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, printed);
        HostileServer backend(HostileServer::answer(HostileServer::reply(200, body)));
        ApiClient client(quickSettings(backend.base()), true);
        const ApiResponse response = runTask(client.get(QStringLiteral("/api/x")));
        QCOMPARE(dumpJson(response.body), printed);
    }

    void aTextReplyToAPlainCallIsKept()
    {
        HostileServer backend(HostileServer::answer(HostileServer::reply(200, "hola", {}, "text/plain")));
        ApiClient client(quickSettings(backend.base()), false);
        const ApiResponse response = runTask(client.get(backend.base() + QStringLiteral("/archivo.txt")));
        // The text is not valid JSON, yet the call succeeds and leaves the bytes untouched in raw.
        QCOMPARE(response.raw, QByteArray("hola"));
    }

    void aDrippingBodyMeetsTheDeadline()
    {
        // One byte every 200 ms: each restarts the 1 s receive timer, but the
        // whole exchange has 1.5 s.
        QList<QPointer<QTimer>> drips;
        HostileServer backend([&drips](QTcpSocket *socket, const HostileServer::Request &) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n[");
            // The socket is the timer's parent, so the dripping stops when the socket is deleted.
            auto *drip = new QTimer(socket);
            drip->setInterval(200);
            // Two bytes per tick against the 100000 announced would take 50,000 ticks of 0.2 s,
            // which is where the 10,000 s mentioned below come from.
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("0,"); });
            drip->start();
            drips.append(drip);
        });
        ClientSettings settings = quickSettings(backend.base());
        settings.receiveTimeout = 1000ms;
        settings.overallTimeout = 1500ms;
        ApiClient client(settings, true);
        QElapsedTimer clock;
        clock.start();
        const std::optional<HttpError> error = httpFailureOf(client.get(QStringLiteral("/api/x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::ReceiveTimeout);
        // The 1.5 seconds in the message show that the overall limit ended the call and not the 1
        // s receive timer, though both report the kind ReceiveTimeout.
        QCOMPARE(error->message(), QStringLiteral("La solicitud al servidor no terminó en 1.5 segundos."));
        // Pushed back by each drip, it would last the whole body's 10,000 s.
        QVERIFY2(clock.elapsed() < 60000, "the deadline was pushed back by the trickle");
    }

    void oversizedRepliesAreRefused_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::newRow("Content-Length above the limit") << true;
        QTest::newRow("chunked body growing past it") << false;
    }
    void oversizedRepliesAreRefused()
    {
        QFETCH(bool, declared);
        // A valid JSON list of 1 + 2 * 786,432 + 2 = 1,572,867 bytes: above the 1 MiB set below
        // and under the 4 MiB of the last call, so size alone decides both results.
        const QByteArray big = "[" + QByteArray("0,").repeated(768 * 1024) + "0]";
        HostileServer backend([&](QTcpSocket *socket, const HostileServer::Request &) {
            if (declared) {
                HostileServer::answer(HostileServer::reply(200, big))(socket, {});
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            for (qsizetype at = 0; at < big.size(); at += 4096) {
                const QByteArray piece = big.mid(at, 4096);
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            }
            // The closing chunk makes the body complete, so the failure cannot be put down to a
            // cut-off reply.
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        });
        ClientSettings settings = quickSettings(backend.base());
        settings.maxReplyBytes = 1024 * 1024;
        ApiClient client(settings, true);
        const std::optional<HttpError> error = httpFailureOf(client.get(QStringLiteral("/api/x")));
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("La respuesta del servidor supera el tamaño máximo de 1 MB."));

        // A call may set its own, higher limit.
        ApiRequest request;
        request.path = QStringLiteral("/api/x");
        request.maxReplyBytes = 4 * 1024 * 1024;
        // The same client and server now deliver the whole body, which shows that the request's
        // limit replaces the one in the settings for this call.
        QCOMPARE(runTask(client.send(request)).raw.size(), big.size());
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestHostileNetwork)
#include "test_hostile_network.moc"
