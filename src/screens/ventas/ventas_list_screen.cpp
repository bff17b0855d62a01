// One long view: the list, its filters and each row action's dialog and
// request (their rules are ventas_list_state, their cards ventas_list_delegates).
#include "screens/ventas/ventas_list_screen.h"

#include "core/auth_service.h"
#include "core/clock.h"
#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "models/ventas_response.h"
#include "screens/common/abonar_venta_dialog.h"
#include "screens/common/history_dialog.h"
#include "screens/common/venta_accion_dialog.h"
#include "screens/ventas/ventas_list_delegates.h"
#include "services/ventas_service.h"
#include "ui/date_fields.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace ventas_list;

namespace {

// The parameters are taken by value because a coroutine outlives the call that made it: a
// reference could dangle after the first co_await, while the copied shared pointer keeps the
// service alive until the reply.
QCoro::Task<Json> fetchPage(std::shared_ptr<VentasService> service, QString search, int page, VentasFiltros filtros)
{
    Json body = co_await service->obtenerVentas(search, page, filtros);
    (void)VentasResponse::fromJson(body); // raises for a reply that is no sales page
    // The parsed page served as a check; the raw JSON goes on, since the list's columns read from
    // that.
    co_return body;
}

// Like the other small coroutines here, this holds its own share of the service, so the request
// does not depend on the screen's members while it waits.
QCoro::Task<Json> fetchSucursales(std::shared_ptr<VentasService> service)
{
    co_return co_await service->obtenerSucursales();
}

QCoro::Task<Json> fetchVendedores(std::shared_ptr<VentasService> service, QString sucursal)
{
    co_return co_await service->obtenerVendedores(sucursal);
}

QCoro::Task<QList<HistoryEntry>> fetchHistorial(std::shared_ptr<VentasService> service, QString id)
{
    co_return co_await service->listarHistorial(id);
}

// Calling one of these write functions already starts the request, which is why the callers pass
// runWrite a function that makes the task and not the task itself.
QCoro::Task<Json> writeNotas(std::shared_ptr<VentasService> service, qint64 id, QString notas)
{
    co_return co_await service->actualizarNotasVenta(id, notas);
}

QCoro::Task<Json> writeAnular(std::shared_ptr<VentasService> service, qint64 id, QString notas)
{
    co_return co_await service->anularVenta(id, notas);
}

QCoro::Task<Json> writeEliminar(std::shared_ptr<VentasService> service, qint64 id)
{
    co_return co_await service->eliminarVenta(id);
}

// Turns a record that Venta::fromJson rejects into "no sale", so one bad row costs its own actions
// and texts and does not break the list.
std::optional<Venta> ventaOf(const Json &record)
{
    try {
        return Venta::fromJson(record);
    } catch (...) {
        return std::nullopt;
    }
}

// Empty parts keep their line: without a seller, the branch still stands on the second line.
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}

} // namespace

