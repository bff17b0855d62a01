/*
 * Builds the whole route table by running each module's registration over one table and then
 * naming the locations that must exist in it. A new module takes effect once it is listed in the
 * array.
 */
#include "app/routes/program_routes.h"

#include "app/routes/modules.h"

namespace {

using Registration = void (*)(RouteTable &, const RouteServices &);

// The modules in table order.
constexpr Registration modules[] = {
    route_modules::documentos,
    route_modules::ventas,
    route_modules::clientes,
    route_modules::productos,
    route_modules::catalogo,
    route_modules::inventario,
    route_modules::compras,
    route_modules::inicio,
    route_modules::reportes,
    route_modules::relaciones,
    route_modules::cajas,
    route_modules::contabilidad,
    route_modules::personal,
    route_modules::administracion,
    route_modules::master,
};

} // namespace

RouteTable programRouteTable(const RouteServices &services)
{
    RouteTable table;
    // The location check has to follow this loop, because the routes it looks for are added by the
    // modules.
    for (const Registration registration : modules)
        registration(table, services);
    // Where the guards and the tour redirect send a location.
    table.requireLocations(
        { route_locations::home, route_locations::login, route_locations::loginUnauthorized, route_locations::tour });
    return table;
}
