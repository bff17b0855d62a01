/*
 * Registers the report pages and the two business-intelligence pages. Reports that need only a
 * reports service and the common seams come from the reportPage template, which turns a screen
 * type into a page builder; the others spell out their builders because they take other services
 * or arguments. Guards vary by page, from a single permission to all or any of several.
 */
#include "app/routes/modules.h"

#include "screens/negocio/metas_negocio_screen.h"
#include "screens/negocio/negocio_inteligente_screen.h"
#include "screens/reportes/balance_ingredientes_screen.h"
#include "screens/reportes/inventario_danado_screen.h"
#include "screens/reportes/reportes_screens.h"
#include "screens/saldo_favor/clientes_saldo_favor_screen.h"
#include "services/damaged_stock_service.h"
#include "services/empleados_service.h"
#include "services/negocio_inteligente_service.h"
#include "services/reportes_service.h"
#include "ui/app_shared.h"

namespace {

// The report screens' seams: the stored theme colours and the desktop's
// printing and saving.
ReportScreenDeps reportDeps(const RouteServices &services, PageContext &context)
{
    ReportScreenDeps deps;
    deps.prefs = context.prefs;
    deps.platform = services.printPlatform;
    return deps;
}

// A preview report on a new reports service over the page's client.
template<typename Screen> PageBuilder reportPage(const RouteServices &services)
{
    // The struct is captured by value because the builder runs after registration. The copy shares
    // ownership of the printing platform, but its theme and company pointers stay plain pointers
    // that keep nothing alive.
    return [services](const RouteState &, PageContext &context) -> QWidget * {
        return new Screen(std::make_shared<ReportesService>(context.client()), reportDeps(services, context));
    };
}

} // namespace

namespace route_modules {

void reportes(RouteTable &t, const RouteServices &services)
{
    t.add("/reportes/detalles-ventas", perm("reportes.ver")).page(reportPage<DetallesVentasScreen>(services));
    t.add("/reportes/ventas-facturas", perm("reportes.ver")).page(reportPage<VentasFacturasScreen>(services));
    t.add("/reportes/compras-gastos", perm("reportes.ver")).page(reportPage<ComprasGastosScreen>(services));
    // Profit draws on three areas, so all three rights are required: a user with "ventas.ver" and
    // "gastos.ver" but no "compras.ver" is kept out, and "reportes.ver" does not help.
    t.add("/reportes/ganancias", RouteGuard::allOf({ "ventas.ver", "gastos.ver", "compras.ver" }))
        .page(reportPage<GananciasScreen>(services));
    t.add("/reportes/clientes-saldo-favor", perm("reportes.ver"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new ClientesSaldoFavorScreen(std::make_shared<ReportesService>(context.client()));
        });
    t.add("/reportes/balance-ingredientes-productos", perm("reportes.ver"))
        .page([services](const RouteState &, PageContext &context) -> QWidget * {
            return new BalanceIngredientesProductosScreen(
                std::make_shared<ReportesService>(context.client()), reportDeps(services, context));
        });
    // Has its own permission, so "reportes.ver" alone does not open it. The report seams are
    // nested inside the screen's deps, next to the opener for links.
    t.add("/reportes/inventario-danado", perm("damaged_stock.ver"))
        .page([services](const RouteState &, PageContext &context) -> QWidget * {
            InventarioDanadoScreen::Deps deps;
            deps.report = reportDeps(services, context);
            deps.opener = AppShared::current().urlOpener;
            return new InventarioDanadoScreen(std::make_shared<DamagedStockService>(context.client()), std::move(deps));
        });
    // The two guards overlap: "negocio_inteligente.ver" opens both pages,
    // "negocio_inteligente.metas.ver" only the goals, and "negocio_inteligente.reporte.generar"
    // only the assistant.
    t.add("/negocio-inteligente/metas", any({ "negocio_inteligente.metas.ver", "negocio_inteligente.ver" }))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            // Fetched once so that both services surely work over the same client.
            const auto client = context.client();
            return new MetasNegocioScreen(std::make_shared<NegocioInteligenteService>(client),
                std::make_shared<EmpleadosService>(client), context.session);
        });
    t.add("/negocio-inteligente/asistente", any({ "negocio_inteligente.ver", "negocio_inteligente.reporte.generar" }))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new NegocioInteligenteScreen(
                std::make_shared<NegocioInteligenteService>(context.client()), context.session, context.navigator());
        });
}

} // namespace route_modules
