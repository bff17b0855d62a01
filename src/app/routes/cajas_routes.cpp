/*
 * Adds the routes for cash registers and their cash flow: opening, counting, closing and the
 * tickets of each. A ticket page depends on the extra map that came with the navigation, where
 * structured values travel as JSON text and are parsed back here. Missing or malformed values do
 * not stop a page from being built. The printing platform is copied out of the services once and
 * captured by the builders that print.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "core/auth_service.h"
#include "screens/cajas/cajas_screens.h"
#include "screens/flujo_caja/abrir_caja_screen.h"
#include "screens/flujo_caja/cerrar_caja_screen.h"
#include "screens/flujo_caja/contar_dinero_screen.h"
#include "screens/flujo_caja/conteo_caja_screen.h"
#include "screens/flujo_caja/flujo_caja_screen.h"
#include "screens/flujo_caja/flujo_caja_ticket_screen.h"
#include "screens/printing/conteo_efectivo_ticket_screen.h"
#include "screens/printing/ticket_preview_screen.h"
#include "services/cajas_service.h"
#include "services/flujo_caja_service.h"

namespace {

// A new service for each page, on that page's client.
std::shared_ptr<FlujoCajaService> flujosOf(PageContext &context)
{
    return std::make_shared<FlujoCajaService>(context.client());
}

// The match is exact and case-sensitive. Other text, including the empty string that a missing
// "tipo" gives, means apertura.
FlujoCajaTicketTipo tipoOf(const QString &text)
{
    if (text == QLatin1String("cierre"))
        return FlujoCajaTicketTipo::cierre;
    if (text == QLatin1String("conteo"))
        return FlujoCajaTicketTipo::conteo;
    return FlujoCajaTicketTipo::apertura;
}

// What the list, the closing and the count screens hand to the ticket.
FlujoCajaTicketScreen::Args ticketArgs(const RouteState &state, const AuthService *session)
{
    const QVariantMap extra = state.extraMap();
    FlujoCajaTicketScreen::Args args;
    args.flujoId = module_routes::idOf(state);
    args.tipo = tipoOf(extra.value(QStringLiteral("tipo")).toString());
    // A handed-over "is_admin" wins even when it is false; the session's role is consulted only
    // when the key is absent, and a null session then counts as not admin.
    args.isAdmin = extra.contains(QStringLiteral("is_admin")) ? extra.value(QStringLiteral("is_admin")).toBool()
                                                              : session && session->hasRole(QStringLiteral("Admin"));
    // Testing for the key keeps "not handed over" apart from an empty amount: without it,
    // montoContado keeps its default.
    if (extra.contains(QStringLiteral("monto_contado")))
        args.montoContado = extra.value(QStringLiteral("monto_contado")).toString();
    // The last argument turns parse exceptions off, so malformed text reaches cantidadesFromJson
    // as a discarded value and that function has to cope with it.
    if (extra.contains(QStringLiteral("cantidades")))
        args.cantidades = ContarDineroResult::cantidadesFromJson(
            Json::parse(toStd(extra.value(QStringLiteral("cantidades")).toString()), nullptr, false));
    if (extra.contains(QStringLiteral("flujo"))) {
        const Json flujo = Json::parse(toStd(extra.value(QStringLiteral("flujo")).toString()), nullptr, false);
        // A discarded parse is not an object, and neither is valid JSON such as "[1,2]"; in both
        // cases args.flujo keeps its default.
        if (flujo.is_object())
            args.flujo = flujo;
    }
    return args;
}

} // namespace

namespace route_modules {

void cajas(RouteTable &t, const RouteServices &services)
{
    const std::shared_ptr<PrintPlatform> print = services.printPlatform;
    module_routes::add<CajasServicios, cajasModulo, CajasScreen, CrearCajaScreen, EditarCajaScreen, VerCajaScreen>(t);
    t.add("/flujo-caja", perm("cajas.flujo.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        // One client is fetched and shared by both services of the page.
        const auto client = context.client();
        return new FlujoCajaScreen(std::make_shared<FlujoCajaService>(client), std::make_shared<CajasService>(client),
            context.session, context.navigator());
    });
    t.add("/flujo-caja/contar-dinero", perm("cajas.flujo.ver"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new ContarDineroScreen(context.session, context.navigator());
        });
    t.add("/flujo-caja/contar-dinero/recibo", perm("cajas.flujo.ver"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            const QVariantMap extra = state.extraMap();
            ContarDineroResult result;
            // A missing or non-numeric total reads as 0.
            result.total = extra.value(QStringLiteral("total")).toDouble();
            result.cantidades = ContarDineroResult::cantidadesFromJson(
                Json::parse(toStd(extra.value(QStringLiteral("cantidades")).toString()), nullptr, false));
            return new ConteoEfectivoTicketScreen(QStringLiteral("Recibo conteo"), result, context.session, print);
        });
    t.add("/flujo-caja/conteo/:id", perm("cajas.flujo.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new ConteoCajaScreen(
                flujosOf(context), module_routes::idOf(state), context.session, context.navigator());
        });
    // The flow's id comes from the path, while the ticket's kind and amounts come from the extra
    // map. Opened with no extra, it is an apertura ticket for that id.
    t.add("/flujo-caja/ticket/:id", perm("cajas.flujo.ver"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            return new FlujoCajaTicketScreen(flujosOf(context), ticketArgs(state, context.session), print);
        });
    t.add("/flujo-caja/abrir", perm("cajas.flujo.abrir"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            const auto client = context.client();
            return new AbrirCajaScreen(std::make_shared<FlujoCajaService>(client),
                std::make_shared<CajasService>(client), context.session, context.navigator(), context.prefs);
        });
    // Needs no service: it shows the lines the previous page handed over, and an absent "lines"
    // gives an empty list.
    t.add("/flujo-caja/abrir/ticket", perm("cajas.flujo.abrir"))
        .page([print](const RouteState &state, PageContext &) -> QWidget * {
            return new TicketPreviewScreen(QStringLiteral("Ticket apertura"),
                state.extraMap().value(QStringLiteral("lines")).toStringList(), print);
        });
    t.add("/flujo-caja/cerrar/:id", perm("cajas.flujo.cerrar"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new CerrarCajaScreen(
                flujosOf(context), module_routes::idOf(state), context.session, context.navigator());
        });
}

} // namespace route_modules
