#include "app/routes/modules.h"

#include "screens/catalogo/categorias_screens.h"
#include "screens/catalogo/marcas_screens.h"
#include "screens/catalogo/unidades_screens.h"
#include "services/categorias_service.h"
#include "services/marcas_service.h"
#include "services/unidades_service.h"
#include "ui/router.h"

#include <QPointer>

namespace {

// The master screens move by replacing the current location.
Navigate replacing(PageContext &context)
{
    return [router = QPointer<Router>(context.router)](const QString &location) {
        if (router)
            router->go(location);
    };
}

// The router builds these pages only when ":id" reads as an integer.
qint64 idOf(const RouteState &state)
{
    return state.intParam(QStringLiteral("id")).value_or(0);
}

// The list, create and edit routes of one master module, each screen with a
// service of its own on the page's client; `beforeEdit` adds what stands
// between the create and the edit route in table order.
template<typename Service, typename List, typename Crear, typename Editar>
void masterRoutes(RouteTable &t, const QString &base, void (*beforeEdit)(RouteTable &) = nullptr)
{
    const auto service = [](PageContext &context) { return std::make_shared<Service>(context.client()); };
    t.add(base, route_modules::perm(base.mid(1) + QStringLiteral(".ver")))
        .page([service](const RouteState &, PageContext &context) -> QWidget * {
            return new List(service(context), context.session, replacing(context));
        });
    t.add(base + QStringLiteral("/nuevo"), route_modules::perm(base.mid(1) + QStringLiteral(".crear")))
        .page([service](const RouteState &, PageContext &context) -> QWidget * {
            return new Crear(service(context), replacing(context));
        });
    if (beforeEdit)
        beforeEdit(t);
    t.add(base + QStringLiteral("/editar/:id"), route_modules::perm(base.mid(1) + QStringLiteral(".editar")))
        .page([service](const RouteState &state, PageContext &context) -> QWidget * {
            return new Editar(service(context), idOf(state), replacing(context));
        });
}

} // namespace

namespace route_modules {

void catalogo(RouteTable &t, const RouteServices &)
{
    t.add("/combos", any({ "combos.ver", "productos.ver" }));
    t.add("/combos/nuevo", any({ "combos.crear", "productos.crear" }));
    t.add("/combos/editar/:id", any({ "combos.editar", "productos.editar" }));
    masterRoutes<MarcasService, MarcasScreen, CrearMarcaScreen, EditarMarcaScreen>(t, QStringLiteral("/marcas"));
    masterRoutes<CategoriasService, CategoriasScreen, CrearCategoriaScreen, EditarCategoriaScreen>(
        t, QStringLiteral("/categorias"));
    masterRoutes<UnidadesService, UnidadesScreen, CrearUnidadScreen, EditarUnidadScreen>(
        t, QStringLiteral("/unidades"), [](RouteTable &table) {
            table.add("/unidades/ver/:id", perm("unidades.ver"))
                .page([](const RouteState &state, PageContext &context) -> QWidget * {
                    return new VerUnidadScreen(
                        std::make_shared<UnidadesService>(context.client()), idOf(state), replacing(context));
                });
        });
    t.add("/atributos", perm("atributos.ver"));
}

} // namespace route_modules
