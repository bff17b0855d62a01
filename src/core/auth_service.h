// The signed-in session of the whole program: bearer token, user with roles
// and permissions, tenant id and the platform-operator flag. One per run;
// listeners hear sessionChanged on sign-in and sign-out.
#pragma once

#include "core/preferences.h"
#include "core/secure_store.h"
#include "core/user.h"
#include "data/app_error.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class ApiClient;

// The stored keys of the session.
namespace session_keys {
inline const QString token = QStringLiteral("velto_oxa_token");
inline const QString user = QStringLiteral("velto_oxa_user");
inline const QString tenantId = QStringLiteral("tenant_id");
inline const QString isSuperTenant = QStringLiteral("is_super_tenant");
}

// A sign-in that did not end within its limit. Nothing of it was stored or
// announced; should its answer still arrive, the token in it is revoked.
class SignInTimeout : public PlainError {
public:
    using PlainError::PlainError;
};

// Trims, drops a leading "tenant_" in any letter case, trims again; empty is none.
std::optional<QString> normalizeTenantId(const QString &raw);
// The stored "tenant_id", normalised; a stored value with control characters
// (it travels as a header) is removed and counts as none.
std::optional<QString> storedTenantId(Preferences &prefs);
// C0 and C1 controls and DEL: never part of a header value.
bool hasControlCharacters(const QString &text);

class AuthService : public QObject {
    Q_OBJECT
public:
    AuthService(std::shared_ptr<ApiClient> client, std::shared_ptr<Preferences> prefs,
        std::shared_ptr<SecureStore> secureStore, QObject *parent = nullptr);
    ~AuthService() override;

    std::shared_ptr<ApiClient> client() const { return m_client; }
    void setClient(std::shared_ptr<ApiClient> client) { m_client = std::move(client); }

    const std::optional<QString> &token() const { return m_token; }
    const std::optional<User> &user() const { return m_user; }
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    bool isSuperTenant() const { return m_isSuperTenant; }
    bool isSignedIn() const { return m_token && !m_token->isEmpty(); }
    std::shared_ptr<Preferences> preferences() const { return m_prefs; }

    static constexpr std::chrono::milliseconds defaultSignInLimit { 30000 };

    QCoro::Task<void> init();
    // The sign-in request and the operator-flag refresh must end within
    // `limit` (none when it is not positive); otherwise the sign-in fails
    // with SignInTimeout and leaves the session as it was.
    QCoro::Task<void> login(
        const QString &login, const QString &password, std::chrono::milliseconds limit = defaultSignInLimit);
    QCoro::Task<void> logout();
    QCoro::Task<std::optional<QString>> getTenant();

    bool hasPermission(const QString &key) const;
    bool hasRole(const QString &name) const;
    bool isMasterTenantAdmin() const;

    // The sign-in text of a failed request (exposed for its table of tests).
    static QString httpErrorToUserMessage(const HttpError &error, const QString &clientBaseUrl);

signals:
    void sessionChanged();

private:
    QCoro::Task<void> loadAuthContext();

    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<SecureStore> m_secure;
    std::optional<QString> m_token;
    std::optional<User> m_user;
    std::optional<QString> m_tenantId;
    bool m_isSuperTenant = false;
};
