/*
 * Shows the verification page in a window and carries its token to the caller. The service creates
 * the window, adds the page script and stores the session in a shared slot; launch then connects
 * the listeners and the timer. Messages and polls both lead to completeWithToken, whose flags and
 * list of failed tokens prevent a second delivery. Only dispose marks a session as ended, and its
 * callback empties the slot. The window and timer callbacks hold weak pointers, so they do not
 * keep a session alive.
 */
#include "services/desktop_sms_bridge_service.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "services/sms_verification_service.h"

#include <QDebug>

namespace {

const QString pageErrorFallback = QStringLiteral("No se pudo verificar el SMS.");

// Adapts the hosted page to the desktop window. It runs again after every
// change to the document's tree; each change is made only where the value
// differs, so its own changes do not set off another round.
const char pageScriptSource[] = R"JS((function () {
  if (window.__veltoEmbeddedUiInstalled) return;
  window.__veltoEmbeddedUiInstalled = true;
  function setText(element, text) {
    if (element && element.textContent !== text) element.textContent = text;
  }
  var stepTexts = [
    'Completa el captcha y presiona "Enviar código SMS".',
    'Ingresa aquí el código recibido por SMS.',
    'Cuando se verifique, vuelve a la app para continuar.'
  ];
  function applyEmbeddedUi() {
    var root = document.documentElement;
    if (!root) return;
    if (!document.getElementById('velto-embedded-bridge-style')) {
      var style = document.createElement('style');
      style.id = 'velto-embedded-bridge-style';
      style.textContent = '#tokenSection{display:none !important;}';
      (document.head || root).appendChild(style);
    }
    setText(document.querySelector('h1'), 'Verificación de teléfono');
    setText(document.querySelector('.lead'),
      'Completa el reCAPTCHA, envía el SMS e ingresa aquí el código de 6 dígitos. La app continuará automáticamente.');
    setText(document.getElementById('sendBtn'), '1) Enviar código SMS');
    setText(document.getElementById('verifyBtn'), '2) Verificar teléfono');
    setText(document.getElementById('finishBtn'), 'Cerrar ventana');
    var steps = document.querySelector('.steps');
    if (steps) {
      var current = Array.prototype.map.call(steps.children, function (item) {
        return item.tagName + ':' + item.textContent;
      }).join('\n');
      var wanted = stepTexts.map(function (text) { return 'LI:' + text; }).join('\n');
      if (current !== wanted || steps.childNodes.length !== stepTexts.length) {
        while (steps.firstChild) steps.removeChild(steps.firstChild);
        stepTexts.forEach(function (text) {
          var item = document.createElement('li');
          item.textContent = text;
          steps.appendChild(item);
        });
      }
    }
    var verify = document.getElementById('verifyBtn');
    if (verify && verify.dataset.veltoIntercepted !== '1' && typeof window.veltoSmsBridgeConfirm === 'function'
        && verify.parentNode) {
      var copy = verify.cloneNode(true);
      copy.dataset.veltoIntercepted = '1';
      // A copy keeps the attributes: an inline handler would still run the page's own action.
      copy.removeAttribute('onclick');
      copy.addEventListener('click', async function (event) {
        event.preventDefault();
        var field = document.getElementById('code');
        var code = field ? field.value : '';
        copy.disabled = true;
        try {
          await window.veltoSmsBridgeConfirm(code);
        } catch (error) {
          copy.disabled = false;
        }
      });
      verify.parentNode.replaceChild(copy, verify);
    }
    var copyButton = document.getElementById('copyBtn');
    if (copyButton && copyButton.style.display !== 'none') copyButton.style.display = 'none';
    var status = document.getElementById('status');
    if (status) {
      var text = (status.textContent || '').trim();
      if (text === 'Estado: listo') setText(status, 'Estado: completa el captcha y envía el SMS');
      else if (text.indexOf('token generado') !== -1) setText(status, 'Estado: teléfono verificado. Regresando a Marva...');
    }
  }
  function start() {
    applyEmbeddedUi();
    new MutationObserver(applyEmbeddedUi).observe(document, { childList: true, subtree: true });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();)JS";

// The result is JSON text rather than an object, and decodeBridgeState reads it back. The page
// script hides the token section by style only, so the field stays in the document and can still
// be read here. A missing field gives an empty token.
const char pollScriptSource[] = R"JS((function () {
  var tokenField = document.getElementById('token');
  var status = document.getElementById('status');
  var token = tokenField && tokenField.value != null ? String(tokenField.value).trim() : '';
  return JSON.stringify({ token: token, status: status ? (status.textContent || '').trim() : '' });
})())JS";

