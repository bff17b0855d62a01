#include "app/routes/modules.h"

namespace route_modules {

void reportes(RouteTable &t, const RouteServices &)
{
    t.add("/reportes/detalles-ventas", perm("reportes.ver"));
    t.add("/reportes/ventas-facturas", perm("reportes.ver"));
    t.add("/reportes/compras-gastos", perm("reportes.ver"));
    t.add("/reportes/ganancias", RouteGuard::allOf({ "ventas.ver", "gastos.ver", "compras.ver" }));
    t.add("/reportes/clientes-saldo-favor", perm("reportes.ver"));
    t.add("/reportes/balance-ingredientes-productos", perm("reportes.ver"));
    t.add("/reportes/inventario-danado", perm("damaged_stock.ver"));
    t.add("/negocio-inteligente/metas", any({ "negocio_inteligente.metas.ver", "negocio_inteligente.ver" }));
    t.add("/negocio-inteligente/asistente", any({ "negocio_inteligente.ver", "negocio_inteligente.reporte.generar" }));
}

} // namespace route_modules
