// The program's route table on a router, over the demo company's data, for
// the tests that walk it.
#pragma once

#include "app/routes/program_routes.h"
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "services/ventas_service.h"
#include "support/fake_backend.h"
#include "support/recording_print_platform.h"
#include "support/testbed.h"
#include "ui/route_pages.h"
#include "ui/router.h"

#include <QList>
#include <QStringList>

#include <memory>

// The program's table on a router the way the launch sets it up: the
// run-wide objects the builders take, a fake backend behind the pages'
// clients, and a shell that records what it frames.
struct RouteProgram {
    FakeBackend backend;
    Testbed bed;
    ThemeNotifier theme { bed.prefs };
    std::shared_ptr<RecordingPrintPlatform> platform = std::make_shared<RecordingPrintPlatform>();
    std::shared_ptr<VentasService> ventas;
    std::unique_ptr<Router> router;
    QList<Route> routes; // the table's, as given to the router
    QStringList framed; // the patterns of the pages put inside the shell

    RouteProgram()
    {
        backend.start();
        backend.seedDemo();
        ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
        bed.prefs->setBool(route_locations::tourViewedKey, true);
        ventas = std::make_shared<VentasService>(ApiClient::create(bed.session.get()));
        router = std::make_unique<Router>(bed.session.get(), bed.prefs);
        routes = programRouteTable({ ventas, platform, &theme }).routes();
        router->setRoutes(routes);
        router->setShellFactory([this](QWidget *screen, const RouteState &state) {
            framed << state.pattern;
            return screen;
        });
    }

    void signIn(const QStringList &permissions, const QString &role = QStringLiteral("Cajero"))
    {
        bed.restoreAs(role, permissions);
        runTask(bed.secure->write(session_keys::token, QString::fromStdString(backend.issueToken("admin"))));
        runTask(bed.session->init());
    }
};
