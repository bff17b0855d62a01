// The program's route table: every route walked with users of chosen
// permission sets against an expectation table written out here, the pages
// its builders reach, and the mistakes a module's registration can make,
// which stop the table from being made.
#include "app/my_app.h"
#include "app/route_table.h"
#include "app/routes/pos_extra.h"
#include "app/routes/program_routes.h"
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "route_program.h"
#include "screens/login/login_screen.h"
#include "screens/registro/self_registration_screen.h"
#include "screens/ventas/cotizacion_pdf_screen.h"
#include "screens/ventas/factura_carta_screen.h"
#include "screens/ventas/factura_screen.h"
#include "screens/ventas/ruta_delivery_screen.h"
#include "services/ventas_service.h"
#include "support/fake_backend.h"
#include "support/recording_print_platform.h"
#include "support/testbed.h"
#include "ui/route_pages.h"
#include "ui/router.h"

#include <QSet>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>

namespace {

// Where each route lands, written from the product's route lists (not read
// back from RouteTable). One line: pattern, then the guard: a permission
// name, "any" or "all" with names, or one of operator, session, home,
// always, none.
const char *const expectedRoutes = R"(
/ventas/factura/:id                       ventas.ver
/ventas/factura/carta/:id                 ventas.ver
/ventas/factura/ruta/:id                  ventas.ver
/ventas/cotizacion/pdf/:id                ventas.ver
/ventas                                   ventas.ver
/apartados                                ventas.ver
/ventas/cocina                            any cocina.ver cocina.actualizar
/ventas/pos                               ventas.crear
/apartados/nuevo                          ventas.crear
/ventas/rapida                            ventas.crear
/ventas/pos/editar/:id                    ventas.editar
/apartados/editar/:id                     ventas.editar
/mesas                                    mesas.ver
/mesas/nueva                              mesas.crear
/mesas/ver/:id                            mesas.ver
/mesas/editar/:id                         mesas.editar
/clientes                                 clientes.ver
/clientes/nuevo                           clientes.crear
/clientes/ver/:id                         clientes.ver
/clientes/editar/:id                      clientes.editar
/clientes/:id/ventas                      ventas.ver
/configuracion/puntos                     any configuracion_puntos.ver configuracion_puntos.editar
/devoluciones                             devoluciones.ver
/devoluciones/nuevo                       devoluciones.crear
/devoluciones/editar/:id                  devoluciones.editar
/productos                                productos.ver
/productos/consulta-global                productos.ver
/productos/nuevo                          productos.crear
/productos/ver/:id                        productos.ver
/productos/:id/ventas                     ventas.ver
/productos/:id/movimientos                productos.ver
/productos/editar/:id                     productos.editar
/combos                                   any combos.ver productos.ver
/combos/nuevo                             any combos.crear productos.crear
/combos/editar/:id                        any combos.editar productos.editar
/marcas                                   marcas.ver
/marcas/nuevo                             marcas.crear
/marcas/editar/:id                        marcas.editar
/categorias                               categorias.ver
/categorias/nuevo                         categorias.crear
/categorias/editar/:id                    categorias.editar
/unidades                                 unidades.ver
/unidades/nuevo                           unidades.crear
/unidades/ver/:id                         unidades.ver
/unidades/editar/:id                      unidades.editar
/atributos                                atributos.ver
/inventario-operativo                     inventario_operativo.ver
/ingredientes                             ingredientes.ver
/ingredientes/nuevo                       ingredientes.crear
/ingredientes/ver/:id                     ingredientes.ver
/ingredientes/:id/movimientos             ingredientes.ver
/ingredientes/editar/:id                  ingredientes.editar
/insumos                                  insumos.ver
/insumos/nuevo                            insumos.crear
/insumos/editar/:id                       insumos.editar
/damaged-stock                            damaged_stock.ver
/damaged-stock/crear                      damaged_stock.crear
/damaged-stock/resolver/:id               damaged_stock.editar
/proveedores                              proveedores.ver
/proveedores/nuevo                        proveedores.crear
/proveedores/ver/:id                      proveedores.ver
/proveedores/editar/:id                   proveedores.editar
/gastos                                   gastos.ver
/gastos/nuevo                             gastos.crear
/gastos/ver/:id                           gastos.ver
/gastos/editar/:id                        gastos.editar
/gastos/recibo/:id                        gastos.ver
/compras                                  compras.ver
/compras/nuevo                            compras.crear
/compras/recibo/:id                       compras.ver
/inventario/transferencias                transferencias.ver
/inventario/transferencias/masiva         transferencias.crear
/inventario/transferencias/:loteId/pdf    transferencias.ver
/compras/ver/:id                          compras.ver
/compras/editar/:id                       always
/                                         home
/login                                    none
/registro-empresa                         none
/reportes/detalles-ventas                 reportes.ver
/reportes/ventas-facturas                 reportes.ver
/reportes/compras-gastos                  reportes.ver
/reportes/ganancias                       all ventas.ver gastos.ver compras.ver
/reportes/clientes-saldo-favor            reportes.ver
/reportes/balance-ingredientes-productos  reportes.ver
/reportes/inventario-danado               damaged_stock.ver
/negocio-inteligente/metas                any negocio_inteligente.metas.ver negocio_inteligente.ver
/negocio-inteligente/asistente            any negocio_inteligente.ver negocio_inteligente.reporte.generar
/suscripciones-clientes                   any suscripciones_clientes.ver suscripciones_clientes.crear suscripciones_clientes.editar suscripciones_clientes.renovar
/suscripciones-clientes/planes            any suscripciones_clientes.planes.ver suscripciones_clientes.planes.crear suscripciones_clientes.planes.editar
/comisiones                               comisiones.ver
/oportunidades                            oportunidades.ver
/oportunidades/nuevo                      oportunidades.crear
/oportunidades/ver/:id                    oportunidades.ver
/oportunidades/editar/:id                 oportunidades.editar
/cotizaciones                             cotizaciones.ver
/cotizaciones/nuevo                       cotizaciones.crear
/cotizaciones/ver/:id                     cotizaciones.ver
/cotizaciones/print/:id                   cotizaciones.ver
/cotizaciones/editar/:id                  cotizaciones.editar
/actividades                              actividades.ver
/actividades/nuevo                        actividades.crear
/actividades/ver/:id                      actividades.ver
/actividades/editar/:id                   actividades.editar
/pedidos                                  pedidos.ver
/pedidos/nuevo                            pedidos.crear
/pedidos/ver/:id                          pedidos.ver
/pedidos/editar/:id                       pedidos.editar
/cajas                                    cajas.ver
/cajas/nueva                              cajas.crear
/cajas/ver/:id                            cajas.ver
/cajas/editar/:id                         cajas.editar
/flujo-caja                               cajas.flujo.ver
/flujo-caja/contar-dinero                 cajas.flujo.ver
/flujo-caja/contar-dinero/recibo          cajas.flujo.ver
/flujo-caja/conteo/:id                    cajas.flujo.ver
/flujo-caja/ticket/:id                    cajas.flujo.ver
/flujo-caja/abrir                         cajas.flujo.abrir
/flujo-caja/abrir/ticket                  cajas.flujo.abrir
/flujo-caja/cerrar/:id                    cajas.flujo.cerrar
/cuentas-contables                        cuentas_contables.ver
/cuentas-contables/nueva                  cuentas_contables.crear
/cuentas-contables/ver/:id                cuentas_contables.ver
/cuentas-contables/editar/:id             cuentas_contables.editar
/asientos                                 asientos.ver
/asientos/nuevo                           asientos.crear
/asientos/ver/:id                         asientos.ver
/asientos/editar/:id                      asientos.editar
/periodos-contables                       periodos_contables.ver
/periodos-contables/nuevo                 periodos_contables.crear
/periodos-contables/ver/:id               periodos_contables.ver
/periodos-contables/editar/:id            periodos_contables.editar
/balances                                 balances.ver
/balances/nuevo                           balances.crear
/balances/ver/:id                         balances.ver
/balances/editar/:id                      balances.editar
/monedas                                  monedas.ver
/monedas/nueva                            monedas.crear
/monedas/ver/:id                          monedas.ver
/monedas/editar/:id                       monedas.editar
/impuestos                                impuestos.ver
/impuestos/nuevo                          impuestos.crear
/impuestos/editar/:id                     impuestos.editar
/cai                                      cai.ver
/cai/nuevo                                cai.crear
/cai/ver/:id                              cai.ver
/cai/editar/:id                           cai.editar
/empleados                                empleados.ver
/empleados/nuevo                          empleados.crear
/empleados/ver/:id                        empleados.ver
/empleados/editar/:id                     empleados.editar
/departamentos                            departamentos.ver
/departamentos/nuevo                      departamentos.crear
/departamentos/ver/:id                    departamentos.ver
/departamentos/editar/:id                 departamentos.editar
/puestos                                  puestos.ver
/puestos/nuevo                            puestos.crear
/puestos/ver/:id                          puestos.ver
/puestos/editar/:id                       puestos.editar
/contratos                                contratos.ver
/contratos/nuevo                          contratos.crear
/contratos/ver/:id                        contratos.ver
/contratos/editar/:id                     contratos.editar
/planillas                                planillas.ver
/planillas/nuevo                          planillas.crear
/planillas/ver/:id                        planillas.ver
/planillas/editar/:id                     planillas.editar
/asistencias                              asistencias.ver
/asistencias/nuevo                        asistencias.crear
/asistencias/ver/:id                      asistencias.ver
/asistencias/editar/:id                   asistencias.editar
/vacaciones                               vacaciones.ver
/vacaciones/nuevo                         vacaciones.crear
/vacaciones/ver/:id                       vacaciones.ver
/vacaciones/editar/:id                    vacaciones.editar
/deducciones                              deducciones.ver
/deducciones/nuevo                        deducciones.crear
/deducciones/ver/:id                      deducciones.ver
/deducciones/editar/:id                   deducciones.editar
/beneficios                               beneficios.ver
/beneficios/nuevo                         beneficios.crear
/beneficios/ver/:id                       beneficios.ver
/beneficios/editar/:id                    beneficios.editar
/empresa                                  empresa.editar
/sucursales                               sucursales.ver
/sucursales/nuevo                         sucursales.crear
/sucursales/ver/:id                       sucursales.ver
/sucursales/editar/:id                    sucursales.editar
/usuarios                                 usuarios.ver
/usuarios/nuevo                           usuarios.crear
/usuarios/ver/:id                         usuarios.ver
/usuarios/editar/:id                      usuarios.editar
/roles                                    roles.ver
/roles/nuevo                              roles.crear
/roles/editar/:id                         roles.editar
/roles/ver/:id                            roles.ver
/permisos                                 permisos.ver
/configuracion/impresoras                 session
/configuracion/tema                       session
/configuracion/catalogo                   any catalogo.ver catalogo.configurar
/configuracion/actualizaciones            session
/configuracion/tour-marva                 session
/master/tenants                           operator
/master/notificaciones                    operator
)";

