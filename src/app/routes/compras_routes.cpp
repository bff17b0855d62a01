/*
 * Fills the route table with suppliers, expenses, purchases and stock transfers. Suppliers go
 * through the generic module registration, while the others are added by hand because their
 * screens take extra arguments such as the raw client or the printing platform. Builders run when
 * a page is opened, after compras has returned, so whatever they need from the route services is
 * captured by value. The usual path is one client per page, a new service on it, then a screen
 * that receives both.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "core/api_client.h"
#include "screens/compras/compras_screen.h"
#include "screens/compras/crear_compra_screen.h"
#include "screens/compras/recibo_screen.h"
#include "screens/compras/ver_compra_screen.h"
#include "screens/gastos/gasto_form_screen.h"
#include "screens/gastos/gastos_screens.h"
#include "screens/proveedores/proveedores_screens.h"
#include "screens/transferencias/transferencia_masiva_screen.h"
#include "screens/transferencias/transferencia_pdf_screen.h"
#include "screens/transferencias/transferencias_screen.h"
#include "services/clientes_service.h"
#include "services/compras_service.h"
#include "services/gastos_service.h"
#include "services/proveedores_service.h"
#include "services/transferencia_inventario_service.h"

namespace {

// Serves the two transfer pages that need nothing but the service; the PDF page also reads the
// client's settings, so it makes its service from a client it holds itself.
std::shared_ptr<TransferenciaInventarioService> transferenciasOf(PageContext &context)
{
    return std::make_shared<TransferenciaInventarioService>(context.client());
}

} // namespace

namespace route_modules {

void compras(RouteTable &t, const RouteServices &services)
{
    // Adds four routes: list, create, detail and edit. The detail exists because
    // VerProveedorScreen is given as the last type; the paths and permission names come from
    // proveedoresModulo.
    module_routes::add<ProveedoresService, proveedoresModulo, ProveedoresScreen, CrearProveedorScreen,
        EditarProveedorScreen, VerProveedorScreen>(t);
    const std::shared_ptr<PrintPlatform> print = services.printPlatform;
    // Bundles what the expense list and detail share. The client is fetched once and used twice,
    // inside the service and beside it, so both act on the same one. The page builders copy this
    // lambda, and the platform pointer with it, since the local is gone when they run.
    const auto gastosOf = [print](PageContext &context) {
        const auto client = context.client();
        return GastosServicios { std::make_shared<GastosService>(client), client, print };
    };
    t.add("/gastos", perm("gastos.ver")).page([gastosOf](const RouteState &, PageContext &context) -> QWidget * {
        return new GastosScreen(gastosOf(context), context.session, context.navigator());
    });
    // Returns a page builder for the expense form, so that create and edit share one body. The
    // argument is a switch and not a record id: only whether it holds a value is tested, and the
    // number inside is never read.
    const auto form = [print](std::optional<qint64> id) {
        return [print, id](const RouteState &state, PageContext &context) -> QWidget * {
            const auto client = context.client();
            // For "/gastos/editar/7" the switch holds a value, so gasto becomes 7, read from the
            // location. For "/gastos/nuevo" it is empty and gasto stays nullopt, without looking
            // for an id that the path doesn't have.
            const std::optional<qint64> gasto = id ? std::optional(module_routes::idOf(state)) : std::nullopt;
            return new GastoFormScreen(std::make_shared<GastosService>(client),
                std::make_shared<ClientesService>(client), client, gasto, context.navigator(), nullptr, nullptr, print);
        };
    };
    t.add("/gastos/nuevo", perm("gastos.crear")).page(form(std::nullopt));
    t.add("/gastos/ver/:id", perm("gastos.ver"))
        .page([gastosOf](const RouteState &state, PageContext &context) -> QWidget * {
            return new VerGastoScreen(
                gastosOf(context), context.session, module_routes::idOf(state), context.navigator());
        });
    // The 0 only makes the optional non-empty, which selects editing. An optional holding 0 still
    // tests true, so testing the number instead of the optional would turn this route into the
    // create form.
    t.add("/gastos/editar/:id", perm("gastos.editar")).page(form(0));
    // The receipt the list opens over itself.
    t.add("/gastos/recibo/:id", perm("gastos.ver"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            const auto client = context.client();
            // A function builds this screen, not a constructor, and its argument order differs
            // from the form's: id first, then service, client and platform.
            return reciboGastoScreen(
                module_routes::idOf(state), std::make_shared<GastosService>(client), client, print);
        });
    t.add("/compras", perm("compras.ver")).page([print](const RouteState &, PageContext &context) -> QWidget * {
        const auto client = context.client();
        return new ComprasScreen(
            std::make_shared<ComprasService>(client), client, context.session, context.navigator(), print);
    });
    t.add("/compras/nuevo", perm("compras.crear")).page([](const RouteState &, PageContext &context) -> QWidget * {
        const auto client = context.client();
        return new CrearCompraScreen(std::make_shared<ComprasService>(client), client, context.navigator());
    });
    // The receipt the list opens over itself.
    t.add("/compras/recibo/:id", perm("compras.ver"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            const auto client = context.client();
            return reciboCompraScreen(
                module_routes::idOf(state), std::make_shared<ComprasService>(client), client, print);
        });
    t.add("/inventario/transferencias", perm("transferencias.ver"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new TransferenciasInventarioScreen(transferenciasOf(context), context.navigator());
        });
    t.add("/inventario/transferencias/masiva", perm("transferencias.crear"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new TransferenciaInventarioMasivaScreen(transferenciasOf(context), context.navigator());
        });
    // The batch id is declared as text, so it is taken from the parameters as a string and not
    // through idOf, which would turn a non-numeric id into 0.
    t.add("/inventario/transferencias/:loteId/pdf", perm("transferencias.ver"))
        .text("loteId")
        .page([platform = services.printPlatform](const RouteState &state, PageContext &context) -> QWidget * {
            // Held in a local because it serves twice: the service is made on it, and its settings
            // supply the base URL at the moment the page is built.
            const auto client = context.client();
            return new TransferenciaInventarioPdfScreen(state.params.value(QStringLiteral("loteId")),
                std::make_shared<TransferenciaInventarioService>(client), platform, client->settings().baseUrl);
        });
    t.add("/compras/ver/:id", perm("compras.ver"))
        .page([print](const RouteState &state, PageContext &context) -> QWidget * {
            const auto client = context.client();
            return new VerCompraScreen(std::make_shared<ComprasService>(client), client, context.session,
                module_routes::idOf(state), context.navigator(), print);
        });
    // Purchases are not edited: an old link of this form goes home.
    t.add("/compras/editar/:id", RouteGuard::always());
}

} // namespace route_modules
