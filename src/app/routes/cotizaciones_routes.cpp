/*
 * Fills the route table with the quote pages: list, create, detail, print and edit. Two local
 * helpers do the shared work when a page is built: one reads the id from the location, the other
 * makes a new service on the page's client. The printing platform is the only thing taken from the
 * route services, and only the print page captures it.
 */
#include "app/routes/modules.h"

#include "screens/cotizaciones/cotizacion_form_screen.h"
#include "screens/cotizaciones/cotizacion_print_screen.h"
#include "screens/cotizaciones/cotizaciones_screen.h"
#include "screens/cotizaciones/ver_cotizaciones_screen.h"
#include "services/cotizaciones_service.h"

namespace route_modules {

namespace {

    // A missing or non-integer id becomes 0 here and not an error, so a screen can't tell the two
    // cases apart from the value it gets.
    qint64 idOf(const RouteState &state)
    {
        return state.intParam(QStringLiteral("id")).value_or(0);
    }

    // Called once per page build, so a quote screen never shares its service object with another
    // one.
    std::shared_ptr<CotizacionesService> serviceOf(PageContext &context)
    {
        return std::make_shared<CotizacionesService>(context.client());
    }

} // namespace

void cotizaciones(RouteTable &t, const RouteServices &services)
{
    t.add("/cotizaciones", perm("cotizaciones.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new CotizacionesScreen(serviceOf(context), context.session, context.navigator());
    });
    t.add("/cotizaciones/nuevo", perm("cotizaciones.crear"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new CrearCotizacionesScreen(serviceOf(context), context.navigator());
        });
    t.add("/cotizaciones/ver/:id", perm("cotizaciones.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new VerCotizacionesScreen(serviceOf(context), idOf(state), context.navigator());
        });
    t.add("/cotizaciones/print/:id", perm("cotizaciones.ver"))
        .page([platform = services.printPlatform](const RouteState &state, PageContext &context) -> QWidget * {
            // Takes the id before the service, the reverse of the detail and edit screens. The
            // platform was copied at registration, so it outlives the services reference.
            return new CotizacionPrintScreen(idOf(state), serviceOf(context), platform);
        });
    t.add("/cotizaciones/editar/:id", perm("cotizaciones.editar"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new EditarCotizacionesScreen(serviceOf(context), idOf(state), context.navigator());
        });
}

} // namespace route_modules