// One line of the route text once parsed. For "perm", "any" and "all" the names list holds the
// permissions to grant. For the other forms it stays empty, so the tests can append names from
// every row without checking the form first.
struct Expected {
    QString pattern;
    QString form; // "perm", "any", "all", "operator", "session", "home", "always", "none"
    QStringList names;
};

// Turns the text into rows, keeping its order, which holdsEveryRouteInTableOrder compares with the
// table's. Each line needs at least two words, a pattern and a guard, because both are removed
// with takeFirst, which must not be called on an empty list.
QList<Expected> expectations()
{
    QList<Expected> out;
    // The raw string begins with a line break, so a plain split would give an empty first line
    // with no words to take. Skipping empty parts drops it, and in the split on spaces below it
    // lets the columns be padded freely.
    for (const QString &line : QString::fromUtf8(expectedRoutes).split('\n', Qt::SkipEmptyParts)) {
        QStringList words = line.split(' ', Qt::SkipEmptyParts);
        Expected e;
        e.pattern = words.takeFirst();
        // The word after the pattern chooses the form. "/combos any combos.ver productos.ver"
        // gives form "any" with two names, while "/mesas mesas.ver" has no keyword there and gives
        // form "perm" with that word as its only name.
        const QString first = words.takeFirst();
        if (first == "any" || first == "all") {
            e.form = first;
            e.names = words;
        } else if (QStringList { "operator", "session", "home", "always", "none" }.contains(first)) {
            // These guards take no permission names, so names is left empty. A new keyword has to
            // be added to this list, or it would be read as the name of a permission.
            e.form = first;
        } else {
            e.form = "perm";
            e.names = { first };
        }
        out << e;
    }
    return out;
}

// Parameters handed over as text; every other path parameter is an integer.
const QStringList textParamRoutes { "/damaged-stock/resolver/:id", "/inventario/transferencias/:loteId/pdf" };

// Makes a location out of a pattern by putting the same value in place of each ":" segment:
// "/clientes/:id/ventas" with "7" becomes "/clientes/7/ventas". A pattern without parameters comes
// back unchanged.
QString sampleLocation(const QString &pattern, const QString &value)
{
    // Empty segments are kept here on purpose: the one before the leading slash makes join put
    // that slash back, and "/" splits into two empty segments that join to "/" again.
    QStringList segments = pattern.split('/');
    for (QString &s : segments) {
        if (s.startsWith(':'))
            s = value;
    }
    return segments.join('/');
}

