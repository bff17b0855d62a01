// Where the phone of a new company's administrator is verified: a hosted
// page, shown in a web-view window (desktop_sms_bridge_service.h), that runs
// the push/authentication project's phone sign-in and hands back an ID
// token. Its address and the project's public web settings are settings
// without default values, apart from the push-messaging start-up options.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

struct SmsVerificationSettings {
    QString pageUrl; // the page "/firebase_sms_bridge.html" on the operator's web host
    QString apiKey;
    QString authDomain;
    QString projectId;
    QString appId;

    // MARVA_SMS_PAGE_URL, MARVA_SMS_WEB_API_KEY, MARVA_SMS_WEB_AUTH_DOMAIN,
    // MARVA_SMS_WEB_PROJECT_ID and MARVA_SMS_WEB_APP_ID.
    static SmsVerificationSettings fromEnvironment();
};

enum class SmsVerificationMode { desktopBridge };

struct SmsVerificationStartResult {
    SmsVerificationMode mode = SmsVerificationMode::desktopBridge;
    std::optional<QString> bridgeUrl;
};

class SmsVerificationService {
public:
    explicit SmsVerificationService(SmsVerificationSettings settings);

    // The page's address for this E.164 number: the configured address with
    // its query replaced by "phone", "apiKey", "authDomain", "projectId" and
    // "appId", form-encoded ("+" travels as "%2B"). No address when none is
    // configured or it is not a web page one may trust: https, or http on
    // this computer only.
    SmsVerificationStartResult startVerification(const QString &phone) const;

    // The origin ("scheme://host:port") whose page messages are believed; empty
    // for an address without a host.
    static QString originOf(const QUrl &url);

private:
    SmsVerificationSettings m_settings;
};
