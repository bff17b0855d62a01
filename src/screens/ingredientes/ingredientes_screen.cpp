/*
 * Builds the paged stock list with its filter boxes, buttons and row actions, and connects them to
 * the services, the navigator and the dialogs. The constructor settles the starting branch,
 * creates the list and its controls, and only then asks for the branch names and the first page.
 * The two filter members are the shared state: the boxes write them and pass them to the list, and
 * the export reads them. The branch names may arrive after the rows and refill their box without
 * changing the chosen filter. Row actions either replace the location or open a stock dialog whose
 * callback reloads the list.
 */
#include "screens/ingredientes/ingredientes_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/ingredientes/export_ingredientes_dialog.h"
#include "screens/ingredientes/ingrediente_form_parts.h"
#include "screens/ingredientes/ingrediente_stock_dialogs.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace ingredientes;

namespace {

QString orAll(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("all") : value;
}

// A page of stock rows with the list's filters; holds the service by value.
QCoro::Task<Json> fetchIngredientes(std::shared_ptr<IngredientesService> service, ListRequest r)
{
    // The request is a by-value parameter too, so its texts stay alive in the coroutine frame
    // while the reply is awaited.
    co_return co_await service->obtenerIngredientes(r.page, orAll(r.filter(QStringLiteral("sucursal"))),
        orAll(r.filter(QStringLiteral("tipo"))), r.typedSearch, 20);
}

QComboBox *choiceBox(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    return box;
}

} // namespace