// The route table resolved for one user.
// The program's table without a screen's dependencies, which is all a walker
// resolves with: the same for every walker, so built once (building and
// checking its two hundred routes took most of a walk).
const RouteTable &programTableToWalk()
{
    // Built at the first call and kept until the program ends, so the references the walkers hold
    // stay valid. The empty dependencies are enough because a walker only resolves locations and
    // opens no page.
    static const RouteTable table = programRouteTable({});
    return table;
}

// One user with a session and preferences of their own, and a resolver over the shared table. A
// test makes the walker first, then signs its user in through bed.restoreAs; a walker left as made
// is signed out. Two walkers share no user state, so many can be used side by side.
struct Walker {
    // Declared before the resolver because members are built in order of declaration and the
    // resolver's constructor is given this bed's session and preferences. In destruction the
    // resolver goes first, while they still exist.
    Testbed bed;
    const RouteTable &table = programTableToWalk();
    // The null pair is never used: the constructor's own initializer for this member takes its
    // place.
    RouteResolver resolver { nullptr, nullptr };

    // The tour counts as seen unless a test asks otherwise, since an administrator who has not
    // seen it is sent from home to the tour, which would change the landings the other tests
    // expect.
    explicit Walker(bool tourSeen = true)
        : resolver(bed.session.get(), bed.prefs)
    {
        if (tourSeen)
            bed.prefs->setBool(route_locations::tourViewedKey, true);
        resolver.setRoutes(table.routes());
    }
    // Runs the resolver's task to its end, so the caller gets the final landing after any
    // redirects. It passes no extra value; the point of sale test calls the resolver directly for
    // that.
    Resolution resolve(const QString &location) { return runTask(resolver.resolve(location)); }
};

// Gives the route behind a location that a guard sends to. The unauthorized sign-in location is
// not itself a pattern but belongs to "/login"; home, "/login" and the tour have no parameters, so
// their location and pattern are the same text.
QString patternOf(const QString &location)
{
    if (location == route_locations::loginUnauthorized)
        return "/login";
    return location;
}

} // namespace

// The tests work at three levels: walkers resolve locations without opening pages, RouteProgram
// opens real pages through the router, and the last two tests fill empty tables by hand. QtTest
// runs a slot once for each row made by the slot of the same name ending in "_data".
class RouteTableTest : public QObject {
    Q_OBJECT

private slots:
    void holdsEveryRouteInTableOrder();
    void everyRouteLandsWhereItsGuardSays();
    void readsPathParametersAsTheRoutesDeclare();
    void routeCases_data();
    void routeCases();
    void handsTheQueryIntegersToTheirRoutes_data();
    void handsTheQueryIntegersToTheirRoutes();
    void onlySignInAndSelfRegistrationGoWithoutTheShell();
    void readsThePointOfSaleExtraValue_data();
    void readsThePointOfSaleExtraValue();
    void reachesTheBuilderOfEachRegisteredPage_data();
    void reachesTheBuilderOfEachRegisteredPage();
    void routeWithoutBuilderShowsTheStandInBehindItsGuard();
    void noPageIsWiderThanTheSmallestWindow();
    void refusesAMistakenRegistration_data();
    void refusesAMistakenRegistration();
    void refusesATableMissingWhereItSendsTo_data();
    void refusesATableMissingWhereItSendsTo();
};

// Order is compared as well as content because it decides which route takes a location that two
// patterns fit. "/productos/editar/ventas" fits "/productos/:id/ventas" and
// "/productos/editar/:id"; the first stands earlier, so it asks for ventas.ver, not
// productos.editar.
void RouteTableTest::holdsEveryRouteInTableOrder()
{
    const RouteTable table = programRouteTable({});
    QStringList have;
    for (const Route &route : table.routes())
        have << route.pattern;
    QStringList want;
    for (const Expected &e : expectations())
        want << e.pattern;
    // Checks the expectation text itself before the table, so that a line lost from both lists at
    // once does not go unnoticed. Adding or removing a route means changing this number together
    // with the text.
    QCOMPARE(want.size(), 203);
    QCOMPARE(have, want);
    // A set keeps one copy of each pattern, so the sizes differ when a pattern occurs twice. The
    // comparison above would accept a repeat that also stood in the expectation text.
    QCOMPARE(QSet<QString>(have.begin(), have.end()).size(), have.size());
}

