/*
 * Holds the wizard together: it builds the views of all the steps into one stack, shows the one
 * that m_step names and handles going back, the keyboard and the messages. The other methods
 * change the members that hold the state, then call setStep to move or refreshView to redraw, and
 * refreshView derives the widgets' look from those members. All views must exist before the first
 * refreshView, since it writes to widgets of several steps at once. Requests run on a service made
 * for each of them, while the limiter is shared with the callbacks of the verification window,
 * which may outlive the screen.
 */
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
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace registration_parts;
using namespace self_registration;

SelfRegistrationScreen::SelfRegistrationScreen(SelfRegistrationDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("selfRegistration"));
    // The clock is settled first because the limiter and the start time below both use it.
    if (!m_deps.clock)
        m_deps.clock = Clock::system();
    if (!m_deps.publicClient)
        m_deps.publicClient = [] { return ApiClient::createPublic(); };
    // Without preferences the limiter gets a new store made just for it, so it starts with no
    // sends recorded.
    m_limiter = std::make_shared<SmsAttemptLimiterService>(
        m_deps.prefs ? m_deps.prefs : std::make_shared<MemoryPreferences>(), m_deps.clock);
    // Whole seconds since the epoch; the division drops the milliseconds, so 5999 ms becomes 5.
    m_formStartedAt = m_deps.clock->now().toMSecsSinceEpoch() / 1000;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QString(), this);
    m_bar->setBackAction([this] { goBack(); });
    layout->addWidget(m_bar);

    m_steps = new QStackedWidget(this);
    m_steps->setObjectName(QStringLiteral("wizardSteps"));
    // In the order of WizardStep.
    m_steps->addWidget(buildOnboarding());
    m_steps->addWidget(buildEmailInput());
    m_steps->addWidget(buildEmailCode());
    m_steps->addWidget(buildPhoneInput());
    m_steps->addWidget(buildPhoneCode());
    m_steps->addWidget(buildCaptcha());
    m_steps->addWidget(buildForm());
    layout->addWidget(m_steps, 1);

    // Only now that every view is built can these run. showSlide comes before the screen is seen,
    // to give the counter and the next button their first text.
    refreshCaptcha();
    showSlide(0);
    refreshView();
    // The introduction opens on its way forward, not on "Cancelar" or the slides.
    Router::opensOn(m_next);
}

// Ends a verification still under way: with the screen gone, a token from its window would have
// nobody to confirm it.
SelfRegistrationScreen::~SelfRegistrationScreen()
{
    if (m_deps.bridge)
        m_deps.bridge->disposeActiveSession();
}

// --- frame ------------------------------------------------------------------

