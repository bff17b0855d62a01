/*
 * Fills the route table with the ingredient pages: list, create, detail, movements and edit. When
 * a page is opened its builder makes new services on the page's client and passes them on with the
 * navigator. The movements page takes the ingredient service alone, while the other four also take
 * the product service.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/ingredientes/crear_ingrediente_screen.h"
#include "screens/ingredientes/editar_ingrediente_screen.h"
#include "screens/ingredientes/ingredientes_screen.h"
#include "screens/ingredientes/movimientos_ingrediente_screen.h"
#include "screens/ingredientes/ver_ingrediente_screen.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "ui/app_shared.h"

namespace {

std::shared_ptr<IngredientesService> ingredientesOf(PageContext &context)
{
    return std::make_shared<IngredientesService>(context.client());
}

std::shared_ptr<ProductosService> productosOf(PageContext &context)
{
    return std::make_shared<ProductosService>(context.client());
}

} // namespace

namespace route_modules {

void ingredientes(RouteTable &t, const RouteServices &)
{
    t.add("/ingredientes", perm("ingredientes.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        IngredientesScreen::Deps deps;
        deps.ingredientes = ingredientesOf(context);
        deps.productos = productosOf(context);
        deps.session = context.session;
        deps.nav = context.navigator();
        // Read when the page is built, not at registration, so the list gets the opener that is
        // current at that moment.
        deps.opener = AppShared::current().urlOpener;
        return new IngredientesScreen(std::move(deps));
    });
    t.add("/ingredientes/nuevo", perm("ingredientes.crear"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            // The optional "duplicar" query value goes to the create form:
            // "/ingredientes/nuevo?duplicar=12" passes 12. It is read from the query and not the
            // path, so the plain address matches the same route.
            return new CrearIngredienteScreen(ingredientesOf(context), productosOf(context),
                state.intQuery(QStringLiteral("duplicar")), context.navigator());
        });
    t.add("/ingredientes/ver/:id", perm("ingredientes.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new VerIngredienteScreen(ingredientesOf(context), productosOf(context), context.session,
                module_routes::idOf(state), context.navigator());
        });
    // Stands between detail and edit, which matters for odd locations:
    // "/ingredientes/ver/movimientos" meets the detail pattern first, but
    // "/ingredientes/editar/movimientos" meets this one first, with "editar" as its id.
    t.add("/ingredientes/:id/movimientos", perm("ingredientes.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new MovimientosIngredienteScreen(
                ingredientesOf(context), module_routes::idOf(state), context.navigator());
        });
    t.add("/ingredientes/editar/:id", perm("ingredientes.editar"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new EditarIngredienteScreen(
                ingredientesOf(context), productosOf(context), module_routes::idOf(state), context.navigator());
        });
}

} // namespace route_modules
