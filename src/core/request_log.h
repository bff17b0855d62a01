// The request log of the configured clients: every request, reply and
// failure goes to the "marva.http" debug category in debug builds, and
// nothing at all in release builds. It never writes the "Authorization"
// header nor the value of a password or token-bearing field.
#pragma once

#include "core/api_client.h"

class RequestLog : public RequestInterceptor {
public:
    QCoro::Task<void> onRequest(ApiRequest &) override { co_return; }
    void onSend(const ApiRequest &request, const QString &url) override;
    void onResponse(const ApiRequest &request, const QString &url, const ApiResponse &response) override;
    void onError(const ApiRequest &request, const QString &url, const HttpError &error) override;

    // True for the body fields whose values are never written.
    static bool isSecretField(const QString &name);
    // A copy with every secret field's value replaced by "***", at any depth.
    static Json redact(const Json &value);
    // The text written for a request (exposed so the redaction can be tested).
    static QString describeRequest(const ApiRequest &request, const QString &url);
    static QString describeResponse(const QString &url, const ApiResponse &response);

    // Whether this build writes the log at all.
    static constexpr bool enabled()
    {
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }
};