// The state and the rights come first, because the columns, the request and the row actions read
// them. The list is made next, then its filters and actions, and the loading starts last, once the
// lambdas that use those members can find them.
VentasScreen::VentasScreen(Config config, Deps deps, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ventasScreen"));
    const User *user = m_deps.session && m_deps.session->user() ? &*m_deps.session->user() : nullptr;
    // Without a session the state is told "not an administrator" and gets no branch.
    m_state = std::make_shared<VentasListState>(m_config.tipoRegistro,
        m_deps.session && m_deps.session->hasRole(QStringLiteral("Admin")), user ? user->sucursalId : std::nullopt);
    // Read into a member once, and used from there by both the row actions and the card menus.
    m_rights = rights();
    const Rights &r = m_rights;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(m_config.title, this);
    layout->addWidget(bar);

    PagedListView::Options options;
    // The footer counts "ventas" in the layaway list too.
    options.texts.totalNoun = QStringLiteral("ventas");
    options.texts.failureText = [](const std::exception_ptr &failure) { return loadFailure(failure); };
    options.texts.emptyText = m_state->esApartados() ? QStringLiteral("No hay apartados disponibles")
                                                     : QStringLiteral("No hay ventas disponibles");
    // Enter searches; the pager and "Actualizar" keep the search last submitted.
    options.texts.searchHint = QStringLiteral("Buscar...");
    options.search = PagedListView::SearchTrigger::Enter;
    options.searchAsSubmitted = true;
    options.searchWidth = 250;
    // Counted from 0, this is the place of "Acciones" in the columns below; it must move when a
    // column is added or removed before it.
    options.actionsColumn = 7;
    // The filters panel measures itself inside the list's side margins (12
    // each): the filters switch with the rows, at a body of 800.
    options.filtersWideWidth = options.wideWidth - 24;
    options.alwaysShowScrollBars = true;
    // The order matters beyond the headings: column 0 gets the id delegate, 7 holds the actions,
    // and the widths further down follow the same order. Columns that need a parsed sale go
    // through factsOf, so a repaint does not parse the record again.
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Factura"), json_columns::text("numero_factura", QString()) },
        { QStringLiteral("Cliente"), json_columns::nested({ "cliente", "nombre" }, QString()) },
        { QStringLiteral("Vendedor"),
            [this](const Json &record) {
                // The reference points into what factsOf keeps and may end with the next call to
                // it, so it is read at once and not stored.
                const auto &v = factsOf(record).venta;
                return v ? lines({ v->vendedorNombre.value_or(QString()), v->sucursalNombre.value_or(QString()) })
                         : QString();
            } },
        { QStringLiteral("Fecha"),
            [this](const Json &record) {
                const auto &v = factsOf(record).venta;
                return v ? fechaLocal(*v) : QStringLiteral("-");
            } },
        { QStringLiteral("Estado"), json_columns::text("estado", QString()) },
        { QStringLiteral("Total"),
            [this](const Json &record) {
                // A record that cannot be read as a sale shows a total of zero.
                const auto &v = factsOf(record).venta;
                return QStringLiteral("L. ") + Formatters::formatMoney(v ? v->total : 0.0);
            },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The request's lambda holds the service and the record type by value and does not touch the
    // screen.
    const auto service = m_deps.ventas;
    m_list = new PagedListView(
        columns, options,
        [service, tipo = m_state->tipoRegistro()](ListRequest request) {
            return fetchPage(service, request.typedSearch, request.page, filtrosOf(request, tipo));
        },
        this);
    m_list->model()->setRowTint(tintOf);
    bar->addAction(m_list->refreshAction());
    // The facts are kept by the records' addresses, and a reset can put other records at the same
    // addresses. Without this, a new row could show the seller, total and actions of an old one.
    connect(m_list->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_facts.clear(); });
    // The cards: tinted by state, with the state's icon and a menu of the
    // record's actions; their heights follow the chips that wrap.
    auto *cards = new VentaCardDelegate(m_list->cards());
    // The delegate is a child of the cards' view, since it looks to its parent for the width to
    // wrap at and for the menu's place on the screen.
    m_list->cards()->setItemDelegate(cards);
    // Uniform sizes would give the cards one common height, though their chips wrap to different
    // numbers of rows.
    m_list->cards()->setUniformItemSizes(false);
    m_list->cards()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is watched for changes of width, which eventFilter answers by laying the cards
    // out again.
    m_list->cards()->viewport()->installEventFilter(this);
    connect(cards, &VentaCardDelegate::menuRequested, this, [this](const QModelIndex &index, const QPoint &at) {
        // The release that asks for the menu also ends a click on the card, and Qt's view reports
        // that click even when the delegate has handled the event. It has to be ignored, or the
        // press would count twice.
        m_list->ignoreNextCardClick();
        openCardMenu(index.row(), at);
    });
    // A right click, the Menu key and Shift+F10 open the same menu on a card.
    m_list->setCardsMenu([this](int row, const QPoint &at) { return openCardMenu(row, at); });
    // "#": the id, and under it the history button for administrators.
    auto *ids = new VentaIdDelegate(m_state->isAdmin(), m_list->table());
    // The view does not take ownership of a column's delegate; the parent given above does.
    m_list->table()->setItemDelegateForColumn(0, ids);
    connect(ids, &VentaIdDelegate::historyRequested, this, [this](const QModelIndex &index) {
        if (const auto v = ventaOf(m_list->model()->record(index.row())))
            historial(*v);
    });

    // The filters, in the row's order.
    FiltersPanel *filters = m_list->filtersPanel();
    m_search = m_list->searchField();
    m_search->setObjectName(QStringLiteral("buscar"));
    // The choices carry their labels in the narrow card only.
    QList<QLabel *> narrowLabels;
    // Wraps a choice and its caption in one box, so that the panel moves them together. The names
    // follow the choice's, so it must be named beforehand: "estado" gives "estadoBox" and
    // "estadoLabel". The captions gathered here are shown or hidden later by nameAgregar.
    const auto labelled = [&narrowLabels](const QString &label, QWidget *choice) {
        auto *box = new QWidget;
        box->setObjectName(choice->objectName() + QStringLiteral("Box"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *caption = new QLabel(label);
        caption->setObjectName(choice->objectName() + QStringLiteral("Label"));
        column->addWidget(caption);
        column->addWidget(choice);
        narrowLabels << caption;
        return box;
    };
    // Other users get neither of these two choices, so code that fills them has to allow for null
    // pointers.
    if (m_state->isAdmin()) {
        m_sucursal = new QComboBox;
        m_sucursal->setObjectName(QStringLiteral("sucursal"));
        filters->addFilter(labelled(QStringLiteral("Sucursal"), m_sucursal), 220);
        m_vendedor = new QComboBox;
        m_vendedor->setObjectName(QStringLiteral("vendedor"));
        m_vendedor->addItem(QStringLiteral("Todos los Vendedores"), QStringLiteral("all"));
        filters->addFilter(labelled(QStringLiteral("Vendedor"), m_vendedor), 220);
        // Shows "Todas las Sucursales" at once; the branches join it when their request returns.
        rebuildSucursales();
        // activated comes from the user's choices and not from setCurrentIndex, so refilling the
        // choice in code does not load the list again.
        connect(m_sucursal, &QComboBox::activated, this, [this] {
            const QString value = m_sucursal->currentData().toString();
            m_state->sucursal = value.isEmpty() ? QStringLiteral("all") : value;
            // The sellers are listed by branch, so the one chosen before may not belong to the new
            // branch. The reset must come before loadPage, which copies the state's values into
            // the request.
            m_state->vendedor = QStringLiteral("all");
            loadVendedores();
            loadPage(1);
        });
        connect(m_vendedor, &QComboBox::activated, this, [this] {
            const QString value = m_vendedor->currentData().toString();
            m_state->vendedor = value.isEmpty() ? QStringLiteral("all") : value;
            loadPage(1);
        });
    }
    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estado"));
    m_estado->addItem(QStringLiteral("Todos los Estados"), QStringLiteral("all"));
    for (const char *e : { "Pendiente", "Facturada", "Anulada" })
        m_estado->addItem(QString::fromLatin1(e), QString::fromLatin1(e));
    filters->addFilter(labelled(QStringLiteral("Estado"), m_estado), 220);
    connect(m_estado, &QComboBox::activated, this, [this] {
        m_state->estado = m_estado->currentData().toString();
        loadPage(1);
    });
    // How the rows show, chosen in the narrow layout only; the choice holds
    // after the window is widened. It asks the backend for nothing.
    m_vista = new QComboBox;
    m_vista->setObjectName(QStringLiteral("vista"));
    m_vista->addItem(QStringLiteral("Automatica"), QStringLiteral("auto"));
    m_vista->addItem(QStringLiteral("Vista movil (cards)"), QStringLiteral("movil"));
    m_vista->addItem(QStringLiteral("Tabla con scroll horizontal"), QStringLiteral("tabla"));
    filters->addNarrowFilter(labelled(QStringLiteral("Vista de registros"), m_vista));
    // Changes how the loaded rows are shown, so unlike the other choices it does not call
    // loadPage.
    connect(m_vista, &QComboBox::activated, this, [this] {
        const QString mode = m_vista->currentData().toString();
        m_list->setViewMode(mode == QLatin1String("movil") ? PagedListView::ViewMode::Cards
                : mode == QLatin1String("tabla")           ? PagedListView::ViewMode::Table
                                                           : PagedListView::ViewMode::Auto);
    });
    auto *fechas = new DateRangeField(m_deps.clock ? m_deps.clock : std::make_shared<SystemClock>(), TodayIn::Local);
    fechas->setObjectName(QStringLiteral("fechas"));
    filters->addFilter(fechas);
    // A cleared range takes away both limits, so the list is no longer bound by date.
    connect(fechas, &DateRangeField::rangeChanged, this, [this](std::optional<DateRange> range) {
        m_state->desde = range ? std::optional(range->start) : std::nullopt;
        m_state->hasta = range ? std::optional(range->end) : std::nullopt;
        loadPage(1);
    });
    m_agregar = new QPushButton(this);
    m_agregar->setObjectName(QStringLiteral("agregar"));
    // The panel shows each of its filters when it rearranges them: a user
    // without the right never gets the button into it.
    m_agregar->setVisible(r.crear);
    if (r.crear)
        filters->addFilter(m_agregar);
    // The button and Ctrl+N, for a user who may create sales.
    QAction *agregar = standard_actions::make(StandardCommand::Nuevo, this, {}, QStringLiteral("Agregar"));
    // Qt also disables an action that is hidden, so without the right Ctrl+N does nothing either.
    agregar->setVisible(r.crear);
    // The button goes through the action, so a click and the shortcut reach the same handler. Its
    // isEnabled test lets a disabled button hold back the shortcut too.
    connect(m_agregar, &QPushButton::clicked, agregar, &QAction::trigger);
    connect(agregar, &QAction::triggered, this, [this] {
        if (m_agregar->isEnabled())
            m_deps.nav.replace(m_config.nuevaRuta);
    });
    // "Agregar" in the wide row, "Agregar Venta" across the narrow card; the
    // choices' labels in the card only.
    const auto nameAgregar = [this, narrowLabels](bool wide) {
        // The captions were copied into this lambda, so it has to be made after the last call to
        // labelled; a caption added later would not be switched. The layaway text is the same at
        // both widths.
        m_agregar->setText(m_state->esApartados() ? QStringLiteral("Agregar Apartado")
                : wide                            ? QStringLiteral("Agregar")
                                                  : QStringLiteral("Agregar Venta"));
        for (QLabel *caption : narrowLabels)
            caption->setVisible(!wide);
    };
    auto *layoutSwitch = new WidthSwitch(m_list, { options.wideWidth });
    connect(layoutSwitch, &WidthSwitch::wideChanged, this, nameAgregar);
    // Names the button and sets the captions for the starting width, before there is a change to
    // react to.
    nameAgregar(layoutSwitch->isWide());

    // The row actions in the table's order; each is offered by the record's state and the rights.
    // Painting asks this of every icon of every row in sight: the rights are
    // read once per screen.
    const auto offered = [this](Accion accion) {
        // The answer comes from the facts kept for the row, so a repaint costs a lookup and not a
        // parse.
        return [this, accion](const Json &record) { return factsOf(record).acciones.contains(accion); };
    };
    // Fits an action on a sale to the list's callbacks, which pass a JSON record. A record that
    // cannot be read does nothing. The sale lives just for the call, so an action that answers
    // later must copy what it needs.
    const auto run = [](auto action) {
        return [action](const Json &record) {
            if (const auto v = ventaOf(record))
                action(*v);
        };
    };
    QList<RowAction> actions;
    actions.append(RowAction { .icon = QStringLiteral("payments"),
        .text = QStringLiteral("Abonar"),
        .run = run([this](const Venta &v) { abonar(v); }),
        .offered = offered(Accion::Abonar),
        .tooltip = [this](const Json &record) {
            // Worked out for the row under the mouse, since the balance due differs from sale to
            // sale.
            const auto &v = factsOf(record).venta;
            return QStringLiteral("Cobrar (saldo: L. ") + Formatters::formatMoney(v ? v->saldoPendiente : 0.0)
                + QLatin1Char(')');
        } });
    actions.append({ QStringLiteral("note"), QStringLiteral("Notas de la venta"),
        run([this](const Venta &v) { notas(v); }), offered(Accion::Notas) });
    actions.append({ QStringLiteral("cancel"), QStringLiteral("Anular venta"),
        run([this](const Venta &v) { anular(v); }), offered(Accion::Anular) });
    // Supr asks to delete the selected sale; Enter opens its invoice.
    actions.append(RowAction { .icon = QStringLiteral("delete"),
        .text = QStringLiteral("Eliminar venta permanentemente"),
        .run = run([this](const Venta &v) { eliminar(v); }),
        .offered = offered(Accion::Eliminar),
        .role = RowRole::Delete });
    actions.append({ QStringLiteral("edit"),
        m_state->esApartados() ? QStringLiteral("Editar apartado") : QStringLiteral("Editar venta"),
        run([this](const Venta &v) { editar(v); }), offered(Accion::Editar) });
    actions.append(RowAction { .icon = QStringLiteral("print"),
        .text = QStringLiteral("Ver/Imprimir factura"),
        .run = run([this](const Venta &v) { verFactura(v); }),
        .offered = offered(Accion::Imprimir),
        .role = RowRole::Open });
    // The history has its button under the id ("#"), not among these; the
    // table's row menu offers it too, for the keyboard.
    m_list->setRowActions(actions);
    // Offered on the same condition as the button under the id, so the keyboard does not give more
    // than the mouse.
    if (m_state->isAdmin())
        m_list->setTableMenuActions({ RowAction { .icon = QStringLiteral("history"),
            .text = QStringLiteral("Historial"),
            .run = run([this](const Venta &v) { historial(v); }) } });
    // Room for the invoice number, the date and two lines (seller, branch).
    QTableView *table = m_list->table();
    table->verticalHeader()->setDefaultSectionSize(44);
    // Seven widths for columns 0 to 6; "Acciones", the eighth, is not sized here.
    const int widths[] = { 64, 170, 190, 170, 160, 100, 120 };
    for (int column = 0; column < int(std::size(widths)); ++column)
        table->setColumnWidth(column, widths[column]);
    layout->addWidget(m_list, 1);

    // Start: the restriction without a list, the branches in the background, page 1.
    m_state->aplicarSucursalRestringida();
    // Run again after the restriction has been applied, so that the choice, where there is one,
    // shows the branch the state now holds.
    rebuildSucursales();
    // Neither request waits for the other. When the branches arrive after page 1 was asked for and
    // change a restricted user's branch, loadSucursales asks for page 1 again.
    loadSucursales();
    loadPage(1);
}

// Gives the parsed sale and its allowed actions, worked out on first use for a record of the model
// and kept until the model resets. Use the reference at once: a later call may overwrite or move
// what it points to.
const VentasScreen::RowFacts &VentasScreen::factsOf(const Json &record) const
{
    // A record that cannot be read keeps an empty sale and gets no actions, and that result is
    // kept too, so it is not parsed again at each repaint.
    const auto work = [this, &record] {
        RowFacts facts;
        facts.venta = ventaOf(record);
        if (facts.venta)
            facts.acciones = m_state->acciones(*facts.venta, m_rights);
        return facts;
    };
    // The list may not exist yet, or may have no rows; both end in the branch for records outside
    // the model.
    const JsonTableModel *model = m_list ? m_list->model() : nullptr;
    const int rows = model ? model->rowCount() : 0;
    // The library's comparison orders unrelated pointers reliably, which the built-in <= does not
    // promise.
    const std::less_equal<const Json *> atOrBefore;
    // Tells by address whether the record is one of the model's, which relies on the model storing
    // its rows side by side. A copy must not enter the cache, because its address can soon belong
    // to something else. The test for no rows comes first, as there would be no record 0 to
    // compare with.
    if (rows == 0 || !atOrBefore(&model->record(0), &record) || !atOrBefore(&record, &model->record(rows - 1))) {
        // A single place, reused by the next record from outside the model: two such results
        // cannot be held at the same time.
        static thread_local RowFacts loose;
        loose = work();
        return loose;
    }
    auto it = m_facts.find(&record);
    if (it == m_facts.end())
        it = m_facts.insert(&record, work());
    return *it;
}

bool VentasScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A new width wraps the cards' chips anew: the cards are laid out again
    // at once, the one at the top staying there.
    QListView *cards = m_list->cards();
    // A change of height alone does not alter the wrapping, so it is left out, as are cards that
    // are hidden.
    if (watched == cards->viewport() && event->type() == QEvent::Resize && cards->isVisible()
        && static_cast<QResizeEvent *>(event)->oldSize().width()
            != static_cast<QResizeEvent *>(event)->size().width()) {
        // The card at the top is noted before the new layout, as the heights above it may change
        // and shift the scroll position. An empty list has none, and then nothing is scrolled.
        const QModelIndex top = cards->indexAt(QPoint(2, 2));
        cards->doItemsLayout();
        if (top.isValid())
            cards->scrollTo(top, QAbstractItemView::PositionAtTop);
    }
    // The event is not consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Without a session the default Rights are returned. The role and the permissions are asked for
// separately, and how they combine is left to the state's acciones.
Rights VentasScreen::rights() const
{
    Rights r;
    if (!m_deps.session)
        return r;
    r.admin = m_deps.session->hasRole(QStringLiteral("Admin"));
    r.crear = m_deps.session->hasPermission(QStringLiteral("ventas.crear"));
    r.editar = m_deps.session->hasPermission(QStringLiteral("ventas.editar"));
    r.abonar = m_deps.session->hasPermission(QStringLiteral("ventas.abonar"));
    r.anular = m_deps.session->hasPermission(QStringLiteral("ventas.anular"));
    r.eliminar = m_deps.session->hasPermission(QStringLiteral("ventas.eliminar"));
    return r;
}

// The note to reload is left before the editor opens; showEvent finds it when the list is shown
// again. Sale 57 opens at the configured prefix followed by "/57".
void VentasScreen::editar(const Venta &venta)
{
    m_reloadOnReturn = true;
    m_deps.nav.open(m_config.editPrefix + QLatin1Char('/') + QString::number(venta.id));
}

void VentasScreen::verFactura(const Venta &venta)
{
    m_reloadOnReturn = true;
    m_deps.nav.open(QStringLiteral("/ventas/factura/") + QString::number(venta.id));
}

void VentasScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from a record opened on top: the list shows what the backend now
    // holds (a sale charged and invoiced there is no longer "Pendiente").
    if (m_reloadOnReturn) {
        // Cleared before loading, so that a later show, such as returning from another page, does
        // not load the list once more.
        m_reloadOnReturn = false;
        reload();
    }
}

// Stays on the current page, whereas a changed filter goes back to page 1, since its result may
// have fewer pages.
void VentasScreen::reload()
{
    loadPage(m_list->state().page());
}

// The filter handlers change the state and then call this, which copies the choices into the
// list's own state before asking for the page. Calling m_list->load directly after a change would
// send the old choices.
void VentasScreen::loadPage(int page)
{
    // The list's request carries the choices; the state keeps their rules.
    for (const auto &[key, value] : m_state->filters())
        m_list->state().setFilter(key, value);
    m_list->load(page);
}

// Fills the choice from the branches last received and selects the state's branch again, as
// clear() loses the selection. Does nothing for users who have no such choice.
void VentasScreen::rebuildSucursales()
{
    if (!m_sucursal)
        return;
    m_sucursal->clear();
    m_sucursal->addItem(QStringLiteral("Todas las Sucursales"), QStringLiteral("all"));
    for (const Json &s : m_sucursales)
        m_sucursal->addItem(readString(valueAt(s, "nombre")), readString(valueAt(s, "id")));
    // findData gives -1 for a branch that is not in the list; the first entry is shown then.
    const int at = m_sucursal->findData(m_state->sucursal);
    m_sucursal->setCurrentIndex(at >= 0 ? at : 0);
}

void VentasScreen::loadSucursales()
{
    launchGuarded(this, fetchSucursales(m_deps.ventas), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(
                this, QStringLiteral("Error al obtener sucursales: "), outcome.error());
        // A reply that is not an array counts as no branches, so the loops over them need no check
        // of their own.
        m_sucursales = outcome.get().is_array() ? outcome.get() : Json::array();
        const bool changed = m_state->aplicarSucursalRestringida(m_sucursales);
        rebuildSucursales();
        // Page 1 was requested before the branches were known. If they change the branch a
        // restricted user is held to, that page was for the wrong one and is loaded again; an
        // administrator has no such limit.
        if (!m_state->isAdmin() && changed)
            loadPage(1);
    });
}

