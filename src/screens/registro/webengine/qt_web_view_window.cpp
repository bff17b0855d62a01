// The program's web-view window on the browser component (Qt WebEngine),
// built as a module of its own that the program loads only when it first
// opens such a window (core/web_view_plugin.h). The page reaches the host
// through window.chrome.webview.postMessage(text), carried by a web channel;
// nothing the page logs reaches the program's log, and without a data
// folder nothing of the browsing is kept once the window is gone.
#include "core/web_view_plugin.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <QCoro/QCoroSignal>

#include <memory>
#include <stdexcept>

namespace {

// Gives the page window.chrome.webview.postMessage; texts posted before the
// channel is up wait for it.
const char hostShim[] = R"JS((function () {
  if (window.__veltoHostShim) return;
  window.__veltoHostShim = true;
  var queue = [];
  var host = null;
  function flush() { while (host && queue.length) host.postMessage(queue.shift()); }
  window.chrome = window.chrome || {};
  window.chrome.webview = window.chrome.webview || {};
  window.chrome.webview.postMessage = function (message) {
    queue.push(typeof message === 'string' ? message : JSON.stringify(message));
    flush();
  };
  if (typeof qt !== 'undefined' && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.veltoHost;
      flush();
    });
  }
})();)JS";

QString channelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QWebEngineScript documentScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// A script's result as JSON text: a string comes back quoted, no value as "".
QString jsonText(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    const QByteArray array
        = QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// What the page may call on the host.
class HostObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void postMessage(const QString &text) { emit posted(text); }
signals:
    void posted(const QString &text);
};

class BridgePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // The page's console may hold its tokens: it is not written anywhere.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }
    // Only web pages in this window; no other scheme, no new windows.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

class ScriptResult : public QObject {
    Q_OBJECT
public:
    bool failed = false;
signals:
    void done(const QString &json);
};

class BridgeWindow : public QWidget {
public:
    explicit BridgeWindow(const WebViewWindowOptions &options)
        : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("smsBridgeWindow"));
        setWindowTitle(options.title);
        // The asked size, within the screen: a small one shows the whole window.
        if (options.size.isValid()) {
            QSize size = options.size;
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
            resize(size);
        }
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (options.titleBarHeight > 0) {
            auto *bar = new QWidget(this);
            bar->setObjectName(QStringLiteral("bridgeTitleBar"));
            bar->setFixedHeight(options.titleBarHeight + options.titleBarTopPadding);
            bar->setAutoFillBackground(true);
            QPalette pal = bar->palette();
            pal.setColor(QPalette::Window, QColor(0x4B, 0x00, 0x82));
            pal.setColor(QPalette::WindowText, Qt::white);
            bar->setPalette(pal);
            auto *row = new QHBoxLayout(bar);
            row->setContentsMargins(16, options.titleBarTopPadding, 8, 0);
            auto *title = new QLabel(options.title, bar);
            QFont font = title->font();
            font.setBold(true);
            font.setPixelSize(16);
            title->setFont(font);
            row->addWidget(title, 1);
            auto *close = new QPushButton(QStringLiteral("Cerrar"), bar);
            close->setObjectName(QStringLiteral("bridgeCloseButton"));
            close->setFlat(true);
            close->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 6px 10px; }"));
            connect(close, &QPushButton::clicked, this, &QWidget::close);
            row->addWidget(close);
            layout->addWidget(bar);
        }

        if (options.dataFolder) {
            m_profile = new QWebEngineProfile(QStringLiteral("marva_sms_bridge"));
            m_profile->setPersistentStoragePath(*options.dataFolder);
            m_profile->setCachePath(*options.dataFolder + QStringLiteral("/cache"));
        } else {
            m_profile = new QWebEngineProfile(); // off the record: nothing reaches the disk
        }
        m_page = new BridgePage(m_profile);
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        m_host = new HostObject(m_page);
        auto *channel = new QWebChannel(m_page);
        channel->registerObject(QStringLiteral("veltoHost"), m_host);
        m_page->setWebChannel(channel, QWebEngineScript::MainWorld);
        m_page->scripts().insert(
            documentScript(QStringLiteral("veltoHost"), channelLibrary() + QString::fromUtf8(hostShim)));
        // The page's own "close the window" (its finishing button) closes it.
        connect(m_page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
        m_view = new QWebEngineView(this);
        m_view->setPage(m_page);
        layout->addWidget(m_view, 1);
    }

    ~BridgeWindow() override
    {
        // A page goes before its profile.
        delete m_view;
        delete m_page;
        delete m_profile;
    }

    QWebEnginePage *page() const { return m_page; }
    HostObject *host() const { return m_host; }
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (m_closed)
            return;
        m_closed = true;
        // Told from the event loop: the listener may let go of this window.
        QTimer::singleShot(0, this, [this] {
            if (const auto listener = onClosed)
                listener();
        });
    }

