// The self-registration wizard's phone steps: the country and number, the
// availability check, the verification window that sends the SMS and
// reads its token, and the code step while it is open.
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

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace registration_parts;
using namespace self_registration;

namespace {

// The requests, each holding its service: the screen may close while they run.
QCoro::Task<Json> checkPhone(std::shared_ptr<SelfRegistrationService> service, QString phone)
{
    co_return co_await service->checkPhoneAvailability(phone);
}

QCoro::Task<QString> confirmPhone(std::shared_ptr<SelfRegistrationService> service, QString token, QString phone)
{
    co_return co_await service->confirmFirebasePhone(token, phone);
}

// A task that ends at once. The token callback must return a task even when the screen is gone and
// there is nobody to confirm for.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

// The failure's own text, its first "Exception: " taken out.
QString ownText(const std::exception_ptr &error)
{
    // "Exception: Sin red" becomes "Sin red"; a text without the prefix is only trimmed. The 11
    // characters removed below are the prefix with its colon and space.
    QString text = printedText(error);
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text.trimmed();
}

} // namespace

QWidget *SelfRegistrationScreen::buildPhoneInput()
{
    QVBoxLayout *c = nullptr;
    QWidget *view = centeredCard(QStringLiteral("phoneInputView"), &c);
    QWidget *card = c->parentWidget();
    stepHeader(c, QStringLiteral("phone_iphone"), QStringLiteral("Verifica tu teléfono"),
        QStringLiteral("Usaremos Firebase Phone Auth para enviarte un código SMS."));
    c->addSpacing(8);

    c->addWidget(caption(QStringLiteral("País"), card));
    m_country = new QComboBox(card);
    m_country->setObjectName(QStringLiteral("countryField"));
    m_country->setMinimumHeight(40);
    // Filled before the signal is connected. The first item moves the index from -1 to 0, and
    // refreshView would then write to labels and buttons that have not been made yet.
    for (const PhoneCountryOption &option : phoneCountries())
        m_country->addItem(phoneLabel(option), option.isoCode);
    // The typed number stays; it is read against the new country's bounds.
    connect(m_country, &QComboBox::currentIndexChanged, this, [this] { refreshView(); });
    c->addWidget(m_country);

    c->addWidget(caption(QStringLiteral("Número de teléfono"), card));
    m_phone = lineField(QStringLiteral("phoneField"), card);
    m_phone->setMaxLength(14);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Only limits what can be typed: digits, spaces and hyphens. Whether they make a number for
    // the chosen country is decided by buildPhoneE164 when the code is asked for.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\\s-]*")), m_phone));
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { sendPhoneCode(); });
    // Typing rewrites just the two lines that show the number, without a whole refreshView. Both
    // are made after this connection, which is fine because the field does not change while the
    // steps are being built.
    connect(m_phone, &QLineEdit::textChanged, this, [this] {
        m_sendTo->setText(sendToLine(country(), m_phone->text()));
        // Until the digits make a full number, the line on the next step shows the country's label
        // in its place.
        m_phoneLine->setText(
            QStringLiteral("Teléfono: ") + buildPhoneE164(country(), m_phone->text()).value_or(phoneLabel(country())));
    });
    // The dial code sits inside the field, before what is typed.
    m_dialPrefix = new QLabel(m_phone);
    m_dialPrefix->setObjectName(QStringLiteral("dialPrefix"));
    // A click on the dial code goes through to the field below it and places the cursor there.
    m_dialPrefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The filter watches for the field's resizing, so that placeDialPrefix can centre the dial
    // code again.
    m_phone->installEventFilter(this);
    c->addWidget(m_phone);
    m_sendTo = line(QString(), card);
    m_sendTo->setObjectName(QStringLiteral("sendToLine"));
    c->addWidget(m_sendTo);
    // Stays empty until refreshAllowance writes it, which refreshView asks for only while this
    // step is showing.
    m_allowance = line(QString(), card);
    m_allowance->setObjectName(QStringLiteral("allowanceLine"));
    c->addWidget(m_allowance);
    c->addWidget(
        line(QStringLiteral(
                 "En escritorio la verificación se realiza dentro de una ventana segura de la app con reCAPTCHA."),
            card));
    m_sendSms = new BusyButton(
        QStringLiteral("Enviar código SMS"), QStringLiteral("sms"), QStringLiteral("sendSmsButton"), card);
    connect(m_sendSms, &QPushButton::clicked, this, [this] { sendPhoneCode(); });
    c->addWidget(m_sendSms);
    return view;
}