// Walks each expected route with five fixed users, then with users made for that route's own
// permissions. Failures are gathered and told together, so one run shows every route a change to a
// guard has moved.
void RouteTableTest::everyRouteLandsWhereItsGuardSays()
{
    const QList<Expected> all = expectations();
    QStringList everyName;
    for (const Expected &e : all)
        everyName << e.names;
    // Many routes share a name, such as ventas.ver, so the collected list repeats it. The
    // administrators below are given each name once.
    everyName.removeDuplicates();

    // No user is ever restored on this walker, which is what makes it signed out.
    Walker signedOut;
    Walker nothing;
    nothing.bed.restoreAs("Cajero", {});
    Walker admin;
    admin.bed.restoreAs("Admin", everyName);
    // Differs from the administrator above only in not having seen the tour, so a different
    // landing between the two can come only from the tour redirect.
    Walker adminBeforeTour(false);
    adminBeforeTour.bed.restoreAs("Admin", everyName);
    Walker operatorUser;
    // The third argument puts the user in the platform's own tenant. With an empty list of
    // permissions, this shows that operator routes depend on the tenant and that the tenant does
    // not replace a missing permission.
    operatorUser.bed.restoreAs("Admin", {}, true);

    QStringList failures;
    // landing: the location expected at the end; its route is the walked one
    // when the page opens, else the route of the location sent to.
    auto expectAt
        = [&failures](Walker &w, const Expected &e, const QString &location, const QString &landing, const char *who) {
              // Two examples: "/mesas/ver/7" landing on itself must be matched by
              // "/mesas/ver/:id", while "/" for a signed-out user lands on the unauthorized
              // sign-in location, whose route is "/login".
              const QString pattern = landing == location ? e.pattern : patternOf(landing);
              const Resolution r = w.resolve(location);
              // The pattern is checked along with the location because another route, standing
              // earlier, could take the same location. The address would then look right while the
              // wrong page opened.
              if (r.outcome != Resolution::Outcome::Page || r.state.location != landing || r.state.pattern != pattern) {
                  failures << QStringLiteral("%1 at %2: landed on %3 [%4] (%5), wanted %6 [%7]")
                                  .arg(who, location, r.state.location, r.state.pattern, r.error, landing, pattern);
              }
          };

    // Landings are the end of a chain of redirects. Signed out, "/mesas" goes straight to
    // "/login", but "/compras/editar/7" first goes to "/", and home then sends the user to the
    // unauthorized sign-in location. That is why "always" shares its signed-out landing with
    // "home".
    for (const Expected &e : all) {
        auto expect = [&](Walker &w, const QString &location, const QString &landing, const char *who) {
            expectAt(w, e, location, landing, who);
        };
        // The batch parameter of the transfers is text, so it gets a value shaped like a batch
        // name. The other parameters accept 7, including the one text parameter called ":id".
        const QString at = sampleLocation(e.pattern, e.pattern.contains(":loteId") ? "LT-0007" : "7");
        const bool permissionForm = e.form == "perm" || e.form == "any" || e.form == "all";

        // Signed out.
        if (e.form == "none")
            expect(signedOut, at, at, "signed out");
        else if (e.form == "home" || e.form == "always")
            expect(signedOut, at, route_locations::loginUnauthorized, "signed out");
        else
            expect(signedOut, at, "/login", "signed out");

        // Signed in, no permission, not an administrator.
        const bool opensForAnySession = e.form == "session" || e.form == "home" || e.form == "none";
        // Any session is enough for the forms "session", "home" and "none". The rest refuse this
        // user and end at home, which opens because home itself asks only for a session.
        expect(nothing, at, opensForAnySession ? at : QString("/"), "no permissions");

        // Exactly the route's permissions.
        if (e.form == "perm" || e.form == "all") {
            // A fresh user holding these names and nothing else. If the route asked for one more
            // permission than the text says, this user would be turned away and the mismatch
            // reported.
            Walker exact;
            exact.bed.restoreAs("Cajero", e.names);
            expect(exact, at, at, "its permissions");
            // Takes away one name at a time to show that each is really required. The profit
            // report has three names, so it gets three users holding two each. A route with a
            // single name is skipped, since removing it leaves the user without permissions walked
            // above.
            for (const QString &missing : e.names) {
                if (e.names.size() < 2)
                    break;
                QStringList fewer = e.names;
                fewer.removeAll(missing);
                Walker w;
                w.bed.restoreAs("Cajero", fewer);
                expect(w, at, "/", "all but one permission");
            }
        } else if (e.form == "any") {
            // Each name of an "any" guard must open the route alone. "/suscripciones-clientes"
            // lists four names, so four users are walked, each with one of them.
            for (const QString &one : e.names) {
                Walker w;
                w.bed.restoreAs("Cajero", { one });
                expect(w, at, at, "one of its permissions");
            }
        }

        // An administrator holding every permission, outside the platform's tenant.
        if (e.form == "operator" || e.form == "always") {
            // Holding every permission does not open an operator route, because this administrator
            // belongs to another tenant. Both forms therefore end at home.
            expect(admin, at, "/", "admin");
            // The redirect to home is followed by a second one: home sends an administrator who
            // has not seen the tour on to it. The permission and session routes further down open
            // directly, so the tour does not get in their way.
            expect(adminBeforeTour, at, route_locations::tour, "admin before the tour");
        } else if (e.form == "home") {
            expect(admin, at, at, "admin");
            expect(adminBeforeTour, at, route_locations::tour, "admin before the tour");
        } else {
            expect(admin, at, at, "admin");
            expect(adminBeforeTour, at, at, "admin before the tour");
        }

        // The platform's operator, holding no permission names.
        if (e.form == "operator" || opensForAnySession)
            expect(operatorUser, at, at, "operator");
        else if (permissionForm || e.form == "always")
            expect(operatorUser, at, "/", "operator");
    }
    // The test fails once, at the end, with one line for each wrong landing.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

// Opens each route that has a parameter with "abc" and then with "42". An integer parameter must
// refuse the first as a bad parameter, a text one must hand it over unchanged, and both kinds must
// accept the number.
void RouteTableTest::readsPathParametersAsTheRoutesDeclare()
{
    QStringList everyName;
    for (const Expected &e : expectations())
        everyName << e.names;
    Walker admin;
    // All permissions and the platform's tenant together, so that no guard redirects before the
    // parameter is read and the outcome depends on the parameter alone.
    admin.bed.restoreAs("Admin", everyName, true);

    QStringList failures;
    for (const Expected &e : expectations()) {
        // An "always" route redirects whatever its parameter is, so there is no reading of the
        // parameter to observe.
        if (!e.pattern.contains(':') || e.form == "always")
            continue;
        const QString at = sampleLocation(e.pattern, "abc");
        // The pattern must still be the walked one even when the outcome is a bad parameter. This
        // shows the route was found and then refused the value, and that no other route was tried
        // in its place.
        const Resolution r = admin.resolve(at);
        const bool text = textParamRoutes.contains(e.pattern);
        const auto wanted = text ? Resolution::Outcome::Page : Resolution::Outcome::BadParameter;
        if (r.outcome != wanted || r.state.pattern != e.pattern)
            failures << QStringLiteral("%1: outcome %2, pattern %3").arg(at).arg(int(r.outcome)).arg(r.state.pattern);
        else if (text && !r.state.params.values().contains("abc"))
            failures << at + ": text parameter changed";

        // Run for the text routes too: digits are valid text, so "42" has to open them as well.
        const Resolution number = admin.resolve(sampleLocation(e.pattern, "42"));
        if (number.outcome != Resolution::Outcome::Page)
            failures << e.pattern + ": a numeric id does not open";
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

// Single cases that can be read without the expectation text. Each row gives a user, a location to
// ask for and the location reached at the end; role, permissions and tenant are ignored in rows
// that are not signed in.
void RouteTableTest::routeCases_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("superTenant");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("landing");

    const QStringList none;
    // Home sends a signed-out user to the unauthorized sign-in location, while the customers in
    // the next row lead to plain "/login". The two must stay distinct even though the same page
    // serves both.
    QTest::newRow("signed out at home") << false << "" << none << false << "/" << route_locations::loginUnauthorized;
    QTest::newRow("signed out at the customers") << false << "" << none << false << "/clientes"
                                                 << "/login";
    QTest::newRow("customers without clientes.ver")
        << true << "Cajero" << QStringList { "ventas.ver" } << false << "/clientes"
        << "/";
    // Two of the three names an "all" guard lists are not enough; the row after it adds
    // compras.ver and opens.
    QTest::newRow("profit without compras.ver")
        << true << "Cajero" << QStringList { "ventas.ver", "gastos.ver" } << false << "/reportes/ganancias"
        << "/";
    QTest::newRow("profit with all three")
        << true << "Cajero" << QStringList { "ventas.ver", "gastos.ver", "compras.ver" } << false
        << "/reportes/ganancias"
        << "/reportes/ganancias";
    QTest::newRow("other reports need reportes.ver")
        << true << "Cajero" << QStringList { "ventas.ver", "gastos.ver", "compras.ver" } << false
        << "/reportes/detalles-ventas"
        << "/";
    // The combos accept a product permission in place of their own, so a user with no combos
    // permission at all gets in.
    QTest::newRow("combos with productos.ver only")
        << true << "Cajero" << QStringList { "productos.ver" } << false << "/combos"
        << "/combos";
    // The user even holds compras.editar, yet goes home: this route redirects whatever the
    // permissions are.
    QTest::newRow("purchase edit, signed in")
        << true << "Cajero" << QStringList { "compras.editar", "compras.ver" } << false << "/compras/editar/5"
        << "/";
    QTest::newRow("purchase edit, signed out")
        << false << "" << none << false << "/compras/editar/5" << route_locations::loginUnauthorized;
    QTest::newRow("subscriptions with renovar only")
        << true << "Cajero" << QStringList { "suscripciones_clientes.renovar" } << false << "/suscripciones-clientes"
        << "/suscripciones-clientes";
    // The same permission opens the subscriptions in the row above but is not among the three
    // names the plans accept, so neighbouring routes must not borrow each other's guard.
    QTest::newRow("plans with renovar only") << true << "Cajero" << QStringList { "suscripciones_clientes.renovar" }
                                             << false << "/suscripciones-clientes/planes"
                                             << "/";
    QTest::newRow("goals with negocio_inteligente.ver")
        << true << "Cajero" << QStringList { "negocio_inteligente.ver" } << false << "/negocio-inteligente/metas"
        << "/negocio-inteligente/metas";
    QTest::newRow("assistant with reporte.generar")
        << true << "Cajero" << QStringList { "negocio_inteligente.reporte.generar" } << false
        << "/negocio-inteligente/asistente"
        << "/negocio-inteligente/asistente";
    // The administrator role alone is not enough for an operator route; the tenant decides, as the
    // next row shows with a user who holds no permission at all.
    QTest::newRow("tenants for an admin of another tenant")
        << true << "Admin" << QStringList { "ventas.ver" } << false << "/master/tenants"
        << "/";
    QTest::newRow("tenants for the platform's admin") << true << "Admin" << none << true << "/master/tenants"
                                                      << "/master/tenants";
    QTest::newRow("printers for anyone signed in") << true << "Cajero" << none << false << "/configuracion/impresoras"
                                                   << "/configuracion/impresoras";
    QTest::newRow("points are not for anyone") << true << "Cajero" << none << false << "/configuracion/puntos"
                                               << "/";
    // The sign-in page has no guard, so a user who is already signed in stays there and is not
    // sent home.
    QTest::newRow("login again when signed in") << true << "Cajero" << none << false << "/login"
                                                << "/login";
    QTest::newRow("self-registration signed out") << false << "" << none << false << "/registro-empresa"
                                                  << "/registro-empresa";
    // The rows using this list follow one user through the sales module: ventas.ver opens the
    // lists and the invoice, while the pages that create or edit a sale send the user home.
    const QStringList onlyVer { "ventas.ver" };
    QTest::newRow("ventas.ver: sales list") << true << "Cajero" << onlyVer << false << "/ventas"
                                            << "/ventas";
    QTest::newRow("ventas.ver: layaways") << true << "Cajero" << onlyVer << false << "/apartados"
                                          << "/apartados";
    QTest::newRow("ventas.ver: invoice") << true << "Cajero" << onlyVer << false << "/ventas/factura/3"
                                         << "/ventas/factura/3";
    QTest::newRow("ventas.ver: point of sale") << true << "Cajero" << onlyVer << false << "/ventas/pos"
                                               << "/";
    QTest::newRow("ventas.ver: quick sale") << true << "Cajero" << onlyVer << false << "/ventas/rapida"
                                            << "/";
    QTest::newRow("ventas.ver: new layaway") << true << "Cajero" << onlyVer << false << "/apartados/nuevo"
                                             << "/";
    QTest::newRow("ventas.ver: sale editor") << true << "Cajero" << onlyVer << false << "/ventas/pos/editar/3"
                                             << "/";
    // A non-numeric id meets the module's routes in table order.
    QTest::newRow("edit route shadowed by the sales route")
        << true << "Cajero" << QStringList { "productos.editar" } << false << "/productos/editar/ventas"
        << "/";
}

// Resolves the row's location for the row's user and compares where it ends.
void RouteTableTest::routeCases()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, role);
    QFETCH(QStringList, permissions);
    QFETCH(bool, superTenant);
    QFETCH(QString, location);
    QFETCH(QString, landing);
    Walker w;
    // A signed-out row must not restore a user at all; restoring one with an empty role would
    // still make a session.
    if (signedIn)
        w.bed.restoreAs(role, permissions, superTenant);
    const Resolution r = w.resolve(location);
    QCOMPARE(r.state.location, landing);
    // A refused user still ends with the outcome Page, because the redirect was followed to a page
    // that opens. The location above is what tells a refusal from an admission.
    QCOMPARE(int(r.outcome), int(Resolution::Outcome::Page));
}

