/*
 * Builds the navigation menu in three stages: a fixed model of entries and sections, a filtered
 * copy for one user, and the widgets that show it. navigationMenu() holds the full model, and
 * visibleMenu() asks MenuContext::holds() about each section and entry and copies what passes.
 * NavigationMenu turns the model it is given into rows without testing conditions again, so a
 * caller that wants filtering passes it the result of visibleMenu(). A click on an ordinary entry
 * leaves as routeChosen with that entry's route, a click on a section header folds or unfolds its
 * entries, and the web portal entry gets its own tile instead of a row.
 */
#include "ui/navigation_menu.h"

#include "ui/material_icons.h"
#include "ui/web_account_portal.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using C = MenuCondition;

// The arguments follow reading order (label, route, condition, glyph), while MenuEntry is filled
// by position with the glyph first, so a change to the struct's field order has to be repeated
// here. Labels go through fromUtf8 because some carry accents, such as "Categorías"; fromLatin1
// would turn each accented letter into two wrong characters. Routes and glyph names are plain
// ASCII. The last field, opensWebPortal, is always false here.
MenuEntry entry(const char *label, const char *route, MenuCondition when, const char *glyph)
{
    return MenuEntry { QString::fromLatin1(glyph), QString::fromUtf8(label), QString::fromLatin1(route), when, false };
}

// Lets a condition's names be written as a braced list of literals, kept in the given order.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out.append(QString::fromLatin1(n));
    return out;
}

