/*
 * Registers the customer-relations pages: subscriptions, commissions, opportunities, activities
 * and orders. The three record modules get their routes from the shared module_routes::add
 * template, while subscriptions and commissions are written out because their guards or queries
 * differ. Quotations are registered from here too.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"
#include "data/json_cast.h"
#include "screens/relaciones/actividades_screens.h"
#include "screens/relaciones/comisiones_screen.h"
#include "screens/relaciones/oportunidades_screens.h"
#include "screens/relaciones/pedidos_screens.h"
#include "screens/suscripciones/suscripciones_clientes_screen.h"
#include "services/actividades_service.h"
#include "services/comisiones_service.h"
#include "services/oportunidades_service.h"
#include "services/pedidos_service.h"
#include "services/suscripciones_clientes_service.h"

namespace route_modules {

void relaciones(RouteTable &t, const RouteServices &services)
{
    // One screen, two tabs: the route chooses the one shown first.
    const auto suscripciones = [](int firstTab) {
        // The tab number is captured by value, since the builder outlives the call that made it.
        // Tab 1 goes with the subscriptions route and tab 0 with the plans route, so reordering
        // the screen's tabs means changing both calls.
        return [firstTab](const RouteState &, PageContext &context) -> QWidget * {
            return new SuscripcionesClientesScreen(std::make_shared<SuscripcionesClientesService>(context.client()),
                context.session, firstTab, context.navigator());
        };
    };
    t.add("/suscripciones-clientes",
         any({ "suscripciones_clientes.ver", "suscripciones_clientes.crear", "suscripciones_clientes.editar",
             "suscripciones_clientes.renovar" }))
        .page(suscripciones(1));
    // One of the plan permissions is enough to enter; rights on subscriptions alone do not open
    // this route, though both routes lead to the same screen.
    t.add("/suscripciones-clientes/planes",
         any({ "suscripciones_clientes.planes.ver", "suscripciones_clientes.planes.crear",
             "suscripciones_clientes.planes.editar" }))
        .page(suscripciones(0));
    t.add("/comisiones", perm("comisiones.ver")).page([](const RouteState &state, PageContext &context) -> QWidget * {
        // Absent, empty or not a whole number: every employee's movements.
        const std::optional<QString> empleado = state.queryValue(QStringLiteral("empleado_id"));
        return new ComisionesScreen(std::make_shared<ComisionesService>(context.client()),
            empleado ? parseIntText(*empleado) : std::nullopt, context.navigator());
    });
    module_routes::add<OportunidadesService, oportunidadesModulo, OportunidadesScreen, CrearOportunidadesScreen,
        EditarOportunidadesScreen, VerOportunidadesScreen>(t);
    // This module is absent from the program's own list, so dropping the call would remove its
    // routes. Its place here puts them between opportunities and activities.
    cotizaciones(t, services);
    module_routes::add<ActividadesService, actividadesModulo, ActividadesScreen, CrearActividadesScreen,
        EditarActividadesScreen, VerActividadesScreen>(t);
    module_routes::add<PedidosService, pedidosModulo, PedidosScreen, CrearPedidosScreen, EditarPedidosScreen,
        VerPedidosScreen>(t);
}

} // namespace route_modules