// This step has no field for the code. The person types it in the bridge's window, and the result
// comes back through the onToken callback set in openVerificationWindow.
QWidget *SelfRegistrationScreen::buildPhoneCode()
{
    QVBoxLayout *c = nullptr;
    QWidget *view = centeredCard(QStringLiteral("phoneCodeView"), &c);
    QWidget *card = c->parentWidget();
    m_phoneLine
        = stepHeader(c, QStringLiteral("shield"), QStringLiteral("Completa la verificación en la ventana segura"));
    m_phoneLine->setObjectName(QStringLiteral("phoneLine"));
    c->addWidget(line(QStringLiteral("En Windows, Firebase Phone Auth necesita completar reCAPTCHA y el código SMS "
                                     "dentro de la ventana segura. Cuando termines allí, Marva continuará "
                                     "automáticamente."),
        card));
    // In the palette's highlight, as the theme shows it.
    m_waitRing = new BusyRing(QStringLiteral("waitRing"), QColor(), card, 32);
    c->addWidget(m_waitRing, 0, Qt::AlignHCenter);
    auto *open = new BusyButton(QStringLiteral("Abrir ventana segura"), QStringLiteral("open_in_new"),
        QStringLiteral("openWindowButton"), card);
    // Turns to the session already under way; a new verification is started only from the phone
    // step.
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_deps.bridge)
            m_deps.bridge->showActiveSession();
    });
    c->addWidget(open);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar verificación"), card);
    cancel->setObjectName(QStringLiteral("cancelVerificationButton"));
    cancel->setMinimumHeight(44);
    cancel->setCursor(Qt::PointingHandCursor);
    style_roles::apply(cancel, StyleRole::Outline, QStringLiteral("background: transparent; border-radius: 10px;"));
    connect(cancel, &QPushButton::clicked, this, [this] { cancelVerification(); });
    c->addWidget(cancel);
    return view;
}

// Three checks stand before the window, in this order: the number's format, known at once; the
// service's answer on availability; and the allowance of messages. The first that fails gives its
// message and the step stays.
void SelfRegistrationScreen::sendPhoneCode()
{
    if (m_sendingSms)
        return;
    // The number is built once and handed through the callback, so the window verifies the very
    // number whose availability was checked, even if the field changes in between.
    const std::optional<QString> phone = buildPhoneE164(country(), m_phone->text());
    if (!phone)
        return toastError(phoneFormatError(country()));
    // Busy from the availability check on: one press opens at most one window.
    m_sendingSms = true;
    refreshView();
    launchGuarded(this, checkPhone(service(), *phone), [this, phone = *phone](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            toastError(requestErrorText(outcome.error(), QStringLiteral("No se pudo validar el teléfono.")));
        } else if (const auto refusal = availabilityRefusal(outcome.get())) {
            // The request went well here, but its answer turns the number down.
            toastError(*refusal);
        } else if (const SmsAttemptStatus status = m_limiter->getStatus(); status.blocked) {
            // The allowance is read after the answer has come, so it holds for the moment the
            // window would open. An attempt refused here or earlier uses none of it, as a send is
            // recorded only in onCodeSent.
            toastError(supportWaitMessage(status.wait));
        } else {
            // It shows its own errors and does not throw them on, so the flag below is lowered
            // even when no window could be opened.
            openVerificationWindow(phone);
        }
        m_sendingSms = false;
        refreshView();
    });
}

