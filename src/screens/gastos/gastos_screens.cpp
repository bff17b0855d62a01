/*
 * Builds two expense screens: a searchable, paged table with a branch filter, and the read-only
 * detail of one expense. The coroutines ask the service for JSON, and the column and row readers
 * turn each record into text at display time through the gastos functions. In the list, m_filtro
 * holds the chosen branch; it has to be in the list's state before the first load, and the later
 * reply with the branches reads it again. Creating, editing and receipts are reached only by
 * opening a path through the navigator, with the id appended where one is needed.
 */
#include "screens/gastos/gastos_screens.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/record_texts.h"
#include "screens/common/sucursal_filter.h"
#include "screens/gastos/gastos_state.h"
#include "services/gastos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The parameters are taken by value because the coroutine frame keeps its own copies across the
// suspension. References could dangle once the caller's lambda has returned.
QCoro::Task<Json> fetchPage(std::shared_ptr<GastosService> service, ListRequest request, QString sucursal)
{
    co_return co_await service->obtenerGastos(request.search, request.page, sucursal);
}

QCoro::Task<Json> fetchSucursales(std::shared_ptr<GastosService> service)
{
    co_return co_await service->obtenerSucursales();
}

// Fetches one expense and proves it readable before handing it over. The detail's texts parse the
// same record again, so without the check a malformed one would raise while the rows are built
// instead of failing the read.
QCoro::Task<Json> leer(std::shared_ptr<GastosService> service, qint64 id)
{
    const Json reply = co_await service->obtenerGasto(id);
    const Json record = record_texts::recordOf(reply);
    Gastos::fromMap(record); // raises for a record it cannot read
    co_return record;
}

// An expense's texts, read once per cell from its record.
std::function<QString(const Json &)> of(QString (*text)(const Gastos &))
{
    // Only a plain function pointer is captured, so the closure can outlive this call. No parsed
    // expense is shared between columns: six of the table's columns each parse the record for
    // themselves.
    return [text](const Json &r) { return text(Gastos::fromMap(r)); };
}

// Shared by the list's row action and the detail's button. The empty callback drops the outcome,
// as neither caller has anything to update once the viewer ends.
void openComprobante(QWidget *owner, const GastosServicios &services, const QString &stored)
{
    launchGuarded(owner,
        showComprobanteViewerDialog(owner, services.client, stored, QStringLiteral("Comprobante"), services.platform),
        [](Outcome<void>) {});
}

} // namespace

