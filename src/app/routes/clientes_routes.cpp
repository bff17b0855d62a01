#include "app/routes/modules.h"

namespace route_modules {

void clientes(RouteTable &t, const RouteServices &)
{
    t.add("/clientes", perm("clientes.ver"));
    t.add("/clientes/nuevo", perm("clientes.crear"));
    t.add("/clientes/ver/:id", perm("clientes.ver"));
    t.add("/clientes/editar/:id", perm("clientes.editar"));
    t.add("/clientes/:id/ventas", perm("ventas.ver"));
    t.add("/configuracion/puntos", any({ "configuracion_puntos.ver", "configuracion_puntos.editar" }));
    t.add("/devoluciones", perm("devoluciones.ver"));
    t.add("/devoluciones/nuevo", perm("devoluciones.crear"));
    t.add("/devoluciones/editar/:id", perm("devoluciones.editar"));
}

} // namespace route_modules
