/*
 * Checks which drawer entries a user sees for a set of held permissions, a restaurant flag and an
 * operator flag, and which addresses the entries lead to. A table row goes through menuFor(),
 * which fills a MenuContext and calls visibleMenu(), and then through describe(), which flattens
 * the result into text lines that are compared whole. The other two tests leave that path: one
 * calls holds() on a context of its own, the other reads routes from navigationMenu(), which takes
 * no context. The tests share no changing state, so their order does not matter.
 */
#include "ui/navigation_menu.h"

#include <QTest>

namespace {

// "Section: entry, entry" lines, top entries first, as the user would read the drawer.
QStringList describe(const NavigationMenuModel &menu)
{
    QStringList lines;
    QStringList top;
    for (const MenuEntry &e : menu.topEntries)
        top << e.label;
    lines << top.join(QStringLiteral(", "));
    for (const MenuSection &s : menu.sections) {
        QStringList entries;
        for (const MenuEntry &e : s.entries)
            entries << e.label;
        // A section without entries still gives its title, a colon and a space, which keeps it
        // distinct from a section that is absent.
        lines << s.title + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    return lines;
}

// Turns a plain list of permission names into the callback the menu asks. The lambda keeps its own
// copy of the list, and a name outside it is refused, so an empty list means a user without
// permissions.
NavigationMenuModel menuFor(const QStringList &held, bool restaurant = false, bool isOperator = false)
{
    MenuContext ctx;
    ctx.can = [held](const QString &name) { return held.contains(name); };
    ctx.restaurant = restaurant;
    ctx.isOperator = isOperator;
    return visibleMenu(ctx);
}

// The settings line expected when no permission adds to it. Lines are compared whole, so an entry
// added for everyone in this section must be added here and also in the "settings" row, which
// writes its line out because the permitted entries stand between these.
const QString alwaysConfig
    = QStringLiteral("Configuración: Impresoras, Colores del sistema, Portal Web, Actualizaciones, Tour en Marva");

}

class TestNavigationMenu : public QObject {
    Q_OBJECT
private slots:
    void showsWhatTheUserMayOpen_data();
    void showsWhatTheUserMayOpen();
    void asksForPermissionsInOrderAndStopsAtTheFirstHeld();
    void routesEveryEntryToItsLocation();
};

void TestNavigationMenu::showsWhatTheUserMayOpen_data()
{
    // Rows stream their values in this column order, and showsWhatTheUserMayOpen() fetches them by
    // these names and types.
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("restaurant");
    QTest::addColumn<bool>("isOperator");
    QTest::addColumn<QStringList>("drawer");

    QTest::newRow("no permission") << QStringList() << false << false << QStringList({ "Dashboard", alwaysConfig });
    QTest::newRow("reports alone")
        << QStringList({ "reportes.ver" }) << false << false
        << QStringList({ "Dashboard",
               "Reportes: Detalles de ventas, Ventas (Facturas) - Tributario, Compras y Gastos - Tributario, "
               "Clientes con saldo a favor",
               alwaysConfig });
    // Same permission as the row before; only the restaurant flag differs, and it adds the last
    // entry.
    QTest::newRow("reports for a restaurant")
        << QStringList({ "reportes.ver" }) << true << false
        << QStringList({ "Dashboard",
               "Reportes: Detalles de ventas, Ventas (Facturas) - Tributario, Compras y Gastos - Tributario, "
               "Clientes con saldo a favor, Balance ingredientes",
               alwaysConfig });
    // Holding the three sales, expense and purchase permissions does not open the reports section;
    // that takes reportes.ver.
    QTest::newRow("profit without the reports section")
        << QStringList({ "ventas.ver", "gastos.ver", "compras.ver" }) << false << false
        << QStringList({ "Dashboard", "Punto de Venta: Ventas, Compras, Gastos, Apartados", alwaysConfig });
    // The reverse case: the section is open but compras.ver is not held, so Reportes lists the
    // same four entries as with reportes.ver alone.
    QTest::newRow("profit needs all three")
        << QStringList({ "reportes.ver", "ventas.ver", "gastos.ver" }) << false << false
        << QStringList({ "Dashboard", "Punto de Venta: Ventas, Gastos, Apartados",
               "Reportes: Detalles de ventas, Ventas (Facturas) - Tributario, Compras y Gastos - Tributario, "
               "Clientes con saldo a favor",
               alwaysConfig });
    // One permission shows the same label in two sections, the second because reportes.ver is held
    // as well.
    QTest::newRow("damaged stock twice")
        << QStringList({ "damaged_stock.ver", "reportes.ver" }) << false << false
        << QStringList({ "Dashboard", "Punto de Venta: Inventario Dañado",
               "Reportes: Detalles de ventas, Ventas (Facturas) - Tributario, Compras y Gastos - Tributario, "
               "Clientes con saldo a favor, Inventario Dañado",
               alwaysConfig });
    // Neither permission opens a section by itself; transferencias.ver adds its entry once
    // productos.ver is held too, as a later row shows.
    QTest::newRow("transfers alone open no section")
        << QStringList({ "transferencias.ver", "inventario_operativo.ver" }) << false << false
        << QStringList({ "Dashboard", alwaysConfig });
    QTest::newRow("combos by another action")
        << QStringList({ "combos.crear" }) << false << false
        << QStringList({ "Dashboard", "Punto de Venta: Combos de Productos", alwaysConfig });
    QTest::newRow("products also show combos")
        << QStringList({ "productos.ver", "transferencias.ver" }) << false << false
        << QStringList(
               { "Dashboard", "Punto de Venta: Productos, Combos de Productos, Transferencias Hechas", alwaysConfig });
    // The section is shown but its kitchen entries also need the restaurant flag, so the expected
    // text ends right after the colon and space that describe() writes.
    QTest::newRow("kitchen outside a restaurant") << QStringList({ "cocina.ver", "ingredientes.ver" }) << false << false
                                                  << QStringList({ "Dashboard", "Punto de Venta: ", alwaysConfig });
    QTest::newRow("kitchen in a restaurant")
        << QStringList({ "cocina.actualizar", "ingredientes.ver" }) << true << false
        << QStringList({ "Dashboard", "Punto de Venta: Cocina, Ingredientes", alwaysConfig });
    QTest::newRow("goals by another action")
        << QStringList({ "negocio_inteligente.metas.crear" }) << false << false
        << QStringList({ "Dashboard", "Negocio Inteligente: Metas", alwaysConfig });
    QTest::newRow("bank accounts alone") << QStringList({ "cuentas_bancarias.ver" }) << false << false
                                         << QStringList(
                                                { "Dashboard", "Contabilidad: Cuentas Bancarias", alwaysConfig });
    QTest::newRow("human resources") << QStringList({ "comisiones.ver", "empleados.ver" }) << false << false
                                     << QStringList({ "Dashboard", "RRHH: Empleados, Comisiones", alwaysConfig });
    // Mesas appears here with the restaurant flag off, so unlike the kitchen it depends on the
    // permission alone.
    QTest::newRow("settings")
        << QStringList({ "empresa.editar", "catalogo.configurar", "mesas.ver", "configuracion_puntos.editar" }) << false
        << false
        << QStringList({ "Dashboard",
               "Configuración: Empresa, Puntos de Recompensas, Impresoras, Colores del sistema, Catalogo, "
               "Mesas, Portal Web, Actualizaciones, Tour en Marva" });
    // The operator's entries join the top ones, so they belong to the first string, not to
    // separate list items.
    QTest::newRow("operator") << QStringList() << false << true
                              << QStringList({ "Dashboard, Administrar Tenants (Master), Notificaciones Tenants",
                                     alwaysConfig });
}

void TestNavigationMenu::showsWhatTheUserMayOpen()
{
    QFETCH(QStringList, held);
    QFETCH(bool, restaurant);
    QFETCH(bool, isOperator);
    QFETCH(QStringList, drawer);
    // Comparing the whole list catches a missing entry, an extra one and a changed order alike.
    QCOMPARE(describe(menuFor(held, restaurant, isOperator)), drawer);
}

void TestNavigationMenu::asksForPermissionsInOrderAndStopsAtTheFirstHeld()
{
    QStringList asked;
    MenuContext ctx;
    // Notes each name before answering, so the list shows which questions were put and in what
    // order. Just the second of the three names is granted.
    ctx.can = [&asked](const QString &name) {
        asked << name;
        return name == QLatin1String("combos.crear");
    };
    QVERIFY(ctx.holds(MenuCondition::anyOf({ "combos.ver", "combos.crear", "combos.editar" })));
    // combos.editar is missing from the list because the answer was settled at combos.crear.
    QCOMPARE(asked, QStringList({ "combos.ver", "combos.crear" }));
}

void TestNavigationMenu::routesEveryEntryToItsLocation()
{
    // Keyed by section and label, since a label alone is not unique: "Inventario Dañado" leads to
    // /damaged-stock from one section and to /reportes/inventario-danado from the other. Top
    // entries are not collected.
    QHash<QString, QString> routes;
    for (const MenuSection &s : navigationMenu().sections) {
        for (const MenuEntry &e : s.entries)
            routes.insert(s.title + QLatin1Char('/') + e.label, e.route);
    }
    QCOMPARE(routes.value("Punto de Venta/Cocina"), QStringLiteral("/ventas/cocina"));
    QCOMPARE(routes.value("Punto de Venta/Inventario Dañado"), QStringLiteral("/damaged-stock"));
    QCOMPARE(routes.value("Reportes/Inventario Dañado"), QStringLiteral("/reportes/inventario-danado"));
    QCOMPARE(routes.value("Punto de Venta/Transferencia Masiva"), QStringLiteral("/inventario/transferencias/masiva"));
    QCOMPARE(routes.value("Configuración/Roles y Permisos"), QStringLiteral("/roles"));
    QCOMPARE(routes.value("Configuración/Puntos de Recompensas"), QStringLiteral("/configuracion/puntos"));
    QCOMPARE(routes.value("Contabilidad/Categorías de Activos"), QStringLiteral("/categorias-activos"));
    QCOMPARE(routes.value("Configuración/Portal Web"), QString());
}

#include "runner/test_registry.h"
MARVA_TEST_APPLESS_MAIN(TestNavigationMenu)
#include "test_navigation_menu.moc"
