/*
 * Sends a write to a server that hangs up on each request it gets, then checks that the caller
 * sees an HttpError and that the server received one request, not two. The table varies method and
 * body kind, while sendOnce is set for each row.
 */
#include "core/api_client.h"
#include "core/run_task.h"
#include "support/hostile_server.h"

#include <QTest>

class WriteNotResentTest : public QObject {
    Q_OBJECT
private slots:
    void aWriteWhoseConnectionClosesIsSentOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("form");
        QTest::newRow("json post") << QByteArray("POST") << false;
        QTest::newRow("multipart post") << QByteArray("POST") << true;
        QTest::newRow("delete") << QByteArray("DELETE") << false;
    }
    void aWriteWhoseConnectionClosesIsSentOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, form);
        HostileServer server([](QTcpSocket *socket, const HostileServer::Request &) { socket->disconnectFromHost(); });
        auto client = ApiClient::createPlain();
        ApiRequest request;
        request.method = method;
        request.path = server.base() + QStringLiteral("/api/ventas/store");
        request.sendOnce = true;
        if (form) {
            MultipartForm f;
            f.addField(QStringLiteral("a"), QStringLiteral("1"));
            request.body = f;
        } else if (method == "POST") {
            request.body = Json { { "a", 1 } };
        }
        bool failed = false;
        try {
            runTask(client->send(request));
        } catch (const HttpError &) {
            failed = true;
        }
        QVERIFY(failed);
        // The failure reaches the caller as soon as the connection closes, so a repeated send
        // could still follow it. Running the event loop for 200 ms gives such a second request
        // time to arrive before the count is compared with 1.
        QTest::qWait(200);
        QCOMPARE(server.requests().size(), 1);
        if (method == "POST")
            QVERIFY2(server.requests()[0].body.contains(form ? "name=\"a\"\r\n\r\n1" : "{\"a\":1}"),
                server.requests()[0].head + server.requests()[0].body);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(WriteNotResentTest)
#include "test_write_not_resent.moc"
