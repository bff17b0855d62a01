// The sign-in screen ("/login"), shown outside the window shell: the
// company's tenant id, user name and password; after a successful sign-in it
// synchronises the theme colours, greets the user and goes to "/".
#pragma once

#include "core/guarded_launch.h"
#include "core/preferences.h"
#include "screens/login/sign_in_attempt.h"
#include "ui/navigator.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class AuthService;
class QLabel;
class QLineEdit;
class QPushButton;
class ThemeNotifier;
class TenantDialog;
class BusyRing;

// How a sign-in ended, and its failure when it failed.
struct SignInResult {
    SignInAttempt::Outcome outcome = SignInAttempt::Outcome::Failed;
    std::exception_ptr error;
    bool themeSynced = false; // the theme colours were asked for after it
};

namespace login_navigation {
// In the extra value of the way home after a sign-in: true when the sign-in
// has just synchronised the theme, so the home screen need not ask again.
inline const QString themeSynced = QStringLiteral("themeSynced");
}

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultSignInLimit { 30000 };

    LoginScreen(AuthService *session, Navigator nav, ThemeNotifier *theme, std::shared_ptr<Preferences> prefs,
        QWidget *parent = nullptr);
    ~LoginScreen() override;

    // How long a sign-in may take before the screen gives up on it.
    void setSignInLimit(std::chrono::milliseconds limit) { m_signInLimit = limit; }

    bool isLoading() const { return m_loading; }
    // The tenant shown on the card; none until one is stored.
    const std::optional<QString> &tenantLabel() const { return m_tenantLabel; }
    QString tenantText() const { return m_tenantText; }
    // The tenant dialog while it is open.
    QWidget *tenantDialog() const;

    void openTenantDialog();
    // Saves the tenant dialog's text; the dialog closes when it was saved.
    void saveTenant();
    // Checks the form and the tenant and starts the sign-in; the screen shows
    // its outcome while it is open.
    void submitLogin();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finishSignIn(Outcome<SignInResult> &done);
    void checkTenant();
    bool validateForm();
    void setLoading(bool loading);
    void showTenantLine();
    void placeFloatingButton();
    // The keyboard goes back to the first field, not to the page around it.
    void closeTenantDialog();

    AuthService *m_session;
    Navigator m_nav;
    QPointer<ThemeNotifier> m_theme;
    std::shared_ptr<Preferences> m_prefs;
    std::chrono::milliseconds m_signInLimit = defaultSignInLimit;

    QString m_tenantText;
    std::optional<QString> m_tenantLabel;
    bool m_loading = false;

    QLineEdit *m_userField = nullptr;
    QLabel *m_userError = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QLabel *m_passwordError = nullptr;
    QPushButton *m_submitButton = nullptr;
    BusyRing *m_busy = nullptr;
    QLabel *m_tenantLine = nullptr;
    QPushButton *m_tenantButton = nullptr;
    QPointer<TenantDialog> m_dialog;
};
