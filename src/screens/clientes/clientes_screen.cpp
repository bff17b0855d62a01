/*
 * Shows customers in one PagedListView whose pages come from the customers service. The filter
 * boxes store their values under the keys "orden" and "tipo_cliente", and the fetch coroutine
 * reads the same keys back from each request, so both sides must spell them alike. Permissions are
 * read once, during construction, and decide whether the create button joins the panel and which
 * row actions exist. Page 1 is requested last, when columns, starting order and row actions are in
 * place.
 */
#include "screens/clientes/clientes_screen.h"

#include "core/auth_service.h"
#include "screens/clientes/clientes_state.h"
#include "services/clientes_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both parameters are taken by value: the coroutine frame then owns them while the reply is
// awaited, after the calling lambda has returned.
QCoro::Task<Json> fetchClientes(std::shared_ptr<ClientesService> service, ListRequest request)
{
    co_return co_await service->obtenerClientes(request.search, request.filter(QStringLiteral("orden")), request.page,
        request.filter(QStringLiteral("tipo_cliente")));
}

QComboBox *choiceBox(const QList<clientes::Choice> &choices, const QString &name)
{
    // Made without a parent, so the caller has to hand the box to a panel. The first choice added
    // becomes the current one, which makes the list's order decide the default.
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const clientes::Choice &c : choices)
        box->addItem(c.label, c.value);
    return box;
}

} // namespace

