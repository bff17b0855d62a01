#include "app/routes/modules.h"

namespace route_modules {

void master(RouteTable &t, const RouteServices &)
{
    t.add("/master/tenants", RouteGuard::operatorOnly());
    t.add("/master/notificaciones", RouteGuard::operatorOnly());
}

} // namespace route_modules
