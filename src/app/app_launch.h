// The second half of the program's entry: the objects that live for the
// whole run besides the session (theme, notification inbox, push service),
// offered to the whole interface, the route table with its real pages, and
// the main window around the router's page stack.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class AuthService;
class MobilePushNotificationService;
class MyApp;
class NtfyNotificationService;
class Preferences;
class QApplication;
class QMainWindow;
class ThemeController;
class ThemeNotifier;
class UrlOpener;
class WebViewPlatform;

struct LaunchOptions {
    // The desktop's own handler unless given.
    std::shared_ptr<UrlOpener> urlOpener;
    // Where the phone-verification windows come from; the browser module,
    // loaded on first use, unless given.
    std::shared_ptr<WebViewPlatform> webViews;
    // Where the launch's diagnostics go; stderr unless given.
    std::function<void(const QString &)> console;
    // Show the window (tests may keep it hidden and grab it).
    bool showWindow = true;
    // Navigate to "/" once the window is up.
    bool startNavigation = true;
    // A page to open once, as soon as someone is signed in (the start page
    // or the first page after the login), e.g. "/ventas/factura/1".
    QString openWhenSignedIn;
};

// Everything the launch made; destroying it closes the window and ends the
// run-wide objects in the reverse order of their making.
class LaunchedApplication {
public:
    LaunchedApplication();
    ~LaunchedApplication();
    LaunchedApplication(const LaunchedApplication &) = delete;
    LaunchedApplication &operator=(const LaunchedApplication &) = delete;

    ThemeNotifier *theme() const { return m_theme.get(); }
    NtfyNotificationService *inbox() const { return m_inbox.get(); }
    MobilePushNotificationService *push() const { return m_push.get(); }
    MyApp *myApp() const { return m_myApp.get(); }
    QMainWindow *window() const { return m_window.get(); }

private:
    friend std::unique_ptr<LaunchedApplication> buildApplication(
        QApplication &, AuthService *, std::shared_ptr<Preferences>, LaunchOptions);
    std::unique_ptr<ThemeNotifier> m_theme;
    std::unique_ptr<NtfyNotificationService> m_inbox;
    std::unique_ptr<MobilePushNotificationService> m_push;
    std::unique_ptr<ThemeController> m_themeController;
    std::unique_ptr<MyApp> m_myApp;
    std::unique_ptr<QMainWindow> m_window;
};

// Makes the run-wide objects and the main window without entering the event
// loop; the session has been restored by start-up already.
std::unique_ptr<LaunchedApplication> buildApplication(
    QApplication &app, AuthService *session, std::shared_ptr<Preferences> prefs, LaunchOptions options = {});

// buildApplication, then the event loop; returns app.exec()'s result.
int launchApplication(
    QApplication &app, AuthService *session, std::shared_ptr<Preferences> prefs, LaunchOptions options = {});