// Prepares the session, gives the bridge its callbacks and moves to the waiting step. Whatever is
// thrown on the way ends in a single message, with the wizard still at the number.
void SelfRegistrationScreen::openVerificationWindow(const QString &phone)
{
    try {
        const SmsVerificationStartResult start = SmsVerificationService(m_deps.sms).startVerification(phone);
        // A missing address, an empty one and one of blanks all become the empty string, so one
        // test refuses the three.
        const QString url = start.bridgeUrl.value_or(QString()).trimmed();
        if (url.isEmpty())
            throw PlainError(QStringLiteral("No se pudo preparar la verificación SMS para escritorio."));
        if (!m_deps.bridge)
            throw PlainError(QStringLiteral("No se pudo abrir la ventana de verificación."));
        SmsBridgeCallbacks callbacks;
        // A send counts against the allowance even when the wizard has closed.
        callbacks.onCodeSent = [limiter = m_limiter, self = QPointer<SelfRegistrationScreen>(this)] {
            limiter->recordSuccessfulSend();
            if (self)
                self->refreshView();
        };
        // The callbacks can run long after this method has returned. The QPointer becomes null
        // when the screen is destroyed, and the number is held by value, as the reference passed
        // in would no longer be valid.
        callbacks.onToken = [self = QPointer<SelfRegistrationScreen>(this), phone](QString token) {
            return self ? self->completePhoneVerification(std::move(token), phone) : nothingToDo();
        };
        // An error in the page is only shown: the session and the step stay as they are, and the
        // person can go on in the window or cancel.
        callbacks.onPageError = [self = QPointer<SelfRegistrationScreen>(this)](QString message) {
            if (self)
                self->toastError(message);
        };
        // Strict parsing gives an invalid QUrl for a malformed address rather than trying to mend
        // it.
        m_deps.bridge->startVerificationSession(QUrl(url, QUrl::StrictMode), std::move(callbacks));
    } catch (...) {
        toastError(ownText(std::current_exception()));
        return;
    }
    // Reached only when the session has started. It is set before setStep, whose refreshView
    // starts the waiting ring from it.
    m_waitingWindow = true;
    setStep(WizardStep::phoneCode);
    toastSuccess(QStringLiteral("Completa la verificación en la ventana segura. Cuando finalice, la app continuará "
                                "automáticamente."));
}

// Exchanges the window's token for the service's own. The number is the one the session was opened
// for, not what the field holds now. The task is returned so that the caller can wait for the
// confirmation to end.
QCoro::Task<void> SelfRegistrationScreen::completePhoneVerification(QString token, QString phone)
{
    // Not a coroutine of the screen's: the guarded launch delivers only while the screen exists.
    return launchGuarded(this, confirmPhone(service(), token, phone), [this, phone](Outcome<QString> outcome) {
        if (outcome.ok()) {
            // Stored before setStep, as refreshView copies the verified number into m_phoneBox.
            m_verifiedPhone = phone;
            m_phoneToken = outcome.get();
            setStep(WizardStep::captcha);
            toastSuccess(QStringLiteral("Teléfono verificado."));
        } else if (isUnknownOutcome(outcome.error())) {
            // This and the failure below leave the wizard at the waiting step, with its ring
            // stopped by the flag further down. Cancelling leads back to the number.
            toastError(unknown_text::phoneConfirmed);
        } else {
            toastError(requestErrorText(
                outcome.error(), QStringLiteral("No se pudo completar la verificación del teléfono.")));
        }
        // The window has delivered its token, so the waiting is over whether or not the service
        // accepted it.
        m_waitingWindow = false;
        refreshView();
    });
}

// Ends the session before going back, so that the next attempt starts with a new one. The number
// typed before stays in its field.
void SelfRegistrationScreen::cancelVerification()
{
    if (m_deps.bridge)
        m_deps.bridge->disposeActiveSession();
    // Lowered before setStep, so that its refreshView also stops the ring.
    m_waitingWindow = false;
    setStep(WizardStep::phoneInput);
}
