/*
 * Carries a new company through e-mail check, telephone check and registration. The two confirm
 * methods return tokens, which the caller puts into RegisterCompanyRequest for the last step; this
 * class stores none of them. Every request goes through postPublic, and its failures are not
 * caught here. Arguments arrive by reference and are read before a method's first co_await; a read
 * after it could meet an object the caller has already destroyed.
 */
#include "services/self_registration_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

namespace {

// The key stays in the body with null when there is no value; an empty text is sent as "".
Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(toStd(*value)) : Json();
}

// The token under key as text; "" when the reply is no object or lacks it.
QString tokenOf(const Json &reply, const char *key)
{
    return reply.is_object() ? readString(valueAt(reply, key)) : QString();
}

} // namespace

SelfRegistrationService::SelfRegistrationService(std::shared_ptr<ApiClient> publicClient)
    : m_client(std::move(publicClient))
{
}

// Adds the tenant header in one place. The path and body are references, often to temporaries, so
// callers await the task within the same expression that creates them.
QCoro::Task<Json> SelfRegistrationService::postPublic(const QString &path, const Json &body)
{
    const HeaderList headers { qMakePair(QByteArrayLiteral("X-Tenant"), QByteArrayLiteral("public")) };
    const ApiResponse reply = co_await m_client->post(path, body, {}, headers);
    co_return reply.body;
}

QCoro::Task<void> SelfRegistrationService::sendEmailOtp(const QString &email)
{
    Json body = Json::object();
    body["email"] = toStd(email.trimmed().toLower());
    co_await postPublic(QStringLiteral("/api/public/email-verify/send"), body);
}

QCoro::Task<QString> SelfRegistrationService::confirmEmailOtp(const QString &code, const QString &email)
{
    Json body = Json::object();
    // Normalised exactly as in sendEmailOtp, so both requests name the same address however it was
    // typed the second time.
    body["email"] = toStd(email.trimmed().toLower());
    body["code"] = toStd(code.trimmed());
    const Json reply = co_await postPublic(QStringLiteral("/api/public/email-verify/confirm"), body);
    co_return tokenOf(reply, "verified_token");
}

QCoro::Task<Json> SelfRegistrationService::checkPhoneAvailability(const QString &phone)
{
    Json body = Json::object();
    body["phone"] = toStd(phone.trimmed());
    const Json reply = co_await postPublic(QStringLiteral("/api/public/phone-verify/check"), body);
    // Any object goes back unchanged, even one without "available".
    if (reply.is_object())
        co_return reply;
    // A list, a text or null tells nothing about the number, so it is reported as unavailable and
    // not as free.
    Json unknown = Json::object();
    unknown["available"] = false;
    unknown["message"] = "No se pudo validar el teléfono.";
    co_return unknown;
}

QCoro::Task<QString> SelfRegistrationService::confirmFirebasePhone(
    const QString &verificationToken, const QString &phone)
{
    Json body = Json::object();
    body["phone"] = toStd(phone.trimmed());
    // Sent exactly as received, unlike the telephone number, which is trimmed.
    body["firebase_id_token"] = toStd(verificationToken);
    const Json reply = co_await postPublic(QStringLiteral("/api/public/phone-verify/firebase"), body);
    co_return tokenOf(reply, "phone_verified_token");
}

QCoro::Task<Json> SelfRegistrationService::registerCompany(const RegisterCompanyRequest &request)
{
    // These fields go out as the request holds them: nothing is trimmed or lower-cased here.
    Json body = Json::object();
    body["company_name"] = toStd(request.companyName);
    body["admin_name"] = toStd(request.adminName);
    body["admin_email"] = toStd(request.adminEmail);
    body["admin_phone"] = toStd(request.adminPhone);
    body["admin_password"] = toStd(request.adminPassword);
    // The backend's bot checks: the hidden field stays empty and the form's age is told.
    body["honeypot"] = "";
    body["form_started_at"] = request.formStartedAt;
    body["captcha_token"] = nullptr;
    // A verification that was not done is sent as an explicit null, not as a missing key.
    body["email_verified_token"] = textOrNull(request.emailVerifiedToken);
    body["phone_verified_token"] = textOrNull(request.phoneVerifiedToken);
    // The request has no field for this, so acceptance has to be settled before the call.
    body["terms_accepted"] = true;
    const Json reply = co_await postPublic(QStringLiteral("/api/public/self-register"), body);
    co_return objectOrWrapped(reply);
}