private:
    QWebEngineProfile *m_profile = nullptr;
    BridgePage *m_page = nullptr;
    HostObject *m_host = nullptr;
    QWebEngineView *m_view = nullptr;
    bool m_closed = false;
};

class QtWebViewWindow : public WebViewWindow {
public:
    explicit QtWebViewWindow(const WebViewWindowOptions &options)
        : m_window(new BridgeWindow(options))
    {
        QObject::connect(m_window->host(), &HostObject::posted, m_window, [this](const QString &text) {
            // Only texts of the page shown in this window.
            if (const auto listener = m_messages)
                listener(text);
        });
    }

    ~QtWebViewWindow() override
    {
        for (const QPointer<ScriptResult> &pending : std::as_const(m_pending)) {
            if (pending) {
                pending->failed = true;
                emit pending->done(QString());
            }
        }
        if (m_window) {
            m_window->onClosed = nullptr;
            QObject::disconnect(m_window->host(), nullptr, m_window, nullptr);
            m_window->hide();
            m_window->deleteLater();
        }
    }

    void addScriptAtDocumentCreation(const QString &source) override
    {
        if (m_window)
            m_window->page()->scripts().insert(documentScript(QStringLiteral("marva%1").arg(++m_scripts), source));
    }
    void setMessageListener(std::function<void(const QString &)> listener) override
    {
        m_messages = std::move(listener);
    }
    void setClosedListener(std::function<void()> listener) override
    {
        if (m_window)
            m_window->onClosed = std::move(listener);
    }
    void load(const QUrl &url) override
    {
        if (m_window)
            m_window->page()->load(url);
    }
    QUrl currentUrl() const override { return m_window ? m_window->page()->url() : QUrl(); }

    QCoro::Task<QString> evaluate(const QString &script) override
    {
        if (!m_window)
            throw std::runtime_error("the window is gone");
        auto result = std::make_shared<ScriptResult>();
        const QPointer<ScriptResult> guard(result.get());
        m_pending.removeAll(nullptr);
        m_pending.append(guard);
        m_window->page()->runJavaScript(script, QWebEngineScript::MainWorld, [guard](const QVariant &value) {
            if (guard)
                emit guard->done(jsonText(value));
        });
        // From here on only locals: the window may be gone when the result comes.
        const QString json = co_await qCoro(result.get(), &ScriptResult::done);
        if (result->failed)
            throw std::runtime_error("the window closed before the page answered");
        co_return json;
    }

    void show() override
    {
        if (!m_window)
            return;
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    void close() override
    {
        if (m_window)
            m_window->close();
    }

private:
    QPointer<BridgeWindow> m_window;
    std::function<void(const QString &)> m_messages;
    QList<QPointer<ScriptResult>> m_pending;
    int m_scripts = 0;
};

} // namespace

extern "C" Q_DECL_EXPORT WebViewWindow *marva_create_web_view_window(const WebViewWindowOptions &options)
{
    return new QtWebViewWindow(options);
}

#include "qt_web_view_window.moc"
