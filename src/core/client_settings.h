// The settings of the configured HTTP client: the backend's base address and
// the three time-outs. One process-wide instance; tests shorten the time-outs
// through it, the program sets the base address at start-up.
#pragma once

#include <QString>

#include <chrono>

struct ClientSettings {
    QString baseUrl; // "https://host", no trailing "/"
    std::chrono::milliseconds connectTimeout { 12000 };
    std::chrono::milliseconds sendTimeout { 12000 };
    std::chrono::milliseconds receiveTimeout { 25000 };
    // The whole exchange, however steadily the bytes trickle in.
    std::chrono::milliseconds overallTimeout { 90000 };
    // The largest reply body read (after decompression); 0: no limit.
    qint64 maxReplyBytes = 32 * 1024 * 1024;

    // The values used by ApiClient::create and ApiClient::createPublic.
    static ClientSettings &configured();
    // The base address supplied with the build, overridden by MARVA_API_URL.
    static QString defaultBaseUrl();
};
