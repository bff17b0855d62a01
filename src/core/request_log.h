// The request log of the configured clients: every request, reply and
// failure goes to the "marva.http" debug category in debug builds, and
// nothing at all in release builds. Secrets and personal data never reach
// it: the "Authorization" headers and cookies are left out, and the values
// of secret or personal keys (JSON bodies at any depth, form fields, headers,
// query parameters, in requests and replies alike) are replaced by "***".
#pragma once

#include "core/api_client.h"

class RequestLog : public RequestInterceptor {
public:
    QCoro::Task<void> onRequest(ApiRequest &) override { co_return; }
    void onSend(const ApiRequest &request, const QString &url) override;
    void onResponse(const ApiRequest &request, const QString &url, const ApiResponse &response) override;
    void onError(const ApiRequest &request, const QString &url, const HttpError &error) override;

    // A key, field, header or query name whose value is a secret: the name,
    // in any letter case, holds "token", "password", "passwd", "contrasena"
    // (or "contraseña"), "secret", "authorization", "credential", "api_key"
    // or "apikey" (with or without "_"/"-"), or "private_key"; or one of its
    // words (split at "_", "-", ".", brackets and camelCase) is "code",
    // "otp", "pin", "pwd" or "passcode". Whole words keep "codigo",
    // "barcode" and "propina" readable.
    static bool isSecretField(const QString &name);
    // A key whose value is a person's data: the name or its last word is
    // "identidad", "dni", "email", "correo", "telefono", "phone", "celular",
    // "movil", "rtn", "direccion" or "nacimiento".
    static bool isPersonalField(const QString &name);
    // A copy with the value of every secret or personal key replaced by
    // "***", at any depth. A boolean or null is kept: it tells nothing.
    static Json redact(const Json &value);
    // The address with the user-info and the values of secret or personal
    // query (and fragment) parameters replaced by "***".
    static QString redactUrl(const QString &url);
    // The texts written (exposed so the redaction can be tested).
    static QString describeRequest(const ApiRequest &request, const QString &url);
    static QString describeResponse(const QString &url, const ApiResponse &response);
    static QString describeError(const QString &url, const HttpError &error);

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
