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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace registration_parts;
using namespace self_registration;

namespace {

// The requests, each holding its service: the screen may close while they run.
QCoro::Task<void> sendEmailCode(std::shared_ptr<SelfRegistrationService> service, QString address)
{
    co_await service->sendEmailOtp(address);
}

QCoro::Task<QString> confirmEmailCode(std::shared_ptr<SelfRegistrationService> service, QString code, QString address)
{
    co_return co_await service->confirmEmailOtp(code, address);
}

QCoro::Task<Json> checkPhone(std::shared_ptr<SelfRegistrationService> service, QString phone)
{
    co_return co_await service->checkPhoneAvailability(phone);
}

QCoro::Task<QString> confirmPhone(std::shared_ptr<SelfRegistrationService> service, QString token, QString phone)
{
    co_return co_await service->confirmFirebasePhone(token, phone);
}

// The company's domain is kept even when the wizard has closed meanwhile:
// the company exists now and the login needs its id.
QCoro::Task<Json> registerCompany(std::shared_ptr<SelfRegistrationService> service, RegisterCompanyRequest request,
    std::shared_ptr<Preferences> prefs)
{
    const Json reply = co_await service->registerCompany(request);
    const QString domain = tenantDomainOf(reply);
    if (!domain.isEmpty() && prefs)
        prefs->setString(session_keys::tenantId, domain);
    co_return reply;
}

QCoro::Task<void> nothingToDo()
{
    co_return;
}

// The failure's own text, its first "Exception: " taken out.
QString ownText(const std::exception_ptr &error)
{
    QString text = printedText(error);
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text.trimmed();
}

// A flat button in the page's secondary ink.
QPushButton *textButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    style_roles::apply(
        button, StyleRole::Muted, QStringLiteral("background: transparent; border: none; padding: 8px 12px;"));
    return button;
}

QLabel *readOnlyBox(const QString &name, QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setObjectName(name);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setMinimumHeight(40);
    style_roles::apply(box, StyleRole::Outline, QStringLiteral("border-radius: 6px; padding: 8px;"));
    box->setBackgroundRole(QPalette::AlternateBase);
    box->setAutoFillBackground(true);
    return box;
}

} // namespace

SelfRegistrationScreen::SelfRegistrationScreen(SelfRegistrationDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("selfRegistration"));
    if (!m_deps.clock)
        m_deps.clock = Clock::system();
    if (!m_deps.publicClient)
        m_deps.publicClient = [] { return ApiClient::createPublic(); };
    m_limiter = std::make_shared<SmsAttemptLimiterService>(
        m_deps.prefs ? m_deps.prefs : std::make_shared<MemoryPreferences>(), m_deps.clock);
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

    refreshCaptcha();
    showSlide(0);
    refreshView();
}

SelfRegistrationScreen::~SelfRegistrationScreen()
{
    if (m_deps.bridge)
        m_deps.bridge->disposeActiveSession();
}

// --- frame ------------------------------------------------------------------

