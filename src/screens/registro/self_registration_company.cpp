// The self-registration wizard's last steps: the anti-bot question and the
// company form with the verified address and phone, and the registration.
#include "screens/registro/self_registration_screen.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/clock.h"
#include "core/preferences.h"
#include "data/field_errors.h"
#include "screens/registro/registration_parts.h"
#include "services/desktop_sms_bridge_service.h"
#include "services/self_registration_service.h"
#include "services/sms_attempt_limiter_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/material_icons.h"
#include "ui/route_resolver.h"
#include "ui/router.h"
#include "ui/swipe_pager.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace registration_parts;
using namespace self_registration;

namespace {

// The company's domain is kept even when the wizard has closed meanwhile:
// the company exists now and the login needs its id.
QCoro::Task<Json> registerCompany(std::shared_ptr<SelfRegistrationService> service, RegisterCompanyRequest request,
    std::shared_ptr<Preferences> prefs)
{
    // If the request fails, the exception leaves from here and nothing is stored. After the wait
    // only the coroutine's own copies are used, never the screen, which may be gone by then.
    const Json reply = co_await service->registerCompany(request);
    const QString domain = tenantDomainOf(reply);
    // A reply without a domain leaves the stored one as it was instead of blanking it, and the
    // preferences may be null.
    if (!domain.isEmpty() && prefs)
        prefs->setString(session_keys::tenantId, domain);
    co_return reply;
}

// A label and not a disabled field: the verified value cannot be edited, but it can be selected
// and copied.
QLabel *readOnlyBox(const QString &name, QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setObjectName(name);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setMinimumHeight(40);
    style_roles::apply(box, StyleRole::Outline, QStringLiteral("border-radius: 6px; padding: 8px;"));
    box->setBackgroundRole(QPalette::AlternateBase);
    // The background role set above is painted only with this switched on.
    box->setAutoFillBackground(true);
    return box;
}

} // namespace

// Builds the page without a question; refreshCaptcha writes the numbers into it.
QWidget *SelfRegistrationScreen::buildCaptcha()
{
    QVBoxLayout *c = nullptr;
    QWidget *view = centeredCard(QStringLiteral("captchaView"), &c);
    QWidget *card = c->parentWidget();
    stepHeader(c, QStringLiteral("smart_toy"), QStringLiteral("Confirmación anti-bot"),
        QStringLiteral("Resuelve la operación para continuar."));
    m_question = new QLabel(card);
    m_question->setObjectName(QStringLiteral("captchaQuestion"));
    m_question->setAlignment(Qt::AlignCenter);
    m_question->setFont(theme::appFont(30, QFont::Bold));
    style_roles::apply(m_question, StyleRole::Pill, QStringLiteral("border-radius: 12px; padding: 16px;"));
    c->addWidget(m_question);
    c->addWidget(caption(QStringLiteral("Tu respuesta"), card));
    m_answer = lineField(QStringLiteral("captchaField"), card);
    m_answer->setMaxLength(4);
    m_answer->setInputMethodHints(Qt::ImhDigitsOnly);
    // Accepts an empty text on purpose. A line edit reports Enter only while its validator finds
    // the text acceptable, so with at least one digit required, Enter on an empty field would do
    // nothing and the hint to type an answer would not appear.
    m_answer->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_answer));
    connect(m_answer, &QLineEdit::returnPressed, this, [this] { validateCaptcha(); });
    c->addWidget(m_answer);
    auto *next = new BusyButton(
        QStringLiteral("Continuar"), QStringLiteral("arrow_forward"), QStringLiteral("captchaButton"), card);
    next->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    connect(next, &QPushButton::clicked, this, [this] { validateCaptcha(); });
    c->addWidget(next);
    return view;
}

// Draws both numbers, shows them and empties the answer, so an old answer never stands under a new
// question. With 3 and 4 the label reads "3 + 4 = ?". The null checks allow a call while the
// page's widgets do not exist.
void SelfRegistrationScreen::refreshCaptcha()
{
    m_captchaA = captchaNumber();
    m_captchaB = captchaNumber();
    if (m_question)
        m_question->setText(QStringLiteral("%1 + %2 = ?").arg(m_captchaA).arg(m_captchaB));
    if (m_answer)
        m_answer->clear();
}

void SelfRegistrationScreen::validateCaptcha()
{
    // Compares with the two stored numbers, not with the label's text, so both must change
    // together, as refreshCaptcha does.
    switch (checkCaptcha(m_answer->text(), m_captchaA, m_captchaB)) {
    case CaptchaVerdict::empty:
        // An empty answer keeps the same question, since nothing was guessed.
        return toastError(QStringLiteral("Ingresa la respuesta."));
    case CaptchaVerdict::wrong:
        toastError(QStringLiteral("Respuesta incorrecta. Intenta de nuevo."));
        // A wrong answer costs the question: new numbers are drawn, so trying one number after
        // another against the same sum does not work.
        return refreshCaptcha();
    case CaptchaVerdict::right:
        return setStep(WizardStep::form);
    }
}

// --- company form -----------------------------------------------------------------

