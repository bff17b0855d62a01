#include "app/routes/modules.h"

namespace route_modules {

void relaciones(RouteTable &t, const RouteServices &)
{
    t.add("/suscripciones-clientes",
        any({ "suscripciones_clientes.ver", "suscripciones_clientes.crear", "suscripciones_clientes.editar",
            "suscripciones_clientes.renovar" }));
    t.add("/suscripciones-clientes/planes",
        any({ "suscripciones_clientes.planes.ver", "suscripciones_clientes.planes.crear",
            "suscripciones_clientes.planes.editar" }));
    t.add("/comisiones", perm("comisiones.ver"));
    t.add("/oportunidades", perm("oportunidades.ver"));
    t.add("/oportunidades/nuevo", perm("oportunidades.crear"));
    t.add("/oportunidades/ver/:id", perm("oportunidades.ver"));
    t.add("/oportunidades/editar/:id", perm("oportunidades.editar"));
    t.add("/cotizaciones", perm("cotizaciones.ver"));
    t.add("/cotizaciones/nuevo", perm("cotizaciones.crear"));
    t.add("/cotizaciones/ver/:id", perm("cotizaciones.ver"));
    t.add("/cotizaciones/print/:id", perm("cotizaciones.ver"));
    t.add("/cotizaciones/editar/:id", perm("cotizaciones.editar"));
    t.add("/actividades", perm("actividades.ver"));
    t.add("/actividades/nuevo", perm("actividades.crear"));
    t.add("/actividades/ver/:id", perm("actividades.ver"));
    t.add("/actividades/editar/:id", perm("actividades.editar"));
    t.add("/pedidos", perm("pedidos.ver"));
    t.add("/pedidos/nuevo", perm("pedidos.crear"));
    t.add("/pedidos/ver/:id", perm("pedidos.ver"));
    t.add("/pedidos/editar/:id", perm("pedidos.editar"));
}

} // namespace route_modules
