/*
 * Adds the administration routes: company, branches, users, roles, permissions and the
 * configuration pages. The groups are added in the order of the calls, which is also their order
 * in the table. Page builders take the client, session and navigation from the PageContext when a
 * page is built, so little is fixed at registration. The printer and theme builders also copy the
 * RouteServices, since the reference they were given need not last until a page opens.
 */
#include "app/routes/modules.h"

#include "app/routes/empresa_routes.h"
#include "app/routes/module_routes.h"

#include "screens/configuracion/configuracion_actualizaciones_screen.h"
#include "screens/configuracion/impresoras_screen.h"
#include "screens/configuracion/tema_screen.h"
#include "screens/inicio/tour_marva_screen.h"
#include "screens/roles/roles_screens.h"
#include "screens/usuarios/usuarios_screens.h"
#include "services/roles_permisos_service.h"
#include "services/update_service.h"
#include "services/users_service.h"

namespace route_modules {

namespace {

    // Each call makes a new service on the page's own client, so two role pages never share a
    // service object.
    std::shared_ptr<RolesPermisosService> rolesService(PageContext &context)
    {
        return std::make_shared<RolesPermisosService>(context.client());
    }

    // The roles, their forms, a read-only view of one and the permission catalogue.
    void roles(RouteTable &t)
    {
        t.add("/roles", perm("roles.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
            return new RolesScreen(rolesService(context), context.session, context.navigator());
        });
        t.add("/roles/nuevo", perm("roles.crear")).page([](const RouteState &, PageContext &context) -> QWidget * {
            return new CrearRolScreen(rolesService(context), context.navigator());
        });
        // Viewing, creating and editing each name their own permission, so a change to one guard
        // leaves the other role pages as they were.
        t.add("/roles/editar/:id", perm("roles.editar"))
            .page([](const RouteState &state, PageContext &context) -> QWidget * {
                return new EditarRolScreen(rolesService(context), module_routes::idOf(state), context.navigator());
            });
        t.add("/roles/ver/:id", perm("roles.ver")).page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new VerRolScreen(rolesService(context), module_routes::idOf(state));
        });
        t.add("/permisos", perm("permisos.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
            return new PermisosScreen(rolesService(context));
        });
    }

} // namespace

void administracion(RouteTable &t, const RouteServices &services)
{
    empresa_routes::empresa(t, services);
    empresa_routes::sucursales(t);
    // After the service and the module's description come the list, create, edit and view screens,
    // in that order.
    module_routes::add<UsersService, usuariosModulo, UsuariosScreen, CrearUsuarioScreen, EditarUsuarioScreen,
        VerUsuarioScreen>(t);
    roles(t);
    // This and the other configuration routes added directly here are guarded by the session alone
    // and name no permission, unlike the role routes.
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
            // The base address is worked out when the page is built and given to both the service
            // and the screen, so the two agree on it.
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
