// A raw HTTP server on 127.0.0.1 that answers each request with whatever the
// test scripts, byte for byte: short bodies, broken chunks, resets, drips,
// redirects. It records every request it received, headers and body whole.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <functional>

class HostileServer : public QObject {
public:
    struct Request {
        QByteArray head; // request line and headers
        QByteArray body;
        QByteArray header(const QByteArray &name) const
        {
            for (const QByteArray &line : head.split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                    return line.mid(colon + 1).trimmed();
            }
            return QByteArray();
        }
        QByteArray requestLine() const { return head.left(head.indexOf('\r')); }
    };
    // Answers one request on its socket; the socket stays open unless the handler closes it.
    using Handler = std::function<void(QTcpSocket *socket, const Request &request)>;

    explicit HostileServer(Handler handler = {})
        : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    const QList<Request> &requests() const { return m_requests; }

    // Answers with these bytes exactly, then keeps or closes the connection.
    static Handler answer(QByteArray bytes, bool close = true)
    {
        return [bytes, close](QTcpSocket *socket, const Request &) {
            socket->write(bytes);
            socket->flush();
            if (close)
                socket->disconnectFromHost();
        };
    }

    // A status line, headers and body with a correct Content-Length.
    static QByteArray reply(int status, const QByteArray &body, const QByteArray &extraHeaders = {},
        const QByteArray &contentType = "application/json")
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
    }

    // Ends the connection with a TCP reset rather than an orderly close.
    static void reset(QTcpSocket *socket)
    {
        const linger hard { 1, 0 };
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket->abort();
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        for (;;) {
            const qsizetype end = pending.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            request.head = pending.left(end + 2);
            const qint64 length = request.header("Content-Length").toLongLong();
            if (pending.size() < end + 4 + length)
                return;
            request.body = pending.mid(end + 4, length);
            pending.remove(0, end + 4 + length);
            m_requests.append(request);
            if (m_handler)
                m_handler(socket, request);
        }
    }

    QTcpServer m_server;
    Handler m_handler;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<Request> m_requests;
};