void SelfRegistrationScreen::setStep(WizardStep step)
{
    const bool changed = step != m_step;
    // The old view, as it looks now, fades out over the new one.
    const QPixmap before = changed && isVisible() ? m_steps->grab() : QPixmap();
    m_step = step;
    refreshView();
    if (!before.isNull())
        crossFade(before);
    if (!changed)
        return;
    QWidget *focus = nullptr;
    switch (step) {
    case WizardStep::onboarding:
        focus = m_pager;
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
        break;
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void SelfRegistrationScreen::crossFade(const QPixmap &before)
{
    // A picture of the old view over the new one, fading out: the views
    // themselves are always drawn plainly.
    delete m_fadeCover;
    // On the screen where the old view was: the app bar may appear or go.
    auto *cover = new QLabel(this);
    cover->setObjectName(QStringLiteral("stepFade"));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(before);
    cover->setGeometry(m_steps->geometry());
    auto *effect = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", cover);
    fade->setDuration(250);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    cover->show();
    cover->raise();
    fade->start();
    m_fadeCover = cover;
}

void SelfRegistrationScreen::refreshView()
{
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
    m_dialPrefix->setText(c.dialCode + QLatin1Char(' '));
    placeDialPrefix();
    m_phone->setPlaceholderText(c.example);
    m_sendTo->setText(QStringLiteral("Se enviará a ") + phoneExample(c));
    m_phoneLine->setText(QStringLiteral("Teléfono: ") + buildPhoneE164(c, m_phone->text()).value_or(phoneLabel(c)));
    m_emailBox->setText(m_verifiedEmail);
    m_phoneBox->setText(m_verifiedPhone);
    if (m_step == WizardStep::phoneInput)
        refreshAllowance();
}

void SelfRegistrationScreen::refreshAllowance()
{
    const SmsAttemptStatus status = m_limiter->getStatus();
    m_allowance->setText(status.blocked ? supportWaitMessage(status.wait) : remainingSendsText(status.remaining));
    style_roles::apply(m_allowance, status.blocked ? StyleRole::Danger : StyleRole::Muted);
    m_allowance->setProperty("blocked", status.blocked);
}

void SelfRegistrationScreen::placeDialPrefix()
{
    m_dialPrefix->adjustSize();
    m_dialPrefix->move(10, (m_phone->height() - m_dialPrefix->height()) / 2);
    m_phone->setTextMargins(m_dialPrefix->width() + 6, 0, 0, 0);
}

const PhoneCountryOption &SelfRegistrationScreen::country() const
{
    const int index = m_country ? m_country->currentIndex() : 0;
    return phoneCountries().at(index >= 0 && index < phoneCountries().size() ? index : 0);
}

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
    if (back && m_step != WizardStep::onboarding) {
        goBack();
        event->accept();
        return;
    }
    if (turnSlide(event))
        return;
    QWidget::keyPressEvent(event);
}

bool SelfRegistrationScreen::turnSlide(QKeyEvent *event)
{
    if (m_step != WizardStep::onboarding || event->modifiers() != Qt::NoModifier
        || (event->key() != Qt::Key_Right && event->key() != Qt::Key_Left))
        return false;
    m_pager->setCurrentIndex(m_slide + (event->key() == Qt::Key_Right ? 1 : -1));
    event->accept();
    return true;
}

bool SelfRegistrationScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The introduction's buttons would move the focus with the arrows: there
    // the arrows turn the pages.
    if (event->type() == QEvent::KeyPress && watched != m_phone && turnSlide(static_cast<QKeyEvent *>(event)))
        return true;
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

std::shared_ptr<SelfRegistrationService> SelfRegistrationScreen::service() const
{
    return std::make_shared<SelfRegistrationService>(m_deps.publicClient());
}

// --- introduction -------------------------------------------------------------

QWidget *SelfRegistrationScreen::buildOnboarding()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("onboardingView"));
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 12, 16, 20);

    auto *top = new QHBoxLayout;
    QPushButton *cancel = textButton(QStringLiteral("Cancelar"), QStringLiteral("cancelButton"), view);
    connect(cancel, &QPushButton::clicked, this, [this] { leaveToLogin(); });
    top->addWidget(cancel);
    top->addStretch(1);
    m_counter = new QLabel(view);
    m_counter->setObjectName(QStringLiteral("slideCounter"));
    style_roles::apply(m_counter, StyleRole::Muted);
    top->addWidget(m_counter);
    layout->addLayout(top);

    // A fifth of the width turns a slide, which slides over 280 ms, easing
    // out; with the focus the arrows turn them too.
    SwipePager::Options slides;
    slides.arrowKeys = true;
    m_pager = new SwipePager(slides, view);
    m_pager->setObjectName(QStringLiteral("slidePager"));
    // A slide's own colour as ink on the page: a light tone of it in the
    // dark theme, where the colour itself would be too dim.
    const bool dark = style_roles::isDark(view->palette());
    for (const OnboardingSlide &slide : onboardingSlides()) {
        const QColor ink = dark ? theme::mix(slide.color, Qt::white, 0.35) : slide.color;
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addStretch(1);
        auto *circle = new QLabel;
        circle->setFixedSize(132, 132);
        circle->setAlignment(Qt::AlignCenter);
        circle->setPixmap(material_icons::icon(slide.icon, ink, 64).pixmap(64, 64));
        circle->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 31); border-radius: 66px;")
                                  .arg(slide.color.red())
                                  .arg(slide.color.green())
                                  .arg(slide.color.blue()));
        column->addWidget(circle, 0, Qt::AlignHCenter);
        column->addSpacing(20);
        auto *texts = new QWidget;
        texts->setMaximumWidth(560);
        auto *textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(8, 0, 8, 0);
        textColumn->setSpacing(8);
        const auto centred = [textColumn](const QString &text, const QFont &font) {
            auto *label = new QLabel(text);
            label->setFont(font);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignCenter);
            textColumn->addWidget(label);
            return label;
        };
        centred(slide.title, theme::appFont(26, QFont::Bold));
        QLabel *subtitle = centred(slide.subtitle, theme::appFont(17, QFont::DemiBold));
        QPalette subtitleInk = subtitle->palette();
        subtitleInk.setColor(QPalette::WindowText, ink);
        subtitle->setPalette(subtitleInk);
        style_roles::apply(centred(slide.text, theme::appFont(15)), StyleRole::Muted);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(texts, 100);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        m_pager->addPage(page);
    }
    connect(m_pager, &SwipePager::currentChanged, this, [this](int index) { showSlide(index); });
    layout->addWidget(m_pager, 1);

    m_next = new QPushButton(view);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setMinimumHeight(48);
    m_next->setFont(theme::appFont(16, QFont::DemiBold));
    m_next->setCursor(Qt::PointingHandCursor);
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_slide + 1 < m_pager->count())
            m_pager->setCurrentIndex(m_slide + 1);
        else
            setStep(WizardStep::emailInput);
    });
    m_next->setMaximumWidth(480);
    auto *nextRow = new QHBoxLayout;
    nextRow->addStretch(1);
    nextRow->addWidget(m_next, 100);
    nextRow->addStretch(1);
    layout->addLayout(nextRow);
    m_skip = textButton(QStringLiteral("Saltar introducción"), QStringLiteral("skipButton"), view);
    connect(m_skip, &QPushButton::clicked, this, [this] { setStep(WizardStep::emailInput); });
    // The last page has none, and its button stays where it was.
    QSizePolicy keepPlace = m_skip->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_skip->setSizePolicy(keepPlace);
    layout->addWidget(m_skip, 0, Qt::AlignHCenter);
    for (QWidget *button :
        { static_cast<QWidget *>(cancel), static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_skip) })
        button->installEventFilter(this);
    return view;
}

