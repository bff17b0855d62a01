// One backend request as the services describe it: verb, relative path (or a
// whole address), ordered query keys, headers, body and per-call options.
#pragma once

#include "data/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

// A query key whose value is none goes on the wire as the bare key.
struct QueryParam {
    QString key;
    std::optional<QString> value;
};
using Query = QList<QueryParam>;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A multipart form as the backend reads it: booleans "1"/"0", numbers as
// decimal text, rows as bracket-indexed keys, files as file parts.
class MultipartForm {
public:
    struct Part {
        QString name;
        QByteArray value;
        QString fileName; // empty for a plain field
        QByteArray contentType;
        bool isFile() const { return !fileName.isEmpty(); }
    };

    void addField(const QString &name, const QString &value);
    void addField(const QString &name, const std::optional<QString> &value); // none: empty text field
    void addBool(const QString &name, bool value);
    void addNumber(const QString &name, qint64 value);
    void addNumber(const QString &name, double value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &data,
        const QByteArray &contentType = "application/octet-stream");
    void remove(const QString &name);
    bool contains(const QString &name) const;
    std::optional<QByteArray> value(const QString &name) const;

    const QList<Part> &parts() const { return m_parts; }

    // "items[0][producto_id]"
    static QString indexedKey(const QString &list, int index, const QString &field);

private:
    QList<Part> m_parts;
};

// Where the body of a success reply goes in place of memory (a large
// download): each piece is handed over as it arrives, and the response's own
// body stays empty. The size limit of the request still counts every byte.
class ReplySink {
public:
    virtual ~ReplySink() = default;
    // The head of the success reply, before its first piece.
    virtual void begin(const HeaderList &headers) = 0;
    // False when the piece could not be kept: the transfer stops and fails.
    virtual bool write(const QByteArray &piece) = 0;
};

struct ApiRequest {
    QByteArray method = "GET";
    QString path;
    Query query;
    HeaderList headers;
    std::variant<std::monostate, Json, MultipartForm, QByteArray> body;
    // Lenient call: any status present and below 500 is an answer, redirects are not followed.
    bool lenient = false;
    // Every request but a GET or a HEAD is sent once: its body can be read
    // only once, so the network layer cannot send it again on a new
    // connection by itself (a write stored and then cut off would be stored
    // twice); such a second send fails as a closed connection instead, and
    // the caller learns that the outcome is unknown. True only for a POST
    // that reads and changes nothing (ApiClient::postIdempotent).
    bool mayResend = false;
    // The most bytes the reply may bring (after decompression); none: the client's setting.
    std::optional<qint64> maxReplyBytes;
    // Time limits of this request in place of the client's (a long download,
    // a slow server-side job); none: the client's. Zero: no overall limit.
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> overallTimeout;
    // Streams a success reply's body here instead of holding it.
    std::shared_ptr<ReplySink> sink;

    std::optional<QByteArray> header(const QByteArray &name) const; // case-insensitive
    bool hasHeader(const QByteArray &name) const { return header(name).has_value(); }
    void setHeader(const QByteArray &name, const QByteArray &value); // replaces, case-insensitive
    void removeHeader(const QByteArray &name);
};

struct ApiResponse {
    int status = 0;
    Json body; // decoded JSON; the text as a JSON string when not JSON; null when empty
    QByteArray raw;
    HeaderList headers;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    std::optional<QByteArray> header(const QByteArray &name) const;
};

// Adds "key=value" (value given) or the bare key; skips nothing.
inline void addQuery(Query &q, const QString &key, const std::optional<QString> &value)
{
    q.append(QueryParam { key, value });
}

// Search texts go in one of two forms, by resource: trimmed (left out when
// the trimmed text is empty) or plain (as typed, left out only when empty).
void addTrimmedSearch(Query &q, const QString &key, const std::optional<QString> &text);
void addPlainSearch(Query &q, const QString &key, const std::optional<QString> &text);
// A filter left out when absent or empty, and also when it is "all" if skipAll.
void addFilter(Query &q, const QString &key, const std::optional<QString> &value, bool skipAll = false);
void addFilter(Query &q, const QString &key, std::optional<qint64> value);

// Text from the backend or a route (a code, a file name) as one path segment:
// percent-encoded so that "/", "?" or "#" cannot change the path. "." and
// ".." raise ArgumentFailure: QUrl turns any encoding of them back into a
// step up the path.
QString encodePathSegment(const QString &text);
bool isDotSegment(const QString &text);
