// The HTTP client every backend request travels through: base address,
// three time-outs (connect, send, receive) as distinct failures, "Accept:
// application/json", the interceptors (session, request log) and the trusted
// root. A status outside 200..299 fails with HttpError unless the call is
// lenient; nothing is retried. A client is a cheap view (settings and
// interceptors) on the run's one network manager, so every client reuses the
// connections (and TLS sessions) that any other client opened.
#pragma once

#include "core/api_request.h"
#include "core/client_settings.h"
#include "data/app_error.h"

#include <QSslConfiguration>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class AuthService;

// The detail of the failure of a reply past its size limit.
inline const QString replyTooLargeDetail = QStringLiteral("reply too large");
class QNetworkAccessManager;

class RequestInterceptor {
public:
    virtual ~RequestInterceptor() = default;
    virtual QCoro::Task<void> onRequest(ApiRequest &request) = 0;
    // Called once every interceptor has adjusted the request, with its full address.
    virtual void onSend(const ApiRequest &, const QString & /*url*/) { }
    virtual void onResponse(const ApiRequest &, const QString & /*url*/, const ApiResponse &) { }
    virtual void onError(const ApiRequest &, const QString & /*url*/, const HttpError &) { }
};

class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    // The configured client of a session: settings, AuthInterceptor, request log, trusted root.
    static std::shared_ptr<ApiClient> create(AuthService *session);
    // The same without the session interceptor (no token, no tenant, no "/api" prefix).
    static std::shared_ptr<ApiClient> createPublic();
    // A public client with these settings (and this trust, when given).
    static std::shared_ptr<ApiClient> createPublic(
        const ClientSettings &settings, const std::optional<QSslConfiguration> &ssl);
    // No base address, no default headers, no interceptors; the configured
    // time-outs and the trusted root still apply.
    static std::shared_ptr<ApiClient> createPlain();

    explicit ApiClient(ClientSettings settings, bool configured);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    void addInterceptor(std::unique_ptr<RequestInterceptor> interceptor);
    const ClientSettings &settings() const { return m_settings; }
    void setSettings(const ClientSettings &settings) { m_settings = settings; }
    void setSslConfiguration(const QSslConfiguration &config);
    const std::optional<QSslConfiguration> &sslConfiguration() const { return m_ssl; }
    // The trusted-root context is still loading: take it before the first request.
    void adoptBundledRootWhenReady() { m_adoptBundledRoot = true; }

    // Every request but a GET or a HEAD is sent once: the network layer never
    // sends it again by itself (see ApiRequest::mayResend for the exception).
    QCoro::Task<ApiResponse> send(ApiRequest request);

    QCoro::Task<ApiResponse> get(const QString &path, const Query &query = {}, const HeaderList &headers = {});
    // A JSON body; a null Json sends no body at all.
    QCoro::Task<ApiResponse> post(
        const QString &path, const Json &body = Json(), const Query &query = {}, const HeaderList &headers = {});
    // A POST that only reads (a report, a check): the network layer may send
    // it again on a new connection, as it does a GET.
    QCoro::Task<ApiResponse> postIdempotent(const QString &path, const Json &body = Json());
    QCoro::Task<ApiResponse> postForm(const QString &path, const MultipartForm &form, const Query &query = {});
    QCoro::Task<ApiResponse> del(const QString &path, const Query &query = {}, const HeaderList &headers = {});
    // Lenient write: a 4xx comes back as a response (check isSuccess()); 5xx still fails.
    QCoro::Task<ApiResponse> postLenient(const QString &path, const Json &body = Json());
    QCoro::Task<ApiResponse> postFormLenient(const QString &path, const MultipartForm &form);
    QCoro::Task<ApiResponse> delLenient(const QString &path);

    // The request's full address: base + path (or the path alone when it is an
    // absolute http(s) address), "//" reduced after the scheme, then the query.
    QString fullUrl(const ApiRequest &request) const;

    // The network manager this client sends through: the one of the run,
    // shared by every client alive that trusts the same roots.
    QNetworkAccessManager *networkManager() const { return m_nam.get(); }

private:
    using Body = std::variant<std::monostate, Json, MultipartForm>;
    // The one builder of the helpers' requests.
    static ApiRequest request(
        QByteArray method, const QString &path, Body body = {}, Query query = {}, HeaderList headers = {});
    static ApiRequest lenient(ApiRequest request)
    {
        request.lenient = true;
        return request;
    }

    ClientSettings m_settings;
    bool m_configured;
    std::optional<QSslConfiguration> m_ssl;
    bool m_adoptBundledRoot = false;
    std::vector<std::unique_ptr<RequestInterceptor>> m_interceptors;
    std::shared_ptr<QNetworkAccessManager> m_nam;
};
