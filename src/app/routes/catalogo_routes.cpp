#include "app/routes/modules.h"

namespace route_modules {

void catalogo(RouteTable &t, const RouteServices &)
{
    t.add("/combos", any({ "combos.ver", "productos.ver" }));
    t.add("/combos/nuevo", any({ "combos.crear", "productos.crear" }));
    t.add("/combos/editar/:id", any({ "combos.editar", "productos.editar" }));
    t.add("/marcas", perm("marcas.ver"));
    t.add("/marcas/nuevo", perm("marcas.crear"));
    t.add("/marcas/editar/:id", perm("marcas.editar"));
    t.add("/categorias", perm("categorias.ver"));
    t.add("/categorias/nuevo", perm("categorias.crear"));
    t.add("/categorias/editar/:id", perm("categorias.editar"));
    t.add("/unidades", perm("unidades.ver"));
    t.add("/unidades/nuevo", perm("unidades.crear"));
    t.add("/unidades/ver/:id", perm("unidades.ver"));
    t.add("/unidades/editar/:id", perm("unidades.editar"));
    t.add("/atributos", perm("atributos.ver"));
}

} // namespace route_modules
