#include "app/routes/modules.h"

#include "screens/cocina/cocina_screen.h"
#include "screens/mesas/mesa_form_screen.h"
#include "screens/mesas/mesas_screen.h"
#include "screens/mesas/ver_mesa_screen.h"
#include "services/mesas_service.h"

namespace {

// The table's id; the router builds these pages only when ":id" reads as an integer.
qint64 mesaIdOf(const RouteState &state)
{
    return state.intParam(QStringLiteral("id")).value_or(0);
}

std::shared_ptr<MesasService> mesasOf(PageContext &context)
{
    return std::make_shared<MesasService>(context.client());
}

} // namespace

namespace route_modules {

void ventas(RouteTable &t, const RouteServices &services)
{
    t.add("/ventas", perm("ventas.ver"));
    t.add("/apartados", perm("ventas.ver"));
    t.add("/ventas/cocina", any({ "cocina.ver", "cocina.actualizar" }))
        .page([services](const RouteState &, PageContext &context) -> QWidget * {
            CocinaScreenDeps deps;
            deps.ventas = services.ventas;
            deps.session = context.session;
            return new CocinaScreen(std::move(deps));
        });
    t.add("/ventas/pos", perm("ventas.crear"));
    t.add("/apartados/nuevo", perm("ventas.crear"));
    t.add("/ventas/rapida", perm("ventas.crear"));
    t.add("/ventas/pos/editar/:id", perm("ventas.editar"));
    t.add("/apartados/editar/:id", perm("ventas.editar"));
    t.add("/mesas", perm("mesas.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new MesasScreen(mesasOf(context), context.session, context.router);
    });
    t.add("/mesas/nueva", perm("mesas.crear")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new CrearMesaScreen(mesasOf(context), context.router);
    });
    t.add("/mesas/ver/:id", perm("mesas.ver")).page([](const RouteState &state, PageContext &context) -> QWidget * {
        return new VerMesaScreen(mesasOf(context), context.session, context.router, mesaIdOf(state));
    });
    t.add("/mesas/editar/:id", perm("mesas.editar"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new EditarMesaScreen(mesasOf(context), context.router, mesaIdOf(state));
        });
}

} // namespace route_modules
