/*
 * Lists returns page by page, filtered by branch, state and order, and leads to creating, editing
 * and annulling them as the user's permissions allow. The filter choices live in m_state and reach
 * a request through the list's own state, so filtersToList has to run before load. PagedListView
 * runs the page requests, and the screen follows its busy state to keep "Nueva" disabled
 * meanwhile. Branch names come in a request of their own, after which the box is refilled with the
 * choice from m_state. An annulment reloads the page being shown.
 */
#include "screens/devoluciones/devoluciones_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/common/record_texts.h"
#include "screens/common/venta_accion_dialog.h"
#include "services/devoluciones_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace devoluciones;

namespace {

// Works from copies of the service and the arguments, so a request under way does not depend on
// the screen or on filters changed after it started.
QCoro::Task<Json> fetchPage(std::shared_ptr<DevolucionesService> service, ListaArgs args)
{
    co_return co_await service->obtenerDevoluciones(args.busqueda, args.estado, args.orden, args.page, args.sucursal);
}

QCoro::Task<Json> fetchFiltroSucursales(std::shared_ptr<DevolucionesService> service)
{
    co_return co_await service->obtenerSucursales();
}

// Holds its own reference to the service, so the write is not cut off from it if the screen goes
// away before the reply.
QCoro::Task<Json> writeAnular(std::shared_ptr<DevolucionesService> service, qint64 id)
{
    co_return co_await service->anularDevolucion(id);
}

// The label is what the user sees; the value rides along as item data, where chosen reads it back.
// Qt selects the first entry added to an empty box, so the first choice is the starting one.
QComboBox *choiceBox(const QList<Choice> &choices, const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const Choice &c : choices)
        box->addItem(c.label, c.value);
    return box;
}

// Gives nullopt when the box has no current entry, which is not the same as an entry whose value
// is empty text.
std::optional<QString> chosen(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? std::optional(box->currentData().toString()) : std::nullopt;
}

} // namespace

