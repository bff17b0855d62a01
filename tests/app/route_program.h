// The program's route table on a router, over the demo company's data, for
// the tests that walk it.
#pragma once

#include "app/my_app.h"
#include "app/routes/program_routes.h"
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "services/empresa_service.h"
#include "services/ventas_service.h"
#include "support/fake_backend.h"
#include "support/recording_print_platform.h"
#include "support/testbed.h"
#include "ui/route_pages.h"
#include "ui/router.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <memory>

// The program's table on a router the way the launch sets it up: the
// run-wide objects the builders take, a fake backend behind the pages'
// clients, and a shell that records what it frames: the page itself, or
// the program's own window shell around it.
struct RouteProgram {
    enum class Frame { Identity, ProgramShell };

    FakeBackend backend;
    Testbed bed;
    ThemeNotifier theme { bed.prefs };
    std::shared_ptr<RecordingPrintPlatform> platform = std::make_shared<RecordingPrintPlatform>();
    std::shared_ptr<VentasService> ventas;
    // The run's company record, which the program's shells share.
    std::unique_ptr<EmpresaRecord> empresa;
    std::unique_ptr<Router> router;
    QList<Route> routes; // the table's, as given to the router
    QStringList framed; // the patterns of the pages put inside the shell

    explicit RouteProgram(Frame frame = Frame::Identity)
    {
        backend.start();
        backend.seedDemo();
        ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
        bed.prefs->setBool(route_locations::tourViewedKey, true);
        ventas = std::make_shared<VentasService>(ApiClient::create(bed.session.get()));
        router = std::make_unique<Router>(bed.session.get(), bed.prefs);
        routes = programRouteTable({ ventas, platform, &theme }).routes();
        router->setRoutes(routes);
        Router::ShellFactory shell;
        if (frame == Frame::ProgramShell) {
            empresa = std::make_unique<EmpresaRecord>(bed.session.get(), ApiClient::create(bed.session.get()));
            shell = programShell(bed.session.get(), empresa.get(), router.get());
        }
        router->setShellFactory([this, shell](QWidget *screen, const RouteState &state) {
            framed << state.pattern;
            return shell ? shell(screen, state) : screen;
        });
    }

    void signIn(const QStringList &permissions, const QString &role = QStringLiteral("Cajero"), bool operatorOf = false)
    {
        bed.restoreAs(role, permissions, operatorOf);
        runTask(bed.secure->write(session_keys::token, QString::fromStdString(backend.issueToken("admin"))));
        runTask(bed.session->init());
    }

    // Goes to `location` (on top of the page shown when `onTop`) and gives
    // the window the activation back, which a question or toast of the page
    // before may have taken with it when it closed; false when the router
    // did not land there or the window is not active.
    bool showAt(const QString &location, bool onTop = false)
    {
        runTask(onTop && router->currentPage() ? router->push(location) : router->go(location));
        if (router->currentLocation() != location)
            return false;
        router->view()->activateWindow();
        return QTest::qWaitForWindowActive(router->view());
    }
};