// Order matters throughout: visibleMenu() and NavigationMenu walk these lists from front to back,
// so the order written here is the order on screen. A section's condition is tested before those
// of its entries, so an entry needs both to pass.
NavigationMenuModel buildMenu()
{
    NavigationMenuModel m;
    m.topEntries = {
        entry("Dashboard", "/", C::always(), "dashboard"),
        entry("Administrar Tenants (Master)", "/master/tenants", C::operatorOnly(), "admin_panel_settings"),
        entry("Notificaciones Tenants", "/master/notificaciones", C::operatorOnly(), "campaign"),
    };

    // A name that should be able to open this section by itself must be in the section's list as
    // well as on its entry. "Cocina" shows how conditions combine: it needs a restaurant context
    // and at least one of cocina.ver and cocina.actualizar, besides the section's own condition.
    MenuSection pos { QStringLiteral("point_of_sale"), QStringLiteral("Punto de Venta"),
        C::anyOf(names({ "ventas.ver", "ventas.crear", "cocina.ver", "cocina.actualizar", "suscripciones_clientes.ver",
            "suscripciones_clientes.crear", "suscripciones_clientes.renovar", "suscripciones_clientes.planes.ver",
            "productos.ver", "combos.ver", "combos.crear", "combos.editar", "ingredientes.ver", "insumos.ver",
            "proveedores.ver", "compras.ver", "devoluciones.ver", "damaged_stock.ver", "gastos.ver", "clientes.ver",
            "sucursales.ver" })),
        {
            entry("Ventas", "/ventas", C::holds("ventas.ver"), "shopping_cart"),
            entry("Productos", "/productos", C::holds("productos.ver"), "inventory_2"),
            entry("Inventario Operativo", "/inventario-operativo", C::holds("inventario_operativo.ver"),
                "cleaning_services"),
            entry("Combos de Productos", "/combos",
                C::anyOf(names({ "combos.ver", "combos.crear", "combos.editar", "productos.ver" })), "local_offer"),
            entry("Cocina", "/ventas/cocina", C::anyOf(names({ "cocina.ver", "cocina.actualizar" })).restaurant(),
                "soup_kitchen"),
            entry("Ingredientes", "/ingredientes", C::holds("ingredientes.ver").restaurant(), "restaurant_menu"),
            entry("Insumos", "/insumos", C::holds("insumos.ver"), "local_grocery_store"),
            entry("Proveedores", "/proveedores", C::holds("proveedores.ver"), "local_shipping"),
            entry("Compras", "/compras", C::holds("compras.ver"), "shopping_bag"),
            entry("Transferencia Masiva", "/inventario/transferencias/masiva", C::holds("transferencias.crear"),
                "swap_horiz"),
            entry(
                "Transferencias Hechas", "/inventario/transferencias", C::holds("transferencias.ver"), "receipt_long"),
            entry("Devoluciones", "/devoluciones", C::holds("devoluciones.ver"), "assignment_return"),
            entry("Inventario Dañado", "/damaged-stock", C::holds("damaged_stock.ver"), "broken_image"),
            entry("Gastos", "/gastos", C::holds("gastos.ver"), "receipt_long"),
            entry("Clientes", "/clientes", C::holds("clientes.ver"), "people"),
            entry("Sucursales", "/sucursales", C::holds("sucursales.ver"), "store"),
            entry("Apartados", "/apartados", C::holds("ventas.ver"), "inventory"),
            entry("Suscripciones Clientes", "/suscripciones-clientes",
                C::anyOf(names({ "suscripciones_clientes.ver", "suscripciones_clientes.crear",
                    "suscripciones_clientes.editar", "suscripciones_clientes.renovar" })),
                "repeat"),
            entry("Planes de Suscripcion", "/suscripciones-clientes/planes",
                C::anyOf(names({ "suscripciones_clientes.planes.ver", "suscripciones_clientes.planes.crear",
                    "suscripciones_clientes.planes.editar" })),
                "workspace_premium"),
        } };

    // The section's reportes.ver is a precondition for every entry below, including those that
    // don't name it. "Ganancias" therefore takes four names in effect: ventas.ver, gastos.ver and
    // compras.ver from its own allOf, plus reportes.ver from the section.
    MenuSection reportes { QStringLiteral("assessment"), QStringLiteral("Reportes"), C::holds("reportes.ver"),
        {
            entry("Detalles de ventas", "/reportes/detalles-ventas", C::holds("reportes.ver"), "picture_as_pdf"),
            entry("Ventas (Facturas) - Tributario", "/reportes/ventas-facturas", C::holds("reportes.ver"),
                "receipt_long"),
            entry(
                "Compras y Gastos - Tributario", "/reportes/compras-gastos", C::holds("reportes.ver"), "request_quote"),
            entry("Clientes con saldo a favor", "/reportes/clientes-saldo-favor", C::holds("reportes.ver"),
                "account_balance_wallet"),
            entry("Ganancias", "/reportes/ganancias", C::allOf(names({ "ventas.ver", "gastos.ver", "compras.ver" })),
                "trending_up"),
            entry("Inventario Dañado", "/reportes/inventario-danado", C::holds("damaged_stock.ver"), "broken_image"),
            entry("Balance ingredientes", "/reportes/balance-ingredientes-productos",
                C::holds("reportes.ver").restaurant(), "restaurant_menu"),
        } };

    // The six names are the union of those on the two entries, so holding one of them brings up
    // the section with at least one entry in it.
    MenuSection negocio { QStringLiteral("auto_graph"), QStringLiteral("Negocio Inteligente"),
        C::anyOf(names({ "negocio_inteligente.ver", "negocio_inteligente.reporte.generar",
            "negocio_inteligente.metas.ver", "negocio_inteligente.metas.crear", "negocio_inteligente.metas.editar",
            "negocio_inteligente.metas.eliminar" })),
        {
            entry("Metas", "/negocio-inteligente/metas",
                C::anyOf(names({ "negocio_inteligente.metas.ver", "negocio_inteligente.metas.crear",
                    "negocio_inteligente.metas.editar", "negocio_inteligente.metas.eliminar" })),
                "track_changes"),
            entry("Asistente de Crecimiento", "/negocio-inteligente/asistente",
                C::anyOf(names({ "negocio_inteligente.ver", "negocio_inteligente.reporte.generar" })), "bolt"),
        } };

    // The section's names match its entries one for one. A new entry with a new permission needs
    // its name added to this list too, or a user holding just that permission would not see the
    // section.
    MenuSection rrhh { QStringLiteral("groups"), QStringLiteral("RRHH"),
        C::anyOf(names({ "empleados.ver", "departamentos.ver", "puestos.ver", "contratos.ver", "planillas.ver",
            "asistencias.ver", "vacaciones.ver", "deducciones.ver", "beneficios.ver", "comisiones.ver" })),
        {
            entry("Empleados", "/empleados", C::holds("empleados.ver"), "badge"),
            entry("Departamentos", "/departamentos", C::holds("departamentos.ver"), "apartment"),
            entry("Puestos", "/puestos", C::holds("puestos.ver"), "work"),
            entry("Contratos", "/contratos", C::holds("contratos.ver"), "description"),
            entry("Planillas", "/planillas", C::holds("planillas.ver"), "assignment"),
            entry("Asistencias", "/asistencias", C::holds("asistencias.ver"), "schedule"),
            entry("Vacaciones", "/vacaciones", C::holds("vacaciones.ver"), "beach_access"),
            entry("Deducciones", "/deducciones", C::holds("deducciones.ver"), "remove_circle"),
            entry("Beneficios", "/beneficios", C::holds("beneficios.ver"), "card_giftcard"),
            entry("Comisiones", "/comisiones", C::holds("comisiones.ver"), "trending_up"),
        } };

    // As with RRHH, the names here are those of the entries. Cajas and Flujo de Caja have separate
    // permissions, so either can appear without the other.
    MenuSection contabilidad { QStringLiteral("account_balance"), QStringLiteral("Contabilidad"),
        C::anyOf(
            names({ "cajas.ver", "cajas.flujo.ver", "cuentas_contables.ver", "asientos.ver", "periodos_contables.ver",
                "balances.ver", "cuentas_bancarias.ver", "activos.ver", "categorias_activos.ver" })),
        {
            entry("Cuentas Contables", "/cuentas-contables", C::holds("cuentas_contables.ver"), "account_tree"),
            entry("Asientos", "/asientos", C::holds("asientos.ver"), "receipt"),
            entry("Periodos Contables", "/periodos-contables", C::holds("periodos_contables.ver"), "date_range"),
            entry("Balances", "/balances", C::holds("balances.ver"), "balance"),
            entry("Cajas", "/cajas", C::holds("cajas.ver"), "point_of_sale"),
            entry("Flujo de Caja", "/flujo-caja", C::holds("cajas.flujo.ver"), "attach_money"),
            entry(
                "Cuentas Bancarias", "/cuentas-bancarias", C::holds("cuentas_bancarias.ver"), "account_balance_wallet"),
            entry("Activos", "/activos", C::holds("activos.ver"), "inventory"),
            entry("Categorías de Activos", "/categorias-activos", C::holds("categorias_activos.ver"), "category"),
        } };

    // Written out in full because entry() can't set opensWebPortal. The route stays empty:
    // makeEntry() tests the flag first and never reads the route of such an entry.
    MenuEntry portal { QStringLiteral("open_in_new"), QStringLiteral("Portal Web"), QString(), C::always(), true };
    // Always shown, since several of its entries, such as Impresoras and Actualizaciones, carry no
    // permission and must stay reachable for a user who holds none.
    MenuSection configuracion { QStringLiteral("settings"), QStringLiteral("Configuración"), C::always(),
        {
            entry("Empresa", "/empresa", C::holds("empresa.editar"), "business_center"),
            entry("Marcas", "/marcas", C::holds("marcas.ver"), "label"),
            entry("Categorías", "/categorias", C::holds("categorias.ver"), "category"),
            entry("Impuestos", "/impuestos", C::holds("impuestos.ver"), "percent"),
            entry("Unidades", "/unidades", C::holds("unidades.ver"), "straighten"),
            entry("Atributos", "/atributos", C::holds("atributos.ver"), "tune"),
            entry("CAI", "/cai", C::holds("cai.ver"), "confirmation_num"),
            entry("Puntos de Recompensas", "/configuracion/puntos",
                C::anyOf(names({ "configuracion_puntos.ver", "configuracion_puntos.editar" })), "emoji_events"),
            entry("Impresoras", "/configuracion/impresoras", C::always(), "print"),
            entry("Colores del sistema", "/configuracion/tema", C::always(), "palette"),
            entry("Catalogo", "/configuracion/catalogo", C::anyOf(names({ "catalogo.ver", "catalogo.configurar" })),
                "storefront"),
            entry("Monedas", "/monedas", C::holds("monedas.ver"), "attach_money"),
            entry("Usuarios", "/usuarios", C::holds("usuarios.ver"), "person"),
            entry("Roles y Permisos", "/roles", C::holds("roles.ver"), "security"),
            entry("Mesas", "/mesas", C::holds("mesas.ver"), "table_bar"),
            portal,
            entry("Actualizaciones", "/configuracion/actualizaciones", C::always(), "system_update"),
            entry("Tour en Marva", "/configuracion/tour-marva", C::always(), "school"),
        } };

    m.sections = { pos, reportes, negocio, rrhh, contabilidad, configuracion };
    return m;
}

}

