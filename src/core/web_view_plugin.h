// The program's web-view windows come from the browser component, which is
// large: it is built as a module of its own and loaded only when the first
// window is asked for, so a run that never opens one never loads it.
#pragma once

#include "core/web_view_window.h"

#include <QString>
#include <QStringList>

// The module's one entry point, looked up by this name.
inline constexpr char webViewPluginEntry[] = "marva_create_web_view_window";
using WebViewPluginEntry = WebViewWindow *(*)(const WebViewWindowOptions &options);

class PluginWebViewPlatform : public WebViewPlatform {
public:
    // The module's file name, looked for beside the program and then in the
    // folder it was built in; tests give their own.
    explicit PluginWebViewPlatform(QStringList candidates = defaultCandidates());

    // Raises PlainError when the module cannot be loaded or gives no window.
    std::unique_ptr<WebViewWindow> createWindow(const WebViewWindowOptions &options) override;

    static QStringList defaultCandidates();

private:
    QStringList m_candidates;
    WebViewPluginEntry m_entry = nullptr;
};
