#include "app/routes/modules.h"

#include "core/api_client.h"
#include "screens/transferencias/transferencia_masiva_screen.h"
#include "screens/transferencias/transferencia_pdf_screen.h"
#include "screens/transferencias/transferencias_screen.h"
#include "services/transferencia_inventario_service.h"

namespace {

std::shared_ptr<TransferenciaInventarioService> transferenciasOf(PageContext &context)
{
    return std::make_shared<TransferenciaInventarioService>(context.client());
}

} // namespace

namespace route_modules {

void compras(RouteTable &t, const RouteServices &services)
{
    t.add("/proveedores", perm("proveedores.ver"));
    t.add("/proveedores/nuevo", perm("proveedores.crear"));
    t.add("/proveedores/ver/:id", perm("proveedores.ver"));
    t.add("/proveedores/editar/:id", perm("proveedores.editar"));
    t.add("/gastos", perm("gastos.ver"));
    t.add("/gastos/nuevo", perm("gastos.crear"));
    t.add("/gastos/ver/:id", perm("gastos.ver"));
    t.add("/gastos/editar/:id", perm("gastos.editar"));
    t.add("/compras", perm("compras.ver"));
    t.add("/compras/nuevo", perm("compras.crear"));
    t.add("/inventario/transferencias", perm("transferencias.ver"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new TransferenciasInventarioScreen(transferenciasOf(context), context.navigator());
        });
    t.add("/inventario/transferencias/masiva", perm("transferencias.crear"))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new TransferenciaInventarioMasivaScreen(transferenciasOf(context), context.navigator());
        });
    t.add("/inventario/transferencias/:loteId/pdf", perm("transferencias.ver"))
        .text("loteId")
        .page([platform = services.printPlatform](const RouteState &state, PageContext &context) -> QWidget * {
            const auto client = context.client();
            return new TransferenciaInventarioPdfScreen(state.params.value(QStringLiteral("loteId")),
                std::make_shared<TransferenciaInventarioService>(client), platform, client->settings().baseUrl);
        });
    t.add("/compras/ver/:id", perm("compras.ver"));
    // Purchases are not edited: an old link of this form goes home.
    t.add("/compras/editar/:id", RouteGuard::always());
}

} // namespace route_modules