// Decides one condition against this context. The restaurant flag is an extra requirement on top
// of the kind: with cocina.ver held but restaurant false, "Cocina" is refused before its names are
// looked at.
bool MenuContext::holds(const MenuCondition &condition) const
{
    if (condition.restaurantOnly && !restaurant)
        return false;
    // With no permission callback set, every name counts as not held, so the menu falls back to
    // entries that need no name.
    const auto held = [this](const QString &name) { return can && can(name); };
    switch (condition.kind) {
    case MenuCondition::Kind::Always:
        return true;
    case MenuCondition::Kind::Holds:
        // Only the first name counts for this kind; an empty list is refused instead of reading
        // past its end.
        return !condition.names.isEmpty() && held(condition.names.first());
    case MenuCondition::Kind::AnyOf:
        return std::any_of(condition.names.cbegin(), condition.names.cend(), held);
    case MenuCondition::Kind::AllOf:
        // all_of is true for an empty list, whereas any_of above is false for one, so an AllOf
        // condition without names passes.
        return std::all_of(condition.names.cbegin(), condition.names.cend(), held);
    case MenuCondition::Kind::Operator:
        // Depends on the context's flag alone; permission names play no part.
        return isOperator;
    }
    // Reached only by a kind outside the cases above, which is then hidden rather than shown.
    return false;
}

