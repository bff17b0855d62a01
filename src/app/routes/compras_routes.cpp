#include "app/routes/modules.h"

namespace route_modules {

void compras(RouteTable &t, const RouteServices &)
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
    t.add("/inventario/transferencias", perm("transferencias.ver"));
    t.add("/inventario/transferencias/masiva", perm("transferencias.crear"));
    t.add("/inventario/transferencias/:loteId/pdf", perm("transferencias.ver")).text("loteId");
    t.add("/compras/ver/:id", perm("compras.ver"));
    // Purchases are not edited: an old link of this form goes home.
    t.add("/compras/editar/:id", RouteGuard::always());
}

} // namespace route_modules