void SelfRegistrationScreen::showSlide(int index)
{
    m_slide = index;
    const int count = m_pager->count();
    m_counter->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    const bool last = index + 1 >= count;
    m_next->setText(last ? QStringLiteral("Comenzar registro") : QStringLiteral("Siguiente"));
    const QColor color = onboardingSlides().at(index).color;
    // White on the darker colours, dark text where white would not read (amber, green).
    const auto luminance = [](const QColor &c) {
        const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const bool whiteReads = 1.05 / (luminance(color) + 0.05) >= 3.0;
    m_next->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
            .arg(color.name(), whiteReads ? QStringLiteral("white") : QStringLiteral("#1F1B2E")));
    m_skip->setVisible(!last);
}

// --- e-mail -------------------------------------------------------------------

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
    m_codeAddress = stepHeader(c, QStringLiteral("drafts"), QStringLiteral("Ingresa el código de correo"));
    m_codeAddress->setObjectName(QStringLiteral("codeAddress"));
    c->addSpacing(8);
    c->addWidget(caption(QStringLiteral("Código de 6 dígitos"), card));
    m_emailCode = lineField(QStringLiteral("emailCodeField"), card);
    m_emailCode->setAlignment(Qt::AlignCenter);
    m_emailCode->setMaxLength(6);
    m_emailCode->setInputMethodHints(Qt::ImhDigitsOnly);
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

