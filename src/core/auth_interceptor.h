// Adds the session to every request of the configured client: "Accept",
// the bearer token, "X-Tenant", and the "/api" prefix of relative paths.
#pragma once

#include "core/api_client.h"

#include <QPointer>

class AuthInterceptor : public RequestInterceptor {
public:
    explicit AuthInterceptor(AuthService *session);
    QCoro::Task<void> onRequest(ApiRequest &request) override;

    // The path as sent: unchanged for absolute addresses and "/api/", "api/",
    // "/storage/", "storage/"; otherwise "/api" + ("/" when missing) + path.
    static QString prefixedPath(const QString &path);

private:
    QPointer<AuthService> m_session;
};
