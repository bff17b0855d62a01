// The rules of the self-registration wizard without its widgets: the steps
// and their way back, the introduction's slides, the countries and the
// E.164 number, the anti-bot question, the company form's checks, the
// registration request and what its reply means, and the one text of a
// failed request that every step shows.
#pragma once

#include "data/json.h"
#include "services/self_registration_service.h"

#include <QColor>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

enum class WizardStep { onboarding, emailInput, emailCode, phoneInput, phoneCode, captcha, form };

struct OnboardingSlide {
    QString icon; // a Material icon name
    QString title;
    QString subtitle;
    QString text;
    QColor color;
};
// The introduction's four slides, in order.
const QList<OnboardingSlide> &onboardingSlides();

struct PhoneCountryOption {
    QString dialCode; // "+504"
    QString isoCode;
    QString name;
    QString example;
    int minDigits = 0;
    int maxDigits = 0;
};
// The countries offered, Honduras first (the initial choice).
const QList<PhoneCountryOption> &phoneCountries();

namespace self_registration {

// The app bar's title of a step; none for the introduction, which has no bar.
QString stepTitle(WizardStep step);

// Where the back button leads from a step and what it does on the way.
struct BackMove {
    std::optional<WizardStep> to; // none: leave the wizard for "/login"
    bool closesWindow = false; // ends any verification window
    bool newCaptcha = false; // new anti-bot numbers, empty answer
};
BackMove backFrom(WizardStep step);

// --- e-mail -----------------------------------------------------------------
// The address as sent and kept: trimmed and lower-cased.
QString normalizedEmail(const QString &typed);
// "Ingresa un correo válido." for a blank address or one without "@".
std::optional<QString> emailError(const QString &typed);
// "El código tiene 6 dígitos." unless the trimmed code has exactly 6 characters.
std::optional<QString> emailCodeError(const QString &typed);

// --- phone ------------------------------------------------------------------
QString sanitizeDigits(const QString &text);
// The dial code and the typed digits, none when their count is outside the country's bounds.
std::optional<QString> buildPhoneE164(const PhoneCountryOption &country, const QString &typed);
QString phoneExample(const PhoneCountryOption &country); // "+504 9999 8888"
QString phoneLabel(const PhoneCountryOption &country); // "Honduras (+504)"
// The line under the phone field: the number it will be sent to once one is
// typed ("Se enviará a +504 3322-1100"), the country's example until then.
QString sendToLine(const PhoneCountryOption &country, const QString &typed);
QString phoneFormatError(const PhoneCountryOption &country);
// The reason an availability reply refuses the number; none only when its
// "available" is the boolean true.
std::optional<QString> availabilityRefusal(const Json &reply);
// The SMS limit reached: how long to wait, in plain words.
QString supportWaitMessage(std::chrono::milliseconds wait);
// The allowance line under the number while sends remain.
QString remainingSendsText(int remaining);

// --- anti-bot question ------------------------------------------------------
// A number from 1 to 20, from the system's secure random source.
int captchaNumber();
bool captchaCorrect(const QString &answer, int a, int b);
enum class CaptchaVerdict { empty, wrong, right };
CaptchaVerdict checkCaptcha(const QString &answer, int a, int b);

// --- company form -----------------------------------------------------------
// "Ingresa un nombre válido" for fewer than 3 characters once trimmed.
std::optional<QString> nameError(const QString &typed);
// "Mínimo 10 caracteres" for fewer than 10 characters as typed.
std::optional<QString> passwordError(const QString &typed);

struct RegistrationInput {
    QString companyName;
    QString adminName;
    QString password; // exactly as typed
    QString verifiedEmail;
    QString emailToken;
    QString verifiedPhone;
    QString phoneToken;
    qint64 formStartedAt = 0;
};
// What the registration sends: names trimmed, a token that came back empty as none.
RegisterCompanyRequest registrationRequest(const RegistrationInput &input);
// The new company's domain in the reply ("tenant" → "domain"); empty when absent.
QString tenantDomainOf(const Json &reply);
// The reply's "message", or our own sentence when it has none.
QString registrationSuccessText(const Json &reply);

// --- failures -----------------------------------------------------------------
// The text of a failed request: the backend's "message" when the reply is a
// JSON object (the fallback when it has none), else the failure's own text
// without its first "Exception: ", else the fallback.
QString requestErrorText(const std::exception_ptr &error, const QString &fallback);
// A failed write that may have been applied (a time-out, a dropped or
// unreadable reply, a gateway or server error), as write_outcome judges
// every write of the program.
bool isUnknownOutcome(const std::exception_ptr &error);

// The sentences of writes whose outcome is unknown.
namespace unknown_text {
    inline const QString emailSent = QStringLiteral(
        "No se sabe si se envió el código: el servidor no respondió a tiempo. Revisa tu bandeja antes de pedir otro.");
    inline const QString emailConfirmed = QStringLiteral(
        "No se sabe si el código quedó verificado: el servidor no respondió a tiempo. Intenta verificarlo de nuevo.");
    inline const QString phoneConfirmed = QStringLiteral("No se sabe si el teléfono quedó verificado: el servidor no "
                                                         "respondió a tiempo. Intenta la verificación de nuevo.");
    inline const QString registered = QStringLiteral(
        "No se sabe si la empresa quedó registrada: el servidor no respondió a tiempo. Revisa tu correo "
        "o intenta iniciar sesión antes de registrarla de nuevo.");
}

} // namespace self_registration
