/*
 * Registers the two operator pages, tenants and notifications. Both are restricted by the
 * operatorOnly guard instead of a named permission, and both get a MasterTenantsService of their
 * own on the page's client, with no session or navigator.
 */
#include "app/routes/modules.h"
#include "screens/master/master_ntfy_notifications_screen.h"
#include "screens/master/master_tenants_screen.h"
#include "services/master_tenants_service.h"

namespace route_modules {

void master(RouteTable &t, const RouteServices &)
{
    t.add("/master/tenants", RouteGuard::operatorOnly())
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new MasterTenantsScreen(std::make_shared<MasterTenantsService>(context.client()));
        });
    t.add("/master/notificaciones", RouteGuard::operatorOnly())
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new MasterNtfyNotificationsScreen(std::make_shared<MasterTenantsService>(context.client()));
        });
}

} // namespace route_modules
