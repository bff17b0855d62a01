#include "app/routes/modules.h"

#include "screens/inicio/tour_marva_screen.h"

namespace route_modules {

void administracion(RouteTable &t, const RouteServices &)
{
    t.add("/empresa", perm("empresa.editar"));
    t.add("/sucursales", perm("sucursales.ver"));
    t.add("/sucursales/nuevo", perm("sucursales.crear"));
    t.add("/sucursales/ver/:id", perm("sucursales.ver"));
    t.add("/usuarios", perm("usuarios.ver"));
    t.add("/usuarios/nuevo", perm("usuarios.crear"));
    t.add("/usuarios/ver/:id", perm("usuarios.ver"));
    t.add("/usuarios/editar/:id", perm("usuarios.editar"));
    t.add("/roles", perm("roles.ver"));
    t.add("/roles/nuevo", perm("roles.crear"));
    t.add("/roles/editar/:id", perm("roles.editar"));
    t.add("/permisos", perm("permisos.ver"));
    t.add("/configuracion/impresoras", RouteGuard::session());
    t.add("/configuracion/tema", RouteGuard::session());
    t.add("/configuracion/catalogo", any({ "catalogo.ver", "catalogo.configurar" }));
    t.add("/configuracion/actualizaciones", RouteGuard::session());
    t.add("/configuracion/tour-marva", RouteGuard::session())
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new TourMarvaScreen(context.router, context.prefs);
        });
}

} // namespace route_modules
