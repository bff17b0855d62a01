// Delivers a ticket's byte stream to a network thermal printer over a raw
// TCP connection (the printer's "port 9100" mode).
#pragma once

#include "data/app_error.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

// The connection's failure: unreachable, refused, not connected in time, or
// the stream not delivered whole. printed() is the message itself.
class NetworkPrinterError : public AppError {
public:
    NetworkPrinterError(QString message, QAbstractSocket::SocketError socketError);
    // SocketTimeoutError for the connection time-out.
    QAbstractSocket::SocketError socketError() const { return m_socketError; }
    QString printed() const override { return m_message; }

private:
    QAbstractSocket::SocketError m_socketError;
};

inline constexpr std::chrono::milliseconds networkPrinterConnectTimeout { 5000 };
// How long a connected printer may take in all to read the ticket: a printer
// that accepts and then never reads must not keep the print waiting for the
// minutes the system's own limit would take.
inline constexpr std::chrono::milliseconds networkPrinterSendTimeout { 30000 };

// Connects to host:port within `connectTimeout`, writes the whole stream and
// closes within `sendTimeout`; completes once the bytes are flushed and the
// connection closed. Nothing is retried.
QCoro::Task<void> sendEscPosBytesToNetworkPrinter(QString host, int port, QByteArray bytes,
    std::chrono::milliseconds connectTimeout = networkPrinterConnectTimeout,
    std::chrono::milliseconds sendTimeout = networkPrinterSendTimeout);