// The list is built first, because search field, refresh action and filter panel are borrowed from
// it. The first load comes last, when filters, row actions and handlers are in place.
DevolucionesScreen::DevolucionesScreen(
    std::shared_ptr<DevolucionesService> service, AuthService *session, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_session(session)
    , m_nav(std::move(nav))
    , m_state(std::make_shared<ListaState>())
{
    setObjectName(QStringLiteral("devolucionesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Devoluciones"), this);
    layout->addWidget(bar);

    PagedListView::Options options;
    options.state.form = [](const Json &body) { return record_texts::listReply(body); };
    options.state.strictPaging = false;
    options.texts.emptyText = QStringLiteral("Sin devoluciones");
    options.texts.totalNoun = QStringLiteral("devoluciones");
    options.texts.failurePrefix = QStringLiteral("Error cargando devoluciones: ");
    // The position of "Acciones" counted from 0: "#" is 0, "Items" is 6 and "Acciones" is 7.
    // Adding or removing a column before it means changing this number too.
    options.actionsColumn = 7;
    options.alwaysShowScrollBars = true;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &r) { return idText(r); } },
        { QStringLiteral("Fecha"), [](const Json &r) { return fechaText(r); } },
        { QStringLiteral("Sucursal"), [](const Json &r) { return sucursalText(r); } },
        { QStringLiteral("Cliente"), [](const Json &r) { return clienteText(r); } },
        { QStringLiteral("Motivo"), [](const Json &r) { return motivoText(r); } },
        { QStringLiteral("Estado"), [](const Json &r) { return estadoText(r); }, Qt::AlignLeft | Qt::AlignVCenter,
            [](const Json &r) {
                return anulada(r) ? CellLook { style_roles::color(style_roles::Tone::Danger), true } : CellLook {};
            } },
        { QStringLiteral("Items"), [](const Json &r) { return QString::number(itemsOf(r)); } },
        { QStringLiteral("Acciones"), nullptr },
    };
    // Enter searches; every load, the pager's included, takes what the field holds then.
    options.texts.searchHint = QStringLiteral("Buscar (motivo, fecha, producto...)");
    options.search = PagedListView::SearchTrigger::Enter;
    options.searchWidth = 260;
    // The fetch function captures a copy of the service and not the screen, so it takes its
    // arguments from the request alone.
    m_list = new PagedListView(
        columns, options, [service = m_service](ListRequest request) { return fetchPage(service, argsOf(request)); },
        this);
    m_search = m_list->searchField();
    m_search->setObjectName(QStringLiteral("buscar"));
    m_refresh = m_list->refreshAction();
    bar->addAction(m_refresh);

    FiltersPanel *filters = m_list->filtersPanel();
    m_sucursal = new QComboBox;
    m_sucursal->setObjectName(QStringLiteral("sucursal"));
    filters->addFilter(m_sucursal, 220);
    m_estado = choiceBox(estados(), QStringLiteral("estado"));
    filters->addFilter(m_estado, 200);
    m_orden = choiceBox(ordenes(), QStringLiteral("orden"));
    filters->addFilter(m_orden, 220);
    m_nuevo = new QPushButton(QStringLiteral("Nueva"));
    m_nuevo->setObjectName(QStringLiteral("nueva"));
    // Hides the button from a user without the permission; the action made below is given the same
    // permission.
    m_nuevo->setVisible(holds(QStringLiteral("devoluciones.crear")));
    filters->addFilter(m_nuevo);
    layout->addWidget(m_list, 1);
    auto *widths = new WidthSwitch(this, { 800 });
    // The short label belongs to the wide layout and the full "Nueva Devolución" to the narrow
    // one.
    const auto label
        = [this](bool wide) { m_nuevo->setText(wide ? QStringLiteral("Nueva") : QStringLiteral("Nueva Devolución")); };
    // Called once by hand, as the signal reports changes and not the width at the start.
    label(widths->isWide());
    connect(widths, &WidthSwitch::wideChanged, this, label);

    // The list starts the search on Enter itself; this handler just brings the button in line with
    // its busy state.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_nuevo->setEnabled(!m_list->isBusy()); });
    // The three filter boxes follow the same steps: rule in the state, copy to the list, load page
    // 1. The old page number is dropped, since a narrower filter may not have that many pages.
    connect(m_sucursal, &QComboBox::activated, this, [this] {
        m_state->elegirSucursal(chosen(m_sucursal));
        filtersToList();
        load(1);
    });
    connect(m_estado, &QComboBox::activated, this, [this] {
        m_state->elegirEstado(chosen(m_estado));
        filtersToList();
        load(1);
    });
    connect(m_orden, &QComboBox::activated, this, [this] {
        m_state->elegirOrden(chosen(m_orden));
        filtersToList();
        load(1);
    });
    connect(m_refresh, &QAction::triggered, this, [this] { m_nuevo->setEnabled(!m_list->isBusy()); });
    QAction *nueva = standard_actions::make(StandardCommand::Nuevo, this,
        { m_session, QStringLiteral("devoluciones.crear") }, QStringLiteral("Nueva Devolución"));
    // The button triggers the action instead of navigating itself, so both share one path.
    connect(m_nuevo, &QPushButton::clicked, nueva, &QAction::trigger);
    connect(nueva, &QAction::triggered, this, [this] {
        // The action can be triggered without the button, so the button's state is checked here as
        // well: while a page loads, neither way opens the form.
        if (m_nuevo->isEnabled())
            m_nav.replace(QStringLiteral("/devoluciones/nuevo"));
    });
    // Counterpart of load, which disables the button when a request starts.
    connect(m_list, &PagedListView::pageShown, this, [this] { m_nuevo->setEnabled(!m_list->isBusy()); });

    // Permissions decide which actions exist at all, and the row decides whether an action is
    // offered on it. That is why editarButton and anularButton are called with true: the
    // permission has been checked by then.
    QList<RowAction> actions;
    const bool editar = holds(QStringLiteral("devoluciones.editar"));
    const bool anular = holds(QStringLiteral("devoluciones.anular"));
    if (editar)
        actions.append(RowAction { .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = [this](const Json &r) { m_nav.replace(QStringLiteral("/devoluciones/editar/") + idText(r)); },
            .offered = [](const Json &r) { return editarButton(r, true).enabled; },
            .notOffered = [](const Json &r) { return editarButton(r, true).tooltip; },
            .role = RowRole::Open,
            .tone = style_roles::Tone::Info });
    if (anular)
        actions.append(RowAction { .icon = QStringLiteral("cancel"),
            .text = QStringLiteral("Anular devolución"),
            .run =
                [this](const Json &r) {
                    // A row whose id text is not a number opens no dialog.
                    if (const auto id = parseIntText(idText(r)))
                        showAnularModal(*id);
                },
            .offered = [](const Json &r) { return anularButton(r, true).enabled; },
            .notOffered = [](const Json &r) { return anularButton(r, true).tooltip; },
            .tone = style_roles::Tone::Danger });
    m_list->setRowActions(actions);
    // Room for a customer's name and a reason; the table scrolls sideways
    // on a window narrower than all of them.
    const int columnWidths[] = { 60, 110, 150, 220, 300, 110, 70 };
    // The seven widths cover columns 0 to 6 and add up to 1020 pixels; "Acciones", column 7, is
    // not sized here.
    for (int column = 0; column < int(std::size(columnWidths)); ++column)
        m_list->table()->setColumnWidth(column, columnWidths[column]);

    // Opening: the administrator's own branch, then the branches and page 1 side by side.
    const User *user = m_session && m_session->user() ? &*m_session->user() : nullptr;
    // Must come before filtersToList, or page 1 would be requested without the default branch.
    // With no session or no user there is no branch to pass.
    m_state->aplicarSucursalAdminPorDefecto(
        m_session && m_session->hasRole(QStringLiteral("Admin")), user ? user->sucursalId : std::nullopt);
    // The branches are not loaded yet, so a default branch may not be found and the first entry
    // shows. The request already carries the right one, and the box catches up when
    // cargarSucursales gets its reply.
    rebuildSucursales();
    cargarSucursales();
    filtersToList();
    load(1);
}

