#include "app/routes/modules.h"

namespace route_modules {

void ventas(RouteTable &t, const RouteServices &)
{
    t.add("/ventas", perm("ventas.ver"));
    t.add("/apartados", perm("ventas.ver"));
    t.add("/ventas/cocina", any({ "cocina.ver", "cocina.actualizar" }));
    t.add("/ventas/pos", perm("ventas.crear"));
    t.add("/apartados/nuevo", perm("ventas.crear"));
    t.add("/ventas/rapida", perm("ventas.crear"));
    t.add("/ventas/pos/editar/:id", perm("ventas.editar"));
    t.add("/apartados/editar/:id", perm("ventas.editar"));
    t.add("/mesas", perm("mesas.ver"));
    t.add("/mesas/nueva", perm("mesas.crear"));
    t.add("/mesas/ver/:id", perm("mesas.ver"));
    t.add("/mesas/editar/:id", perm("mesas.editar"));
}

} // namespace route_modules
