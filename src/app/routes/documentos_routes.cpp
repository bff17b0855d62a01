#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "core/print_platform.h"
#include "documents/carta_sources.h"
#include "documents/ruta_delivery_pdf.h"
#include "screens/ventas/cotizacion_pdf_screen.h"
#include "screens/ventas/factura_carta_screen.h"
#include "screens/ventas/factura_screen.h"
#include "screens/ventas/pos_screen_state.h"
#include "screens/ventas/ruta_delivery_screen.h"
#include "services/document_logo_loader.h"
#include "services/monedas_service.h"
#include "services/ventas_service.h"
#include "ui/navigator.h"

namespace {

// The company logo for every document: the configured backend's, fetched
// with a loader the task itself keeps.
QCoro::Task<std::optional<QImage>> loadDocumentLogo(Json empresa)
{
    return DocumentLogoLoader().loadFor(std::move(empresa));
}

// The route sheet's sources: the shared sales service, the stored theme
// colours and the company logo.
CartaPdfSources rutaSources(const RouteServices &services, PageContext &context)
{
    return CartaPdfSources { facturaSaleSource(services.ventas), context.prefs, loadDocumentLogo };
}

// The letter documents: the shared sales service, currencies on the page's
// own configured client.
CartaScreenDeps cartaDeps(const RouteServices &services, PageContext &context)
{
    CartaScreenDeps deps;
    deps.ventas = services.ventas;
    deps.nav = context.navigator();
    deps.monedas = std::make_shared<MonedasService>(context.client());
    deps.prefs = context.prefs;
    deps.platform = services.printPlatform;
    deps.loadLogo = loadDocumentLogo;
    return deps;
}

} // namespace

namespace route_modules {

// Each builder hands its screen the run-wide sales service and the desktop's
// printing seam.
void documentos(RouteTable &t, const RouteServices &services)
{
    t.add("/ventas/factura/:id", perm("ventas.ver"))
        .page([services](const RouteState &state, PageContext &context) -> QWidget * {
            FacturaScreenDeps deps;
            deps.ventas = services.ventas;
            deps.session = context.session;
            deps.nav = context.navigator();
            deps.prefs = context.prefs;
            deps.platform = services.printPlatform;
            deps.transports = FacturaTransports::system();
            deps.loadLogo = loadDocumentLogo;
            deps.rutaDeliveryPdf = [sources = rutaSources(services, context)](
                                       qint64 ventaId) { return buildRutaDeliveryPdfCarta(ventaId, sources); };
            return new FacturaScreen(module_routes::idOf(state), std::move(deps));
        });
    t.add("/ventas/factura/carta/:id", perm("ventas.ver"))
        .page([services](const RouteState &state, PageContext &context) -> QWidget * {
            return new FacturaCartaScreen(module_routes::idOf(state), cartaDeps(services, context));
        });
    t.add("/ventas/factura/ruta/:id", perm("ventas.ver"))
        .page([services](const RouteState &state, PageContext &context) -> QWidget * {
            RutaDeliveryScreenDeps deps;
            deps.ventas = services.ventas;
            deps.sources = rutaSources(services, context);
            deps.platform = services.printPlatform;
            return new RutaDeliveryScreen(module_routes::idOf(state), std::move(deps));
        });
    t.add("/ventas/cotizacion/pdf/:id", perm("ventas.ver"))
        .page([services](const RouteState &state, PageContext &context) -> QWidget * {
            CartaScreenDeps deps = cartaDeps(services, context);
            // The sale editor opens it in the sale's own currency.
            if (state.extraMap().value(pos_screen::quotationWithoutCurrencyKey).toBool())
                deps.monedas = nullptr;
            return new CotizacionPdfScreen(module_routes::idOf(state), std::move(deps));
        });
}

} // namespace route_modules