const NavigationMenuModel &navigationMenu()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and later calls cost nothing. The model is const and shared; filtering works on
    // a copy.
    static const NavigationMenuModel menu = buildMenu();
    return menu;
}

// Returns an independent copy in the original order. It reflects the context at the time of the
// call, so a change of permissions needs a new call.
NavigationMenuModel visibleMenu(const MenuContext &context)
{
    const NavigationMenuModel &all = navigationMenu();
    NavigationMenuModel out;
    for (const MenuEntry &e : all.topEntries) {
        if (context.holds(e.shownWhen))
            out.topEntries.append(e);
    }
    for (const MenuSection &s : all.sections) {
        if (!context.holds(s.shownWhen))
            continue;
        // Starts with the heading and no entries, then takes those that pass. The section's own
        // condition alone decides whether it is kept; the number of entries that passed is not
        // looked at.
        MenuSection shown { s.glyph, s.title, s.shownWhen, {} };
        for (const MenuEntry &e : s.entries) {
            if (context.holds(e.shownWhen))
                shown.entries.append(e);
        }
        out.sections.append(shown);
    }
    return out;
}

// --- MenuRow ---

MenuRow::MenuRow(const QString &glyph, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("menuRow"));
    // Lets the row take focus by Tab as well as by click, which keyPressEvent() needs to receive
    // Enter and Space.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The visible text sits in a child label, so the row itself needs the name for assistive
    // tools.
    setAccessibleName(label);
    auto *layout = new QHBoxLayout(this);
    // The 16 px margin, 24 px glyph and 24 px gap put the label 64 px from the row's left edge.
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(24);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("menuRowGlyph"));
    icon->setFixedSize(24, 24);
    // The colour is read from the palette once, here, and fixed in the pixmap.
    icon->setPixmap(material_icons::icon(glyph, palette().color(QPalette::WindowText), 24).pixmap(24, 24));
    auto *text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("menuRowLabel"));
    layout->addWidget(icon);
    // The stretch gives the label all spare width, which pushes anything added later, such as a
    // section's arrow, to the right end.
    layout->addWidget(text, 1);
    setMinimumHeight(48);
}

void MenuRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the row, so a press that is dragged off and let go elsewhere
    // doesn't count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void MenuRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Emits the same signal as the mouse, so entries and section headers work from the
        // keyboard without code of their own. Returning here keeps the key from going on to the
        // parent; other keys pass to QWidget, which lets the parent handle them.
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuRow::enterEvent(QEnterEvent *)
{
    m_hover = true;
    // The highlight is painted from m_hover, so the change needs a repaint to show. Focus needs no
    // such call, because QWidget updates itself when focus comes or goes.
    update();
}