// The order of the body matters: several widget pointers have no initial value, so fillSucursales
// needs m_sucursal created first, and buildRowActions needs m_list.
IngredientesScreen::IngredientesScreen(Deps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ingredientes"));
    // Without a session the filter keeps its default "all". An administrator of branch 3 starts on
    // "3"; a user without that role starts on "all" even with a branch.
    if (m_deps.session) {
        const auto &user = m_deps.session->user();
        m_filtroSucursal = startBranch(
            m_deps.session->hasRole(QStringLiteral("Admin")), user ? user->sucursalId : std::optional<qint64>());
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Ingredientes"), this);
    layout->addWidget(bar);

    PagedListView::Options options;
    options.state.searchKey = QStringLiteral("busqueda");
    options.texts.searchHint = QStringLiteral("Buscar ingrediente...");
    options.texts.emptyText = QStringLiteral("No hay ingredientes disponibles");
    options.texts.totalNoun = QStringLiteral("ingredientes");
    options.texts.failurePrefix = QStringLiteral("Error al obtener ingredientes: ");
    options.search = PagedListView::SearchTrigger::EachChange;
    options.searchWidth = 260;
    options.alwaysShowScrollBars = true;
    options.cardActionsMenu = true;
    // The zero-based place of "Acciones" in the columns below. Adding or moving a column means
    // changing this index and the widths array with it.
    options.actionsColumn = 6;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &r) { return idText(r); } },
        { QStringLiteral("Nombre"), [](const Json &r) { return nombreOf(r); } },
        { QStringLiteral("Tipo"), [](const Json &r) { return tipoOf(r); } },
        { QStringLiteral("Unidad"), [](const Json &r) { return unidadNombre(r); } },
        { QStringLiteral("Existencias"), [](const Json &r) { return existenciasText(r); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Sucursal"), [](const Json &r) { return sucursalNombre(r); } },
        { QStringLiteral("Acciones"), nullptr },
    };
    // A local copy lets the fetch function capture the service itself instead of the screen.
    const std::shared_ptr<IngredientesService> service = m_deps.ingredientes;
    m_list = new PagedListView(
        columns, options, [service](ListRequest r) { return fetchIngredientes(service, std::move(r)); }, this);
    // The table is at least 1100 wide and scrolls inside its frame.
    const int widths[] = { 70, 280, 120, 140, 130, 200, 200 };
    // One width per column, in the order of the columns, 1140 in total.
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_list->table()->horizontalHeader()->resizeSection(c, widths[c]);
    CardDelegate *cards = m_list->cardDelegate();
    // Only the exact text "Compuesto" selects the layered icon, so a row with a missing or
    // unfamiliar type is drawn like a simple one.
    cards->setTile([](const Json &r) {
        const bool compuesto = tipoOf(r) == QLatin1String("Compuesto");
        return CardDelegate::Tile { compuesto ? QStringLiteral("layers") : QStringLiteral("grain"),
            compuesto ? style_roles::Tone::Success : style_roles::Tone::Info };
    });
    cards->setTitle([](const Json &r) { return nombreOf(r); });
    cards->setSubtitle([](const Json &r) { return QStringLiteral("ID: ") + idText(r); });
    cards->setOwnLines({
        { QStringLiteral("Tipo: "), [](const Json &r) { return tipoOf(r); } },
        { QStringLiteral("Unidad: "), [](const Json &r) { return unidadNombre(r); } },
        { QStringLiteral("Stock: "), [](const Json &r) { return existenciasText(r); } },
        { QStringLiteral("Sucursal: "), [](const Json &r) { return sucursalNombre(r); } },
    });
    bar->addAction(m_list->refreshAction());

    // Set before load(1) below, so that the first page is already asked for with the starting
    // branch.
    PagedListState &state = m_list->state();
    state.setFilter(QStringLiteral("sucursal"), m_filtroSucursal);
    state.setFilter(QStringLiteral("tipo"), m_filtroTipo);

    FiltersPanel *panel = m_list->filtersPanel();
    m_sucursal = choiceBox(QStringLiteral("sucursal"));
    m_sucursal->setToolTip(QStringLiteral("Sucursal"));
    // m_sucursales is still empty here, so the box gets "all" and, if one is preselected, the bare
    // branch id. The reply to cargarSucursales fills it again.
    fillSucursales();
    panel->addFilter(m_sucursal, 200);
    // activated reports only the user's own choice. With currentIndexChanged, the clear() in
    // fillSucursales would come through here with no data and write "all" over the chosen branch.
    connect(m_sucursal, &QComboBox::activated, this, [this] {
        m_filtroSucursal = orAll(m_sucursal->currentData().toString());
        m_list->setFilter(QStringLiteral("sucursal"), m_filtroSucursal);
    });
    m_tipo = choiceBox(QStringLiteral("tipo"));
    m_tipo->setToolTip(QStringLiteral("Tipo"));
    m_tipo->addItem(QStringLiteral("Todos los Tipos"), QStringLiteral("all"));
    m_tipo->addItem(QStringLiteral("Simple"), QStringLiteral("Simple"));
    m_tipo->addItem(QStringLiteral("Compuesto"), QStringLiteral("Compuesto"));
    panel->addFilter(m_tipo, 170);
    connect(m_tipo, &QComboBox::activated, this, [this] {
        m_filtroTipo = orAll(m_tipo->currentData().toString());
        m_list->setFilter(QStringLiteral("tipo"), m_filtroTipo);
    });

    // The button and Ctrl+N, for a user who may create ingredients.
    QAction *nuevo = standard_actions::make(StandardCommand::Nuevo, this,
        { m_deps.session, QStringLiteral("ingredientes.crear") }, QStringLiteral("Agregar Ingrediente"));
    connect(
        nuevo, &QAction::triggered, this, [nav = m_deps.nav] { nav.replace(QStringLiteral("/ingredientes/nuevo")); });
    // Without the permission m_agregar stays null, so callers of agregarButton() must allow for
    // that.
    if (holds(QStringLiteral("ingredientes.crear"))) {
        m_agregar = new QPushButton(
            material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar Ingrediente"), this);
        m_agregar->setObjectName(QStringLiteral("agregarIngrediente"));
        style_roles::apply(m_agregar, StyleRole::PrimaryButton);
        panel->addOption(m_agregar);
        // The click goes through the action, so button and shortcut share one path and a disabled
        // action also stops the button.
        connect(m_agregar, &QPushButton::clicked, nuevo, &QAction::trigger);
    }
    m_exportar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("download")), QStringLiteral("Exportar"), this);
    m_exportar->setObjectName(QStringLiteral("exportar"));
    style_roles::apply(m_exportar, StyleRole::OutlineButton);
    panel->addOption(m_exportar);
    // The search text and filters are read at the click, so the export follows what the controls
    // hold then.
    connect(m_exportar, &QPushButton::clicked, this, [this] {
        ExportIngredientesDialog::Deps deps;
        deps.service = m_deps.ingredientes;
        deps.opener = m_deps.opener;
        deps.folders = m_deps.folders;
        deps.today = m_deps.today;
        ExportIngredientesDialog::show(
            this, std::move(deps), { m_list->searchField()->text(), m_filtroSucursal, m_filtroTipo });
    });

    layout->addWidget(m_list, 1);
    buildRowActions();
    // The first page needs only the filter's id, not the branch names, so neither request waits
    // for the other.
    cargarSucursales();
    m_list->load(1);
}

// Without a session no permission is held, which leaves every row action out.
bool IngredientesScreen::holds(const QString &permission) const
{
    return m_deps.session && m_deps.session->hasPermission(permission);
}

Rights IngredientesScreen::rights() const
{
    Rights r;
    r.ver = holds(QStringLiteral("ingredientes.ver"));
    r.editar = holds(QStringLiteral("ingredientes.editar"));
    r.crear = holds(QStringLiteral("ingredientes.crear"));
    // Transfers are governed by a permission outside the "ingredientes." group.
    r.transferir = holds(QStringLiteral("transferencias.crear"));
    return r;
}