// Gives empty text for JSON that is not an object, so callers need to test only for emptiness.
QString textOf(const Json &object, const char *key)
{
    return object.is_object() ? readString(valueAt(object, key)).trimmed() : QString();
}

} // namespace

// --- session ---------------------------------------------------------------

DesktopSmsBridgeSession::DesktopSmsBridgeSession(std::unique_ptr<WebViewWindow> window,
    std::unique_ptr<RepeatingTimer> timer, SmsBridgeCallbacks callbacks,
    std::function<void(const DesktopSmsBridgeSession *)> onClosed)
    : m_window(std::move(window))
    , m_timer(std::move(timer))
    , m_callbacks(std::move(callbacks))
    , m_onClosed(std::move(onClosed))
{
}

// Destroying a session does not run dispose, so m_onClosed is not called from here.
DesktopSmsBridgeSession::~DesktopSmsBridgeSession() = default;

void DesktopSmsBridgeSession::launch(const QUrl &url)
{
    // Recorded before the page loads, because fromPage accepts nothing while the origin is empty.
    m_origin = SmsVerificationService::originOf(url);
    // The window belongs to the session and stores these listeners; a strong pointer in them would
    // form a cycle that keeps both alive. The session must already be owned by a shared_ptr here,
    // or the weak pointer stays empty and every callback does nothing.
    const std::weak_ptr<DesktopSmsBridgeSession> weak = weak_from_this();
    m_window->setMessageListener([weak](const QString &text) {
        if (const auto session = weak.lock())
            session->handleMessage(text);
    });
    m_window->load(url);
    startTokenPolling();
    // Closed by the user (or by anyone): the session ends, with nothing left to close.
    m_window->setClosedListener([weak] {
        if (const auto session = weak.lock())
            session->dispose(false);
    });
    m_window->show();
}

void DesktopSmsBridgeSession::show()
{
    // The window object remains after the session has ended, so without this test a closed window
    // would be asked to show itself.
    if (!m_ended)
        m_window->show();
}

void DesktopSmsBridgeSession::startTokenPolling()
{
    m_timer->stop();
    const std::weak_ptr<DesktopSmsBridgeSession> weak = weak_from_this();
    m_timer->start(DesktopSmsBridgeService::pollInterval, [weak] {
        // The poll may end the session, and with it this timer's tick: only
        // locals are used from here on.
        if (auto session = weak.lock())
            pollForToken(std::move(session));
    });
}

// Looks at the window's address at the time of the call, so a page that has moved to another
// origin stops counting. The emptiness test keeps an empty origin from matching an address that
// also yields none.
bool DesktopSmsBridgeSession::fromPage() const
{
    return !m_origin.isEmpty() && SmsVerificationService::originOf(m_window->currentUrl()) == m_origin;
}