// Asks for the sellers of the branch now in the state, so the state must be updated before the
// call. After a failure the former entries stay, because the choice is cleared only once the reply
// is known to be good.
void VentasScreen::loadVendedores()
{
    launchGuarded(this, fetchVendedores(m_deps.ventas, m_state->sucursal), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(
                this, QStringLiteral("Error al obtener vendedores: "), outcome.error());
        if (!m_vendedor)
            return;
        m_vendedor->clear();
        m_vendedor->addItem(QStringLiteral("Todos los Vendedores"), QStringLiteral("all"));
        const Json &list = outcome.get();
        if (list.is_array()) {
            // The entry's value is the seller's "usuario_id", which is what the filter then holds;
            // the name is just the text shown.
            for (const Json &v : list)
                m_vendedor->addItem(
                    readString(valueAt(v, "nombre")) + QLatin1Char(' ') + readString(valueAt(v, "apellido")),
                    readString(valueAt(v, "usuario_id")));
        }
        // The state decides the selection, so a seller picked while the request was running stays
        // selected if the new list has him.
        const int at = m_vendedor->findData(m_state->vendedor);
        m_vendedor->setCurrentIndex(at >= 0 ? at : 0);
    });
}

// From the table, the list reloads only when the dialog answers true. With reloadOnAnyAnswer, as
// the cards use it, every outcome reloads, a failure included.
void VentasScreen::abonar(const Venta &venta, bool reloadOnAnyAnswer)
{
    launchGuarded(this, AbonarVentaDialog::ask(this, m_deps.ventas, venta.id, m_deps.picker, m_deps.print),
        [this, reloadOnAnyAnswer](Outcome<std::optional<bool>> outcome) {
            if (reloadOnAnyAnswer || (outcome.ok() && outcome.get() == std::optional<bool>(true)))
                reload();
        });
}

