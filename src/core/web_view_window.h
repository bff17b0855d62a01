// A separate browser window showing one web page, behind a small seam: the
// program's comes from the browser component, loaded only when a window is
// first asked for (web_view_plugin.h); tests use a scripted fake. The page
// talks to the program in texts it posts to the host, and the program reads
// the page by running a script in it.
#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct WebViewWindowOptions {
    QString title;
    QSize size; // logical pixels; the platform places the window
    int titleBarHeight = 0;
    int titleBarTopPadding = 0;
    // Where the browser keeps its cookies and storage; none keeps nothing at
    // all once the window is gone.
    std::optional<QString> dataFolder;
};

class WebViewWindow {
public:
    virtual ~WebViewWindow() = default;

    // Runs in every document of the window (not its frames) as soon as the
    // document is created, before the page's own scripts.
    virtual void addScriptAtDocumentCreation(const QString &source) = 0;
    // The texts the page posts to the host; an empty function stops listening.
    virtual void setMessageListener(std::function<void(const QString &)> listener) = 0;
    // Told once when the window has closed, by the user or by close().
    virtual void setClosedListener(std::function<void()> listener) = 0;
    virtual void load(const QUrl &url) = 0;
    // The address of the document shown now (empty before the first load).
    virtual QUrl currentUrl() const = 0;
    // Runs the script in the page and gives its result as JSON text (empty
    // for no value); fails when the page cannot run it.
    virtual QCoro::Task<QString> evaluate(const QString &script) = 0;
    virtual void show() = 0;
    virtual void close() = 0;
};

class WebViewPlatform {
public:
    virtual ~WebViewPlatform() = default;
    // A new window, not shown yet; raises when none can be made.
    virtual std::unique_ptr<WebViewWindow> createWindow(const WebViewWindowOptions &options) = 0;
};
