/*
 * Registers the company page, the branches and the catalogue settings through three separate
 * functions, so the caller can place each group where it belongs in the table. Only the company
 * page needs something from the route services, the shared company record; the other two work from
 * the page context alone.
 */
#include "app/routes/empresa_routes.h"

#include "app/routes/module_routes.h"
#include "app/routes/modules.h"
#include "screens/configuracion/catalogo_configuracion_screen.h"
#include "screens/empresa/empresa_screen.h"
#include "screens/sucursales/sucursales_screens.h"
#include "services/catalogo_service.h"
#include "services/empresa_service.h"
#include "services/sucursales_service.h"

namespace empresa_routes {

void empresa(RouteTable &t, const RouteServices &services)
{
    // A saved company replaces the run's record, which the shell shows.
    t.add("/empresa", route_modules::perm("empresa.editar"))
        .page([empresa = services.empresa](const RouteState &, PageContext &context) -> QWidget * {
            return new EmpresaScreen(std::make_shared<EmpresaService>(context.client(), empresa));
        });
}

void sucursales(RouteTable &t)
{
    // VerSucursalScreen as the last type adds the detail route between create and edit.
    module_routes::add<SucursalesService, sucursalesModulo, SucursalesScreen, CrearSucursalScreen, EditarSucursalScreen,
        VerSucursalScreen>(t);
}

// Not the catalogo of route_modules, which takes the route services as well; the namespace and the
// parameter list keep the two apart.
void catalogo(RouteTable &t)
{
    t.add("/configuracion/catalogo", route_modules::any({ "catalogo.ver", "catalogo.configurar" }))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new CatalogoConfiguracionScreen(
                std::make_shared<CatalogoService>(context.client()), context.navigator());
        });
}

} // namespace empresa_routes
