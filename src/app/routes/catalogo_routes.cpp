#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/catalogo/categorias_screens.h"
#include "screens/catalogo/marcas_screens.h"
#include "screens/catalogo/unidades_screens.h"
#include "services/categorias_service.h"
#include "services/marcas_service.h"
#include "services/unidades_service.h"

namespace route_modules {

void catalogo(RouteTable &t, const RouteServices &)
{
    t.add("/combos", any({ "combos.ver", "productos.ver" }));
    t.add("/combos/nuevo", any({ "combos.crear", "productos.crear" }));
    t.add("/combos/editar/:id", any({ "combos.editar", "productos.editar" }));
    module_routes::add<MarcasService, marcasModulo, MarcasScreen, CrearMarcaScreen, EditarMarcaScreen>(t);
    module_routes::add<CategoriasService, categoriasModulo, CategoriasScreen, CrearCategoriaScreen,
        EditarCategoriaScreen>(t);
    module_routes::add<UnidadesService, unidadesModulo, UnidadesScreen, CrearUnidadScreen, EditarUnidadScreen,
        VerUnidadScreen>(t);
    t.add("/atributos", perm("atributos.ver"));
}

} // namespace route_modules
