// What the company logo of the documents and the photos of the screens share:
// one plain GET of a picture with its size capped, and decoding it on a
// worker thread (which addresses belong to the backend: stored_file_address.h).
#pragma once

#include "services/stored_file_address.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace backend_image {

// A picture larger than this is not read (the download is cut off).
inline constexpr qint64 defaultMaxBytes = 10 * 1024 * 1024;
// Decoding stops at pictures whose pixels would take more than this.
inline constexpr int maxDecodedMegabytes = 256;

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

// The size a picture of `size` is decoded at to cover a box of `bound`
// either way up (its shorter side the longer side of `bound`): `size` itself
// when it is no larger, or when `bound` is empty.
QSize coverSize(const QSize &size, const QSize &bound);

// Decodes on the thread pool (by content, whatever the address says, turned
// by its orientation tag), no larger than coverSize(…, bound); a null image
// when the bytes are no picture. The decodings under way together take at
// most decodeBudget() bytes of pixels at full size (one alone may take up
// to its own limit), so that many large photos asked at once wait their turn.
QCoro::Task<QImage> decode(QByteArray bytes, QSize bound = QSize());
// The same on the calling thread, without the budget.
QImage decodeNow(const QByteArray &bytes, QSize bound = QSize());

// The pixels in flight allowed (256 MB); tests lower it. The largest sum
// reached since the last reset.
qint64 decodeBudget();
void setDecodeBudget(qint64 bytes);
qint64 decodePeak();
void resetDecodePeak();

} // namespace backend_image