// Each row pairs a route with the query key its page reads. The patterns have no path parameters,
// so the test can use them as locations just as they stand.
void RouteTableTest::handsTheQueryIntegersToTheirRoutes_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("key");
    QTest::newRow("products copy") << "/productos/nuevo"
                                   << "duplicar";
    QTest::newRow("ingredients copy") << "/ingredientes/nuevo"
                                      << "duplicar";
    QTest::newRow("commissions") << "/comisiones"
                                 << "empleado_id";
    QTest::newRow("contracts") << "/contratos"
                               << "empleado_id";
    QTest::newRow("new contract") << "/contratos/nuevo"
                                  << "empleado_id";
    QTest::newRow("attendance") << "/asistencias"
                                << "empleado_id";
    QTest::newRow("new attendance") << "/asistencias/nuevo"
                                    << "empleado_id";
    QTest::newRow("vacations") << "/vacaciones"
                               << "empleado_id";
    QTest::newRow("new vacation") << "/vacaciones/nuevo"
                                  << "empleado_id";
}

// Resolves each route three times: with the key set to 12, set to "abc", and without a query. Only
// the first may give a number.
void RouteTableTest::handsTheQueryIntegersToTheirRoutes()
{
    QFETCH(QString, pattern);
    QFETCH(QString, key);
    QStringList everyName;
    for (const Expected &e : expectations())
        everyName << e.names;
    Walker w;
    // Holds every permission in the expectation text, so the guards of these routes let the user
    // through and only the query is tested.
    w.bed.restoreAs("Cajero", everyName);
    // The query takes no part in matching: the page opens with it, readable or not.
    const Resolution with = w.resolve(pattern + "?" + key + "=12");
    // The pattern is compared too, since the text after "?" must not become part of the path that
    // is matched.
    QCOMPARE(int(with.outcome), int(Resolution::Outcome::Page));
    QCOMPARE(with.state.pattern, pattern);
    QCOMPARE(with.state.intQuery(key), std::optional<qint64>(12));
    // Unlike a path parameter, where "abc" gives a bad parameter, an unreadable query integer
    // counts as absent and the page opens without it.
    const Resolution text = w.resolve(pattern + "?" + key + "=abc");
    QCOMPARE(int(text.outcome), int(Resolution::Outcome::Page));
    QCOMPARE(text.state.pattern, pattern);
    QCOMPARE(text.state.intQuery(key), std::nullopt);
    const Resolution without = w.resolve(pattern);
    QCOMPARE(without.state.intQuery(key), std::nullopt);
}

