/*
 * Registers the product pages: the list, the global lookup, the create, detail and edit screens,
 * and one product's sales and movements. The list and the lookup go through productosPage and
 * differ only in a flag; the other builders put together their own services and screen. Services
 * are created when a page is built, whereas the printing platform comes from the run and is handed
 * on to the detail page.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/productos/crear_producto_screen.h"
#include "screens/productos/editar_producto_screen.h"
#include "screens/productos/movimientos_producto_screen.h"
#include "screens/productos/productos_screen.h"
#include "screens/productos/ventas_producto_screen.h"
#include "screens/productos/ver_producto_screen.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "services/ventas_service.h"
#include "ui/app_shared.h"
#include "ui/file_dialog_picker.h"

namespace {

// The list and the global lookup: both services on the page's one client.
QWidget *productosPage(const RouteState &state, PageContext &context, bool global)
{
    // The deps are filled field by field and then moved into the screen, so nothing may read them
    // after that call. The whole query goes along unparsed, leaving its reading to the screen.
    ProductosScreen::Deps deps;
    deps.productos = std::make_shared<ProductosService>(context.client());
    deps.empresa = std::make_shared<EmpresaService>(context.client());
    deps.session = context.session;
    deps.nav = context.navigator();
    deps.opener = AppShared::current().urlOpener;
    return new ProductosScreen(std::move(deps), global, state.query);
}

} // namespace

namespace route_modules {

void productos(RouteTable &t, const RouteServices &services)
{
    // Copied out of services because the builder runs after this function has returned, when the
    // reference may no longer be valid. The copied pointer also keeps the platform alive for as
    // long as the route does.
    const std::shared_ptr<PrintPlatform> print = services.printPlatform;
    t.add("/productos", perm("productos.ver")).page([](const RouteState &state, PageContext &context) {
        return productosPage(state, context, false);
    });
    t.add("/productos/consulta-global", perm("productos.ver")).page([](const RouteState &state, PageContext &context) {
        return productosPage(state, context, true);
    });
    // Serves blank and copied products alike: "/productos/nuevo?duplicar=12" hands the form 12 as
    // the product to duplicate, and without the query the optional stays empty.
    t.add("/productos/nuevo", perm("productos.crear"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new CrearProductoScreen(std::make_shared<ProductosService>(context.client()),
                std::make_shared<EmpresaService>(context.client()), std::make_shared<FileDialogPicker>(),
                state.intQuery(QStringLiteral("duplicar")), context.navigator());
        });
    t.add("/productos/ver/:id", perm("productos.ver"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            VerProductoScreen::Deps deps;
            deps.productos = std::make_shared<ProductosService>(context.client());
            deps.empresa = std::make_shared<EmpresaService>(context.client());
            deps.session = context.session;
            deps.nav = context.navigator();
            deps.print = print;
            return new VerProductoScreen(std::move(deps), module_routes::idOf(state), state.query);
        });
    // Guarded by the right to see sales, not products, since it lists sales: a user holding only
    // "productos.ver" can open the movements below but not this page. The id is the middle segment
    // here, 5 in "/productos/5/ventas".
    t.add("/productos/:id/ventas", perm("ventas.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            // Both services on the page's one client.
            VentasProductoScreen::Deps deps { std::make_shared<VentasService>(context.client()),
                std::make_shared<ProductosService>(context.client()), context.session, context.navigator(),
                std::make_shared<FileDialogPicker>() };
            return new VentasProductoScreen(std::move(deps), module_routes::idOf(state));
        });
    t.add("/productos/:id/movimientos", perm("productos.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new MovimientosProductoScreen(std::make_shared<ProductosService>(context.client()), context.session,
                module_routes::idOf(state), context.navigator());
        });
    t.add("/productos/editar/:id", perm("productos.editar"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new EditarProductoScreen(std::make_shared<ProductosService>(context.client()),
                std::make_shared<EmpresaService>(context.client()), std::make_shared<FileDialogPicker>(),
                module_routes::idOf(state), context.navigator());
        });
}

} // namespace route_modules