void SelfRegistrationScreen::setStep(WizardStep step)
{
    // Compared before m_step is overwritten. Setting the step already showing only redraws it:
    // there is no fade, and the focus stays where the person had it.
    const bool changed = step != m_step;
    // The old view, as it looks now, fades out over the new one.
    const QPixmap before = changed && isVisible() ? m_steps->grab() : QPixmap();
    // Must come before refreshView, which picks the page, the title and the app bar's visibility
    // from it.
    m_step = step;
    refreshView();
    if (!before.isNull())
        crossFade(before);
    if (!changed)
        return;
    QWidget *focus = nullptr;
    switch (step) {
    case WizardStep::onboarding:
        focus = m_next;
        break;
    case WizardStep::emailInput:
        focus = m_email;
        break;
    case WizardStep::emailCode:
        focus = m_emailCode;
        break;
    case WizardStep::phoneInput:
        focus = m_phone;
        break;
    case WizardStep::captcha:
        focus = m_answer;
        break;
    case WizardStep::form:
        focus = m_company;
        break;
    case WizardStep::phoneCode:
        // Nothing to type here: the code is entered in the separate window.
        break;
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Steps can follow each other faster than a fade lasts. The earlier cover is then deleted at once,
// and its effect and animation, being its children, go with it, so two pictures never lie on each
// other.
void SelfRegistrationScreen::crossFade(const QPixmap &before)
{
    // A picture of the old view over the new one, fading out: the views
    // themselves are always drawn plainly.
    delete m_fadeCover;
    // On the screen where the old view was: the app bar may appear or go.
    auto *cover = new QLabel(this);
    cover->setObjectName(QStringLiteral("stepFade"));
    // The new view can be clicked from the start, while the picture is still fading over it.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(before);
    cover->setGeometry(m_steps->geometry());
    auto *effect = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", cover);
    fade->setDuration(250);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The cover removes itself when the fade ends, and takes the effect and the animation along.
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    cover->show();
    cover->raise();
    fade->start();
    m_fadeCover = cover;
}

// Draws the state and does not change it, so it can be called at any time and as often as needed.
// Whoever changes a flag, the step or a verified value calls it afterwards.
void SelfRegistrationScreen::refreshView()
{
    // The step's number is used as the page's index, so the enum and the order in which the
    // constructor adds the views must stay the same.
    m_steps->setCurrentIndex(int(m_step));
    m_bar->setVisible(m_step != WizardStep::onboarding);
    m_bar->setTitle(stepTitle(m_step));

    m_sendEmail->setBusy(m_sendingEmail);
    m_verifyEmail->setBusy(m_confirmingEmail);
    m_sendSms->setBusy(m_sendingSms);
    m_submit->setBusy(m_submitting);
    m_waitRing->setRunning(m_waitingWindow);

    m_codeAddress->setText(QStringLiteral("Correo: ") + m_email->text().trimmed());
    const PhoneCountryOption &c = country();
    // The text goes in before placeDialPrefix, which measures the label to make room for it.
    m_dialPrefix->setText(c.dialCode + QLatin1Char(' '));
    placeDialPrefix();
    m_phone->setPlaceholderText(c.example);
    m_sendTo->setText(sendToLine(c, m_phone->text()));
    m_phoneLine->setText(QStringLiteral("Teléfono: ") + buildPhoneE164(c, m_phone->text()).value_or(phoneLabel(c)));
    m_emailBox->setText(m_verifiedEmail);
    m_phoneBox->setText(m_verifiedPhone);
    if (m_step == WizardStep::phoneInput)
        refreshAllowance();
}

// Asks the limiter anew each time, because the wait and the sends left depend on the clock and on
// what has been recorded since.
void SelfRegistrationScreen::refreshAllowance()
{
    const SmsAttemptStatus status = m_limiter->getStatus();
    m_allowance->setText(status.blocked ? supportWaitMessage(status.wait) : remainingSendsText(status.remaining));
    style_roles::apply(m_allowance, status.blocked ? StyleRole::Danger : StyleRole::Muted);
    m_allowance->setProperty("blocked", status.blocked);
}

// Centres the dial code in the field's height and pushes the typed text past it. In a field 40
// high a label of 20 sits at 10; a label 30 wide gives a left margin of 36.
void SelfRegistrationScreen::placeDialPrefix()
{
    m_dialPrefix->adjustSize();
    m_dialPrefix->move(10, (m_phone->height() - m_dialPrefix->height()) / 2);
    m_phone->setTextMargins(m_dialPrefix->width() + 6, 0, 0, 0);
}

// The combo box was filled in the order of phoneCountries, so its index serves for both. No combo
// box yet, no selection (-1) or an index past the end all give the first country.
const PhoneCountryOption &SelfRegistrationScreen::country() const
{
    const int index = m_country ? m_country->currentIndex() : 0;
    return phoneCountries().at(index >= 0 && index < phoneCountries().size() ? index : 0);
}

// backFrom decides where each step leads back to and what must be undone; with no step to return
// to, the wizard is left. The undoing comes before setStep, so the view that appears already shows
// the new state.
void SelfRegistrationScreen::goBack()
{
    const BackMove move = backFrom(m_step);
    if (!move.to)
        return leaveToLogin();
    if (move.closesWindow) {
        if (m_deps.bridge)
            m_deps.bridge->disposeActiveSession();
        m_waitingWindow = false;
    }
    if (move.newCaptcha)
        refreshCaptcha();
    setStep(*move.to);
}

// A finished registration is tested first, so back is not even tried then and go opens the login
// directly.
void SelfRegistrationScreen::leaveToLogin(bool registered)
{
    if (!m_deps.router)
        return;
    // A new company's id is read by a login made afresh; otherwise the login
    // below, when there is one, comes back as it was left.
    if (registered || !m_deps.router->back(route_locations::login))
        m_deps.router->go(route_locations::login);
}

void SelfRegistrationScreen::keyPressEvent(QKeyEvent *event)
{
    // The wizard's own way back, before the router's (which would leave it).
    const bool back
        = event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    // In the introduction the key is not taken here. It falls through to QWidget, which ignores
    // it, and so it travels on to the parent.
    if (back && m_step != WizardStep::onboarding) {
        goBack();
        event->accept();
        return;
    }
    if (turnSlide(event))
        return;
    QWidget::keyPressEvent(event);
}

// Returns true when the key was used, so that neither caller handles it again. Only an arrow
// without modifiers counts, which leaves Alt and Left to the way back.
bool SelfRegistrationScreen::turnSlide(QKeyEvent *event)
{
    if (m_step != WizardStep::onboarding || event->modifiers() != Qt::NoModifier
        || (event->key() != Qt::Key_Right && event->key() != Qt::Key_Left))
        return false;
    m_pager->setCurrentIndex(m_slide + (event->key() == Qt::Key_Right ? 1 : -1));
    event->accept();
    return true;
}

// Sees the events of the introduction's buttons and of the phone field before they do. The phone
// field is left out of the arrows, which move its cursor.
bool SelfRegistrationScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The introduction's buttons would move the focus with the arrows: there
    // the arrows turn the pages.
    if (event->type() == QEvent::KeyPress && watched != m_phone && turnSlide(static_cast<QKeyEvent *>(event)))
        return true;
    // Not reported as handled: the field still has to process its own resizing.
    if (event->type() == QEvent::Resize && watched == m_phone)
        placeDialPrefix();
    return QWidget::eventFilter(watched, event);
}

void SelfRegistrationScreen::toastError(const QString &text)
{
    ToastService::show(this, text, ToastKind::Error);
}

void SelfRegistrationScreen::toastSuccess(const QString &text)
{
    ToastService::show(this, text, ToastKind::Success);
}

// Each call makes a new service on a new client. The shared pointer passes into the request's
// coroutine, which keeps the service alive until it ends, even if the screen closes first.
std::shared_ptr<SelfRegistrationService> SelfRegistrationScreen::service() const
{
    return std::make_shared<SelfRegistrationService>(m_deps.publicClient());
}