void DevolucionesScreen::filtersToList()
{
    // The list's request carries the choices; the state keeps their rules.
    PagedListState &list = m_list->state();
    list.setFilter(QStringLiteral("sucursal"), m_state->sucursal);
    list.setFilter(QStringLiteral("estado"), m_state->estado);
    list.setFilter(QStringLiteral("orden"), m_state->orden);
}

// Without a session no permission is held, so the buttons and row actions that depend on one are
// left out.
bool DevolucionesScreen::holds(const QString &permission) const
{
    return m_session && m_session->hasPermission(permission);
}

// Reading the busy state right after the start disables "Nueva" for the time of the request.
void DevolucionesScreen::load(int page)
{
    m_list->load(page);
    m_nuevo->setEnabled(!m_list->isBusy());
}

// Unlike the form, this keeps the first option, which serves as the fallback when the state's
// branch is not in the list. The state itself is not changed by it.
void DevolucionesScreen::rebuildSucursales()
{
    m_sucursal->clear();
    for (const Choice &c : sucursalOptions(m_sucursales))
        m_sucursal->addItem(c.label, c.value);
    const int at = m_sucursal->findData(m_state->sucursal);
    m_sucursal->setCurrentIndex(at >= 0 ? at : 0);
}

// Independent of the page load: a failure gives a toast, and the table goes on working with the
// box as it was.
void DevolucionesScreen::cargarSucursales()
{
    launchGuarded(this, fetchFiltroSucursales(m_service), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("Error cargando sucursales: "), outcome.error());
        m_sucursales = outcome.get();
        rebuildSucursales();
    });
}

// Returns as soon as the dialog is open, without waiting for an answer; the annulment itself runs
// in the confirmed handler.
VentaAccionDialog *DevolucionesScreen::showAnularModal(qint64 id)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Anular devolución #") + QString::number(id);
    texts.paragraphs = { QStringLiteral("Esta acción revertirá el movimiento de inventario (según el backend).") };
    texts.closeText = QStringLiteral("Cancelar");
    texts.confirmText = QStringLiteral("Anular");
    texts.destructive = true;
    auto *dialog = new VentaAccionDialog(texts, this);
    dialog->setObjectName(QStringLiteral("anularDevolucionDialog"));
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id] {
        // One press, one request: the dialog stays busy until the reply.
        dialog->setBusy(true);
        // The dialog may be destroyed before the reply comes. QPointer turns null then, and the
        // toast and the reload still happen.
        QPointer<VentaAccionDialog> guard(dialog);
        launchGuarded(this, writeAnular(m_service, id), [this, guard](Outcome<Json> outcome) {
            if (guard)
                guard->setBusy(false);
            // Success and failure are both turned into one AnularOutcome, so the steps below look
            // at done and unknown and not at the kind of reply.
            const AnularOutcome result = outcome.ok() ? anularOk(outcome.get()) : anularFailed(outcome.error());
            // Not done: the dialog stays open and is no longer busy, so the user can try again or
            // cancel.
            if (!result.done) {
                ToastService::show(this, result.message, { .error = true });
                return;
            }
            // An outcome can count as done and yet be unknown. The toast then lacks the success
            // look, and the reload shows what state the return is really in.
            ToastService::show(this, result.message, { .success = !result.unknown });
            if (guard)
                guard->accept();
            // Reloads the page the user was on, not page 1, so the annulled row can be seen in its
            // place.
            load(m_list->state().page());
        });
    });
    dialog->open();
    return dialog;
}