void SelfRegistrationScreen::sendEmailOtp()
{
    if (m_sendingEmail)
        return;
    if (const auto error = emailError(m_email->text()))
        return toastError(*error);
    const QString address = normalizedEmail(m_email->text());
    m_sendingEmail = true;
    refreshView();
    launchGuarded(this, sendEmailCode(service(), address), [this, address](Outcome<void> outcome) {
        if (outcome.ok()) {
            setStep(WizardStep::emailCode);
            toastSuccess(QStringLiteral("Código enviado a ") + address + QStringLiteral(". Revisa tu bandeja."));
        } else if (isUnknownOutcome(outcome.error())) {
            toastError(unknown_text::emailSent);
        } else {
            toastError(requestErrorText(outcome.error(), QStringLiteral("No se pudo enviar el correo.")));
        }
        m_sendingEmail = false;
        refreshView();
    });
}

void SelfRegistrationScreen::confirmEmailOtp()
{
    if (m_confirmingEmail)
        return;
    const QString address = normalizedEmail(m_email->text());
    const QString code = m_emailCode->text().trimmed();
    if (const auto error = emailCodeError(code))
        return toastError(*error);
    m_confirmingEmail = true;
    refreshView();
    launchGuarded(this, confirmEmailCode(service(), code, address), [this, address](Outcome<QString> outcome) {
        if (outcome.ok()) {
            m_verifiedEmail = address;
            m_emailToken = outcome.get();
            setStep(WizardStep::phoneInput);
            toastSuccess(QStringLiteral("Correo verificado."));
        } else if (isUnknownOutcome(outcome.error())) {
            toastError(unknown_text::emailConfirmed);
        } else {
            toastError(requestErrorText(outcome.error(), QStringLiteral("Código incorrecto o expirado.")));
        }
        m_confirmingEmail = false;
        refreshView();
    });
}

// --- phone --------------------------------------------------------------------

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
    for (const PhoneCountryOption &option : phoneCountries())
        m_country->addItem(phoneLabel(option), option.isoCode);
    // The typed number stays; it is read against the new country's bounds.
    connect(m_country, &QComboBox::currentIndexChanged, this, [this] { refreshView(); });
    c->addWidget(m_country);

    c->addWidget(caption(QStringLiteral("Número de teléfono"), card));
    m_phone = lineField(QStringLiteral("phoneField"), card);
    m_phone->setMaxLength(14);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\\s-]*")), m_phone));
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { sendPhoneCode(); });
    connect(m_phone, &QLineEdit::textChanged, this, [this] {
        m_phoneLine->setText(
            QStringLiteral("Teléfono: ") + buildPhoneE164(country(), m_phone->text()).value_or(phoneLabel(country())));
    });
    // The dial code sits inside the field, before what is typed.
    m_dialPrefix = new QLabel(m_phone);
    m_dialPrefix->setObjectName(QStringLiteral("dialPrefix"));
    m_dialPrefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_phone->installEventFilter(this);
    c->addWidget(m_phone);
    m_sendTo = line(QString(), card);
    m_sendTo->setObjectName(QStringLiteral("sendToLine"));
    c->addWidget(m_sendTo);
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

void SelfRegistrationScreen::sendPhoneCode()
{
    if (m_sendingSms)
        return;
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
            toastError(*refusal);
        } else if (const SmsAttemptStatus status = m_limiter->getStatus(); status.blocked) {
            toastError(supportWaitMessage(status.wait));
        } else {
            openVerificationWindow(phone);
        }
        m_sendingSms = false;
        refreshView();
    });
}

