// The phone check of self-registration in a web-view window: the hosted
// verification page sends the SMS and checks its code, and hands back the
// ID token of the verified phone, which this bridge takes from the page's
// messages or, failing those, by reading the page every 900 ms. One session
// at a time: a session owns its window, its message listener and its poll,
// and ends exactly once.
#pragma once

#include "core/repeating_timer.h"
#include "core/web_view_window.h"
#include "data/json.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// What a session tells its caller.
struct SmsBridgeCallbacks {
    // The page sent the SMS; at most once per session.
    std::function<void()> onCodeSent;
    // The page produced the ID token; awaited, and the session ends once it
    // has finished without failing.
    std::function<QCoro::Task<void>(QString token)> onToken;
    // The page failed before any SMS was sent; the window has been closed.
    // The text is the page's "message", or a sentence of ours without one.
    std::function<void(QString message)> onPageError;
};

class DesktopSmsBridgeSession : public std::enable_shared_from_this<DesktopSmsBridgeSession> {
public:
    DesktopSmsBridgeSession(std::unique_ptr<WebViewWindow> window, std::unique_ptr<RepeatingTimer> timer,
        SmsBridgeCallbacks callbacks, std::function<void(const DesktopSmsBridgeSession *)> onClosed);
    ~DesktopSmsBridgeSession();

    // Listens to the page, loads it, starts polling and shows the window;
    // the page's origin is the only one whose messages and contents count.
    void launch(const QUrl &url);
    void show();
    // Ends the session once: no more polls or messages, the window closed
    // unless it closed itself, and the service told.
    void dispose(bool closeWindow = true);
    bool isEnded() const { return m_ended; }

    void handleMessage(const QString &text);
    // Hands the token to the caller once. A token whose delivery failed is
    // never delivered again, whichever way it comes back.
    static QCoro::Task<void> completeWithToken(std::shared_ptr<DesktopSmsBridgeSession> session, QString token);
    static QCoro::Task<void> pollForToken(std::shared_ptr<DesktopSmsBridgeSession> session);

private:
    void startTokenPolling();
    bool fromPage() const;

    std::unique_ptr<WebViewWindow> m_window;
    std::unique_ptr<RepeatingTimer> m_timer;
    SmsBridgeCallbacks m_callbacks;
    std::function<void(const DesktopSmsBridgeSession *)> m_onClosed;
    QString m_origin;
    QSet<QString> m_failedTokens;
    bool m_codeSent = false;
    bool m_pollInFlight = false;
    bool m_completing = false;
    bool m_ended = false;
};

class DesktopSmsBridgeService {
public:
    using TimerFactory = std::function<std::unique_ptr<RepeatingTimer>()>;

    static constexpr std::chrono::milliseconds pollInterval { 900 };
    static inline const QString windowTitle = QStringLiteral("Verificación SMS");

    explicit DesktopSmsBridgeService(std::shared_ptr<WebViewPlatform> platform, TimerFactory timers = {});
    // Ends the active session, closing its window.
    ~DesktopSmsBridgeService();
    DesktopSmsBridgeService(const DesktopSmsBridgeService &) = delete;
    DesktopSmsBridgeService &operator=(const DesktopSmsBridgeService &) = delete;

    // Ends any active session, opens a window on the page and starts its
    // session. Raises when the window cannot be made.
    void startVerificationSession(const QUrl &pageUrl, SmsBridgeCallbacks callbacks);
    // Brings the active session's window to view; nothing without one.
    void showActiveSession();
    // Ends the active session, closing its window; nothing without one.
    void disposeActiveSession();
    bool hasActiveSession() const;

    // The window every session opens.
    static WebViewWindowOptions windowOptions();
    // The script run in every document of the window: it adapts the page to
    // this use (texts, hidden token, the verify button through the page's
    // own confirmation function).
    static QString pageScript();
    // The script of a poll: the JSON text of {"token", "status"} of the page.
    static QString pollScript();
    // A poll's result as an object: blank, unreadable or no object gives {};
    // an object wrapped in a JSON string is unwrapped once.
    static Json decodeBridgeState(const QString &result);

private:
    struct Slot {
        std::shared_ptr<DesktopSmsBridgeSession> active;
    };

    std::shared_ptr<WebViewPlatform> m_platform;
    TimerFactory m_timers;
    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};
