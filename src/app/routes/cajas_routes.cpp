#include "app/routes/modules.h"

namespace route_modules {

void cajas(RouteTable &t, const RouteServices &)
{
    t.add("/cajas", perm("cajas.ver"));
    t.add("/cajas/nueva", perm("cajas.crear"));
    t.add("/cajas/ver/:id", perm("cajas.ver"));
    t.add("/cajas/editar/:id", perm("cajas.editar"));
    t.add("/flujo-caja", perm("cajas.flujo.ver"));
    t.add("/flujo-caja/contar-dinero", perm("cajas.flujo.ver"));
    t.add("/flujo-caja/conteo/:id", perm("cajas.flujo.ver"));
    t.add("/flujo-caja/abrir", perm("cajas.flujo.abrir"));
    t.add("/flujo-caja/cerrar/:id", perm("cajas.flujo.cerrar"));
}

} // namespace route_modules