void IngredientesScreen::cargarSucursales(std::function<void()> then)
{
    // The callback holds its own copy of then, because the caller's function may be gone when the
    // reply arrives. A failure leaves the earlier m_sucursales in place.
    launchGuarded(this, ingrediente_form::cargarSucursales(m_deps.productos), [this, then](Outcome<Json> outcome) {
        if (outcome.ok()) {
            m_sucursales = outcome.get();
            fillSucursales();
        } else {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando sucursales: "), outcome.error());
        }
        // Runs after a failure too, so a waiting transfer still opens its dialog, with whatever
        // m_sucursales holds.
        if (then)
            then();
    });
}

// Rebuilds the box from m_sucursales and selects m_filtroSucursal again, so it can be called each
// time the branch list changes.
void IngredientesScreen::fillSucursales()
{
    m_sucursal->clear();
    m_sucursal->addItem(QStringLiteral("Todas las Sucursales"), QStringLiteral("all"));
    // The id is stored as text, the form m_filtroSucursal has, so that findData below can match
    // the two.
    for (const Json &branch : m_sucursales)
        m_sucursal->addItem(readString(valueAt(branch, "nombre")), readString(valueAt(branch, "id")));
    int at = m_sucursal->findData(m_filtroSucursal);
    if (at < 0) {
        // A preselected branch the list does not name (yet) still shows.
        m_sucursal->addItem(m_filtroSucursal, m_filtroSucursal);
        // With filter "3" and no branches yet, the box holds two entries and at becomes 1. The
        // next fill clears the bare id and finds the named branch instead.
        at = m_sucursal->count() - 1;
    }
    m_sucursal->setCurrentIndex(at);
}

// Works in two stages: the user's rights decide once which actions exist, then each action's
// offered function decides row by row. The rights are read during construction, so a later change
// of permissions does not alter the actions.
void IngredientesScreen::buildRowActions()
{
    const Rights r = rights();
    const Navigator nav = m_deps.nav;
    QList<RowAction> actions;
    const auto add = [&](Action action, const QString &icon, std::function<void(const Json &)> run,
                         RowRole role = RowRole::Other) {
        // The probe is a made-up composed row, so the type test of Producir passes and the rights
        // alone decide. A simple row here would remove Producir for everyone.
        if (!shows(action, r, Json { { "ingrediente", { { "tipo", "Compuesto" } } } }))
            return;
        RowAction a { icon, actionText(action), std::move(run) };
        a.role = role;
        // Producir is tested again on the real row, because the probe proved only the right.
        // Transferir gets no test of its own here; the check of its ids is in transferProblem.
        if (action == Action::Producir) {
            a.offered = [r](const Json &row) { return shows(Action::Producir, r, row); };
        } else if (action != Action::Transferir) {
            // A row without an ingredient id has no page to go to.
            a.offered = [](const Json &row) { return enabled(row); };
            a.notOffered = [](const Json &) { return QStringLiteral("Ingrediente sin identificador"); };
        }
        actions.append(std::move(a));
    };
    // Makes the handler of an action that only navigates. Producir and Transferir must not be
    // passed, since pathOf has no location for them.
    const auto go
        = [nav](Action action) { return [nav, action](const Json &row) { nav.replace(pathOf(action, row)); }; };
    add(Action::Producir, QStringLiteral("add_circle"), [this](const Json &row) { producir(row); });
    add(Action::Ver, QStringLiteral("visibility"), go(Action::Ver), RowRole::Open);
    add(Action::Movimientos, QStringLiteral("swap_vert"), go(Action::Movimientos));
    add(Action::Editar, QStringLiteral("edit"), go(Action::Editar));
    add(Action::Duplicar, QStringLiteral("content_copy"), go(Action::Duplicar));
    add(Action::Transferir, QStringLiteral("local_shipping"), [this](const Json &row) { transferir(row); });
    m_list->setRowActions(actions);
}

// The task is not awaited: it starts at once, and this method can return while the dialog is open.
// The dialog takes its own copy of the row, so a reload cannot pull it away.
void IngredientesScreen::producir(const Json &row)
{
    ProduceIngredientDialog::show(
        this, [this] { m_list->reload(); }, row, m_deps.ingredientes);
}

void IngredientesScreen::transferir(const Json &row)
{
    // Copies the row, because open may run only after the branch reply. m_sucursales is read when
    // open runs, so the dialog gets the list that has just arrived.
    const auto open = [this, row] {
        TransferIngredientDialog::show(
            this, [this] { m_list->reload(); }, row, m_deps.ingredientes, m_sucursales);
    };
    // Empty means not arrived, failed or truly without branches; each of these asks again on every
    // press.
    if (!m_sucursales.empty())
        return open();
    // Without the branch list yet, it is asked again first.
    cargarSucursales(open);
}
