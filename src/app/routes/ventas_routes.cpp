#include "app/routes/modules.h"

#include "screens/ventas/ventas_list_screen.h"
#include "ui/file_dialog_picker.h"

namespace route_modules {

void ventas(RouteTable &t, const RouteServices &services)
{
    // The sales and layaway lists: one screen on the shared sales service.
    const auto list = [services](VentasScreen::Config config) {
        return [services, config](const RouteState &, PageContext &context) -> QWidget * {
            VentasScreen::Deps deps { services.ventas, context.session, context.router,
                std::make_shared<FileDialogPicker>(), nullptr };
            return new VentasScreen(config, std::move(deps));
        };
    };
    t.add("/ventas", perm("ventas.ver"))
        .page(list({ QStringLiteral("Venta"), QStringLiteral("Ventas"), QStringLiteral("/ventas/pos"),
            QStringLiteral("/ventas/pos/editar") }));
    t.add("/apartados", perm("ventas.ver"))
        .page(list({ QStringLiteral("Apartado"), QStringLiteral("Apartados"), QStringLiteral("/apartados/nuevo"),
            QStringLiteral("/apartados/editar") }));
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