// The services are moved into m_services before the body runs, so everything below must read the
// member and not the emptied parameter.
GastosScreen::GastosScreen(GastosServicios services, const AuthService *session, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("GastosScreen"));
    // Without a session no permission is held. The answers are taken while the screen is built, so
    // the row actions do not follow a later change of rights.
    const auto holds
        = [session](const char *name) { return session && session->hasPermission(QString::fromLatin1(name)); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Gastos"), this);
    layout->addWidget(bar);

    PagedListView::Options options;
    options.state.form = gastos::pagina;
    options.state.strictPaging = false;
    options.texts.emptyText = QStringLiteral("Sin gastos");
    options.texts.totalNoun = QStringLiteral("gastos");
    options.texts.failurePrefix = QStringLiteral("Error al cargar gastos: ");
    options.texts.searchHint = QStringLiteral("Buscar (descripcion, proveedor, cliente, sucursal, método)");
    options.search = PagedListView::SearchTrigger::Enter;
    // Zero-based index of "Acciones" in the columns below, the one column with no text reader.
    // Inserting a column before it means raising this number and revising the widths further down.
    options.actionsColumn = 7;
    options.pagerIdle = true;
    const QList<JsonColumn> columns = {
        { QStringLiteral("Descripción"), [](const Json &r) { return readString(valueAt(r, "descripcion")); } },
        { QStringLiteral("Fecha"), of(gastos::fechaText) },
        { QStringLiteral("Monto"), of(gastos::montoText), Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Proveedor"), of(gastos::proveedorText) },
        { QStringLiteral("Cliente"), of(gastos::clienteText) },
        { QStringLiteral("Sucursal"), of(gastos::sucursalText) },
        { QStringLiteral("Método"), of(gastos::metodoText) },
        { QStringLiteral("Acciones"), nullptr },
    };
    m_list = new PagedListView(
        columns, options,
        [service = m_services.gastos](ListRequest request) {
            // Every branch is asked for as "all".
            const QString sucursal = request.filter(QStringLiteral("sucursal"));
            // An empty filter is sent as "all", while a branch such as "3" goes through unchanged.
            return fetchPage(service, request, sucursal.isEmpty() ? QStringLiteral("all") : sucursal);
        },
        this);
    m_list->searchField()->setObjectName(QStringLiteral("buscar"));
    bar->addAction(m_list->refreshAction());
    // The choice is stored in m_filtro as well as in the list, because the branches may arrive
    // after it and are filled in with the stored value.
    m_sucursal = sucursal_filter::add(m_list, [this](const QString &value) {
        m_filtro = value;
        m_list->setFilter(QStringLiteral("sucursal"), value);
    });
    QAction *nuevo = standard_actions::make(
        StandardCommand::Nuevo, this, { session, QStringLiteral("gastos.crear") }, QStringLiteral("Nuevo"));
    m_nuevo = new QPushButton(nuevo->icon(), QStringLiteral("Nuevo"));
    m_nuevo->setObjectName(QStringLiteral("nuevoGasto"));
    m_nuevo->setVisible(nuevo->isVisible());
    m_list->filtersPanel()->addFilter(m_nuevo);
    connect(m_nuevo, &QPushButton::clicked, nuevo, &QAction::trigger);
    // The busy check sits in the action's handler and not only in the button's enabled state, so
    // it holds however the action is triggered.
    connect(nuevo, &QAction::triggered, this, [this] {
        if (!m_list->isBusy())
            m_nav.open(QStringLiteral("/gastos/nuevo"));
    });
    // Runs after every shown page and once by hand after the first load is started, since a new
    // button is enabled by default.
    const auto idle = [this] { m_nuevo->setEnabled(!m_list->isBusy()); };
    connect(m_list, &PagedListView::pageShown, this, idle);
    layout->addWidget(m_list, 1);

    QList<RowAction> actions;
    actions.append({ .icon = QStringLiteral("attach_file"),
        .text = QStringLiteral("Comprobante"),
        .run = [this](const Json &r) { openComprobante(this, m_services, gastos::comprobanteOf(r)); },
        .offered = [](const Json &r) { return !gastos::comprobanteOf(r).isEmpty(); } });
    // The id becomes the last part of the path: record 42 opens /gastos/recibo/42 or
    // /gastos/ver/42.
    if (holds("gastos.ver")) {
        actions.append(
            { .icon = QStringLiteral("receipt_long"), .text = QStringLiteral("Recibo"), .run = [this](const Json &r) {
                 // An id that cannot be read opens nothing.
                 if (const auto id = record_texts::usableId(r))
                     m_nav.open(QStringLiteral("/gastos/recibo/") + QString::number(*id));
             } });
        actions.append({ .icon = QStringLiteral("visibility"),
            .text = QStringLiteral("Ver"),
            .run =
                [this](const Json &r) {
                    if (const auto id = record_texts::usableId(r))
                        m_nav.open(QStringLiteral("/gastos/ver/") + QString::number(*id));
                },
            .role = RowRole::Open });
    }
    if (holds("gastos.editar"))
        actions.append(
            { .icon = QStringLiteral("edit"), .text = QStringLiteral("Editar"), .run = [this](const Json &r) {
                 if (const auto id = record_texts::usableId(r))
                     m_nav.open(QStringLiteral("/gastos/editar/") + QString::number(*id));
             } });
    m_list->setRowActions(actions);
    // Seven widths for columns 0 to 6; the actions column is left out.
    const int widths[] = { 220, 100, 100, 160, 160, 140, 120 };
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_list->table()->setColumnWidth(column, widths[column]);

    // An administrator starts on his own branch; the list and the branches are asked side by side.
    const std::optional<User> &user = session ? session->user() : std::nullopt;
    // An administrator of branch 3 starts with "3". Another role, a missing session or a user
    // without a branch leaves m_filtro untouched.
    if (session && session->hasRole(QStringLiteral("Admin")) && user && user->sucursalId)
        m_filtro = QString::number(*user->sucursalId);
    // Must come before load(1), so that the first request already carries the branch.
    m_list->state().setFilter(QStringLiteral("sucursal"), m_filtro);
    launchGuarded(this, fetchSucursales(m_services.gastos), [this](Outcome<Json> out) {
        // m_filtro is read when the reply arrives, so a branch picked in the meantime is the one
        // passed on. A failed request fills from an empty array, and the list loads regardless.
        sucursal_filter::fill(m_sucursal, out.ok() ? out.get() : Json::array(), m_filtro);
    });
    m_list->load(1);
    idle();
}

// The description is returned by value and outlives the reference it was given, so its closures
// capture copies of the services.
ModuleDescription gastoDetalleModulo(const GastosServicios &services)
{
    ModuleDescription m;
    m.name = QStringLiteral("gastos");
    // The last two paths end in a slash because an id follows them.
    m.paths = { QStringLiteral("/gastos"), QStringLiteral("/gastos/nuevo"), QStringLiteral("/gastos/editar/"),
        QStringLiteral("/gastos/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("gastos"));
    ModuleTexts &t = m.texts;
    t.detailTitle = QStringLiteral("Detalle del Gasto");
    t.notFound = QStringLiteral("Gasto no encontrado");
    t.detailFailure = QStringLiteral("Error al cargar gasto: ");
    m.detail.heading = [](const Json &r) {
        const Json &id = valueAt(r, "id");
        // Id 42 gives "Gasto #42"; a null id leaves just "Gasto #".
        return QStringLiteral("Gasto #") + (id.is_null() ? QString() : jsonToText(id));
    };
    m.detail.rows = {
        { QStringLiteral("Fecha"), of(gastos::fechaText) },
        { QStringLiteral("Descripción"), [](const Json &r) { return readString(valueAt(r, "descripcion")); } },
        { QStringLiteral("Monto"), of(gastos::montoText) },
        { QStringLiteral("Método de pago"), of(gastos::metodoText) },
        { QStringLiteral("Proveedor"), of(gastos::proveedorText) },
        { QStringLiteral("Cliente"), of(gastos::clienteText) },
        { QStringLiteral("Sucursal"), of(gastos::sucursalText) },
    };
    m.detail.backButton = true;
    // The stored proof, when there is one.
    m.detail.below = [services](const Json &r) -> QWidget * {
        const QString stored = gastos::comprobanteOf(r);
        auto *button = new QPushButton(
            material_icons::themedIcon(QStringLiteral("picture_as_pdf")), QStringLiteral("Ver comprobante"));
        button->setObjectName(QStringLiteral("verComprobante"));
        button->setVisible(!stored.isEmpty());
        // The window is looked up at the click, because the button has no parent yet when this
        // runs. The stored name is captured by value, so the click does not depend on the record
        // still existing.
        QObject::connect(button, &QPushButton::clicked, button,
            [button, services, stored] { openComprobante(button->window(), services, stored); });
        return button;
    };
    const auto service = services.gastos;
    m.calls.read = [service](qint64 id) { return leer(service, id); };
    return m;
}

VerGastoScreen::VerGastoScreen(
    GastosServicios services, const AuthService *session, qint64 id, Navigator nav, QWidget *parent)
    : ModuleDetailScreen(gastoDetalleModulo(services), session, id, nav, parent)
{
    setObjectName(QStringLiteral("VerGastoScreen"));
    // The edit form is a screen of its own, opened once the expense was read.
    if (!session || !session->hasPermission(QStringLiteral("gastos.editar")))
        return;
    m_editar = appBar()->addCommand(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("editar"));
    // Hidden until the expense has been read; any state other than Content hides it again, so
    // editing is not offered during a load or after a failure.
    m_editar->setVisible(false);
    connect(stack(), &LoadStateStack::stateChanged, this,
        [this](LoadStateStack::State state) { m_editar->setVisible(state == LoadStateStack::State::Content); });
    connect(m_editar, &QAction::triggered, this,
        [nav, id] { nav.open(QStringLiteral("/gastos/editar/") + QString::number(id)); });
}