// The two names are compared as a list, so they must also stand in this order in the table. A new
// page without the shell has to be added here on purpose.
void RouteTableTest::onlySignInAndSelfRegistrationGoWithoutTheShell()
{
    const RouteTable table = programRouteTable({});
    QStringList bare;
    for (const Route &r : table.routes()) {
        if (!r.shell)
            bare << r.pattern;
    }
    QCOMPARE(bare, QStringList({ "/login", "/registro-empresa" }));
}

// Values that may come with a navigation to the point of sale, well formed and not. The rule the
// rows hold is that a part of the wrong type is treated as missing, never as an error.
void RouteTableTest::readsThePointOfSaleExtraValue_data()
{
    QTest::addColumn<QVariant>("extra");
    QTest::addColumn<bool>("hasCliente");
    QTest::addColumn<qint64>("cliente");
    QTest::addColumn<int>("items"); // -1: none
    // The second line has no quantity. It still counts, since the test compares only how many
    // lines arrive, so the rows using this list expect 2.
    const QVariantList lines { QVariantMap { { "producto_id", 3 }, { "cantidad", 2 } },
        QVariantMap { { "producto_id", 4 } } };
    QTest::newRow("no extra value") << QVariant() << false << qint64(0) << -1;
    QTest::newRow("customer and lines") << QVariant(QVariantMap { { "cliente_id", 15 }, { "items", lines } }) << true
                                        << qint64(15) << 2;
    // 1 shifted by 40 is 1099511627776, too large for a 32-bit integer, so reading the customer
    // through an int would change it.
    QTest::newRow("customer as a long integer")
        << QVariant(QVariantMap { { "cliente_id", qint64(1) << 40 } }) << true << (qint64(1) << 40) << -1;
    QTest::newRow("lines only") << QVariant(QVariantMap { { "items", lines } }) << false << qint64(0) << 2;
    // The key is present but its value is null, which must give the same result as leaving the key
    // out.
    QTest::newRow("null customer") << QVariant(QVariantMap { { "cliente_id", QVariant() } }) << false << qint64(0)
                                   << -1;
    // QVariant could convert "15" to a number, but the customer is expected to be ignored when it
    // is not already an integer.
    QTest::newRow("customer as text") << QVariant(QVariantMap { { "cliente_id", "15" } }) << false << qint64(0) << -1;
    QTest::newRow("lines not a list") << QVariant(QVariantMap { { "items", "3" } }) << false << qint64(0) << -1;
    QTest::newRow("empty map") << QVariant(QVariantMap {}) << false << qint64(0) << -1;
    // The list of lines is passed bare, without the map that should hold it under "items", so
    // neither part is found.
    QTest::newRow("not a map") << QVariant(lines) << false << qint64(0) << -1;
}

// Sends the value through the resolver before reading it back, so the test covers both its passage
// into the route state and its reading by PosExtra.
void RouteTableTest::readsThePointOfSaleExtraValue()
{
    QFETCH(QVariant, extra);
    QFETCH(bool, hasCliente);
    QFETCH(qint64, cliente);
    QFETCH(int, items);

    // The extra value as the point of sale's route hands it over.
    Walker w;
    // The point of sale asks for ventas.crear. Without it the user would be sent home and the
    // state read below would belong to another route, which the pattern check rules out.
    w.bed.restoreAs("Cajero", { "ventas.crear" });
    const Resolution r = runTask(w.resolver.resolve("/ventas/pos", extra));
    QCOMPARE(r.state.pattern, QStringLiteral("/ventas/pos"));
    const PosExtra seen = PosExtra::fromState(r.state);
    QCOMPARE(seen.clienteId.has_value(), hasCliente);
    // The customer is read only when one is expected; the comparison before it has already ended
    // the test if the optional were empty.
    if (hasCliente)
        QCOMPARE(*seen.clienteId, cliente);
    // A negative count means that no list must be present, which is different from a list with no
    // lines: a row with 0 would require the list to exist and be empty.
    QCOMPARE(seen.items.has_value(), items >= 0);
    if (items >= 0)
        QCOMPARE(int(seen.items->size()), items);
}

namespace {

using PageCheck = std::function<bool(QWidget *)>;

// Makes a check for one sale document: the page must be of the given screen type and must show the
// given sale. Testing the id as well catches a builder that makes the right screen but drops the
// path parameter. The id is captured by value because the check runs after this function has
// returned.
template<typename Screen> PageCheck saleDocument(qint64 id)
{
    return [id](QWidget *page) {
        // qobject_cast gives null for a null page as well as for another type, so a missing page
        // fails the check and is not dereferenced.
        auto *screen = qobject_cast<Screen *>(page);
        return screen && screen->ventaId() == id;
    };
}

} // namespace

// Each row carries its own check, because the document screens are told apart by type and sale id
// and the two pages without a guard by type alone. The last column says whether the shell should
// frame the page.
void RouteTableTest::reachesTheBuilderOfEachRegisteredPage_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<PageCheck>("isThePage");
    QTest::addColumn<bool>("inShell");
    QTest::newRow("invoice view") << "/ventas/factura/7" << saleDocument<FacturaScreen>(7) << true;
    QTest::newRow("letter invoice") << "/ventas/factura/carta/8" << saleDocument<FacturaCartaScreen>(8) << true;
    QTest::newRow("delivery route") << "/ventas/factura/ruta/9" << saleDocument<RutaDeliveryScreen>(9) << true;
    QTest::newRow("quotation sheet") << "/ventas/cotizacion/pdf/10" << saleDocument<CotizacionPdfScreen>(10) << true;
    QTest::newRow("sign-in") << "/login"
                             << PageCheck([](QWidget *page) { return qobject_cast<LoginScreen *>(page) != nullptr; })
                             << false;
    QTest::newRow("self-registration") << "/registro-empresa" << PageCheck([](QWidget *page) {
        return qobject_cast<SelfRegistrationScreen *>(page) != nullptr;
    }) << false;
}

