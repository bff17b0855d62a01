#include "app/routes/module_routes.h"
#include "app/routes/modules.h"
#include "app/routes/pos_extra.h"

#include "screens/cocina/cocina_screen.h"
#include "screens/mesas/mesas_screens.h"
#include "screens/ventas/pos_screen.h"
#include "screens/ventas/poseditar_screen.h"
#include "screens/ventas/venta_rapida_screen.h"
#include "screens/ventas/ventas_list_screen.h"
#include "services/clientes_service.h"
#include "services/combos_service.h"
#include "services/image_loader.h"
#include "services/insumos_service.h"
#include "services/mesas_service.h"
#include "services/productos_service.h"
#include "services/puntos_service.h"
#include "ui/file_dialog_picker.h"

namespace {

// The point of sale's services: the shared sales service, and the others on
// the page's own client; the company settings are read through the sales
// service's client.
PosScreenDeps posDeps(const RouteServices &services, PageContext &context)
{
    PosScreenDeps deps;
    const std::shared_ptr<ApiClient> client = context.client();
    deps.services.client = context.sharedClient ? context.sharedClient : client;
    deps.services.ventas = services.ventas;
    deps.services.productos = std::make_shared<ProductosService>(client);
    deps.services.clientes = std::make_shared<ClientesService>(client);
    deps.services.puntos = std::make_shared<PuntosService>(client);
    deps.services.insumos = std::make_shared<InsumosService>(client);
    deps.combos = std::make_shared<CombosService>(client);
    deps.session = context.session;
    deps.router = context.router;
    deps.files = std::make_shared<FileDialogPicker>();
    deps.images = std::make_shared<ImageLoader>();
    // The catalogue's cards and the cart's lines show small photos.
    deps.images->setShownSize(QSize(480, 480));
    deps.backendOrigin = QUrl(deps.images->baseUrl());
    return deps;
}

// The starting lines as the invoice view handed them over, read back into
// JSON without turning a whole number into a decimal or the reverse.
Json toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[it.key().toStdString()] = toJson(it.value());
        return out;
    }
    case QMetaType::QVariantList: {
        Json out = Json::array();
        for (const QVariant &entry : value.toList())
            out.push_back(toJson(entry));
        return out;
    }
    default:
        return nullptr;
    }
}

// The sale's id; the router builds these pages only when ":id" reads as an integer.
qint64 ventaIdOf(const RouteState &state)
{
    return state.intParam(QStringLiteral("id")).value_or(0);
}

// The editor of a new or stored sale or layaway.
PageBuilder editor(const RouteServices &services, bool apartado, bool stored)
{
    return [services, apartado, stored](const RouteState &state, PageContext &context) -> QWidget * {
        PosEditarScreen::Flags flags;
        flags.esApartado = apartado;
        return new PosEditarScreen(posDeps(services, context), stored ? ventaIdOf(state) : 0, flags);
    };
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
    t.add("/ventas/pos", perm("ventas.crear"))
        .page([services](const RouteState &state, PageContext &context) -> QWidget * {
            const PosExtra extra = PosExtra::fromState(state);
            PosScreen::Start start;
            start.clienteId = extra.clienteId;
            if (extra.items)
                start.items = toJson(QVariant(*extra.items));
            return new PosScreen(posDeps(services, context), std::move(start));
        });
    t.add("/apartados/nuevo", perm("ventas.crear")).page(editor(services, true, false));
    t.add("/ventas/rapida", perm("ventas.crear"))
        .page([services](const RouteState &, PageContext &context) -> QWidget * {
            return new VentaRapidaScreen(posDeps(services, context));
        });
    // Editing a stored sale asks for more than a sign-in: the right to edit sales.
    t.add("/ventas/pos/editar/:id", perm("ventas.editar")).page(editor(services, false, true));
    t.add("/apartados/editar/:id", perm("ventas.editar")).page(editor(services, true, true));
    module_routes::add<MesasService, mesasModulo, MesasScreen, CrearMesaScreen, EditarMesaScreen, VerMesaScreen>(t);
}

} // namespace route_modules