void DesktopSmsBridgeSession::handleMessage(const QString &text)
{
    // dispose can release the slot's reference during this call; this one keeps the members valid
    // until the end.
    const auto self = shared_from_this();
    if (m_ended || !fromPage())
        return;
    const std::optional<Json> message = parseJson(text.toUtf8());
    if (!message || !message->is_object())
        return;
    const QString type = textOf(*message, "type");
    if (type == QLatin1String("firebase_sms_status")) {
        // A repeated "code_sent", for instance after a second SMS, is not reported again.
        if (textOf(*message, "status") == QLatin1String("code_sent") && !m_codeSent) {
            m_codeSent = true;
            if (m_callbacks.onCodeSent)
                m_callbacks.onCodeSent();
        }
    } else if (type == QLatin1String("firebase_sms_error")) {
        const QString said = textOf(*message, "message");
        // Once the SMS is out, an error is only logged and the window stays open, so the user can
        // try the code again.
        if (m_codeSent) {
            qDebug().noquote() << QStringLiteral("Desktop SMS bridge error: ") + said;
            return;
        }
        // The caller is told last, when the window is closed and the slot is empty, so its
        // callback may start a new session at once.
        const auto onPageError = m_callbacks.onPageError;
        dispose(true);
        if (onPageError)
            onPageError(said.isEmpty() ? pageErrorFallback : said);
    } else if (type == QLatin1String("firebase_sms_token")) {
        const QString token = textOf(*message, "token");
        if (!token.isEmpty()) {
            // The lambda captures nothing and takes its values as parameters, which are copied
            // into the coroutine's frame. Captures would live in the temporary lambda object and
            // be gone when the coroutine resumes after a suspension.
            [](std::shared_ptr<DesktopSmsBridgeSession> session, QString token) -> QCoro::Task<void> {
                try {
                    co_await completeWithToken(std::move(session), std::move(token));
                } catch (...) {
                    // Already written to the log; the session stays open.
                }
            }(self, token);
        }
    }
}

// Static, with the session passed by value, so that the coroutine itself keeps the session alive
// while the caller's onToken is awaited.
QCoro::Task<void> DesktopSmsBridgeSession::completeWithToken(
    std::shared_ptr<DesktopSmsBridgeSession> session, QString token)
{
    // A token can arrive by message while a poll finds the same one; whichever comes second sees
    // m_completing and returns.
    if (session->m_ended || session->m_completing || session->m_failedTokens.contains(token))
        co_return;
    session->m_completing = true;
    const auto onToken = session->m_callbacks.onToken;
    try {
        if (onToken)
            co_await onToken(token);
    } catch (...) {
        // Cleared so that a different token can still be delivered after this failure.
        session->m_completing = false;
        // Polling would find the same token in the page again: it is not
        // handed over a second time.
        session->m_failedTokens.insert(token);
        qDebug().noquote() << QStringLiteral("Desktop SMS bridge completion error: ")
                + printedText(std::current_exception()) + QStringLiteral("\n(no stack trace)");
        throw;
    }
    // Reached only when onToken has finished without failing; until then the window stays open.
    session->dispose(true);
}

QCoro::Task<void> DesktopSmsBridgeSession::pollForToken(std::shared_ptr<DesktopSmsBridgeSession> session)
{
    // Ticks do not wait for one another. If the poll started at 900 ms takes 2000 ms, the ticks at
    // 1800 and 2700 ms return here and the one at 3600 ms polls again.
    if (session->m_ended || session->m_pollInFlight || session->m_completing)
        co_return;
    session->m_pollInFlight = true;
    try {
        const QString result = co_await session->m_window->evaluate(DesktopSmsBridgeService::pollScript());
        // Checked after the wait, because the session may have ended or the page moved elsewhere
        // while the script ran.
        if (!session->m_ended && session->fromPage()) {
            const QString token = textOf(DesktopSmsBridgeService::decodeBridgeState(result), "token");
            if (!token.isEmpty())
                co_await completeWithToken(session, token);
        }
    } catch (...) {
        // A poll that fails ends quietly; the next tick tries again.
    }
    // Runs after success and failure alike, since the catch lets nothing through; a flag left set
    // would stop all later polls.
    session->m_pollInFlight = false;
}

void DesktopSmsBridgeSession::dispose(bool closeWindow)
{
    if (m_ended)
        return;
    // onClosed may drop the last other reference to this session, which must survive until the
    // function returns.
    const auto self = shared_from_this();
    // Set before the window is closed: if closing triggers the closed listener, its dispose(false)
    // stops at the test above and the service is told once.
    m_ended = true;
    m_timer->stop();
    m_window->setMessageListener({});
    if (closeWindow)
        m_window->close();
    if (const auto onClosed = m_onClosed)
        onClosed(this);
}

