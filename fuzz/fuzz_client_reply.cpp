// libFuzzer target: arbitrary bytes as everything a reply can bring the HTTP
// client — its status, the network layer's error, the headers and the body —
// judged as the client judges them. Beyond "no crash": a transport error
// is never an answer, an answer to a strict call is a 2xx, and the data an
// answer carries is exactly what its bytes parse to.
#include "core/reply_reading.h"
#include "data/app_error.h"

#include <cstddef>
#include <cstdint>

namespace {

// The network errors Qt reports, the status-derived ones among them.
constexpr QNetworkReply::NetworkError errors[] = {
    QNetworkReply::NoError,
    QNetworkReply::RemoteHostClosedError,
    QNetworkReply::OperationCanceledError,
    QNetworkReply::SslHandshakeFailedError,
    QNetworkReply::ProtocolFailure,
    QNetworkReply::UnknownContentError,
    QNetworkReply::ContentNotFoundError,
    QNetworkReply::InternalServerError,
    QNetworkReply::UnknownServerError,
    QNetworkReply::ProtocolInvalidOperationError,
    QNetworkReply::AuthenticationRequiredError,
    QNetworkReply::UnknownNetworkError,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    ReplyFacts facts;
    facts.status = (data[0] << 8 | data[1]) % 700;
    facts.error = errors[data[2] % std::size(errors)];
    facts.errorText = QStringLiteral("detail");
    ReplyRules rules;
    rules.lenient = data[3] & 1;
    rules.expectsJson = data[3] & 2;
    if (data[3] & 4)
        facts.sslErrors << QStringLiteral("self-signed");

    // Header lines up to a blank line, then the body.
    const QByteArray rest(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
    const qsizetype split = rest.indexOf("\n\n");
    const QByteArray head = split >= 0 ? rest.left(split) : QByteArray();
    facts.body = split >= 0 ? rest.mid(split + 2) : rest;
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            facts.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }

    try {
        const ApiResponse response = readReply(facts, rules, QStringLiteral("GET"), QStringLiteral("/api/x"));
        if (facts.status <= 0)
            __builtin_trap();
        if (facts.error != QNetworkReply::NoError && facts.error != statusDerivedError(facts.status))
            __builtin_trap();
        if (!rules.lenient && !response.isSuccess())
            __builtin_trap();
        if (rules.lenient && response.status >= 500)
            __builtin_trap();
        if (response.raw != facts.body)
            __builtin_trap();
        const std::optional<Json> parsed = parseJson(facts.body);
        if (parsed && !(response.body == *parsed))
            __builtin_trap();
        // An unreadable body passes only as text, and never as a 2xx where JSON was due.
        if (!parsed && response.isSuccess() && rules.expectsJson && !response.body.is_null())
            __builtin_trap();
    } catch (const HttpError &error) {
        if (error.message().isEmpty())
            __builtin_trap();
    }
    return 0;
}
