/*
 * Fills the route table with the accounting pages: accounts, entries, periods, balances,
 * currencies, taxes and CAI. All but the entries go through module_routes::add, which takes paths
 * and permission names from the module description and creates the service when a page is built.
 * The entries are registered by hand with a local service maker. The route services are not used,
 * so these pages depend on the page context alone.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/contabilidad/asientos_screens.h"
#include "screens/contabilidad/balances_screens.h"
#include "screens/contabilidad/cai_screens.h"
#include "screens/contabilidad/cuentas_contables_screens.h"
#include "screens/contabilidad/impuestos_screens.h"
#include "screens/contabilidad/monedas_screens.h"
#include "screens/contabilidad/periodos_contables_screens.h"
#include "services/balances_service.h"
#include "services/impuestos_service.h"
#include "services/periodos_contables_service.h"

namespace route_modules {

void contabilidad(RouteTable &t, const RouteServices &)
{
    // The order of the screen types decides their role: list, create, edit, then detail. The
    // template calls their constructors with fixed arguments, so a screen whose constructor
    // doesn't accept them fails to compile.
    module_routes::add<CuentasServicios, cuentasContablesModulo, CuentasContablesScreen, CrearCuentaContableScreen,
        EditarCuentaContableScreen, VerCuentaContableScreen>(t);
    // The entries' detail reads its record apart from the edit form's, so its
    // route is its own, in the table's order.
    const auto asientos = [](PageContext &context) { return std::make_shared<AsientosServicios>(context.client()); };
    // The list also receives state.extra, the data that came with the navigation, just as lists
    // registered through the template do.
    t.add("/asientos", perm("asientos.ver"))
        .page([asientos](const RouteState &state, PageContext &context) -> QWidget * {
            return new AsientosScreen(asientos(context), context.session, context.navigator(), state.extra);
        });
    t.add("/asientos/nuevo", perm("asientos.crear"))
        .page([asientos](const RouteState &, PageContext &context) -> QWidget * {
            return new CrearAsientoScreen(asientos(context), context.navigator());
        });
    // Uses the same permission as the list, so whoever may open the list may open an entry's
    // detail; creating and editing have names of their own.
    t.add("/asientos/ver/:id", perm("asientos.ver"))
        .page([asientos](const RouteState &state, PageContext &context) -> QWidget * {
            return new VerAsientoScreen(
                asientos(context), context.session, module_routes::idOf(state), context.navigator());
        });
    t.add("/asientos/editar/:id", perm("asientos.editar"))
        .page([asientos](const RouteState &state, PageContext &context) -> QWidget * {
            return new EditarAsientoScreen(asientos(context), module_routes::idOf(state), context.navigator());
        });
    module_routes::add<PeriodosContablesService, periodosContablesModulo, PeriodosContablesScreen,
        CrearPeriodoContableScreen, EditarPeriodoContableScreen, VerPeriodoContableScreen>(t);
    module_routes::add<BalancesService, balancesModulo, BalancesScreen, CrearBalanceScreen, EditarBalanceScreen,
        VerBalanceScreen>(t);
    module_routes::add<MonedasService, monedasModulo, MonedasScreen, CrearMonedaScreen, EditarMonedaScreen,
        VerMonedaScreen>(t);
    // No detail screen is given, so the template's last type stays void and its detail branch is
    // compiled out: this module gets three routes, not four.
    module_routes::add<ImpuestosService, impuestosModulo, ImpuestosScreen, CrearImpuestoScreen, EditarImpuestoScreen>(
        t);
    module_routes::add<CaiServicios, caiModulo, CaiScreen, CrearCaiScreen, EditarCaiScreen, VerCaiScreen>(t);
}

} // namespace route_modules
