/*
 * Attaches builders to four sale-document pages: the invoice, its route sheet, its letter and the
 * quotation letter. Each lambda holds its own copy of the services, so the sales service and the
 * printing platform live at least as long as the builder. Session, router and preferences come
 * instead from the PageContext of the page being built.
 */
#include "app/document_routes.h"

#include "app/route_table.h"
#include "core/print_platform.h"
#include "documents/carta_sources.h"
#include "documents/ruta_delivery_pdf.h"
#include "screens/ventas/cotizacion_pdf_screen.h"
#include "screens/ventas/factura_carta_screen.h"
#include "screens/ventas/factura_screen.h"
#include "screens/ventas/ruta_delivery_screen.h"
#include "services/document_logo_loader.h"
#include "services/monedas_service.h"
#include "services/ventas_service.h"

namespace {

// The company logo for every document: the configured backend's, fetched
// with a loader the task itself keeps.
QCoro::Task<std::optional<QImage>> loadDocumentLogo(Json empresa)
{
    return DocumentLogoLoader().loadFor(std::move(empresa));
}

// The route sheet's sources: the shared sales service, the stored theme
// colours and the company logo.
CartaPdfSources rutaSources(const DocumentRouteServices &services, PageContext &context)
{
    // The braces fill the struct by position, so this order has to follow the order of the members
    // in CartaPdfSources.
    return CartaPdfSources { services.ventas, context.prefs, loadDocumentLogo };
}

} // namespace

void registerDocumentRoutes(RouteTable &routes, DocumentRouteServices services)
{
    routes.registerPageBuilder(
        QStringLiteral("/ventas/factura/:id"), [services](const RouteState &state, PageContext &context) -> QWidget * {
            // The route table builds the page only when ":id" reads as an integer.
            const qint64 id = state.intParam(QStringLiteral("id")).value_or(0);
            FacturaScreenDeps deps;
            deps.ventas = services.ventas;
            deps.session = context.session;
            deps.router = context.router;
            deps.prefs = context.prefs;
            deps.platform = services.platform;
            deps.transports = FacturaTransports::system();
            deps.loadLogo = loadDocumentLogo;
            // The sources are made here, while the context is at hand, and kept by the callback.
            // It can then run long after this builder has returned without reaching back to the
            // context.
            deps.rutaDeliveryPdf = [sources = rutaSources(services, context)](
                                       qint64 ventaId) { return buildRutaDeliveryPdfCarta(ventaId, sources); };
            return new FacturaScreen(id, std::move(deps));
        });
    routes.registerPageBuilder(QStringLiteral("/ventas/factura/ruta/:id"),
        [services](const RouteState &state, PageContext &context) -> QWidget * {
            RutaDeliveryScreenDeps deps;
            deps.sources = rutaSources(services, context);
            deps.platform = services.platform;
            return new RutaDeliveryScreen(state.intParam(QStringLiteral("id")).value_or(0), std::move(deps));
        });

    // The letter documents: the shared sales service, currencies on the
    // page's own configured client.
    const auto cartaDeps = [services](PageContext &context) {
        // Runs once for each letter page: the sales service and platform are shared copies, while
        // the currency service is new each time because it is tied to that page's client. Both
        // letter builders capture this lambda by value, and with it the services.
        CartaScreenDeps deps;
        deps.ventas = services.ventas;
        deps.monedas = std::make_shared<MonedasService>(context.client());
        deps.prefs = context.prefs;
        deps.platform = services.platform;
        deps.loadLogo = loadDocumentLogo;
        return deps;
    };
    routes.registerPageBuilder(QStringLiteral("/ventas/factura/carta/:id"),
        [cartaDeps](const RouteState &state, PageContext &context) -> QWidget * {
            // The id is read from the location; 0 stands in when ":id" gives no integer.
            return new FacturaCartaScreen(state.intParam(QStringLiteral("id")).value_or(0), cartaDeps(context));
        });
    routes.registerPageBuilder(QStringLiteral("/ventas/cotizacion/pdf/:id"),
        [cartaDeps](const RouteState &state, PageContext &context) -> QWidget * {
            return new CotizacionPdfScreen(state.intParam(QStringLiteral("id")).value_or(0), cartaDeps(context));
        });
}
