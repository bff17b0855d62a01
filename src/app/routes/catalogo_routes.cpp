/*
 * Adds the catalogue routes: combos, brands, categories, units and attributes. Combos and
 * attributes are added by hand because their screens take more than one service or a shared form;
 * the other three go through the common module template. Services are made when a page is built,
 * on that page's client.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/atributos/atributos_screen.h"
#include "screens/catalogo/categorias_screens.h"
#include "screens/catalogo/marcas_screens.h"
#include "screens/catalogo/unidades_screens.h"
#include "screens/combos/combo_form_screen.h"
#include "screens/combos/combos_screen.h"
#include "services/atributos_service.h"
#include "services/categorias_service.h"
#include "services/combos_service.h"
#include "services/marcas_service.h"
#include "services/productos_service.h"
#include "services/reportes_service.h"
#include "services/unidades_service.h"

namespace route_modules {

void catalogo(RouteTable &t, const RouteServices &)
{
    t.add("/combos", any({ "combos.ver", "productos.ver" }))
        .page([](const RouteState &, PageContext &context) -> QWidget * {
            return new CombosScreen(
                std::make_shared<CombosService>(context.client()), context.session, context.navigator());
        });
    // One form serves both routes: nullopt means a new combo, a set id means editing that one. The
    // two services share a single client.
    const auto comboForm = [](std::optional<qint64> id, PageContext &context) -> QWidget * {
        const auto client = context.client();
        return new ComboFormScreen(std::make_shared<CombosService>(client), std::make_shared<ProductosService>(client),
            id, context.navigator());
    };
    t.add("/combos/nuevo", any({ "combos.crear", "productos.crear" }))
        .page([comboForm](const RouteState &, PageContext &context) { return comboForm(std::nullopt, context); });
    t.add("/combos/editar/:id", any({ "combos.editar", "productos.editar" }))
        .page([comboForm](const RouteState &state, PageContext &context) {
            // The fallback 0 is still a set id, so this route never opens the form as a new combo.
            return comboForm(state.intParam(QStringLiteral("id")).value_or(0), context);
        });
    // Brands and categories give the template no view screen; units, below, pass one as the last
    // argument.
    module_routes::add<MarcasService, marcasModulo, MarcasScreen, CrearMarcaScreen, EditarMarcaScreen>(t);
    module_routes::add<CategoriasService, categoriasModulo, CategoriasScreen, CrearCategoriaScreen,
        EditarCategoriaScreen>(t);
    module_routes::add<UnidadesService, unidadesModulo, UnidadesScreen, CrearUnidadScreen, EditarUnidadScreen,
        VerUnidadScreen>(t);
    t.add("/atributos", perm("atributos.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        // The attributes screen also needs the reports service, so both are made on the same
        // client.
        const auto client = context.client();
        return new AtributosScreen(
            std::make_shared<AtributosService>(client), std::make_shared<ReportesService>(client), context.session);
    });
}

} // namespace route_modules
