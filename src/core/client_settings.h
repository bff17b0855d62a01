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

    // The values used by ApiClient::create and ApiClient::createPublic.
    static ClientSettings &configured();
    // The base address supplied with the build, overridden by MARVA_API_URL.
    static QString defaultBaseUrl();
};
