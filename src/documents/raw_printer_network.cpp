/*
 * Sends one ticket over TCP as a coroutine: it checks the port, connects, queues the bytes, asks
 * for a close and waits until the socket is unconnected. Connecting and sending have a deadline
 * each, and both waits wake on the socket's state changes. Delivery is judged at the end, by
 * comparing the bytes the socket reported as written with the ticket's size. The failures found on
 * the way are thrown as NetworkPrinterError, with a Spanish sentence that names the address.
 */
#include "documents/raw_printer_network.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <QCoro/QCoroSignal>

NetworkPrinterError::NetworkPrinterError(QString message, QAbstractSocket::SocketError socketError)
    : AppError(std::move(message))
    , m_socketError(socketError)
{
}

namespace {

QString printerAddress(const QString &host, int port)
{
    return host + QLatin1Char(':') + QString::number(port);
}

// Qt's own reasons are English; the cashier reads this sentence.
QString socketReason(const QTcpSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("la impresora rechazó la conexión.");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("la impresora cerró la conexión.");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("no se encontró esa dirección.");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("la red no está disponible.");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("la impresora no respondió a tiempo.");
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("el sistema no permitió abrir la conexión.");
    default:
        return QStringLiteral("error de conexión (") + socket.errorString() + QStringLiteral(").");
    }
}

QString secondsText(std::chrono::milliseconds timeout)
{
    // Dividing as double keeps the fraction: 5000 ms reads "5" and 1500 ms reads "1.5".
    return QString::number(static_cast<double>(timeout.count()) / 1000.0);
}

} // namespace

// Host and bytes are taken by value because they must live in the coroutine's frame across the
// awaits; references could dangle once the caller's own statement has ended.
QCoro::Task<void> sendEscPosBytesToNetworkPrinter(QString host, int port, QByteArray bytes,
    std::chrono::milliseconds connectTimeout, std::chrono::milliseconds sendTimeout)
{
    const QString address = printerAddress(host, port);
    // A port outside the TCP range would silently wrap to another port.
    if (port < 1 || port > 65535)
        throw NetworkPrinterError(QStringLiteral("Puerto inválido para la impresora ") + address + QLatin1Char('.'),
            QAbstractSocket::UnsupportedSocketOperationError);

    QTcpSocket socket;
    qint64 written = 0;
    QObject::connect(&socket, &QAbstractSocket::bytesWritten, &socket, [&written](qint64 n) { written += n; });

    // Await state changes rather than a single "connected" signal so that a
    // refusal is reported as soon as it happens, not after the time-out.
    socket.connectToHost(host, static_cast<quint16>(port));
    const QDeadlineTimer deadline(connectTimeout);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        // The attempt has already been started, so an unconnected socket here means that it ended
        // in failure.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            throw NetworkPrinterError(QStringLiteral("No se pudo conectar con la impresora ") + address
                    + QStringLiteral(": ") + socketReason(socket),
                socket.error());
        const auto left = deadline.remainingTimeAsDuration();
        if (left <= std::chrono::nanoseconds::zero()) {
            socket.abort();
            throw NetworkPrinterError(QStringLiteral("No se pudo conectar con la impresora ") + address
                    + QStringLiteral(": sin respuesta en ") + secondsText(connectTimeout) + QStringLiteral(" s."),
                QAbstractSocket::SocketTimeoutError);
        }
        // Rounded up, so that 0.4 ms left waits 1 ms; rounding down would ask for 0 ms while the
        // deadline still has time. The result is ignored because the loop reads state and deadline
        // again.
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, std::chrono::ceil<std::chrono::milliseconds>(left));
    }

    // Closing waits for the written data to drain before the socket is
    // unconnected.
    if (!bytes.isEmpty())
        socket.write(bytes);
    socket.disconnectFromHost();
    const QDeadlineTimer sendDeadline(sendTimeout);
    // The unconnected state ends this wait after a finished close and after a dropped connection
    // alike, so it proves no delivery; the byte count below does that.
    while (socket.state() != QAbstractSocket::UnconnectedState) {
        const auto left = sendDeadline.remainingTimeAsDuration();
        if (left <= std::chrono::nanoseconds::zero()) {
            socket.abort();
            throw NetworkPrinterError(QStringLiteral("No se pudo enviar el ticket a la impresora ") + address
                    + QStringLiteral(": no recibió el ticket en ") + secondsText(sendTimeout) + QStringLiteral(" s."),
                QAbstractSocket::SocketTimeoutError);
        }
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, std::chrono::ceil<std::chrono::milliseconds>(left));
    }

    // If the connection drops after 1500 bytes of a 2000-byte ticket, 1500 < 2000 raises the
    // error. An empty ticket passes, as 0 is not below 0.
    if (written < bytes.size())
        throw NetworkPrinterError(QStringLiteral("No se pudo enviar el ticket a la impresora ") + address
                + QStringLiteral(": ") + socketReason(socket),
            socket.error());
}
