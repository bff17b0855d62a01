#include "app/routes/modules.h"

#include "app/routes/empresa_routes.h"

#include "screens/configuracion/configuracion_actualizaciones_screen.h"
#include "screens/configuracion/impresoras_screen.h"
#include "screens/configuracion/tema_screen.h"
#include "screens/inicio/tour_marva_screen.h"
#include "services/update_service.h"

namespace route_modules {

void administracion(RouteTable &t, const RouteServices &services)
{
    empresa_routes::empresa(t, services);
    empresa_routes::sucursales(t);
    t.add("/usuarios", perm("usuarios.ver"));
    t.add("/usuarios/nuevo", perm("usuarios.crear"));
    t.add("/usuarios/ver/:id", perm("usuarios.ver"));
    t.add("/usuarios/editar/:id", perm("usuarios.editar"));
    t.add("/roles", perm("roles.ver"));
    t.add("/roles/nuevo", perm("roles.crear"));
    t.add("/roles/editar/:id", perm("roles.editar"));
    t.add("/permisos", perm("permisos.ver"));
    t.add("/configuracion/impresoras", RouteGuard::session())
        .page([services](const RouteState &, PageContext &context) -> QWidget * {
            return new ImpresorasScreen(context.prefs, services.printPlatform);
        });
    t.add("/configuracion/tema", RouteGuard::session())
        .page([services](const RouteState &, PageContext &context) -> QWidget * {
            return new TemaScreen(services.theme, context.client());
        });
    empresa_routes::catalogo(t);
    t.add("/configuracion/actualizaciones", RouteGuard::session())
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            const QString base = UpdateService::updateBaseUrlFor(UpdateService::downloadHost());
            auto service = std::make_shared<UpdateService>(context.client(), base, UpdatePlatform::system());
            return new ConfiguracionActualizacionesScreen(base, std::move(service));
        });
    t.add("/configuracion/tour-marva", RouteGuard::session())
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new TourMarvaScreen(context.router, context.prefs);
        });
}

} // namespace route_modules