// Serves the card's button and the list's own menu request alike. Null means that no menu was
// opened, because the row is out of range or its record cannot be read.
QMenu *VentasScreen::openCardMenu(int row, const QPoint &at)
{
    if (row < 0 || row >= m_list->model()->rowCount())
        return nullptr;
    const auto venta = ventaOf(m_list->model()->record(row));
    if (!venta)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cardMenu"));
    // The menu is made for one use and deletes itself on closing, or closed menus would pile up
    // under the screen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor iconColor = palette().color(QPalette::WindowText);
    for (const CardEntry &entry : cardEntries(m_state->acciones(*venta, m_rights))) {
        QAction *action = menu->addAction(material_icons::icon(entry.icon, iconColor, 20), entry.text);
        const Accion accion = entry.accion;
        // Each entry holds its own copy of the sale, since the rows may be replaced by a reload
        // while the menu is open.
        const Venta v = *venta;
        connect(action, &QAction::triggered, this, [this, accion, v] { runCardAction(accion, v); });
    }
    // popup returns at once, where exec would wait for the choice, so the caller gets the menu
    // while it is still open.
    menu->popup(at);
    m_cardMenu = menu;
    return menu;
}

QMenu *VentasScreen::cardMenu() const
{
    return m_cardMenu;
}

// The two actions that go to another page run directly; those that open a dialog wait until
// control is back in the event loop.
void VentasScreen::runCardAction(Accion accion, const Venta &venta)
{
    switch (accion) {
    case Accion::Editar:
        // From a card the edit page takes the list's place.
        m_deps.nav.replace(m_config.editPrefix + QLatin1Char('/') + QString::number(venta.id));
        return;
    // Unlike editing from a card, this opens on top of the list, so the list reloads when the user
    // returns.
    case Accion::Imprimir:
        verFactura(venta);
        return;
    default:
        break;
    }
    // A dialog opens once the menu has closed, and only while the list still
    // shows that record as a card.
    QTimer::singleShot(0, this, [this, accion, venta] {
        // The wait gives time for the window to be widened into the table, or for a reload to drop
        // the sale; a dialog would then concern a card no longer there.
        if (!isVisible() || !m_list->showsCards() || !showsRecord(venta.id))
            return;
        if (accion == Accion::Abonar)
            abonar(venta, true);
        else if (accion == Accion::Notas)
            notas(venta);
        else if (accion == Accion::Anular)
            anular(venta);
        else if (accion == Accion::Eliminar)
            eliminar(venta);
    });
}