// Goes through the real router, unlike the walkers, so the route's builder runs and its widget can
// be examined. Each row has a program of its own, so pages framed for one row are not counted in
// the next.
void RouteTableTest::reachesTheBuilderOfEachRegisteredPage()
{
    QFETCH(QString, location);
    QFETCH(PageCheck, isThePage);
    QFETCH(bool, inShell);
    RouteProgram program;
    // Enough for the four sale documents, which all ask for ventas.ver; the sign-in and
    // registration pages have no guard.
    program.signIn({ "ventas.ver" });
    runTask(program.router->go(location));
    // Checked before the page, so that a redirect is reported as a wrong location and not as a
    // wrong kind of widget.
    QCOMPARE(program.router->currentLocation(), location);
    QWidget *page = program.router->currentPage();
    QVERIFY2(isThePage(page), page ? page->metaObject()->className() : "no page");
    // The program notes each location its shell frames. One navigation must therefore leave one
    // entry, or none for a page shown bare.
    QCOMPARE(program.framed.size(), inShell ? 1 : 0);
}

// Uses one program for all the routes, so the pages are opened one after another in the same
// router, and gathers the wide ones to name them all at the end.
void RouteTableTest::noPageIsWiderThanTheSmallestWindow()
{
    // Every page an administrator holding every permission opens, as it is
    // built (its filters, bars and forms): none may ask for more than an
    // 800 px window; a wide table scrolls inside its frame instead.
    QStringList everyName;
    for (const Expected &e : expectations())
        everyName << e.names;
    everyName.removeDuplicates();
    RouteProgram program;
    program.signIn(everyName, QStringLiteral("Admin"));
    QStringList tooWide;
    int opened = 0;
    for (const Expected &e : expectations()) {
        // Operator routes turn this user away, "always" routes have no page of their own, and the
        // pages of form "none" stand outside the shell.
        if (e.form == "operator" || e.form == "always" || e.form == "none")
            continue;
        const QString at = sampleLocation(e.pattern, e.pattern.contains(":loteId") ? "LT-0001" : "1");
        runTask(program.router->go(at));
        QWidget *page = program.router->currentPage();
        // A page that did not open where it was asked for is left out of the count, so another
        // page's width is not put down to this route.
        if (program.router->currentLocation() != at || !page)
            continue;
        ++opened;
        // The hint is what the page's layout needs and the minimum width is what was set on the
        // page explicitly; either can force the window wider. With a hint of 640 and a set minimum
        // of 820 the page counts as 820 and is reported, while exactly 800 passes.
        const int width = std::max(page->minimumSizeHint().width(), page->minimumWidth());
        if (width > 800)
            tooWide << QStringLiteral("%1 (%2): %3 px").arg(at, page->metaObject()->className()).arg(width);
    }
    // Without this floor, a sign-in that failed would skip every page and leave the list of wide
    // ones empty, and the test would pass having measured nothing.
    QVERIFY2(opened > 100, qPrintable(QString::number(opened)));
    QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join('\n')));
}

// Shows that a route registered without a page still opens something, inside the shell and behind
// its guard, then signs the user out to see home lead to the sign-in page.
void RouteTableTest::routeWithoutBuilderShowsTheStandInBehindItsGuard()
{
    RouteProgram program;
    // Every route of the program has its screen: two of the test's own have none.
    RouteTable table = programRouteTable({ program.ventas, program.platform, &program.theme });
    // Neither of these two calls is followed by page(), which is what leaves the routes without a
    // builder. They differ in their permission, and the user below holds only the first.
    table.add("/reportes/sin-pantalla", RouteGuard::permission(QStringLiteral("reportes.ver")));
    table.add("/reportes/sin-pantalla-restringida", RouteGuard::permission(QStringLiteral("damaged_stock.ver")));
    // The router was set up with the program's own routes, so the extended table has to be handed
    // to it before the first navigation.
    program.router->setRoutes(table.routes());
    program.signIn({ "reportes.ver" });

    runTask(program.router->go("/reportes/sin-pantalla"));
    QCOMPARE(program.router->currentLocation(), QStringLiteral("/reportes/sin-pantalla"));
    QVERIFY(qobject_cast<UnavailablePage *>(program.router->currentPage()));
    // The page shown for lack of a builder is framed like any other, and it is the only location
    // framed so far.
    QCOMPARE(program.framed, QStringList { "/reportes/sin-pantalla" });
    // The guard applies to a stand-in as it will to the real screen.
    runTask(program.router->go("/reportes/sin-pantalla-restringida"));
    QCOMPARE(program.router->currentLocation(), QStringLiteral("/"));

    // Signed out, home leads to the sign-in page, outside the shell.
    runTask(program.bed.secure->remove(session_keys::token));
    program.bed.prefs->remove(session_keys::user);
    // Comes after both stored parts of the sign-in, the token and the user, are removed, so that
    // the session starts again from an empty store.
    runTask(program.bed.session->init());
    // Forgets the pages framed while signed in, so the final check speaks only of the sign-in
    // page.
    program.framed.clear();
    runTask(program.router->go("/"));
    QCOMPARE(program.router->currentLocation(), route_locations::loginUnauthorized);
    QVERIFY(qobject_cast<LoginScreen *>(program.router->currentPage()));
    QVERIFY(program.framed.isEmpty());
}

namespace {

using Registration = std::function<void(RouteTable &)>;

// A valid builder for the rows that need one; what it makes does not matter to them.
QWidget *anyPage(const RouteState &, PageContext &)
{
    return new QWidget;
}

} // namespace