void MenuRow::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void MenuRow::paintEvent(QPaintEvent *)
{
    if (!m_hover && !hasFocus())
        return;
    QPainter p(this);
    QColor c = palette().color(QPalette::Highlight);
    // Hover wins over focus: 40 of 255 is about 16% opacity, 25 about 10%. The tint stays faint
    // because the glyph and label are drawn over it.
    c.setAlpha(m_hover ? 40 : 25);
    p.fillRect(rect(), c);
}

// --- NavigationMenu ---

NavigationMenu::NavigationMenu(const NavigationMenuModel &menu, std::shared_ptr<UrlOpener> opener,
    std::optional<QUrl> portalAddress, QWidget *parent)
    : QWidget(parent)
    , m_opener(std::move(opener))
    , m_portalAddress(std::move(portalAddress))
{
    // The opener and the portal address are already in their members at this point, which matters
    // because makeEntry() hands them to the portal tile while the loops below run. The model is
    // read but not kept.
    setObjectName(QStringLiteral("navigationMenu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const MenuEntry &e : menu.topEntries)
        layout->addWidget(makeEntry(e));
    for (const MenuSection &s : menu.sections)
        layout->addWidget(makeSection(s));
}

// Makes the widget for one entry, at the top level or inside a section. It is created as a child
// of the menu; adding it to a section's layout moves it under that section's container, so it
// hides and shows with it.
QWidget *NavigationMenu::makeEntry(const MenuEntry &entry)
{
    if (entry.opensWebPortal)
        return new WebAccountPortalListTile(m_opener, m_portalAddress, this);
    auto *row = new MenuRow(entry.glyph, entry.label, this);
    // Exposes the route on the widget, so a row can be matched to its entry from outside.
    row->setProperty("route", entry.route);
    // Copied for the lambda, since the entry is only a reference and may be gone by the time the
    // row is clicked.
    const QString route = entry.route;
    connect(row, &MenuRow::clicked, this, [this, route] { emit routeChosen(route); });
    return row;
}

// Builds a box with a header row above a container of entries. The header is a MenuRow too, but
// its click goes to the toggle below and never emits routeChosen.
QWidget *NavigationMenu::makeSection(const MenuSection &section)
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("menuSection"));
    box->setProperty("title", section.title);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new MenuRow(section.glyph, section.title, box);
    // Replaces the "menuRow" name set by the constructor, so headers can be told apart from
    // entries.
    header->setObjectName(QStringLiteral("menuSectionHeader"));
    auto *arrow = new QLabel(header);
    arrow->setFixedSize(24, 24);
    const QColor fg = palette().color(QPalette::WindowText);
    arrow->setPixmap(material_icons::icon(QStringLiteral("expand_more"), fg, 24).pixmap(24, 24));
    header->layout()->addWidget(arrow);

    auto *children = new QWidget(box);
    children->setObjectName(QStringLiteral("menuSectionEntries"));
    auto *childLayout = new QVBoxLayout(children);
    // The 32 px indent puts an entry row's glyph at 48 px, against 16 px for the header's.
    childLayout->setContentsMargins(32, 0, 0, 0);
    childLayout->setSpacing(0);
    for (const MenuEntry &e : section.entries)
        childLayout->addWidget(makeEntry(e));
    // Every section starts collapsed when the drawer opens.
    children->setVisible(false);

    // The box is the connection's context, and the arrow and the container live inside it, so the
    // captured pointers are not used after the section is destroyed.
    connect(header, &MenuRow::clicked, box, [children, arrow, fg] {
        // Asks about the container's own state relative to its parent. Plain isVisible() would
        // also be false whenever an ancestor is hidden, and would then report an open section as
        // closed. On the first click the container is hidden, so open becomes true, the entries
        // appear and the arrow changes to expand_less.
        const bool open = !children->isVisibleTo(children->parentWidget());
        children->setVisible(open);
        arrow->setPixmap(
            material_icons::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), fg, 24)
                .pixmap(24, 24));
    });

    layout->addWidget(header);
    layout->addWidget(children);
    return box;
}
