/*
 * Completes an outgoing request in place, headers first and path last, reading the token and
 * tenant from a session it does not own; without a session only "Accept" and the path are handled.
 */
#include "core/auth_interceptor.h"

#include "core/auth_service.h"

AuthInterceptor::AuthInterceptor(AuthService *session)
    : m_session(session)
{
}

QString AuthInterceptor::prefixedPath(const QString &path)
{
    static const QLatin1String kept[] = { QLatin1String("http://"), QLatin1String("https://"),
        QLatin1String("/storage/"), QLatin1String("storage/"), QLatin1String("/api/"), QLatin1String("api/") };
    // The closing slash is part of the match: "/apiary" becomes "/api/apiary".
    for (const auto &prefix : kept) {
        if (path.startsWith(prefix, Qt::CaseSensitive))
            return path;
    }
    return QStringLiteral("/api") + (path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + path;
}

QCoro::Task<void> AuthInterceptor::onRequest(ApiRequest &request)
{
    if (!request.hasHeader("Accept"))
        request.setHeader("Accept", "application/json");

    std::optional<QString> token;
    std::optional<QString> tenant;
    if (m_session) {
        QPointer<AuthService> session = m_session;
        // Copied before the wait, so a logout meanwhile does not change this request.
        token = session->token();
        tenant = co_await session->getTenant();
    }
    // Replaces an "Authorization" the caller set; without a token, the caller's stays.
    if (token && !token->isEmpty())
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
    if (tenant) {
        const QString t = tenant->trimmed();
        if (!t.isEmpty())
            request.setHeader("X-Tenant", t.toUtf8());
    }
    request.path = prefixedPath(request.path);
}
