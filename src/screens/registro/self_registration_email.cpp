// The self-registration wizard's e-mail steps: the address, the code sent
// to it and its confirmation.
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

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace registration_parts;
using namespace self_registration;

namespace {

// The requests, each holding its service: the screen may close while they run.
QCoro::Task<void> sendEmailCode(std::shared_ptr<SelfRegistrationService> service, QString address)
{
    co_await service->sendEmailOtp(address);
}

// The text returned is the token that confirmEmailOtp keeps in m_emailToken for the address it was
// issued to.
QCoro::Task<QString> confirmEmailCode(std::shared_ptr<SelfRegistrationService> service, QString code, QString address)
{
    co_return co_await service->confirmEmailOtp(code, address);
}

} // namespace

// centeredCard gives back the whole view and, through c, the layout inside its card. Everything is
// added to that layout with the card as parent, while the view itself is what goes into the stack
// of steps.
QWidget *SelfRegistrationScreen::buildEmailInput()
{
    QVBoxLayout *c = nullptr;
    QWidget *view = centeredCard(QStringLiteral("emailInputView"), &c);
    QWidget *card = c->parentWidget();
    stepHeader(c, QStringLiteral("email"), QStringLiteral("Verifica tu correo"),
        QStringLiteral("Te enviaremos un código de 6 dígitos para confirmar tu identidad."));
    c->addSpacing(8);
    c->addWidget(caption(QStringLiteral("Correo electrónico"), card));
    m_email = lineField(QStringLiteral("emailField"), card);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Enter and the button run the same method, so its m_sendingEmail test covers both: Enter
    // pressed while a request runs does not start a second one.
    connect(m_email, &QLineEdit::returnPressed, this, [this] { sendEmailOtp(); });
    c->addWidget(m_email);
    m_sendEmail = new BusyButton(
        QStringLiteral("Enviar código por correo"), QStringLiteral("send"), QStringLiteral("sendEmailButton"), card);
    connect(m_sendEmail, &QPushButton::clicked, this, [this] { sendEmailOtp(); });
    c->addWidget(m_sendEmail);
    return view;
}

QWidget *SelfRegistrationScreen::buildEmailCode()
{
    QVBoxLayout *c = nullptr;
    QWidget *view = centeredCard(QStringLiteral("emailCodeView"), &c);
    QWidget *card = c->parentWidget();
    // The header's line stays empty here. refreshView fills it with the address typed in the step
    // before, each time it runs.
    m_codeAddress = stepHeader(c, QStringLiteral("drafts"), QStringLiteral("Ingresa el código de correo"));
    m_codeAddress->setObjectName(QStringLiteral("codeAddress"));
    c->addSpacing(8);
    c->addWidget(caption(QStringLiteral("Código de 6 dígitos"), card));
    m_emailCode = lineField(QStringLiteral("emailCodeField"), card);
    m_emailCode->setAlignment(Qt::AlignCenter);
    m_emailCode->setMaxLength(6);
    m_emailCode->setInputMethodHints(Qt::ImhDigitsOnly);
    // Fewer than six digits must count as acceptable, because QLineEdit emits returnPressed only
    // for text its validator accepts. With "123" Enter still reaches confirmEmailOtp, which can
    // then say what is wrong; a pattern of exactly six would make the key do nothing.
    m_emailCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_emailCode));
    m_emailCode->setFont(theme::appFont(20, QFont::DemiBold));
    connect(m_emailCode, &QLineEdit::returnPressed, this, [this] { confirmEmailOtp(); });
    c->addWidget(m_emailCode);
    m_verifyEmail = new BusyButton(
        QStringLiteral("Verificar correo"), QStringLiteral("verified_user"), QStringLiteral("verifyEmailButton"), card);
    connect(m_verifyEmail, &QPushButton::clicked, this, [this] { confirmEmailOtp(); });
    c->addWidget(m_verifyEmail);
    return view;
}

// Checks the address, then asks the service for a code. The wizard moves on only once the request
// has succeeded.
void SelfRegistrationScreen::sendEmailOtp()
{
    if (m_sendingEmail)
        return;
    // Checked before the busy flag is raised, so leaving here needs no cleaning up.
    if (const auto error = emailError(m_email->text()))
        return toastError(*error);
    // Taken once, before the request, so that the message at the end names the address the code
    // went to, whatever the field holds by then.
    const QString address = normalizedEmail(m_email->text());
    m_sendingEmail = true;
    refreshView();
    launchGuarded(this, sendEmailCode(service(), address), [this, address](Outcome<void> outcome) {
        if (outcome.ok()) {
            setStep(WizardStep::emailCode);
            toastSuccess(QStringLiteral("Código enviado a ") + address + QStringLiteral(". Revisa tu bandeja."));
        } else if (isUnknownOutcome(outcome.error())) {
            // Neither this branch nor the failure below changes the step, so the address stays in
            // its field and can be sent again.
            toastError(unknown_text::emailSent);
        } else {
            toastError(requestErrorText(outcome.error(), QStringLiteral("No se pudo enviar el correo.")));
        }
        // Lowered after all three outcomes; a branch that returned early would leave the button
        // busy and every later press ignored.
        m_sendingEmail = false;
        refreshView();
    });
}

// Confirms the typed code against the address and keeps the token that proves it. It has its own
// busy flag, apart from the one for sending.
void SelfRegistrationScreen::confirmEmailOtp()
{
    if (m_confirmingEmail)
        return;
    // Read again from the first step's field, which keeps its text when the step changes; the
    // address is not stored until it has been verified.
    const QString address = normalizedEmail(m_email->text());
    const QString code = m_emailCode->text().trimmed();
    if (const auto error = emailCodeError(code))
        return toastError(*error);
    m_confirmingEmail = true;
    refreshView();
    launchGuarded(this, confirmEmailCode(service(), code, address), [this, address](Outcome<QString> outcome) {
        if (outcome.ok()) {
            // The address and its token are stored together, and before the step changes: setStep
            // calls refreshView, which copies m_verifiedEmail into m_emailBox.
            m_verifiedEmail = address;
            m_emailToken = outcome.get();
            setStep(WizardStep::phoneInput);
            toastSuccess(QStringLiteral("Correo verificado."));
        } else if (isUnknownOutcome(outcome.error())) {
            // The code step stays open after this and after the failure below, with the code still
            // in its field for another try.
            toastError(unknown_text::emailConfirmed);
        } else {
            toastError(requestErrorText(outcome.error(), QStringLiteral("Código incorrecto o expirado.")));
        }
        m_confirmingEmail = false;
        refreshView();
    });
}