// --- service ---------------------------------------------------------------

DesktopSmsBridgeService::DesktopSmsBridgeService(std::shared_ptr<WebViewPlatform> platform, TimerFactory timers)
    : m_platform(std::move(platform))
    , m_timers(timers ? std::move(timers) : TimerFactory([] { return std::make_unique<QtRepeatingTimer>(); }))
{
}

// A running coroutine can hold the session beyond the service's life, so the window is closed
// explicitly rather than left to the release of the slot.
DesktopSmsBridgeService::~DesktopSmsBridgeService()
{
    disposeActiveSession();
}

WebViewWindowOptions DesktopSmsBridgeService::windowOptions()
{
    WebViewWindowOptions options;
    options.title = windowTitle;
    options.size = QSize(520, 820);
    options.titleBarHeight = 40;
    options.titleBarTopPadding = 20;
    // Nothing of the phone sign-in (cookies, the project's stored session)
    // outlives the window.
    options.dataFolder = std::nullopt;
    return options;
}

void DesktopSmsBridgeService::startVerificationSession(const QUrl &pageUrl, SmsBridgeCallbacks callbacks)
{
    // Comes before the platform check, so a start that fails also leaves no earlier session
    // active.
    disposeActiveSession();
    if (!m_platform)
        throw PlainError(QStringLiteral("No se pudo abrir la ventana de verificación."));
    std::unique_ptr<WebViewWindow> window = m_platform->createWindow(windowOptions());
    // Must precede launch, which loads the page, for the script to run in the first document.
    window->addScriptAtDocumentCreation(pageScript());
    // Weak, because a session kept by a coroutine may end after the service and its slot are gone.
    const std::weak_ptr<Slot> slot = m_slot;
    // The service forgets a session that ended only while it is still the active one.
    auto session = std::make_shared<DesktopSmsBridgeSession>(
        std::move(window), m_timers(), std::move(callbacks), [slot](const DesktopSmsBridgeSession *ended) {
            if (const auto held = slot.lock(); held && held->active.get() == ended)
                held->active.reset();
        });
    // Stored before launch, so that a session ending during launch finds itself in the slot and is
    // removed.
    m_slot->active = session;
    session->launch(pageUrl);
}

void DesktopSmsBridgeService::showActiveSession()
{
    if (const auto session = m_slot->active)
        session->show();
}

void DesktopSmsBridgeService::disposeActiveSession()
{
    // The local copy keeps the session alive while dispose empties the slot.
    if (const auto session = m_slot->active) {
        session->dispose(true);
        // Usually the slot is empty by now; the comparison spares any other session stored in the
        // meantime.
        if (m_slot->active == session)
            m_slot->active.reset();
    }
}

bool DesktopSmsBridgeService::hasActiveSession() const
{
    return bool(m_slot->active);
}

// A flag on the window object makes a second run in the same document do nothing. The verify
// button is replaced by a clone because cloning drops listeners added by the page, leaving only
// the click that awaits veltoSmsBridgeConfirm. The swap waits until that function exists, and a
// failed confirmation enables the button again.
QString DesktopSmsBridgeService::pageScript()
{
    return QString::fromUtf8(pageScriptSource);
}

QString DesktopSmsBridgeService::pollScript()
{
    return QString::fromUtf8(pollScriptSource);
}

Json DesktopSmsBridgeService::decodeBridgeState(const QString &result)
{
    if (result.trimmed().isEmpty())
        return Json::object();
    std::optional<Json> decoded = parseJson(result.toUtf8());
    // The text {"token":"abc"} parses to an object and skips this step. The same text encoded as a
    // JSON string parses to a string first, and its content is parsed again. A second layer of
    // encoding would still leave a string and end as {}.
    if (decoded && decoded->is_string()) {
        const QString inner = toQString(decoded->get<std::string>());
        decoded = inner.trimmed().isEmpty() ? std::nullopt : parseJson(inner.toUtf8());
    }
    return decoded && decoded->is_object() ? *decoded : Json::object();
}
