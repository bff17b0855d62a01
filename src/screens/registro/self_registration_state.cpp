/*
 * Holds the decisions of the registration wizard as free functions over plain values: slide and
 * country tables, step titles and back moves, input checks, the request to send, and the sentences
 * made from replies and failures. The text checks return an optional in which none means the input
 * passed, so whatever comes back can be shown as it is. A phone number goes from typed text to
 * bare digits, is measured against the chosen country's bounds and then joined to its dial code.
 * The two tables are built once and shared; nothing else is remembered between calls, so step,
 * captcha numbers and tokens have to be kept by the caller.
 */
#include "screens/registro/self_registration_state.h"

#include "data/api_error.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"

#include <QRandomGenerator>

const QList<OnboardingSlide> &onboardingSlides()
{
    // Built on the first call and alive until the program ends, so callers may hold the returned
    // reference. The colours are written as 0xAARRGGBB, but this QColor constructor ignores the
    // alpha byte and makes them opaque.
    static const QList<OnboardingSlide> slides = {
        { QStringLiteral("dashboard"), QStringLiteral("Bienvenido a OXA"),
            QStringLiteral("Tu negocio en un solo lugar"),
            QStringLiteral("Administra ventas, inventario, empleados, reportes y mucho más desde una plataforma "
                           "unificada y fácil de usar."),
            QColor(0xFF6366F1) },
        { QStringLiteral("point_of_sale"), QStringLiteral("Ventas Rápidas con POS"),
            QStringLiteral("Caja inteligente al alcance"),
            QStringLiteral("Registra ventas, emite comprobantes, gestiona descuentos y controla tu caja en tiempo "
                           "real."),
            QColor(0xFF10B981) },
        { QStringLiteral("trending_up"), QStringLiteral("Datos que Transforman"),
            QStringLiteral("Reportes y análisis inteligentes"),
            QStringLiteral("Visualiza ganancias, inventario y tendencias. Toma decisiones con datos reales de tu "
                           "negocio."),
            QColor(0xFF8B5CF6) },
        { QStringLiteral("shield"), QStringLiteral("Seguridad y Control"), QStringLiteral("Tu información protegida"),
            QStringLiteral("Roles, permisos granulares y respaldos automáticos. Controla quién accede a qué en tu "
                           "empresa."),
            QColor(0xFFF59E0B) },
    };
    return slides;
}

const QList<PhoneCountryOption> &phoneCountries()
{
    // The two closing numbers are the fewest and the most digits accepted after the dial code.
    // They are equal in each entry here, so each country takes one fixed length.
    static const QList<PhoneCountryOption> countries = {
        { QStringLiteral("+504"), QStringLiteral("HN"), QStringLiteral("Honduras"), QStringLiteral("9999 8888"), 8, 8 },
        { QStringLiteral("+1"), QStringLiteral("US"), QStringLiteral("Estados Unidos"), QStringLiteral("201 555 0123"),
            10, 10 },
        { QStringLiteral("+501"), QStringLiteral("BZ"), QStringLiteral("Belice"), QStringLiteral("622 1234"), 7, 7 },
        { QStringLiteral("+502"), QStringLiteral("GT"), QStringLiteral("Guatemala"), QStringLiteral("5123 4567"), 8,
            8 },
        { QStringLiteral("+503"), QStringLiteral("SV"), QStringLiteral("El Salvador"), QStringLiteral("7123 4567"), 8,
            8 },
        { QStringLiteral("+505"), QStringLiteral("NI"), QStringLiteral("Nicaragua"), QStringLiteral("8123 4567"), 8,
            8 },
        { QStringLiteral("+506"), QStringLiteral("CR"), QStringLiteral("Costa Rica"), QStringLiteral("8312 3456"), 8,
            8 },
        { QStringLiteral("+507"), QStringLiteral("PA"), QStringLiteral("Panamá"), QStringLiteral("6123 4567"), 8, 8 },
    };
    return countries;
}