// Looks through the rows now loaded, not the whole of the sales, and passes over records that
// cannot be read. It parses row by row, which suits a check made once per action.
bool VentasScreen::showsRecord(qint64 id) const
{
    for (const Json &record : m_list->model()->records()) {
        if (const auto v = ventaOf(record); v && v->id == id)
            return true;
    }
    return false;
}

// Shared by notes, annulment and deletion. A refused write keeps the dialog open for another try;
// an unknown or a successful one closes it and reloads the list, with different messages. The
// words name what may have happened and where to look, the prefix opens an error text, and done is
// the text for success.
void VentasScreen::runWrite(VentaAccionDialog *dialog, std::function<QCoro::Task<Json>()> write,
    write_outcome::Words words, QString prefix, QString done, bool success)
{
    // One press, one request: the dialog stays busy until the reply, and a
    // confirmation while it is busy sends nothing.
    if (dialog->isBusy())
        return;
    dialog->setBusy(true);
    // The user may close the dialog before the reply, and it may be deleted then. The guard turns
    // null in that case, so the reply can still reload the list and tell the result.
    QPointer<VentaAccionDialog> guard(dialog);
    // The request starts only here: a task runs from the moment it is made.
    launchGuarded(this, write(), [this, guard, words, prefix, done, success](Outcome<Json> outcome) {
        // Freed before the result is looked at, so that a refused write can be confirmed again in
        // the same dialog.
        if (guard)
            guard->setBusy(false);
        // Called for a success as well; what is neither Refused nor Unknown goes on to the last
        // lines as done.
        const write_outcome::Told told
            = write_outcome::tell(outcome.error(), words, prefix, QStringLiteral("el servidor no lo permitió."));
        if (told.kind == write_outcome::Kind::Refused) {
            // The dialog stays open with what was typed.
            ToastService::show(this, told.text, { .error = true });
            return;
        }
        if (told.kind == write_outcome::Kind::Unknown) {
            // It may be done: the list as the backend has it now shows whether.
            if (guard)
                guard->accept();
            // The reload comes before the message, so that the list is already being refreshed
            // when the user is told to look there.
            reload();
            ToastService::show(this, told.text);
            return;
        }
        if (guard)
            guard->accept();
        reload();
        ToastService::show(this, done, { .success = success });
    });
}

