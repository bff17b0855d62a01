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

// The route sheet's sources: the shared sales service, the stored theme
// colours and the company logo, the loader held by the fetch itself.
CartaPdfSources rutaSources(const DocumentRouteServices &services, PageContext &context)
{
    CartaPdfSources sources;
    sources.ventas = services.ventas;
    sources.prefs = context.prefs;
    sources.loadLogo = [](Json empresa) -> QCoro::Task<std::optional<QImage>> {
        const DocumentLogoLoader loader;
        std::optional<QImage> logo = co_await loader.loadFor(std::move(empresa));
        co_return logo;
    };
    return sources;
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
            deps.loadLogo = [](Json empresa) -> QCoro::Task<std::optional<QImage>> {
                return DocumentLogoLoader().loadFor(std::move(empresa));
            };
            CartaPdfSources sources { services.ventas, context.prefs, deps.loadLogo };
            deps.rutaDeliveryPdf = [sources](qint64 ventaId) -> QCoro::Task<QByteArray> {
                return buildRutaDeliveryPdfCarta(ventaId, sources);
            };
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
        CartaScreenDeps deps;
        deps.ventas = services.ventas;
        deps.monedas = std::make_shared<MonedasService>(context.client());
        deps.prefs = context.prefs;
        deps.platform = services.platform;
        deps.loadLogo = [](Json empresa) -> QCoro::Task<std::optional<QImage>> {
            return DocumentLogoLoader().loadFor(std::move(empresa));
        };
        return deps;
    };
    routes.registerPageBuilder(QStringLiteral("/ventas/factura/carta/:id"),
        [cartaDeps](const RouteState &state, PageContext &context) -> QWidget * {
            return new FacturaCartaScreen(state.intParam(QStringLiteral("id")).value_or(0), cartaDeps(context));
        });
    routes.registerPageBuilder(QStringLiteral("/ventas/cotizacion/pdf/:id"),
        [cartaDeps](const RouteState &state, PageContext &context) -> QWidget * {
            return new CotizacionPdfScreen(state.intParam(QStringLiteral("id")).value_or(0), cartaDeps(context));
        });
}
