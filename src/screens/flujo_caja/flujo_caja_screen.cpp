/*
 * Lists cash flows page by page, with filters and row actions that print, edit, reconcile or close
 * a flow. The constructor builds the list, but its first load waits until start() has settled
 * whose flows to ask for. Each load copies m_scope, fetches the page and then checks whether that
 * scope has an open flow. The check leaves its answer in m_shared, where the pageShown handler
 * reads it to show or hide the "Abrir Caja" action. The scope must therefore be changed before a
 * load is asked for, not after.
 */
#include "screens/flujo_caja/flujo_caja_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/common/caja_asignada.h"
#include "screens/common/sucursal_filter.h"
#include "screens/flujo_caja/flujo_edit_dialog.h"
#include "services/cajas_service.h"
#include "services/flujo_caja_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using namespace flujo_caja;

// The open-flow check of the latest load, for the page it belongs to.
struct FlujoCajaScreen::Shared {
    // Number of the newest load; a load holding an older number may not write the flag.
    quint64 serial = 0;
    // True only after a check found no open flow, so the action for opening one stays hidden until
    // that is known.
    bool sinFlujoAbierto = false;
};

namespace {

std::optional<qint64> idNumber(const QString &text)
{
    return parseIntText(text.trimmed());
}

// The page and, one after the other, the open-flow check of the same scope.
QCoro::Task<Json> cargarFlujos(std::shared_ptr<FlujoCajaService> service, Scope scope,
    std::shared_ptr<FlujoCajaScreen::Shared> shared, ListRequest request)
{
    // Taken before the first co_await, so the numbers follow the order in which loads begin. If
    // load 1 finishes its check after load 2 has started, 1 no longer equals 2 and its answer is
    // discarded.
    const quint64 serial = ++shared->serial;
    // With nothing to ask for, no request is sent, and the flag is reset so the open action is not
    // offered from an earlier result.
    if (scope.askNothing()) {
        shared->sinFlujoAbierto = false;
        co_return normalizedPage(Json::object());
    }
    std::optional<qint64> sucursal, caja;
    // At most one of the two ids is set: the branch for an administrator, none for "all", and the
    // register for anyone else. The dereference below needs an assigned register, so askNothing()
    // has to stop users who have none.
    if (scope.isAdmin) {
        if (scope.sucursal != QLatin1String("all"))
            sucursal = idNumber(scope.sucursal);
    } else {
        caja = idNumber(*scope.cajaAsignada);
    }
    const QString estado = request.filter(QStringLiteral("estado"));
    const Json page = co_await service->obtenerFlujos(
        estado.isEmpty() ? std::nullopt : std::optional(estado), request.page, sucursal, 20, caja);
    // Asks for "Abierta" whatever the state filter says; otherwise filtering on closed flows would
    // make it look as if none were open. The scope is the same as the page's.
    const Json abiertos = co_await service->obtenerFlujos(QStringLiteral("Abierta"), 1, sucursal, 1, caja);
    if (serial == shared->serial) {
        const Json &data = valueAt(abiertos, "data");
        // Written before the page is returned, so the flag is ready when the list shows the page.
        // A reply without an array under "data" counts as no open flow.
        shared->sinFlujoAbierto = !data.is_array() || data.empty();
    }
    co_return normalizedPage(page);
}

QCoro::Task<Json> sucursales(std::shared_ptr<CajasService> service)
{
    co_return co_await service->obtenerSucursales();
}

// The body is taken by value because the coroutine's frame has to own it while the request is
// pending.
QCoro::Task<Json> sendEdicion(std::shared_ptr<FlujoCajaService> service, qint64 id, Json body)
{
    co_return co_await service->editarFlujo(id, body);
}

// Null and empty text both give the caller's substitute, so a cell shows "0" or "-" instead of
// staying blank.
QString textAt(const Json &record, std::string_view key, const QString &none)
{
    const Json &value = valueAt(record, key);
    const QString text = value.is_null() ? QString() : readString(value);
    return text.isEmpty() ? none : text;
}

} // namespace