QWidget *SelfRegistrationScreen::buildForm()
{
    QVBoxLayout *c = nullptr;
    QWidget *view = centeredCard(QStringLiteral("formView"), &c);
    QWidget *card = c->parentWidget();
    stepHeader(c, QString(), QStringLiteral("Datos de tu empresa"),
        QStringLiteral("El identificador de tu empresa se genera automáticamente al registrarla."));
    c->addSpacing(4);
    c->addWidget(caption(QStringLiteral("Correo verificado"), card));
    m_emailBox = readOnlyBox(QStringLiteral("verifiedEmailBox"), card);
    c->addWidget(m_emailBox);
    c->addWidget(caption(QStringLiteral("Teléfono verificado"), card));
    m_phoneBox = readOnlyBox(QStringLiteral("verifiedPhoneBox"), card);
    c->addWidget(m_phoneBox);

    // Adds a captioned field with its error line to the card, returns the field and hands the
    // error line out through the pointer. The line is stored before the connections are made,
    // because the first of them uses it.
    const auto field = [this, c, card](const QString &label, const QString &name, QLabel **error) {
        c->addWidget(caption(label, card));
        // The field and its message close together.
        auto *group = new QVBoxLayout;
        group->setSpacing(2);
        QLineEdit *edit = lineField(name, card);
        group->addWidget(edit);
        *error = fieldError(name + QStringLiteral("Error"), card);
        group->addWidget(*error);
        c->addLayout(group);
        // A message no longer holds once the field changes.
        connect(edit, &QLineEdit::textEdited, *error, [label = *error] { setFieldError(label, QString()); });
        // Enter in any of the three fields submits, just as the button does.
        connect(edit, &QLineEdit::returnPressed, this, [this] { submit(); });
        return edit;
    };
    m_company = field(QStringLiteral("Nombre de la empresa"), QStringLiteral("companyField"), &m_companyError);
    m_admin = field(QStringLiteral("Nombre del administrador"), QStringLiteral("adminField"), &m_adminError);
    m_password = field(QStringLiteral("Contraseña (mín. 10, mayúsculas, números y símbolos)"),
        QStringLiteral("passwordField"), &m_passwordError);
    m_password->setEchoMode(QLineEdit::Password);
    c->addSpacing(6);
    m_submit = new BusyButton(
        QStringLiteral("Registrar empresa"), QStringLiteral("business"), QStringLiteral("submitButton"), card);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    c->addWidget(m_submit);
    return view;
}

// Checks the three fields, sends the request once, and brings the backend's complaints back to the
// fields they concern.
void SelfRegistrationScreen::submit()
{
    // Enter in a field comes here without passing the button, so disabling the button alone would
    // not stop a second request.
    if (m_submitting)
        return;
    const std::optional<QString> companyError = nameError(m_company->text());
    const std::optional<QString> adminError = nameError(m_admin->text());
    const std::optional<QString> passwordProblem = passwordError(m_password->text());
    // All three lines are written each time, also with an empty text, so a message from an earlier
    // attempt goes away once its field is right.
    setFieldError(m_companyError, companyError.value_or(QString()));
    setFieldError(m_adminError, adminError.value_or(QString()));
    setFieldError(m_passwordError, passwordProblem.value_or(QString()));
    if (companyError || adminError || passwordProblem) {
        (companyError ? m_company : adminError ? m_admin : m_password)->setFocus(Qt::OtherFocusReason);
        // Nothing is sent while a local check fails. The topmost wrong field has the focus: with a
        // good company name but a bad administrator and password, it is the administrator's.
        return;
    }
    // Collects the typed texts together with the address, the phone and the token of each, which
    // the screen holds as members.
    RegistrationInput input;
    input.companyName = m_company->text();
    input.adminName = m_admin->text();
    input.password = m_password->text();
    input.verifiedEmail = m_verifiedEmail;
    input.emailToken = m_emailToken;
    input.verifiedPhone = m_verifiedPhone;
    input.phoneToken = m_phoneToken;
    input.formStartedAt = m_formStartedAt;
    // Set before the request starts, so that an Enter pressed right afterwards is already turned
    // away, and before the view is refreshed, so that it can show the busy state.
    m_submitting = true;
    refreshView();
    // The coroutine gets its own share of the service and the preferences and a finished request,
    // so it can complete without the screen. Only the reply handler touches members.
    launchGuarded(
        this, registerCompany(service(), registrationRequest(input), m_deps.prefs), [this](Outcome<Json> outcome) {
            // Cleared before the outcome is looked at, so that every way out below leaves a form
            // that can be submitted again and whose fields can take the focus.
            m_submitting = false;
            refreshView();
            if (outcome.ok()) {
                toastSuccess(registrationSuccessText(outcome.get()));
                return leaveToLogin(true);
            }
            // The busy button handed its focus on ("Volver"): back to the form.
            if (isUnknownOutcome(outcome.error())) {
                m_company->setFocus(Qt::OtherFocusReason);
                // Returns before any field is marked, since an unknown outcome is no complaint
                // about what was typed.
                return toastError(unknown_text::registered);
            }
            // The backend's words on a field go under it as well, and the
            // first of those fields takes the focus.
            const FieldErrors errors = fieldErrors(outcome.error());
            // These are the backend's names for the fields. An empty text means it said nothing
            // about that one.
            const QString company = fieldErrorOf(errors, QStringLiteral("company_name"));
            const QString admin = fieldErrorOf(errors, QStringLiteral("admin_name"));
            const QString password = fieldErrorOf(errors, QStringLiteral("admin_password"));
            // Replaces all three messages at once. The focus then goes to the first field with
            // one: with errors on the administrator and the password, the administrator gets it.
            // When none of the three is named, it falls to the company.
            setFieldError(m_companyError, company);
            setFieldError(m_adminError, admin);
            setFieldError(m_passwordError, password);
            (company.isEmpty() && !admin.isEmpty()             ? m_admin
                    : company.isEmpty() && !password.isEmpty() ? m_password
                                                               : m_company)
                ->setFocus(Qt::OtherFocusReason);
            // Shown even when a field was marked, so that a failure that concerns none of the
            // three fields is still seen.
            toastError(requestErrorText(outcome.error(), QStringLiteral("No se pudo registrar la empresa.")));
        });
}
