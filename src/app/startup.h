// The first half of the program's entry: the title-bar check, the trusted
// root, the push project, and the session restored from storage alone.
#pragma once

#include "core/auth_service.h"
#include "core/push_project.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The process serves only as the title bar of a web-view window when its
// arguments are "web_view_title_bar", an integer window id and optionally an
// integer top margin (0 otherwise).
struct TitleBarRequest {
    int windowId = 0;
    int topMargin = 0;
};
std::optional<TitleBarRequest> parseTitleBarArguments(const QStringList &arguments);

// Shows the default title bar of a web-view window and runs until it closes.
int runWebViewTitleBar(const TitleBarRequest &request);

struct StartupEnvironment {
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<SecureStore> secureStore;
    PushProjectOptions pushOptions;
    // Where the console lines go (stderr in the program).
    std::function<void(const QString &)> console;
    // The shipped root certificate; empty for the asset's usual place.
    QString rootCertificatePath;
};

// What follows the first paint of the main window: with
// MARVA_STARTUP_QUIT=1 (the start-up benchmark) the run ends there. Returns
// at once; the work runs from the event loop, after the paint. The trusted
// roots are not loaded here: the login starts their load once the sign-in
// is typed, and the first request of a kept session starts it itself.
void afterFirstPaint();

// Names the trusted root (loaded when first needed), runs the push
// project, the session restore and the switch to the configured client.
// Never waits for the network.
QCoro::Task<std::unique_ptr<AuthService>> runStartup(StartupEnvironment env);
