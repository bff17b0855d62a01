// What the company logo of the documents and the photos of the screens share:
// the rule of which addresses belong to the backend, one plain GET of a
// picture with its size capped, and decoding it on a worker thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace backend_image {

// A picture larger than this is not read (the download is cut off).
inline constexpr qint64 defaultMaxBytes = 10 * 1024 * 1024;
// Decoding stops at pictures whose pixels would take more than this.
inline constexpr int maxDecodedMegabytes = 256;

// "scheme://host[:port]" of an address, lower-cased; empty when it has no host.
QString originOf(const QUrl &url);

// Whether `url` is an http(s) address on the backend's own scheme, host and
// port, without credentials in it.
bool isBackendHost(const QString &baseUrl, const QUrl &url);

// How a fetch ended: the body of a 200, or why there is none.
struct Fetched {
    enum class Result { Ok, NotOk, TooLarge, Failed };
    Result result = Result::Failed;
    QByteArray bytes;
    int status = 0;
};

// A plain GET of `url`: none of the session's headers, redirects not
// followed, the configured receive time-out and the shipped root. A body
// announced or growing past `maxBytes` is cut off. Never raises.
QCoro::Task<Fetched> fetch(QUrl url, qint64 maxBytes = defaultMaxBytes);

// Decodes on the thread pool (by content, whatever the address says, turned
// by its orientation tag); a null image when the bytes are no picture.
QCoro::Task<QImage> decode(QByteArray bytes);
// The same on the calling thread.
QImage decodeNow(const QByteArray &bytes);

} // namespace backend_image
