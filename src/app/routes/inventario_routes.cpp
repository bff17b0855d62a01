#include "app/routes/modules.h"

namespace route_modules {

void inventario(RouteTable &t, const RouteServices &services)
{
    t.add("/inventario-operativo", perm("inventario_operativo.ver"));
    ingredientes(t, services);
    t.add("/insumos", perm("insumos.ver"));
    t.add("/insumos/nuevo", perm("insumos.crear"));
    t.add("/insumos/editar/:id", perm("insumos.editar"));
    t.add("/damaged-stock", perm("damaged_stock.ver"));
    t.add("/damaged-stock/crear", perm("damaged_stock.crear"));
    t.add("/damaged-stock/resolver/:id", perm("damaged_stock.editar")).text("id");
}

} // namespace route_modules