// Each row holds the calls that make one mistake and a piece of text the error must contain, so
// that whoever registers a route can find it from the message.
void RouteTableTest::refusesAMistakenRegistration_data()
{
    QTest::addColumn<Registration>("registration");
    QTest::addColumn<QString>("named"); // what the error names

    // Taking a Registration turns each lambda into the type of the column. QtTest checks the type
    // of the data against the column's, so a lambda streamed directly would not be accepted.
    const auto row = [](const char *name, Registration registration, const QString &named) {
        QTest::newRow(name) << registration << named;
    };
    row(
        "same pattern twice",
        [](RouteTable &t) {
            t.add("/clientes/ver/:id", RouteGuard::permission("clientes.ver"));
            // The guard differs from the first one, which makes no difference: a location can have
            // only one route, so the second pattern is refused.
            t.add("/clientes/ver/:id", RouteGuard::permission("clientes.editar"));
        },
        "/clientes/ver/:id");
    row(
        "same route under another parameter name",
        [](RouteTable &t) {
            t.add("/clientes/ver/:id", RouteGuard::session());
            // A parameter's name plays no part in matching, so both patterns fit the same
            // locations and the second could never be reached.
            t.add("/clientes/ver/:codigo", RouteGuard::session());
        },
        "/clientes/ver/:codigo");
    row(
        "same route in two modules, the home path",
        [](RouteTable &t) {
            t.add("/", RouteGuard::home());
            t.add("/clientes", RouteGuard::session());
            // The repeat does not follow directly after the first, so a comparison with only the
            // previous route would miss it. The expected text includes the quotation marks,
            // because a bare slash would be found in almost any pattern.
            t.add("/", RouteGuard::none());
        },
        "\"/\"");
    row(
        "without the leading slash", [](RouteTable &t) { t.add("clientes", RouteGuard::session()); }, "clientes");
    row(
        "trailing slash", [](RouteTable &t) { t.add("/clientes/", RouteGuard::session()); }, "/clientes/");
    row(
        "empty segment", [](RouteTable &t) { t.add("/clientes//ver", RouteGuard::session()); }, "/clientes//ver");
    // The expected text is a pair of quotation marks. An empty string would not do, since every
    // text contains it and the check would pass on any message.
    row(
        "empty pattern", [](RouteTable &t) { t.add("", RouteGuard::session()); }, "\"\"");
    row(
        "parameter without a name", [](RouteTable &t) { t.add("/clientes/:", RouteGuard::session()); }, "/clientes/:");
    row(
        "parameter twice", [](RouteTable &t) { t.add("/a/:id/b/:id", RouteGuard::session()); }, "/a/:id/b/:id");
    // The query is set aside when a location is matched, so a pattern containing one could never
    // be met.
    row(
        "query in the pattern", [](RouteTable &t) { t.add("/comisiones?empleado_id", RouteGuard::session()); },
        "/comisiones?empleado_id");
    // The pattern has a parameter, but it is called "id", so marking "lote" as text would have no
    // effect. Here the error must name the parameter and not only the route.
    row(
        "text parameter the pattern lacks",
        [](RouteTable &t) { t.add("/damaged-stock/resolver/:id", RouteGuard::session()).text("lote"); }, "lote");
    row(
        "text parameter of a route without parameters",
        [](RouteTable &t) { t.add("/clientes", RouteGuard::session()).text("id"); }, "/clientes");
    row(
        "second builder for a route",
        [](RouteTable &t) { t.add("/clientes", RouteGuard::session()).page(anyPage).page(anyPage); }, "/clientes");
    // A route may leave page() out altogether, but calling it with an empty function is refused at
    // registration, before anything could try to call that function.
    row(
        "empty builder", [](RouteTable &t) { t.add("/clientes", RouteGuard::session()).page(PageBuilder()); },
        "/clientes");
}

// Starts from an empty table, so the only mistake it can find is the row's own.
void RouteTableTest::refusesAMistakenRegistration()
{
    QFETCH(Registration, registration);
    QFETCH(QString, named);
    RouteTable table;
    try {
        registration(table);
        // Reached only when nothing was thrown. Only RouteTableError is caught below, so an
        // exception of another type also fails the test.
        QFAIL("the registration was accepted");
    } catch (const RouteTableError &error) {
        const QString text = QString::fromStdString(error.what());
        QVERIFY2(text.contains(named), qPrintable(text));
    }
}

// Builds small tables that lack one destination each. In the last column an empty text means that
// the table must be accepted.
void RouteTableTest::refusesATableMissingWhereItSendsTo_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("alwaysTo"); // the target of "/compras/editar/:id"; none when empty
    QTest::addColumn<QString>("missing"); // empty: the table is whole

    // Three patterns cover the four destinations the test asks for, since both sign-in locations
    // belong to "/login".
    const QStringList whole { "/", "/login", "/configuracion/tour-marva" };
    QTest::newRow("whole") << whole << "/"
                           << "";
    QTest::newRow("no sign-in page") << QStringList { "/", "/configuracion/tour-marva" } << ""
                                     << "/login";
    QTest::newRow("no home") << QStringList { "/login", "/configuracion/tour-marva" } << ""
                             << "\"/\"";
    QTest::newRow("no tour") << QStringList { "/", "/login" } << ""
                             << "/configuracion/tour-marva";
    // The three fixed destinations are present, but the route's own redirect points to "/compras",
    // which this table does not have. Redirect targets must therefore be checked along with the
    // locations passed in.
    QTest::newRow("redirect to nowhere") << whole << "/compras"
                                         << "/compras";
    // Only the path counts when a destination is looked up, so "/login?reason=x" is served by the
    // route "/login" and the table is whole.
    QTest::newRow("redirect with a query") << whole << "/login?reason=x"
                                           << "";
}

// Mistakes of this kind show only once all routes are in, so they are tested by a separate call
// after the registrations and not by add.
void RouteTableTest::refusesATableMissingWhereItSendsTo()
{
    QFETCH(QStringList, patterns);
    QFETCH(QString, alwaysTo);
    QFETCH(QString, missing);
    RouteTable table;
    // The guard does not matter here, only whether the pattern exists, so each route gets the
    // simplest one.
    for (const QString &p : patterns)
        table.add(p, RouteGuard::none());
    if (!alwaysTo.isEmpty())
        table.add("/compras/editar/:id", RouteGuard::always(alwaysTo));
    // The places the guards send a user to. A table without one of them would redirect to a
    // location that no route serves.
    const QStringList sentTo { route_locations::home, route_locations::login, route_locations::loginUnauthorized,
        route_locations::tour };
    if (missing.isEmpty()) {
        // Nothing needs to be compared: an accepted table returns normally, and an exception
        // thrown here would leave the slot and fail the test.
        table.requireLocations(sentTo);
        return;
    }
    try {
        table.requireLocations(sentTo);
        QFAIL("the table was accepted");
    } catch (const RouteTableError &error) {
        const QString text = QString::fromStdString(error.what());
        // The message must name the destination that is missing, not merely say that the table is
        // incomplete.
        QVERIFY2(text.contains(missing), qPrintable(text));
    }
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(RouteTableTest)
#include "test_route_table.moc"