// Opens with the present notes in the field, so confirming sends the whole text as the new notes
// and not an addition to them.
void VentasScreen::notas(const Venta &venta)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Notas de la venta #") + QString::number(venta.id);
    texts.fieldLabel = QStringLiteral("Notas");
    texts.fieldText = venta.notas.value_or(QString());
    texts.confirmText = QStringLiteral("Guardar");
    auto *dialog = new VentaAccionDialog(texts, this);
    // The id is copied because the sale is a reference that may be gone by the time the user
    // confirms.
    const qint64 id = venta.id;
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id](const QString &text) {
        // The inner function also holds the service by value; runWrite calls it only when the
        // dialog is not busy, and the request starts at that moment. The final false gives a plain
        // message where the other two writes show a success.
        runWrite(
            dialog, [service = m_deps.ventas, id, text] { return writeNotas(service, id, text); },
            { QStringLiteral("las notas pudieron haberse guardado"), QStringLiteral("la venta en la lista") },
            QStringLiteral("Error al actualizar notas: "), QStringLiteral("Notas actualizadas"), false);
    });
    dialog->open();
}

// The field starts with the sale's existing notes, so a reason typed after them is sent together
// with them. The dialog is marked destructive, and nothing is sent until it is confirmed.
void VentasScreen::anular(const Venta &venta)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Anular venta #") + QString::number(venta.id);
    texts.paragraphs = { QStringLiteral("Esta acción marcará la venta como Anulada, revertirá pagos y restaurará "
                                        "inventario en el backend.") };
    texts.fieldLabel = QStringLiteral("Motivo / Notas");
    texts.fieldHint = QStringLiteral("Describe el motivo de anulación... ");
    texts.fieldText = venta.notas.value_or(QString());
    texts.confirmText = QStringLiteral("Confirmar cancelación");
    texts.destructive = true;
    texts.width = 480;
    auto *dialog = new VentaAccionDialog(texts, this);
    const qint64 id = venta.id;
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id](const QString &text) {
        runWrite(
            dialog, [service = m_deps.ventas, id, text] { return writeAnular(service, id, text); },
            { QStringLiteral("la venta pudo haberse anulado"), QStringLiteral("la lista de ventas") },
            QStringLiteral("Error al anular: "), QStringLiteral("Venta anulada"), true);
    });
    dialog->open();
}

