// A web-view platform for tests: each window it makes is a scripted page
// that records what the program did with it (scripts, loads, shows, closes,
// evaluations) and lets the test post the page's messages, answer its
// evaluations, hold them back, or close the window as a user would. A page
// outlives its window, so a test can look at it after the program let go.
#pragma once

#include "core/repeating_timer.h"
#include "core/web_view_window.h"
#include "data/app_error.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroSignal>

#include <memory>
#include <optional>
#include <vector>

class FakeWebPage : public QObject {
    Q_OBJECT
public:
    WebViewWindowOptions options;
    QStringList scripts; // added at document creation
    QList<QUrl> loads;
    QStringList evaluated;
    int answered = 0; // evaluations that have given their answer (or failed)
    int shows = 0;
    int closeRequests = 0;
    bool windowAlive = true; // the program still holds the window
    bool closed = false; // closed, by the program or the user
    int openAtCreation = 0; // windows of this platform still open when this one was made
    // The address the page reports; the last load unless set.
    std::optional<QUrl> urlOverride;
    // What an evaluation answers (JSON text), or none to fail it.
    std::optional<QString> answer = QString();
    // While set, evaluations wait for release().
    bool holding = false;

    bool listening() const { return bool(m_messages); }
    QUrl url() const { return urlOverride.value_or(loads.isEmpty() ? QUrl() : loads.constLast()); }

    // The page posts a text to the host (dropped when nobody listens).
    void post(const QString &text)
    {
        if (const auto listener = m_messages)
            listener(text);
    }
    // The user closes the window.
    void userCloses()
    {
        if (closed)
            return;
        closed = true;
        if (const auto listener = m_closed)
            listener();
    }
    void release() { emit released(); }

signals:
    void released();

private:
    friend class FakeWebViewWindow;
    std::function<void(const QString &)> m_messages;
    std::function<void()> m_closed;
};

class FakeWebViewWindow : public WebViewWindow {
public:
    explicit FakeWebViewWindow(std::shared_ptr<FakeWebPage> page)
        : m_page(std::move(page))
    {
    }
    ~FakeWebViewWindow() override
    {
        m_page->windowAlive = false;
        m_page->m_messages = nullptr;
        m_page->m_closed = nullptr;
    }

    void addScriptAtDocumentCreation(const QString &source) override { m_page->scripts << source; }
    void setMessageListener(std::function<void(const QString &)> listener) override
    {
        m_page->m_messages = std::move(listener);
    }
    void setClosedListener(std::function<void()> listener) override { m_page->m_closed = std::move(listener); }
    void load(const QUrl &url) override { m_page->loads << url; }
    QUrl currentUrl() const override { return m_page->url(); }
    QCoro::Task<QString> evaluate(const QString &script) override
    {
        const std::shared_ptr<FakeWebPage> page = m_page;
        page->evaluated << script;
        if (page->holding)
            co_await qCoro(page.get(), &FakeWebPage::released);
        ++page->answered;
        if (!page->answer)
            throw PlainError(QStringLiteral("la página no respondió"));
        co_return *page->answer;
    }
    void show() override { ++m_page->shows; }
    void close() override
    {
        ++m_page->closeRequests;
        m_page->closed = true;
    }

private:
    std::shared_ptr<FakeWebPage> m_page;
};

class FakeWebViewPlatform : public WebViewPlatform {
public:
    std::vector<std::shared_ptr<FakeWebPage>> pages;
    bool fails = false; // no window can be made

    std::unique_ptr<WebViewWindow> createWindow(const WebViewWindowOptions &options) override
    {
        if (fails)
            throw PlainError(QStringLiteral("No se pudo crear la ventana."));
        auto page = std::make_shared<FakeWebPage>();
        page->options = options;
        for (const auto &earlier : pages)
            page->openAtCreation += earlier->windowAlive && !earlier->closed;
        pages.push_back(page);
        return std::make_unique<FakeWebViewWindow>(page);
    }
    FakeWebPage *last() const { return pages.empty() ? nullptr : pages.back().get(); }
};

// A poll timer that ticks when the test says, kept by the test after the
// program has let go of it.
class SharedManualTimer : public RepeatingTimer {
public:
    explicit SharedManualTimer(std::shared_ptr<ManualRepeatingTimer> timer)
        : m_timer(std::move(timer))
    {
    }
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        m_timer->start(interval, std::move(tick));
    }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    std::shared_ptr<ManualRepeatingTimer> m_timer;
};
