// A new company signs itself up ("/registro-empresa", outside the window
// shell and without a session): an introduction, the administrator's e-mail
// proved by a 6-digit code, the phone proved by SMS in a separate web-view
// window, an anti-bot question and the company form. The backend's public
// registration creates the company and names its domain, which is kept as
// the preference "tenant_id" for the login.
#pragma once

#include "core/guarded_launch.h"
#include "screens/registro/self_registration_state.h"
#include "services/sms_verification_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ApiClient;
class AppBar;
class BusyButton;
class BusyRing;
class Clock;
class DesktopSmsBridgeService;
class Preferences;
class QComboBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QStackedWidget;
class Router;
class SelfRegistrationService;
class SwipePager;
class SmsAttemptLimiterService;

struct SelfRegistrationDeps {
    Router *router = nullptr;
    std::shared_ptr<Preferences> prefs;
    // A new public client per request (ApiClient::createPublic by default).
    std::function<std::shared_ptr<ApiClient>()> publicClient;
    std::shared_ptr<DesktopSmsBridgeService> bridge;
    SmsVerificationSettings sms;
    std::shared_ptr<Clock> clock; // the system's by default
};

class SelfRegistrationScreen : public QWidget {
    Q_OBJECT
public:
    explicit SelfRegistrationScreen(SelfRegistrationDeps deps, QWidget *parent = nullptr);
    // Closes any verification window, without waiting.
    ~SelfRegistrationScreen() override;

    WizardStep step() const { return m_step; }
    int slideIndex() const { return m_slide; }
    int captchaA() const { return m_captchaA; }
    int captchaB() const { return m_captchaB; }
    qint64 formStartedAt() const { return m_formStartedAt; }
    bool isWaitingForWindow() const { return m_waitingWindow; }
    QString verifiedEmail() const { return m_verifiedEmail; }
    QString verifiedPhone() const { return m_verifiedPhone; }
    AppBar *appBar() const { return m_bar; }

    // The app bar's back button.
    void goBack();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildOnboarding();
    QWidget *buildEmailInput();
    QWidget *buildEmailCode();
    QWidget *buildPhoneInput();
    QWidget *buildPhoneCode();
    QWidget *buildCaptcha();
    QWidget *buildForm();

    void setStep(WizardStep step);
    void showSlide(int index);
    bool turnSlide(QKeyEvent *event);
    void leaveToLogin(bool registered = false);
    void crossFade(const QPixmap &before);
    void refreshView();
    void refreshAllowance();
    void placeDialPrefix();
    void refreshCaptcha();
    const PhoneCountryOption &country() const;

    void sendEmailOtp();
    void confirmEmailOtp();
    void sendPhoneCode();
    void openVerificationWindow(const QString &phone);
    QCoro::Task<void> completePhoneVerification(QString token, QString phone);
    void cancelVerification();
    void validateCaptcha();
    void submit();

    void toastError(const QString &text);
    void toastSuccess(const QString &text);
    std::shared_ptr<SelfRegistrationService> service() const;

    SelfRegistrationDeps m_deps;
    std::shared_ptr<SmsAttemptLimiterService> m_limiter;

    WizardStep m_step = WizardStep::onboarding;
    int m_slide = 0;
    bool m_sendingEmail = false;
    bool m_confirmingEmail = false;
    bool m_sendingSms = false;
    bool m_waitingWindow = false;
    bool m_submitting = false;
    QString m_verifiedEmail;
    QString m_emailToken;
    QString m_verifiedPhone;
    QString m_phoneToken;
    int m_captchaA = 1;
    int m_captchaB = 1;
    qint64 m_formStartedAt = 0;

    AppBar *m_bar = nullptr;
    QStackedWidget *m_steps = nullptr;
    QPointer<QWidget> m_fadeCover;

    SwipePager *m_pager = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_skip = nullptr;

    QLineEdit *m_email = nullptr;
    BusyButton *m_sendEmail = nullptr;
    QLabel *m_codeAddress = nullptr;
    QLineEdit *m_emailCode = nullptr;
    BusyButton *m_verifyEmail = nullptr;

    QComboBox *m_country = nullptr;
    QLabel *m_dialPrefix = nullptr;
    QLineEdit *m_phone = nullptr;
    QLabel *m_sendTo = nullptr;
    QLabel *m_allowance = nullptr;
    BusyButton *m_sendSms = nullptr;
    QLabel *m_phoneLine = nullptr;
    BusyRing *m_waitRing = nullptr;

    QLabel *m_question = nullptr;
    QLineEdit *m_answer = nullptr;

    QLabel *m_emailBox = nullptr;
    QLabel *m_phoneBox = nullptr;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_admin = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_companyError = nullptr;
    QLabel *m_adminError = nullptr;
    QLabel *m_passwordError = nullptr;
    BusyButton *m_submit = nullptr;
};