// There is no text field here: the paragraphs are worked out from the sale, the text that comes
// with the confirmation is ignored, and the request carries the id alone.
void VentasScreen::eliminar(const Venta &venta)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Eliminar venta #") + QString::number(venta.id);
    texts.paragraphs = eliminarParrafos(venta);
    texts.closeText = QStringLiteral("Cancelar");
    texts.confirmText = QStringLiteral("Si, eliminar completamente");
    texts.destructive = true;
    texts.width = 520;
    auto *dialog = new VentaAccionDialog(texts, this);
    const qint64 id = venta.id;
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id](const QString &) {
        runWrite(
            dialog, [service = m_deps.ventas, id] { return writeEliminar(service, id); },
            { QStringLiteral("la venta pudo haberse eliminado"), QStringLiteral("la lista de ventas") },
            QStringLiteral("Error al eliminar venta: "), QStringLiteral("Venta eliminada permanentemente"), true);
    });
    dialog->open();
}

// The request starts as its task is made, and the dialog receives the running task. Nothing is
// written, so the list is not reloaded afterwards.
void VentasScreen::historial(const Venta &venta)
{
    const QString id = QString::number(venta.id);
    HistoryDialog::show(this, fetchHistorial(m_deps.ventas, id), QStringLiteral("Historial de venta #") + id);
}
