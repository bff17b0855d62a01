#include "app/routes/modules.h"

#include "screens/cocina/cocina_screen.h"
#include "screens/mesas/mesa_form_screen.h"
#include "screens/mesas/mesas_screen.h"
#include "screens/mesas/ver_mesa_screen.h"
#include "screens/ventas/ventas_list_screen.h"
#include "services/mesas_service.h"
#include "ui/file_dialog_picker.h"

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
    // The sales and layaway lists: one screen on the shared sales service.
    const auto list = [services](VentasScreen::Config config) {
        return [services, config](const RouteState &, PageContext &context) -> QWidget * {
            VentasScreen::Deps deps { services.ventas, context.session, context.router,
                std::make_shared<FileDialogPicker>(), nullptr, services.printPlatform };
            return new VentasScreen(config, std::move(deps));
        };
    };
    t.add("/ventas", perm("ventas.ver"))
        .page(list({ QStringLiteral("Venta"), QStringLiteral("Ventas"), QStringLiteral("/ventas/pos"),
            QStringLiteral("/ventas/pos/editar") }));
    t.add("/apartados", perm("ventas.ver"))
        .page(list({ QStringLiteral("Apartado"), QStringLiteral("Apartados"), QStringLiteral("/apartados/nuevo"),
            QStringLiteral("/apartados/editar") }));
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
