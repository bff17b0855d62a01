#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/empleados/empleado_form_screen.h"
#include "screens/empleados/empleados_screen.h"
#include "screens/empleados/ver_empleado_screen.h"
#include "services/empleados_service.h"

namespace {

std::shared_ptr<EmpleadosService> empleadosOf(PageContext &context)
{
    return std::make_shared<EmpleadosService>(context.client());
}

} // namespace

namespace route_modules {

void personal(RouteTable &t, const RouteServices &)
{
    // The employee screens move by replacing the location: a list opened
    // again starts afresh.
    t.add("/empleados", perm("empleados.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new EmpleadosScreen(empleadosOf(context), context.session, context.navigator());
    });
    t.add("/empleados/nuevo", perm("empleados.crear")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new CrearEmpleadoScreen(empleadosOf(context), nullptr, context.navigator());
    });
    t.add("/empleados/ver/:id", perm("empleados.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new VerEmpleadoScreen(empleadosOf(context), module_routes::idOf(state), context.navigator());
        });
    t.add("/empleados/editar/:id", perm("empleados.editar"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new EditarEmpleadoScreen(
                empleadosOf(context), module_routes::idOf(state), nullptr, context.navigator());
        });
    t.add("/departamentos", perm("departamentos.ver"));
    t.add("/departamentos/nuevo", perm("departamentos.crear"));
    t.add("/departamentos/ver/:id", perm("departamentos.ver"));
    t.add("/departamentos/editar/:id", perm("departamentos.editar"));
    t.add("/puestos", perm("puestos.ver"));
    t.add("/puestos/nuevo", perm("puestos.crear"));
    t.add("/puestos/ver/:id", perm("puestos.ver"));
    t.add("/puestos/editar/:id", perm("puestos.editar"));
    t.add("/contratos", perm("contratos.ver"));
    t.add("/contratos/nuevo", perm("contratos.crear"));
    t.add("/contratos/ver/:id", perm("contratos.ver"));
    t.add("/contratos/editar/:id", perm("contratos.editar"));
    t.add("/planillas", perm("planillas.ver"));
    t.add("/planillas/nuevo", perm("planillas.crear"));
    t.add("/planillas/ver/:id", perm("planillas.ver"));
    t.add("/planillas/editar/:id", perm("planillas.editar"));
    t.add("/asistencias", perm("asistencias.ver"));
    t.add("/asistencias/nuevo", perm("asistencias.crear"));
    t.add("/asistencias/ver/:id", perm("asistencias.ver"));
    t.add("/asistencias/editar/:id", perm("asistencias.editar"));
    t.add("/vacaciones", perm("vacaciones.ver"));
    t.add("/vacaciones/nuevo", perm("vacaciones.crear"));
    t.add("/vacaciones/ver/:id", perm("vacaciones.ver"));
    t.add("/vacaciones/editar/:id", perm("vacaciones.editar"));
    t.add("/deducciones", perm("deducciones.ver"));
    t.add("/deducciones/nuevo", perm("deducciones.crear"));
    t.add("/deducciones/ver/:id", perm("deducciones.ver"));
    t.add("/deducciones/editar/:id", perm("deducciones.editar"));
    t.add("/beneficios", perm("beneficios.ver"));
    t.add("/beneficios/nuevo", perm("beneficios.crear"));
    t.add("/beneficios/ver/:id", perm("beneficios.ver"));
    t.add("/beneficios/editar/:id", perm("beneficios.editar"));
}

} // namespace route_modules