ClientesScreen::ClientesScreen(
    std::shared_ptr<ClientesService> service, AuthService *session, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_nav(std::move(nav))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Clientes"), this);
    layout->addWidget(bar);

    PagedListView::Options options;
    options.state.searchKey = QStringLiteral("busqueda");
    options.state.form = [](const Json &body) { return clientes::listReply(body); };
    options.state.strictPaging = false;
    options.texts.searchHint = QStringLiteral("Buscar (nombre, DNI...)");
    options.texts.emptyText = QStringLiteral("Sin clientes");
    options.texts.totalNoun = QStringLiteral("clientes");
    options.texts.failurePrefix = QStringLiteral("Error cargando clientes: ");
    options.search = PagedListView::SearchTrigger::Enter;
    // Zero-based index of "Acciones" in the columns below; it has to move when a column is added
    // or removed before it.
    options.actionsColumn = 10;
    options.alwaysShowScrollBars = true;
    using namespace clientes;
    // The order here is shared with actionsColumn and with the widths table. The last column has
    // no text reader, since it holds the row actions.
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &r) { return cellText(r, "id"); } },
        { QStringLiteral("Nombre"), [](const Json &r) { return cellText(r, "nombre"); } },
        { QStringLiteral("DNI"), [](const Json &r) { return cellText(r, "dni"); } },
        { QStringLiteral("Tipo DNI"), [](const Json &r) { return cellText(r, "tipo_dni"); } },
        { QStringLiteral("Email"), [](const Json &r) { return cellText(r, "email"); } },
        { QStringLiteral("Teléfono"), [](const Json &r) { return cellText(r, "telefono"); } },
        { QStringLiteral("Tipo"), [](const Json &r) { return cellText(r, "tipo_cliente"); } },
        { QStringLiteral("Puntos"), [](const Json &r) { return cellText(r, "puntos", QStringLiteral("0")); } },
        { QStringLiteral("Saldo"), [](const Json &r) { return saldoText(r); } },
        { QStringLiteral("Ciudad"), [](const Json &r) { return ciudadOf(r); } },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The lambda keeps its own shared pointer to the service, so a load does not depend on this
    // constructor's argument.
    m_list = new PagedListView(
        columns, options, [service](ListRequest request) { return fetchClientes(service, std::move(request)); }, this);

    m_refresh = m_list->refreshAction();
    bar->addAction(m_refresh);

    m_tipo = choiceBox(tiposFiltro(), QStringLiteral("tipoCliente"));
    m_orden = choiceBox(ordenes(), QStringLiteral("orden"));
    // Set on the state before the first load, so that page 1 is already asked for in the order the
    // box shows, "Fecha creado Desc".
    m_list->state().setFilter(QStringLiteral("orden"), ordenes().front().value);
    m_list->filtersPanel()->addFilter(m_tipo, 220);
    m_list->filtersPanel()->addFilter(m_orden, 220);
    // The view mode is chosen in the narrow panel only and holds at any width.
    m_vista = choiceBox(vistas(), QStringLiteral("vista"));
    m_list->filtersPanel()->addNarrowFilter(m_vista);
    // Parented to the screen at once, so the button has an owner and nuevoButton() stays valid
    // even when it never enters the panel.
    m_nuevo = new QPushButton(QStringLiteral("Nuevo Cliente"), this);
    m_nuevo->setObjectName(QStringLiteral("nuevoCliente"));
    // The panel shows every filter it holds: without the right the button stays out of it.
    if (holds(QStringLiteral("clientes.crear")))
        m_list->filtersPanel()->addFilter(m_nuevo);
    else
        m_nuevo->hide();
    layout->addWidget(m_list, 1);
    // At least 1100 wide: narrower windows scroll across.
    const int widths[] = { 60, 200, 140, 90, 180, 110, 90, 70, 110, 130 };
    // Covers columns 0 to 9, 1180 pixels together; the action column at index 10 is not sized
    // here.
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_list->table()->horizontalHeader()->resizeSection(c, widths[c]);

    // Every load takes what the search field holds, submitted or not (the list's own rule).
    connect(m_tipo, &QComboBox::activated, this,
        [this] { m_list->setFilter(QStringLiteral("tipo_cliente"), m_tipo->currentData().toString()); });
    // Qt emits activated only for a choice made by the user, so setting the index from code does
    // not change the filter.
    connect(m_orden, &QComboBox::activated, this,
        [this] { m_list->setFilter(QStringLiteral("orden"), m_orden->currentData().toString()); });
    connect(m_vista, &QComboBox::activated, this, [this] {
        const QString mode = m_vista->currentData().toString();
        // "auto" has no test of its own: whatever is neither "movil" nor "tabla" ends as Auto.
        m_list->setViewMode(mode == QLatin1String("movil") ? PagedListView::ViewMode::Cards
                : mode == QLatin1String("tabla")           ? PagedListView::ViewMode::Table
                                                           : PagedListView::ViewMode::Auto);
    });
    // The button and Ctrl+N, for a user who may create customers.
    QAction *nuevo = standard_actions::make(
        StandardCommand::Nuevo, this, { m_session, QStringLiteral("clientes.crear") }, QStringLiteral("Nuevo Cliente"));
    // The click goes through the action, so button and shortcut share the one handler below.
    connect(m_nuevo, &QPushButton::clicked, nuevo, &QAction::trigger);
    // Ctrl+N does not pass through the button, hence the check: while the button is disabled the
    // shortcut opens nothing either.
    connect(nuevo, &QAction::triggered, this, [this] {
        if (m_nuevo->isEnabled())
            open(QStringLiteral("/clientes/nuevo"), false);
    });
    connect(m_list, &PagedListView::pageShown, this, [this] { m_nuevo->setEnabled(!m_list->isBusy()); });

    // The order of the appends matters: the first action present may become the one Enter runs.
    // With only "clientes.editar" and "ventas.ver" that is "Editar"; with "ventas.ver" alone no
    // row gets the Open role.
    QList<RowAction> actions;
    // Passes an empty fallback, because the usual "-" would end up in the path. Id 7 gives
    // "/clientes/ver/7".
    const auto idOf = [](const Json &record) { return cellText(record, "id", QString()); };
    if (holds(QStringLiteral("clientes.ver")))
        actions.append({ QStringLiteral("visibility"), QStringLiteral("Ver"),
            [this, idOf](const Json &r) { open(QStringLiteral("/clientes/ver/") + idOf(r), false); } });
    if (holds(QStringLiteral("clientes.editar")))
        actions.append({ QStringLiteral("edit"), QStringLiteral("Editar"),
            [this, idOf](const Json &r) { open(QStringLiteral("/clientes/editar/") + idOf(r), false); } });
    if (holds(QStringLiteral("ventas.ver")))
        actions.append({ QStringLiteral("receipt_long"), QStringLiteral("Ver Ventas"), [this, idOf](const Json &r) {
                            open(QStringLiteral("/clientes/") + idOf(r) + QStringLiteral("/ventas"), true);
                        } });
    // Enter opens the customer (or its edit form without the right to see it).
    if (!actions.isEmpty() && actions.first().text != QLatin1String("Ver Ventas"))
        actions.first().role = RowRole::Open;
    for (const RowAction &a : actions)
        m_actionTexts << a.text;
    // Handed over after the Open role is set on the first entry, and before the first load.
    m_list->setRowActions(actions);
    m_list->load(1);
}

// Without a session the answer is no, so every permission-bound choice in the constructor falls to
// the restricted side.
bool ClientesScreen::holds(const QString &permission) const
{
    return m_session && m_session->hasPermission(permission);
}

// Sales are opened through the navigator's open, while the create, detail and edit forms go
// through replace.
void ClientesScreen::open(const QString &location, bool onTop)
{
    if (onTop)
        m_nav.open(location);
    else
        m_nav.replace(location);
}
