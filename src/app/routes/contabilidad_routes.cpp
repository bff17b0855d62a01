#include "app/routes/modules.h"

namespace route_modules {

void contabilidad(RouteTable &t, const RouteServices &)
{
    t.add("/cuentas-contables", perm("cuentas_contables.ver"));
    t.add("/cuentas-contables/nueva", perm("cuentas_contables.crear"));
    t.add("/cuentas-contables/ver/:id", perm("cuentas_contables.ver"));
    t.add("/cuentas-contables/editar/:id", perm("cuentas_contables.editar"));
    t.add("/asientos", perm("asientos.ver"));
    t.add("/asientos/nuevo", perm("asientos.crear"));
    t.add("/asientos/ver/:id", perm("asientos.ver"));
    t.add("/asientos/editar/:id", perm("asientos.editar"));
    t.add("/periodos-contables", perm("periodos_contables.ver"));
    t.add("/periodos-contables/nuevo", perm("periodos_contables.crear"));
    t.add("/periodos-contables/ver/:id", perm("periodos_contables.ver"));
    t.add("/periodos-contables/editar/:id", perm("periodos_contables.editar"));
    t.add("/balances", perm("balances.ver"));
    t.add("/balances/nuevo", perm("balances.crear"));
    t.add("/balances/ver/:id", perm("balances.ver"));
    t.add("/balances/editar/:id", perm("balances.editar"));
    t.add("/monedas", perm("monedas.ver"));
    t.add("/monedas/nueva", perm("monedas.crear"));
    t.add("/monedas/ver/:id", perm("monedas.ver"));
    t.add("/monedas/editar/:id", perm("monedas.editar"));
    t.add("/impuestos", perm("impuestos.ver"));
    t.add("/impuestos/nuevo", perm("impuestos.crear"));
    t.add("/impuestos/editar/:id", perm("impuestos.editar"));
    t.add("/cai", perm("cai.ver"));
    t.add("/cai/nuevo", perm("cai.crear"));
    t.add("/cai/ver/:id", perm("cai.ver"));
    t.add("/cai/editar/:id", perm("cai.editar"));
}

} // namespace route_modules