void SelfRegistrationScreen::openVerificationWindow(const QString &phone)
{
    try {
        const SmsVerificationStartResult start = SmsVerificationService(m_deps.sms).startVerification(phone);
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
        callbacks.onToken = [self = QPointer<SelfRegistrationScreen>(this), phone](QString token) {
            return self ? self->completePhoneVerification(std::move(token), phone) : nothingToDo();
        };
        callbacks.onPageError = [self = QPointer<SelfRegistrationScreen>(this)](QString message) {
            if (self)
                self->toastError(message);
        };
        m_deps.bridge->startVerificationSession(QUrl(url, QUrl::StrictMode), std::move(callbacks));
    } catch (...) {
        toastError(ownText(std::current_exception()));
        return;
    }
    m_waitingWindow = true;
    setStep(WizardStep::phoneCode);
    toastSuccess(QStringLiteral("Completa la verificación en la ventana segura. Cuando finalice, la app continuará "
                                "automáticamente."));
}

QCoro::Task<void> SelfRegistrationScreen::completePhoneVerification(QString token, QString phone)
{
    // Not a coroutine of the screen's: the guarded launch delivers only while the screen exists.
    return launchGuarded(this, confirmPhone(service(), token, phone), [this, phone](Outcome<QString> outcome) {
        if (outcome.ok()) {
            m_verifiedPhone = phone;
            m_phoneToken = outcome.get();
            setStep(WizardStep::captcha);
            toastSuccess(QStringLiteral("Teléfono verificado."));
        } else if (isUnknownOutcome(outcome.error())) {
            toastError(unknown_text::phoneConfirmed);
        } else {
            toastError(requestErrorText(
                outcome.error(), QStringLiteral("No se pudo completar la verificación del teléfono.")));
        }
        m_waitingWindow = false;
        refreshView();
    });
}

void SelfRegistrationScreen::cancelVerification()
{
    if (m_deps.bridge)
        m_deps.bridge->disposeActiveSession();
    m_waitingWindow = false;
    setStep(WizardStep::phoneInput);
}

// --- anti-bot question ----------------------------------------------------------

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
    switch (checkCaptcha(m_answer->text(), m_captchaA, m_captchaB)) {
    case CaptchaVerdict::empty:
        return toastError(QStringLiteral("Ingresa la respuesta."));
    case CaptchaVerdict::wrong:
        toastError(QStringLiteral("Respuesta incorrecta. Intenta de nuevo."));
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

void SelfRegistrationScreen::submit()
{
    if (m_submitting)
        return;
    const std::optional<QString> companyError = nameError(m_company->text());
    const std::optional<QString> adminError = nameError(m_admin->text());
    const std::optional<QString> passwordProblem = passwordError(m_password->text());
    setFieldError(m_companyError, companyError.value_or(QString()));
    setFieldError(m_adminError, adminError.value_or(QString()));
    setFieldError(m_passwordError, passwordProblem.value_or(QString()));
    if (companyError || adminError || passwordProblem) {
        (companyError ? m_company : adminError ? m_admin : m_password)->setFocus(Qt::OtherFocusReason);
        return;
    }
    RegistrationInput input;
    input.companyName = m_company->text();
    input.adminName = m_admin->text();
    input.password = m_password->text();
    input.verifiedEmail = m_verifiedEmail;
    input.emailToken = m_emailToken;
    input.verifiedPhone = m_verifiedPhone;
    input.phoneToken = m_phoneToken;
    input.formStartedAt = m_formStartedAt;
    m_submitting = true;
    refreshView();
    launchGuarded(
        this, registerCompany(service(), registrationRequest(input), m_deps.prefs), [this](Outcome<Json> outcome) {
            m_submitting = false;
            refreshView();
            if (outcome.ok()) {
                toastSuccess(registrationSuccessText(outcome.get()));
                return leaveToLogin(true);
            }
            if (isUnknownOutcome(outcome.error()))
                return toastError(unknown_text::registered);
            // The backend's words on a field go under it as well.
            const FieldErrors errors = fieldErrors(outcome.error());
            setFieldError(m_companyError, fieldErrorOf(errors, QStringLiteral("company_name")));
            setFieldError(m_adminError, fieldErrorOf(errors, QStringLiteral("admin_name")));
            setFieldError(m_passwordError, fieldErrorOf(errors, QStringLiteral("admin_password")));
            toastError(requestErrorText(outcome.error(), QStringLiteral("No se pudo registrar la empresa.")));
        });
}