namespace self_registration {

QString stepTitle(WizardStep step)
{
    switch (step) {
    // Breaks out to the empty title at the end. With no default label, a compiler that checks enum
    // switches can point out a step added later without a title.
    case WizardStep::onboarding:
        break;
    case WizardStep::emailInput:
        return QStringLiteral("Verificar correo");
    case WizardStep::emailCode:
        return QStringLiteral("Código de correo");
    case WizardStep::phoneInput:
        return QStringLiteral("Verificar teléfono");
    case WizardStep::phoneCode:
        return QStringLiteral("Codigo SMS");
    case WizardStep::captcha:
        return QStringLiteral("Seguridad anti-bot");
    case WizardStep::form:
        return QStringLiteral("Registrar empresa");
    }
    return QString();
}

// The braces fill BackMove by position: target, closesWindow, newCaptcha. Reordering its fields
// would silently change what these moves do.
BackMove backFrom(WizardStep step)
{
    switch (step) {
    case WizardStep::onboarding:
        return {};
    case WizardStep::emailInput:
        return { WizardStep::onboarding };
    case WizardStep::emailCode:
        return { WizardStep::emailInput };
    case WizardStep::phoneInput:
        return { WizardStep::emailCode, true };
    case WizardStep::phoneCode:
        return { WizardStep::phoneInput, true };
    case WizardStep::captcha:
        // Goes past phoneCode straight to the number, and asks for a new question because the old
        // one is left behind. Coming back from the form sets no flag, so that question stays.
        return { WizardStep::phoneInput, false, true };
    case WizardStep::form:
        return { WizardStep::captcha };
    }
    return {};
}

QString normalizedEmail(const QString &typed)
{
    return typed.trimmed().toLower();
}

std::optional<QString> emailError(const QString &typed)
{
    const QString address = normalizedEmail(typed);
    // Tested on the normalized address, so an entry of spaces alone counts as empty.
    if (address.isEmpty() || !address.contains(QLatin1Char('@')))
        return QStringLiteral("Ingresa un correo válido.");
    return std::nullopt;
}

std::optional<QString> emailCodeError(const QString &typed)
{
    if (typed.trimmed().size() != 6)
        return QStringLiteral("El código tiene 6 dígitos.");
    return std::nullopt;
}

QString sanitizeDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Compared with the ASCII range because QChar::isDigit would also let through the digits
        // of other scripts. "3322-1100" becomes "33221100".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// Here none means refused, the opposite of the error checks. The dial code must not be typed: for
// Honduras "3322-1100" has 8 digits and gives "+50433221100", while "+504 3322-1100" has 11 and is
// refused.
std::optional<QString> buildPhoneE164(const PhoneCountryOption &country, const QString &typed)
{
    const QString digits = sanitizeDigits(typed);
    if (digits.size() < country.minDigits || digits.size() > country.maxDigits)
        return std::nullopt;
    return country.dialCode + digits;
}

QString phoneExample(const PhoneCountryOption &country)
{
    return country.dialCode + QLatin1Char(' ') + country.example;
}

QString sendToLine(const PhoneCountryOption &country, const QString &typed)
{
    // The example after a typed number would name a number the SMS never goes to.
    if (sanitizeDigits(typed).isEmpty())
        return QStringLiteral("Se enviará a ") + phoneExample(country);
    // Keeps the user's own punctuation and only trims and collapses spaces, so this line is for
    // display; the number to send comes from buildPhoneE164.
    return QStringLiteral("Se enviará a ") + country.dialCode + QLatin1Char(' ') + typed.simplified();
}

QString phoneLabel(const PhoneCountryOption &country)
{
    return country.name + QStringLiteral(" (") + country.dialCode + QLatin1Char(')');
}

QString phoneFormatError(const PhoneCountryOption &country)
{
    // Equal bounds get the shorter sentence, as in "Ingresa 8 dígitos para Honduras.", instead of
    // "entre 8 y 8".
    if (country.minDigits == country.maxDigits)
        return QStringLiteral("Ingresa %1 dígitos para %2.").arg(country.minDigits).arg(country.name);
    return QStringLiteral("Ingresa entre %1 y %2 dígitos para %3.")
        .arg(country.minDigits)
        .arg(country.maxDigits)
        .arg(country.name);
}

std::optional<QString> availabilityRefusal(const Json &reply)
{
    const Json &available = valueAt(reply, "available");
    // Anything but a real boolean true refuses: a missing field, null, the number 1 or the string
    // "true". An odd reply therefore never lets a number through.
    if (available.is_boolean() && available.get<bool>())
        return std::nullopt;
    const QString said = readString(valueAt(reply, "message"));
    if (!said.trimmed().isEmpty())
        return said;
    return QStringLiteral("Este número de teléfono ya está registrado con una empresa. Puedes solicitar apoyo a "
                          "nuestro equipo técnico.");
}

QString supportWaitMessage(std::chrono::milliseconds wait)
{
    // Both counts are cut down to whole units, and the remainder by 60 takes the full hours out of
    // the minutes. A wait of 90 minutes gives 1 and 30, read as "1 h 30 min".
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(wait).count();
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(wait).count() % 60;
    QString text = QStringLiteral("Por seguridad solo permitimos 3 SMS por hora durante el registro. ");
    if (hours < 1) {
        // Less than a minute counts as 0 and is raised to 1, so a wait of 40 seconds does not read
        // "0 min".
        text += QStringLiteral("Intenta de nuevo en %1 min").arg(minutes == 0 ? 1 : minutes);
    } else {
        text += QStringLiteral("Intenta de nuevo en %1 h").arg(hours);
        // A wait of exactly 2 hours reads "2 h", without a trailing "0 min".
        if (minutes > 0)
            text += QStringLiteral(" %1 min").arg(minutes);
    }
    return text + QStringLiteral(" o contacta al equipo de soporte de Velto OXA.");
}

QString remainingSendsText(int remaining)
{
    return QStringLiteral("Te quedan %1 intentos de SMS durante la próxima hora para evitar cargos innecesarios.")
        .arg(remaining);
}

int captchaNumber()
{
    // bounded(20) excludes its limit and yields 0 to 19; adding 1 moves that to 1 to 20.
    return int(QRandomGenerator::system()->bounded(20)) + 1;
}

bool captchaCorrect(const QString &answer, int a, int b)
{
    bool ok = false;
    const int value = answer.trimmed().toInt(&ok);
    // An unreadable answer becomes -1, which cannot match because two captcha numbers add up to at
    // least 2. With 7 and 5, " 12 " is right and "doce" is wrong.
    return (ok ? value : -1) == a + b;
}

CaptchaVerdict checkCaptcha(const QString &answer, int a, int b)
{
    // Sorted out before the sum is compared; otherwise a blank answer would be reported as a wrong
    // one.
    if (answer.trimmed().isEmpty())
        return CaptchaVerdict::empty;
    return captchaCorrect(answer, a, b) ? CaptchaVerdict::right : CaptchaVerdict::wrong;
}

std::optional<QString> nameError(const QString &typed)
{
    if (typed.trimmed().size() < 3)
        return QStringLiteral("Ingresa un nombre válido");
    return std::nullopt;
}

std::optional<QString> passwordError(const QString &typed)
{
    // Not trimmed, unlike the names, because spaces are part of a password and registrationRequest
    // passes it on unchanged. The length checked is thus the length sent.
    if (typed.size() < 10)
        return QStringLiteral("Mínimo 10 caracteres");
    return std::nullopt;
}

RegisterCompanyRequest registrationRequest(const RegistrationInput &input)
{
    const auto tokenOrNone = [](const QString &token) -> std::optional<QString> {
        return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
    };
    RegisterCompanyRequest request;
    request.companyName = input.companyName.trimmed();
    request.adminName = input.adminName.trimmed();
    request.adminEmail = input.verifiedEmail;
    request.adminPhone = input.verifiedPhone;
    request.adminPassword = input.password;
    request.formStartedAt = input.formStartedAt;
    request.emailVerifiedToken = tokenOrNone(input.emailToken);
    request.phoneVerifiedToken = tokenOrNone(input.phoneToken);
    return request;
}

QString tenantDomainOf(const Json &reply)
{
    const Json &tenant = valueAt(reply, "tenant");
    // The type is tested before looking inside, so a "tenant" that is null or a plain string gives
    // an empty domain. Callers must be ready for that even after a successful registration.
    return tenant.is_object() ? readString(valueAt(tenant, "domain")) : QString();
}

QString registrationSuccessText(const Json &reply)
{
    const QString said = readString(valueAt(reply, "message"));
    return said.trimmed().isEmpty() ? QStringLiteral("Empresa registrada. Ya puedes iniciar sesión.") : said;
}

// Rethrows the stored exception to sort it by type. Handlers are tried from top to bottom, so the
// std::exception one must stay below the specific ones, or it would take any of them derived from
// it.
QString requestErrorText(const std::exception_ptr &error, const QString &fallback)
{
    QString own;
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so this test has to come first.
        if (!error)
            return fallback;
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        // A JSON object reply settles the text here, so the backend's sentence skips the prefix
        // removal below. Other replies, such as an HTML page, fall through to the client's own
        // text.
        if (e.response() && e.response()->body.is_object()) {
            const QString said = readString(valueAt(e.response()->body, "message"));
            return said.trimmed().isEmpty() ? fallback : said;
        }
        // The client's own sentence; a connection that could not be made
        // reads as the house's sentence rather than the socket's words.
        own = e.kind() == HttpErrorKind::ConnectionError && !e.response() && e.message().contains(u"SocketException")
            ? api_error_text::connection
            : e.message();
    } catch (const AppError &e) {
        own = e.printed();
    } catch (const std::exception &e) {
        own = QString::fromUtf8(e.what());
    } catch (...) {
        return fallback;
    }
    // The prefix is 11 characters long with its closing space, the count removed below; the two
    // must change together. "Exception: sin red" becomes "sin red", and if nothing is left the
    // fallback is used.
    const qsizetype at = own.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        own.remove(at, 11);
    return own.trimmed().isEmpty() ? fallback : own;
}

bool isUnknownOutcome(const std::exception_ptr &error)
{
    return write_outcome::isUnknown(error);
}

} // namespace self_registration
