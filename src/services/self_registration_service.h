// A new company's self-registration through the backend's public API. It
// holds the public client (no session, no "/api" prefix), so every request
// names its full path under "/api/public/" and says "X-Tenant: public".
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// What the registration form sends; the tokens are those of the e-mail and
// telephone verifications, none when that step was not done.
struct RegisterCompanyRequest {
    QString adminEmail;
    QString adminName;
    QString adminPassword;
    QString adminPhone;
    QString companyName;
    std::optional<QString> emailVerifiedToken;
    qint64 formStartedAt = 0; // when the form was opened, seconds since 1970-01-01 UTC
    std::optional<QString> phoneVerifiedToken;
};

class SelfRegistrationService {
public:
    explicit SelfRegistrationService(std::shared_ptr<ApiClient> publicClient);

    // {"email": trimmed and lower-cased}.
    QCoro::Task<void> sendEmailOtp(const QString &email);
    // The reply's "verified_token" as text; "" when there is none.
    QCoro::Task<QString> confirmEmailOtp(const QString &code, const QString &email);
    // The reply object; {"available": false, "message": "No se pudo validar el
    // teléfono."} for a reply that is no object.
    QCoro::Task<Json> checkPhoneAvailability(const QString &phone);
    // The reply's "phone_verified_token" as text; "" when there is none.
    QCoro::Task<QString> confirmFirebasePhone(const QString &verificationToken, const QString &phone);
    // POST "/api/public/self-register": the reply object, or {"data": reply}.
    QCoro::Task<Json> registerCompany(const RegisterCompanyRequest &request);

private:
    QCoro::Task<Json> postPublic(const QString &path, const Json &body);

    std::shared_ptr<ApiClient> m_client;
};
