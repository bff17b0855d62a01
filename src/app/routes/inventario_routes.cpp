/*
 * Registers operational stock, ingredients, supplies and damaged stock. The ingredient routes are
 * added by a call to their own function, in the middle of this sequence. The damaged stock
 * builders make a new service on the page's client when they run.
 */
#include "app/routes/modules.h"

#include "screens/damaged_stock/crear_damaged_stock_screen.h"
#include "screens/damaged_stock/damaged_stock_screen.h"
#include "screens/damaged_stock/resolver_damaged_stock_screen.h"
#include "services/damaged_stock_service.h"

namespace {

std::shared_ptr<DamagedStockService> damagedOf(PageContext &context)
{
    return std::make_shared<DamagedStockService>(context.client());
}

} // namespace

namespace route_modules {

void inventario(RouteTable &t, const RouteServices &services)
{
    t.add("/inventario-operativo", perm("inventario_operativo.ver"));
    // Passes the same table on, so the ingredient routes land between operational stock and
    // supplies. Moving this call moves the whole group.
    ingredientes(t, services);
    t.add("/insumos", perm("insumos.ver"));
    t.add("/insumos/nuevo", perm("insumos.crear"));
    t.add("/insumos/editar/:id", perm("insumos.editar"));
    t.add("/damaged-stock", perm("damaged_stock.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new DamagedStockScreen(damagedOf(context), context.session, context.navigator());
    });
    t.add("/damaged-stock/crear", perm("damaged_stock.crear"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new CrearDamagedStockScreen(damagedOf(context), context.navigator());
        });
    // Marked as text because this id is handed over as a string: no integer conversion takes
    // place, and the screen receives it exactly as the parameters hold it.
    t.add("/damaged-stock/resolver/:id", perm("damaged_stock.editar"))
        .text("id")
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new ResolverDamagedStockScreen(
                damagedOf(context), state.params.value(QStringLiteral("id")), context.navigator());
        });
}

} // namespace route_modules
