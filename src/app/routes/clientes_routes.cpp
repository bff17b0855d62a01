/*
 * Fills the route table with the pages for customers, their sales, loyalty points and returns.
 * Registration only stores a path, a guard and a builder; the builder runs later, when a location
 * is opened, and creates the screen from the PageContext it is given. Services are made during
 * that build on the page's client, while the printing platform is taken from the route services at
 * registration and kept by the builders that need it.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/clientes/cliente_form_screen.h"
#include "screens/clientes/clientes_screen.h"
#include "screens/clientes/puntos_screen.h"
#include "screens/clientes/ventas_cliente_screen.h"
#include "screens/clientes/ver_cliente_screen.h"
#include "screens/devoluciones/devolucion_form_screen.h"
#include "screens/devoluciones/devoluciones_screen.h"
#include "services/clientes_service.h"
#include "services/devoluciones_service.h"
#include "services/puntos_service.h"
#include "services/ventas_service.h"
#include "ui/file_dialog_picker.h"

namespace {

// Makes a new service on every call, so two pages never hold the same ClientesService object; what
// ties it to the page is the context's client.
std::shared_ptr<ClientesService> clientesOf(PageContext &context)
{
    return std::make_shared<ClientesService>(context.client());
}

} // namespace

namespace route_modules {

void clientes(RouteTable &t, const RouteServices &services)
{
    // Copied out of services because the builders run after this function has returned: their own
    // shared pointer keeps the platform alive, where a captured reference could dangle.
    const std::shared_ptr<PrintPlatform> print = services.printPlatform;
    t.add("/clientes", perm("clientes.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new ClientesScreen(clientesOf(context), context.session, context.router);
    });
    t.add("/clientes/nuevo", perm("clientes.crear")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new CrearClienteScreen(clientesOf(context), nullptr, context.router);
    });
    t.add("/clientes/ver/:id", perm("clientes.ver"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            auto *screen = new VerClienteScreen(
                clientesOf(context), context.session, module_routes::idOf(state), context.router);
            // The platform goes in through a setter, not the constructor, so it has to be set
            // before the screen is handed back to the router.
            screen->setPrintPlatform(print);
            return screen;
        });
    t.add("/clientes/editar/:id", perm("clientes.editar"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            auto *screen
                = new EditarClienteScreen(clientesOf(context), module_routes::idOf(state), nullptr, context.router);
            screen->setPrintPlatform(print);
            return screen;
        });
    // Order matters here: "/clientes/ver/ventas" fits this pattern with id "ver", but also
    // "/clientes/ver/:id" with id "ventas", which is registered earlier and so is met first.
    t.add("/clientes/:id/ventas", perm("ventas.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            // Both services on the page's one client.
            VentasClienteScreen::Deps deps { std::make_shared<VentasService>(context.client()), clientesOf(context),
                context.session, context.router, std::make_shared<FileDialogPicker>() };
            return new VentasClienteScreen(std::move(deps), module_routes::idOf(state));
        });
    // Guarded by a list of two permission names through anyOf, unlike the single names used by the
    // other routes here.
    t.add("/configuracion/puntos", any({ "configuracion_puntos.ver", "configuracion_puntos.editar" }))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new PuntosScreen(std::make_shared<PuntosService>(context.client()), context.session);
        });
    t.add("/devoluciones", perm("devoluciones.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new DevolucionesScreen(
            std::make_shared<DevolucionesService>(context.client()), context.session, context.router);
    });
    t.add("/devoluciones/nuevo", perm("devoluciones.crear"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            // Taken once so that the returns service and the customer service of this form work on
            // the same client.
            const auto client = context.client();
            return new CrearDevolucionScreen(std::make_shared<DevolucionesService>(client),
                std::make_shared<ClientesService>(client), context.router);
        });
    t.add("/devoluciones/editar/:id", perm("devoluciones.editar"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            const auto client = context.client();
            return new EditarDevolucionScreen(std::make_shared<DevolucionesService>(client),
                std::make_shared<ClientesService>(client), module_routes::idOf(state), context.router);
        });
}

} // namespace route_modules
