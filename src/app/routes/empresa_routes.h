// The pages of the company's own administration: the company data, its
// branches and the online catalogue's settings. The administration module
// calls each where its routes stand in the table.
#pragma once

#include "app/routes/program_routes.h"

namespace empresa_routes {

// "/empresa".
void empresa(RouteTable &table, const RouteServices &services);
// "/sucursales", "/sucursales/nuevo", "/sucursales/ver/:id", "/sucursales/editar/:id".
void sucursales(RouteTable &table);
// "/configuracion/catalogo".
void catalogo(RouteTable &table);

} // namespace empresa_routes
