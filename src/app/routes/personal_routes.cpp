/*
 * Registers the employee and personnel pages: each route pairs a permission guard with a builder
 * that makes the screen from a PageContext. The employee routes are written out one by one, while
 * a personnel module gets its list route in hr and its create, detail and edit routes from
 * formsOf. A module travels as a plain function that describes it, run once at registration for
 * its paths and permissions and again by the builders that need it with real services. Services
 * are made anew for each page, over the client its context gives.
 */
#include "app/routes/module_routes.h"
#include "app/routes/modules.h"

#include "screens/empleados/empleado_form_screen.h"
#include "screens/empleados/empleados_screen.h"
#include "screens/empleados/ver_empleado_screen.h"
#include "screens/personal/personal_screens.h"
#include "services/empleados_service.h"

namespace {

// Each call makes a new service, so two employee pages never share one, and it lives only as long
// as something holds the pointer.
std::shared_ptr<EmpleadosService> empleadosOf(PageContext &context)
{
    return std::make_shared<EmpleadosService>(context.client());
}

using route_modules::perm;

PersonalServicios serviciosOf(PageContext &context)
{
    return PersonalServicios::sobre(context.client());
}

using Describe = ModuleDescription (*)(const PersonalServicios &, const PersonalContexto &);

// The create form, the detail and the edit form of a personnel module; each
// form starts on the route's "empleado_id" where the module takes one.
void formsOf(RouteTable &t, Describe describe, bool porEmpleado)
{
    // Only the paths and permissions are read from this first description. No page context is at
    // hand yet, so it is made from default services and an empty context: a describe function must
    // cope with both and must not call a service while describing.
    const ModuleDescription m = describe(PersonalServicios {}, {});
    t.add(m.paths.create, perm(m.permissions.crear))
        .page([describe, porEmpleado](const RouteState &state, PageContext &context) -> QWidget * {
            // The query counts only for modules that take an employee: "?empleado_id=12" starts a
            // new contract on employee 12, but is ignored by the form of a department.
            const std::optional<qint64> empleado
                = porEmpleado ? state.intQuery(QStringLiteral("empleado_id")) : std::nullopt;
            return new RegistroCreateScreen(
                describe(serviciosOf(context), { .session = context.session }), empleado, context.navigator());
        });
    // The prefix and ":id" are joined with nothing between them, so the prefix must bring its own
    // final slash: "/x/ver/" gives "/x/ver/:id".
    t.add(m.paths.viewPrefix + QStringLiteral(":id"), perm(m.permissions.ver))
        .page([describe](const RouteState &state, PageContext &context) -> QWidget * {
            const qint64 id = module_routes::idOf(state);
            return new ModuleDetailScreen(
                describe(serviciosOf(context), { .id = id }), context.session, id, context.navigator());
        });
    t.add(m.paths.editPrefix + QStringLiteral(":id"), perm(m.permissions.editar))
        .page([describe](const RouteState &state, PageContext &context) -> QWidget * {
            const qint64 id = module_routes::idOf(state);
            // Payrolls have an edit screen of their own, and the module is recognised by comparing
            // function pointers. This works because hr passes planillasModulo itself; a wrapper or
            // lambda around it would compare unequal and open the generic form instead.
            if (describe == planillasModulo)
                return new EditarPlanillaScreen(serviciosOf(context), id, context.navigator());
            return new ModuleFormScreen(describe(serviciosOf(context), { .id = id }), id, context.navigator());
        });
}

// The lists differ in what they take from the route: departments and positions get the
// navigation's extra value, contracts, attendance and vacations an optional employee filter, the
// rest neither. The flag given to formsOf follows the same split, true exactly for the three lists
// that filter by employee, so the two should change together.
void hr(RouteTable &t)
{
    t.add("/departamentos", perm("departamentos.ver"))
        .page([](const RouteState &state, PageContext &context) -> QWidget * {
            return new DepartamentosScreen(serviciosOf(context), context.session, context.navigator(), state.extra);
        });
    formsOf(t, departamentosModulo, false);
    t.add("/puestos", perm("puestos.ver")).page([](const RouteState &state, PageContext &context) -> QWidget * {
        return new PuestosScreen(serviciosOf(context), context.session, context.navigator(), state.extra);
    });
    formsOf(t, puestosModulo, false);
    t.add("/contratos", perm("contratos.ver")).page([](const RouteState &state, PageContext &context) -> QWidget * {
        return new ContratosScreen(
            serviciosOf(context), context.session, context.navigator(), state.intQuery(QStringLiteral("empleado_id")));
    });
    formsOf(t, contratosModulo, true);
    t.add("/planillas", perm("planillas.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new PlanillasScreen(serviciosOf(context), context.session, context.navigator());
    });
    formsOf(t, planillasModulo, false);
    t.add("/asistencias", perm("asistencias.ver")).page([](const RouteState &state, PageContext &context) -> QWidget * {
        return new AsistenciasScreen(
            serviciosOf(context), context.session, context.navigator(), state.intQuery(QStringLiteral("empleado_id")));
    });
    formsOf(t, asistenciasModulo, true);
    t.add("/vacaciones", perm("vacaciones.ver")).page([](const RouteState &state, PageContext &context) -> QWidget * {
        return new VacacionesScreen(
            serviciosOf(context), context.session, context.navigator(), state.intQuery(QStringLiteral("empleado_id")));
    });
    formsOf(t, vacacionesModulo, true);
    t.add("/deducciones", perm("deducciones.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new DeduccionesScreen(serviciosOf(context), context.session, context.navigator());
    });
    formsOf(t, deduccionesModulo, false);
    t.add("/beneficios", perm("beneficios.ver")).page([](const RouteState &, PageContext &context) -> QWidget * {
        return new BeneficiosScreen(serviciosOf(context), context.session, context.navigator());
    });
    formsOf(t, beneficiosModulo, false);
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
    hr(t);
}

} // namespace route_modules