FlujoCajaScreen::FlujoCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService,
    std::shared_ptr<CajasService> cajasService, const AuthService *authService, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_flujos(std::move(flujoCajaService))
    , m_cajas(std::move(cajasService))
    , m_auth(authService)
    , m_nav(std::move(navigator))
    , m_scope(std::make_shared<Scope>())
    , m_shared(std::make_shared<Shared>())
{
    setObjectName(QStringLiteral("FlujoCajaScreen"));
    // A null m_auth counts as not being an administrator; the same test guards the permission
    // checks further on.
    m_scope->isAdmin = m_auth && m_auth->hasRole(QStringLiteral("Admin"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Flujo de Caja"), this);
    m_abrir = bar->addCommand(QStringLiteral("lock_open"), QStringLiteral("Abrir Caja"), QStringLiteral("abrirCaja"));
    // Hidden until a page is shown and its check has found no open flow.
    m_abrir->setVisible(false);
    connect(m_abrir, &QAction::triggered, this, [nav = m_nav] { nav.replace(QStringLiteral("/flujo-caja/abrir")); });
    layout->addWidget(bar);

    const QDate today = QDate::currentDate();
    // The positions in this list are used as numbers below: 5 for the state's colour, 6 for the
    // actions, 7 for the card title, and 0 to 5 for the widths. Inserting or moving a column means
    // adjusting those places too, along with the card lines and hidden columns.
    QList<JsonColumn> columns = {
        { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Fecha"),
            [today](const Json &f) { return aperturaCell(f, today) + QLatin1Char('\n') + actualizacionCell(f); } },
        { QStringLiteral("Caja"), json_columns::nested({ "caja", "nombre" }) },
        { QStringLiteral("Saldo Inicial"),
            [](const Json &f) { return textAt(f, "saldo_inicial", QStringLiteral("0")); } },
        { QStringLiteral("Saldo Final"), [](const Json &f) { return textAt(f, "saldo_final", QStringLiteral("-")); } },
        { QStringLiteral("Estado"), [](const Json &f) { return estadoOf(f); } },
        { QStringLiteral("Acciones"), nullptr },
        // The card's title only.
        { QStringLiteral("Flujo"),
            [](const Json &f) { return QStringLiteral("Flujo #") + textAt(f, "id", QString()); } },
    };
    // Only "Abierta" gets the success tone; any other state, an unknown one included, gets the
    // warning tone.
    columns[5].look = [](const Json &f) {
        return CellLook { style_roles::color(estadoOf(f) == QLatin1String("Abierta") ? style_roles::Tone::Success
                                                                                     : style_roles::Tone::Warning),
            true };
    };
    PagedListView::Options options;
    options.texts.totalNoun = QStringLiteral("flujos");
    options.texts.emptyText = QStringLiteral("No hay flujos de caja");
    options.actionsColumn = 6;
    options.alwaysShowScrollBars = true;
    // The loader captures shared pointers instead of the screen, so a pending load does not depend
    // on the widget. It copies *scope when called: a change of branch reaches the next load and
    // not one already under way.
    const auto service = m_flujos;
    const auto scope = m_scope;
    const auto shared = m_shared;
    m_list = new PagedListView(
        columns, options,
        [service, scope, shared](
            ListRequest request) { return cargarFlujos(service, *scope, shared, std::move(request)); },
        this);
    QTableView *table = m_list->table();
    // Column 7 exists only to feed the card title, so the table hides it.
    table->setColumnHidden(7, true);
    // The date cell's two lines: the opening and, under it, the last update.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().lineSpacing() * 2 + 12);
    // At least 900 wide in all: a narrower window scrolls the table.
    const int widths[] = { 60, 200, 150, 120, 120, 100 };
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    bar->addAction(m_list->refreshAction());
    CardDelegate *cards = m_list->cardDelegate();
    cards->setTitleColumn(7);
    cards->setHiddenColumns({ 0, 6 });
    // Keeps the first ten characters of the opening stamp, the date part of an ISO text; anything
    // shorter shows "-".
    cards->setCardLine(1, { QStringLiteral("Fecha: "), [](const Json &f) {
                               const QString a = textAt(f, "created_at", QString());
                               return a.size() >= 10 ? a.left(10) : QStringLiteral("-");
                           } });
    cards->setCardLine(
        3, { QStringLiteral("Saldo Inicial: "), [](const Json &f) { return textAt(f, "saldo_inicial", "-"); } });

    QList<RowAction> actions;
    // Without the permission the action is not added at all; editarFlujo() checks again before it
    // opens the dialog.
    if (m_auth && m_auth->hasPermission(QStringLiteral("cajas.flujo.editar")))
        actions.append({ .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = [this](const Json &f) { editarFlujo(f); },
            .role = RowRole::Open });
    actions.append({ .icon = QStringLiteral("receipt"),
        .text = QStringLiteral("Imprimir apertura"),
        .run = [this](const Json &f) { ticket(f, false); } });
    // The closing ticket is offered only for a closed flow; for other flows the text below gives
    // the reason.
    actions.append({ .icon = QStringLiteral("receipt_long"),
        .text = QStringLiteral("Imprimir cierre"),
        .run = [this](const Json &f) { ticket(f, true); },
        .offered = [](const Json &f) { return estaCerrada(f); },
        .notOffered = [](const Json &) { return QStringLiteral("Disponible al cerrar la caja"); } });
    actions.append({ .icon = QStringLiteral("calculate"),
        .text = QStringLiteral("Conteo / Cuadre"),
        .run =
            [nav = m_nav](const Json &f) {
                if (const auto id = flujoId(f))
                    nav.replace(QStringLiteral("/flujo-caja/conteo/") + QString::number(*id));
            },
        .offered = [](const Json &f) { return estaAbierta(f); } });
    // Offered only while the flow is open. A record without a usable id does nothing when clicked,
    // here as in the reconciliation action above.
    actions.append({ .icon = QStringLiteral("lock"),
        .text = QStringLiteral("Cerrar"),
        .run =
            [nav = m_nav](const Json &f) {
                if (const auto id = flujoId(f))
                    nav.replace(QStringLiteral("/flujo-caja/cerrar/") + QString::number(*id));
            },
        .offered = [](const Json &f) { return estaAbierta(f); },
        .tone = style_roles::Tone::Danger });
    m_list->setRowActions(actions);

    // The branch filter is created for administrators only, the same condition under which start()
    // fills it.
    if (m_scope->isAdmin) {
        m_sucursal = sucursal_filter::add(m_list, [this](const QString &value) {
            // Set before load() because the loader copies the scope when it runs. The load goes to
            // page 1, since the current page number may not exist in the other branch.
            m_scope->sucursal = value;
            m_list->load(1);
        });
    }
    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estadoFilter"));
    m_estado->setAccessibleName(QStringLiteral("Estado"));
    m_estado->setPlaceholderText(QStringLiteral("Estado"));
    m_estado->addItem(QStringLiteral("Todos"), QString());
    m_estado->addItem(QStringLiteral("Abiertas"), QStringLiteral("Abierta"));
    m_estado->addItem(QStringLiteral("Cerradas"), QStringLiteral("Cerrada"));
    // Starts with no entry selected, so the placeholder names the filter; no state filter has been
    // set at this point.
    m_estado->setCurrentIndex(-1);
    m_list->filtersPanel()->addFilter(m_estado, 200);
    // activated fires for a user's choice only, not when code changes the index, so setting the
    // index above starts no load.
    connect(m_estado, &QComboBox::activated, this, [this](int index) {
        m_list->setFilter(QStringLiteral("estado"), index >= 0 ? m_estado->itemData(index).toString() : QString());
    });
    // Connected before start(), so the first page already updates the action.
    connect(m_list, &PagedListView::pageShown, this, [this] { m_abrir->setVisible(m_shared->sinFlujoAbierto); });
    layout->addWidget(m_list, 1);
    // Last, because start() and its callbacks use the list and, for an administrator, the branch
    // filter built above.
    start();
}

// Settles the scope and then starts the first load. An administrator waits for the list of
// branches, anyone else for the register assigned to them. Both paths go on to load even when that
// lookup fails, so the screen never stays waiting on it.
void FlujoCajaScreen::start()
{
    if (m_scope->isAdmin) {
        const std::optional<User> &user = m_auth ? m_auth->user() : std::nullopt;
        // An administrator with a branch of their own starts on it; without one the scope keeps
        // its initial value.
        if (user && user->sucursalId)
            m_scope->sucursal = QString::number(*user->sucursalId);
        launchGuarded(this, sucursales(m_cajas), [this](Outcome<Json> done) {
            // A failed lookup fills the filter from an empty array, with the scope's branch still
            // passed as the selection.
            sucursal_filter::fill(m_sucursal, done.ok() ? done.get() : Json::array(), m_scope->sucursal);
            m_started = true;
            emit startedLoading();
            m_list->load(1);
        });
        return;
    }
    launchGuarded(this,
        caja_asignada::resolver(m_cajas, m_auth ? m_auth->user() : std::nullopt, caja_asignada::Regla::Operable),
        [this](Outcome<std::optional<QString>> done) {
            // On failure the scope keeps the register value it had, and cargarFlujos() decides
            // from it whether to ask for anything.
            if (done.ok())
                m_scope->cajaAsignada = done.get();
            // Set before the signal, so a listener already sees the screen as started; the load
            // follows the signal, so the listener can also catch its result.
            m_started = true;
            emit startedLoading();
            m_list->load(1);
        });
}

// Opens the ticket page for either end of a flow: cierre selects the closing ticket, otherwise the
// opening one. A record without an id is ignored, since the route is built from it.
void FlujoCajaScreen::ticket(const Json &flujo, bool cierre)
{
    const std::optional<qint64> id = flujoId(flujo);
    if (!id)
        return;
    QVariantMap extra;
    extra.insert(QStringLiteral("tipo"), cierre ? QStringLiteral("cierre") : QStringLiteral("apertura"));
    extra.insert(QStringLiteral("is_admin"), m_auth && m_auth->hasRole(QStringLiteral("Admin")));
    m_nav.open(QStringLiteral("/flujo-caja/ticket/") + QString::number(*id), extra);
}

void FlujoCajaScreen::editarFlujo(const Json &flujo)
{
    if (!m_auth || !m_auth->hasPermission(QStringLiteral("cajas.flujo.editar")))
        return;
    const std::optional<qint64> id = flujoId(flujo);
    if (!id)
        return;
    // The dialog's sender holds copies of the service pointer and the id, so it does not reach
    // back into the screen to send the edit.
    const auto service = m_flujos;
    const qint64 flowId = *id;
    auto *dialog = new FlujoEditDialog(
        flowId, flujo, [service, flowId](Json body) { return sendEdicion(service, flowId, std::move(body)); }, this);
    // open() returns at once, so the dialog lives on the heap and frees itself on closing. Only an
    // accepted edit reloads the list; cancelling leaves it as it is.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] { m_list->reload(); });
    dialog->open();
}
