#include "app/routes/modules.h"

namespace route_modules {

void productos(RouteTable &t, const RouteServices &)
{
    t.add("/productos", perm("productos.ver"));
    t.add("/productos/consulta-global", perm("productos.ver"));
    t.add("/productos/nuevo", perm("productos.crear"));
    t.add("/productos/ver/:id", perm("productos.ver"));
    t.add("/productos/:id/ventas", perm("ventas.ver"));
    t.add("/productos/:id/movimientos", perm("productos.ver"));
    t.add("/productos/editar/:id", perm("productos.editar"));
}

} // namespace route_modules
