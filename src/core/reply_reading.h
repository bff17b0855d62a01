// How the client judges what came back for one request: the status, the
// network layer's error, the headers and the bytes. Kept apart from the
// sockets so that every rule (a transport error is never a success, partial
// or malformed JSON never reaches a caller) can be tried on any input.
#pragma once

#include "core/api_request.h"
#include "data/app_error.h"

#include <QNetworkReply>
#include <QStringList>

struct ReplyFacts {
    int status = 0; // 0: no status line arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText; // the network layer's own words
    QStringList sslErrors;
    HeaderList headers;
    QByteArray body;
    // The bytes a streamed body handed to its sink (body then stays empty).
    std::optional<qint64> streamedBytes;
};

struct ReplyRules {
    bool lenient = false; // any status below 500 is an answer
    bool expectsJson = false; // the request asked for "application/json"
};

// The error Qt reports for a reply that arrived whole with this status;
// NoError for 1xx–3xx.
QNetworkReply::NetworkError statusDerivedError(int status);

// True when the header value could end the header or start another one.
bool unsafeHeaderValue(const QByteArray &value);

// The JSON content types: "application/json" and any "+json" type.
bool isJsonContentType(const QByteArray &contentType);

// The response for a reply that came back whole and is an answer under the
// rules; throws HttpError otherwise (never for the caller's own mistakes).
ApiResponse readReply(const ReplyFacts &facts, const ReplyRules &rules, const QString &method, const QString &url);
